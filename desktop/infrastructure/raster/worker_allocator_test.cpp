/*
 * Checks a budgeted allocator and the functions that map, resize and unmap large blocks. Most
 * allocator tests run over tables of malloc-shaped functions that keep one live block count, and a
 * guard declared ahead of the allocator compares that count once the allocator is gone. A second
 * kind of table keeps a mutex-guarded map from address to size, so a resize or free told the wrong
 * size is recorded. The mapping tests call the functions directly, writing a byte pattern before
 * each resize and reading it back afterwards.
 */
#include "infrastructure/raster/worker_allocator.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace florn::infrastructure::raster_worker {
namespace FLORN_UNIT {

// The budget is tested over this binary's own malloc family (the
// sanitizer's in a sanitized build), counting the blocks it holds, so that
// one heap serves every thread and a block the allocator loses shows up.
// The C library's internal heap is the worker executable's alone; its tests
// run the real worker.
std::atomic<std::int64_t> g_live_blocks{0};

// Null passes through uncounted, and plain_free skips null too, so a refused request leaves the
// count balanced.
void* counted(void* block) {
  if (block != nullptr) g_live_blocks.fetch_add(1);
  return block;
}
void* plain_malloc(std::size_t size) { return counted(std::malloc(size)); }
void* plain_calloc(std::size_t count, std::size_t size) { return counted(std::calloc(count, size)); }
// The count stays as it is: a successful resize swaps one live block for another, and a failed one
// leaves the old block live.
void* plain_realloc(void* block, std::size_t, std::size_t size) { return std::realloc(block, size); }
void plain_free(void* block, std::size_t) {
  if (block != nullptr) g_live_blocks.fetch_sub(1);
  std::free(block);
}
constexpr BackingAllocator kPlain = {plain_malloc, plain_calloc, plain_realloc, plain_free};

// A platform that refuses every block of a mebibyte or more.
constexpr std::size_t kPlatformLimit = std::size_t{1} << 20;
void* small_malloc(std::size_t size) { return size < kPlatformLimit ? plain_malloc(size) : nullptr; }
void* small_calloc(std::size_t count, std::size_t size) {
  return count * size < kPlatformLimit ? plain_calloc(count, size) : nullptr;
}
// A refusal returns before the old block is touched, as a failing std::realloc would, so the
// caller still owns it.
void* small_realloc(void* block, std::size_t old_size, std::size_t size) {
  return size < kPlatformLimit ? plain_realloc(block, old_size, size) : nullptr;
}
// Blocks go back through plain_free, so the live count covers this table as well.
constexpr BackingAllocator kSmallPlatform = {small_malloc, small_calloc, small_realloc, plain_free};

// Declared first in a test: when the test ends the platform holds no block
// of the allocator's.
class NoBlockLeft {
 public:
  // The baseline is the count at this moment rather than zero, so a test is judged only by the
  // blocks it adds itself.
  NoBlockLeft() : before_(g_live_blocks.load()) {}
  // Locals are destroyed in reverse order, so a guard declared first runs after the allocator's
  // destructor. The check is an EXPECT because the fatal assertions return from the function and
  // cannot be used in a destructor.
  ~NoBlockLeft() { EXPECT_EQ(g_live_blocks.load(), before_) << "blocks left with the platform"; }
  NoBlockLeft(const NoBlockLeft&) = delete;
  NoBlockLeft& operator=(const NoBlockLeft&) = delete;

