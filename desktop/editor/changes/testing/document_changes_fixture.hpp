#pragma once
// A `DocumentChanges` without a window: a real document session (with the
// context fixture's clock, outbox and counted redraws), a real work hub and
// real history steps, playback and the gizmo drag as values the test sets,
// the stores as the window keeps them, and the recording followers and host
// of change_stubs.hpp.

#include <memory>
#include <utility>

#include "application/documents/document_store.hpp"
#include "application/recovery/recovery_store.hpp"
#include "domain/document/document.hpp"
#include "editor/changes/document_changes.hpp"
#include "editor/changes/testing/change_stubs.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor/documents/testing/canvas_stubs.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/workers/background_work.hpp"

namespace florn::renderer::window {

struct DocumentChangesFixture {
  explicit DocumentChangesFixture(domain::Document document = domain::Document::untitled())
      : base(std::move(document)) {}
  DocumentChangesFixture(const DocumentChangesFixture&) = delete;
  DocumentChangesFixture& operator=(const DocumentChangesFixture&) = delete;

  DocumentSession& session() { return base.session; }
  [[nodiscard]] const DocumentSession& session() const { return base.session; }

  ContextFixture base;
  BackgroundWork work;
  Playback playback;
  bool gizmo_drag = false;
  NoCanvasDrags drags;
  HoverLog hover;
  ChangeFollowersRecorder followers;
  DocumentHostRecorder host;
  std::shared_ptr<const application::documents::DocumentStore> document_store;
  std::shared_ptr<const application::recovery::RecoveryStore> recovery_store;
  // The history's road is the road under test, as in the window.
  HistorySteps history{base.session, drags, hover, gizmo_drag, changes};
  DocumentChanges changes{base.context,
                          DocumentChangeParts{work, playback, history, gizmo_drag, followers, document_store,
                                              recovery_store, host.source},
                          host};
};

}  // namespace florn::renderer::window
