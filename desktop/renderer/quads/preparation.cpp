/*
 * Supplies unique preparation numbers from one atomic counter and rounds capacities up to powers
 * of two, so 5 becomes 8.
 */
#include "renderer/quads/preparation.hpp"

#include <atomic>
#include <bit>

namespace florn::renderer {

std::uint64_t next_preparation() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t grow_capacity(std::uint64_t n) { return std::bit_ceil(n == 0 ? std::uint64_t{1} : n); }

}  // namespace florn::renderer
