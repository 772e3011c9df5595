#pragma once
// `CanvasFrame`: the composition of one frame of the editor's main window.
// A frame keeps the screens current, advances the activity cursor and
// flash, builds the overlay layers (selection, gestures, handles, links,
// labels, gizmo, canvas controls, toast, floating band, pickers,
// tooltip), picks the GPU entry point and handles what the GPU reports (a
// dropped frame, a surface to reconfigure, a fatal error). It records what
// it drew in a capture report and keeps the frame times the status reply
// carries.
// Start with `render_timed`.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/asset_id.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/control/activity.hpp"
#include "editor/frames/frame_capture.hpp"
#include "editor/frames/frame_activity.hpp"
#include "editor/frames/frame_times.hpp"
#include "editor/frames/shown_frame.hpp"
#include "editor/input/gizmo_mode.hpp"
#include "editor/screens/screen.hpp"
#include "gpu/gpu.hpp"
#include "protocol/capture/capture_report.hpp"
#include "renderer/canvas/canvas_chrome/controls_overlay.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/core/gpu/frame_stats.hpp"
#include "renderer/core/gpu/gpu_error.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "shell/shell.hpp"

namespace florn::renderer {
class Gpu;
}
namespace florn::renderer::canvas_chrome {
struct PrototypeLink;
}
namespace florn::renderer::prototype {
class PrototypeScreenRender;
}
namespace florn::renderer::widgets::surface {
struct Surface;
}

namespace florn::renderer::window {

class CanvasInput;
class CanvasTools;
struct GizmoTarget;
struct TextEntry;

// The canvas input a frame's overlays show: the pointer, whether the canvas
// holds it, the hovered node, the held modifiers, the gizmo's mode; and the
// orbit camera of a 3D scene.
struct FrameInput {
  const CanvasInput& canvas;
  const std::optional<camera::Camera3d>& orbit;
};

// The screens a frame draws in place of the editor: which full-window
// screen is up and its chrome scene, the chooser over the welcome screen,
// and a prototype playing in this window.
class FrameScreens {
 public:
  // Onboarding is shown over whatever screen is up.
  [[nodiscard]] virtual bool onboarding_shown() const = 0;
  [[nodiscard]] virtual ScreenKind screen_kind() const = 0;
  // The onboarding band's chrome scene while it has one, else null.
  [[nodiscard]] virtual const domain::Scene* onboarding_scene() const = 0;
  // The chrome scene of the full-window screen up, else null.
  [[nodiscard]] virtual const domain::Scene* screen_scene() const = 0;
  // The chooser sheet over the welcome screen; null without one.
  [[nodiscard]] virtual const domain::Scene* welcome_chooser_scene() const = 0;
  // The prototype running in this window; null when none runs or the
  // Present window draws it.
  [[nodiscard]] virtual const prototype::PrototypeScreenRender* playing_here() const = 0;
  // The full-window screens' bands, rebuilt before a screen is drawn.
  virtual void rebuild_screen_bands() = 0;

 protected:
  ~FrameScreens() = default;
};

// The panels a frame draws over the canvas: brought up to date first, then
// their recorded bands and the open floating band; what they cover, the
// prototype mode they switch, and the control tooltip over everything.
class FramePanels {
 public:
  virtual void sync_panels() = 0;
  [[nodiscard]] virtual std::vector<BandView> recorded_bands(protocol::CaptureReport& report, float scale) const = 0;
  [[nodiscard]] virtual std::optional<selection::Overlay> floating_band(protocol::CaptureReport& report,
                                                                      const camera::Camera2d& view,
                                                                      float scale) const = 0;
  [[nodiscard]] virtual bool floating_open() const = 0;
  [[nodiscard]] virtual bool panels_cover(float x, float y) const = 0;
  [[nodiscard]] virtual bool prototype_mode() const = 0;
  // The tooltip follows the clock (the pointer has not moved).
  virtual void update_tooltip(std::uint64_t now_ms) = 0;
  [[nodiscard]] virtual selection::Overlay tooltip_overlay() const = 0;

