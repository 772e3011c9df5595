// The memory-pressure generation moves only forward, one step an event.

#include <gtest/gtest.h>

#include "platform/memory/memory_pressure.hpp"

namespace florn::platform {
namespace FLORN_UNIT {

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
