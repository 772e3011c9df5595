/*
 * Builds the specs of the three raster transfer tools, each a function-local static constructed on
 * the first call and returned by reference after that. Small field helpers at the top keep the
 * pixel range, path length limits and overwrite default the same across the records that use them.
 * Member order within a spec is part of the contract, because a record may also arrive as a JSON
 * array read by position.
 */
#include "mcp/session_params/export_records.hpp"

namespace florn::mcp::session_params {

namespace {

template <typename T>
params::Field<T> export_overwrite(std::optional<bool> T::*field) {
  return params::optional("overwrite", field).default_value(json::Value::boolean(false));
}

template <typename T>
params::Field<T> export_pixels(params::Field<T> field) {
  // The setters chain on an rvalue, so the by-value parameter is moved from here and must not be
  // read afterwards.
  return std::move(field).range(1, 8192);
}

template <typename T>
params::Field<T> portable_path(params::Field<T> field, std::string_view description) {
  // The description is copied into its own string, so the view passed in only has to live for the
  // call.
  return std::move(field).description(std::string(description)).min_length(1).max_length(4096);
}

}  // namespace

const RecordSpec<ExportPng>& ExportPng::spec() {
  using R = ExportPng;
  static const RecordSpec<R> spec{"ExportPng", "florn::mcp::session_params::ExportPng", {
      params::required("target", &R::target),
      export_pixels(params::required("width", &R::width)),
      export_pixels(params::required("height", &R::height)),
      params::required("background", &R::background),
      root_member(&R::root),
      portable_path(params::required("path", &R::path), "Portable .png path relative to an approved project root"),
      export_overwrite(&R::overwrite),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ExportNode>& ExportNode::spec() {
  using R = ExportNode;
  // `setting` counts from zero, so 0 picks the first stored export and 7 the eighth.
  static const RecordSpec<R> spec{"ExportNode", "florn::mcp::session_params::ExportNode", {
      params::required("scene", &R::scene),
      params::required("node", &R::node),
      params::optional("setting", &R::setting)
          .default_value(json::Value::unsigned_integer(0))
          .range(0, 7)
          .description("Index into the node's exports, counting from zero."),
      params::optional("format", &R::format, export_format_names())
          .description("Explicit encoder; PDF uses one scene unit per point and needs no stored setting."),
      params::optional("background", &R::background),
      root_member(&R::root),
      portable_path(params::required("path", &R::path),
                    "Portable raster destination; extension must match the selected export setting"),
      export_overwrite(&R::overwrite),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ImportPng>& ImportPng::spec() {
  using R = ImportPng;
  // The cast of the index limit to double is exact as long as the constant does not exceed 2^53,
  // the point past which doubles skip integers.
  static const RecordSpec<R> spec{"ImportPng", "florn::mcp::session_params::ImportPng", {
      root_member(&R::root),
      params::required("relative", &R::relative).form([](params::SchemaGenerator&) {
        return relative_path_form("Portable path relative to an approved project root; never an absolute path");
      }),
      params::optional("parent", &R::parent),
      params::required("index", &R::index).range(0, static_cast<double>(params::kMaxSafeInteger)),
      params::required("x", &R::x).form([](params::SchemaGenerator&) { return coordinate_form(); }),
      params::required("y", &R::y).form([](params::SchemaGenerator&) { return coordinate_form(); }),
      params::optional("name", &R::name).form([](params::SchemaGenerator&) { return image_name_form(); }),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::session_params
