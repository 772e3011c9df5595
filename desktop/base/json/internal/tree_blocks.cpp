#include "base/json/internal/tree_blocks.hpp"

#include <atomic>
#include <cstddef>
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
struct Large;
struct alignas(16) Head {
  std::atomic<std::int64_t> live{kFilling};
  // Of a tree's own blocks: the one filled before this one, and the
  // containers from the heap made while this one was filled.
  Head* earlier = nullptr;
  Large* large = nullptr;
};

// Before each container: its block.
constexpr std::size_t kBack = sizeof(Head*);

// Before each container from the heap: its place in the list of the block
// that was being filled for a tree with blocks of its own, else no block.
// The block comes last, where a block's container keeps its own.
struct Large {
  Large* previous;
  Large* next;
  Head* block;
};
static_assert(sizeof(Large) % 8 == 0 && offsetof(Large, block) + kBack == sizeof(Large));

std::atomic<std::size_t> blocks_alive{0};

std::size_t rounded(std::size_t bytes) { return (bytes + kGrain - 1) & ~(kGrain - 1); }

void free_block(Head* head) noexcept {
  head->~Head();
  FLORN_UNPOISON(head, kBlockBytes);
  ::operator delete(static_cast<void*>(head));
  blocks_alive.fetch_sub(1, std::memory_order_relaxed);
}

void drop(Head* head, std::int64_t count) noexcept {
  if (head->live.fetch_sub(count, std::memory_order_acq_rel) == count) free_block(head);
}

// The block a thread cuts from.
struct FillingState {
  Head* head = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  std::int64_t cut = 0;
  // While a tree is made in blocks of its own (OwnBlocks): the last of
  // them, which leads to the others.
  bool own = false;
  Head* own_last = nullptr;

  void start() {
    void* block = ::operator new(kBlockBytes);
    blocks_alive.fetch_add(1, std::memory_order_relaxed);
    head = new (block) Head();
    next = static_cast<char*>(block) + sizeof(Head);
    end = static_cast<char*>(block) + kBlockBytes;
    cut = 0;
    if (own) {
      head->earlier = own_last;
      own_last = head;
    }
    FLORN_POISON(next, static_cast<std::size_t>(end - next));
  }
  void finish() noexcept {
    // A tree's own block keeps the count of the chain.
    if (head != nullptr) drop(head, kFilling - cut - (own ? 1 : 0));
    head = nullptr;
    next = end = nullptr;
  }
};
struct Filling : FillingState {
  ~Filling() { finish(); }
};

thread_local Filling filling;
// The shared block, while an OwnBlocks lives.
thread_local FillingState set_aside;

// The block before the storage at `at`, as tree_allocate wrote it.
Head* block_before(const void* at) noexcept {
  const char* const back = static_cast<const char*>(at) - kBack;
  FLORN_UNPOISON(back, kBack);
  Head* head = nullptr;
  std::memcpy(&head, back, kBack);
  FLORN_POISON(back, kBack);
  return head;
}

void* allocate_large(std::size_t bytes) {
  auto* const large = static_cast<Large*>(::operator new(sizeof(Large) + bytes));
  *large = {nullptr, nullptr, nullptr};
  Filling& f = filling;
  if (f.own) {
    if (f.head == nullptr) f.start();
    large->block = f.head;
    large->next = f.head->large;
    if (large->next != nullptr) large->next->previous = large;
    f.head->large = large;
  }
  return large + 1;
}

// Only the thread that makes a tree frees a listed container: later, its
// blocks are dropped whole or let go, which unlists them first.
void free_large(void* at) noexcept {
  Large* const large = static_cast<Large*>(at) - 1;
  if (large->block != nullptr) {
    if (large->previous != nullptr) {
      large->previous->next = large->next;
    } else {
      large->block->large = large->next;
    }
    if (large->next != nullptr) large->next->previous = large->previous;
  }
  ::operator delete(static_cast<void*>(large));
}

}  // namespace

void* tree_allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > kLargest) return allocate_large(bytes);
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
    free_large(at);
    return;
  }
  drop(block_of_freed(at, bytes), 1);
}

void TreeFrees::free_in_another_block(void* at, std::size_t bytes) noexcept {
  if (bytes == 0) bytes = 1;
  if (bytes > kLargest) {
    free_large(at);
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

namespace {

// The block of a container of `bytes` at `at`: the one it was cut from,
// or for one from the heap, the one it is listed on.
Head* block_of(const void* at, std::size_t bytes) noexcept {
  if (bytes == 0) bytes = 1;
  if (bytes > kLargest) return (static_cast<const Large*>(at) - 1)->block;
  return block_before(at);
}

void drop_chain(Head* head) noexcept {
  while (head != nullptr) {
    Head* const earlier = head->earlier;
    for (Large* large = head->large; large != nullptr;) {
      Large* const next = large->next;
      ::operator delete(static_cast<void*>(large));
      large = next;
    }
    free_block(head);
    head = earlier;
  }
}

void let_go_chain(Head* head) noexcept {
  while (head != nullptr) {
    Head* const earlier = head->earlier;
    for (Large* large = head->large; large != nullptr; large = large->next) large->block = nullptr;
    head->large = nullptr;
    head->earlier = nullptr;
    drop(head, 1);
    head = earlier;
  }
}

}  // namespace

OwnBlocks::OwnBlocks() noexcept {
  set_aside = filling;
  static_cast<FillingState&>(filling) = FillingState{.own = true};
}

OwnBlocks::~OwnBlocks() {
  Head* const last = filling.own_last;
  filling.finish();
  static_cast<FillingState&>(filling) = set_aside;
  set_aside = {};
  if (!handed_) let_go_chain(last);
}

bool OwnBlocks::hand_to(const void* storage, std::size_t bytes) noexcept {
  handed_ = filling.own_last != nullptr && block_of(storage, bytes) == filling.own_last;
  return handed_;
}

void tree_drop_own_blocks(const void* storage, std::size_t bytes) noexcept { drop_chain(block_of(storage, bytes)); }

void tree_let_go_own_blocks(const void* storage, std::size_t bytes) noexcept {
  let_go_chain(block_of(storage, bytes));
}

std::size_t tree_blocks_alive() noexcept { return blocks_alive.load(std::memory_order_relaxed); }

}  // namespace florn::json::internal
