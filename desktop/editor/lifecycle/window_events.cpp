// Window events: which part of the editor sees each event of the native
// windows — the Present window, the full-window screen shown (onboarding,
// settings, a pending fit, welcome) or the editor itself — with a frame
// drawn for each redraw request; a fatal frame error; the context published
// before a frame; a new window size.

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"
#include "editor/editor_areas.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

namespace {

template <typename T>
bool event_is(const shell::WindowEvent& event) {
  return std::holds_alternative<T>(event);
}

bool is_key_event(const shell::WindowEvent& event) {
  return event_is<shell::events::KeyboardInput>(event) || event_is<shell::events::ImePreedit>(event) ||
         event_is<shell::events::ImeCommit>(event);
}

}  // namespace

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
  areas_->band_desk.close_floating();
}

void EditorWindow::window_event(shell::ActiveEventLoop& loop, shell::WindowId id, const shell::WindowEvent& event) {
  // 1. The Present window takes its own events; while it is open the editor
  // window only follows resizes, scale changes and close requests.
  if (shell::Window* present = areas_->present.native_window()) {
    if (present->id() == id) {
      areas_->present.window_event(event, areas_->canvas_input.pointer_pixel());
      return;
    }
    if (!event_is<shell::events::Resized>(event) && !event_is<shell::events::CloseRequested>(event) &&
        !event_is<shell::events::ScaleFactorChanged>(event)) {
      return;
    }
  }

  // 2. Window furniture. The window manager draws this machine's window
  // buttons, so a resize has none to place.
  if (const auto* theme = std::get_if<shell::events::ThemeChanged>(&event)) system_theme_changed(theme->theme);

  // 3. The screen shown.
  const bool close = event_is<shell::events::CloseRequested>(event);
  const bool redraw = event_is<shell::events::RedrawRequested>(event);
  const auto* resized = std::get_if<shell::events::Resized>(&event);
  if (areas_->onboarding.shown()) {
    if (close) {
      areas_->onboarding.finish();
    } else if (redraw) {
      areas_->onboarding.pump();
      draw_frame(loop);
    } else {
      route_window_input(event);
    }
    return;
  }
  if (areas_->screens.settings()) {
    if (close) {
      loop.exit();
    } else if (redraw) {
      areas_->upkeep.rebuild_overlay_bands();
      draw_frame(loop);
    } else if (resized != nullptr) {
      window_resized(resized->size.width, resized->size.height);
      areas_->upkeep.rebuild_overlay_bands();
    } else {
      route_window_input(event);
    }
    return;
  }
  if (areas_->screens.fit()) {
    if (close) {
      loop.exit();
    } else if (resized != nullptr) {
      finish_window_fit(resized->size);
      // What clients asked while the window grew runs now, in order.
      if (!areas_->screens.fit() && !pending_error_) {
        areas_->control_road.run_requests_held_for_fit();
        areas_->frame_waits.client_served(std::chrono::steady_clock::now());
      }
    }
    if (pending_error_) {
      WindowError error = std::move(*pending_error_);
      pending_error_.reset();
      fatal_renderer_error(loop, std::move(error));
    }
    return;
  }
  if (areas_->screens.welcome()) {
    if (close) {
      // Quitting always works: a chooser open now is dropped unanswered.
      areas_->screens.welcome_chooser().reset();
      loop.exit();
    } else if (redraw) {
      // A client reads the project's version before it opens one: the
      // screen is drawn once the client pauses, as the editor's is.
      const Instant now = std::chrono::steady_clock::now();
      if (areas_->frame_waits.for_client(now) || areas_->frame_waits.for_open(now)) return;
      areas_->upkeep.rebuild_overlay_bands();
      draw_frame(loop);
    } else {
      route_window_input(event);
    }
    return;
  }

  // 4. The editor. Keys the agent panel's native text entry owns go
  // straight to the general handler.
  if (!(areas_->agent_desk.composer().native_keyboard && is_key_event(event))) {
    if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event);
        key != nullptr && key->pressed && std::holds_alternative<shell::NamedKey>(key->key) &&
        std::get<shell::NamedKey>(key->key) == shell::NamedKey::enter && areas_->agent_desk.composer().omnibar_focus &&
        !areas_->agent_desk.composer().native_keyboard && !areas_->agent_desk.composer().thread_keyboard && !areas_->band_desk.holds_keyboard()) {
      areas_->agent_pump.send_agent_prompt();
      return;
    }
  }
  if (close) {
    route_window_input(event);
    loop.exit();
  } else if (redraw) {
    const Instant now = std::chrono::steady_clock::now();
    if (areas_->frame_waits.for_client(now) || areas_->frame_waits.for_images(now)) return;
    publish_frame_context();
    draw_frame(loop);
  } else {
    route_window_input(event);
  }
}

void EditorWindow::publish_frame_context() {
  outbox_.post(areas_->band_desk.inspector_key());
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
  if (orbit_) {
    orbit_->width = static_cast<float>(window_size_.width);
    orbit_->height = static_cast<float>(window_size_.height);
  }
  areas_->pickers.place_colour_picker();
  request_redraw();
}

}  // namespace florn::renderer::window
