#pragma once
// Storage for the vectors of value trees: arrays' elements and objects'
// members. A tree is made a container at a time and dropped whole, so its
// containers are cut one after another from blocks of 64 KiB each thread
// fills in turn, and a block goes back to the heap when the last container
// cut from it is freed, on whichever thread that happens. Making a
// container is then a pointer bump and freeing one a single count; the
// containers of a tree lie side by side in the order they were read.
//
// The price is the space a container keeps alive: a block stays as long as
// any container cut from it, so a small container kept long keeps its
// block's 64 KiB. Containers larger than an eighth of a block come from
// the heap as before, each after a record of its own (a tree with blocks
// of its own lists them on the block it was filling).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace florn::json::internal {

// `bytes` of storage aligned for any type of at most 8-byte alignment.
void* tree_allocate(std::size_t bytes);
// Storage `tree_allocate` gave for the same `bytes`; any thread may free it.
void tree_deallocate(void* at, std::size_t bytes) noexcept;
// The blocks taken from the heap and not yet given back, of every thread.
std::size_t tree_blocks_alive() noexcept;

// A tree read whole from a large text is cut from blocks of its own while
// one of these lives on the thread: then none of its blocks holds anything
// else, and as long as nothing was changed or taken out of the tree,
// dropping it frees those blocks at once, without visiting a container.
// Each such block keeps one more count than it has containers, so that no
// block of the chain goes while the tree may still be dropped at once;
// letting the blocks go takes that count off and makes them blocks like
// any other. One at a time on a thread.
class OwnBlocks {
 public:
  // The size of text from which a tree is worth blocks of its own.
  static constexpr std::size_t kFromBytes = std::size_t{64} << 10;

  OwnBlocks() noexcept;
  // The thread cuts from its shared block again; the blocks made here that
  // were not handed on are let go.
  ~OwnBlocks();
  OwnBlocks(const OwnBlocks&) = delete;
  OwnBlocks& operator=(const OwnBlocks&) = delete;

  // Hands the blocks on to the tree whose storage made last is the
  // `bytes` at `storage`, when that storage lies in (or was made while
  // filling) the last of them; the tree then drops or lets go of them
  // through it.
  bool hand_to(const void* storage, std::size_t bytes) noexcept;

 private:
  bool handed_ = false;
};
// The blocks handed to the tree whose last storage is the `bytes` at
// `storage`, freed with everything in them.
void tree_drop_own_blocks(const void* storage, std::size_t bytes) noexcept;
// The same blocks made ordinary: each goes when its last container does.
void tree_let_go_own_blocks(const void* storage, std::size_t bytes) noexcept;

// The frees of a tree dropped whole: its containers lie side by side, so
// those freed one after another mostly share a block, whose count is then
// taken down once for the run of them instead of once each. What is still
// counted here goes to its block at `flush` or at the end of the batch,
// which belongs to the one thread that frees through it.
class TreeFrees {
 public:
  TreeFrees() noexcept = default;
  ~TreeFrees() { flush(); }
  TreeFrees(const TreeFrees&) = delete;
  TreeFrees& operator=(const TreeFrees&) = delete;

  // As `tree_deallocate`. Storage within the block of the frees before is
  // counted without reading the block's address stored before it.
  void free(void* at, std::size_t bytes) noexcept {
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(at) - reinterpret_cast<std::uintptr_t>(block_);
    if (block_ != nullptr && bytes <= kLargestInBlock && offset < kBlockBytes) {
      ++count_;
      forget(at, bytes);
      return;
    }
    free_in_another_block(at, bytes);
  }
  void flush() noexcept;

  // The size of a block, and of the largest container cut from one.
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  static constexpr std::size_t kLargestInBlock = kBlockBytes / 8;

 private:
  void free_in_another_block(void* at, std::size_t bytes) noexcept;
  // Marks the freed storage, for the sanitizer's builds.
#if defined(__SANITIZE_ADDRESS__)
  static void forget(void* at, std::size_t bytes) noexcept;
#else
  static void forget(void*, std::size_t) noexcept {}
#endif

  // The block of the frees counted so far, and how many.
  const char* block_ = nullptr;
  std::int64_t count_ = 0;
};

// An entry made as a copy of the bytes of one at `from`, which is then
// forgotten rather than destroyed: how the reader moves the entries it
// gathered into their container (no value points into itself).
template <typename T>
struct RelocateFrom {
  const T* from;
};

template <typename T>
struct TreeAllocator {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using is_always_equal = std::true_type;

  TreeAllocator() noexcept = default;
  template <typename U>
  TreeAllocator(const TreeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= 8);
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(tree_allocate(n * sizeof(T)));
  }
  void deallocate(T* at, std::size_t n) noexcept { tree_deallocate(at, n * sizeof(T)); }
  // Entries made from anything else are constructed as usual.
  template <typename U>
  void construct(U* at, RelocateFrom<U> entry) noexcept {
    std::memcpy(static_cast<void*>(at), static_cast<const void*>(entry.from), sizeof(U));
  }

  template <typename U>
  friend bool operator==(const TreeAllocator&, const TreeAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace florn::json::internal
