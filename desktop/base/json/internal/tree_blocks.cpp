#include "base/json/internal/tree_blocks.hpp"

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FLORN_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define FLORN_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define FLORN_POISON(at, bytes) ((void)(at), (void)(bytes))
#define FLORN_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace florn::json::internal {

namespace {

// Blocks are aligned to their size, so a container's block is found from
// its address alone. The C library serves an aligned 32 KiB from its heap;
// at 64 KiB the aligned request passes its threshold for mapping memory of
// its own, and every block became a mapping made and unmade with its tree.
constexpr std::size_t kBlockBytes = std::size_t{32} << 10;
constexpr std::size_t kLargest = kBlockBytes / 8;
constexpr std::size_t kGrain = 16;

// The block's head: how many of its containers are alive, plus a bias
// while a thread still cuts from it. The filling thread counts what it cuts
// without touching the head and takes the bias off, less its count, when it
// moves on; each free takes one off. Whoever brings it to zero frees it.
constexpr std::int64_t kFilling = std::int64_t{1} << 62;
struct alignas(64) Head {
  std::atomic<std::int64_t> live{kFilling};
};

std::atomic<std::size_t> blocks_alive{0};

std::size_t rounded(std::size_t bytes) { return (bytes + kGrain - 1) & ~(kGrain - 1); }

void drop(Head* head, std::int64_t count) noexcept {
  if (head->live.fetch_sub(count, std::memory_order_acq_rel) != count) return;
  head->~Head();
  FLORN_UNPOISON(head, kBlockBytes);
  ::operator delete(static_cast<void*>(head), std::align_val_t{kBlockBytes});
  blocks_alive.fetch_sub(1, std::memory_order_relaxed);
}

// The block a thread cuts from.
struct Filling {
  Head* head = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  std::int64_t cut = 0;

  void start() {
    void* block = ::operator new(kBlockBytes, std::align_val_t{kBlockBytes});
    blocks_alive.fetch_add(1, std::memory_order_relaxed);
    head = new (block) Head();
    next = static_cast<char*>(block) + sizeof(Head);
    end = static_cast<char*>(block) + kBlockBytes;
    cut = 0;
    FLORN_POISON(next, static_cast<std::size_t>(end - next));
  }
  void finish() noexcept {
    if (head != nullptr) drop(head, kFilling - cut);
    head = nullptr;
    next = end = nullptr;
  }
  ~Filling() { finish(); }
};

thread_local Filling filling;

}  // namespace

void* tree_allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > kLargest) return ::operator new(bytes);
  Filling& f = filling;
  const std::size_t taken = rounded(bytes);
  if (static_cast<std::size_t>(f.end - f.next) < taken) {
    f.finish();
    f.start();
  }
  void* at = f.next;
  f.next += taken;
  ++f.cut;
  FLORN_UNPOISON(at, bytes);
  return at;
}

void tree_deallocate(void* at, std::size_t bytes) noexcept {
  if (bytes == 0) bytes = 1;
  if (bytes > kLargest) {
    ::operator delete(at);
    return;
  }
  FLORN_POISON(at, bytes);
  drop(reinterpret_cast<Head*>(reinterpret_cast<std::uintptr_t>(at) & ~(kBlockBytes - 1)), 1);
}

std::size_t tree_blocks_alive() noexcept { return blocks_alive.load(std::memory_order_relaxed); }

}  // namespace florn::json::internal
