/*
 * Keeps at most one target, which is either pending with a due time or showing without one. Times
 * come in as arguments, so nothing here reads a clock. A timer check can only show, refresh or
 * drop the present target; a new one is taken up on a move alone. Each way of losing a target goes
 * through `drop`.
 */
#include "editor/tooltip/tooltip_state.hpp"

#include <limits>

namespace florn::renderer::window {

bool TooltipState::drop(std::uint64_t now_ms) {
  const bool was_showing = target_.has_value() && showing_;
  // A target still pending isn't recorded, so sweeping quickly over controls never earns the
  // immediate show.
  if (was_showing) recently_hidden_ = std::pair{now_ms, target_->id};
  showing_ = false;
  due_.reset();
  target_.reset();
  return was_showing;
}

bool TooltipState::clear(std::uint64_t now_ms) { return drop(now_ms); }

bool TooltipState::update(std::uint64_t now_ms, bool moved, bool suppressed,
                          const std::function<std::optional<ui::Target>()>& candidate) {
  if (!target_ && !moved) return false;
  if (suppressed) return drop(now_ms);
  std::optional<ui::Target> found = candidate();

  if (!moved) {
    if (!found || !target_ || found->id != target_->id || found->text != target_->text ||
        found->anchor != target_->anchor) {
      return drop(now_ms);
    }
    target_ = std::move(found);
    if (due_ && now_ms >= *due_) {
      due_.reset();
      showing_ = true;
      return true;
    }
    return false;
  }

  // The same control: label, legend and anchor may change, timing stays.
  if (found && target_ && found->id == target_->id) {
    target_ = std::move(found);
    return false;
  }
  // Must come before the neighbour test: going straight from a showing control to another records
  // this very moment, a gap of 0.
  const bool hid = drop(now_ms);
  if (!found) return hid;

  // Stops at the largest value instead of wrapping round to a due time in the past.
  const std::uint64_t due =
      now_ms > std::numeric_limits<std::uint64_t>::max() - kShowDelayMs ? std::numeric_limits<std::uint64_t>::max()
                                                                        : now_ms + kShowDelayMs;
  const bool neighbour = recently_hidden_ && recently_hidden_->second != found->id &&
                         (now_ms > recently_hidden_->first ? now_ms - recently_hidden_->first : 0) <= kNeighbourWindowMs;
  target_ = std::move(found);
  if (neighbour) {
    showing_ = true;
    return true;
  }
  due_ = due;
  return hid;
}

}  // namespace florn::renderer::window
