// The memory-pressure generation moves only forward, one step an event;
// once the freed heap is kept, what a thread frees stays resident for its
// next allocations, large blocks included, until the thread hands it back.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/memory/memory_pressure.hpp"

namespace florn::platform {
namespace FLORN_UNIT {

// Whether a thread of this process carries `name`.
bool has_thread(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm == name) return true;
  }
  return false;
}

// Runs first: the watcher starts once per process.
TEST(MemoryPressure, TheWatcherThreadWaitsOnThePressureTrigger) {
  const int probe = ::open("/proc/pressure/memory", O_RDWR | O_CLOEXEC);
  if (probe < 0) GTEST_SKIP() << "no pressure stall information here; the generation stays 0";
  ::close(probe);
  ensure_memory_pressure_watcher();
  bool seen = false;
  for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !seen && std::chrono::steady_clock::now() < give_up;) {
    seen = has_thread("florn-memwatch");
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(seen);
}

TEST(MemoryPressure, EachEventRaisesTheGenerationByOne) {
  disable_memory_pressure_watcher_for_testing();
  ensure_memory_pressure_watcher();
  ensure_memory_pressure_watcher();
  const std::uint64_t before = memory_pressure_generation();
  raise_memory_pressure();
  raise_memory_pressure();
  EXPECT_EQ(memory_pressure_generation(), before + 2);
}

// The address sanitizer's allocator stands in for the system's: what the
// system's keeps is seen only without it.
#if !defined(__SANITIZE_ADDRESS__)

// The process's resident bytes.
std::size_t resident() {
  std::size_t pages = 0;
  std::size_t resident_pages = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident_pages;
  return resident_pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Frees, on a thread of its own (so in an arena of its own), 16 MiB it
// allocated in blocks of 64 KiB and wrote to, as a rasteriser does for
// every pass. Answers how many more bytes are resident after; with
// `released` the thread then hands its heap's free end back, and `released`
// gets how many bytes that took from the resident ones.
std::size_t kept_after_a_thread(std::size_t* released = nullptr) {
  const std::size_t before = resident();
  std::size_t after = 0;
  std::size_t after_release = 0;
  std::thread([&] {
    std::vector<void*> blocks;
    // Made first, so that no block of its own lies between theirs.
    blocks.reserve(256);
    for (int i = 0; i < 256; ++i) {
      blocks.push_back(std::malloc(64 << 10));
      std::memset(blocks.back(), 1, 64 << 10);
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    after = resident();
    if (released != nullptr) {
      release_thread_heap();
      after_release = resident();
    }
  }).join();
  if (released != nullptr) *released = after > after_release ? after - after_release : 0;
  return after > before ? after - before : 0;
}

TEST(MemoryPressure, AKeptHeapHoldsWhatAThreadFreedForItsNextAllocations) {
  keep_freed_heap();
  keep_freed_heap();
  // Nearly all of it: a page or two of the heap's end may still go back.
  EXPECT_GE(kept_after_a_thread(), std::size_t{15} << 20);
}

// A worker done with a large job hands what its heap kept back; the heap
// is kept as before for the next job, and what the thread still holds
// stays as it was.
TEST(MemoryPressure, AThreadHandsBackWhatItsKeptHeapHoldsFreeAndKeepsItAfter) {
  keep_freed_heap();
  std::size_t released = 0;
  (void)kept_after_a_thread(&released);
  EXPECT_GE(released, std::size_t{15} << 20);
  EXPECT_GE(kept_after_a_thread(), std::size_t{15} << 20) << "the heap is kept again after the release";

  std::thread([] {
    constexpr std::size_t kHeld = std::size_t{4} << 20;
    auto* held = static_cast<unsigned char*>(std::malloc(kHeld));
    std::memset(held, 7, kHeld);
    void* freed = std::malloc(std::size_t{8} << 20);
    std::memset(freed, 1, std::size_t{8} << 20);
    std::free(freed);
    release_thread_heap();
    EXPECT_EQ(held[0], 7);
    EXPECT_EQ(held[kHeld - 1], 7);
    std::free(held);
  }).join();
}

// The minor page faults the calling thread has taken.
long thread_faults() {
  rusage used{};
  getrusage(RUSAGE_THREAD, &used);
  return used.ru_minflt;
}

// Writes `bytes` ones at `block`, kept even where the compiler sees the
// block freed unread.
void fill(void* block, std::size_t bytes) {
  std::memset(block, 1, bytes);
  asm volatile("" : : "g"(block) : "memory");
}

// In a child of this process, to which every page of the heap is new
// whatever this process did before (an inherited page is copied at its
// first write): writes a block of `bytes`, frees it, and takes and writes
// one of the same size again. The faults the second block's writes took.
long faults_writing_a_block_again(std::size_t bytes) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    void* first = std::malloc(bytes);
    fill(first, bytes);
    std::free(first);
    const long before = thread_faults();
    void* again = std::malloc(bytes);
    fill(again, bytes);
    const long faults = thread_faults() - before;
    (void)!::write(out[1], &faults, sizeof faults);
    ::_exit(0);
  }
  ::close(out[1]);
  long faults = -1;
  if (child < 0 || ::read(out[0], &faults, sizeof faults) != sizeof faults) faults = -1;
  ::close(out[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return faults;
}

// A block as large as a window's multisampled target (far above the 128 KiB
// the allocator maps on its own once a threshold is set): taken again from
// the heap, not mapped afresh and faulted in page by page.
TEST(MemoryPressure, AKeptHeapServesALargeBlockFreedAndTakenAgainFromResidentPages) {
  keep_freed_heap();
  constexpr std::size_t kBlock = std::size_t{24} << 20;
  const auto pages = static_cast<long>(kBlock / static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
  const long faults = faults_writing_a_block_again(kBlock);
  EXPECT_GE(faults, 0);
  // Against one a page when the block is mapped afresh.
  EXPECT_LT(faults, pages / 10);
}

#endif

}  // namespace FLORN_UNIT
}  // namespace florn::platform
