#pragma once
// `FrameActivity`: what `RequestDispatcher` asks of the window's frame: the
// client's activity cursor and flash it draws, the highlight of what a
// request aimed at and the frame times the status reports. `CanvasFrame`
// answers it.

#include "editor/control/activity.hpp"
#include "editor/frames/frame_times.hpp"

namespace florn::renderer::window {

class FrameActivity {
 public:
  [[nodiscard]] virtual ActivityCursor& activity_cursor() = 0;
  // Ends the flash of the last activity at once.
  virtual void clear_activity_flash() = 0;
  // A served request's highlight of what it aimed at.
  virtual void queue_target_highlight(FlashTarget target) = 0;
  [[nodiscard]] virtual const FrameTimes& frame_times() const = 0;

 protected:
  ~FrameActivity() = default;
};

}  // namespace florn::renderer::window
