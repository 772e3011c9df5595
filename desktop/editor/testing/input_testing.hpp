#pragma once
// Test access to the input side of an `EditorWindow`: the revision, the
// save in flight, the view and the routing, and a small fixture of one 2D
// scene whose points and window pixels coincide.

#include <memory>
#include <utility>

#include "domain/document/document.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {

struct EditorWindow::InputTesting {
  static std::uint64_t& revision(EditorWindow& w) { return w.revision_; }
  static std::optional<PendingPersistence>& pending_persistence(EditorWindow& w) { return w.pending_persistence_; }
  static void set_view(EditorWindow& w, const camera::Camera2d& view, double scale) {
    w.camera_ = view;
    w.scale_factor_ = scale;
  }
  static void route(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
  static protocol::Reply key(EditorWindow& w, const shell::events::KeyboardInput& key) { return w.handle_key(key); }
  static std::optional<domain::NodeId>& entered_container(EditorWindow& w) { return w.entered_container_; }
  static std::optional<TransformDrag>& transform_drag(EditorWindow& w) { return w.transform_drag_; }
  static bool& gizmo_drag(EditorWindow& w) { return w.gizmo_drag_; }
  static bool& prototype_running(EditorWindow& w) { return w.prototype_running_; }
  static RepeatClick& repeat_click(EditorWindow& w) { return w.repeat_click_; }
};

}  // namespace florn::renderer::window
