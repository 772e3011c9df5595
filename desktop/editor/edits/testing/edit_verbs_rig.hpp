#pragma once
// `EditVerbs` without a window: a real document session over the test's
// document (context_fixture.hpp), the real read queries, layer rows and
// history steps over it, prototype playback through a real player
// (playback_stubs.hpp), and recording stubs of the roads the verbs are
// handed: the document's road applies each command on the session and
// records it, `SelectionChanges` puts what it is asked into the session
// and answers entries and handles through the real selection
// (`SelectionOperations`, which the inspector's edits are handed as the
// window hands them), the hover (documents/testing/canvas_stubs.hpp), the
// entered container and the text being typed are the test's own. A test
// hands the verbs an edit (`apply`) and reads the session and the stubs'
// records.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/documents/document_store.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/documents/document_edits.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor/documents/testing/canvas_stubs.hpp"
#include "editor/documents/text_typing.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/playback_stubs.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"
#include "renderer/passes/import/imported_meshes.hpp"

namespace florn::renderer::window {

// The selection: what the verbs set is put into the session and recorded;
// a node's entry and handle are the real selection's answer (`answers`);
// the nodes whose entered container was let go of are recorded, and the
// entered container is let go of when it is that node, as the selection
// does.
struct SessionSelection final : SelectionChangesStub {
  SessionSelection(DocumentSession& session, const SelectionChanges& answers,
                   std::optional<domain::NodeId>& entered)
      : session(session), answers(answers), entered(entered) {}

  DocumentSession& session;
  const SelectionChanges& answers;
  std::optional<domain::NodeId>& entered;
  std::vector<std::vector<domain::NodeId>> set;
  std::vector<domain::NodeId> left;

  void set_selection(std::vector<domain::NodeId> nodes) override {
    set.push_back(nodes);
    session.put_selection(std::move(nodes));
  }
  void select_only(const domain::NodeId& node) override { set_selection({node}); }
  [[nodiscard]] std::optional<NodeHandle> node_handle(const domain::NodeId& node) const override {
    return answers.node_handle(node);
  }
  [[nodiscard]] std::optional<SelectionEntry> selection_entry(const domain::NodeId& node) const override {
    return answers.selection_entry(node);
  }
  [[nodiscard]] std::vector<SelectionEntry> selection_entries() const override {
    return answers.selection_entries();
  }
  void leave_entered(const domain::NodeId& node) override {
    left.push_back(node);
    if (entered == node) entered.reset();
  }
};

// The panels: the fingerprint of the context they show is `context`, which
// a test may move.
struct StampedPanels final : PanelRequestsStub {
  std::uint64_t context = 41;
  [[nodiscard]] std::uint64_t context_fingerprint() const override { return context; }
};

// The text being typed into: begun and ended as the test and the verbs ask,
// the ends counted.
struct TypingLog final : TextTyping {
  explicit TypingLog(const DocumentSession& session) : session(session) {}

  const DocumentSession& session;
  std::optional<TypedText> typing;
  int ended = 0;

  void begin(const domain::NodeId& node) override {
    typing = TypedText{session.open_scene().value_or(domain::SceneId{}), node};
  }
  [[nodiscard]] std::optional<TypedText> typed_text() const override { return typing; }
  void place_caret(bool /*extend*/, base::Vec2 /*local*/) override {}
  void end() override {
    if (typing) ++ended;
    typing.reset();
  }
};

// What the read queries ask of `RequestDispatcher`: the gate open, nothing
// else to say.
struct OpenReadHost final : ReadHost {
  [[nodiscard]] protocol::Reply project_context() const override { return protocol::Reply{protocol::Reply::Ok{}}; }
  [[nodiscard]] bool control_gate_open() const override { return true; }
  [[nodiscard]] protocol::Reply diagnostics_report() override { return protocol::Reply{protocol::Reply::Ok{}}; }
  [[nodiscard]] protocol::Reply status_capture() override { return protocol::Reply{protocol::Reply::Ok{}}; }
  [[nodiscard]] bool capture_surface_up() const override { return false; }
  [[nodiscard]] protocol::PrototypeSnapshot playback_snapshot() const override { return {}; }
};

struct EditVerbsRig {
  explicit EditVerbsRig(domain::Document document = domain::Document::untitled()) : base(std::move(document)) {}
  EditVerbsRig(const EditVerbsRig&) = delete;
  EditVerbsRig& operator=(const EditVerbsRig&) = delete;

  DocumentSession& session() { return base.session; }
  [[nodiscard]] const DocumentSession& session() const { return base.session; }
  // One edit down the verbs' road: its reply.
  protocol::Reply apply(protocol::Edit edit) { return *verbs.apply_edit(std::move(edit)); }

  ContextFixture base;
  PendingJobs work;
  Playback playback;
  OpenReadHost read_host;
  std::optional<image_assets::ImageAssets> images;
  std::shared_ptr<const application::documents::DocumentStore> store;
  ReadQueries reads{read_host, base.session, base.camera, images, store,
                    [](std::string_view /*turn*/) { return std::optional<AgentTurnState>{}; }};
  StampedPanels band;
  LayerRows layer_rows{base.session, base.outbox, band};
  std::optional<domain::NodeId> entered;
  // Answers for `selection` (declared below, over the verbs).
  SessionSelection selection{base.session, selection_operations, entered};
  HoverLog hover;
  bool gizmo_drag = false;
  NoCanvasDrags drags;
  SessionDocumentEdits document{base.session};
  HistorySteps history{base.session, drags, hover, gizmo_drag, document};
  TypingLog typing{base.session};
  EditVerbs verbs{base.context, work,      playback,
                  reads,        layer_rows, band,
                  selection,    EditCanvasState{hover, entered, history.follow(), gizmo_drag},
                  history,      typing,     document};
  PlayerStub player{playback, base.context};
  // The real selection over the verbs and the document's road, as the
  // window has it; the page is 2D, so no meshes, and no transform drag
  // runs.
  import::ImportedMeshes meshes;
  SelectionOperations selection_operations{base.context, meshes, verbs, document, [] { return false; }};
};

}  // namespace florn::renderer::window
