#pragma once
// A `RequestDispatcher` without a window: the real control desk, the real read
// queries over a real document session, a `DocumentEdits` over that session
// and the stubs of the road's five roles (request_stubs.hpp), with a
// request posted to the road as the listener posts it.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "application/documents/document_store.hpp"
#include "domain/document/document.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/requests/request_dispatcher.hpp"
#include "editor/requests/testing/request_stubs.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::renderer::window {

struct RequestDispatcherFixture {
  explicit RequestDispatcherFixture(domain::Document document = domain::Document::untitled()) : base(std::move(document)) {}
  RequestDispatcherFixture(const RequestDispatcherFixture&) = delete;
  RequestDispatcherFixture& operator=(const RequestDispatcherFixture&) = delete;

  DocumentSession& session() { return base.session; }
  EditorContext& context() { return base.context; }

  ContextFixture base;
  std::optional<image_assets::ImageAssets> images;
  std::shared_ptr<const application::documents::DocumentStore> store;
  ControlConnection desk{road};
  ReadQueries reads{road, base.session, base.camera, images, store,
                    [](std::string_view /*turn*/) { return std::optional<AgentTurnState>{}; }};
  SessionDocumentEdits document{base.session};
  EditorReadingsStub readings;
  RequestEditsStub edits;
  WorkerRequestsStub workers;
  AgentRequestsStub agent;
  ScreenRequestsStub screens;
  RequestDispatcher road{base.context, RequestRoles{desk, reads, document, readings, edits, workers, agent, screens}};
};

}  // namespace florn::renderer::window