 protected:
  ~FramePanels() = default;
};

// The canvas chrome a frame draws: the canvas controls' place and the
// prompt strip, whether a text field holds the keyboard, the toast (raised
// over an open conversation) and the comments.
class FrameChrome {
 public:
  [[nodiscard]] virtual canvas_chrome::ChromeLayout canvas_controls_layout() const = 0;
  [[nodiscard]] virtual canvas_chrome::PromptStripState prompt_strip_state(Instant now) const = 0;
  [[nodiscard]] virtual bool text_field_focused() const = 0;
  [[nodiscard]] virtual bool thread_open() const = 0;
  [[nodiscard]] virtual selection::Overlay toast_overlay(const camera::Camera2d& view,
                                                         const canvas_chrome::ChromeLayout& layout, bool raised,
                                                         const canvas_chrome::ChromePalette& palette,
                                                         const canvas_chrome::TextMeasure& measure) const = 0;
  // The comments widget rebuilt for this frame, then the comments under
  // the canvas controls and the open comment's popover over them.
  virtual void rebuild_comments() = 0;
  [[nodiscard]] virtual std::pair<selection::Overlay, selection::Overlay> comment_overlays(
      const camera::Camera2d& view) const = 0;

 protected:
  ~FrameChrome() = default;
};

// The pickers over the canvas: the colour picker with the image panel over
// it, then the font picker; a picker open gives its surface.
class FramePickers {
 public:
  [[nodiscard]] virtual selection::Overlay colour_picker_overlay(const camera::Camera2d& view) const = 0;
  [[nodiscard]] virtual const widgets::surface::Surface* colour_picker_surface() const = 0;
  [[nodiscard]] virtual selection::Overlay image_chooser_overlay(const camera::Camera2d& view) = 0;
  [[nodiscard]] virtual selection::Overlay font_picker_overlay(const camera::Camera2d& view) = 0;
  [[nodiscard]] virtual const widgets::surface::Surface* font_picker_surface() const = 0;

 protected:
  ~FramePickers() = default;
};

// What a frame shows of the edits in progress beside the tools' drags: the
// 3D gizmo's target and the text being typed into.
class FrameEdits {
 public:
  [[nodiscard]] virtual std::optional<GizmoTarget> gizmo_target(GizmoMode mode) const = 0;
  // Null while no text is typed into.
  [[nodiscard]] virtual const TextEntry* text_entry() const = 0;

 protected:
  ~FrameEdits() = default;
};

// The work a frame's drawing starts or waits on: the images the view draws
// loaded, a capture or export that holds the surface, the memory a replaced
// document's reading freed given back.
class FrameWork {
 public:
  [[nodiscard]] virtual bool capture_or_export_pending() const = 0;
  // An outdated surface is reconfigured once the capture or export ends.
  virtual void hold_surface_refresh() = 0;
  // Whether this is the first whole picture of a replaced document, and
  // whether images are still loading.
  [[nodiscard]] virtual bool first_frame_of_document() const = 0;
  [[nodiscard]] virtual bool images_loading() const = 0;
  // The memory the reading freed goes back unless `waiting`.
  virtual void release_heap_if_done(bool waiting) = 0;
  virtual void refresh_images() = 0;
  // Queues the images the view draws, then takes what came in.
  virtual void load_visible_images(std::set<domain::AssetId> visible) = 0;

 protected:
  ~FrameWork() = default;
};

// What a frame draws besides the document, by the role it plays there.
struct FrameAreas {
  FrameScreens& screens;
  FramePanels& panels;
  FrameChrome& chrome;
  FramePickers& pickers;
  // The marquee, the guides, the drags' outlines, the pen's path and the
  // points being edited.
  CanvasTools& tools;
  FrameEdits& edits;
  FrameWork& work;
};

class CanvasFrame final : public FrameCapture, public FrameActivity, public ShownFrame {
 public:
  // A frame's outcome: what it drew ("canvas-render"), or the GPU's error.
  using FrameResult = FrameCapture::FrameResult;

