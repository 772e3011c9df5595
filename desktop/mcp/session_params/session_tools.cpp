/*
 * Builds the fixed table that ties each tool name to a schema function and an argument function,
 * both instantiated from one record type. A call's JSON goes through the record's decoder and back
 * out through its spec, so callers get a normalised object or the decoder's error. Rows hold plain
 * function pointers, so listing the tools builds no schema and decodes nothing until a pointer is
 * called.
 */
#include "mcp/session_params/session_tools.hpp"

#include "mcp/params/shared_records.hpp"
#include "mcp/session_params/batch_edits.hpp"
#include "mcp/session_params/export_records.hpp"
#include "mcp/session_params/interaction_records.hpp"
#include "mcp/session_params/path_records.hpp"
#include "mcp/session_params/project_records.hpp"
#include "mcp/session_params/property_records.hpp"
#include "mcp/session_params/structure_records.hpp"
#include "mcp/session_params/style_records.hpp"
#include "mcp/session_params/text_records.hpp"

namespace florn::mcp::session_params {

namespace {

// For restack_node, an order given as {"front": null} comes back as the plain string "front",
// because the output is written from the decoded record and not copied from the input.
template <typename T>
json::Read<json::Value> argument_object(const json::Value& arguments) {
  auto decoded = params::decode<T>(arguments);
  // The decoder's error passes on unchanged, so its message reaches the caller word for word.
  if (!decoded) return std::unexpected(std::move(decoded).error());
  return T::spec().write(*decoded);
}

// The name is kept as a view, so it must outlive the table; the string literals used below do.
template <typename T>
constexpr SessionTool tool_of(std::string_view name, bool own = true) {
  return {name, &params::input_schema_for<T>, &argument_object<T>, own};
}

}  // namespace

std::span<const SessionTool> session_tools() {
  using params::Empty;
  // Static because the returned span only points at these rows. Row order is the published order,
  // and adding or removing a row also changes the counts the test expects.
  static const SessionTool tools[] = {
      tool_of<OpenProject>("open_project"),
      tool_of<NewProject>("new_project"),
      tool_of<SaveProject>("save_project"),
      tool_of<GetStyles>("get_styles"),
      tool_of<Empty>("list_project_roots", false),
      tool_of<Empty>("get_project", false),
      tool_of<Empty>("list_scenes", false),
      tool_of<Empty>("get_state", false),
      tool_of<Empty>("get_capabilities", false),
      tool_of<Empty>("get_diagnostics", false),
      tool_of<ExportPng>("export_png"),
      tool_of<ExportNode>("export_node"),
      tool_of<ImportPng>("import_png"),
      tool_of<ApplyEdits>("apply_edits"),
      tool_of<CreateFrame>("create_frame"),
      tool_of<CreateText>("create_text"),
      tool_of<CreateScene>("create_scene"),
      tool_of<CreateSceneInstance>("create_scene_instance"),
      tool_of<DeleteNode>("delete_node"),
      tool_of<RenameNode>("rename_node"),
      tool_of<RenameScene>("rename_scene"),
      tool_of<RestackNode>("restack_node"),
      tool_of<CreateStyle>("create_style"),
      tool_of<SetStyle>("set_style"),
      tool_of<SetNodeStyle>("set_node_style"),
      tool_of<ClearNodeStyle>("clear_node_style"),
      tool_of<SetOverride>("set_override"),
      tool_of<SetTextStyle>("set_text_style"),
      tool_of<SetTextSpans>("set_text_spans"),
      tool_of<SetNodeText>("set_node_text"),
      tool_of<CreatePath>("create_path"),
      tool_of<CombinePaths>("combine_paths"),
      tool_of<SetSizing>("set_sizing"),
      tool_of<SetConstraints>("set_constraints"),
      tool_of<SetAutoLayout>("set_auto_layout"),
      tool_of<SetFrameScroll>("set_frame_scroll"),
      tool_of<SetNodeFill>("set_node_fill"),
      tool_of<SetNodeStrokes>("set_node_strokes"),
      tool_of<SetNodeEffects>("set_node_effects"),
      tool_of<SetNodeExports>("set_node_exports"),
      tool_of<SetNodeCornerRadius>("set_node_corner_radius"),
      {"add_interaction", nullptr, &argument_object<AddInteraction>, true},
      tool_of<params::Nodes>("get_nodes", false),
      tool_of<params::Select>("select_nodes", false),
      tool_of<params::Activate>("activate_scene", false),
      tool_of<params::Screenshot>("screenshot", false),
  };
  return tools;
}

}  // namespace florn::mcp::session_params
