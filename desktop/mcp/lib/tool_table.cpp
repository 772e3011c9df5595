/*
 * Builds the tool table once, on first use, and answers lookups from it. `build_table` lists one
 * row for each tool; small helpers fill a row from a parameter record, from the session table or
 * for an embedded schema, and tie the tool's name to its handler. Handlers are plain function
 * pointers, so a name is baked in as a template argument and passed on to the group's shared call
 * path. `find_tool` and `input_schema` then work on the finished rows, which do not change after
 * the build.
 */
#include "mcp/lib/tool_table.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "mcp/interaction/interaction_call.hpp"
#include "mcp/interaction/tool_records.hpp"
#include "mcp/assets/asset_call.hpp"
#include "mcp/assets/asset_records.hpp"
#include "mcp/lib/tool_result.hpp"
#include "mcp/nodes/node_call.hpp"
#include "mcp/nodes/node_records.hpp"
#include "mcp/comments/comment_records.hpp"
#include "mcp/lib/document_tools.hpp"
#include "mcp/params/schema_generator.hpp"
#include "mcp/params/shared_records.hpp"
#include "mcp/prototype/device_catalogue.hpp"
#include "mcp/prototype/prototype_call.hpp"
#include "mcp/prototype/settings_records.hpp"
#include "mcp/prototype/tool_schema.hpp"
#include "mcp/session_params/session_tools.hpp"

