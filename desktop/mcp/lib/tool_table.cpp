#include "mcp/lib/tool_table.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "mcp/comments/comment_records.hpp"
#include "mcp/lib/document_tools.hpp"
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

// The handlers of the session group: the read tools, selection, scene
// activation and screenshot by their own road, the rest through the session
// call path under their own names.
ToolHandler session_handler(std::string_view name) {
  static const std::pair<std::string_view, ToolHandler> handlers[] = {
      {"get_state", &get_state},
      {"get_capabilities", &get_capabilities},
      {"get_diagnostics", &get_diagnostics},
      {"list_project_roots", &list_project_roots},
      {"get_project", &get_project},
      {"list_scenes", &list_scenes},
      {"get_nodes", &get_nodes},
      {"select_nodes", &select_nodes},
      {"activate_scene", &activate_scene},
      {"screenshot", &screenshot},
      {"set_node_style", &session_tool_handler<"set_node_style">},
      {"apply_edits", &session_tool_handler<"apply_edits">},
      {"set_override", &session_tool_handler<"set_override">},
      {"set_node_corner_radius", &session_tool_handler<"set_node_corner_radius">},
      {"create_scene_instance", &session_tool_handler<"create_scene_instance">},
      {"export_png", &session_tool_handler<"export_png">},
      {"create_style", &session_tool_handler<"create_style">},
      {"create_frame", &session_tool_handler<"create_frame">},
      {"add_interaction", &session_tool_handler<"add_interaction">},
      {"create_scene", &session_tool_handler<"create_scene">},
      {"delete_node", &session_tool_handler<"delete_node">},
      {"set_text_style", &session_tool_handler<"set_text_style">},
      {"set_constraints", &session_tool_handler<"set_constraints">},
      {"save_project", &session_tool_handler<"save_project">},
      {"set_text_spans", &session_tool_handler<"set_text_spans">},
      {"set_sizing", &session_tool_handler<"set_sizing">},
      {"create_path", &session_tool_handler<"create_path">},
      {"set_auto_layout", &session_tool_handler<"set_auto_layout">},
      {"rename_node", &session_tool_handler<"rename_node">},
      {"set_frame_scroll", &session_tool_handler<"set_frame_scroll">},
      {"set_style", &session_tool_handler<"set_style">},
      {"import_png", &session_tool_handler<"import_png">},
      {"new_project", &session_tool_handler<"new_project">},
      {"create_text", &session_tool_handler<"create_text">},
      {"set_node_fill", &session_tool_handler<"set_node_fill">},
      {"set_node_strokes", &session_tool_handler<"set_node_strokes">},
      {"combine_paths", &session_tool_handler<"combine_paths">},
      {"set_node_effects", &session_tool_handler<"set_node_effects">},
      {"export_node", &session_tool_handler<"export_node">},
      {"open_project", &session_tool_handler<"open_project">},
      {"rename_scene", &session_tool_handler<"rename_scene">},
      {"set_node_text", &session_tool_handler<"set_node_text">},
      {"clear_node_style", &session_tool_handler<"clear_node_style">},
      {"restack_node", &session_tool_handler<"restack_node">},
      {"set_node_exports", &session_tool_handler<"set_node_exports">},
      {"get_styles", &session_tool_handler<"get_styles">},
  };
  for (const auto& [tool, handler] : handlers) {
    if (tool == name) return handler;
  }
  throw std::logic_error("a session tool without a handler");
}

// A tool of the session group: schema and decoder from its record.
ToolSpec session(std::string_view name, std::string_view record) {
  const auto& tool = session_tool(name);
  const SchemaSource source = tool.input_schema != nullptr ? SchemaSource::Record : SchemaSource::Embedded;
  return {name, ToolGroup::Session, record, source, tool.input_schema, tool.arguments, session_handler(name)};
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
ToolSpec declared(std::string_view name, ToolGroup group, std::string_view record, ToolHandler handler) {
  return {name, group, record, SchemaSource::Record, &params::input_schema_for<T>, &record_arguments<T>, handler};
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
      declared<comments::ListComments>("list_comments", Comments, "ListComments", &list_comments),
      declared<comments::ReplyComment>("reply_to_comment", Comments, "ReplyComment", &reply_to_comment),
      declared<comments::ResolveComment>("resolve_comment", Comments, "ResolveComment", &resolve_comment),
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
