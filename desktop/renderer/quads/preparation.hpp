#pragma once
// The process-wide preparation counter that the quad, path and clip passes
// draw their preparation numbers from.

#include <cstdint>

namespace florn::renderer {

// The next number, from 1; safe from any thread.
std::uint64_t next_preparation();

// The smallest power of two not below n (1 for 0).
std::uint64_t grow_capacity(std::uint64_t n);

}  // namespace florn::renderer
