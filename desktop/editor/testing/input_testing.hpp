#pragma once
// Test access to the input side of an `EditorWindow`: the revision, the
// save in flight, the view and the routing, and a small fixture of one 2D
// scene whose points and window pixels coincide.

#include <memory>
#include <utility>

#include "domain/document/document.hpp"
#include "editor/editor_window.hpp"
#include "editor/testing/session_testing.hpp"

namespace florn::renderer::window {

struct EditorWindow::InputTesting {
  static std::uint64_t& revision(EditorWindow& w) { return DocumentSession::Testing::revision(w.session_); }
  static std::optional<PendingPersistence>& pending_persistence(EditorWindow& w) {
    return w.work_.pending_persistence();
  }
  static void set_view(EditorWindow& w, const camera::Camera2d& view, double scale) {
    w.camera_ = view;
    w.scale_factor_ = scale;
  }
  static void route(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
  static protocol::Reply key(EditorWindow& w, const shell::events::KeyboardInput& key) { return w.handle_key(key); }
  static std::optional<domain::NodeId>& entered_container(EditorWindow& w) { return w.entered_container_; }
  static std::optional<TransformDrag>& transform_drag(EditorWindow& w) { return w.tools_.transform().drag(); }
  static bool& gizmo_drag(EditorWindow& w) { return w.gizmo_drag_; }
  static bool& prototype_running(EditorWindow& w) { return w.screens_.playback().running; }
  static RepeatClick& repeat_click(EditorWindow& w) { return w.tools_.repeat_click(); }
  static shell::PhysicalSize& window_size(EditorWindow& w) { return w.window_size_; }
  static std::unique_ptr<prototype::PrototypeScreenRender>& playback_screen(EditorWindow& w) {
    return w.screens_.playback().screen;
  }
  static camera::Camera2d& camera(EditorWindow& w) { return w.camera_; }
  static const std::vector<domain::NodeId>& selection(const EditorWindow& w) { return w.session_.selection(); }
  static void open_scene(EditorWindow& w, const domain::SceneId& scene) {
    DocumentSession::Testing::open_scene(w.session_, scene);
  }
  static const std::optional<domain::SceneId>& open_scene_id(const EditorWindow& w) { return w.session_.open_scene(); }
  static bool enter_scene_instance(EditorWindow& w, const domain::NodeId& node) { return w.enter_scene_instance(node); }
  static void scene_back(EditorWindow& w) { w.scene_back(); }
  static std::size_t scene_back_depth(const EditorWindow& w) { return w.scene_back_stack_.size(); }
  static protocol::Event inspector_key(const EditorWindow& w) { return w.inspector_key(); }
  static std::vector<domain::NodeId> selection_parents(const EditorWindow& w) { return w.selection_parents(); }
};

}  // namespace florn::renderer::window
