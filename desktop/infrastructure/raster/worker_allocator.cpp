#include "infrastructure/raster/worker_allocator.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

constinit const BackingAllocator kCLibraryAllocator = {__libc_malloc, __libc_calloc, __libc_realloc, __libc_free};

namespace {

bool uses_plain_allocation(std::size_t size, std::size_t alignment) {
  return alignment <= 16 && alignment <= size;
}

}  // namespace

// Aligned blocks are cut from a plain block with room for the alignment and
// for the plain block's address, kept in the word just before the aligned
// one. (The library's own aligned calls are not used: sanitizer runtimes
// take them over, and their blocks could not be freed here.)
void* WorkerAllocator::aligned_block(std::size_t size, std::size_t alignment) const {
  alignment = std::max<std::size_t>(alignment, 8);
  const std::size_t slack = alignment + sizeof(void*);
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
    backing_->free(block);
  } else {
    backing_->free(static_cast<void**>(block)[-1]);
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
    resized = backing_->realloc(block, new_size);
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