 private:
  std::int64_t before_;
};

TEST(WorkerAllocator, CountsBlocksAtTheirRequestedSize) {
  const NoBlockLeft platform;
  WorkerAllocator allocator(1000, kPlain);
  void* a = allocator.alloc(100, 8);
  void* b = allocator.alloc_zeroed(300, 16);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // 1000 - 100 - 300 = 600: neither alignment padding nor bookkeeping is charged to the budget.
  EXPECT_EQ(allocator.remaining(), 600u);
  EXPECT_EQ(std::memcmp(b, std::vector<char>(300, 0).data(), 300), 0);
  allocator.dealloc(a, 100, 8);
  allocator.dealloc(b, 300, 16);
  EXPECT_EQ(allocator.remaining(), 1000u);
  EXPECT_EQ(allocator.ceiling(), 1000u);
}

TEST(WorkerAllocator, RefusesPastTheCeilingAndStaysUsable) {
  const NoBlockLeft platform;
  WorkerAllocator allocator(1000, kPlain);
  void* all = allocator.alloc(1000, 1);
  ASSERT_NE(all, nullptr);
  // The first block took all 1000 bytes, so even a single byte is refused, and the refusals must
  // not move remaining below or above zero.
  EXPECT_EQ(allocator.alloc(1, 1), nullptr);
  EXPECT_EQ(allocator.alloc_zeroed(1, 1), nullptr);
  EXPECT_EQ(allocator.remaining(), 0u);
  allocator.dealloc(all, 1000, 1);
  // Nothing is in use here, so 1001 fails against the ceiling itself, one byte past it.
  EXPECT_EQ(allocator.alloc(1001, 1), nullptr);
  EXPECT_EQ(allocator.remaining(), 1000u);
}

TEST(WorkerAllocator, FreedAndAllocatedAgainNeverExhausts) {
  const NoBlockLeft platform;
  WorkerAllocator allocator(4096, kPlain);
  // Each round takes the entire budget, so a free that gave back even one byte too few would make
  // the next round fail.
  for (int i = 0; i < 10000; ++i) {
    void* block = allocator.alloc(4096, 16);
    ASSERT_NE(block, nullptr) << "round " << i;
    allocator.dealloc(block, 4096, 16);
  }
  EXPECT_EQ(allocator.remaining(), 4096u);
}

TEST(WorkerAllocator, FailedReallocLeavesBudgetAndBlockAlone) {
  // Refused by the budget, and refused by the platform under a ceiling that
  // would allow it.
  struct Case {
    const char* name;
    std::uint64_t ceiling;
    // A reference is enough because both tables are namespace constants that outlive the case
    // list.
    const BackingAllocator& backing;
    std::size_t new_size;
  };
  // With 64 bytes in use, 936 of 1000 remain, and growing to 1001 needs 937, so the first case
  // misses by one byte. The second asks for 2 MiB, which fits the 1 GiB ceiling but not the
  // platform's limit.
  const std::vector<Case> cases = {
      {"budget", 1000, kPlain, 1001},
      {"platform", std::uint64_t{1} << 30, kSmallPlatform, 2 * kPlatformLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NoBlockLeft platform;
    WorkerAllocator allocator(c.ceiling, c.backing);
    auto* block = static_cast<char*>(allocator.alloc(64, 16));
    ASSERT_NE(block, nullptr);
    std::memset(block, 'x', 64);
    const std::uint64_t before = allocator.remaining();
    EXPECT_EQ(allocator.realloc(block, 64, 16, c.new_size), nullptr);
    // Anything charged for the attempted growth has to be given back once the platform refuses.
    EXPECT_EQ(allocator.remaining(), before);
    // The old pointer stays valid after a failed resize, and it is still freed at its old size of
    // 64.
    EXPECT_EQ(std::string(block, 64), std::string(64, 'x'));
    allocator.dealloc(block, 64, 16);
    EXPECT_EQ(allocator.remaining(), c.ceiling);
  }
}

TEST(WorkerAllocator, ReallocMovesTheDifferenceAndKeepsContent) {
  // The backing functions take no alignment, so for 64 and 4096, beyond what malloc promises, the
  // allocator has to place the block itself and keep it placed across a resize.
  const std::vector<std::size_t> alignments = {1, 16, 64, 4096};
  for (const std::size_t alignment : alignments) {
    SCOPED_TRACE(alignment);
    const NoBlockLeft platform;
    WorkerAllocator allocator(100000, kPlain);
    auto* block = static_cast<char*>(allocator.alloc(100, alignment));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
    for (int i = 0; i < 100; ++i) block[i] = static_cast<char>(i);

    auto* grown = static_cast<char*>(allocator.realloc(block, 100, alignment, 5000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(grown) % alignment, 0u);
    // 100000 - 5000: only the new size counts, the old 100 bytes having been given back.
    EXPECT_EQ(allocator.remaining(), 95000u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(grown[i], static_cast<char>(i));

    auto* shrunk = static_cast<char*>(allocator.realloc(grown, 5000, alignment, 10));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(allocator.remaining(), 99990u);
    // Only the first 10 bytes can be compared, since the block now ends there.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(shrunk[i], static_cast<char>(i));
    allocator.dealloc(shrunk, 10, alignment);
    EXPECT_EQ(allocator.remaining(), 100000u);
  }
}

TEST(WorkerAllocator, StartsWithTheWholeBudget) {
  const WorkerAllocator allocator;
  EXPECT_EQ(allocator.ceiling(), WorkerAllocator::kBudget);
  EXPECT_EQ(allocator.remaining(), WorkerAllocator::kBudget);
}

TEST(WorkerAllocator, RefusesAlignmentsAboveTwoGibibytes) {
  const NoBlockLeft platform;
  WorkerAllocator allocator(WorkerAllocator::kBudget, kPlain);
  // 2 to the power 32 is a valid power of two but amounts to 4 GiB. The size is a mere 16 bytes,
  // so the refusal turns on the alignment, and it must cost no budget.
  EXPECT_EQ(allocator.alloc(16, std::size_t{1} << 32), nullptr);
  EXPECT_EQ(allocator.remaining(), WorkerAllocator::kBudget);
}

TEST(WorkerAllocator, CeilingMovesRemainingByTheDifference) {
  const NoBlockLeft platform;
  WorkerAllocator allocator(1000, kPlain);
  void* block = allocator.alloc(600, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(allocator.set_ceiling(1500));
  EXPECT_EQ(allocator.ceiling(), 1500u);
  // 600 bytes are in use throughout: 1500 - 600 = 900 here, and 700 - 600 = 100 after the ceiling
  // is lowered.
  EXPECT_EQ(allocator.remaining(), 900u);
  EXPECT_TRUE(allocator.set_ceiling(700));
  EXPECT_EQ(allocator.remaining(), 100u);
  // A ceiling one byte below the 600 in use is refused outright, leaving both figures as they
  // were.
  EXPECT_FALSE(allocator.set_ceiling(599)) << "more than that is in use";
  EXPECT_EQ(allocator.ceiling(), 700u);
  EXPECT_EQ(allocator.remaining(), 100u);
  EXPECT_TRUE(allocator.set_ceiling(700)) << "the same total changes nothing";
  allocator.dealloc(block, 600, 8);
  // The full budget is now the last accepted ceiling, not the 1000 given at construction.
  EXPECT_EQ(allocator.remaining(), 700u);
}

TEST(WorkerAllocator, ConcurrentUseNeverPassesTheCeiling) {
  constexpr std::uint64_t kCeiling = 64 * 1024;
  const NoBlockLeft platform;
  WorkerAllocator allocator(kCeiling, kPlain);
  std::atomic<std::uint64_t> in_use{0};
  std::atomic<std::uint64_t> most{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5000; ++i) {
        // Sizes run from 1024 to 9215. Each of the 8 threads holds one block at a time, so
        // together they can ask for up to 73720 bytes against a ceiling of 65536, and refusals can
        // happen.
        const std::size_t size = 1024 + ((t * 7919 + i * 104729) % 8192);
        void* block = allocator.alloc(size, 16);
        // A refusal under contention is a correct answer, so the round is simply skipped.
        if (block == nullptr) continue;
        // Added after the allocation and subtracted before the free, so the counter never shows
        // more than is really allocated. Subtracting after the free would let another thread reuse
        // the budget first and push the counter past the ceiling falsely.
        const std::uint64_t now = in_use.fetch_add(size) + size;
        std::uint64_t seen = most.load();
        // A failed exchange reloads seen, so the loop ends once the stored maximum is at least
        // now.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        in_use.fetch_sub(size);
        allocator.dealloc(block, size, 16);
      }
    });
  }
  // The totals below are final only after every thread has finished, and the threads use locals of
  // this test by reference.
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(most.load(), kCeiling);
  EXPECT_EQ(allocator.remaining(), kCeiling);
}

// --- sizes told to the platform ---------------------------------------------------
// A platform that remembers the size of every block it handed out and
// records each resize or free told another size.

std::mutex g_sized_mutex;
// Keyed by the address handed out; g_sized_mutex guards this map and the mismatch count.
std::map<void*, std::size_t> g_sized_blocks;
int g_size_mismatches = 0;

void* remember(void* block, std::size_t size) {
  if (block != nullptr) {
    const std::lock_guard lock(g_sized_mutex);
    g_sized_blocks[block] = size;
  }
  return block;
}
// An unknown address counts as a mismatch as well. A known one is erased even when the size is
// wrong, so one error is not counted again later.
void forget(void* block, std::size_t size) {
  const std::lock_guard lock(g_sized_mutex);
  const auto found = g_sized_blocks.find(block);
  if (found == g_sized_blocks.end() || found->second != size) ++g_size_mismatches;
  if (found != g_sized_blocks.end()) g_sized_blocks.erase(found);
}
void* sized_malloc(std::size_t size) { return remember(std::malloc(size), size); }
void* sized_calloc(std::size_t count, std::size_t size) { return remember(std::calloc(count, size), count * size); }
void* sized_realloc(void* block, std::size_t old_size, std::size_t size) {
  // The entry goes before std::realloc runs: once that frees the old address, another thread may
  // be given it and record it, and a later erase would drop the new entry.
  forget(block, old_size);
  void* resized = std::realloc(block, size);
  if (resized == nullptr) {
    // The old block survives a failed resize, so its entry is put back.
    remember(block, old_size);
    return nullptr;
  }
  return remember(resized, size);
}
void sized_free(void* block, std::size_t size) {
  if (block == nullptr) return;
  forget(block, size);
  std::free(block);
}
constexpr BackingAllocator kSized = {sized_malloc, sized_calloc, sized_realloc, sized_free};

TEST(WorkerAllocator, TellsThePlatformEachBlocksSize) {
  // Plain and aligned blocks, each allocated, grown, shrunk and freed.
  for (const std::size_t alignment : {std::size_t{1}, std::size_t{16}, std::size_t{64}, std::size_t{4096}}) {
    SCOPED_TRACE(alignment);
    // The requested sizes peak at 73000 bytes, far below 16 MiB, so the budget refuses none of the
    // steps.
    WorkerAllocator allocator(std::uint64_t{1} << 24, kSized);
    void* a = allocator.alloc(100, alignment);
    void* b = allocator.alloc_zeroed(3000, alignment);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a = allocator.realloc(a, 100, alignment, 70000);
    ASSERT_NE(a, nullptr);
    a = allocator.realloc(a, 70000, alignment, 40);
    ASSERT_NE(a, nullptr);
    allocator.dealloc(a, 40, alignment);
    allocator.dealloc(b, 3000, alignment);
    const std::lock_guard lock(g_sized_mutex);
    EXPECT_EQ(g_size_mismatches, 0);
    EXPECT_TRUE(g_sized_blocks.empty()) << "blocks left with the platform";
    // Cleared after each alignment, so that a failure under one is not reported again under the
    // next.
    g_size_mismatches = 0;
    g_sized_blocks.clear();
  }
}

// --- mapped blocks ----------------------------------------------------------------------

bool on_boundary(const void* block) { return reinterpret_cast<std::uintptr_t>(block) % kMappedBlock == 0; }

// Fills `size` bytes with a pattern that differs from page to page.
void fill(void* block, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(block);
  // Marks lie 4093 bytes apart, less than a 4096-byte page, so each whole page holds at least one.
  // The values count up from 1 (offset 0 holds 1, offset 4093 holds 2) and wrap at 256.
  for (std::size_t at = 0; at < size; at += 4093) bytes[at] = static_cast<std::uint8_t>(at / 4093 + 1);
  // The last byte gets its own mark to show that the end was kept. It needs a size of at least 1.
  bytes[size - 1] = 0xA5;
}
// Whether the first `size` bytes of a block filled over `filled` bytes
// still hold the pattern.
bool holds_fill(const void* block, std::size_t size, std::size_t filled) {
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  // Stops short of the last filled byte, which holds 0xA5 even where a stride lands on it.
  for (std::size_t at = 0; at < std::min(size, filled - 1); at += 4093) {
    if (bytes[at] != static_cast<std::uint8_t>(at / 4093 + 1)) return false;
  }
  // The closing mark is checked only if the prefix reaches it; after a shrink it is gone.
  return size < filled || bytes[filled - 1] == 0xA5;
}

TEST(MappedBlocks, StartOnABoundaryZeroFilled) {
  // An exact multiple of the boundary, one byte over it, and several multiples with a short tail.
  for (const std::size_t size : {kMappedBlock, kMappedBlock + 1, 5 * kMappedBlock + 16}) {
    SCOPED_TRACE(size);
    auto* block = static_cast<std::uint8_t*>(map_block(size));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(on_boundary(block));
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[size / 2], 0);
    EXPECT_EQ(block[size - 1], 0);
    fill(block, size);
    EXPECT_TRUE(holds_fill(block, size, size));
    unmap_block(block, size);
  }
}

TEST(MappedBlocks, GrowOnABoundaryKeepingTheirBytes) {
  // Grown wherever the kernel leaves room (in place when nothing follows
  // the block); with a mapping right after the block, which leaves it no
  // room but to move; and with its owner's advice on part of it, which
  // splits its mapping in two.
  enum class Around { Nothing, Neighbour, PartAdvised };
  const std::pair<Around, const char*> cases[] = {{Around::Nothing, "nothing placed after it"},
                                                  {Around::Neighbour, "a mapping right after it"},
                                                  {Around::PartAdvised, "advised in part"}};
  for (const auto& [around, name] : cases) {
    SCOPED_TRACE(name);
    // The size doubles in each of four rounds, so the block ends at 16 times this.
    std::size_t size = kMappedBlock + 100;
    void* block = map_block(size);
    ASSERT_NE(block, nullptr);
    fill(block, size);
    for (int round = 0; round < 4; ++round) {
      // Stays MAP_FAILED when no neighbour is placed or placing it fails, and the check that the
      // block moved is then skipped.
      void* neighbour = MAP_FAILED;
      if (around == Around::Neighbour) {
        // Rounded up to whole units of kMappedBlock: a block of kMappedBlock + 100 bytes puts its
        // neighbour at two units.
        const std::size_t length = (size + kMappedBlock - 1) / kMappedBlock * kMappedBlock;
        // MAP_FIXED_NOREPLACE makes the call fail where the address is taken, instead of silently
        // replacing what is mapped there.
        neighbour = ::mmap(static_cast<std::uint8_t*>(block) + length, 4096, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
      } else if (around == Around::PartAdvised) {
        ::madvise(block, (size + 4095) / 4096 * 4096, MADV_HUGEPAGE);
      }
      void* grown = remap_block(block, size, size * 2);
      // Removed before the assertion, which would leave the test and the mapping behind.
      if (neighbour != MAP_FAILED) ::munmap(neighbour, 4096);
      ASSERT_NE(grown, nullptr) << "round " << round;
      if (neighbour != MAP_FAILED) {
        EXPECT_NE(grown, block) << "round " << round;
      }
      EXPECT_TRUE(on_boundary(grown)) << "round " << round;
      EXPECT_TRUE(holds_fill(grown, size, size)) << "round " << round;
      block = grown;
      size *= 2;
      // Filled again over the doubled size, so the next round checks the new half too.
      fill(block, size);
    }
    void* shrunk = remap_block(block, size, kMappedBlock + 1);
    // Shrinking must keep the address, unlike growing, which may move the block.
    ASSERT_EQ(shrunk, block);
    EXPECT_TRUE(holds_fill(shrunk, kMappedBlock + 1, size)) << "the first bytes stay";
    // Unmapped at the size it was last given, not at the size it had grown to.
    unmap_block(shrunk, kMappedBlock + 1);
  }
}

TEST(MappedBlocks, RefuseSizesPastTheAddressSpace) {
  // Rounding this size up to a whole number of blocks would overflow, so it has to be refused
  // rather than wrapped to a small mapping.
  EXPECT_EQ(map_block(SIZE_MAX - 10), nullptr);
  void* block = map_block(kMappedBlock);
  ASSERT_NE(block, nullptr);
  // A failed resize leaves the old block with its owner, who still has to unmap it at the old
  // size.
  EXPECT_EQ(remap_block(block, kMappedBlock, SIZE_MAX - 10), nullptr);
  static_cast<std::uint8_t*>(block)[0] = 7;
  EXPECT_EQ(static_cast<std::uint8_t*>(block)[0], 7) << "the block stays usable";
  unmap_block(block, kMappedBlock);
}

}  // namespace
}  // namespace florn::infrastructure::raster_worker
