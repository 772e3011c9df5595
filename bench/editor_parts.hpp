#pragma once
// The editor's components over one document without a window, for the
// benchmarks that measure one of them: the document session (its first 2D
// scene open), the canvas view, the work hub and the screens, the layer
// rows, the selection, the canvas tools, the history steps, the read
// queries, the control desk and the edit verbs, wired as the editor wires
// them. The parts are their own host: a change goes down the session's road
// (one history step, or a preview inside the open gesture) and its refresh
// posts the layer rows; what only a window has (the native window and its
// GPU, the control road, a 3D scene's camera, text typed on the canvas,
// image placement) is absent.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "application/documents/document_store.hpp"
#include "domain/document/document.hpp"
#include "editor/bands/layer_rows.hpp"
#include "editor/control/control_desk.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/control/request_road.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/command_road.hpp"
#include "editor/input/gizmo_drag.hpp"
#include "editor/input/history_steps.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/input/selection_desk.hpp"
#include "editor/picker/picker_sync.hpp"
#include "editor/screens/screens.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/road_stubs.hpp"
#include "editor/workers/operation_context.hpp"
#include "editor/workers/work_hub.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/passes/import/imported_meshes.hpp"

namespace florn::bench {

namespace parts {
using namespace florn::renderer;
using namespace florn::renderer::window;
}  // namespace parts

class EditorParts final : public parts::RequestRoad,
                          public parts::CommandRoad,
                          public parts::TextTyping,
                          public parts::DocumentRoadStub,
                          public parts::BandRoadStub,
                          public parts::ReadHost,
                          public parts::ControlHost,
                          public parts::ImagePlacing,
                          public parts::PickerSync {
 public:
  explicit EditorParts(domain::Document document) : editor(std::move(document)) {}
  EditorParts(const EditorParts&) = delete;
  EditorParts& operator=(const EditorParts&) = delete;

  [[nodiscard]] parts::DocumentSession& session() { return editor.session; }
  [[nodiscard]] domain::Document& document() { return editor.session.document(); }

  // --------------------------------------------------- the session's road
  [[nodiscard]] std::expected<void, parts::MutationError> apply_command(domain::command::Command command) override {
    // The hint is taken before the command changes the document.
    parts::StepHint hint = history.command_hint(command);
    auto applied = editor.session.apply_command(std::move(command), session_locks());
    if (!applied) return std::unexpected(applied.error());
    document_changed(*applied, std::move(hint));
    return {};
  }
  // Gestures: one undo step from begin to commit; abort restores.
  [[nodiscard]] std::expected<void, parts::MutationError> begin_gesture() override {
    return editor.session.begin_gesture(session_locks());
  }
  [[nodiscard]] std::expected<void, parts::MutationError> commit_gesture() override {
    parts::DocumentChange change;
    auto committed = editor.session.commit_gesture(change);
    document_changed(change, std::nullopt);
    return committed;
  }
  [[nodiscard]] std::expected<void, parts::MutationError> abort_gesture() override {
    parts::DocumentChange change;
    auto aborted = editor.session.abort_gesture(change);
    document_changed(change, std::nullopt);
    return aborted;
  }
  void mark_dirty() override { document_changed(editor.session.mark_dirty(), std::nullopt); }
  [[nodiscard]] parts::SessionLocks session_locks() const override {
    return parts::SessionLocks{false, screens.playback().running, gizmo_drag};
  }
  // The refresh: the step's hint noted, the layer rows posted again.
  void document_changed(const parts::DocumentChange& change, std::optional<parts::StepHint> hint) override {
    ++refreshes;
    if (hint) history.record_step_hint(std::move(*hint));
    if (change.selection) layer_rows.post();
    if (change.document) {
      editor.session.drop_gone_selection();
      if (!editor.session.gesture()) layer_rows.post_view();
    }
    editor.redraws.request_redraw();
  }
  void document_changed() override {
    parts::DocumentChange change;
    change.document = true;
    document_changed(change, std::nullopt);
  }
  // Moves with every refresh, so it changes whenever the editor's
  // fingerprint of the project, revision, open scene and selection would.
  [[nodiscard]] std::uint64_t context_fingerprint() const override { return refreshes; }
  [[nodiscard]] bool gizmo_dragging() const override { return gizmo_drag; }
  [[nodiscard]] protocol::Reply project_context() const override {
    protocol::Reply::Project project;
    project.scenes = editor.session.document().scenes().size();
    project.name = editor.session.document().name();
    return protocol::Reply{std::move(project)};
  }

  // -------------------------------------------------------- the tools' host
  [[nodiscard]] std::expected<void, parts::MutationError> restart_gesture_previews() override {
    parts::DocumentChange change;
    auto restarted = editor.session.restart_gesture_previews(change);
    document_changed(change, std::nullopt);
    return restarted;
  }
  void abandon_gesture() override {
    if (editor.session.gesture()) (void)abort_gesture();
  }
  void sync_colour_picker() override {}
  [[nodiscard]] protocol::Reply control(const protocol::Request&) override {
    return protocol::Reply::refused("no control road here");
  }
  void execute_command(protocol::Command) override {}
  [[nodiscard]] bool image_waiting() const override { return false; }
  void place_image(const domain::SceneId&, base::Vec2) override {}

  // -------------------------------------------- no text typed on the canvas
  void begin(const domain::NodeId&) override {}
  [[nodiscard]] std::optional<parts::TypedText> typed_text() const override { return std::nullopt; }
  void place_caret(bool, base::Vec2) override {}
  void end() override {}

  // ------------------------------------------------ reads without a window
  [[nodiscard]] bool control_gate_open() const override { return true; }
  [[nodiscard]] protocol::Reply diagnostics_report() override { return protocol::Reply::refused("no diagnostics here"); }
  [[nodiscard]] protocol::Reply status_capture() override { return protocol::Reply::refused("no status here"); }
  [[nodiscard]] bool capture_surface_up() const override { return false; }
  [[nodiscard]] protocol::PrototypeSnapshot playback_snapshot() const override { return {}; }

  // ----------------------------------------------------- no control road
  [[nodiscard]] protocol::ProjectVersion control_version() const override { return editor.session.project_version(); }
  [[nodiscard]] bool save_commit_open() const override { return false; }
  Ran run_control(const protocol::Request&) override { return Ran{protocol::Reply::refused("no control road here")}; }
  void refresh_after_control() override { document_changed(); }
  void highlight_control_targets(parts::FlashTarget) override {}

  parts::ContextFixture editor;
  // The refreshes made; the context's fingerprint.
  std::uint64_t refreshes = 1;
  parts::WorkHub work;
  parts::Screens screens;
  protocol::Tool tool = protocol::Tool::Select;
  std::optional<parts::NodeHandle> hover;
  bool gizmo_drag = false;
  parts::import::ImportedMeshes meshes;
  std::optional<parts::image_assets::ImageAssets> image_assets;
  std::shared_ptr<const application::documents::DocumentStore> document_store;
  parts::ControlDesk control_desk{*this};
  parts::LayerRows layer_rows{editor.session, editor.outbox, *this};
  parts::SelectionDesk selection{editor.context, meshes, verbs, *this,
                                 [this] { return tools.transform().drag().has_value(); }};
  parts::SceneNavigation navigation{editor.context, selection, *this};
  // No 3D scene: no orbit camera, so the gizmo never grabs.
  std::optional<parts::camera::Camera3d> orbit;
  parts::GizmoMode gizmo_mode = parts::GizmoMode::Translate;
  std::unique_ptr<parts::Gpu> gpu;
  parts::GizmoDrag gizmo{editor.context, work, orbit, selection, gizmo_mode, meshes, gizmo_drag, gpu};
  parts::CanvasTools tools{parts::ToolContext{editor.context, work, tool, *this, selection, navigation, verbs, *this,
                                              gizmo, *this, *this, *this, *this},
                           {}, [this] { return selection.entered_container(); }};
  parts::HistorySteps history{editor.session, tools, hover, gizmo_drag, *this};
  parts::ReadQueries reads{*this, editor.session, editor.camera, image_assets, document_store,
                           [](std::string_view) { return std::nullopt; }};
  parts::EditVerbs verbs{editor.context, work, screens, reads, layer_rows, *this, selection,
                         parts::EditCanvasState{hover, selection.entered_slot(), history.follow(), gizmo_drag},
                         history, *this, *this};
};

}  // namespace florn::bench
