#pragma once
// The claimed-run helpers of `requests/testing/posted_requests.hpp` over a
// whole window: a request handed to the window's dispatcher, and a window
// opened on a document (the "Flow" one unless told).

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "domain/document/document.hpp"
#include "editor/editor_areas.hpp"
#include "editor/requests/testing/posted_requests.hpp"
#include "editor/testing/window_testing.hpp"

namespace florn::renderer::window::claimed_run_testing {

inline std::optional<ControlOutcome::Versioned> run(EditorWindow& window, Request request,
                                             std::optional<protocol::ProjectVersion> version = std::nullopt) {
  return run(window.areas().request_dispatcher, std::move(request), version);
}

inline std::string answer(EditorWindow& window, Request request, std::optional<protocol::ProjectVersion> version = std::nullopt) {
  return answer(window.areas().request_dispatcher, std::move(request), version);
}

inline std::unique_ptr<EditorWindow> make_window(domain::Document document = flow_document().document) {
  return EditorWindow::create(WindowConfig{}, std::move(document));
}

}  // namespace florn::renderer::window::claimed_run_testing
