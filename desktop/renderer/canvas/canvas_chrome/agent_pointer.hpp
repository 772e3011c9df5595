#pragma once
// The agent's pointer: when the agent or a control client clicks or drags
// on the canvas, a second pointer travels there, presses, drags, taps and
// rests. This holds the motion's timing, where the pointer is at an
// instant, where on a node it clicks, and the window's agent presence.
// Start with `pointer_at`.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <variant>

#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"

namespace florn::renderer::canvas_chrome {

using Seconds = std::chrono::duration<double>;

struct PointerAction {
  struct Click {
    base::Vec2 at;
    friend bool operator==(const Click&, const Click&) = default;
  };
  struct Drag {
    base::Vec2 from;
    base::Vec2 to;
    friend bool operator==(const Drag&, const Drag&) = default;
  };
  std::variant<Click, Drag> kind;

  friend bool operator==(const PointerAction&, const PointerAction&) = default;
};

struct PointerMotion {
  enum class Kind : std::uint8_t { Idle, Click, Drag };

  std::chrono::steady_clock::time_point started_at{};
  Seconds travel{0};
  Seconds drag{0};
  base::Vec2 from;
  Kind kind = Kind::Idle;
  base::Vec2 target;    // a drag's start
  base::Vec2 drag_end;  // a drag's end
  base::Vec2 final;     // where the pointer ends

  // The motion of `action` from the pointer's place `from`, starting `now`.
  [[nodiscard]] static PointerMotion start(const PointerAction& action, base::Vec2 from,
                                           std::chrono::steady_clock::time_point now);
};

struct PointerPlace {
  base::Vec2 position;
  bool pressed = false;
};

// The window's agent presence: caption, queued actions, the motion in
// progress and where the pointer last was.
struct AgentPresence {
  std::optional<std::string> caption;
  std::deque<PointerAction> queue;
  PointerMotion motion;
  base::Vec2 place;
};

// 0.09 + 0.011 × sqrt(distance) seconds, within [0.09, 0.42].
[[nodiscard]] Seconds pointer_travel_time(float distance);
// travel (+ 0.055 + drag + 0.055 for a drag) + 0.12 + 0.13 seconds.
[[nodiscard]] Seconds pointer_motion_length(const PointerMotion& motion);
[[nodiscard]] PointerPlace pointer_at(const PointerMotion& motion, std::chrono::steady_clock::time_point now);
// A fixed spot per node, slightly right of and above its box's centre.
[[nodiscard]] base::Vec2 pointer_click_point(base::Vec2 origin, base::Vec2 size, const base::Affine2& affine,
                                             const domain::NodeId& node);
// Sets the caption (empty: none), stops the motion, drops queued actions.
void reset_presence(AgentPresence& presence, std::string caption);

}  // namespace florn::renderer::canvas_chrome
