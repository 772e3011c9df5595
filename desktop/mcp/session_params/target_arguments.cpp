/*
 * Builds the specs and union readers for what an export or library refers to, the spec of a node's
 * export settings, and the word tables of the smaller tools. A target or source is read through
 * read_json, whose untagged union is made of the record specs before it, so a value must fit one
 * of those records as a whole. Their `type` words keep records with the same members apart.
 */
#include "mcp/session_params/target_arguments.hpp"

#include <string>

namespace florn::mcp::session_params {

// --- export target

const RecordSpec<ExportPngTargetV0>& ExportPngTargetV0::spec() {
  static const RecordSpec<ExportPngTargetV0> spec{
      "ExportPngTargetV0", "florn::mcp::session_params::ExportPngTargetV0", {
          params::required("type", &ExportPngTargetV0::type, params::tag("scene")),
          params::required("scene", &ExportPngTargetV0::scene),
      }, params::kArgumentRecord};
  return spec;
}

// N picks both name and tag: 1 gives ExportPngTargetV1 with "node", 2 gives ExportPngTargetV2 with
// "artboard". The members are otherwise the same, so either word leads to the same pair of
// handles.
template <int N>
const RecordSpec<NodeTarget<N>>& NodeTarget<N>::spec() {
  // Static and declared before spec, so it is built first and destroyed last; the text stays valid
  // for as long as the spec exists.
  static const std::string name = "ExportPngTargetV" + std::to_string(N);
  static const RecordSpec<NodeTarget> spec{name, type_id(EditsPaintFamily::kModule, name), {
      params::required("type", &NodeTarget::type, params::tag(N == 1 ? "node" : "artboard")),
      params::required("scene", &NodeTarget::scene),
      params::required("node", &NodeTarget::node),
  }, params::kArgumentRecord};
  return spec;
}
// The body of spec() is visible only in this file, so both values of N that the header allows are
// instantiated here.
template struct NodeTarget<1>;
template struct NodeTarget<2>;

json::Read<ExportPngTarget> ExportPngTarget::read_json(json::Source& in) {
  // A scene target lacks the node member that both node targets require; between those two the
  // type word alone decides.
  static const auto reader = params::untagged_union<ExportPngTarget>("ExportPngTarget");
  return reader(in);
}

// --- library source

const RecordSpec<AttachLibrarySourceV0>& AttachLibrarySourceV0::spec() {
  // Both members are fixed words, so the one value this record describes is type builtIn with
  // value lucide.
  static const RecordSpec<AttachLibrarySourceV0> spec{
      "AttachLibrarySourceV0", "florn::mcp::session_params::AttachLibrarySourceV0", {
          params::required("type", &AttachLibrarySourceV0::type, params::tag("builtIn")),
          params::required("value", &AttachLibrarySourceV0::value, params::tag("lucide")),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<AttachLibrarySourceV1>& AttachLibrarySourceV1::spec() {
  // Has the same two members as the built-in record, so the type word tells them apart. The
  // minimum length of 1 puts an empty path outside the limits.
  static const RecordSpec<AttachLibrarySourceV1> spec{
      "AttachLibrarySourceV1", "florn::mcp::session_params::AttachLibrarySourceV1", {
          params::required("type", &AttachLibrarySourceV1::type, params::tag("file")),
          params::required("value", &AttachLibrarySourceV1::value)
              .min_length(1)
              .max_length(4096)
              .pattern(params::kLibraryFilePattern),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<AttachLibrarySource> AttachLibrarySource::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<AttachLibrarySource>("AttachLibrarySource");
  return reader(in);
}

// --- export settings and names

const json::Names<ExportNodeFormat>& export_format_names() {
  using F = ExportNodeFormat;
  static const json::Names<F> names{{"png", F::Png}, {"jpeg", F::Jpeg}, {"webp", F::Webp}, {"pdf", F::Pdf}};
  return names;
}

const RecordSpec<SetNodeExportsExportsItem>& SetNodeExportsExportsItem::spec() {
  // scale must be above 0 and at most 16: a node of 100 by 50 comes out as 200 by 100 at 2, and
  // 1600 by 800 at 16. The struct's initial scale of 0 lies outside that range, so code that
  // builds the record itself has to set it.
  static const RecordSpec<SetNodeExportsExportsItem> spec{
      "SetNodeExportsExportsItem", "florn::mcp::session_params::SetNodeExportsExportsItem", {
          params::required("format", &SetNodeExportsExportsItem::format, export_format_names())
              .description("Which encoder. get_capabilities reports exportFormats."),
          params::required("scale", &SetNodeExportsExportsItem::scale)
              .bound("exclusiveMinimum", json::Value::unsigned_integer(0))
              .maximum(json::Value::unsigned_integer(16))
              .description("Multiplies the node's own visual bounds. 1 is the node's size; 2 is the same picture at "
                           "twice the resolution."),
          params::optional("suffix", &SetNodeExportsExportsItem::suffix)
              .default_value(json::Value::string(""))
              .description("Spliced in before the .png extension, so 'Icon.png' with '@2x' is written as "
                           "'Icon@2x.png'. Empty leaves the name alone."),
      }, params::kArgumentRecord};
  return spec;
}

const json::Names<State>& comment_state_names() {
  static const json::Names<State> names{{"open", State::Open}, {"resolved", State::Resolved}, {"all", State::All}};
  return names;
}

const json::Names<CreateNoteKind>& note_kind_names() {
  // Words and enumerators are paired by hand; a new enumerator needs its entry here, or no word
  // will read as it.
  static const json::Names<CreateNoteKind> names{
      {"prompt", CreateNoteKind::Prompt}, {"context", CreateNoteKind::Context}};
  return names;
}

const json::Names<MovePathHandleHandle>& path_handle_names() {
  static const json::Names<MovePathHandleHandle> names{
      {"outgoing", MovePathHandleHandle::Outgoing}, {"incoming", MovePathHandleHandle::Incoming}};
  return names;
}

}  // namespace florn::mcp::session_params
