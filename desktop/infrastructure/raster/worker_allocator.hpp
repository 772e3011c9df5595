#pragma once
// WorkerAllocator: the memory budget of the raster worker process. Every
// allocation reserves its size from `remaining` before the platform allocator
// is asked, so allocations running at once can never together pass the
// ceiling; releases give the size back. Lock-free: atomics only. The worker
// executable routes the whole malloc family through one instance, backed by
// kPlatformAllocator; tests back theirs with the plain malloc family (or one
// of their own), so that a sanitized test binary never mixes the C
// library's heap with the sanitizer's.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace florn::infrastructure::raster_worker {

// The platform allocator under the budget: the malloc family's four calls,
// told each block's size when it is resized or freed (the size it was
// allocated or last resized with). Sizes reach it only after they were
// reserved from the budget.
struct BackingAllocator {
  void* (*malloc)(std::size_t size);
  void* (*calloc)(std::size_t count, std::size_t size);
  void* (*realloc)(void* block, std::size_t old_size, std::size_t new_size);
  void (*free)(void* block, std::size_t size);
};

// The worker process's platform: blocks of kMappedBlock bytes and more are
// mapped blocks (below), smaller ones come from the C library's allocator
// under its internal names, which stay the C library's own when the
// executable replaces malloc and friends.
extern const BackingAllocator kPlatformAllocator;

// Blocks of 2 MiB and more, each a mapping of its own that starts on a
// 2 MiB boundary and is a whole number of 2 MiB long, so that huge pages
// can back all of it (far fewer faults than small pages). Advising them is
// left to their owners, except that a block which grows lies in huge pages
// as a whole (also one that grows from the C library's heap into a mapped
// block, before its bytes are copied): its whole mapping is advised first, which also joins again
// the parts an owner's advice on part of it split off, so that it grows as
// one mapping, in place or moved to another boundary, which carries its
// huge pages over whole. (A block the C library maps lies wherever the
// kernel puts it, and each move puts part of it back in small pages.)
inline constexpr std::size_t kMappedBlock = std::size_t{2} << 20;
// A zero-filled block of at least `size` bytes on a 2 MiB boundary, or
// null when the kernel refuses.
[[nodiscard]] void* map_block(std::size_t size);
// The block of `old_size` bytes resized to `new_size`, its first
// min(old, new) bytes kept, still on a 2 MiB boundary; null when the kernel
// refuses, the block then untouched.
[[nodiscard]] void* remap_block(void* block, std::size_t old_size, std::size_t new_size);
// Unmaps a block of `size` bytes.
void unmap_block(void* block, std::size_t size);

class WorkerAllocator {
 public:
  static constexpr std::uint64_t kBudget = 1073741824;  // 1 GiB
  static constexpr std::size_t kMaxAlignment = 2147483648u;

  constexpr WorkerAllocator() : WorkerAllocator(kBudget) {}
  explicit constexpr WorkerAllocator(std::uint64_t ceiling, const BackingAllocator& backing = kPlatformAllocator)
      : remaining_(ceiling), ceiling_(ceiling), backing_(&backing) {}
  WorkerAllocator(const WorkerAllocator&) = delete;
  WorkerAllocator& operator=(const WorkerAllocator&) = delete;

  std::uint64_t remaining() const { return remaining_.load(std::memory_order_relaxed); }
  std::uint64_t ceiling() const { return ceiling_.load(std::memory_order_relaxed); }

  // A block of at least `size` bytes aligned to `alignment` (a power of
  // two), or null when the budget or the platform refuses. Alignments above
  // 2 GiB are refused like an exhausted budget.
  void* alloc(std::size_t size, std::size_t alignment);
  // As alloc, every byte zero.
  void* alloc_zeroed(std::size_t size, std::size_t alignment);
  // Resizes a block of `old_size`, keeping min(old, new) bytes. On null the
  // old block is untouched, still owned by the caller, and the budget is as
  // it was.
  void* realloc(void* block, std::size_t old_size, std::size_t alignment, std::size_t new_size);
  // Frees a block allocated with this size and alignment and gives the size
  // back.
  void dealloc(void* block, std::size_t size, std::size_t alignment);
  // Moves the total to `ceiling`. Lowering it refuses (changing nothing)
  // when more than the new total is in use.
  bool set_ceiling(std::uint64_t ceiling);

 private:
  bool reserve(std::uint64_t amount);
  void give_back(std::uint64_t amount);
  void* aligned_block(std::size_t size, std::size_t alignment) const;
  void free_block(void* block, std::size_t size, std::size_t alignment) const;

  std::atomic<std::uint64_t> remaining_;
  std::atomic<std::uint64_t> ceiling_;
  const BackingAllocator* backing_;
};

}  // namespace florn::infrastructure::raster_worker
