#pragma once
// `Outbox`: the window's queue of protocol events. At most one event per
// class waits ("sel" and "desel" share one); when events are taken, one
// equal to the last delivered of its class is dropped. Main thread only.

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "protocol/codec/event.hpp"

namespace florn::protocol {

class Outbox {
 public:
  // Replaces the pending event of the same class in place, else appends.
  // Answers the post's number, unique across every outbox of the process
  // (a window may stand a fresh outbox in for its own for one reply).
  std::uint64_t post(Event event);
  // Whether the post numbered `number` is still the last of its class since
  // the lists were last emptied: posting that event again changes nothing.
  [[nodiscard]] bool last_posted(const Event& like, std::uint64_t number) const;
  // Empties the event posted as `number` while it is pending and still the
  // last of its class, keeping its place for the next post of its class,
  // which is no longer a repeat of it. For a poster about to replace that
  // event: what the two share is the poster's own again.
  void vacate(const Event& like, std::uint64_t number);
  // The events to deliver now, in pending order; pending is empty after.
  // Theme packages are always delivered and never remembered.
  std::vector<Event> take();
  // The pending events in order, as a first `take` gives them, without
  // remembering any: for an outbox read once and dropped.
  [[nodiscard]] std::vector<Event> release() &&;
  // Empties both lists, so the next event of every class is delivered.
  void reset();

 private:
  std::vector<Event> pending_;
  std::vector<Event> delivered_;
  // The number of the last post of each class (0: none since the lists
  // were emptied), held in place so a post never allocates for it.
  std::array<std::uint64_t, std::variant_size_v<Event::Variant>> last_post_{};
};

}  // namespace florn::protocol
