#pragma once
// What both ends of the raster worker's pipes share: the whole pages of a
// block, for readying fresh memory before it is written (the kernel fills in
// the page table for a whole range in one call, which costs far less than a
// fault for every page on first touch) and for handing pages to a pipe; and
// whether the two processes share one processor, which decides how much
// each end moves per call.

#include <cstddef>
#include <cstdint>

namespace florn::infrastructure::raster_worker {

// The whole pages inside [data, data + size), as offsets from `data`: from
// `begin` (the first page boundary, at most `size`) to `end` (the last, not
// below `begin`). `page` is the page size.
struct WholePages {
  std::size_t page;
  std::size_t begin;
  std::size_t end;
};
[[nodiscard]] WholePages whole_pages(const std::uint8_t* data, std::size_t size);

// Readies the whole pages inside [data, data + size) for writing; the
// partial pages at either end are left to their first touch. False when the
// kernel refuses (too old, or out of memory); nothing is lost then, the
// pages are simply faulted in when first written.
bool populate(std::uint8_t* data, std::size_t size);

// Whether this thread may run on more than one processor; true when that
// cannot be told. A process started from it inherits the answer.
//
// With several processors each end moves a quarter of a pipe per call, so
// that the other end, woken by each call that frees or fills room, drains
// or refills it while this one copies. On a single processor nothing runs
// meanwhile: every wake-up only switches to the other process and back, so
// there each end moves as much as the pipe holds, a quarter of the
// switches.
[[nodiscard]] bool on_several_cores();

}  // namespace florn::infrastructure::raster_worker
