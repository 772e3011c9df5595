#pragma once
// `FrameTimes`: the editor's frame statistics as the control protocol's
// status reply reports them: frames presented, the GPU record of the last
// one, and the CPU time of recent frames with its nearest-rank 50th and
// 99th percentiles over a ring of the last 120. Start with `record`.

#include <cstdint>
#include <deque>

#include "renderer/core/gpu/frame_stats.hpp"

namespace florn::renderer::window {

struct FrameTimes {
  static constexpr std::size_t kRing = 120;

  std::uint64_t frames = 0;
  FrameStats last;
  double cpu_ms = 0.0;
  double cpu_p50_ms = 0.0;
  double cpu_p99_ms = 0.0;
  std::deque<double> ring;  // oldest first

  // Appends one frame's CPU milliseconds (the oldest drops past 120) and
  // recomputes the three figures.
  void record(double cpu);
};

// max(elapsed − presenting, 0) milliseconds; a clock that went backwards
// (negative elapsed) counts as 0 elapsed.
[[nodiscard]] double cpu_milliseconds(double elapsed_ms, double present_ms);

}  // namespace florn::renderer::window
