// The window's start hook and readiness: the native window is created by
// the first `resumed` (the borderless welcome window while the welcome
// screen shows, else the editor window), `window_ready` gives the editor
// window its furniture (and its renderer, unless the welcome window's
// grows with it), and `fit_window_to_screen` /
// `finish_window_fit` grow the welcome window into the editor window.
// Also the orbit camera and the 3D draw list of the open scene, and the
// small operations of the window's life: the settings notice, the
// present request, the omnibar context and the screenshot refusals.

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"
#include "editor/editor_areas.hpp"
#include "editor/lifecycle/early_gpu.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/lifecycle/rotation_cursor.hpp"
#include "editor/lifecycle/window_fit.hpp"
#include "editor/workers/font_threads.hpp"
#include "platform/clipboard/sdl_clipboard.hpp"
#include "platform/window/window_furniture.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

namespace {

std::uint32_t logical_side(float side) {
  if (!(side >= 1.0F)) return 1;
  return static_cast<std::uint32_t>(std::min<double>(std::round(side), std::numeric_limits<std::int32_t>::max()));
}

std::string_view theme_word(std::optional<shell::Theme> theme) {
  if (!theme) return "none";
  switch (*theme) {
    case shell::Theme::light: return "light";
    case shell::Theme::dark: return "dark";
  }
  std::unreachable();
}

}  // namespace

bool dark_theme(application::preferences::ThemeChoice preference, std::optional<shell::Theme> system) {
  using Choice = application::preferences::ThemeChoice;
  switch (preference) {
    case Choice::Dark: return true;
    case Choice::Light: return false;
    // An unknown system appearance counts as dark.
    case Choice::System: return system != shell::Theme::light;
  }
  std::unreachable();
}

bool is_dark(const ui::Palette& palette) { return palette.rgb(ui::Token::Background).red < 0x80; }

std::uint32_t background_word(ui::Rgb colour) {
  return std::uint32_t{colour.red} | (std::uint32_t{colour.green} << 8U) | (std::uint32_t{colour.blue} << 16U);
}

// ----------------------------------------------------------------- resume

void EditorWindow::resumed(shell::ActiveEventLoop& loop) {
  if (native_window_) return;
  // The GPU device comes up on a thread of its own while the window does,
  // unless the editor's entry started it already.
  start_early_gpu();

  if (auto cursor = shell::Cursor::from_rgba(rotation_cursor_image()); !cursor) {
    spdlog::warn("could not build the rotation cursor error={}", cursor.error().message());
  } else {
    areas_->pointer_cursor.set_rotation_cursor(std::move(*cursor));
  }

  // No window exists yet to ask; the X11 shell knows no system theme anyway.
  system_theme_.reset();
  apply_theme();

  const bool welcome = areas_->screens.welcome().has_value();
  shell::WindowAttributes attributes;
  attributes.title = config_.application_name;
  attributes.width = welcome ? kWelcomeWidth : logical_side(config_.design.width);
  attributes.height = welcome ? kWelcomeHeight : logical_side(config_.design.height);
  attributes.resizable = !welcome;
  attributes.visible = false;
  attributes.borderless = false;
  attributes.centred = !welcome;
  auto created = loop.create_window(attributes);
  if (!created) {
    fatal_renderer_error(loop, WindowErrorCases::Window{created.error().message()});
    return;
  }
  std::shared_ptr<shell::Window> window = std::move(*created);
  if (auto painted = platform::set_window_background(*window, background_word(palette_.rgb(ui::Token::Background)));
      !painted) {
    fatal_renderer_error(loop, WindowErrorCases::NativeBackground{painted.error().message()});
    return;
  }

  if (!welcome) {
    window->set_visible(true);
    if (auto ready = window_ready(window); !ready) fatal_renderer_error(loop, std::move(ready.error()));
    return;
  }

  window->set_borderless(true);
  const double scale = usable_scale_factor(window->scale_factor());
  const auto [x, y] = welcome_position(window->display_bounds(), scale);
  window->set_position(x, y);
  window->set_visible(true);
  areas_->welcome.start_worker();

  scale_factor_ = scale;
  auto gpu = create_window_gpu(window, canvas_grid_style(palette_, config_.grid));
  if (!gpu) {
    fatal_renderer_error(loop, WindowErrorCases::Gpu{gpu.error()});
    return;
  }
  gpu_.reset();
  gpu_ = std::make_unique<Gpu>(std::move(*gpu));
  native_window_ = std::move(window);
  if (!areas_->widgets.clipboard()) areas_->widgets.set_clipboard(std::make_shared<platform::SdlClipboard>());
  areas_->screens.defer_welcome_layout(false);
  if (areas_->screens.welcome()) areas_->screens.submit_welcome_job(WelcomeJob::Refresh{});
  areas_->upkeep.rebuild_overlay_bands();
  request_redraw();
}

// -------------------------------------------------------------- readiness

