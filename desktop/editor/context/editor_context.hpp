#pragma once
// `EditorContext`: what every area of the editor is handed at construction:
// the document session, the canvas view, the outbox, a way to ask for a
// redraw and the clock. References only; the window owns what they name and
// outlives every area that holds them.

#include <chrono>
#include <cstdint>
#include <optional>

namespace florn::protocol {
class Outbox;
}  // namespace florn::protocol

namespace florn::renderer::camera {
struct Camera2d;
}  // namespace florn::renderer::camera

namespace florn::renderer::window {

class DocumentSession;
struct DesignSize;

using Instant = std::chrono::steady_clock::time_point;

// The editor's clock: the steady clock, unless a test holds it at one
// instant so that deadlines computed from it can be checked exactly.
class EditorClock {
 public:
  [[nodiscard]] Instant now() const { return held_ ? *held_ : std::chrono::steady_clock::now(); }
  // None lets the steady clock run again.
  void hold_at(std::optional<Instant> instant) { held_ = instant; }

 private:
  std::optional<Instant> held_;
};

// Milliseconds since the process-wide start instant (set on first use); 0
// when the clock went backwards. The panels' clock.
std::uint64_t panel_clock_ms();
std::uint64_t panel_clock_ms_at(Instant now);

// Asks for the window that shows the editor to be drawn again.
class RedrawHandle {
 public:
  virtual void request_redraw() = 0;

 protected:
  ~RedrawHandle() = default;
};

// The canvas as the person sees it: its camera, its size in points and the
// display's scale factor.
struct CanvasView {
  camera::Camera2d& camera;
  DesignSize& viewport;
  double& scale;
};

struct EditorContext {
  DocumentSession& session;
  CanvasView view;
  protocol::Outbox& outbox;
  RedrawHandle& redraw;
  const EditorClock& clock;
};

}  // namespace florn::renderer::window
