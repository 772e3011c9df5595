// The canvas side of the editor window's input: the pointer handed to the
// canvas tools as events (input/canvas_tools.hpp), the tools whose logic is
// still the window's, the hover, wheel panning and zooming. Also
// the 3D camera hooks the window calls when it becomes ready.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_set>
#include <utility>

#include <spdlog/spdlog.h>

#include "domain/scene/command/command_kinds.hpp"
#include "base/text/describe_record.hpp"
#include "editor/editor_window.hpp"
#include "editor/input/selection_entry.hpp"
#include "editor/path_edit/path_edit_geometry.hpp"
#include "editor/styles/style_library.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/pick/pick.hpp"
#include "renderer/interaction/shortcuts/binding.hpp"
#include "renderer/passes/scene3d/collect.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kTopBarPoints = 48.0F;
constexpr float kTopBarLeftPoints = 88.0F;
constexpr float kLinePixels = 40.0F;
constexpr float kLineZoom = 1.12F;
constexpr float kPixelZoom = 1.003F;

bool held(shell::Modifiers modifiers, shell::Modifiers bit) { return (modifiers & bit) != 0; }

const domain::Scene* scene_of(const domain::Document& document, const std::optional<domain::SceneId>& id) {
  return id ? document.scene(*id) : nullptr;
}

// The camera of a 3D scene as the orbit camera, or the defaults.
camera::Camera3d orbit_from(const domain::Scene& scene, base::Vec2 viewport) {
  camera::Camera3d orbit;
  orbit.width = std::max(viewport.x, 1.0F);
  orbit.height = std::max(viewport.y, 1.0F);
  orbit.target = {0, 0, 0};
  orbit.distance = 8.0F;
  orbit.yaw = std::numbers::pi_v<float> / 4;
  orbit.pitch = std::numbers::pi_v<float> / 6;
  orbit.fov_y = std::numbers::pi_v<float> / 4;
  orbit.near = 0.1F;
  orbit.far = 1000.0F;
  const auto* stored = std::get_if<domain::SceneCamera::Perspective>(&scene.camera().kind);
  if (stored == nullptr) return orbit;
  const base::Vec3 d{stored->position.x - stored->target.x, stored->position.y - stored->target.y,
                     stored->position.z - stored->target.z};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(length > std::ldexp(1.0F, -23))) return orbit;
  orbit.yaw = std::atan2(d.x, d.z);
  orbit.pitch = std::asin(std::clamp(d.y / length, -1.0F, 1.0F));
  orbit.distance = std::clamp(length, 0.05F, 10000.0F);
  orbit.target = stored->target;
  orbit.fov_y = stored->field_of_view_y;
  orbit.near = stored->near;
  orbit.far = stored->far;
  return orbit;
}

}  // namespace

// ----------------------------------------------------- pointer and hover

base::Vec2 EditorWindow::pointer_scene() const {
  return camera_.screen_to_scene({static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)});
}

std::optional<NodeHandle> EditorWindow::hover_target() const {
  const auto scale = static_cast<float>(std::max(scale_factor_, 0.1));
  const base::Vec2 pixel{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  const canvas_chrome::ChromeLayout chrome{camera_.viewport.x, camera_.viewport.y, scale, 0.0F, 0.0F};
  if (canvas_chrome::covers(pixel, chrome) || bands_.covers(pixel.x / scale, pixel.y / scale)) return std::nullopt;
  if (pixel.y / scale <= kTopBarPoints && pixel.x / scale >= kTopBarLeftPoints) return std::nullopt;
  return selection_.canvas_hit(pointer_scene());
}

// ------------------------------------------------------------ 3D camera

void EditorWindow::reset_orbit_camera() {
  base::Vec2 viewport{0, 0};
  if (gpu_) {
    viewport = {static_cast<float>(gpu_->configuration().width), static_cast<float>(gpu_->configuration().height)};
  }
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) {
    orbit_.reset();
    return;
  }
  orbit_ = orbit_from(*scene, viewport);
}

void EditorWindow::collect_open_scene_3d() {
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) return;
  // Collecting reads the models the scene shows into the mesh cache, so the
  // first frame finds them.
  (void)scene3d::collect(*scene, imported_meshes_);
}

// ---------------------------------------------------------------- press

PointerEvent EditorWindow::pointer_event(Instant time) const {
  const base::Vec2 pixel{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  return PointerEvent{pixel, camera_.screen_to_scene(pixel), modifiers_, time, tools_.click_count(time, pixel)};
}

void EditorWindow::canvas_press() {
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr) return;
  (void)tools_.press(pointer_event(button_at_), scene->kind());
}

