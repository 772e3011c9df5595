#pragma once
// Test access to the input side of an `EditorWindow`: the save in flight,
// the view, the window's size and the routing, a click and a click on the
// top bar's Prototype/Design switch, the tools' drags and last click, the
// orbit camera, the prototype links shown and a frame drawn.

#include <memory>
#include <optional>
#include <vector>
#include <utility>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/window_testing.hpp"
#include "editor/testing/session_testing.hpp"
#include "renderer/canvas/canvas_chrome/prototype_links.hpp"
#include "ui/roles.hpp"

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
  // A left click at (x, y) in window pixels: the move there, the press, the release.
  static void click(EditorWindow& w, double x, double y) {
    route(w, shell::events::CursorMoved{x, y});
    route(w, shell::events::MouseInput{true, shell::MouseButton::left});
    route(w, shell::events::MouseInput{false, shell::MouseButton::left});
  }
  // A click on the top bar's Prototype (or Design) switch, as laid out for
  // the window's present size and selection.
  static void set_prototype_mode(EditorWindow& w, bool on) {
    w.areas().panel_controller.sync();
    const std::optional<ui::Rect> button =
        w.bands().top_bar().bounds(ui::role_id(on ? "top-bar/mode-prototype" : "top-bar/mode-design"));
    ASSERT_TRUE(button.has_value());
    const ui::Rect bar = w.bands().top_bar_rect();
    const double scale = w.context().view.scale;
    const double x = (bar.x + button->x + button->width / 2) * scale;
    const double y = (bar.y + button->y + button->height / 2) * scale;
    click(w, x, y);
    ASSERT_EQ(w.bands().prototype_mode(), on);
  }
  static void size(EditorWindow& w, std::uint32_t width, std::uint32_t height, double scale) {
    w.put_window_size(shell::PhysicalSize{width, height});
    w.context().view.scale = scale;
  }
  static const std::optional<camera::Camera3d>& orbit(EditorWindow& w) { return w.orbit(); }
  static const std::optional<CreateDrag>& create_drag(EditorWindow& w) { return w.areas().tools.create().drag(); }
  // The last click forgotten: the next press is no double click.
  static void forget_clicks(EditorWindow& w) { w.areas().tools.forget_repeat_click(); }
  static std::vector<canvas_chrome::PrototypeLink> links(EditorWindow& w) {
    return w.areas().canvas_frame.shown_prototype_links();
  }
  static CanvasFrame::FrameResult frame(EditorWindow& w, const std::optional<gpu::Texture>& capture) {
    CanvasFrame::FrameResult result;
    w.areas().canvas_frame.render_timed(result, capture);
    return result;
  }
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
