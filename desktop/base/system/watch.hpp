#pragma once

// A short watch before a sleep: looks for something expected within
// microseconds without sleeping, so that it finds the thread awake (waking a
// sleeping thread costs more here than the look), and gives way to any other
// thread runnable on this CPU between looks.

#include <sched.h>

#include <chrono>

namespace florn::base {

// Whether `seen()` held before `until` (steady clock); past instants look
// not at all.
template <typename Seen>
bool watch_until(std::chrono::steady_clock::time_point until, Seen seen) {
  while (std::chrono::steady_clock::now() < until) {
    if (seen()) return true;
    ::sched_yield();
  }
  return false;
}

}  // namespace florn::base