CanvasTools::WindowTools EditorWindow::window_tools() {
  CanvasTools::WindowTools tools;
  tools.prototype_link.press = [this](const PointerEvent& event) { return press_prototype_link(event.pixel); };
  // The comment tool's press, then a prompt note's "Run".
  tools.comment.press = [this](const PointerEvent& event) {
    return comment_threads_.press_comment_tool(event.scene) || press_note_run(event.scene);
  };
  return tools;
}


// ------------------------------------------------------ pointer and keys

void EditorWindow::pointer_moved() {
  const PointerEvent event = pointer_event(window_now());
  if (tools_.pan().active()) {
    tools_.pan().move(event);
    return;
  }
  if (tools_.move(event)) return;
  std::optional<NodeHandle> next = hover_target();
  const bool changed = next.has_value() != hover_.has_value() || (next && hover_ && next->node != hover_->node);
  hover_ = std::move(next);
  if (changed) request_redraw();
}

void EditorWindow::canvas_release() {
  const PointerEvent event = pointer_event(window_now());
  tools_.release(event);
}

void EditorWindow::settle_canvas_input() {
  tools_.settle();
  abandon_gesture();
  space_held_ = false;
  tools_.primary_held() = false;
  modifiers_ = 0;
  if (hover_) {
    hover_.reset();
    request_redraw();
  }
}

void EditorWindow::secondary_click() {
  // No context menu in this build: a right press only ends a pending drag.
  if (tools_.transform().active() || tools_.marquee().active()) canvas_release();
}

// ---------------------------------------------------------------- wheel

void EditorWindow::scroll_canvas(std::optional<base::Vec2> lines, std::optional<base::Vec2> pixels) {
  text_entry_.end();
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  const bool control_held = held(modifiers_, shell::Modifier::control) || held(modifiers_, shell::Modifier::command);
  if (scene != nullptr && scene->kind() == domain::SceneKind::ThreeD && orbit_) {
    if (held(modifiers_, shell::Modifier::shift)) {
      const base::Vec2 d = pixels ? *pixels : base::Vec2{lines->x * kLinePixels, lines->y * kLinePixels};
      (void)orbit_->pan_by(d.x, d.y);
    } else {
      const float exponent = pixels ? pixels->y * 0.025F : lines->y;
      const float factor = std::pow(kLineZoom, exponent);
      if (std::isnormal(factor) && factor > 0) orbit_->distance = std::clamp(orbit_->distance / factor, 0.05F, 10000.0F);
    }
    request_redraw();
    return;
  }
  const float x = static_cast<float>(cursor_position_.x);
  const float y = static_cast<float>(cursor_position_.y);
  if (pixels) {
    if (control_held) {
      camera_.zoom_by_at(std::pow(kPixelZoom, pixels->y), x, y);
    } else {
      camera_.center = camera_.center - base::Vec2{pixels->x / camera_.zoom, pixels->y / camera_.zoom};
    }
  } else if (lines) {
    if (control_held || lines->x == 0.0F) {
      camera_.zoom_by_at(std::pow(kLineZoom, lines->y), x, y);
    } else {
      camera_.center = camera_.center + base::Vec2{lines->x * -kLinePixels / camera_.zoom,
                                                   lines->y * -kLinePixels / camera_.zoom};
    }
  }
  request_redraw();
}

// --------------------------------------------------------- window upkeep

bool EditorWindow::canvas_panning() const { return space_held_ || tools_.pan().middle() || tools_.pan().active(); }

bool EditorWindow::canvas_busy() const { return tools_.busy(); }

// What playback asks of the canvas: whether it is held, and the authoring
// view a session leaves and returns to.

bool EditorWindow::authoring_gesture() const {
  return gizmo_drag_ || tools_.transform().active() || tools_.marquee().active() || tools_.create().active() ||
         canvas_panning();
}

AuthoringView EditorWindow::leave_authoring() {
  AuthoringView view{session_.open_scene(), camera_, orbit_, session_.selection(), selection_.entered_slot()};
  hover_.reset();
  tools_.repeat_click() = RepeatClick{};
  return view;
}

void EditorWindow::return_to_authoring(AuthoringView view) {
  session_.put_open_scene(view.open_scene);
  camera_ = view.camera;
  orbit_ = view.orbit;
  session_.put_selection(std::move(view.selection));
  selection_.entered_slot() = view.entered_container;
  tools_.repeat_click() = RepeatClick{};
  hover_ = hover_target();
}

protocol::Reply EditorWindow::style_command(const protocol::Command& command) {
  return run_style_command(*this, command);
}

}  // namespace florn::renderer::window
