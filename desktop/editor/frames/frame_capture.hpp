#pragma once
// `FrameCapture`: what the capture and export roads ask of the window's
// frame: one frame drawn into a capture target, and the highlight of what a
// served capture aimed at. `CanvasFrame` answers it.

#include <expected>
#include <optional>

#include "editor/control/activity.hpp"
#include "gpu/gpu.hpp"
#include "protocol/capture/capture_report.hpp"
#include "renderer/core/gpu/gpu_error.hpp"

namespace florn::renderer::window {

class FrameCapture {
 public:
  // A frame's outcome: what it drew, or the GPU's error.
  using FrameResult = std::expected<protocol::CaptureReport, GpuError>;

  // Draws one frame of the window into `capture` (the window's surface
  // when none).
  virtual void render_timed(FrameResult& report_out, const std::optional<gpu::Texture>& capture) = 0;
  // A served capture's highlight of what it aimed at.
  virtual void queue_target_highlight(FlashTarget target) = 0;

 protected:
  ~FrameCapture() = default;
};

}  // namespace florn::renderer::window
