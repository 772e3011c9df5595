#include "infrastructure/raster/worker_allocator.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>

// The C library's own allocator, reached under its internal names so that
// the worker's malloc family can sit on top of it without recursion. Only
// the worker executable may use it as a whole heap: in a sanitized binary
// whose malloc is the sanitizer's, the C library's heap is never set up on
// the main thread, and threads first reaching it at once break its arena
// bookkeeping.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
}

namespace florn::infrastructure::raster_worker {

// --- mapped blocks ---------------------------------------------------------------

namespace {

// The block's length as mapped: whole 2 MiB; 0 when that does not fit.
std::size_t mapped_length(std::size_t size) {
  if (size > SIZE_MAX - (kMappedBlock - 1)) return 0;
  return (size + kMappedBlock - 1) / kMappedBlock * kMappedBlock;
}

// `length` bytes mapped on a 2 MiB boundary with `protection`, or null: a
// mapping 2 MiB longer, less what lies before the boundary and after the
// length.
void* map_on_boundary(std::size_t length, int protection, int flags) {
  if (length == 0 || length > SIZE_MAX - kMappedBlock) return nullptr;
  void* raw = ::mmap(nullptr, length + kMappedBlock, protection, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kMappedBlock - 1) & ~std::uintptr_t{kMappedBlock - 1};
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + length + kMappedBlock;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* map_block(std::size_t size) { return map_on_boundary(mapped_length(size), PROT_READ | PROT_WRITE, 0); }

void* remap_block(void* block, std::size_t old_size, std::size_t new_size) {
  const std::size_t old_length = mapped_length(old_size);
  const std::size_t new_length = mapped_length(new_size);
  if (new_length == 0) return nullptr;
  if (new_length == old_length) return block;
  auto* start = static_cast<std::uint8_t*>(block);
  if (new_length < old_length) {
    ::munmap(start + new_length, old_length - new_length);
    return block;
  }
  // Only advice: where huge pages are off or scarce the kernel uses small
  // ones (and where the kernel has none, no owner's advice split the
  // mapping either).
  ::madvise(block, old_length, MADV_HUGEPAGE);
  // In place where the range after the block is free; otherwise the
  // mapping moves onto a reserved range on a boundary, which it replaces.
  void* grown = ::mremap(block, old_length, new_length, 0);
  if (grown != MAP_FAILED) return grown;
  void* target = map_on_boundary(new_length, PROT_NONE, MAP_NORESERVE);
  if (target == nullptr) return nullptr;
  void* moved = ::mremap(block, old_length, new_length, MREMAP_MAYMOVE | MREMAP_FIXED, target);
  if (moved == MAP_FAILED) {
    ::munmap(target, new_length);
    return nullptr;
  }
  return moved;
}

void unmap_block(void* block, std::size_t size) {
  if (block != nullptr) ::munmap(block, mapped_length(size));
}

// --- the worker process's platform -------------------------------------------------

namespace {

bool is_mapped(std::size_t size) { return size >= kMappedBlock; }

void* platform_malloc(std::size_t size) { return is_mapped(size) ? map_block(size) : __libc_malloc(size); }

void* platform_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return is_mapped(count * size) ? map_block(count * size) : __libc_calloc(count, size);
}

void platform_free(void* block, std::size_t size) {
  if (is_mapped(size)) {
    unmap_block(block, size);
  } else {
    __libc_free(block);
  }
}

// A block that crosses between the two kinds is copied once. One that
// grows into a mapped block lies in huge pages as a whole, as one that
// grows within them does: advised before the copy first touches it, which
// would otherwise fault in its first MiB a small page at a time.
void* platform_realloc(void* block, std::size_t old_size, std::size_t new_size) {
  if (!is_mapped(old_size) && !is_mapped(new_size)) return __libc_realloc(block, new_size);
  if (is_mapped(old_size) && is_mapped(new_size)) return remap_block(block, old_size, new_size);
  void* moved = platform_malloc(new_size);
  if (moved == nullptr) return nullptr;
  if (is_mapped(new_size)) ::madvise(moved, mapped_length(new_size), MADV_HUGEPAGE);
  std::memcpy(moved, block, std::min(old_size, new_size));
  platform_free(block, old_size);
  return moved;
}

}  // namespace

constinit const BackingAllocator kPlatformAllocator = {platform_malloc, platform_calloc, platform_realloc,
                                                       platform_free};

// --- the budget ----------------------------------------------------------------------

namespace {

bool uses_plain_allocation(std::size_t size, std::size_t alignment) {
  return alignment <= 16 && alignment <= size;
}

// What an aligned block asks of the platform beyond its size: room for the
// alignment and for the platform block's address.
std::size_t aligned_slack(std::size_t alignment) { return std::max<std::size_t>(alignment, 8) + sizeof(void*); }

}  // namespace

// Aligned blocks are cut from a plain block with room for the alignment and
// for the plain block's address, kept in the word just before the aligned
// one. (The library's own aligned calls are not used: sanitizer runtimes
// take them over, and their blocks could not be freed here.)
void* WorkerAllocator::aligned_block(std::size_t size, std::size_t alignment) const {
  const std::size_t slack = aligned_slack(alignment);
  alignment = std::max<std::size_t>(alignment, 8);
  if (size > SIZE_MAX - slack) return nullptr;
  void* raw = backing_->malloc(size + slack);
  if (raw == nullptr) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  const std::uintptr_t aligned = (start + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
  reinterpret_cast<void**>(aligned)[-1] = raw;
  return reinterpret_cast<void*>(aligned);
}

void WorkerAllocator::free_block(void* block, std::size_t size, std::size_t alignment) const {
  if (block == nullptr) return;
  if (uses_plain_allocation(size, alignment)) {
    backing_->free(block, size);
  } else {
    backing_->free(static_cast<void**>(block)[-1], size + aligned_slack(alignment));
  }
}

// A compare-and-swap loop rather than subtract-then-undo: a failed
// reservation never makes `remaining` wrap, so a concurrent reservation can
// never see a budget that is not there.
bool WorkerAllocator::reserve(std::uint64_t amount) {
  std::uint64_t current = remaining_.load(std::memory_order_relaxed);
  do {
    if (current < amount) return false;
  } while (!remaining_.compare_exchange_weak(current, current - amount, std::memory_order_relaxed));
  return true;
}

void WorkerAllocator::give_back(std::uint64_t amount) {
  remaining_.fetch_add(amount, std::memory_order_relaxed);
}

void* WorkerAllocator::alloc(std::size_t size, std::size_t alignment) {
  if (alignment > kMaxAlignment || !reserve(size)) return nullptr;
  void* block = uses_plain_allocation(size, alignment) ? backing_->malloc(size) : aligned_block(size, alignment);
  if (block == nullptr) give_back(size);
  return block;
}

void* WorkerAllocator::alloc_zeroed(std::size_t size, std::size_t alignment) {
  if (alignment > kMaxAlignment || !reserve(size)) return nullptr;
  void* block = nullptr;
  if (uses_plain_allocation(size, alignment)) {
    block = backing_->calloc(1, size);
  } else {
    block = aligned_block(size, alignment);
    if (block != nullptr) std::memset(block, 0, size);
  }
  if (block == nullptr) give_back(size);
  return block;
}

void* WorkerAllocator::realloc(void* block, std::size_t old_size, std::size_t alignment,
                               std::size_t new_size) {
  if (alignment > kMaxAlignment) return nullptr;
  const bool grows = new_size > old_size;
  if (grows && !reserve(new_size - old_size)) return nullptr;

  void* resized = nullptr;
  if (uses_plain_allocation(new_size, alignment) && uses_plain_allocation(old_size, alignment)) {
    resized = backing_->realloc(block, old_size, new_size);
  } else {
    resized = uses_plain_allocation(new_size, alignment) ? backing_->malloc(new_size)
                                                         : aligned_block(new_size, alignment);
    if (resized != nullptr) {
      std::memcpy(resized, block, std::min(old_size, new_size));
      free_block(block, old_size, alignment);
    }
  }
  if (resized == nullptr) {
    if (grows) give_back(new_size - old_size);
    return nullptr;
  }
  if (!grows) give_back(old_size - new_size);
  return resized;
}

void WorkerAllocator::dealloc(void* block, std::size_t size, std::size_t alignment) {
  free_block(block, size, alignment);
  give_back(size);
}

bool WorkerAllocator::set_ceiling(std::uint64_t ceiling) {
  for (;;) {
    std::uint64_t current = ceiling_.load(std::memory_order_relaxed);
    if (ceiling >= current) {
      if (!ceiling_.compare_exchange_weak(current, ceiling, std::memory_order_relaxed)) continue;
      give_back(ceiling - current);
      return true;
    }
    if (!reserve(current - ceiling)) return false;
    if (ceiling_.compare_exchange_weak(current, ceiling, std::memory_order_relaxed)) return true;
    give_back(current - ceiling);  // lost the race: return the reservation, retry
  }
}

}  // namespace florn::infrastructure::raster_worker
