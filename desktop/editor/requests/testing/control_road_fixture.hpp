#pragma once
// A `ControlRoad` without a window: the real control desk, the real read
// queries over a real document session, a document road over that session
// and the stubs of the road's five roles (request_stubs.hpp), with a
// request posted to the road as the listener posts it.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "application/documents/document_store.hpp"
#include "domain/document/document.hpp"
#include "editor/control/control_desk.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/requests/control_road.hpp"
#include "editor/requests/testing/request_stubs.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/road_stubs.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::renderer::window {

// The document road over the fixture's session: the gestures open and close
// on it under the locks the test sets; the refreshes and fan-outs counted.
struct SessionDocumentRoad final : DocumentRoadStub {
  explicit SessionDocumentRoad(DocumentSession& session) : session(session) {}

  DocumentSession& session;
  SessionLocks locks;
  int refreshes = 0;
  int changes = 0;
  int abandoned = 0;

  [[nodiscard]] SessionLocks session_locks() const override { return locks; }
  [[nodiscard]] std::expected<void, MutationError> begin_gesture() override { return session.begin_gesture(locks); }
  [[nodiscard]] std::expected<void, MutationError> commit_gesture() override {
    DocumentChange change;
    return session.commit_gesture(change);
  }
  [[nodiscard]] std::expected<void, MutationError> abort_gesture() override {
    DocumentChange change;
    return session.abort_gesture(change);
  }
  void abandon_gesture() override {
    ++abandoned;
    if (session.gesture()) (void)abort_gesture();
  }
  void document_changed(const DocumentChange& /*change*/, std::optional<StepHint> /*hint*/) override { ++changes; }
  void document_changed() override { ++refreshes; }
  // The project record as the document road gives it, with a locator the
  // read may hide.
  [[nodiscard]] protocol::Reply project_context() const override {
    protocol::Reply::Project project;
    project.locator = protocol::PackageLocator{*protocol::RootId::from_value(1), "a.florn"};
    project.scenes = session.document().scenes().size();
    project.name = session.document().name();
    return protocol::Reply{std::move(project)};
  }
};

struct ControlRoadFixture {
  explicit ControlRoadFixture(domain::Document document = domain::Document::untitled()) : base(std::move(document)) {}
  ControlRoadFixture(const ControlRoadFixture&) = delete;
  ControlRoadFixture& operator=(const ControlRoadFixture&) = delete;

  DocumentSession& session() { return base.session; }
  EditorContext& context() { return base.context; }

  ContextFixture base;
  std::optional<image_assets::ImageAssets> images;
  std::shared_ptr<const application::documents::DocumentStore> store;
  ControlDesk desk{road};
  ReadQueries reads{road, base.session, base.camera, images, store,
                    [](std::string_view /*turn*/) { return std::optional<AgentTurnState>{}; }};
  SessionDocumentRoad document{base.session};
  EditorReadingsStub readings;
  RequestEditsStub edits;
  WorkerRequestsStub workers;
  AgentRequestsStub agent;
  ScreenRequestsStub screens;
  ControlRoad road{base.context, ControlRoadParts{desk, reads, document, readings, edits, workers, agent, screens}};
};

}  // namespace florn::renderer::window