  CanvasFrame(EditorContext& context, std::unique_ptr<Gpu>& gpu, FrameAreas areas, FrameInput input,
              const Palette& theme, import::ImportedMeshes& meshes);
  CanvasFrame(const CanvasFrame&) = delete;
  CanvasFrame& operator=(const CanvasFrame&) = delete;

  // Draws one frame and updates the frame statistics; the frame's result
  // goes to `report_out`. `capture` (a screenshot's target) goes unchanged
  // to the GPU; without it the frame is presented on the window.
  void render_timed(FrameResult& report_out, const std::optional<gpu::Texture>& capture) override;
  // What a frame of `kind` (0 canvas, 1 playback, 2 empty) does with the
  // GPU's answer: a timed-out surface drops the frame, an outdated or lost
  // one is reconfigured (held while an export or capture is busy) and
  // redrawn, any other error is the frame's; a drawn frame is counted.
  [[nodiscard]] FrameResult settle(std::expected<FrameStats, GpuError> outcome, int kind, bool busy, float zoom,
                                   protocol::CaptureReport report, Instant began);

  // The frame's seven chrome colours from the theme palette.
  [[nodiscard]] canvas_chrome::ChromePalette chrome_palette() const;
  // The whole window as a view of its own: centred, unzoomed.
  [[nodiscard]] camera::Camera2d window_view() const override;
  // The prototype links of the open scene laid out as the canvas draws
  // them; empty outside prototype mode or without an open scene.
  [[nodiscard]] std::vector<canvas_chrome::PrototypeLink> shown_prototype_links() const override;
  // The chrome scene of the full-window screen on show (welcome,
  // onboarding or settings), else null.
  [[nodiscard]] const domain::Scene* full_window_scene() const;
  // Queues the control-target highlight over `target` and asks a redraw;
  // the frame shows it once the spacing between two highlights allows.
  void queue_target_highlight(FlashTarget target) override;

  [[nodiscard]] const FrameTimes& frame_times() const override { return frame_times_; }
  // What the control handling fills when someone else changes the document.
  [[nodiscard]] ActivityCursor& activity_cursor() override { return activity_cursor_; }
  void clear_activity_flash() override { activity_flash_ = ActivityFlash{}; }
  // The flash as a frame drawn at `now` moves it on.
  void advance_activity_flash(Instant now) { activity_flash_.advance(now); }
  [[nodiscard]] const ActivityFlash& activity_flash() const { return activity_flash_; }

 private:
  [[nodiscard]] FrameResult draw(const std::optional<gpu::Texture>& capture);
  [[nodiscard]] FrameResult draw_full_window(ScreenKind kind, const std::optional<gpu::Texture>& capture);
  [[nodiscard]] selection::OverlayStack canvas_overlays(const camera::Camera2d& view, Instant now,
                                                        protocol::CaptureReport& report);
  // The canvas overlay pieces of slot 0 after the selection.
  void canvas_gesture_overlays(selection::Overlay& slot, const camera::Camera2d& view);
  void editor_handle_overlays(selection::Overlay& slot, const camera::Camera2d& view);
  void request_redraw() { context_.redraw.request_redraw(); }

  EditorContext& context_;
  std::unique_ptr<Gpu>& gpu_;
  FrameAreas areas_;
  FrameInput input_;
  const Palette& theme_;
  import::ImportedMeshes& meshes_;
  // Drawn under a full-window screen.
  domain::Document surface_document_;
  FrameTimes frame_times_;
  ActivityCursor activity_cursor_;
  ActivityFlash activity_flash_;
};

}  // namespace florn::renderer::window
