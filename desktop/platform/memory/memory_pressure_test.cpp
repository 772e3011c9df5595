// The memory-pressure generation moves only forward, one step an event.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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

}  // namespace FLORN_UNIT
}  // namespace florn::platform
