#pragma once
// The whole pages of a block, for both ends of the raster worker's pipes:
// readying fresh memory before it is written (the kernel fills in the page
// table for a whole range in one call, which costs far less than a fault for
// every page on first touch), and handing pages to a pipe.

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

}  // namespace florn::infrastructure::raster_worker
