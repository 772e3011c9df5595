// The display-list pass end to end on lavapipe: planned, recorded and drawn
// through the frame's pass set, then read back.

#include <cstdint>

#include <fmt/format.h>

#include "renderer/gpu/testing/layer_fixture.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using testing::square;

class DisplayListPixels : public testing::LayerFixture {};

TEST_F(DisplayListPixels, ContentPastTheStencilDepthIsNotDrawnAndDrawingResumesAtItsPop) {
  // 255 nested clips over the whole view, then a 256th the stencil cannot
  // hold: what it encloses is left out; after its pop, content draws again
  // inside the 255 (and only there).
  scene_draw::DrawList list;
  std::vector<std::uint64_t> clips;
  for (int i = 0; i < 255; ++i) clips.push_back(list.push_clip(square(0, 0, 64, 48, {1, 1, 1, 1})));
  list.push_quad(square(0, 0, 32, 64, {1, 0, 0, 1}));  // red: the left half, cut at y 48
  const std::uint64_t overflowing = list.push_clip(square(0, 0, 64, 64, {1, 1, 1, 1}));
  list.push_quad(square(0, 0, 64, 64, {0, 1, 0, 1}));  // green: never drawn
  list.pop_clip(overflowing);
  list.push_quad(square(32, 24, 32, 40, {0, 0, 1, 1}));  // blue: the lower right, cut at y 48
  for (auto c = clips.rbegin(); c != clips.rend(); ++c) list.pop_clip(*c);
  list.push_quad(square(0, 56, 16, 8, {1, 1, 0, 1}));  // yellow: outside every clip

  testing::LogCapture log;
  const auto pixels = frame(list, camera::Camera2d{{32, 32}, {64, 64}, 1.0F});
  EXPECT_EQ(log.count("2D clip nesting exceeds stencil capacity; suppressing deeper content"), 1);
  struct Probe {
    std::uint32_t x, y;
    testing::Rgba want;
  };
  for (const Probe& p : {Probe{8, 8, {255, 0, 0, 255}}, Probe{8, 40, {255, 0, 0, 255}},
                         Probe{48, 8, {0, 0, 0, 0}}, Probe{48, 40, {0, 0, 255, 255}},
                         Probe{48, 52, {0, 0, 0, 0}}, Probe{24, 52, {0, 0, 0, 0}},
                         Probe{8, 60, {255, 255, 0, 255}}}) {
    const testing::Rgba got = testing::pixel_at(pixels, 64, p.x, p.y);
    EXPECT_TRUE(testing::near(got, p.want))
        << fmt::format("at ({}, {}): {} {} {} {}", p.x, p.y, got.r, got.g, got.b, got.a);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
