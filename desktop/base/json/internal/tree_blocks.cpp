#include "base/json/internal/tree_blocks.hpp"

#include <atomic>
#include <cstdint>
#include <cstring>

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

// Blocks come from the C library's heap as they are: each container is
// preceded by the address of its block. Blocks aligned to their size would
// let the address be dropped, but the heap serves an aligned request by
// cutting it from one twice as large, and what it leaves around each block
// raised a large document's peak memory by two thirds. 64 KiB stays below
// the heap's threshold for mapping memory of its own (128 KiB), so blocks
// are reused from the heap rather than mapped and faulted in afresh.
constexpr std::size_t kBlockBytes = TreeFrees::kBlockBytes;
constexpr std::size_t kLargest = TreeFrees::kLargestInBlock;
constexpr std::size_t kGrain = 8;

// The block's head: how many of its containers are alive, plus a bias
// while a thread still cuts from it. The filling thread counts what it cuts
// without touching the head and takes the bias off, less its count, when it
// moves on; each free takes one off. Whoever brings it to zero frees it.
constexpr std::int64_t kFilling = std::int64_t{1} << 62;
struct alignas(16) Head {
  std::atomic<std::int64_t> live{kFilling};
};

// Before each container: its block.
constexpr std::size_t kBack = sizeof(Head*);

std::atomic<std::size_t> blocks_alive{0};

std::size_t rounded(std::size_t bytes) { return (bytes + kGrain - 1) & ~(kGrain - 1); }

void drop(Head* head, std::int64_t count) noexcept {
  if (head->live.fetch_sub(count, std::memory_order_acq_rel) != count) return;
  head->~Head();
  FLORN_UNPOISON(head, kBlockBytes);
  ::operator delete(static_cast<void*>(head));
  blocks_alive.fetch_sub(1, std::memory_order_relaxed);
}

// The block a thread cuts from.
struct Filling {
  Head* head = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  std::int64_t cut = 0;

  void start() {
    void* block = ::operator new(kBlockBytes);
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
  const std::size_t taken = kBack + rounded(bytes);
  if (static_cast<std::size_t>(f.end - f.next) < taken) {
    f.finish();
    f.start();
  }
  char* const at = f.next + kBack;
  FLORN_UNPOISON(f.next, kBack);
  std::memcpy(f.next, &f.head, kBack);
  FLORN_POISON(f.next, kBack);
  f.next += taken;
  ++f.cut;
  FLORN_UNPOISON(at, bytes);
  return at;
}

namespace {

// The block of storage of at most `kLargest` bytes that `tree_allocate`
// gave, marking the storage freed.
Head* block_of_freed(void* at, std::size_t bytes) noexcept {
  char* const back = static_cast<char*>(at) - kBack;
  FLORN_UNPOISON(back, kBack);
  Head* head = nullptr;
  std::memcpy(&head, back, kBack);
  FLORN_POISON(back, kBack + bytes);
  return head;
}

}  // namespace

void tree_deallocate(void* at, std::size_t bytes) noexcept {
  if (bytes == 0) bytes = 1;
  if (bytes > kLargest) {
    ::operator delete(at);
    return;
  }
  drop(block_of_freed(at, bytes), 1);
}

void TreeFrees::free_in_another_block(void* at, std::size_t bytes) noexcept {
  if (bytes == 0) bytes = 1;
  if (bytes > kLargest) {
    ::operator delete(at);
    return;
  }
  Head* const head = block_of_freed(at, bytes);
  flush();
  // The head lies at the block's start.
  block_ = reinterpret_cast<const char*>(head);
  count_ = 1;
}

#if defined(__SANITIZE_ADDRESS__)
void TreeFrees::forget(void* at, std::size_t bytes) noexcept {
  FLORN_POISON(static_cast<char*>(at) - kBack, kBack + bytes);
}
#endif

void TreeFrees::flush() noexcept {
  if (block_ != nullptr) drop(reinterpret_cast<Head*>(const_cast<char*>(block_)), count_);
  block_ = nullptr;
  count_ = 0;
}

std::size_t tree_blocks_alive() noexcept { return blocks_alive.load(std::memory_order_relaxed); }

}  // namespace florn::json::internal
