// One frame of the editor's main window: `render_timed` measures it, `draw`
// builds and presents it. A frame keeps the screens current, advances the
// activity cursor and flash, builds the overlay layers, picks the GPU entry
// point and handles what the GPU reports (a dropped frame, a surface to
// reconfigure, a fatal error). It records what it drew in a capture report
// and the frame times the status reply carries.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "domain/geometry/path_edit.hpp"
#include "editor/agent/text_entry.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/canvas_frame.hpp"
#include "editor/input/canvas_input.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/panels/chrome_palette.hpp"
#include "editor/frames/measurement_label.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/lifecycle/early_gpu.hpp"
#include "editor/path_edit/path_edit_geometry.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas/canvas_chrome/controls_overlay.hpp"
#include "renderer/canvas/canvas_chrome/prototype_links.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/canvas/widgets/surface/surface.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/interaction/gizmo/gizmo.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"
#include "renderer/interaction/selection/selection_overlay.hpp"

namespace florn::renderer::window {

namespace {

// Passed to `settle` as a plain int to tell it which path drew the frame. On a surface timeout
// kCanvas and kPlayback each log their own warning, while kEmpty asks for a redraw. The periodic
// stats line is written for kCanvas alone.
enum FrameKind : int { kCanvas = 0, kPlayback = 1, kEmpty = 2 };

// Milliseconds since the process-wide start instant, as a float clock.
double frame_clock_ms() {
  // Initialised on the first call, so the clock starts near zero then and counts up steadily. It
  // is a plain function without captures because `render_timed` hands it to the GPU as a callback.
  static const Instant start = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// An end before the start counts as zero rather than a negative time. Whole seconds and the
// leftover nanoseconds are converted apart and then added: 16.5 ms is 0 s plus 16,500,000 ns,
// which gives 0.0165 s and so 16.5.
double frame_elapsed_ms(Instant began, Instant ended) {
  if (ended < began) return 0.0;
  const auto d = ended - began;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(d - secs);
  return (static_cast<double>(secs.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0;
}

// The one text measurer this frame passes to the toast, link, label, activity and control
// overlays; the gizmo's label callback wraps it too.
float frame_measure_width(std::string_view text, std::string_view family, float size) {
  return canvas_chrome::measure_text(text, family, size);
}

// The surface kind and design size (points) of a full-window screen.
protocol::SurfaceKind screen_surface_kind(ScreenKind kind) {
  // There is no default case, so a compiler can warn when a ScreenKind is added. A value without a
  // case would run into `std::unreachable`, which is undefined behaviour, so a new kind needs its
  // own line here. None shares the welcome surface.
  switch (kind) {
    case ScreenKind::Onboarding:
      return protocol::SurfaceKind::Onboarding;
    case ScreenKind::Settings:
      return protocol::SurfaceKind::Settings;
    case ScreenKind::Welcome:
    case ScreenKind::None:
      return protocol::SurfaceKind::Welcome;
  }
  std::unreachable();
}

}  // namespace

// `gpu` is held by reference to the owner's pointer, so the GPU may appear or go away after
// construction. That is why the methods test `gpu_` on each frame instead of once here.
CanvasFrame::CanvasFrame(EditorContext& context, std::unique_ptr<Gpu>& gpu, FrameAreas areas, FrameInput input,
                         const Palette& theme, import::ImportedMeshes& meshes)
    : context_(context), gpu_(gpu), areas_(areas), input_(input), theme_(theme), meshes_(meshes),
      surface_document_(domain::Document::untitled()) {
  // The full-window screens are drawn against this private document, not the user's. It needs at
  // least one scene, because `draw_full_window` returns before drawing when the list is empty.
  surface_document_.add_scene(
      domain::Scene::new_with_root("Window surface", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
}

// ------------------------------------------------------------------ queries

canvas_chrome::ChromePalette CanvasFrame::chrome_palette() const { return chrome_palette_of(theme_); }

// Queuing alone would show nothing until something else caused a frame. The redraw starts the
// first one, and `draw` then keeps asking for more while the flash is active.
void CanvasFrame::queue_target_highlight(FlashTarget target) {
  activity_flash_.request(std::move(target));
  request_redraw();
}

// A camera for screens that are laid out in window pixels: centred on the window at zoom 1, one
// scene unit is one pixel and the origin is the top left corner. A 1440 by 900 surface gives the
// centre (720, 450).
camera::Camera2d CanvasFrame::window_view() const {
  base::Vec2 size = context_.view.camera.viewport;
  // The camera's viewport is the fallback; with a GPU the size its surface is configured to wins,
  // since that is what gets drawn into.
  if (gpu_) {
    size = {static_cast<float>(gpu_->configuration().width), static_cast<float>(gpu_->configuration().height)};
  }
  // A window with no area would give an empty viewport, so each side is kept at one pixel or more.
  size = {std::max(size.x, 1.0F), std::max(size.y, 1.0F)};
  return {{size.x / 2, size.y / 2}, size, 1.0F};
}

// Empty outside prototype mode, with no open scene, or when the open id is no longer in the
// document. The links are placed with the editor camera and the same controls layout that
// `canvas_overlays` draws them with, so both must change together.
std::vector<canvas_chrome::PrototypeLink> CanvasFrame::shown_prototype_links() const {
  if (!areas_.panels.prototype_mode() || !context_.session.open_scene()) return {};
  const domain::Scene* scene = context_.session.document().scene(*context_.session.open_scene());
  if (scene == nullptr) return {};
  return canvas_chrome::prototype_links(*scene, context_.view.camera, areas_.chrome.canvas_controls_layout(),
                                        canvas_chrome::measure_text);
}

// Onboarding is asked first, matching the precedence in `draw`. The result can be null, and the
// caller then adds no band for the screen.
const domain::Scene* CanvasFrame::full_window_scene() const {
  if (const domain::Scene* onboarding = areas_.screens.onboarding_scene()) return onboarding;
  return areas_.screens.screen_scene();
}

// ------------------------------------------------------------------- timing

void CanvasFrame::render_timed(FrameResult& report_out, const std::optional<gpu::Texture>& capture) {
  // The wait counter has to be cleared before `draw`, or the wait read afterwards would include
  // time from earlier frames.
  if (gpu_) {
    gpu_->set_drawable_clock(frame_clock_ms);
    gpu_->reset_drawable_wait();
  }
  const Instant began = std::chrono::steady_clock::now();
  // `settle` raises this counter once a frame has been drawn, so comparing it after `draw` tells a
  // finished frame from a dropped or failed one.
  const std::uint64_t frames_before = frame_times_.frames;
  report_out = draw(capture);
  if (!gpu_) return;
  // The first picture is up (the welcome screen's, most often): what the
  // renderer has not drawn with yet is built off this thread meanwhile.
  build_pipelines_ahead(gpu_->canvas_format());
  // Nothing new was counted: the frame was dropped, failed, or was a full-window screen, which
  // does not pass through `settle`. Such frames add no timing sample and do not trigger the heap
  // release below.
  if (frame_times_.frames == frames_before) return;
  // The first whole picture of a replaced document: the memory its reading
  // freed goes back.
  areas_.work.release_heap_if_done(areas_.work.first_frame_of_document() || areas_.work.images_loading());
  const double present = gpu_->drawable_wait();
  // The end time is read here, so the measured span also holds the pipeline call and the heap
  // release above, not just `draw`. The drawable wait goes along as a separate figure.
  frame_times_.record(cpu_milliseconds(frame_elapsed_ms(began, std::chrono::steady_clock::now()), present));
}

// -------------------------------------------------------------------- frame

CanvasFrame::FrameResult CanvasFrame::draw(const std::optional<gpu::Texture>& capture) {
  // 1. A full-window screen draws alone: onboarding, then settings, then welcome.
  if (areas_.screens.onboarding_shown() || areas_.screens.screen_kind() == ScreenKind::Onboarding)
    return draw_full_window(ScreenKind::Onboarding, capture);
  // Each full-window screen returns from here, so the panel sync, the activity animation and the
  // image loading further down do not run while one is up.
  if (areas_.screens.screen_kind() == ScreenKind::Settings) return draw_full_window(ScreenKind::Settings, capture);
  if (areas_.screens.screen_kind() == ScreenKind::Welcome) return draw_full_window(ScreenKind::Welcome, capture);

  // 2. The editor.
  protocol::CaptureReport report;
  report.source = "canvas-render";
  // The panels are synced before `recorded_bands` reads them below; the other way round, the frame
  // would show their state from before this sync.
  areas_.panels.sync_panels();
  areas_.panels.update_tooltip(panel_clock_ms_at(context_.clock.now()));
  // A running prototype is drawn here through the view it was fitted to,
  // the one its point triggers read; in present mode its own window
  // draws it and this one keeps the editor.
  const prototype::PrototypeScreenRender* playing = areas_.screens.playing_here();
  // Everything below uses this one view, the panels and toast as well as the GPU call, so the
  // overlays line up with the picture under them. For a running prototype its scale takes the
  // place of the editor's zoom.
  const camera::Camera2d view =
      playing != nullptr ? camera::Camera2d{playing->centre, playing->viewport, playing->scale} : context_.view.camera;
  // The panels, recorded once and drawn by one band pass; the one stack
  // the frame draws takes them over.
  const std::vector<BandView> band_views = areas_.panels.recorded_bands(report, static_cast<float>(context_.view.scale));
  selection::Overlay panels = render_bands(band_views, view, static_cast<float>(context_.view.scale));
  // Read once so that the cursor, the flash and the prompt strip agree on the moment being drawn.
  // `settle` also counts its cpu_us from here, which leaves the panel recording above out of that
  // figure.
  const Instant now = context_.clock.now();
  const domain::Scene* open = context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  activity_cursor_.advance(open, now);
  activity_flash_.advance(now);
  // Each animated frame asks for the next one. When the cursor has come to rest and the flash has
  // run out, the requests stop and the window can go idle.
  if (activity_cursor_.animating() || activity_flash_.active()) request_redraw();
  if (gpu_) gpu_->set_text_preview(std::nullopt);
  // Taken before drawing and passed to `settle`, which must not reconfigure the surface while a
  // capture or export is pending.
  const bool busy = areas_.work.capture_or_export_pending();
  const canvas_chrome::ChromePalette palette = chrome_palette();
  const canvas_chrome::ChromeLayout layout{view.viewport.x, view.viewport.y, static_cast<float>(context_.view.scale), 0.0F,
                                           0.0F};

  if (playing != nullptr) {
    areas_.work.refresh_images();
    if (!gpu_) return report;
    selection::OverlayStack stack;
    // Slot numbers mean the same here as in `canvas_overlays`: 3 for the panels, 5 for the toast,
    // 7 for the tooltip. Slot 6 stays empty, so no floating band is drawn over a running
    // prototype.
    stack.layers[5] = areas_.chrome.toast_overlay(view, layout, areas_.chrome.thread_open(), palette, frame_measure_width);
    stack.layers[3] = std::move(panels);
    stack.layers[7] = areas_.panels.tooltip_overlay();
    auto outcome =
        gpu_->render_playback_list(context_.session.document(), *playing->list, view, stack, meshes_, capture);
    return settle(std::move(outcome), kPlayback, busy, view.zoom, std::move(report), now);
  }
  // Reached when no scene is open or its id is not found in the document. The panels, the toast
  // and a floating band still show; with no scene there is no comment thread, hence the `false`
  // given to the toast.
  if (open == nullptr) {
    if (!gpu_) return report;
    selection::OverlayStack stack;
    stack.layers[5] = areas_.chrome.toast_overlay(view, layout, false, palette, frame_measure_width);
    stack.layers[3] = std::move(panels);
    if (auto floating = areas_.panels.floating_band(report, view, static_cast<float>(context_.view.scale))) {
      stack.layers[6].merge(std::move(*floating));
    }
    auto outcome = gpu_->render_empty_canvas(view, stack, capture);
    return settle(std::move(outcome), kEmpty, busy, view.zoom, std::move(report), now);
  }
  // Without a GPU the caller still gets the report, holding whatever the panel recording put in
  // it. The overlay work below is skipped.
  if (!gpu_) return report;
  // `comment_overlays` follows the rebuild so that it draws the comments as they stand now. It
  // returns two layers because part of them belongs with the panels and part above the controls.
  areas_.chrome.rebuild_comments();
  auto [comments_under, comments_over] = areas_.chrome.comment_overlays(view);
  // `canvas_overlays` fills each slot from 0 to 7 except 3. That one is left for the panels, which
  // were recorded earlier and are moved in on the next line.
  selection::OverlayStack stack = canvas_overlays(view, now, report);
  stack.layers[3].merge(std::move(panels));
  // The comments panel lies over the right panel, in its place; the open
  // comment's popover over the canvas controls, under the toast.
  stack.layers[3].merge(std::move(comments_under));
  // `canvas_overlays` has already put the toast in slot 5. The exchange lifts it out and leaves
  // the comment popover in its place, and merging the toast back afterwards puts it on top.
  // Merging the popover into the slot directly would reverse the two.
  selection::Overlay toast = std::exchange(stack.layers[5], std::move(comments_over));
  stack.layers[5].merge(std::move(toast));
  const bool flat = open->kind() != domain::SceneKind::ThreeD;
  const domain::Document& document = context_.session.document();
  std::expected<FrameStats, GpuError> outcome;
  if (!flat) {
    // A 3D scene without an orbit is drawn through a default camera. The gizmo in slot 2 needs an
    // orbit, so such a frame shows none.
    const camera::Camera3d camera3d = input_.orbit.value_or(camera::Camera3d{});
    outcome = gpu_->render_3d(document, *context_.session.open_scene(), camera3d, view, stack, meshes_, capture);
  } else {
    outcome = gpu_->render(document, *context_.session.open_scene(), view, std::move(stack), meshes_, capture);
  }
  // What this view draws is loaded now, whichever road (an open, an
  // adoption, a pan) brought it into view; a load in flight redraws on
  // its outcome. A 2D frame has just gathered the images its lists draw
  // (the kept picture's on a frame that reuses it): walking the scene
  // again for them would cost every frame a second collection of the view.
  const bool drawn = outcome.has_value();
  // `settle` also returns a report for a timed-out or lost surface, so its result cannot tell
  // whether a picture was made. The image loading below therefore goes by `drawn`, taken from the
  // GPU's own outcome.
  FrameResult result = settle(std::move(outcome), kCanvas, busy, view.zoom, std::move(report), now);
  if (drawn && flat) {
    areas_.work.load_visible_images(gpu_->needed_assets());
  } else if (drawn) {
    // The 3D path does not use the gathered list of needed assets, so its images are looked up by
    // a refresh instead.
    areas_.work.refresh_images();
  }
  return result;
}

// Runs apart from the editor path: it has its own report and camera, and returns an error from
// `draw_band_screen` as it is. It does not touch `frame_times_`, so `render_timed` records no
// sample for it.
CanvasFrame::FrameResult CanvasFrame::draw_full_window(ScreenKind kind, const std::optional<gpu::Texture>& capture) {
  protocol::CaptureReport report;
  report.source = "canvas-render";
  // Done before `full_window_scene` and the chooser scene are read below, so that the bands show
  // the screen's current state.
  areas_.screens.rebuild_screen_bands();
  areas_.panels.update_tooltip(panel_clock_ms_at(context_.clock.now()));
  const camera::Camera2d view = window_view();
  if (!gpu_) return report;
  const auto scale = static_cast<float>(context_.view.scale);
  // Settings take the whole window, the other screens a fixed 720 by 480 points. At scale 2 a
  // window of 2400 by 1600 pixels gives settings a design of 1200 by 800 points, while welcome
  // covers 1440 by 960 pixels.
  const base::Vec2 design = kind == ScreenKind::Settings ? base::Vec2{view.viewport.x / scale, view.viewport.y / scale}
                                                        : base::Vec2{720.0F, 480.0F};
  const float w = scale * design.x;
  const float h = scale * design.y;
  if (w > 0 && h > 0) report.surfaces.push_back({screen_surface_kind(kind), {0.0F, 0.0F, w, h}});
  gpu_->set_text_preview(std::nullopt);
  if (surface_document_.scenes().empty()) return report;
  // The welcome screen's opaque root fills its window: nothing of the grid
  // beneath it would show.
  const bool covered = kind == ScreenKind::Welcome && w >= view.viewport.x && h >= view.viewport.y;
  std::vector<BandView> bands;
  if (const domain::Scene* scene = full_window_scene()) bands.push_back({scene, {0.0F, 0.0F, design.x, design.y}});
  // The chooser sheet lies over the welcome screen, across the window.
  if (const domain::Scene* chooser = areas_.screens.welcome_chooser_scene()) {
    bands.push_back({chooser, {0.0F, 0.0F, view.viewport.x / scale, view.viewport.y / scale}});
  }
  // The text menu a secondary press opened on the screen's field, over it.
  selection::Overlay menu;
  // The menu needs both a focused field and an open floating band. Otherwise `menu` stays an empty
  // overlay and is passed on as such.
  if (areas_.chrome.text_field_focused() && areas_.panels.floating_open()) {
    if (auto floating = areas_.panels.floating_band(report, view, scale)) menu = std::move(*floating);
  }
  auto outcome = draw_band_screen(*gpu_, surface_document_, bands, view, scale, covered, meshes_, capture,
                                  std::move(menu));
  if (!outcome) return std::unexpected(outcome.error());
  return report;
}

// ---------------------------------------------------------------- overlays

selection::OverlayStack CanvasFrame::canvas_overlays(const camera::Camera2d& view, Instant now,
                                                      protocol::CaptureReport& report) {
  selection::OverlayStack stack;
  const domain::Scene* open = context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  const auto scale = static_cast<float>(context_.view.scale);
  const canvas_chrome::ChromePalette palette = chrome_palette();
  const canvas_chrome::ChromeLayout layout{view.viewport.x, view.viewport.y, scale, 0.0F, 0.0F};
  const selection::SelectionStyle style = selection::SelectionStyle::from_palette(theme_);
  const bool flat = open != nullptr && open->kind() == domain::SceneKind::TwoD;
  // Slot 0: hover, selection, gestures, measurements, guides, handles, the
  // prototype links, then the frame labels.
  if (flat) {
    const auto selected = [&](const domain::NodeId& node) { return std::ranges::find(context_.session.selection(), node) != context_.session.selection().end(); };
    // A hovered node that is also selected gets no hover outline, since the selection loop below
    // outlines it already.
    if (input_.canvas.hover() && input_.canvas.hover()->flat && !selected(input_.canvas.hover()->node)) {
      selection::Overlay outline = selection::overlay(*input_.canvas.hover()->flat, view, style, scale);
      outline.texts.clear();
      // The full selection overlay is built and then cut down: without texts and with the first
      // four quads at most, a hovered node gets a bare outline and none of the extra marks of a
      // selected one.
      if (outline.quads.size() > 4) outline.quads.resize(4);
      stack.layers[0].merge(std::move(outline));
    }
    // While a path is being edited the selection outlines are left out; `editor_handle_overlays`
    // draws the path's anchors and handles instead.
    if (!areas_.tools.path_edit().session()) {
      const domain::MaybeOwnedScene drawn = context_.session.document().drawn(*open, domain::Overrides{});
      // A group has no hit record of its own: it is outlined round what it holds.
      for (const domain::NodeId& node : context_.session.selection()) {
        if (auto h = hit_with_world_transform(*drawn, node)) {
          stack.layers[0].merge(selection::overlay(*h, view, style, scale));
        }
      }
    }
    canvas_gesture_overlays(stack.layers[0], view);
    editor_handle_overlays(stack.layers[0], view);
  }
  // The prototype links, where a press finds them.
  if (open != nullptr && areas_.panels.prototype_mode()) {
    stack.layers[0].merge(canvas_chrome::prototype_overlay(*open, view, areas_.chrome.canvas_controls_layout(), theme_.bytes,
                                                           std::nullopt, frame_measure_width));
  }
  if (open != nullptr) {
    // The label overlay is shared with a cache, so a copy is made for the merge to consume. Moving
    // from the cached one would leave it empty for later frames.
    stack.layers[0].merge(selection::Overlay(*canvas_chrome::cached_label_overlay(*open, view, layout, palette,
                                                                                   frame_measure_width)));
  }
  // Slot 1: the activity flash and cursor.
  ActivityFrame frame{open, view, scale, theme_, now, frame_measure_width};
  stack.layers[1] = activity_overlay(activity_flash_, activity_cursor_, frame);
  // Slot 2: the gizmo of a 3D selection.
  if (open != nullptr && open->kind() == domain::SceneKind::ThreeD && input_.orbit) {
    if (const std::optional<GizmoTarget> target = areas_.edits.gizmo_target(input_.canvas.gizmo_mode())) {
      // Rotate and scale are matched by name and every other mode falls through to move, so a new
      // GizmoMode would show the move gizmo until it is added here.
      const gizmo::Mode mode = input_.canvas.gizmo_mode() == GizmoMode::Rotate  ? gizmo::Rotate
                               : input_.canvas.gizmo_mode() == GizmoMode::Scale ? gizmo::Scale
                                                                 : gizmo::Move;
      const gizmo::Gizmo placed = gizmo::at(target->centre, target->axes, mode, *input_.orbit, scale);
      // The label's height is taken to be the font size and just its width is measured: text at
      // size 11 yields its width by 11.
      const selection::MeasureLabel mono = [](std::string_view text, float size) {
        return base::Vec2{frame_measure_width(text, "JetBrains Mono", size), size};
      };
      stack.layers[2] = gizmo::overlay(placed, *input_.orbit, view, gizmo::GizmoStyle::from_palette(theme_), mono);
    }
  }
  // Slot 4: the zoom control and the prompt strip, where their hit tests
  // find them; slot 5: the toast.
  stack.layers[4] = canvas_chrome::canvas_controls_overlay(areas_.chrome.canvas_controls_layout(), areas_.chrome.prompt_strip_state(now), palette,
                                                           view, frame_measure_width);
  stack.layers[5] = areas_.chrome.toast_overlay(view, layout, areas_.chrome.thread_open(), palette, frame_measure_width);
  // Slot 6: the open floating band.
  if (auto floating = areas_.panels.floating_band(report, view, scale)) stack.layers[6].merge(std::move(*floating));
  // A picker that draws anything is a surface of the capture: its box in pixels.
  const auto record_picker = [&](protocol::SurfaceKind kind, const widgets::surface::Surface& surface) {
    // Surfaces are placed in points and the report wants pixels. An origin of (100, 80) and a size
    // of 240 by 320 at scale 2 become (200, 160) and 480 by 640.
    report.surfaces.push_back({kind, {surface.origin.x * scale, surface.origin.y * scale, surface.size.x * scale,
                                      surface.size.y * scale}});
  };
  // Over it, the colour picker and its image panel.
  selection::Overlay colour = areas_.pickers.colour_picker_overlay(view);
  // The emptiness test has to come before the overlay is moved into slot 6 below. A picker that
  // has a surface but draws nothing is not reported.
  if (const widgets::surface::Surface* surface = areas_.pickers.colour_picker_surface(); !colour.empty() && surface) {
    record_picker(protocol::SurfaceKind::ColourPicker, *surface);
  }
  stack.layers[6].merge(std::move(colour));
  stack.layers[6].merge(areas_.pickers.image_chooser_overlay(view));
  // The font picker, unless the colour picker covers it.
  selection::Overlay font = areas_.pickers.font_picker_overlay(view);
  if (const widgets::surface::Surface* surface = areas_.pickers.font_picker_surface(); !font.empty() && surface) {
    record_picker(protocol::SurfaceKind::FontPicker, *surface);
  }
  stack.layers[6].merge(std::move(font));
  // Slot 7: the control tooltip.
  stack.layers[7] = areas_.panels.tooltip_overlay();
  return stack;
}

void CanvasFrame::canvas_gesture_overlays(selection::Overlay& slot, const camera::Camera2d& view) {
  const auto scale = static_cast<float>(context_.view.scale);
  const selection::SelectionStyle style = selection::SelectionStyle::from_palette(theme_);
  // The held modifiers travel with the style, which is how the snapping guides learn that Command
  // is down.
  const ToolOverlayStyle tool_style{view, style.outline, scale, input_.canvas.modifiers()};
  // The marquee being dragged out.
  areas_.tools.marquee().overlay(slot, tool_style);
  // Distances from the selection to the hovered node while Option is held.
  const bool option = (input_.canvas.modifiers() & shell::Modifier::alt) != 0;
  const base::Vec2 pixel = input_.canvas.pointer_pixel();
  // Pixels to points, with the scale kept at 0.1 or more so that a zero scale cannot divide. Pixel
  // 300 at scale 2 is point 150.
  const float points_x = pixel.x / std::max(scale, 0.1F);
  const float points_y = pixel.y / std::max(scale, 0.1F);
  // The top 48 points and whatever the panels cover do not count as canvas. A pointer at pixel y
  // 90 on a scale 2 display is at point 45, so no distances are shown.
  const bool over_canvas = points_y >= 48.0F && !areas_.panels.panels_cover(points_x, points_y);
  // Distances are shown for a resting pointer: a transform, a marquee or other canvas work
  // suppresses them, and so does hovering a node that is itself selected.
  if (option && !areas_.tools.transform().active() && !areas_.tools.marquee().active() && !input_.canvas.canvas_busy() && over_canvas && input_.canvas.hover() &&
      input_.canvas.hover()->flat && std::ranges::find(context_.session.selection(), input_.canvas.hover()->node) == context_.session.selection().end()) {
    const domain::Scene* open = context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
    std::optional<domain::Bounds> union_box;
    if (open != nullptr) {
      const domain::MaybeOwnedScene drawn = context_.session.document().drawn(*open, domain::Overrides{});
      for (const domain::NodeId& node : context_.session.selection()) {
        const std::optional<hit::Hit> h = hit::hit_for(*drawn, node);
        if (!h) continue;
        const hit::LocalBounds& l = h->bounds;
        // All four corners go through the node's transform, because a rotated node's extent cannot
        // be had from two of them. A 100 by 100 node turned 45 degrees spans about 141 each way.
        for (const base::Vec2 corner : {base::Vec2{l.x, l.y}, base::Vec2{l.x + l.width, l.y},
                                        base::Vec2{l.x, l.y + l.height}, base::Vec2{l.x + l.width, l.y + l.height}}) {
          const base::Vec2 p = h->transform.transform_point(corner);
          // The first corner seeds the box, so the origin does not creep into the union. If no
          // selected node has a hit the box stays unset and nothing is measured.
          if (!union_box) union_box = domain::Bounds{p.x, p.y, p.x, p.y};
          union_box = domain::Bounds{std::min(union_box->min_x, p.x), std::min(union_box->min_y, p.y),
                                     std::max(union_box->max_x, p.x), std::max(union_box->max_y, p.y)};
        }
      }
    }
    if (union_box) {
      const hit::Hit& hovered = *input_.canvas.hover()->flat;
      const hit::LocalBounds& l = hovered.bounds;
      std::optional<domain::Bounds> box;
      // The hovered node is boxed the same way, but from the hit stored with the hover rather than
      // a fresh lookup.
      for (const base::Vec2 corner : {base::Vec2{l.x, l.y}, base::Vec2{l.x + l.width, l.y},
                                      base::Vec2{l.x, l.y + l.height}, base::Vec2{l.x + l.width, l.y + l.height}}) {
        const base::Vec2 p = hovered.transform.transform_point(corner);
        if (!box) box = domain::Bounds{p.x, p.y, p.x, p.y};
        box = domain::Bounds{std::min(box->min_x, p.x), std::min(box->min_y, p.y), std::max(box->max_x, p.x),
                             std::max(box->max_y, p.y)};
      }
      const selection::MeasureLabel inter = measurement_label_size;
      slot.merge(selection::measurement_overlay(*union_box, *box, view, style, inter, scale));
    }
  }
  // The guides of a snapped move; Command hides them.
  areas_.tools.transform().overlay(slot, tool_style);
  areas_.tools.create().overlay(slot, tool_style);
  // The text being typed into: its selection and caret.
  const TextEntry* typing = areas_.edits.text_entry();
  // The text entry belongs to one scene, so its caret is drawn just while that scene is the open
  // one.
  if (typing != nullptr && context_.session.open_scene() && *context_.session.open_scene() == typing->scene) {
    if (const domain::Scene* open = context_.session.document().scene(*context_.session.open_scene())) {
      const domain::MaybeOwnedScene drawn = context_.session.document().drawn(*open, domain::Overrides{});
      // The text's position comes from the node's hit in the drawn scene, so the caret and the
      // highlight follow its transform. Without a hit neither is drawn.
      if (const std::optional<hit::Hit> placed = hit::hit_for(*drawn, typing->node)) {
        selection::Color highlight = style.outline;
        highlight[3] = 0.3F;
        std::vector<scene_draw::QuadDraw> quads =
            text_entry_quads(typing->session->picture(), placed->transform,
                             {placed->bounds.x, placed->bounds.y}, typing->scale, style.outline, highlight);
        for (scene_draw::QuadDraw& q : quads) slot.quads.push_back(q);
      }
    }
  }
}

// Three modes are tried in turn: the pen, mesh points, then path editing. The first two return
// once entered, so handles of two modes are not mixed in one frame.
void CanvasFrame::editor_handle_overlays(selection::Overlay& slot, const camera::Camera2d& view) {
  const auto scale = static_cast<float>(context_.view.scale);
  // Multiplying a size in points by `k` keeps handles equally large on screen at each zoom. At
  // scale 2 and zoom 4 it is 0.5: a 7 point square is 3.5 scene units, which is 14 pixels or 7
  // points again. It relies on a zoom above zero.
  const float k = scale / view.zoom;  // scene units per point
  const selection::Color select = selection::SelectionStyle::from_palette(theme_).outline;
  constexpr std::size_t kForeground = 35;  // the theme palette's foreground entry
  const auto& bytes = theme_.bytes;
  const selection::Color foreground = {colour_unit(bytes[kForeground]), colour_unit(bytes[kForeground + 1]),
                                       colour_unit(bytes[kForeground + 2]), 1.0F};
  // Sizes are in points and the centre in scene units. The axes are fixed, so handles stay upright
  // on rotated nodes. A radius of half the side makes a round dot, as with side 5 and radius 2.5.
  const auto square = [&](base::Vec2 centre, float side, float radius, const selection::Color& colour,
                          float width = 0.0F) {
    scene_draw::QuadDraw q;
    q.axes = {1.0F, 0.0F, 0.0F, 1.0F};
    q.place = {centre.x - side * k / 2, centre.y - side * k / 2, side * k, side * k};
    q.color = colour;
    q.radius = {radius * k, radius * k, radius * k, radius * k};
    q.stroke_width = width * k;
    slot.quads.push_back(q);
  };
  const auto line = [&](base::Vec2 from, base::Vec2 to, const selection::Color& colour) {
    const base::Vec2 d = to - from;
    const float length = d.length();
    // Written as a negated comparison so that a NaN length is dropped along with a zero one.
    if (!(length > 0.0F)) return;
    const float angle = std::atan2(d.y, d.x);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    scene_draw::QuadDraw q;
    // The quad is turned so that its width runs along the line, then shifted back by half its
    // thickness. A horizontal line from (10, 20) with `k` at 1 starts at (10, 19.5) and covers y
    // from 19.5 to 20.5.
    q.axes = {c, s, -s, c};
    // The line's centre runs along `from`–`to`, one point thick.
    q.place = {from.x + s * k / 2, from.y - c * k / 2, length, k};
    q.color = colour;
    slot.quads.push_back(q);
  };

  // The pen's path being drawn: its anchors, the handles of the curved ones
  // and the segment the next click adds, up to the pointer (where it snaps).
  if (areas_.tools.create().pen_in_progress()) {
    // Both this dereference and `drag.pen.back()` below rely on `pen_in_progress` meaning that a
    // drag exists and holds at least one point.
    const CreateDrag& drag = *areas_.tools.create().drag();
    for (const PenPoint& point : drag.pen) {
      // A zero handle marks a corner point, which has no handles to show. Otherwise the handle is
      // an offset mirrored about the anchor: (20, 0) at anchor (50, 50) gives tips at (70, 50) and
      // (30, 50).
      if (point.handle.x != 0.0F || point.handle.y != 0.0F) {
        for (const base::Vec2 tip : {point.anchor + point.handle, point.anchor - point.handle}) {
          line(point.anchor, tip, select);
          square(tip, 5.0F, 2.5F, select);
        }
      }
      square(point.anchor, 7.0F, 0.0F, select);
    }
    // No next segment is previewed while a handle is being pulled, as the pointer is then shaping
    // the last point. Otherwise the corner of `outline`, when there is one, takes precedence over
    // the raw pointer position.
    if (!drag.handle_drag) {
      const base::Vec2 to = drag.outline ? base::Vec2{drag.outline->min_x, drag.outline->min_y} : drag.current;
      line(drag.pen.back().anchor, to, select);
    }
    return;
  }
  if (areas_.tools.mesh_point().edit().on()) {
    const std::optional<path_edit::MeshEditTarget> target = areas_.tools.mesh_point_target();
    if (!target) return;
    const auto* mesh = std::get_if<domain::Paint::MeshGradient>(&target->paint.kind);
    if (mesh == nullptr) return;
    const domain::Bounds& box = target->box;
    for (std::size_t i = 0; i < mesh->points.size(); ++i) {
      // Mesh point positions are fractions of the target's box. A position x of 0.25 in a box from
      // 100 to 300 lands at 150, and the world transform is applied after that.
      const base::Vec2 local{box.min_x + mesh->points[i].position.x * (box.max_x - box.min_x),
                             box.min_y + mesh->points[i].position.y * (box.max_y - box.min_y)};
      // The stored index counts just while a drag is active; without the flag, a point dragged
      // earlier could stay highlighted.
      const bool dragged = areas_.tools.mesh_point().edit().drag_active && areas_.tools.mesh_point().edit().dragged == i;
      square(target->world.transform_point(local), 8.0F, 4.0F, dragged ? foreground : select, dragged ? 0.0F : 1.0F);
    }
    return;
  }
  if (areas_.tools.path_edit().session()) {
    const std::optional<path_edit::PathEditTarget> target = areas_.tools.path_edit_target();
    if (!target) return;
    const path_edit::PathEditSession& session = *areas_.tools.path_edit().session();
    for (const path_edit::PointRef& ref : path_edit::anchors(target->subpaths)) {
      const std::optional<base::Vec2> local = path_edit::anchor_position(target->subpaths, ref);
      if (!local) continue;
      const base::Vec2 anchor = target->world.transform_point(*local);
      const bool chosen = std::ranges::find(session.selected, ref) != session.selected.end();
      // Handles are shown for selected anchors alone. The subpath index is checked before it is
      // used, because the selection is kept apart from the target's subpaths.
      if (chosen && ref.subpath < target->subpaths.size()) {
        // These handle positions are full points in the path's own space, unlike the pen's
        // offsets, so each goes straight through the world transform.
        for (const domain::HandleEntry& handle : domain::path_edit::handles_at(target->subpaths[ref.subpath], ref.point)) {
          const base::Vec2 tip = target->world.transform_point(handle.position);
          line(anchor, tip, select);
          square(tip, 5.0F, 2.5F, select);
        }
      }
      square(anchor, 7.0F, 0.0F, chosen ? foreground : select);
    }
    if (session.pending) {
      if (std::holds_alternative<path_edit::PathEditPress::Marquee>(session.pending->kind)) {
        // The press is already in scene units while the pointer is in pixels and has to be
        // converted. Sorting the corners lets the drag go in any direction: a press at (40, 10)
        // and a pointer at (10, 30) give (10, 10) to (40, 30).
        const base::Vec2 a = session.pending->press_point;
        const base::Vec2 b = view.screen_to_scene(areas_.tools.pointer().pixel);
        const base::Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
        const base::Vec2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
        line({lo.x, lo.y}, {hi.x, lo.y}, select);
        line({hi.x, lo.y}, {hi.x, hi.y}, select);
        line({hi.x, hi.y}, {lo.x, hi.y}, select);
        line({lo.x, hi.y}, {lo.x, lo.y}, select);
      }
    }
    if (session.snapping && (input_.canvas.modifiers() & shell::Modifier::command) == 0) {
      slot.merge(selection::guides(*session.snapping, view, select, scale));
    }
  }
}

// ----------------------------------------------------------------- outcome

CanvasFrame::FrameResult CanvasFrame::settle(std::expected<FrameStats, GpuError> outcome, int kind, bool busy,
                                                     float zoom, protocol::CaptureReport report, Instant began) {
  // A failure to acquire the frame through a timeout or an outdated or lost surface is absorbed:
  // the caller gets the report and carries on. Every other error is returned to it.
  if (!outcome) {
    const auto* acquire = outcome.error().get_if<GpuErrorCases::AcquireFrame>();
    if (acquire == nullptr) return std::unexpected(outcome.error());
    const gpu::SurfaceError& surface = acquire->surface;
    if (surface.is<gpu::SurfaceErrorCases::Timeout>()) {
      if (kind == kCanvas) spdlog::warn("dropped a frame: surface timed out");
      if (kind == kPlayback) spdlog::warn("dropped a prototype frame: surface timed out zoom={}", zoom);
      if (kind == kEmpty) request_redraw();
      return report;
    }
    if (surface.is<gpu::SurfaceErrorCases::Outdated>() || surface.is<gpu::SurfaceErrorCases::Lost>()) {
      // Reconfiguring now could pull the surface from under a pending capture or export, so in
      // that case the refresh is held for later.
      if (!busy) {
        gpu_->reconfigure();
      } else {
        areas_.work.hold_surface_refresh();
      }
      // Nothing was shown this time, so another frame is needed whether the surface was rebuilt
      // now or held.
      request_redraw();
      return report;
    }
    return std::unexpected(outcome.error());
  }
  // Reached for a drawn frame alone. `render_timed` watches this counter, so it must not move on
  // the dropped and failed paths above.
  frame_times_.frames += 1;
  frame_times_.last = *outcome;
  protocol::CaptureReport::finish_editor(report);
  // Logs canvas frames 1, 120, 240 and so on. Playback and empty frames raise the same counter, so
  // a multiple of 120 that falls on one of those logs nothing.
  if (kind == kCanvas && (frame_times_.frames == 1 || frame_times_.frames % 120 == 0)) {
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
