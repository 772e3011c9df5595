#pragma once
// `TooltipState`: when the control tooltip shows. A tooltip shows once the
// pointer has rested on a control for 500 ms, or at once when the pointer
// reaches another control at most 300 ms after a showing tooltip was
// hidden. The window finds the control under the pointer and whether
// tooltips are suppressed; this type keeps the timing.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "ui/widgets/tooltip.hpp"

namespace florn::renderer::window {

class TooltipState {
 public:
  static constexpr std::uint64_t kShowDelayMs = 500;
  static constexpr std::uint64_t kNeighbourWindowMs = 300;

  // The target whose tooltip is pending or showing.
  [[nodiscard]] const std::optional<ui::Target>& target() const { return target_; }
  [[nodiscard]] bool showing() const { return showing_; }
  // When a pending tooltip is due (ms on the panels' clock).
  [[nodiscard]] std::optional<std::uint64_t> due() const { return due_; }

  // Hides and forgets the tooltip; a showing one is remembered as recently
  // hidden. True when one was showing (the window needs a redraw).
  bool clear(std::uint64_t now_ms);

  // Re-evaluates the tooltip. `moved` is true when the pointer or the view
  // changed, false for a timer check. `candidate` finds the target under the
  // pointer; it is not called when nothing can change. True when the window
  // needs a redraw.
  bool update(std::uint64_t now_ms, bool moved, bool suppressed,
              const std::function<std::optional<ui::Target>()>& candidate);

  // Set while a mouse button is down.
  bool button_held = false;

 private:
  // Drops the current target, remembering it when it was showing; true when
  // it was showing.
  bool drop(std::uint64_t now_ms);

  std::optional<ui::Target> target_;
  bool showing_ = false;
  std::optional<std::uint64_t> due_;
  std::optional<std::pair<std::uint64_t, domain::NodeId>> recently_hidden_;
};

}  // namespace florn::renderer::window
