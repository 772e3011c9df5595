/*
 * Compares the label's width with the canvas chrome's own measurement, so no expected width is
 * written down.
 */
#include "editor/frames/measurement_label.hpp"

#include <gtest/gtest.h>

#include "renderer/canvas/canvas_chrome/frame_labels.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

TEST(MeasurementLabel, IsAsTallAsOneAndAQuarterSizesAndAsWideAsItsInterText) {
  for (const char* text : {"12", "480", ""}) {
    SCOPED_TRACE(text);
    const base::Vec2 size = measurement_label_size(text, 11.0F);
    // 1.25 × 11 is 13.75, which a float holds exactly, so plain equality works.
    EXPECT_EQ(size.y, 13.75F);
    EXPECT_EQ(size.x, canvas_chrome::measure_text(text, "Inter", 11.0F));
  }
  EXPECT_GT(measurement_label_size("480", 11.0F).x, measurement_label_size("4", 11.0F).x);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
