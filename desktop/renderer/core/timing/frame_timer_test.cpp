// GPU frame timing on lavapipe: only "1" turns it on, the first frames have
// no figure, a frame whose predecessor's readback is pending skips its copy.

#include "renderer/core/timing/frame_timer.hpp"

#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

class FrameTimerTest : public gpu::testing::GpuTest {};

TEST_F(FrameTimerTest, OnlyExactlyOneTurnsTimingOn) {
  for (const std::optional<std::string_view> setting :
       {std::optional<std::string_view>{}, std::optional<std::string_view>{"true"},
        std::optional<std::string_view>{"01"}, std::optional<std::string_view>{"1 "},
        std::optional<std::string_view>{""}}) {
    SCOPED_TRACE(setting.value_or("(unset)"));
    testing::LogCapture log;
    EXPECT_FALSE(FrameTimer::create_for(setting, device(), queue()).has_value());
    EXPECT_TRUE(log.messages().empty());
  }
  testing::LogCapture log;
  auto timer = FrameTimer::create_for("1", device(), queue());
  ASSERT_TRUE(timer.has_value()) << "lavapipe has encoder timestamps";
  EXPECT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.count("gpu frame timing is on; it is known to fail on window resize"), 1);
}

TEST_F(FrameTimerTest, TicksBecomeMillisecondsOnlyWhenTimeMovedOn) {
  EXPECT_EQ(FrameTimer::interval_ms(1000, 3000, 1.0f), 0.002f);
  EXPECT_EQ(FrameTimer::interval_ms(0, 1000000, 2.5f), 2.5f);
  EXPECT_FALSE(FrameTimer::interval_ms(3000, 3000, 1.0f).has_value());
  EXPECT_FALSE(FrameTimer::interval_ms(3000, 1000, 1.0f).has_value());
}

TEST_F(FrameTimerTest, FramesReportTheLastReadbackThatArrived) {
  testing::LogCapture log;
  auto timer = FrameTimer::create_for("1", device(), queue());
  ASSERT_TRUE(timer.has_value());
  const auto frame = [&] {
    gpu::CommandEncoder encoder = device().create_command_encoder("timed frame");
    timer->begin_frame(encoder);
    timer->end_frame(encoder);
    queue().submit({encoder.finish()});
  };
  frame();
  timer->collect();
  EXPECT_TRUE(timer->pending());
  EXPECT_FALSE(timer->last_ms().has_value()) << "nothing before the first readback completes";
  // A second frame while the readback is pending: no copy into the mapped
  // buffer (the validation layer would object) and collect returns at once.
  frame();
  timer->collect();
  wait_idle();
  wait_idle();
  EXPECT_FALSE(timer->pending());
  // lavapipe may record both timestamps at the same tick; then no figure.
  if (const auto ms = timer->last_ms()) {
    EXPECT_GT(*ms, 0.0f);
  }
  frame();
  timer->collect();
  wait_idle();
  wait_idle();
  EXPECT_FALSE(timer->pending());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
