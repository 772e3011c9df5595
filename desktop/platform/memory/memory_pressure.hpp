#pragma once
// The process-wide memory-pressure generation: a counter raised on every
// memory-pressure warning of the system. Renderer caches load it once per
// frame and release what they may when it changed. Start with
// `ensure_memory_pressure_watcher`. Beside it, `release_free_heap` hands
// what the allocator holds free back to the system.

#include <cstdint>

namespace florn::platform {

// The current generation; readers need no lock.
std::uint64_t memory_pressure_generation();

// Starts watching the system's memory pressure, once per process (later
// calls do nothing). Where the kernel offers no pressure events nothing is
// watched and the generation only moves through `raise_memory_pressure`.
void ensure_memory_pressure_watcher();

// Raises the generation by one, as a pressure event does.
void raise_memory_pressure();

// Hands the memory the allocator holds free back to the system, in every
// thread's arena; what is allocated stays as it is. The walk of the free
// lists (tens of milliseconds with a few hundred MB held) runs on a thread
// of its own, so the caller does not wait; a call while one runs does
// nothing. Call it when a burst of work has ended, not every frame.
void release_free_heap();

// Keeps `ensure_memory_pressure_watcher` from starting the watcher, so that
// tests see only the events they raise. Call before the first watcher call.
void disable_memory_pressure_watcher_for_testing();

}  // namespace florn::platform
