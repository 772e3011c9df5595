// A lone drop shadow drawn from a real scene: the scene walk turns an opaque
// frame with one drop shadow into a shadow record (mask and composite, no
// layer), and the band the shadow shows beside the frame holds exactly the
// bytes of the document's sRGB colour.

#include <gtest/gtest.h>

#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/passes/layers/testing/layer_fixture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

class ShadowColourTest : public testing::LayerFixture {};

TEST_F(ShadowColourTest, ALoneDropShadowShowsTheStoredColourExactlyInItsBand) {
  struct Case {
    domain::Rgba srgb;
    testing::Rgba bytes;
  };
  for (const Case c : {Case{{0, 0, 1, 1}, {0, 0, 255, 255}}, Case{{0.2F, 0.4F, 0.8F, 1}, {51, 102, 204, 255}},
                       Case{{0.6F, 0.2F, 0.0F, 1}, {153, 51, 0, 255}}}) {
    scene_draw::testing::SceneFixture fixture;
    domain::Node square = scene_draw::testing::at(scene_draw::testing::frame(20, 20), 6, 6);
    square.effects.push_back(domain::Effect{domain::Effect::DropShadow{{4, 4}, 0.0F, 0.0F, c.srgb, true}});
    fixture.add(std::move(square));
    const camera::Camera2d view{{20, 20}, {40, 40}, 1.0F};
    const scene_draw::DrawList list = scene_draw::collect(fixture.scene, fixture.layout(), view);
    ASSERT_EQ(list.shadows.size(), 1U) << "the walk's cheap road: a shadow record";
    ASSERT_TRUE(list.layers.empty());
    const std::vector<std::uint8_t> pixels = frame(list, view);
    struct Probe {
      std::uint32_t x, y;
      testing::Rgba want;
    };
    // The square covers 6..26, its shadow 10..30: an L of shadow right and below.
    for (const Probe p : {Probe{28, 28, c.bytes}, Probe{15, 28, c.bytes}, Probe{28, 15, c.bytes},
                          Probe{15, 15, {255, 255, 255, 255}}, Probe{8, 28, {0, 0, 0, 0}}, Probe{28, 8, {0, 0, 0, 0}},
                          Probe{31, 31, {0, 0, 0, 0}}}) {
      const testing::Rgba got = testing::pixel_at(pixels, 40, p.x, p.y);
      EXPECT_TRUE(testing::near(got, p.want, 0)) << c.bytes.r << "," << c.bytes.g << "," << c.bytes.b << " at " << p.x
                                                 << "," << p.y << ": " << got.r << " " << got.g << " " << got.b << " "
                                                 << got.a;
    }
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
