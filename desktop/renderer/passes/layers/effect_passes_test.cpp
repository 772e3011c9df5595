// Effect passes on lavapipe: blur taps, spread steps, drop and inner
// shadows, erosion, background blurs over an empty backdrop, the shadow
// masks of records with many effects, and the masks of a moved node, kept
// only while nothing but its place changed.

#include "renderer/passes/layers/effect_passes.hpp"

#include <cmath>

#include "base/text/format.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/passes/layers/layer_cache.hpp"
#include "renderer/passes/layers/testing/layer_fixture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::DrawList;
using scene_draw::DrawOp;
using scene_draw::EffectRecord;
using scene_draw::LayerDraw;
using testing::quad_list;
using testing::square;

// The cases cover both ends of the range. A sigma of 0.5 gives 1.5, rounded up to 2 taps. A sigma
// of 21 gives 63, just below the bound, while 30 gives 90 and is cut to 64. Zero, negative and NaN
// sigmas all give 0 taps, which means no blur.
TEST(BlurTaps, ThreeSigmaRoundedUpAndBoundedBySixtyFour) {
  struct Case {
    float sigma;
    std::uint32_t taps;
  };
  for (const Case c : {Case{0, 0}, Case{-1, 0}, Case{std::nanf(""), 0}, Case{1, 3}, Case{0.5F, 2}, Case{21, 63},
                       Case{30, 64}, Case{1e9F, 64}}) {
    SCOPED_TRACE(c.sigma);
    EXPECT_EQ(blur_taps(c.sigma), c.taps);
  }
}

// Only the magnitude of the spread counts, so 13 and -13 give the same steps. 13 is exactly 1 + 3
// + 9. For 5, the steps 1 and 3 leave 1, so the last step is cut from 9 to 1. For 50 in an extent
// of 6 the sum is bounded by 6, which leaves 2 after 1 and 3.
TEST(SpreadSteps, GrowGeometricallyAndEndExactlyAtTheSpread) {
  struct Case {
    float spread;
    std::uint32_t extent;
    std::vector<float> steps;
  };
  for (const Case& c : {Case{1, 100, {1}}, Case{13, 100, {1, 3, 9}}, Case{-13, 100, {1, 3, 9}},
                        Case{5, 100, {1, 3, 1}}, Case{50, 6, {1, 3, 2}}, Case{0, 100, {}},
                        Case{std::nanf(""), 100, {}}}) {
    SCOPED_TRACE(fmt::format("{} in {}", c.spread, c.extent));
    EXPECT_EQ(spread_steps(c.spread, c.extent), c.steps);
  }
}

// The parent holds a quad, a clip push, a quad, the layer and the pop. The cut keeps the first
// three, and the pop that came after the layer has to be added again, which makes four operations.
TEST(BackdropList, CutsBeforeTheLayerAndClosesOpenClips) {
  DrawList parent;
  parent.push_quad(square(0, 0, 1, 1, {1, 0, 0, 1}));
  const std::uint64_t clip = parent.push_clip(square(0, 0, 4, 4, {1, 1, 1, 1}));
  parent.push_quad(square(1, 1, 1, 1, {0, 1, 0, 1}));
  LayerDraw layer;
  layer.id = {5};
  parent.push_layer(layer);
  parent.pop_clip(clip);
  const DrawList backdrop = backdrop_list(parent, {5});
  ASSERT_EQ(backdrop.ops.size(), 4U);
  EXPECT_EQ(backdrop.ops[1].kind, DrawOp::PushClip);
  // The added pop must name the same clip as the push at index 1, otherwise the two would not pair
  // up.
  EXPECT_EQ(backdrop.ops[3], (DrawOp{DrawOp::PopClip, clip, 0}));
  EXPECT_TRUE(backdrop_list(parent, {6}).ops.empty()) << "a layer not found keeps nothing";
}

class EffectPassTest : public testing::LayerFixture {
 protected:
  // The layer cache belongs to the thread and outlives a single test, so its records are dropped
  // before each one. The tests reuse small node ids such as 1, which could otherwise match a
  // record left by an earlier test.
  void SetUp() override {
    LayerFixture::SetUp();
    layer_cache_state().clear();
  }

