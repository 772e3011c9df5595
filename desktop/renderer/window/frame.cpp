// One frame of the editor's main window: `render_frame_timed` measures it,
// `draw_frame` builds and presents it. A frame keeps the screens current,
// advances the activity cursor and flash, builds the overlay layers, picks
// the GPU entry point and handles what the GPU reports (a dropped frame, a
// surface to reconfigure, a fatal error). It records what it drew in a
// capture report and the frame times the status reply carries.

#include <algorithm>
#include <chrono>
#include <cmath>

#include <spdlog/spdlog.h>

#include "renderer/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas_chrome/omnibar_overlay.hpp"
#include "renderer/gpu/bands_overlay.hpp"
#include "renderer/gpu/gpu.hpp"
#include "renderer/hit/hit_index.hpp"
#include "renderer/selection/selection_overlay.hpp"
#include "renderer/window/chrome_palette.hpp"
#include "renderer/window/editor_window.hpp"

namespace florn::renderer::window {

namespace {

// Draws either one full-window screen or the editor, and turns the GPU's outcome into a capture
// report or an error. In the editor the panels are recorded first, the overlay stack is filled by
// slot number, and `settle_frame` then judges the result. The frame counter in `frame_times_`
// links drawing and timing: `settle_frame` raises it for a drawn frame, and `render_frame_timed`
// records a time only if it rose. While a capture or export is pending, a surface repair is noted
// down instead of done.
enum FrameKind : int { kCanvas = 0, kPlayback = 1, kEmpty = 2 };

// Milliseconds since the process-wide start instant, as a float clock.
double frame_clock_ms() {
  // Set on the first call, before the second clock reading, so the result starts near 0 and is
  // never negative.
  static const Instant start = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Reversed instants count as 0 rather than a negative time. Whole seconds and the remainder are
// converted apart: 2.5 s becomes 2 plus 500000000 / 1e9, times 1000, which is 2500 ms.
double frame_elapsed_ms(Instant began, Instant ended) {
  if (ended < began) return 0.0;
  const auto d = ended - began;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(d - secs);
  return (static_cast<double>(secs.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0;
}

float frame_measure_width(std::string_view text, std::string_view family, float size) {
  return canvas_chrome::measure_text(text, family, size);
}

// The surface kind and design size (points) of a full-window screen.
protocol::SurfaceKind screen_surface_kind(ScreenKind kind) {
  switch (kind) {
    case ScreenKind::Onboarding:
      return protocol::SurfaceKind::Onboarding;
    case ScreenKind::Settings:
      return protocol::SurfaceKind::Settings;
    case ScreenKind::Welcome:
    // `None` shares the welcome kind, so every screen kind maps to a surface.
    case ScreenKind::None:
      return protocol::SurfaceKind::Welcome;
  }
  // Reaching this point is undefined behaviour, so a new `ScreenKind` needs its own case above.
  std::unreachable();
}

}  // namespace

// ------------------------------------------------------------------ queries

canvas_chrome::ChromePalette EditorWindow::chrome_palette() const { return chrome_palette_of(theme_palette_); }

// The flash moves on inside `draw_frame`, so a frame has to be asked for to start it; after that
// `draw_frame` asks for more while the flash is active.
void EditorWindow::request_flash(FlashTarget target) {
  activity_flash_.request(std::move(target));
  request_redraw();
}

// Uses the GPU surface's size, or the camera's viewport without a GPU. Each side is at least 1, so
// a window shrunk to nothing still gives a usable view.
camera::Camera2d EditorWindow::window_view() const {
  base::Vec2 size = camera_.viewport;
  if (gpu_) {
    size = {static_cast<float>(gpu_->configuration().width), static_cast<float>(gpu_->configuration().height)};
  }
  size = {std::max(size.x, 1.0F), std::max(size.y, 1.0F)};
  // Centring on half the size at zoom 1 matches coordinates to surface pixels: at 1200 by 800 the
  // centre is (600, 400) and (0, 0) falls on the corner.
  return {{size.x / 2, size.y / 2}, size, 1.0F};
}

// ------------------------------------------------------------------- timing

void EditorWindow::render_frame_timed(FrameResult& report_out, const std::optional<gpu::Texture>& capture) {
  if (gpu_) {
    gpu_->set_drawable_clock(frame_clock_ms);
    // Cleared before drawing, so the wait read afterwards belongs to this frame alone.
    gpu_->reset_drawable_wait();
  }
  const Instant began = std::chrono::steady_clock::now();
  const std::uint64_t frames_before = frame_times_.frames;
  report_out = draw_frame(capture, began);
  // An unchanged counter means that `settle_frame` counted no drawn frame, as after a timeout, and
  // no time is recorded. `draw_full_window` does not go through `settle_frame`, so its frames end
  // here too.
  if (frame_times_.frames == frames_before || !gpu_) return;
  const double present = gpu_->drawable_wait();
  frame_times_.record(cpu_milliseconds(frame_elapsed_ms(began, std::chrono::steady_clock::now()), present));
}

// -------------------------------------------------------------------- frame

EditorWindow::FrameResult EditorWindow::draw_frame(const std::optional<gpu::Texture>& capture, Instant) {
  // 1. A full-window screen draws alone: onboarding, then settings, then welcome.
  if (onboarding_open_ || screen_kind_ == ScreenKind::Onboarding) return draw_full_window(ScreenKind::Onboarding, capture);
  if (screen_kind_ == ScreenKind::Settings) return draw_full_window(ScreenKind::Settings, capture);
  if (screen_kind_ == ScreenKind::Welcome) return draw_full_window(ScreenKind::Welcome, capture);

  // 2. The editor.
  protocol::CaptureReport report;
  report.source = "canvas-render";
  // Runs before the bands are recorded below, so that the panels drawn are the current ones.
  sync_bands();
  update_tooltip(panel_clock_ms(), false);
  const camera::Camera2d view = camera_;
  // The panels, recorded once and drawn by one band pass.
  const std::vector<BandView> band_views = bands_.draw_recorded(report, static_cast<float>(scale_factor_));
  const selection::Overlay panels = render_bands(band_views, view, static_cast<float>(scale_factor_));
  const Instant now = std::chrono::steady_clock::now();
  // Null when no scene is open and also when the document has no scene with the stored id; both
  // cases take the empty canvas path.
  const domain::Scene* open = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  activity_cursor_.advance(open, now);
  activity_flash_.advance(now);
  // Asked after both have advanced, so the last frame of an animation does not ask for another
  // one.
  if (activity_cursor_.animating() || activity_flash_.active()) request_redraw();
  if (gpu_) gpu_->set_text_preview(std::nullopt);
  // Any pending export counts here, even one waiting for images, which is wider than
  // `gpu_stage_busy`. It only decides whether `settle_frame` may reconfigure the surface at once.
  const bool busy = pending_capture_.has_value() || pending_export_.has_value();
  const canvas_chrome::ChromePalette palette = chrome_palette();
  const canvas_chrome::ChromeLayout layout{view.viewport.x, view.viewport.y, static_cast<float>(scale_factor_), 0.0F,
                                           0.0F};

  if (open == nullptr) {
    // Without a GPU the report still goes back, with whatever `draw_recorded` put in it.
    if (!gpu_) return report;
    selection::OverlayStack stack;
    stack.layers[5] = toast_.overlay_with_context(view, layout, false, palette, frame_measure_width);
    stack.layers[3] = panels;
    if (auto floating = bands_.floating_overlay_recorded(report, view, static_cast<float>(scale_factor_))) {
      stack.layers[6].merge(std::move(*floating));
    }
    auto outcome = gpu_->render_empty_canvas(view, stack, capture);
    return settle_frame(std::move(outcome), kEmpty, busy, view.zoom, std::move(report), now);
  }
  if (!gpu_) return report;
  // Must run before the document is moved out below, because it looks the open scene up in
  // `document_`.
  selection::OverlayStack stack = canvas_overlays(view, now, report);
  stack.layers[3].merge(selection::Overlay(panels));
  // The document moves into the GPU call and back.
  domain::Document document = std::exchange(document_, domain::Document::untitled());
  std::expected<FrameStats, GpuError> outcome;
  if (open->kind() == domain::SceneKind::ThreeD) {
    // Until an orbit is set, the default 3D camera is used. This call takes the orbit camera in
    // place of `view`, and no overlay stack.
    const camera::Camera3d camera3d = orbit_.value_or(camera::Camera3d{});
    outcome = gpu_->render_3d(document, *open_scene_, camera3d, imported_meshes_, capture);
  } else {
    outcome = gpu_->render(document, *open_scene_, view, stack, imported_meshes_, capture);
  }
  // Put back before `settle_frame`, whose error return would otherwise leave the untitled
  // placeholder in the window.
  document_ = std::move(document);
  return settle_frame(std::move(outcome), kCanvas, busy, view.zoom, std::move(report), now);
}

// Draws from `surface_document_` and leaves the user's document alone. GPU errors go to the caller
// as they are, without the retry handling of `settle_frame`.
EditorWindow::FrameResult EditorWindow::draw_full_window(ScreenKind kind, const std::optional<gpu::Texture>& capture) {
  protocol::CaptureReport report;
  report.source = "canvas-render";
  rebuild_overlay_bands();
  update_tooltip(panel_clock_ms(), false);
  const camera::Camera2d view = window_view();
  if (!gpu_) return report;
  const auto scale = static_cast<float>(scale_factor_);
  // Settings fill the window, while the other screens keep a fixed size in points. At scale 2 a
  // 1600 by 1000 view gives settings 800 by 500 points, and back to 1600 by 1000 pixels below; the
  // others become 1440 by 960.
  const base::Vec2 design = kind == ScreenKind::Settings ? base::Vec2{view.viewport.x / scale, view.viewport.y / scale}
                                                        : base::Vec2{720.0F, 480.0F};
  const float w = scale * design.x;
  const float h = scale * design.y;
  if (w > 0 && h > 0) report.surfaces.push_back({screen_surface_kind(kind), {0.0F, 0.0F, w, h}});
  selection::OverlayStack stack;
  if (const domain::Scene* scene = full_window_scene()) {
    const BandView band{scene, {0.0F, 0.0F, design.x, design.y}};
    stack.layers[3] = render_bands(std::span(&band, 1), view, scale);
  }
  gpu_->set_text_preview(std::nullopt);
  const auto& scenes = surface_document_.scenes();
  // `front()` needs at least one scene, so an empty surface document returns the report without
  // drawing.
  if (scenes.empty()) return report;
  auto outcome = gpu_->render(surface_document_, scenes.front().id(), view, stack, imported_meshes_, capture);
  if (!outcome) return std::unexpected(outcome.error());
  return report;
}

// ---------------------------------------------------------------- overlays

selection::OverlayStack EditorWindow::canvas_overlays(const camera::Camera2d& view, Instant now,
                                                      protocol::CaptureReport& report) {
  selection::OverlayStack stack;
  const domain::Scene* open = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  const auto scale = static_cast<float>(scale_factor_);
  const canvas_chrome::ChromePalette palette = chrome_palette();
  const canvas_chrome::ChromeLayout layout{view.viewport.x, view.viewport.y, scale, 0.0F, 0.0F};
  // Slot 0: the selection, then the frame labels.
  if (open != nullptr && open->kind() == domain::SceneKind::TwoD) {
    const selection::SelectionStyle style = selection::SelectionStyle::from_palette(theme_palette_);
    for (const domain::NodeId& node : selection_) {
      // A selected node for which `hit_for` finds nothing is skipped, so it gets no outline and
      // does not stop the others.
      if (auto h = hit::hit_for(*open, node)) stack.layers[0].merge(selection::overlay(*h, view, style, scale));
    }
  }
  if (open != nullptr) {
    // Merges a copy, which keeps the cached label overlay whole for later frames.
    stack.layers[0].merge(selection::Overlay(*canvas_chrome::cached_label_overlay(*open, view, layout, palette,
                                                                                   frame_measure_width)));
  }
  // Slot 1: the activity flash and cursor.
  ActivityFrame frame{open, view, scale, theme_palette_, now, frame_measure_width};
  stack.layers[1] = activity_overlay(activity_flash_, activity_cursor_, frame);
  // Slot 4: the omnibar strip; slot 5: the toast.
  canvas_chrome::OmnibarState omnibar{"Agent", agent_.omnibar_text, 0, agent_.omnibar_focus};
  omnibar.caret = 0;
  // Counts characters, not bytes, by skipping UTF-8 continuation bytes, whose top two bits are 10.
  // "né" takes three bytes, but the caret lands at 2, after the last character.
  for (unsigned char c : agent_.omnibar_text) omnibar.caret += (c & 0xC0) != 0x80 ? 1 : 0;
  stack.layers[4] = canvas_chrome::omnibar_overlay(view, layout, omnibar, palette, frame_measure_width);
  stack.layers[5] = toast_.overlay_with_context(view, layout, agent_.thread_open, palette, frame_measure_width);
  // Slot 6: the open floating band.
  if (auto floating = bands_.floating_overlay_recorded(report, view, scale)) stack.layers[6].merge(std::move(*floating));
  return stack;
}

// ----------------------------------------------------------------- outcome

EditorWindow::FrameResult EditorWindow::settle_frame(std::expected<FrameStats, GpuError> outcome, int kind, bool busy,
                                                     float zoom, protocol::CaptureReport report, Instant began) {
  if (!outcome) {
    const auto* acquire = outcome.error().get_if<GpuErrorCases::AcquireFrame>();
    // Only a failure to acquire the frame can be recovered here; any other GPU error goes to the
    // caller.
    if (acquire == nullptr) return std::unexpected(outcome.error());
    const gpu::SurfaceError& surface = acquire->surface;
    // A timeout costs one frame and counts as success for the caller. The empty canvas asks for a
    // new frame, while the other kinds log the loss.
    if (surface.is<gpu::SurfaceErrorCases::Timeout>()) {
      if (kind == kCanvas) spdlog::warn("dropped a frame: surface timed out");
      if (kind == kPlayback) spdlog::warn("dropped a prototype frame: surface timed out zoom={}", zoom);
      if (kind == kEmpty) request_redraw();
      return report;
    }
    if (surface.is<gpu::SurfaceErrorCases::Outdated>() || surface.is<gpu::SurfaceErrorCases::Lost>()) {
      if (!busy) {
        gpu_->reconfigure();
      } else {
        // Reconfiguring now would disturb the pending capture or export. `restore_capture_surface`
        // reads this flag and does the work later.
        surface_refresh_pending_ = true;
      }
      request_redraw();
      return report;
    }
    return std::unexpected(outcome.error());
  }
  // This increment is what tells `render_frame_timed` that a frame was drawn.
  frame_times_.frames += 1;
  frame_times_.last = *outcome;
  protocol::CaptureReport::finish_editor(report);
  // Logs the first frame and then every 120th, so 1, 120, 240. Empty canvas frames raise the same
  // counter, so when one of them lands on such a number, nothing is logged.
  if (kind == kCanvas && (frame_times_.frames == 1 || frame_times_.frames % 120 == 0)) {
    // `began` is the instant `draw_frame` took after building the panels, so this figure leaves
    // their cost out, unlike the time `render_frame_timed` measures.
    const auto cpu_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    const FrameStats& s = *outcome;
    spdlog::info(
        "canvas frame quads={} glyphs={} path_tris={} mesh_tris={} instances={} visited={} culled={} "
        "simplified={} cpu_us={} gpu_ms={} zoom={}",
        s.quads, s.glyphs, s.path_tris, s.mesh_tris, s.instances, s.visited, s.culled, s.simplified, cpu_us.count(),
        s.gpu_ms ? fmt::format("{}", *s.gpu_ms) : std::string("none"), zoom);
  }
  return report;
}

}  // namespace florn::renderer::window
