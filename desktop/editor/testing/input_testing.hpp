#pragma once
// Test access to the input side of an `EditorWindow`: the save in flight,
// the view and the routing, and a small fixture of one 2D scene whose
// points and window pixels coincide.

#include <memory>
#include <utility>

#include "domain/document/document.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/window_testing.hpp"
#include "editor/testing/session_testing.hpp"

namespace florn::renderer::window {

struct InputTesting {
  static const std::optional<PendingPersistence>& pending_persistence(EditorWindow& w) {
    return w.areas().work.pending_persistence();
  }
  static void set_view(EditorWindow& w, const camera::Camera2d& view, double scale) {
    w.context().view.camera = view;
    w.context().view.scale = scale;
  }
  static void route(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
  static protocol::Reply key(EditorWindow& w, const shell::events::KeyboardInput& key) { return w.areas().commands.handle_key(key); }
  static const std::optional<TransformDrag>& transform_drag(const EditorWindow& w) { return w.areas().tools.transform().drag(); }
  static void set_gizmo_drag(EditorWindow& w, bool dragging) { w.areas().canvas_input.set_gizmo_drag(dragging); }
  static const RepeatClick& repeat_click(EditorWindow& w) { return w.areas().tools.repeat_click(); }
  static camera::Camera2d& camera(EditorWindow& w) { return w.context().view.camera; }
  static const std::vector<domain::NodeId>& selection(const EditorWindow& w) { return w.context().session.selection(); }
  static void open_scene(EditorWindow& w, const domain::SceneId& scene) {
    open_listed_scene(w.context().session, scene);
  }
  static const std::optional<domain::SceneId>& open_scene_id(const EditorWindow& w) { return w.context().session.open_scene(); }
};

}  // namespace florn::renderer::window
