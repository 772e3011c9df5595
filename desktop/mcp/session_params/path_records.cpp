/*
 * Binds the JSON members of create_path and combine_paths to their records, where the order of the
 * entries also fixes the array form: [null, 3, 10, 20, subpaths] sets index 3 and the position 10,
 * 20, and leaves out fill, stroke and name.
 */
#include "mcp/session_params/path_records.hpp"

namespace florn::mcp::session_params {

const RecordSpec<CreatePath>& CreatePath::spec() {
  using R = CreatePath;
  static const RecordSpec<R> spec{"CreatePath", "florn::mcp::session_params::CreatePath", {
      params::optional("parent", &R::parent),
      params::required("index", &R::index).range(0, static_cast<double>(params::kMaxSafeInteger)),
      params::required("x", &R::x).exclusive_range(-1000000, 1000000),
      params::required("y", &R::y).exclusive_range(-1000000, 1000000),
      params::required("subpaths", &R::subpaths).min_items(1).max_items(64),
      params::optional("fill", &R::fill),
      params::optional("stroke", &R::stroke),
      params::optional("name", &R::name).description("Shown in the layer tree. Defaults to 'Path'.").max_length(256),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CombinePaths>& CombinePaths::spec() {
  using R = CombinePaths;
  // At least two nodes are asked for because the first is the operand and needs another to act on
  // it. The operation's accepted names come from combine_operation_names.
  static const RecordSpec<R> spec{"CombinePaths", "florn::mcp::session_params::CombinePaths", {
      params::required("nodes", &R::nodes).min_items(2).max_items(16),
      params::required("operation", &R::operation, combine_operation_names()),
      params::optional("name", &R::name)
          .description("Shown in the layer tree. Defaults to the operation's own name.")
          .max_length(256),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::session_params
