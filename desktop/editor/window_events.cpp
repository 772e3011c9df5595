// Window events: each event of the native windows goes to the screen that
// takes it (editor/window_screens.hpp: the Present window, then the
// onboarding, settings, fit or welcome screen, or the editor itself), which
// answers whether a frame is drawn and the loop ends; a fatal frame error;
// the context published before a frame; a new window size.

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"
#include "editor/editor_areas.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

void EditorWindow::fatal_renderer_error(shell::ActiveEventLoop& loop, WindowError error) {
  spdlog::error("fatal renderer error error={}", error.message());
  pending_error_.reset();
  pending_error_.emplace(std::move(error));
  loop.exit();
}

void EditorWindow::draw_frame(shell::ActiveEventLoop& loop) {
  areas_->frame_waits.frame_drawn();
  CanvasFrame::FrameResult drawn;
  areas_->canvas_frame.render_timed(drawn, std::nullopt);
  if (!drawn) fatal_renderer_error(loop, WindowErrorCases::Gpu{drawn.error()});
}

void EditorWindow::system_theme_changed(shell::Theme theme) {
  system_theme_ = theme;
  apply_theme();
  areas_->context_menu.drop();
  areas_->panel_controller.close_floating();
}

void EditorWindow::window_event(shell::ActiveEventLoop& loop, shell::WindowId id, const shell::WindowEvent& event) {
  // 1. The Present window takes its own events and passes on what the
  // editor window still follows while it is open.
  if (!areas_->window_screens.over().event(id, event).pass_on) {
    ask_frame_for_changes();
    return;
  }

  // 2. Window furniture. The window manager draws this machine's window
  // buttons, so a resize has none to place.
  if (const auto* theme = std::get_if<shell::events::ThemeChanged>(&event)) system_theme_changed(theme->theme);

  // 3. The screen up: onboarding, settings, a pending fit, welcome or the
  // editor. It answers what the loop does next.
  const ScreenAnswer answer = areas_->window_screens.up().event(id, event);
  if (answer.draw) draw_frame(loop);
  if (answer.end_loop) loop.exit();
  if (answer.end_on_error && pending_error_) {
    WindowError error = std::move(*pending_error_);
    pending_error_.reset();
    fatal_renderer_error(loop, std::move(error));
  }
  // What the event changed is drawn in a frame of its own.
  ask_frame_for_changes();
}

void EditorWindow::publish_frame_context() {
  outbox_.post(areas_->panel_controller.inspector_key());
  areas_->exports.poll_export_worker();
  (void)outbox_.take();
}

void EditorWindow::window_resized(std::uint32_t width, std::uint32_t height) {
  if (native_window_ && native_window_->inner_size() != shell::PhysicalSize{width, height}) return;
  if (areas_->exports.gpu_stage_busy()) {
    areas_->exports.hold_resize(shell::PhysicalSize{width, height});
  } else if (gpu_) {
    gpu_->resize(width, height);
  }
  window_size_ = shell::PhysicalSize{std::max(width, 1u), std::max(height, 1u)};
  camera_.viewport = {static_cast<float>(window_size_.width), static_cast<float>(window_size_.height)};
  // The 3D view spans the window too: its rays and its orbiting follow.
  size_orbit(static_cast<float>(window_size_.width), static_cast<float>(window_size_.height));
  // A playing prototype is fitted again to the new room.
  areas_->prototype_player.refit();
  areas_->pickers.place_colour_picker();
}

void EditorWindow::size_orbit(float width, float height) {
  if (!orbit_) return;
  orbit_->width = width;
  orbit_->height = height;
}

}  // namespace florn::renderer::window
