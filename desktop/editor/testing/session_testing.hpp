#pragma once
// Test access to a `DocumentSession`: its revision, and opening a scene as
// the scene list would.

#include <cstdint>

#include "editor/documents/document_session.hpp"

namespace florn::renderer::window {

struct DocumentSession::Testing {
  static std::uint64_t& revision(DocumentSession& s) { return s.revision_; }
  static void open_scene(DocumentSession& s, const domain::SceneId& scene) {
    s.open_scene_ = scene;
    s.open_scene_last_index_ = s.open_scene_index().value_or(0);
  }
};

}  // namespace florn::renderer::window
