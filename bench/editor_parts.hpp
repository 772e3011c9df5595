#pragma once
// The editor's components over one document without a window, for the
// benchmarks that measure one of them: the document session (its first 2D
// scene open), the canvas view, the pending work and playback, the layer
// rows, the selection, the canvas tools, the history steps, the read
// queries, `ControlConnection` and the edit verbs, wired as the editor wires
// them. The parts are their own host: a change goes down the session's road
// (one history step, or a preview inside the open gesture) and its refresh
// posts the layer rows; what only a window has (the native window and its
// GPU, `RequestDispatcher`, a 3D scene's camera, text typed on the canvas,
// image placement) is absent.
//
// The components are built in editor_parts.cpp, compiled once; this header
// names them only, so a benchmark includes the headers of the components it
// calls and no others.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <utility>

#include "application/documents/document_store.hpp"
#include "domain/document/document.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/images/image_placing.hpp"
#include "editor/documents/text_typing.hpp"
#include "editor/panels/picker_sync.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/workers/pending_jobs.hpp"

namespace florn::renderer::window {
class CanvasTools;
class ControlConnection;
class ProtocolEdits;
class EditVerbs;
class GizmoDrag;
class HistorySteps;
class LayerRows;
class ReadQueries;
class SceneNavigation;
class SelectionOperations;
}  // namespace florn::renderer::window

namespace florn::bench {

namespace parts {
using namespace florn::renderer;
using namespace florn::renderer::window;
}  // namespace parts

class EditorParts final : public parts::ControlRequests,
                          public parts::CommandExecutor,
                          public parts::TextTyping,
                          public parts::DocumentEditsStub,
                          public parts::PanelRequestsStub,
                          public parts::ImagePlacing,
                          public parts::PickerSync {
  struct Components;

 public:
  explicit EditorParts(domain::Document document);
  ~EditorParts();
  EditorParts(const EditorParts&) = delete;
  EditorParts& operator=(const EditorParts&) = delete;

  [[nodiscard]] parts::DocumentSession& session() { return editor.session; }
  [[nodiscard]] const domain::Document& document() const { return editor.session.document(); }

  // --------------------------------------------------- the session's road
  [[nodiscard]] std::expected<void, parts::MutationError> apply_command(domain::command::Command command) override;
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
  [[nodiscard]] parts::SessionLocks session_locks() const override;
  // The refresh: the step's hint noted, the layer rows posted again.
  void document_changed(const parts::DocumentChange& change, std::optional<parts::StepHint> hint) override;
  void document_changed() override {
    parts::DocumentChange change;
    change.document = true;
    document_changed(change, std::nullopt);
  }
  // Moves with every refresh, so it changes whenever the editor's
  // fingerprint of the project, revision, open scene and selection would.
  [[nodiscard]] std::uint64_t context_fingerprint() const override { return refreshes; }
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

  parts::ContextFixture editor;
  // The refreshes made; the context's fingerprint.
  std::uint64_t refreshes = 1;
  parts::PendingJobs work;
  parts::Playback playback;
  protocol::Tool tool = protocol::Tool::Select;
  bool gizmo_drag = false;
  std::shared_ptr<const application::documents::DocumentStore> document_store;

 private:
  std::unique_ptr<Components> components_;

 public:
  // The components, built once the state above is.
  parts::ControlConnection& control_connection;
  parts::LayerRows& layer_rows;
  parts::SelectionOperations& selection;
  parts::SceneNavigation& navigation;
  parts::GizmoDrag& gizmo;
  parts::CanvasTools& tools;
  parts::HistorySteps& history;
  parts::ReadQueries& reads;
  parts::EditVerbs& verbs;
  // The verbs and the selection as the components that take their roads
  // are handed them.
  parts::ProtocolEdits& edits;
  parts::SelectionChanges& selection_changes;
};

}  // namespace florn::bench
