#pragma once
// `PageWindow`: an editor window without native window or GPU over a real
// document of 2D pages holding frames, with the document's saved JSON text
// at hand so that tests can compare states byte for byte.

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/writer.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"
#include "editor/editor_window.hpp"
#include "editor/testing/scene_documents.hpp"
#include "infrastructure/format/document_json.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window::testing {

struct PageWindow {
  // `pages` 2D scenes named "Page 1", …; the first holds `frames` frames
  // named "A", "B", … of 100 × 50 at x = 0, 200, 400, …
  explicit PageWindow(std::size_t frames = 3, std::size_t pages = 1) {
    domain::Document document = pages_of_frames(frames, pages, scenes, nodes);
    window = EditorWindow::create(WindowConfig{}, std::move(document));
  }

  [[nodiscard]] const domain::Node& node(const domain::NodeId& id) const {
    return *window->context().session.document().scene(scenes.front())->node(id);
  }
  // The document as its file's JSON text.
  [[nodiscard]] std::string text() const {
    auto value = infrastructure::format::document_to_json_value(window->context().session.document());
    EXPECT_TRUE(value.has_value());
    return value ? json::to_text(*value) : std::string();
  }

  std::unique_ptr<EditorWindow> window;
  std::vector<domain::SceneId> scenes;
  std::vector<domain::NodeId> nodes;
};

}  // namespace florn::renderer::window::testing
