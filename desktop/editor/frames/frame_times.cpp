/*
 * Derives the percentiles from a sorted copy of the recent CPU times, so the ring itself stays in
 * order of arrival and can drop its oldest from the front.
 */
#include "editor/frames/frame_times.hpp"

#include <algorithm>
#include <vector>

namespace florn::renderer::window {

namespace {

// Nearest percentile_rank, in integers: sorted[max(ceil(n × p / 100) − 1, 0)].
double percentile_rank(const std::vector<double>& sorted, std::size_t percent) {
  // `sorted` must not be empty, as index 0 is read even then; `record` appends before it asks.
  const std::size_t n = sorted.size();
  // Adding 99 rounds up: 120 samples at 99 % give 11979 / 100 = 119, so index 118.
  const std::size_t r = (n * percent + 99) / 100;
  return sorted[r == 0 ? 0 : r - 1];
}

}  // namespace

void FrameTimes::record(double cpu) {
  if (ring.size() >= kRing) ring.pop_front();
  ring.push_back(cpu);
  std::vector<double> sorted(ring.begin(), ring.end());
  std::ranges::sort(sorted);
  cpu_ms = cpu;
  cpu_p50_ms = percentile_rank(sorted, 50);
  cpu_p99_ms = percentile_rank(sorted, 99);
}

double cpu_milliseconds(double elapsed_ms, double present_ms) {
  return std::max(std::max(elapsed_ms, 0.0) - present_ms, 0.0);
}

}  // namespace florn::renderer::window
