/*
 * Turns a click or drag into a pointer path that is a function of time. `PointerMotion::start`
 * fixes the end points and durations once, and `pointer_at` derives position and pressed state
 * from them for the instant it is given, so no state is advanced between calls.
 * `pointer_motion_length` adds up the same phases, so a phase changed in one must change in the
 * other.
 */
#include "renderer/canvas/canvas_chrome/agent_pointer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/hash/siphash.hpp"

namespace florn::renderer::canvas_chrome {

namespace agent_pointer_detail {

constexpr double hold = 0.055;
constexpr double tap = 0.12;
// Counted only in the motion's length: `pointer_at` has no branch for it, as the finished tap
// leaves the pointer on `final`.
constexpr double rest = 0.13;

// Cubic, fast first: u = 0.5 gives 1 - 0.125 = 0.875 of the way.
double ease_out(double u) {
  const double v = 1.0 - std::min(u, 1.0);
  return 1.0 - v * v * v;
}

base::Vec2 towards(base::Vec2 a, base::Vec2 b, double c) {
  return {static_cast<float>(a.x + (b.x - a.x) * c), static_cast<float>(a.y + (b.y - a.y) * c)};
}

float distance(base::Vec2 a, base::Vec2 b) { return base::Vec2{b.x - a.x, b.y - a.y}.length(); }

}  // namespace agent_pointer_detail

Seconds pointer_travel_time(float distance) {
  // Distance 100 takes 0.2 s; the upper bound is reached at 900. The lower bound keeps travel
  // above zero even for no distance, and `pointer_at` divides by it.
  return Seconds(std::clamp(0.09 + 0.011 * std::sqrt(static_cast<double>(distance)), 0.09, 0.42));
}

Seconds pointer_motion_length(const PointerMotion& motion) {
  namespace d = agent_pointer_detail;
  Seconds length = motion.travel + Seconds(d::tap + d::rest);
  if (motion.kind == PointerMotion::Kind::Drag) length += Seconds(d::hold) + motion.drag + Seconds(d::hold);
  return length;
}

PointerMotion PointerMotion::start(const PointerAction& action, base::Vec2 from,
                                   std::chrono::steady_clock::time_point now) {
  PointerMotion motion;
  motion.started_at = now;
  motion.from = from;
  if (const auto* click = std::get_if<PointerAction::Click>(&action.kind)) {
    motion.kind = Kind::Click;
    motion.target = click->at;
    motion.final = click->at;
  } else {
    const auto& drag = std::get<PointerAction::Drag>(action.kind);
    motion.kind = Kind::Drag;
    motion.target = drag.from;
    motion.drag_end = drag.to;
    motion.final = drag.to;
    // A drag that ends where it starts keeps a duration of zero.
    if (drag.from != drag.to) motion.drag = pointer_travel_time(agent_pointer_detail::distance(drag.from, drag.to));
  }
  motion.travel = pointer_travel_time(agent_pointer_detail::distance(from, motion.target));
  return motion;
}

PointerPlace pointer_at(const PointerMotion& motion, std::chrono::steady_clock::time_point now) {
  namespace d = agent_pointer_detail;
  if (motion.kind == PointerMotion::Kind::Idle) return {motion.final, false};
  // An instant before the start counts as the start.
  const double e = std::max(0.0, std::chrono::duration_cast<Seconds>(now - motion.started_at).count());
  const double travel = motion.travel.count();
  if (e < travel) return {d::towards(motion.from, motion.target, d::ease_out(e / travel)), false};
  double held = 0.0;
  if (motion.kind == PointerMotion::Kind::Drag) {
    const double g = e - travel;
    const double drag = motion.drag.count();
    if (g < d::hold) return {motion.target, true};
    // With a zero `drag` this test cannot pass once the hold is over, so the division is never by
    // zero.
    if (g < d::hold + drag) return {d::towards(motion.target, motion.drag_end, d::ease_out((g - d::hold) / drag)), true};
    held = d::hold + drag + d::hold;
    // The button is already up during this second hold.
    if (g < held) return {motion.drag_end, false};
  }
  const double k = std::clamp((e - travel - held) / d::tap, 0.0, 1.0);
  // A fading sideways wiggle, zero at k = 0 and k = 1 so the pointer doesn't jump; k = 0.25 gives
  // 0.75 * 1 * 1.4 = 1.05.
  const double w = (1.0 - k) * std::sin(2.0 * std::numbers::pi * k) * 1.4;
  return {{static_cast<float>(motion.final.x + w), static_cast<float>(motion.final.y - w / 2.0)}, false};
}

base::Vec2 pointer_click_point(base::Vec2 origin, base::Vec2 size, const base::Affine2& affine,
                               const domain::NodeId& node) {
  const std::uint64_t hash = base::siphash13(0, 0, node.bytes());
  const auto b0 = static_cast<float>(hash & 0xFF);
  const auto b1 = static_cast<float>((hash >> 8) & 0xFF);
  // Two hash bytes pick the spot, x within 0.54 to 0.62 of the width and y within 0.38 to 0.46 of
  // the height, before the transform is applied.
  const base::Vec2 local{origin.x + size.x * (0.54F + 0.08F * b0 / 255.0F),
                         origin.y + size.y * (0.38F + 0.08F * b1 / 255.0F)};
  return affine.transform_point(local);
}

void reset_presence(AgentPresence& presence, std::string caption) {
  presence.caption = caption.empty() ? std::nullopt : std::optional<std::string>(std::move(caption));
  presence.motion.kind = PointerMotion::Kind::Idle;
  // An idle motion reports `final`, so this keeps the pointer at its last place.
  presence.motion.final = presence.place;
  presence.queue.clear();
}

}  // namespace florn::renderer::canvas_chrome
