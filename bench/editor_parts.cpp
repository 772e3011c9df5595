// The editor's parts: the components behind `EditorParts`, wired as the
// editor wires them, and the reads and `ControlConnection`'s host without a
// window.

#include "editor_parts.hpp"

#include <string_view>

#include "editor/panels/layer_rows.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/documents/canvas_hover.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/gizmo_drag.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/events/operation_context.hpp"
#include "editor/window_tool_wiring.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/passes/import/imported_meshes.hpp"

namespace florn::bench {

// Holds one wired set of editor components and answers the host calls they make, with refusals or
// fixed values where a window would be needed. `EditorParts` owns it and exposes its members as
// references, while the components refer back to `EditorParts` and to one another. Members are
// built in the order they are declared, and some receive references to members declared further
// down; those may be bound early but not used until construction ends. Document changes come
// together in `document_changed`, which updates the selection and layer rows and asks for a
// redraw.
struct EditorParts::Components final : parts::ReadHost, parts::ControlHost {
  explicit Components(EditorParts& host) : parts(host) {}

  // ------------------------------------------------ reads without a window
  [[nodiscard]] protocol::Reply project_context() const override { return parts.project_context(); }
  [[nodiscard]] bool control_gate_open() const override { return true; }
  [[nodiscard]] protocol::Reply diagnostics_report() override { return protocol::Reply::refused("no diagnostics here"); }
  [[nodiscard]] protocol::Reply status_capture() override { return protocol::Reply::refused("no status here"); }
  [[nodiscard]] bool capture_surface_up() const override { return false; }
  [[nodiscard]] protocol::PrototypeSnapshot playback_snapshot() const override { return {}; }

  // ----------------------------------------------------- no control road
  [[nodiscard]] protocol::ProjectVersion control_version() const override {
    return parts.editor.session.project_version();
  }
  [[nodiscard]] bool save_commit_open() const override { return false; }
  [[nodiscard]] bool gizmo_dragging() const override { return parts.gizmo_drag; }
  // Refuses every request without looking at it.
  Ran run_control(const protocol::Request&) override { return Ran{protocol::Reply::refused("no control road here")}; }
  void refresh_after_control() override { parts.document_changed(); }
  void highlight_control_targets(parts::FlashTarget) override {}
  // Returned by reference, so what a caller changes in the cursor is still there on the next call.
  parts::ActivityCursor& client_pointer() override { return pointer; }