namespace florn::mcp {

namespace tool_table_detail {

// Scans the session tools for an exact name and returns a reference to the entry itself. A miss
// throws rather than returning null, because the callers are rows being built: a misspelt name
// stops the table from being built instead of leaving a half-filled row.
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
  // Names that go through `session_tool_handler` stand twice in a row: the left one is compared
  // with the request, the right one selects the handler's instantiation. Keep the two equal when
  // adding or renaming a tool, since nothing in this function compares them.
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
  // Reached when `build_table` has a session row whose name was not added to the list above. A new
  // session tool therefore needs an entry in `session_tools`, one in this list and a row in the
  // table.
  throw std::logic_error("a session tool without a handler");
}

// A tool of the session group: schema and decoder from its record.
ToolSpec session(std::string_view name, std::string_view record) {
  const auto& tool = session_tool(name);
  // A session entry without a schema producer is marked Embedded, which makes `input_schema` look
  // the schema up by tool name and never call the null pointer stored beside it. The record string
  // is only a label here: schema and decoder both come from the entry found by name.
  const SchemaSource source = tool.input_schema != nullptr ? SchemaSource::Record : SchemaSource::Embedded;
  return {name, ToolGroup::Session, record, source, tool.input_schema, tool.arguments, session_handler(name)};
}

// Decodes the arguments into a T and writes that T back as JSON, so a handler receives the
// record's own form of the arguments rather than the client's raw object. A decoding error is
// passed on unchanged and nothing is written. Its signature is that of `ToolDecoder`, so each
// instantiation can be stored in a row.
template <typename T>
json::Read<json::Value> argument_object(const json::Value& arguments) {
  auto decoded = params::decode<T>(arguments);
  if (!decoded) return std::unexpected(std::move(decoded).error());
  return T::spec().write(*decoded);
}

// A tool's name as a template argument, so each tool has a handler of its
// own.
template <std::size_t N>
struct ToolName {
  // Public, because a class type can be a template argument only if its members are public. N
  // counts the terminating null: "undo" gives N = 5.
  char text[N];
  // Left implicit so that a string literal can stand directly in the template argument list, as in
  // `node_handler<"undo">`, with N deduced from the literal.
  constexpr ToolName(const char (&name)[N]) { std::copy_n(name, N, text); }
  // Leaves out the terminating null, so "undo" yields 4 characters. The result is an owned copy,
  // which a coroutine can keep.
  std::string view() const { return std::string(text, N - 1); }
};

// The one coroutine of each group's tools; a tool's handler only names it.
asio::awaitable<json::Value> run_node_tool(McpServer& server, std::string tool, json::Value arguments) {
  // Name and arguments are taken by value so that they live in the coroutine frame across the
  // suspension; references to the handler's locals would dangle once it has returned. The server
  // is held by reference and must outlive the call.
  co_return tool_result(co_await nodes::call(server, std::move(tool), std::move(arguments)));
}

asio::awaitable<json::Value> run_asset_tool(McpServer& server, std::string tool, json::Value arguments) {
  // Compared before the name is moved into the call below; afterwards the string no longer has a
  // dependable value.
  const bool import_zqv = tool == "import_zqv";
  ToolOutcome outcome = co_await assets::call(server, std::move(tool), std::move(arguments));
  // Of the tools on this path, import_zqv is the one that replaces the open document, so its
  // success carries the note that old node handles are invalid. A refused import left through the
  // same function gets no note.
  if (import_zqv) co_return document_replacing_result(std::move(outcome));
  co_return tool_result(std::move(outcome));
}

// An ordinary function, not a coroutine: it returns the awaitable of `run_node_tool`, whose frame
// already owns the moved arguments. Each name thus costs one small function, while the coroutine
// body exists once.
template <ToolName Name>
asio::awaitable<json::Value> node_handler(McpServer& server, json::Value arguments) {
  return run_node_tool(server, Name.view(), std::move(arguments));
}

// The counterpart of `node_handler` for the asset call path, with the same hand-over of ownership.
template <ToolName Name>
asio::awaitable<json::Value> asset_handler(McpServer& server, json::Value arguments) {
  return run_asset_tool(server, Name.view(), std::move(arguments));
}

// A node or asset tool: schema and decoder from its record T, and the
// group's call path.
template <typename T, ToolName Name>
ToolSpec record(ToolGroup group, std::string_view record) {
  // Both handlers are instantiated for each name and the group picks one at run time. Any group
  // other than Nodes would get the asset path, so use this helper for Nodes and Assets rows only.
  const ToolHandler handler = group == ToolGroup::Nodes ? &node_handler<Name> : &asset_handler<Name>;
  // `Name.text` rather than `Name.view()`: the row keeps a string_view, and a template argument
  // object lives as long as the program, while `view()` returns a temporary string that would be
  // gone after this statement. The view is measured up to the null, so the terminator is not part
  // of the name.
  return {Name.text, group, record, SchemaSource::Record, &params::input_schema_for<T>, &argument_object<T>, handler};
}

// Leaves the handler null, so callers wrap the row in `with_handler`. There is no schema producer
// either: `input_schema` finds the schema under the tool's name, which must therefore be known to
// `prototype::tool_schema`.
ToolSpec embedded(std::string_view name, ToolGroup group, std::string_view record, ToolDecoder decode = nullptr) {
  return {name, group, record, SchemaSource::Embedded, nullptr, decode};
}

// An interaction tool: schema and decoder from its record T, handled by
// the interaction call path.
template <typename T, interaction::ToolName Name>
ToolSpec interaction_tool() {
  // The record's name is read from its spec instead of being passed in, so it cannot drift from T.
  // Two tools built on one T share the name too: prototype_back and stop_prototype both use
  // `PrototypeBack`.
  return {Name.view(), ToolGroup::Interaction, T::spec().name(), SchemaSource::Record, &params::input_schema_for<T>,
          &interaction::argument_object<T>, &interaction::handle<Name>};
}

// Takes and returns the row by value, so a handler can be added to a temporary inside the table's
// initializer.
ToolSpec with_handler(ToolSpec spec, ToolHandler handler) {
  spec.handler = handler;
  return spec;
}

// A tool whose record is declared here, outside the session table.
template <typename T>
ToolSpec declared(std::string_view name, ToolGroup group, std::string_view record, ToolHandler handler) {
  // Unlike `record`, the handler is passed in, so it need not follow a group's shared call path.
  return {name, group, record, SchemaSource::Record, &params::input_schema_for<T>, &argument_object<T>, handler};
}

// A tool outside the session group whose record is the argument-less one.
ToolSpec empty_record(std::string_view name, ToolGroup group) {
  // Borrows schema and decoder from get_state, which takes no arguments. The source is fixed to
  // Record, so that session entry has to carry a schema producer. The handler stays null until the
  // caller sets it.
  const auto& empty = session_tool("get_state");
  return {name, group, "params::Empty", SchemaSource::Record, empty.input_schema, empty.arguments};
}

// Lists the rows in the order of `ToolGroup`, and within a group in registration order, so moving
// a row changes the order readers of the table see. Names must be unique: `find_tool` returns the
// first match, and a second row of the same name could not be reached through it.
std::vector<ToolSpec> build_table() {
  using enum ToolGroup;
  // The record strings of the session, node, asset and comment rows are written by hand beside the
  // type or tool name, so change both together. Several tools may share a record when their
  // arguments have the same shape: undo, redo, get_selection and clear_selection all use
  // `ClearSelection`. get_prototype and list_devices are spelled out field by field because they
  // pair an embedded schema with a decoder that comes from a record.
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
      interaction_tool<interaction::AdvancePrototypeClock, "advance_prototype_clock">(),
      interaction_tool<interaction::GetInteractions, "get_interactions">(),
      {"get_prototype", Interaction, "GetPrototype", SchemaSource::Embedded, nullptr,
       &interaction::argument_object<interaction::GetPrototype>, &interaction::handle<"get_prototype">},
      interaction_tool<interaction::OpenPrototypeOverlay, "open_prototype_overlay">(),
      interaction_tool<interaction::PrototypeBack, "prototype_back">(),
      interaction_tool<interaction::RemoveInteraction, "remove_interaction">(),
      interaction_tool<interaction::ScrollPrototypeTo, "scroll_prototype_to">(),
      interaction_tool<interaction::StartPrototype, "start_prototype">(),
      interaction_tool<interaction::PrototypeBack, "stop_prototype">(),
      interaction_tool<interaction::TriggerPrototype, "trigger_prototype">(),
      interaction_tool<interaction::Click, "click">(),
      interaction_tool<interaction::MoveCursor, "move_cursor">(),
      interaction_tool<interaction::PressKey, "press_key">(),
      interaction_tool<interaction::PressPointer, "press_pointer">(),
      interaction_tool<interaction::Scroll, "scroll">(),
      interaction_tool<interaction::TypeText, "type_text">(),
      interaction_tool<interaction::AdoptRecovery, "adopt_recovery">(),
      interaction_tool<interaction::DiscardRecovery, "discard_recovery">(),
      with_handler(empty_record("get_recovery", Interaction), &interaction::handle<"get_recovery">),
      // --- nodes
      record<nodes::AddToSelection, "add_to_selection">(Nodes, "AddToSelection"),
      record<nodes::ClearSelection, "clear_selection">(Nodes, "ClearSelection"),
      record<nodes::ClearSelection, "get_selection">(Nodes, "ClearSelection"),
      record<nodes::AlignNodes, "align_nodes">(Nodes, "AlignNodes"),
      record<nodes::DistributeNodes, "distribute_nodes">(Nodes, "DistributeNodes"),
      record<nodes::CopyNode, "copy_node">(Nodes, "CopyNode"),
      record<nodes::PasteNode, "paste_node">(Nodes, "PasteNode"),
      record<nodes::CopyNode, "duplicate_node">(Nodes, "CopyNode"),
      record<nodes::CreateGroup, "create_group">(Nodes, "CreateGroup"),
      record<nodes::GroupNodes, "group_nodes">(Nodes, "GroupNodes"),
      record<nodes::CopyNode, "ungroup_node">(Nodes, "CopyNode"),
      record<nodes::MoveNode, "move_node">(Nodes, "MoveNode"),
      record<nodes::ResizeNode, "resize_node">(Nodes, "ResizeNode"),
      record<nodes::ReparentNode, "reparent_node">(Nodes, "ReparentNode"),
      record<nodes::ScaleNodes, "scale_nodes">(Nodes, "ScaleNodes"),
      record<nodes::SetNodeBlendMode, "set_node_blend_mode">(Nodes, "SetNodeBlendMode"),
      record<nodes::SetNodeClipsContent, "set_node_clips_content">(Nodes, "SetNodeClipsContent"),
      record<nodes::SetNodeLocked, "set_node_locked">(Nodes, "SetNodeLocked"),
      record<nodes::SetNodeMask, "set_node_mask">(Nodes, "SetNodeMask"),
      record<nodes::SetNodeOpacity, "set_node_opacity">(Nodes, "SetNodeOpacity"),
      record<nodes::SetNodePaints, "set_node_paints">(Nodes, "SetNodePaints"),
      record<nodes::SetNodeRotation, "set_node_rotation">(Nodes, "SetNodeRotation"),
      record<nodes::SetNodeScale, "set_node_scale">(Nodes, "SetNodeScale"),
      record<nodes::SetNodeStroke, "set_node_stroke">(Nodes, "SetNodeStroke"),
      record<nodes::SetNodeStrokePaints, "set_node_stroke_paints">(Nodes, "SetNodeStrokePaints"),
      record<nodes::SetNodeVisibility, "set_node_visibility">(Nodes, "SetNodeVisibility"),
      record<nodes::ClearSelection, "undo">(Nodes, "ClearSelection"),
      record<nodes::ClearSelection, "redo">(Nodes, "ClearSelection"),
      record<nodes::CreateShape, "create_shape">(Nodes, "CreateShape"),
      record<nodes::SetShape, "set_shape">(Nodes, "SetShape"),
      record<nodes::CreateNote, "create_note">(Nodes, "CreateNote"),
      record<nodes::SetNoteText, "set_note_text">(Nodes, "SetNoteText"),
      record<nodes::SetDocumentGrid, "set_document_grid">(Nodes, "SetDocumentGrid"),
      // --- assets
      record<assets::AddPathPoint, "add_path_point">(Assets, "AddPathPoint"),
      record<assets::ConnectPoints, "connect_points">(Assets, "ConnectPoints"),
      record<assets::GetPath, "get_path">(Assets, "GetPath"),
      record<assets::InsertPathPoint, "insert_path_point">(Assets, "InsertPathPoint"),
      record<assets::MovePathHandle, "move_path_handle">(Assets, "MovePathHandle"),
      record<assets::AddPathPoint, "move_path_point">(Assets, "AddPathPoint"),
      record<assets::RemovePathPoint, "remove_path_point">(Assets, "RemovePathPoint"),
      record<assets::SetPointKind, "set_point_kind">(Assets, "SetPointKind"),
      record<assets::ClearOverride, "clear_override">(Assets, "ClearOverride"),
      record<assets::GetInstanceNodes, "get_instance_nodes">(Assets, "GetInstanceNodes"),
      record<assets::GetSceneInstances, "get_scene_instances">(Assets, "GetSceneInstances"),
      record<assets::SwapInstance, "swap_instance">(Assets, "SwapInstance"),
      record<assets::GetSceneInstances, "delete_scene">(Assets, "GetSceneInstances"),
      record<assets::DeleteStyle, "delete_style">(Assets, "DeleteStyle"),
      record<assets::DetachStyle, "detach_style">(Assets, "DetachStyle"),
      record<assets::RenameStyle, "rename_style">(Assets, "RenameStyle"),
      record<assets::CreateTheme, "create_theme">(Assets, "CreateTheme"),
      record<assets::ImportTheme, "import_theme">(Assets, "ImportTheme"),
      record<assets::ListThemes, "list_themes">(Assets, "ListThemes"),
      record<assets::ApplyTheme, "apply_theme">(Assets, "ApplyTheme"),
      record<assets::ApplyTheme, "export_theme">(Assets, "ApplyTheme"),
      record<assets::AttachLibrary, "attach_library">(Assets, "AttachLibrary"),
      record<assets::DetachLibrary, "detach_library">(Assets, "DetachLibrary"),
      record<assets::ListThemes, "list_libraries">(Assets, "ListThemes"),
      record<assets::CreateIcon, "create_icon">(Assets, "CreateIcon"),
      record<assets::ListIcons, "list_icons">(Assets, "ListIcons"),
      record<assets::ImportImage, "import_image">(Assets, "ImportImage"),
      record<assets::ImportSvg, "import_svg">(Assets, "ImportSvg"),
      record<assets::ImportZqv, "import_zqv">(Assets, "ImportZqv"),
      record<assets::ExportHtml, "export_html">(Assets, "ExportHtml"),
      record<assets::GetAssetStatus, "get_asset_status">(Assets, "GetAssetStatus"),
      // --- comments
      declared<comments::ListComments>("list_comments", Comments, "ListComments", &list_comments),
      declared<comments::ReplyComment>("reply_to_comment", Comments, "ReplyComment", &reply_to_comment),
      declared<comments::ResolveComment>("resolve_comment", Comments, "ResolveComment", &resolve_comment),
      // --- prototype
      with_handler(embedded("set_frame_scroll_behaviour", Prototype, "SetBehaviour", &prototype::set_behaviour_arguments),
                   &prototype::set_frame_scroll_behaviour),
      with_handler(embedded("set_scroll_position", Prototype, "SetPosition", &prototype::set_position_arguments),
                   &prototype::set_scroll_position),
      with_handler(embedded("set_prototype_device", Prototype, "SetDevice", &prototype::set_device_arguments),
                   &prototype::set_prototype_device),
      {"list_devices", Prototype, "params::Empty", SchemaSource::Embedded, nullptr, session_tool("get_state").arguments,
       &prototype::list_devices},
  };
  return table;
}

}  // namespace tool_table_detail