std::expected<void, WindowError> EditorWindow::window_ready(std::shared_ptr<shell::Window> window) {
  window->set_min_inner_size(shell::PhysicalSize{kEditorMinWidth, kEditorMinHeight});
  // The window has one renderer for its whole life: the welcome window's
  // grows with it into the editor window, keeping its device and the
  // pipelines it built; only a window that never showed the welcome screen
  // gets its renderer here.
  std::unique_ptr<Gpu> renderer = std::move(gpu_);
  if (renderer) {
    const shell::PhysicalSize inner = window->inner_size();
    renderer->resize(inner.width, inner.height);
  } else {
    auto gpu = create_window_gpu(window, canvas_grid_style(palette_, config_.grid));
    if (!gpu) return std::unexpected(WindowErrorCases::Gpu{gpu.error()});
    renderer = std::make_unique<Gpu>(std::move(*gpu));
  }
  scale_factor_ = usable_scale_factor(window->scale_factor());
  const auto& surface = renderer->configuration();
  window_size_ = shell::PhysicalSize{std::max(surface.width, 1u), std::max(surface.height, 1u)};
  camera_.viewport = {static_cast<float>(window_size_.width), static_cast<float>(window_size_.height)};
  // Kept before the orbit camera is reset, which spans its surface.
  gpu_ = std::move(renderer);
  // While an opening project's images load, the memory of the first canvas
  // frame's new textures is readied.
  gpu_->prepare_canvas_memory();
  areas_->gizmo.reset_orbit();
  areas_->gizmo.collect_open_scene();

  const domain::Scene* scene = nullptr;
  if (session_.open_scene()) scene = session_.document().scene(*session_.open_scene());
  spdlog::info("editor window ready width={} height={} theme={} scale={} scene={} zoom={}", surface.width,
               surface.height, theme_word(window->theme()), scale_factor_,
               scene != nullptr ? scene->name() : std::string("none"), camera_.zoom);

  // The panels' fonts warm up on their own thread; the native window's own
  // redraw request is main-thread only, so that thread asks through the loop.
  start_font_warmup(proxy_ ? redraw_through(*proxy_) : FontRedraw{});
  if (auto buttons = platform::WindowButtons::install(*window); !buttons) {
    spdlog::debug("could not position the window buttons error={}", buttons.error().message());
  } else {
    window_buttons_.reset();
    window_buttons_.emplace(std::move(*buttons));
  }
  native_window_ = std::move(window);
  // The fields copy and paste through the system clipboard from now on.
  if (!areas_->widgets.clipboard()) areas_->widgets.set_clipboard(std::make_shared<platform::SdlClipboard>());
  // The images decoded before the device existed go to it now.
  if (gpu_) areas_->images.admit_held();
  return {};
}

// -------------------------------------------------------------- the fit

void EditorWindow::fit_window_to_screen() {
  // The project menu lists the recent projects the welcome screen found.
  if (auto recents = areas_->screens.end_welcome()) areas_->project_menu.set_recent_projects(std::move(*recents));
  if (!native_window_) return;
  shell::Window& window = *native_window_;

  window.set_borderless(false);
  if (auto extended = platform::extend_content_under_titlebar(window); !extended) {
    pending_error_.reset();
    pending_error_.emplace(WindowErrorCases::NativeBackground{extended.error().message()});
    return;
  }

  // The usable area of the window's display, without panels.
  std::optional<shell::Rect> visible;
  if (!platform::on_main_thread()) {
    spdlog::warn("could not read the visible monitor frame error={}",
                 platform::Error(platform::Error::Kind::NotMainThread).message());
  } else {
    const shell::Rect bounds = platform::display_bounds(window);
    if (bounds.width > 0 && bounds.height > 0) visible = bounds;
  }

  const shell::PhysicalSize inner = window.inner_size();
  const double scale = usable_scale_factor(window.scale_factor());
  const shell::PhysicalSize target =
      fit_target(visible, inner, window.outer_size(), config_.design.width, config_.design.height, scale);
  areas_->screens.await_fit(WindowFit{visible, target, inner});

  // The shell asks the window manager; the Resized event finishes the fit.
  window.request_inner_size(target);
  if (inner == target) finish_window_fit(inner);
}

void EditorWindow::finish_window_fit(shell::PhysicalSize size) {
  if (!native_window_ || !areas_->screens.window_fit_pending()) return;
  shell::Window& window = *native_window_;
  if (window.inner_size() != size) return;
  const std::optional<WindowFit> completed = areas_->screens.complete_fit(size);
  if (!completed) return;
  const WindowFit& fit = *completed;
  if (fit.visible) {
    const auto [x, y] = centred_in(*fit.visible, window.outer_size());
    window.set_position(x, y);
  }
  window.set_resizable(true);
  if (auto ready = window_ready(native_window_); !ready) {
    pending_error_.reset();
    pending_error_.emplace(std::move(ready.error()));
  }
}

// ------------------------------------------------------ small operations

double frame_clock_ms() {
  const auto now = std::chrono::steady_clock::now();
  // The first call fixes the origin at its own reading.
  static const auto origin = now;
  if (now <= origin) return 0.0;
  const auto since = now - origin;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
  return (static_cast<double>(seconds.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0;
}

protocol::Reply screenshot_refusal(std::uint8_t reason) {
  if (reason == 3) return protocol::Reply::refused("no surface to capture");
  return protocol::Reply::refused("screenshot requires the asynchronous control coordinator");
}

}  // namespace florn::renderer::window