  // Shares its name with the namespace: before `::` only namespaces and types are looked up, so
  // `parts::` still means the namespace and `parts.` this object. It must stay ahead of the
  // members below, whose initialisers read it.
  EditorParts& parts;
  parts::ActivityCursor pointer;
  // The canvas road's hover and gizmo state, the drag flag the parts'.
  struct Canvas final : parts::CanvasHover, parts::GizmoState {
    explicit Canvas(bool& dragging) : dragging(dragging) {}
    [[nodiscard]] const std::optional<parts::NodeHandle>& hover() const override { return node; }
    void forget_hover() override { node.reset(); }
    [[nodiscard]] parts::GizmoMode gizmo_mode() const override { return mode; }
    void set_gizmo_mode(parts::GizmoMode to) override { mode = to; }
    [[nodiscard]] const bool& gizmo_drag() const override { return dragging; }
    void set_gizmo_drag(bool to) override { dragging = to; }
    std::optional<parts::NodeHandle> node;
    parts::GizmoMode mode = parts::GizmoMode::Translate;
    // Refers to the flag in `EditorParts`, not a copy, so a drag set through `set_gizmo_drag`
    // shows at once in `gizmo_dragging` and `session_locks`.
    bool& dragging;
  } canvas{parts.gizmo_drag};
  parts::import::ImportedMeshes meshes;
  std::optional<parts::image_assets::ImageAssets> image_assets;
  parts::ControlConnection control_connection{*this};
  parts::LayerRows layer_rows{parts.editor.session, parts.editor.outbox, parts};
  // `verbs` and `tools` are declared later. The lambda looks at `tools` only when called, so it
  // must not be called before construction is finished.
  parts::SelectionOperations selection{parts.editor.context, meshes, verbs, parts,
                                 [this] { return tools.transform().drag().has_value(); }};
  parts::SceneNavigation navigation{parts.editor.context, selection, parts};
  // No 3D scene: no orbit camera, so the gizmo never grabs.
  std::optional<parts::camera::Camera3d> orbit;
  // Starts out null, as no device is created here.
  std::unique_ptr<parts::Gpu> gpu;
  parts::GizmoDrag gizmo{parts.editor.context, parts.work, orbit, selection, canvas, meshes, gpu};
  parts::WindowToolEdits tool_edits{verbs, parts, parts, parts, parts};
  parts::WindowToolSurroundings tool_surroundings{parts.tool, parts.work, parts, navigation};
  parts::CanvasTools tools{parts::ToolContext{parts.editor.context, tool_surroundings, parts, selection, gizmo, parts,
                                              tool_edits},
                           {}, [this] { return selection.entered_container(); }};
  parts::HistorySteps history{parts.editor.session, tools, canvas, parts.gizmo_drag, parts};
  parts::ReadQueries reads{*this, parts.editor.session, parts.editor.camera, image_assets, parts.document_store,
                           [](std::string_view) { return std::nullopt; }};
  // Comes after `selection` and `history` because its arguments call `entered_slot()` and
  // `follow()` on them during construction; moved above either, it would call into an object not
  // yet built.
  parts::EditVerbs verbs{parts.editor.context, parts.work, parts.playback, reads, layer_rows, parts, selection,
                         parts::EditCanvasState{canvas, selection.entered_slot(), history.follow(), parts.gizmo_drag},
                         history, parts, parts};
};

// Members are initialised in the order the class declares them, whatever the order here.
// `Components` reads `editor` and other members while it is built, so they must be declared before
// `components_`, and the references after it. `verbs` and `edits` name one object, as do
// `selection` and `selection_changes`. Since the components keep references to this object, it has
// to stay at one address.
EditorParts::EditorParts(domain::Document document)
    : editor(std::move(document)),
      components_(std::make_unique<Components>(*this)),
      control_connection(components_->control_connection),
      layer_rows(components_->layer_rows),
      selection(components_->selection),
      navigation(components_->navigation),
      gizmo(components_->gizmo),
      tools(components_->tools),
      history(components_->history),
      reads(components_->reads),
      verbs(components_->verbs),
      edits(components_->verbs),
      selection_changes(components_->selection) {}

// Defined here, where `Components` is a complete type, which the `unique_ptr` needs in order to
// delete it.
EditorParts::~EditorParts() = default;

std::expected<void, parts::MutationError> EditorParts::apply_command(domain::command::Command command) {
  // The hint is taken before the command changes the document.
  parts::StepHint hint = history.command_hint(command);
  // The command is moved from here on, so nothing below may read it. If the session turns it down,
  // the error is passed on, the hint is dropped and no refresh happens.
  auto applied = editor.session.apply_command(std::move(command), session_locks());
  if (!applied) return std::unexpected(applied.error());
  document_changed(*applied, std::move(hint));
  return {};
}

// Read afresh on each call, so a lock reflects playback and gizmo state at the moment of the
// command.
parts::SessionLocks EditorParts::session_locks() const {
  return parts::SessionLocks{false, playback.running, gizmo_drag};
}

void EditorParts::document_changed(const parts::DocumentChange& change, std::optional<parts::StepHint> hint) {
  // Counts each call, including one whose change touches neither selection nor document.
  ++refreshes;
  if (hint) history.record_step_hint(std::move(*hint));
  if (change.selection) layer_rows.post();
  if (change.document) {
    // Nodes that no longer exist leave the selection before the rows are posted, so the posted
    // view cannot show them as selected. During a gesture the rows are not posted from here,
    // though the redraw below is still requested.
    editor.session.drop_gone_selection();
    if (!editor.session.gesture()) layer_rows.post_view();
  }
  editor.redraws.request_redraw();
}

}  // namespace florn::bench
