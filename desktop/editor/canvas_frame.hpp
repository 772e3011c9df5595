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

#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/document/document.hpp"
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

namespace florn::renderer::window {

class AgentDesk;
class BandRoad;
class Bands;
class CanvasTools;
class CommentThreads;
class ControlTooltips;
class ExportDesk;
class FrameWaits;
class ImageDesk;
class CanvasInput;
class ImageImports;
class OnboardingScreen;
class Pickers;
class Screens;
class SelectionDesk;
class TextEntryDesk;
class UpkeepRoad;
class WidgetInput;
class WorkHub;
struct NodeHandle;

// The canvas input a frame's overlays show: the pointer, whether the canvas
// holds it, the hovered node, the held modifiers, the gizmo's mode; and the
// orbit camera of a 3D scene.
struct FrameInput {
  const CanvasInput& canvas;
  const std::optional<camera::Camera3d>& orbit;
};

// What a frame draws besides the document: the areas whose overlays and
// screens it composes.
struct FrameAreas {
  Screens& screens;
  Bands& bands;
  // The panels' upkeep, brought up to date before each editor frame.
  BandRoad& band_desk;
  CanvasTools& tools;
  ControlTooltips& tooltips;
  ImageDesk& images;
  Pickers& pickers;
  // The shared image panel lies over the pickers.
  ImageImports& image_imports;
  FrameWaits& waits;
  WorkHub& work;
  ExportDesk& exports;
  const canvas_chrome::Toast& toast;
  const AgentDesk& agent;
  CommentThreads& comments;
  const SelectionDesk& selection;
  const TextEntryDesk& text_entry;
  const OnboardingScreen& onboarding;
  // The canvas controls' placement, the prompt strip and the field a text
  // menu edits.
  const WidgetInput& widgets;
  // The full-window screens, rebuilt before a capture.
  UpkeepRoad& upkeep;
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
  [[nodiscard]] ActivityFlash& activity_flash() { return activity_flash_; }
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
