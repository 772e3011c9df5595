#include "base/shared/stamp.hpp"

#include <atomic>

namespace florn::base {
namespace {

// Only uniqueness matters, no other memory is published through it.
constinit std::atomic<std::uint64_t> stamp_counter{1};

}  // namespace

std::uint64_t next_stamp() { return stamp_counter.fetch_add(1, std::memory_order_relaxed); }

}  // namespace florn::base
