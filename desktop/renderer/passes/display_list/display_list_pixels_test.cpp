// The display-list pass end to end on lavapipe: planned, recorded and drawn
// through the frame's pass set, then read back.

#include <cstdint>

#include "base/text/format.hpp"
#include "renderer/passes/layers/testing/layer_fixture.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using testing::square;

class DisplayListPixels : public testing::LayerFixture {};

scene_draw::QuadDraw rounded(scene_draw::QuadDraw q, float radius) {
  q.radius = {radius, radius, radius, radius};
  return q;
}

// A drop shadow of `node` (one quad), its record's rectangle the quad's.
scene_draw::ShadowDraw drop_shadow(std::uint8_t id, const scene_draw::QuadDraw& node, float dx, float dy, float blur,
                                   std::array<float, 4> colour) {
  scene_draw::ShadowDraw shadow;
  shadow.id = {id};
  shadow.rect = {node.place[0], node.place[1], node.place[0] + node.place[2], node.place[1] + node.place[3]};
  shadow.content = testing::quad_list(node);
  shadow.shadows = {scene_draw::EffectRecord{scene_draw::EffectRecord::DropShadow, 1, dx, dy, blur, 0, colour}};
  return shadow;
}

struct Probe {
  std::uint32_t x, y;
  testing::Rgba want;
};

void expect_probes(const std::vector<std::uint8_t>& pixels, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes) {
    const testing::Rgba got = testing::pixel_at(pixels, 64, p.x, p.y);
    EXPECT_TRUE(testing::near(got, p.want))
        << fmt::format("at ({}, {}): {} {} {} {}", p.x, p.y, got.r, got.g, got.b, got.a);
  }
}

TEST_F(DisplayListPixels, ScissorAndStencilClipsNestInEitherOrder) {
  // Rounded clips are stencil levels, the whole-pixel rectangle between them
  // a scissor; content at each depth shows only where every open clip does.
  scene_draw::DrawList list;
  const std::uint64_t left = list.push_clip(rounded(square(0, 0, 48, 64, {1, 1, 1, 1}), 4));
  const std::uint64_t top = list.push_clip(square(8, 0, 56, 40, {1, 1, 1, 1}));
  const std::uint64_t lower = list.push_clip(rounded(square(0, 16, 64, 48, {1, 1, 1, 1}), 4));
  list.push_quad(square(0, 0, 64, 64, {1, 0, 0, 1}));  // red: x 8..48, y 16..40
  list.pop_clip(lower);
  list.push_quad(square(0, 0, 64, 8, {0, 0, 1, 1}));  // blue: x 8..48, y 0..8
  list.pop_clip(top);
  list.push_quad(square(0, 52, 64, 8, {1, 1, 0, 1}));  // yellow: x 0..48
  list.pop_clip(left);
  list.push_quad(square(56, 56, 8, 8, {0, 1, 0, 1}));  // green: unclipped

  const auto pixels = frame(list, camera::Camera2d{{32, 32}, {64, 64}, 1.0F});
  const testing::Rgba none{0, 0, 0, 0};
  expect_probes(pixels, {Probe{24, 28, {255, 0, 0, 255}}, Probe{4, 28, none}, Probe{52, 28, none},
                         Probe{24, 4, {0, 0, 255, 255}}, Probe{4, 4, none}, Probe{24, 12, none},
                         Probe{24, 48, none}, Probe{24, 56, {255, 255, 0, 255}}, Probe{52, 56, none},
                         Probe{60, 60, {0, 255, 0, 255}}});
}

TEST_F(DisplayListPixels, AClipLeftOutForWhatLiesWellInsideItChangesNoPixel) {
  // A rounded card off the pixel grid clipping a soft quad, a hard one,
  // a rounded one and a turned one, each as close to the card's edge or
  // corner as the pass lets it be and still leaves the clip out.
  scene_draw::DrawList list;
  scene_draw::QuadDraw card = rounded(square(3.3F, 2.6F, 40.2F, 30.4F, {1, 1, 1, 1}), 6);
  list.push_quad(card);
  const std::uint64_t clip = list.push_clip(card);
  scene_draw::QuadDraw soft = square(5.05F, 12.0F, 36.7F, 6.0F, {0.9F, 0.1F, 0.1F, 0.8F});
  soft.softness = 1.5F;
  list.push_quad(soft);
  list.push_quad(square(12.0F, 29.9F, 20.0F, 1.6F, {0.95F, 0.8F, 0.1F, 1}));
  list.push_quad(rounded(square(6.5F, 5.8F, 14.0F, 5.0F, {0.1F, 0.3F, 0.9F, 1}), 3));
  scene_draw::QuadDraw turned = square(30.0F, 20.0F, 8.0F, 5.0F, {0.2F, 0.8F, 0.3F, 0.7F});
  turned.axes = {0.8F, 0.6F, -0.6F, 0.8F};
  list.push_quad(turned);
  list.pop_clip(clip);
  const camera::Camera2d view{{23.7F, 18.2F}, {64, 64}, 1.37F};
  ASSERT_EQ(inner_clip_flags(list, ListTables{.view = view}), (std::vector<std::uint8_t>{1}));

  const auto left_out = frame(list, view);
  const auto drawn = frame(list, view, true);
  ASSERT_EQ(left_out.size(), drawn.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) differing += left_out[i] != drawn[i] ? 1 : 0;
  EXPECT_EQ(differing, 0u);
}

