// The sampler's answer reaches the picker's cell and the loop's queue in
// that order; an ended loop drops only the event.

#include "editor/events/user_event.hpp"
#include "editor/picker/colour_sample_delivery.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace florn::renderer::window {
namespace FLORN_UNIT {

TEST(ColourSamplePoster, FillsTheCellThenPostsFromTheSamplersThread) {
  auto queue = std::make_shared<shell::UserQueue<UserEvent>>();
  int wakes = 0;
  queue->wake = [&] { ++wakes; };
  auto cell = std::make_shared<platform::SampleCell>();
  auto picked = colour_sample_poster(cell, EventProxy{queue});
  std::thread([&] { picked(domain::Rgba{0.2F, 0.4F, 0.6F, 1.0F}); }).join();
  ASSERT_EQ(queue->events.size(), 1U);
  EXPECT_TRUE(std::holds_alternative<ColourSampledEvent>(queue->events.front()));
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(cell->take(), std::optional<std::optional<domain::Rgba>>(domain::Rgba{0.2F, 0.4F, 0.6F, 1.0F}));

  queue->events.clear();
  queue->ended = true;
  picked(std::nullopt);
  EXPECT_TRUE(queue->events.empty());
  EXPECT_EQ(cell->take(), std::optional<std::optional<domain::Rgba>>(std::optional<domain::Rgba>()));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
