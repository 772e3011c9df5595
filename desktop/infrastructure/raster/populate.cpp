/*
 * Rounds a block inward to page boundaries, prefaults that range through madvise, and counts the
 * processors in the thread's affinity mask.
 */
#include "infrastructure/raster/populate.hpp"

#include <algorithm>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

namespace florn::infrastructure::raster_worker {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

// With 4096-byte pages, address 4196 and size 10000 give begin 3996 and end 8092; size 100 holds
// no whole page, so both are 100.
WholePages whole_pages(const std::uint8_t* data, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + size) & ~(page - 1);
  const std::size_t begin = std::min<std::size_t>(first - start, size);
  return {page, begin, last > first ? last - start : begin};
}

// The call also fails when the kernel's mask outgrows cpu_set_t, so failure means many processors.
bool on_several_cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return true;
  return CPU_COUNT(&allowed) > 1;
}

// True without a system call when no whole page fits.
bool populate(std::uint8_t* data, std::size_t size) {
  const WholePages pages = whole_pages(data, size);
  if (pages.end == pages.begin) return true;
  return ::madvise(data + pages.begin, pages.end - pages.begin, MADV_POPULATE_WRITE) == 0;
}

}  // namespace florn::infrastructure::raster_worker