std::span<const ToolSpec> tool_table() {
  // Initialized on the first call, and only once even if threads race for it. If a helper throws
  // while building, the table stays uninitialized and the next call tries again. Because the
  // vector is const and lives until the program ends, the spans and row pointers handed out stay
  // valid.
  static const std::vector<ToolSpec> table = tool_table_detail::build_table();
  return table;
}

const ToolSpec* find_tool(std::string_view name) {
  const auto table = tool_table();
  // A linear scan with string_view equality, so "Undo" or "undo " does not find "undo".
  const auto found = std::find_if(table.begin(), table.end(), [&](const ToolSpec& tool) { return tool.name == name; });
  // Points into the static table, not into the local span, so the caller may keep the pointer but
  // must not delete it.
  return found == table.end() ? nullptr : &*found;
}

// Chooses the schema by the row's source. Record rows call their own producer, which must not be
// null; Embedded rows are looked up by tool name, not by record name, so two embedded tools can
// publish different schemas even if their record label is the same.
std::shared_ptr<const json::Value> input_schema(const ToolSpec& tool) {
  switch (tool.source) {
    case SchemaSource::Record:
      return tool.record_schema();
    case SchemaSource::Embedded:
      return prototype::tool_schema(tool.name);
  }
  // Both enumerators return above. A new `SchemaSource` needs its own case, since reaching this
  // line is undefined behaviour; leaving out a default lets the compiler warn about a missing one.
  std::unreachable();
}

}  // namespace florn::mcp
