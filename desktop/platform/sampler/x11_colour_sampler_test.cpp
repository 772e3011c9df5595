// The colour sampler on a private X server whose root window xsetroot
// paints; clicks and keys come through XTest (xdotool), as a person's
// would.

#include "platform/sampler/x11_colour_sampler.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/testing/processes.hpp"

namespace florn::platform {
namespace FLORN_UNIT {

using namespace std::chrono_literals;
using Sample = std::optional<domain::Rgba>;

class Sampler : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (testing::x_session(why) == nullptr) GTEST_SKIP() << why;
    for (const char* tool : {"xsetroot", "xdotool"}) {
      if (!testing::installed(tool)) GTEST_SKIP() << "not installed: " << tool;
    }
    ASSERT_EQ(testing::run({"xsetroot", "-solid", "#3366cc"}).status, 0);
  }

  // Starts the sampler with a callback that answers `answer`.
  bool start(std::promise<Sample>& answer) {
    return sampler_.sample([&answer](Sample sample) { answer.set_value(sample); });
  }

  static Sample wait(std::promise<Sample>& answer) {
    auto future = answer.get_future();
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    return future.get();
  }

  X11ColourSampler sampler_;
};

TEST_F(Sampler, LeftClickReadsTheScreenColourOffTheMainThread) {
  std::promise<Sample> answer;
  std::thread::id answered_on;
  ASSERT_TRUE(sampler_.sample([&](Sample sample) {
    answered_on = std::this_thread::get_id();
    answer.set_value(sample);
  }));
  ASSERT_EQ(testing::run({"xdotool", "mousemove", "40", "30", "click", "1"}).status, 0);
  const Sample sample = wait(answer);
  ASSERT_TRUE(sample.has_value());
  EXPECT_FLOAT_EQ(sample->red, 0x33 / 255.0F);
  EXPECT_FLOAT_EQ(sample->green, 0x66 / 255.0F);
  EXPECT_FLOAT_EQ(sample->blue, 0xcc / 255.0F);
  EXPECT_EQ(sample->alpha, 1.0F);
  EXPECT_NE(answered_on, std::this_thread::get_id());
  EXPECT_EQ(sampler_.debug_description(), "X11ColourSampler");
}

TEST_F(Sampler, EscapeGivesNoneAndASecondGrabIsRefusedMeanwhile) {
  std::promise<Sample> answer;
  ASSERT_TRUE(start(answer));
  // While the first run holds the grabs nobody else gets them.
  std::promise<Sample> second;
  bool second_called = false;
  EXPECT_FALSE(sampler_.sample([&](Sample) { second_called = true; }));
  // Other buttons do not end the run.
  ASSERT_EQ(testing::run({"xdotool", "click", "3"}).status, 0);
  ASSERT_EQ(testing::run({"xdotool", "key", "Escape"}).status, 0);
  EXPECT_EQ(wait(answer), std::nullopt);
  EXPECT_FALSE(second_called);
  // The grabs are let go: a new run starts, and ends with a click.
  std::promise<Sample> third;
  ASSERT_TRUE(start(third));
  ASSERT_EQ(testing::run({"xdotool", "click", "1"}).status, 0);
  EXPECT_TRUE(wait(third).has_value());
}

TEST_F(Sampler, OffTheMainThreadItAnswersFalseAndNeverCalls) {
  bool shown = true;
  bool called = false;
  std::thread([&] { shown = sampler_.sample([&](Sample) { called = true; }); }).join();
  EXPECT_FALSE(shown);
  EXPECT_FALSE(called);
}

TEST(SampleCell, DeliveryFillsTheCellThenPostsAndTakingEmptiesIt) {
  auto cell = std::make_shared<SampleCell>();
  std::vector<std::optional<std::optional<domain::Rgba>>> seen_at_post;
  auto picked = deliver_sample(cell, [&] { seen_at_post.push_back(cell->take()); });
  picked(domain::Rgba{0.5F, 0.25F, 1.0F, 1.0F});
  picked(std::nullopt);
  ASSERT_EQ(seen_at_post.size(), 2U);
  EXPECT_EQ(seen_at_post[0], std::optional<std::optional<domain::Rgba>>(domain::Rgba{0.5F, 0.25F, 1.0F, 1.0F}));
  // A cancel is a stored answer too: none inside, not an empty cell.
  EXPECT_EQ(seen_at_post[1], std::optional<std::optional<domain::Rgba>>(std::optional<domain::Rgba>()));
  EXPECT_EQ(cell->take(), std::nullopt);
}

}  // namespace FLORN_UNIT
}  // namespace florn::platform