TEST_F(DisplayListPixels, ContentPastTheStencilDepthIsNotDrawnAndDrawingResumesAtItsPop) {
  // 255 nested clips over the whole view, then a 256th the stencil cannot
  // hold: what it encloses is left out; after its pop, content draws again
  // inside the 255 (and only there). The clips are rounded, so each is a
  // stencil level.
  scene_draw::DrawList list;
  std::vector<std::uint64_t> clips;
  for (int i = 0; i < 255; ++i) clips.push_back(list.push_clip(rounded(square(0, 0, 64, 48, {1, 1, 1, 1}), 1)));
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
  expect_probes(pixels, {Probe{8, 8, {255, 0, 0, 255}}, Probe{8, 40, {255, 0, 0, 255}}, Probe{48, 8, {0, 0, 0, 0}},
                         Probe{48, 40, {0, 0, 255, 255}}, Probe{48, 52, {0, 0, 0, 0}}, Probe{24, 52, {0, 0, 0, 0}},
                         Probe{8, 60, {255, 255, 0, 255}}});
}

TEST_F(DisplayListPixels, StepsDrawnTogetherPaintWhatTheListDrawnStepByStepDoes) {
  // Translucent quads between image placeholders (an image not uploaded
  // draws its grey box) and a square's shadow, some over what came before
  // them and some apart: the quads apart join the first quads' step, the
  // ones over a placeholder or in the shadow's reach keep their place.
  scene_draw::DrawList list;
  const auto image_at = [](float x, float y, float w, float h) {
    scene_draw::ImageDraw image;
    image.transform = base::Affine2::from_axes({1, 0}, {0, 1}, {x, y});
    image.size = {w, h};
    return image;
  };
  list.push_quad(square(2, 2, 20, 20, {0.9F, 0.1F, 0.1F, 0.6F}));
  list.push_image(image_at(12, 12, 20, 20));
  list.push_quad(square(40, 2, 20, 18, {0.1F, 0.8F, 0.2F, 0.6F}));
  list.push_image(image_at(44, 10, 16, 14));
  list.push_quad(square(4, 40, 14, 20, {0.1F, 0.2F, 0.9F, 0.6F}));
  list.push_quad(square(50, 20, 10, 10, {0.9F, 0.8F, 0.1F, 0.6F}));
  list.push_shadow(drop_shadow(7, square(30, 40, 12, 12, {1, 1, 1, 1}), 2, 2, 3, {0, 0, 0, 0.7F}));
  list.push_quad(square(47, 57, 8, 6, {0.6F, 0.1F, 0.7F, 0.6F}));

  const camera::Camera2d view{{32, 32}, {64, 64}, 1.0F};
  const std::size_t in_order = plan_display_list_pass(list, {}).size();
  ASSERT_LT(plan_display_list_pass(list, ListTables{.view = view}).size(), in_order);
  const auto together = frame(list, view);
  const auto step_by_step = frame(list, view, true);
  ASSERT_EQ(together.size(), step_by_step.size());
  EXPECT_TRUE(together == step_by_step);
  // The shadow drew (its mask was there), so the test shows its reach.
  EXPECT_NE(testing::pixel_at(together, 64, 44, 53).a, 0);
}

