#include "platform/memory/memory_pressure.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace florn::platform {

namespace {

std::atomic<std::uint64_t> generation{0};
std::atomic<bool> watcher_disabled{false};

// The end of each heap the allocator keeps once `keep_freed_heap` was called.
constexpr int kKeptHeapEnd = 64 << 20;
// Guards the allocator's trim threshold: set for good by `keep_freed_heap`,
// lowered for a moment by `release_thread_heap`.
std::mutex threshold_mutex;
bool keeping = false;

// The kernel's pressure-stall trigger: an event whenever tasks stalled on
// memory for 150 ms within a 2 s window (the smallest window unprivileged
// processes may ask for).
constexpr char kTrigger[] = "some 150000 2000000";

void watch(int fd) {
  pthread_setname_np(pthread_self(), "florn-memwatch");
  for (;;) {
    pollfd entry{fd, POLLPRI, 0};
    const int n = ::poll(&entry, 1, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (entry.revents & (POLLERR | POLLNVAL)) != 0) break;
    if ((entry.revents & POLLPRI) != 0) raise_memory_pressure();
  }
  ::close(fd);
}

}  // namespace

std::uint64_t memory_pressure_generation() { return generation.load(std::memory_order_acquire); }

void raise_memory_pressure() { generation.fetch_add(1, std::memory_order_acq_rel); }

void release_free_heap() {
  static std::atomic<bool> releasing{false};
  if (releasing.exchange(true)) return;
  try {
    std::thread([] {
      pthread_setname_np(pthread_self(), "florn-heaptrim");
      (void)::malloc_trim(0);
      releasing.store(false);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the memory stays with the allocator.
    releasing.store(false);
  }
}

void release_free_heap_now() { (void)::malloc_trim(0); }

void release_thread_heap() {
  std::lock_guard lock(threshold_mutex);
  // The allocator trims a thread's heap only when a block of at least
  // 64 KiB is freed there, and then only when its free end has reached the
  // trim threshold, which a kept heap's never does: with the threshold at 0
  // for the moment, a block taken and freed here trims this thread's heap
  // down to what it holds. Without a kept heap the allocator's own
  // threshold decides, as on any large free.
  constexpr std::size_t kTrimmingBlock = std::size_t{128} << 10;
  if (keeping) (void)::mallopt(M_TRIM_THRESHOLD, 0);
  void* block = std::malloc(kTrimmingBlock);
  // Seen by the compiler as used, so the pair is not left out.
  asm volatile("" : : "g"(block) : "memory");
  std::free(block);
  if (keeping) (void)::mallopt(M_TRIM_THRESHOLD, kKeptHeapEnd);
}

void keep_freed_heap() {
  std::lock_guard lock(threshold_mutex);
  if (std::exchange(keeping, true)) return;
  {
    (void)::mallopt(M_TRIM_THRESHOLD, kKeptHeapEnd);
    // Setting one threshold stops the allocator from raising the other as
    // it frees large blocks: left at 128 KiB, every larger block (a
    // texture's memory, a staging buffer, a decoded image) would be mapped
    // anew and handed back when freed, so it is set where the allocator's
    // own adjustment ends.
    (void)::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  }
}

void disable_memory_pressure_watcher_for_testing() { watcher_disabled.store(true); }

void ensure_memory_pressure_watcher() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (watcher_disabled.load()) return;
    const int fd = ::open("/proc/pressure/memory", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    if (::write(fd, kTrigger, std::strlen(kTrigger) + 1) < 0) {
      ::close(fd);
      return;
    }
    // Lives as long as the process; it only raises an atomic counter.
    std::thread(watch, fd).detach();
  });
}

}  // namespace florn::platform
