#pragma once
// `Thread`: the conversation band that opens above the omnibar once a prompt
// is sent. One block per agent turn (prompt, context names, output lines,
// tool approvals with their buttons, the outcome and Stop while it runs),
// stacked in a clipped panel that scrolls and pins itself to the newest
// output. The host hands it the turn list each frame (`rebuild`, cheap when
// nothing changed), lays it out with its text measure and carries out the
// intents of `key` and `pointer`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/layout/measure.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::thread {

// An approval's state as the band shows it.
enum class ApprovalState : std::uint8_t { Waiting = 0, Allowed = 1, Denied = 2, AlwaysAllowed = 3, TimedOut = 4 };

struct ThreadApproval {
  std::string id;
  std::string tool;
  std::string reason;
  ApprovalState state = ApprovalState::Waiting;
  friend bool operator==(const ThreadApproval&, const ThreadApproval&) = default;
};

enum class TurnOutcome : std::uint8_t { Running, Done, Stopped, Failed };

// One turn as the band shows it; `failure` is read only for `Failed`.
struct ThreadTurn {
  std::vector<ThreadApproval> approvals;
  std::string id;
  std::string title;
  std::vector<std::string> context;
  std::vector<std::string> lines;
  TurnOutcome outcome = TurnOutcome::Running;
  std::string failure;
  friend bool operator==(const ThreadTurn&, const ThreadTurn&) = default;
};

// "Context: " and the first two names joined by ", ", then " +" and the
// count of the others; empty for no names.
[[nodiscard]] std::string context_text(std::span<const std::string> names);

class Thread {
 public:
  static constexpr float kTop = 16.0F;
  static constexpr float kGap = 4.0F;
  static constexpr float kWaitingBlock = 102.0F;
  static constexpr float kAnsweredBlock = 90.0F;
  static constexpr float kBlockGap = 16.0F;
  static constexpr float kScrollStep = 16.0F;
  // The share of the window's height the panel may take.
  static constexpr float kMostHeight = 0.6F;

  // Nothing changes when the open flag, the turns (field by field) and the
  // theme equal the last call's: answers the pending layout flag. Otherwise
  // keeps a copy, pins the view to the end when it opened or the turns
  // changed, and answers true.
  bool rebuild(std::span<const ThreadTurn> turns, bool open, bool dark);
  // Builds and lays out the chrome scene when a rebuild or a scroll asked
  // for it; a closed view leaves the scene empty.
  void layout(domain::layout::Measure& measure);
  // Only while open: Escape dismisses; Up and Down scroll by 16 points;
  // other keys go to the surface's focus handling.
  std::vector<Intent> key(const KeyEvent& event);
  // Only while open: a press outside the panel dismisses; the wheel over it
  // scrolls; the rest goes to the surface (the buttons' intents).
  std::vector<Intent> pointer(const PointerEvent& event);

  [[nodiscard]] bool open() const { return open_; }
  [[nodiscard]] bool needs_layout() const { return needs_layout_; }
  [[nodiscard]] float viewport_height() const { return viewport_height_; }
  [[nodiscard]] float content_height() const { return content_height_; }
  [[nodiscard]] float scroll() const { return scroll_; }
  [[nodiscard]] bool scroll_changed() const { return scroll_changed_; }
  [[nodiscard]] const std::vector<ThreadTurn>& turns() const { return turns_; }

  // The panel's width and the window's height in points, set by the host;
  // a change lays the band out again.
  void set_width(float width);
  void set_window_height(float height);

  WindowSurface surface;

 private:
  [[nodiscard]] float max_scroll() const;
  void scroll_by(float delta);
  float build_turn(domain::layout::Measure& measure, const NodeId& content, std::size_t index, float y);

  std::vector<ThreadTurn> turns_;
  bool open_ = false;
  std::optional<bool> dark_;
  bool needs_layout_ = false;
  bool pin_to_end_ = false;
  float width_ = 480.0F;
  float window_height_ = 0.0F;
  float viewport_height_ = 0.0F;
  float content_height_ = 0.0F;
  float scroll_ = 0.0F;
  bool scroll_changed_ = false;
};

}  // namespace florn::ui::thread
