#pragma once
// Readying fresh memory before it is written, for both ends of the raster
// worker's pipes: the kernel fills in the page table for a whole range in
// one call, which costs far less than a fault for every page on first
// touch.

#include <cstddef>
#include <cstdint>

namespace florn::infrastructure::raster_worker {

// Readies the whole pages inside [data, data + size) for writing; the
// partial pages at either end are left to their first touch. False when the
// kernel refuses (too old, or out of memory); nothing is lost then, the
// pages are simply faulted in when first written.
bool populate(std::uint8_t* data, std::size_t size);

}  // namespace florn::infrastructure::raster_worker