  // A 20 × 20 opaque white square at (6, 6) as a layer with `effects`.
  std::vector<std::uint8_t> square_with(std::vector<EffectRecord> effects, bool first_item = false) {
    LayerDraw layer;
    layer.id = {1};
    layer.rect = {0, 0, 40, 40};
    layer.content = quad_list(square(6, 6, 20, 20, {1, 1, 1, 1}));
    layer.effects = std::move(effects);
    layer.reason = LayerDraw::Effects;
    DrawList silhouette;
    silhouette.push_quad(square(6, 6, 20, 20, {1, 1, 1, 1}));
    layer.backdrop_mask = base::Shared<DrawList>(std::move(silhouette));
    DrawList list;
    // With `first_item` the layer has nothing beneath it, so pixels outside the square and its
    // effects stay transparent. Otherwise a green quad fills the view first.
    if (!first_item) list.push_quad(square(0, 0, 40, 40, {0, 1, 0, 1}));
    list.push_layer(std::move(layer));
    return frame(list, view_);
  }

  testing::Rgba at(const std::vector<std::uint8_t>& pixels, std::uint32_t x, std::uint32_t y) {
    return testing::pixel_at(pixels, 40, x, y);
  }

  // One scene unit is one pixel here and the view spans 0 to 40 on both axes, so probe coordinates
  // can be read directly as scene coordinates.
  const camera::Camera2d view_{{20, 20}, {40, 40}, 1.0F};
};

EffectRecord shadow(EffectRecord::Kind kind, float dx, float dy, float blur, float spread,
                    std::array<float, 4> colour) {
  return {kind, 1, dx, dy, blur, spread, colour};
}

// The square spans 6 to 26 and its shadow, offset by 4, spans 10 to 30. The visible band is
// therefore the strip from 26 to 30 at the right and bottom.
TEST_F(EffectPassTest, ADropShadowWithoutBlurShowsItsColourExactlyInTheBand) {
  // The effect keeps the document's sRGB colour; the band shows its bytes.
  struct Colour {
    std::array<float, 4> srgb;
    testing::Rgba bytes;
  };
  for (const Colour c : {Colour{{0, 0, 1, 1}, {0, 0, 255, 255}}, Colour{{0.2F, 0.4F, 0.8F, 1}, {51, 102, 204, 255}}}) {
    layer_cache_state().clear();
    const auto pixels = square_with({shadow(EffectRecord::DropShadow, 4, 4, 0, 0, c.srgb)}, true);
    struct Probe {
      std::uint32_t x, y;
      testing::Rgba want;
    };
    // In order: the corner, the bottom and the right of the band, then the square covering its own
    // shadow, then points left of, above and beyond the shadow.
    for (const Probe p : {Probe{28, 28, c.bytes}, Probe{15, 28, c.bytes}, Probe{28, 15, c.bytes},
                          Probe{15, 15, {255, 255, 255, 255}}, Probe{8, 28, {0, 0, 0, 0}}, Probe{28, 8, {0, 0, 0, 0}},
                          Probe{31, 31, {0, 0, 0, 0}}}) {
      const testing::Rgba got = at(pixels, p.x, p.y);
      // The tolerance is 0, so a colour conversion that is off by a single step fails; 0.2 must
      // come back as exactly 51.
      EXPECT_TRUE(testing::near(got, p.want, 0))
          << c.bytes.b << " at " << p.x << "," << p.y << ": " << got.r << " " << got.g << " " << got.b << " " << got.a;
    }
  }
}

// A spread of 3 widens the shadow to 9..35, so column 34 turns blue. A spread of -3 narrows it to
// 15..29, so column 30 is empty and 28 is still blue. Row 28 lies below the square, which ends at
// 26, and inside all three shadows.
TEST_F(EffectPassTest, SpreadGrowsOrErodesTheShadow) {
  struct Case {
    float spread;
    std::uint32_t x;
    bool blue;
  };
  // The shadow of the square offset by (6, 6) spans 12..32 before spreading.
  for (const Case c : {Case{0, 33, false}, Case{0, 31, true}, Case{3, 34, true}, Case{-3, 30, false},
                       Case{-3, 28, true}}) {
    SCOPED_TRACE(fmt::format("spread {} at {}", c.spread, c.x));
    const auto pixels = square_with({shadow(EffectRecord::DropShadow, 6, 6, 0, c.spread, {0, 0, 1, 1})}, true);
    const testing::Rgba got = at(pixels, c.x, 28);
    EXPECT_TRUE(testing::near(got, c.blue ? testing::Rgba{0, 0, 255, 255} : testing::Rgba{0, 0, 0, 0}))
        << got.r << " " << got.g << " " << got.b << " " << got.a;
  }
}