TEST_F(DisplayListPixels, AShadowIsDrawnAroundWhatItsNodesOpaqueFillCoversAndPaintsWhatItPaintedWhole) {
  // A card over a grey ground, its drop shadow right before it. The
  // reference keeps an empty op between the two, so that the fill is not
  // the shadow's own: it is composited whole.
  struct Case {
    const char* name;
    scene_draw::QuadDraw card;
    std::array<float, 2> offset;
    camera::Camera2d view;
    bool holed;
  };
  const auto soft = [](scene_draw::QuadDraw q, float softness) {
    q.softness = softness;
    return q;
  };
  const auto ring = [](scene_draw::QuadDraw q) {
    q.stroke_width = 2;
    return q;
  };
  const scene_draw::QuadDraw ground = square(0, 0, 64, 64, {0.5F, 0.5F, 0.5F, 1});
  const scene_draw::QuadDraw card = square(18, 16, 26, 22, {0.95F, 0.95F, 1, 1});
  const camera::Camera2d plain{{32, 32}, {64, 64}, 1.0F};
  for (const Case& c : {
           Case{"square", card, {3, 4}, plain, true},
           Case{"rounded, zoomed in, the centre between pixels", rounded(card, 5), {3, 4},
                camera::Camera2d{{30.37F, 27.81F}, {64, 64}, 2.5F}, true},
           Case{"soft, zoomed out", soft(card, 3), {-2, 5}, camera::Camera2d{{31.5F, 33.25F}, {64, 64}, 0.625F}, true},
           Case{"shadow half beside the card", card, {16, 0}, plain, true},
           Case{"shadow wholly beside the card", square(4, 4, 10, 8, {0.95F, 0.95F, 1, 1}), {40, 36}, plain, false},
           Case{"translucent fill", square(18, 16, 26, 22, {0.95F, 0.95F, 1, 0.7F}), {3, 4}, plain, false},
           Case{"a ring, not a fill", ring(card), {3, 4}, plain, false},
       }) {
    SCOPED_TRACE(c.name);
    scene_draw::DrawList list;
    list.push_quad(ground);
    list.push_shadow(drop_shadow(9, c.card, c.offset[0], c.offset[1], 4, {0, 0, 0.2F, 0.6F}));
    list.push_quad(c.card);
    scene_draw::DrawList apart = scene_draw::clone_display_list(list);
    apart.ops.insert(apart.ops.end() - 1, scene_draw::DrawOp{scene_draw::DrawOp::Texts, 0, 0});

    const auto holed = frame(list, c.view);
    ASSERT_EQ(instances_->record_count(), 1U) << "the shadow's mask was there";
    EXPECT_EQ(instances_->holed(0), c.holed);
    const auto whole = frame(apart, c.view);
    EXPECT_FALSE(instances_->holed(0));
    ASSERT_EQ(holed.size(), whole.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < holed.size(); ++i) differ += holed[i] != whole[i] ? 1 : 0;
    EXPECT_EQ(differ, 0U);
    scene_draw::DrawList bare;
    bare.push_quad(ground);
    bare.push_quad(c.card);
    EXPECT_NE(holed, frame(bare, c.view)) << "the shadow shows";
  }
}

TEST_F(DisplayListPixels, AListDrawnWithinARectangleLeavesOutOnlyWhatCannotShowThere) {
  // A ground, translucent quads, a rounded clip holding quads, a shadow:
  // drawn within rectangles that meet some of them, each rectangle shows
  // what the whole list drawn everywhere shows there, and nothing outside
  // but what the rasteriser lets the scissor reach (the column just left of
  // it and the row just above).
  scene_draw::DrawList list;
  list.push_quad(square(0, 0, 64, 64, {0.3F, 0.3F, 0.35F, 1}));
  list.push_quad(square(4, 4, 12, 10, {0.9F, 0.1F, 0.1F, 0.6F}));
  const std::uint64_t clip = list.push_clip(rounded(square(20, 20, 30, 24, {1, 1, 1, 1}), 6));
  list.push_quad(square(14, 26, 40, 8, {0.1F, 0.8F, 0.2F, 0.7F}));
  list.push_quad(square(30, 16, 6, 40, {0.1F, 0.2F, 0.9F, 1}));
  list.pop_clip(clip);
  list.push_shadow(drop_shadow(5, square(44, 46, 12, 12, {1, 1, 1, 1}), 2, 2, 2, {0, 0, 0, 0.7F}));
  list.push_quad(square(44, 46, 12, 12, {0.95F, 0.9F, 0.2F, 1}));

  const camera::Camera2d view{{30.5F, 32.25F}, {64, 64}, 1.0F};
  const auto everywhere = frame(list, view);
  for (const ScissorRect within : {ScissorRect{10, 0, 1, 64}, ScissorRect{0, 30, 64, 1}, ScissorRect{26, 22, 4, 4},
                                   ScissorRect{40, 40, 24, 24}, ScissorRect{58, 2, 4, 4}}) {
    SCOPED_TRACE(fmt::format("within {} {} {} {}", within.x, within.y, within.width, within.height));
    const auto drawn = frame(list, view, false, within);
    ASSERT_EQ(drawn.size(), everywhere.size());
    std::size_t inside_differ = 0;
    std::size_t outside_drawn = 0;
    for (std::uint32_t y = 0; y < 64; ++y) {
      for (std::uint32_t x = 0; x < 64; ++x) {
        const testing::Rgba got = testing::pixel_at(drawn, 64, x, y);
        const bool inside =
            x >= within.x && x < within.x + within.width && y >= within.y && y < within.y + within.height;
        if (inside) {
          inside_differ += testing::near(got, testing::pixel_at(everywhere, 64, x, y), 0) ? 0 : 1;
        } else if (x + 1 != within.x && y + 1 != within.y) {
          outside_drawn += got.a != 0 ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(inside_differ, 0U);
    EXPECT_EQ(outside_drawn, 0U);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
