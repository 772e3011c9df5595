/*
 * Pins down the starting values of a new frame, so that a changed member initialiser in the header
 * shows up here as well as a changed `with_size`.
 */
#include "domain/scene/frame.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace florn::domain {
namespace FLORN_UNIT {

TEST(Frame, WithSizeIsANewLayersFrame) {
  const Frame frame = Frame::with_size(100, 50);
  EXPECT_EQ(frame.size, (base::Vec2{100, 50}));
  EXPECT_EQ(frame.fill, Paint::one(Rgba{1, 1, 1, 1}));
  EXPECT_TRUE(frame.strokes.empty());
  EXPECT_EQ(frame.corner_radius, CornerRadius{});
  EXPECT_TRUE(frame.clips_content);
  EXPECT_FALSE(frame.auto_layout.has_value());
  EXPECT_FALSE(frame.scroll.has_value());
  EXPECT_EQ(frame.snap, ScrollSnap::Off);
  EXPECT_EQ(frame.scrollbars, ScrollbarMode::WhileScrolling);
  EXPECT_TRUE(frame.bounce);
  // The start is a variant, so the test asks which alternative it holds.
  EXPECT_TRUE(std::holds_alternative<ScrollStart::Top>(frame.start.kind));
}

}  // namespace
}  // namespace florn::domain
