#include "mcp/lib/tool_table.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "mcp/comments/comment_records.hpp"
#include "mcp/params/schema_generator.hpp"
#include "mcp/params/shared_records.hpp"
#include "mcp/prototype/tool_schema.hpp"
#include "mcp/session_params/session_tools.hpp"

namespace florn::mcp {

namespace tool_table_detail {

const session_params::SessionTool& session_tool(std::string_view name) {
  for (const auto& tool : session_params::session_tools()) {
    if (tool.name == name) return tool;
  }
  throw std::logic_error("no session tool of that name");
}

// A tool of the session group: schema and decoder from its record.
ToolSpec session(std::string_view name, std::string_view record) {
  const auto& tool = session_tool(name);
  const SchemaSource source = tool.input_schema != nullptr ? SchemaSource::Record : SchemaSource::Embedded;
  return {name, ToolGroup::Session, record, source, tool.input_schema, tool.arguments};
}

ToolSpec undeclared(std::string_view name, ToolGroup group, std::string_view record) {
  return {name, group, record, SchemaSource::Undeclared};
}

ToolSpec embedded(std::string_view name, ToolGroup group, std::string_view record, ToolDecoder decode = nullptr) {
  return {name, group, record, SchemaSource::Embedded, nullptr, decode};
}

template <typename T>
json::Read<json::Value> record_arguments(const json::Value& arguments) {
  auto decoded = params::decode<T>(arguments);
  if (!decoded) return std::unexpected(std::move(decoded).error());
  return T::spec().write(*decoded);
}

// A tool whose record is declared here, outside the session table.
template <typename T>
ToolSpec declared(std::string_view name, ToolGroup group, std::string_view record) {
  return {name, group, record, SchemaSource::Record, &params::input_schema_for<T>, &record_arguments<T>};
}

// A tool outside the session group whose record is the argument-less one.
ToolSpec empty_record(std::string_view name, ToolGroup group) {
  const auto& empty = session_tool("get_state");
  return {name, group, "params::Empty", SchemaSource::Record, empty.input_schema, empty.arguments};
}

std::vector<ToolSpec> build_table() {
  using enum ToolGroup;
  std::vector<ToolSpec> table = {
      // --- session
      session("set_node_style", "SetNodeStyle"),
      session("apply_edits", "ApplyEdits"),
      session("set_override", "SetOverride"),
      session("set_node_corner_radius", "SetNodeCornerRadius"),
      session("create_scene_instance", "CreateSceneInstance"),
      session("export_png", "ExportPng"),
      session("create_style", "CreateStyle"),
      session("create_frame", "CreateFrame"),
      session("add_interaction", "AddInteraction"),
      session("create_scene", "CreateScene"),
      session("delete_node", "DeleteNode"),
      session("set_text_style", "SetTextStyle"),
      session("set_constraints", "SetConstraints"),
      session("save_project", "SaveProject"),
      session("set_text_spans", "SetTextSpans"),
      session("set_sizing", "SetSizing"),
      session("create_path", "CreatePath"),
      session("set_auto_layout", "SetAutoLayout"),
      session("rename_node", "RenameNode"),
      session("set_frame_scroll", "SetFrameScroll"),
      session("set_style", "SetStyle"),
      session("import_png", "ImportPng"),
      session("new_project", "NewProject"),
      session("create_text", "CreateText"),
      session("set_node_fill", "SetNodeFill"),
      session("set_node_strokes", "SetNodeStrokes"),
      session("combine_paths", "CombinePaths"),
      session("set_node_effects", "SetNodeEffects"),
      session("export_node", "ExportNode"),
      session("open_project", "OpenProject"),
      session("rename_scene", "RenameScene"),
      session("set_node_text", "SetNodeText"),
      session("clear_node_style", "ClearNodeStyle"),
      session("restack_node", "RestackNode"),
      session("set_node_exports", "SetNodeExports"),
      session("get_styles", "GetStyles"),
      session("list_project_roots", "params::Empty"),
      session("get_project", "params::Empty"),
      session("list_scenes", "params::Empty"),
      session("get_state", "params::Empty"),
      session("get_capabilities", "params::Empty"),
      session("get_diagnostics", "params::Empty"),
      session("get_nodes", "params::Nodes"),
      session("select_nodes", "params::Select"),
      session("activate_scene", "params::Activate"),
      session("screenshot", "params::Screenshot"),
      // --- interaction
      undeclared("advance_prototype_clock", Interaction, "AdvancePrototypeClock"),
      undeclared("get_interactions", Interaction, "GetInteractions"),
      embedded("get_prototype", Interaction, "GetPrototype"),
      undeclared("open_prototype_overlay", Interaction, "OpenPrototypeOverlay"),
      undeclared("prototype_back", Interaction, "PrototypeBack"),
      undeclared("remove_interaction", Interaction, "RemoveInteraction"),
      undeclared("scroll_prototype_to", Interaction, "ScrollPrototypeTo"),
      undeclared("start_prototype", Interaction, "StartPrototype"),
      undeclared("stop_prototype", Interaction, "PrototypeBack"),
      undeclared("trigger_prototype", Interaction, "TriggerPrototype"),
      undeclared("click", Interaction, "Click"),
      undeclared("move_cursor", Interaction, "MoveCursor"),
      undeclared("press_key", Interaction, "PressKey"),
      undeclared("press_pointer", Interaction, "PressPointer"),
      undeclared("scroll", Interaction, "Scroll"),
      undeclared("type_text", Interaction, "TypeText"),
      undeclared("adopt_recovery", Interaction, "AdoptRecovery"),
      undeclared("discard_recovery", Interaction, "DiscardRecovery"),
      empty_record("get_recovery", Interaction),
      // --- nodes
      undeclared("add_to_selection", Nodes, "AddToSelection"),
      undeclared("clear_selection", Nodes, "ClearSelection"),
      undeclared("get_selection", Nodes, "ClearSelection"),
      undeclared("align_nodes", Nodes, "AlignNodes"),
      undeclared("distribute_nodes", Nodes, "DistributeNodes"),
      undeclared("copy_node", Nodes, "CopyNode"),
      undeclared("paste_node", Nodes, "PasteNode"),
      undeclared("duplicate_node", Nodes, "CopyNode"),
      undeclared("create_group", Nodes, "CreateGroup"),
      undeclared("group_nodes", Nodes, "GroupNodes"),
      undeclared("ungroup_node", Nodes, "CopyNode"),
      undeclared("move_node", Nodes, "MoveNode"),
      undeclared("resize_node", Nodes, "ResizeNode"),
      undeclared("reparent_node", Nodes, "ReparentNode"),
      undeclared("scale_nodes", Nodes, "ScaleNodes"),
      undeclared("set_node_blend_mode", Nodes, "SetNodeBlendMode"),
      undeclared("set_node_clips_content", Nodes, "SetNodeClipsContent"),
      undeclared("set_node_locked", Nodes, "SetNodeLocked"),
      undeclared("set_node_mask", Nodes, "SetNodeMask"),
      undeclared("set_node_opacity", Nodes, "SetNodeOpacity"),
      undeclared("set_node_paints", Nodes, "SetNodePaints"),
      undeclared("set_node_rotation", Nodes, "SetNodeRotation"),
      undeclared("set_node_scale", Nodes, "SetNodeScale"),
      undeclared("set_node_stroke", Nodes, "SetNodeStroke"),
      undeclared("set_node_stroke_paints", Nodes, "SetNodeStrokePaints"),
      undeclared("set_node_visibility", Nodes, "SetNodeVisibility"),
      undeclared("undo", Nodes, "ClearSelection"),
      undeclared("redo", Nodes, "ClearSelection"),
      undeclared("create_shape", Nodes, "CreateShape"),
      undeclared("set_shape", Nodes, "SetShape"),
      undeclared("create_note", Nodes, "CreateNote"),
      undeclared("set_note_text", Nodes, "SetNoteText"),
      undeclared("set_document_grid", Nodes, "SetDocumentGrid"),
      // --- assets
      undeclared("add_path_point", Assets, "AddPathPoint"),
      undeclared("connect_points", Assets, "ConnectPoints"),
      undeclared("get_path", Assets, "GetPath"),
      undeclared("insert_path_point", Assets, "InsertPathPoint"),
      undeclared("move_path_handle", Assets, "MovePathHandle"),
      undeclared("move_path_point", Assets, "AddPathPoint"),
      undeclared("remove_path_point", Assets, "RemovePathPoint"),
      undeclared("set_point_kind", Assets, "SetPointKind"),
      undeclared("clear_override", Assets, "ClearOverride"),
      undeclared("get_instance_nodes", Assets, "GetInstanceNodes"),
      undeclared("get_scene_instances", Assets, "GetSceneInstances"),
      undeclared("swap_instance", Assets, "SwapInstance"),
      undeclared("delete_scene", Assets, "GetSceneInstances"),
      undeclared("delete_style", Assets, "DeleteStyle"),
      undeclared("detach_style", Assets, "DetachStyle"),
      undeclared("rename_style", Assets, "RenameStyle"),
      undeclared("create_theme", Assets, "CreateTheme"),
      undeclared("import_theme", Assets, "ImportTheme"),
      undeclared("list_themes", Assets, "ListThemes"),
      undeclared("apply_theme", Assets, "ApplyTheme"),
      undeclared("export_theme", Assets, "ApplyTheme"),
      undeclared("attach_library", Assets, "AttachLibrary"),
      undeclared("detach_library", Assets, "DetachLibrary"),
      undeclared("list_libraries", Assets, "ListThemes"),
      undeclared("create_icon", Assets, "CreateIcon"),
      undeclared("list_icons", Assets, "ListIcons"),
      undeclared("import_image", Assets, "ImportImage"),
      undeclared("import_svg", Assets, "ImportSvg"),
      undeclared("import_zqv", Assets, "ImportZqv"),
      undeclared("export_html", Assets, "ExportHtml"),
      undeclared("get_asset_status", Assets, "GetAssetStatus"),
      // --- comments
      declared<comments::ListComments>("list_comments", Comments, "ListComments"),
      declared<comments::ReplyComment>("reply_to_comment", Comments, "ReplyComment"),
      declared<comments::ResolveComment>("resolve_comment", Comments, "ResolveComment"),
      // --- prototype
      embedded("set_frame_scroll_behaviour", Prototype, "SetBehaviour"),
      embedded("set_scroll_position", Prototype, "SetPosition"),
      embedded("set_prototype_device", Prototype, "SetDevice"),
      embedded("list_devices", Prototype, "params::Empty", session_tool("get_state").arguments),
  };
  return table;
}

}  // namespace tool_table_detail

std::span<const ToolSpec> tool_table() {
  static const std::vector<ToolSpec> table = tool_table_detail::build_table();
  return table;
}

const ToolSpec* find_tool(std::string_view name) {
  const auto table = tool_table();
  const auto found = std::find_if(table.begin(), table.end(), [&](const ToolSpec& tool) { return tool.name == name; });
  return found == table.end() ? nullptr : &*found;
}

std::shared_ptr<const json::Value> input_schema(const ToolSpec& tool) {
  switch (tool.source) {
    case SchemaSource::Record:
      return tool.record_schema();
    case SchemaSource::Embedded:
      return prototype::tool_schema(tool.name);
    case SchemaSource::Undeclared:
      // What a record without members publishes.
      return params::input_schema_for<params::Empty>();
  }
  std::unreachable();
}

}  // namespace florn::mcp
