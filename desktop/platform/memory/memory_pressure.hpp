#pragma once
// The process-wide memory-pressure generation: a counter raised on every
// memory-pressure warning of the system. Renderer caches load it once per
// frame and release what they may when it changed. Start with
// `ensure_memory_pressure_watcher`. Beside it, `release_free_heap` hands
// what the allocator holds free back to the system, `release_thread_heap`
// what the calling thread's own heap holds free at its end, and
// `keep_freed_heap` keeps the allocator from handing it back on its own.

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

// As `release_free_heap`, on the calling thread, which waits for the walk:
// for a caller that has just freed a few hundred MB and is about to go on
// with work the walk would hold up (it holds each heap while it walks it).
void release_free_heap_now();

// Hands back to the system what the calling thread's own heap holds free
// at its end, which `release_free_heap` leaves to the heap (a worker's
// buffers for a large job, freed when the job ended, lie there). Takes
// microseconds; for a thread whose burst of work has ended, as it goes to
// wait for the next. The main thread's heap goes back whole with
// `release_free_heap`.
void release_thread_heap();

// From now on the allocator keeps up to 64 MiB freed at the end of each of
// its heaps instead of handing it back to the system once 128 KiB lie there,
// and takes blocks up to 32 MiB from its heaps instead of mapping each on its
// own (both where it comes to on its own after its largest frees), so that
// memory freed and soon taken again is not faulted in anew each time. For the
// whole process, once it is called; later calls change nothing. What a
// thread's heap keeps at its end `release_free_heap` does not hand back.
void keep_freed_heap();

// Keeps `ensure_memory_pressure_watcher` from starting the watcher, so that
// tests see only the events they raise. Call before the first watcher call.
void disable_memory_pressure_watcher_for_testing();

}  // namespace florn::platform
