#pragma once
// Test access to the input side of an `EditorWindow`: the revision, the
// save in flight, the view and the routing, and a small fixture of one 2D
// scene whose points and window pixels coincide.

#include <memory>
#include <utility>

#include "domain/document/document.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/session_testing.hpp"

namespace florn::renderer::window {

struct EditorWindow::InputTesting {
  static std::uint64_t& revision(EditorWindow& w) { return DocumentSession::Testing::revision(w.session_); }
  static std::optional<PendingPersistence>& pending_persistence(EditorWindow& w) {
    return w.areas_->work.pending_persistence();
  }
  static void set_view(EditorWindow& w, const camera::Camera2d& view, double scale) {
    w.camera_ = view;
    w.scale_factor_ = scale;
  }
  static void route(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
  static protocol::Reply key(EditorWindow& w, const shell::events::KeyboardInput& key) { return w.areas_->commands.handle_key(key); }
  static std::optional<TransformDrag>& transform_drag(EditorWindow& w) { return w.areas_->tools.transform().drag(); }
  static bool& gizmo_drag(EditorWindow& w) { return w.areas_->canvas_input.gizmo_drag(); }
  static bool& prototype_running(EditorWindow& w) { return w.areas_->screens.playback().running; }
  static RepeatClick& repeat_click(EditorWindow& w) { return w.areas_->tools.repeat_click(); }
  static shell::PhysicalSize& window_size(EditorWindow& w) { return w.window_size_; }
  static std::unique_ptr<prototype::PrototypeScreenRender>& playback_screen(EditorWindow& w) {
    return w.areas_->screens.playback().screen;
  }
  static camera::Camera2d& camera(EditorWindow& w) { return w.camera_; }
  static const std::vector<domain::NodeId>& selection(const EditorWindow& w) { return w.session_.selection(); }
  static void open_scene(EditorWindow& w, const domain::SceneId& scene) {
    DocumentSession::Testing::open_scene(w.session_, scene);
  }
  static const std::optional<domain::SceneId>& open_scene_id(const EditorWindow& w) { return w.session_.open_scene(); }
};

}  // namespace florn::renderer::window
