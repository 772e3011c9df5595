#pragma once
// `Outbox`: the window's queue of protocol events. At most one event per
// class waits ("sel" and "desel" share one); when events are taken, one
// equal to the last delivered of its class is dropped. Main thread only.

#include <vector>

#include "protocol/codec/event.hpp"

namespace florn::protocol {

class Outbox {
 public:
  // Replaces the pending event of the same class in place, else appends.
  void post(Event event);
  // The events to deliver now, in pending order; pending is empty after.
  // Theme packages are always delivered and never remembered.
  std::vector<Event> take();
  // Empties both lists, so the next event of every class is delivered.
  void reset();

 private:
  std::vector<Event> pending_;
  std::vector<Event> delivered_;
};

}  // namespace florn::protocol