TEST_F(EffectPassTest, ZeroSigmaBlursChangeNothingAndBlursSpreadTheEdge) {
  const auto plain = square_with({});
  // A blur record keeps its radius in the third field, the one that shadows use for their
  // horizontal offset.
  EXPECT_EQ(square_with({{EffectRecord::LayerBlur, 1, 0.0F}}), plain);
  EXPECT_EQ(square_with({{EffectRecord::LayerBlur, 0, 4.0F}}), plain) << "disabled";
  const auto blurred = square_with({{EffectRecord::LayerBlur, 1, 3.0F}});
  // Column 6 is the first column of the square. The blur mixes in transparent texels from outside,
  // and the green beneath has no red, so the red channel drops.
  EXPECT_LT(at(blurred, 6, 16).r, 250) << "the edge is soft";
  // The centre is about ten pixels from every edge, far enough for the blur to leave it white.
  EXPECT_TRUE(testing::near(at(blurred, 16, 16), {255, 255, 255, 255}));
  // The blur is separable, so one blurred layer takes two passes, one for each axis. The counters
  // describe the last frame only.
  EXPECT_EQ(frame_counters().blur_passes, 2U);
}

// Moving the square's shape by 4 leaves the strip from 6 to 10 at the left and top outside the
// moved shape, and that strip takes the shadow colour.
TEST_F(EffectPassTest, AnInnerShadowDarkensInsideTheEdgeOnly) {
  const auto pixels = square_with({shadow(EffectRecord::InnerShadow, 4, 4, 0, 0, {0, 0, 0, 1})}, true);
  EXPECT_TRUE(testing::near(at(pixels, 8, 8), {0, 0, 0, 255})) << "the offset leaves the top left edge covered";
  EXPECT_TRUE(testing::near(at(pixels, 20, 20), {255, 255, 255, 255}));
  EXPECT_TRUE(testing::near(at(pixels, 30, 30), {0, 0, 0, 0})) << "nothing outside the content";
}

TEST_F(EffectPassTest, ABackgroundBlurOnTheFirstItemBlursAnEmptyBackdrop) {
  const auto pixels = square_with({{EffectRecord::BackgroundBlur, 1, 4.0F}}, true);
  EXPECT_TRUE(testing::near(at(pixels, 16, 16), {255, 255, 255, 255}));
  EXPECT_TRUE(testing::near(at(pixels, 2, 2), {0, 0, 0, 0}));
  // The empty backdrop adds no layer render of its own; the one counted is the layer itself.
  EXPECT_EQ(frame_counters().layer_renders, 1U);
}

// The record has 300 shadows, so positions 0 to 255 get a mask and the other 44 get none. The key
// with position 255 is the last that may exist.
TEST_F(EffectPassTest, ShadowMasksCoverOnlyTheFirst256EffectPositions) {
  scene_draw::ShadowDraw record;
  record.id = {3};
  record.rect = {0, 0, 4, 4};
  record.content = quad_list(square(0, 0, 4, 4, {1, 1, 1, 1}));
  for (int i = 0; i < 300; ++i) record.shadows.push_back(shadow(EffectRecord::DropShadow, 1, 1, 0, 0, {0, 0, 0, 1}));
  DrawList list;
  list.push_shadow(record);
  PassSet passes = begin_frame();
  render_shadow_masks(document_, list, {{2, 2}, {8, 8}, 1.0F}, 0, passes);
  EXPECT_EQ(frame_counters().shadow_masks_rendered, 256U);
  EXPECT_NE(cache_->current({TargetKey::ShadowMask{{3}, 255}}), nullptr);
  // This many passes in one frame must also trigger the mid-frame flush.
  EXPECT_GT(frame_counters().flushes, 0U);
  end_frame(passes);

  // Unchanged, nothing is rendered again.
  PassSet again = begin_frame();
  render_shadow_masks(document_, list, {{2, 2}, {8, 8}, 1.0F}, 0, again);
  // A count of 0 right after 256 also relies on the counters starting again with each frame.
  EXPECT_EQ(frame_counters().shadow_masks_rendered, 0U);
  end_frame(again);
}

