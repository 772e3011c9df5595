/*
 * Each thread gets its own counters, zero at its first call.
 */
#include "renderer/core/gpu/frame_counters.hpp"

namespace florn::renderer {

FrameCounters& frame_counters() {
  thread_local FrameCounters counters;
  return counters;
}

}  // namespace florn::renderer
