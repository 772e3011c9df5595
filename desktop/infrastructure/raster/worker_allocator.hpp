#pragma once
// WorkerAllocator: the memory budget of the raster worker process. Every
// allocation reserves its size from `remaining` before the platform allocator
// is asked, so allocations running at once can never together pass the
// ceiling; releases give the size back. Lock-free: atomics only. The worker
// executable routes the whole malloc family through one instance.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace florn::infrastructure::raster_worker {

class WorkerAllocator {
 public:
  static constexpr std::uint64_t kBudget = 1073741824;  // 1 GiB
  static constexpr std::size_t kMaxAlignment = 2147483648u;

  constexpr WorkerAllocator() : WorkerAllocator(kBudget) {}
  explicit constexpr WorkerAllocator(std::uint64_t ceiling) : remaining_(ceiling), ceiling_(ceiling) {}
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

  std::atomic<std::uint64_t> remaining_;
  std::atomic<std::uint64_t> ceiling_;
};

}  // namespace florn::infrastructure::raster_worker
