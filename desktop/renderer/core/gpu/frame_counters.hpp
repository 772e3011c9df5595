#pragma once
// Per-thread counters of the rendering thread: offscreen passes since the
// last mid-frame flush, flushes, waits and offscreen list renders. The
// frame entry points zero them; frame statistics read them.

#include <cstdint>

namespace florn::renderer {

struct FrameCounters {
  std::uint64_t passes_since_flush = 0;
  std::uint64_t passes_total = 0;
  std::uint64_t flushes = 0;
  std::uint64_t waits = 0;
  std::uint64_t offscreen_list_renders = 0;
  // Layers rendered and marked fresh, blur passes, and moved layers whose
  // texture was reused without rendering.
  std::uint64_t layer_renders = 0;
  std::uint64_t blur_passes = 0;
  std::uint64_t moved_target_reuses = 0;
  std::uint64_t shadow_masks_rendered = 0;
};

// The calling thread's counters.
FrameCounters& frame_counters();

}  // namespace florn::renderer