// A shadowed opaque frame drawn from a real scene, as the canvas collects
// it: its mask moves with it, and a frame over the cached mask shows what a
// frame over a freshly rendered one does.
class MovedShadowTest : public testing::LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    layer_cache_state().clear();
  }

  // A frame of `node` alone; `masks` takes the shadow masks it rendered.
  std::vector<std::uint8_t> frame_of(const domain::Node& node, std::uint64_t& masks) {
    // A new scene is built for every frame, so the collected lists are never the same objects as
    // the cached ones and must match by value.
    scene_draw::testing::SceneFixture fixture;
    fixture.add(node);
    const scene_draw::DrawList list = scene_draw::collect(fixture.scene, fixture.layout(), view_);
    // Fatal gtest assertions need a function returning void, so the helpers that return pixels
    // throw to stop the test.
    if (list.shadows.size() != 1) throw std::runtime_error("no shadow record");
    key_ = TargetKey{TargetKey::ShadowMask{list.shadows.front().id, 0}};
    std::vector<std::uint8_t> pixels = frame(list, view_);
    // The count is read before another frame can reset it.
    masks = frame_counters().shadow_masks_rendered;
    return pixels;
  }

  // A frame of `node` with nothing cached: its mask rendered anew.
  std::vector<std::uint8_t> fresh(const domain::Node& node) {
    // Both halves are dropped: the records that would give back the old stamp, and the mask
    // texture itself. `key_` is empty until the first frame has been drawn.
    layer_cache_state().clear();
    if (key_) cache_->discard(*key_);
    std::uint64_t masks = 0;
    std::vector<std::uint8_t> pixels = frame_of(node, masks);
    // Without this check a reused mask could be compared with itself and the test would prove
    // nothing.
    if (masks != 1) throw std::runtime_error("the fresh frame rendered no mask");
    return pixels;
  }

  // The first pixel farther than ±2 from `want`, if any.
  static std::optional<std::string> differs(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
      if (std::abs(int{got[i]} - int{want[i]}) > 2) {
        // The position assumes four bytes per pixel and rows of 96 pixels, as in `view_`. Byte
        // 1545 is byte 1 of pixel 386, which is (2, 4).
        return fmt::format("byte {} of pixel ({}, {}): {} against {}", i % 4, i / 4 % 96, i / 4 / 96, got[i], want[i]);
      }
    }
    if (got.size() != want.size()) return std::string("sizes differ");
    return std::nullopt;
  }

  // The scale of 1.5 turns the move in the test into a fractional number of pixels.
  const camera::Camera2d view_{{40, 40}, {96, 96}, 1.5F};
  std::optional<TargetKey> key_;
};

// The node's first effect must exist and be a drop shadow; `std::get` throws for another kind.
domain::Effect::DropShadow& drop_of(domain::Node& node) {
  return std::get<domain::Effect::DropShadow>(node.effects.front().kind);
}

TEST_F(MovedShadowTest, AMoveKeepsTheMaskAndAnyOtherChangeRendersItAgain) {
  domain::Node base = scene_draw::testing::at(scene_draw::testing::frame(20, 16), 24, 26);
  base.effects.push_back(scene_draw::testing::drop_shadow({3, 4}, 4, 1));
  struct Case {
    const char* change;
    void (*edit)(domain::Node&);
    std::uint64_t masks;  // rendered by the frame after the change
  };
  const Case cases[] = {
      {"moved by a fraction of a pixel", [](domain::Node&) {}, 0},
      {"colour", [](domain::Node& n) { drop_of(n).color = {0.8F, 0.1F, 0.1F, 0.9F}; }, 1},
      {"blur radius", [](domain::Node& n) { drop_of(n).blur = 7; }, 1},
      {"offset", [](domain::Node& n) { drop_of(n).offset = {-5, 2}; }, 1},
      {"spread", [](domain::Node& n) { drop_of(n).spread = 4; }, 1},
      {"content", [](domain::Node& n) { n.data.get_if<domain::Frame>()->size = {12, 22}; }, 1},
      {"scaled", [](domain::Node& n) { n.transform.scale = {1.25F, 1.25F, 1.0F}; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    layer_cache_state().clear();
    std::uint64_t masks = 0;
    (void)frame_of(base, masks);
    ASSERT_EQ(masks, 1U);
    domain::Node changed = base;
    // Every case moves the node, including those that edit something else, so an edit must be
    // noticed even when it comes with a move. At scale 1.5 the move of (7.37, -6.39) is about
    // (11.06, -9.59) pixels.
    changed.transform.translation = base::Vec3{31.37F, 19.61F, 0.0F};
    c.edit(changed);
    const std::vector<std::uint8_t> kept = frame_of(changed, masks);
    EXPECT_EQ(masks, c.masks);
    // `fresh` empties the cache, so it has to run after the frame that draws over the kept mask.
    const std::optional<std::string> off = differs(kept, fresh(changed));
    EXPECT_FALSE(off) << *off;
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
