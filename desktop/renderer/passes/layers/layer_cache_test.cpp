// Effect list equality as the layer cache compares records, and the stamps
// of shadow records moved by a translation.

#include "renderer/passes/layers/layer_cache.hpp"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "renderer/passes/layers/testing/layer_fixture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::EffectRecord;

// Each variant differs from its base in one respect, so a wrong result points at the field
// concerned.
TEST(EffectListEq, ComparesWhatEachKindReads) {
  const EffectRecord drop{EffectRecord::DropShadow, 1, 1, 2, 3, 4, {0, 0, 0, 1}};
  EffectRecord other_colour = drop;
  other_colour.color[3] = 0.5F;
  EffectRecord disabled = drop;
  disabled.enabled = 0;
  const EffectRecord blur{EffectRecord::LayerBlur, 1, 5};
  // The radius stays 5 while fields that a blur does not read are changed; the lists must still be
  // equal.
  EffectRecord blur_noise = blur;
  blur_noise.blur = 9;
  blur_noise.color = {1, 1, 1, 1};
  EffectRecord nan = blur;
  // `offset_x` is the blur's radius, so a NaN there makes the list unequal even to itself.
  nan.offset_x = std::nanf("");
  struct Case {
    std::vector<EffectRecord> a, b;
    bool equal;
  };
  for (const Case& c : {Case{{drop}, {drop}, true}, Case{{drop}, {other_colour}, false}, Case{{drop}, {disabled}, false},
                        Case{{blur}, {blur_noise}, true}, Case{{nan}, {nan}, false}, Case{{drop}, {drop, blur}, false},
                        Case{{}, {}, true}}) {
    EXPECT_EQ(effect_list_eq(c.a, c.b), c.equal);
  }
}

// A record moved by a translation alone keeps its stamp and reports the
// move; anything its masks are rendered from gives a new stamp.
TEST(ShadowStamp, SurvivesAMoveAndNothingElse) {
  const EffectRecord drop{EffectRecord::DropShadow, 1, 3, 4, 6, 1, {0, 0, 0, 0.5F}};
  // Transform, rectangle and content all take the same position, as they would for a node that
  // really moved. The side length changes the size without touching the transform.
  const auto record_at = [&](float x, float y, float side) {
    scene_draw::ShadowDraw record;
    record.id = {9};
    record.transform = {1, 0, 0, 1, x, y};
    record.rect = {x, y, x + side, y + side};
    record.content = testing::quad_list(testing::square(x, y, side, side, {1, 1, 1, 1}));
    record.shadows = {drop};
    return record;
  };
  const float x = 200.0F;
  const float moved_x = 240.000061F;  // a drag's step of 24 pixels at zoom 0.6
  struct Case {
    const char* change;
    scene_draw::ShadowDraw record;
    bool kept;
    base::Vec2 moved;
  };
  // This and the following records are moved by the same amount as the kept case and then changed
  // in one place, so only that change can cost them their stamp.
  scene_draw::ShadowDraw blurred = record_at(moved_x, 57, 180);
  blurred.shadows.front().blur = 7;
  scene_draw::ShadowDraw coloured = record_at(moved_x, 57, 180);
  coloured.shadows.front().color = {1, 0, 0, 0.5F};
  scene_draw::ShadowDraw offset = record_at(moved_x, 57, 180);
  offset.shadows.front().offset_y = -2;
  scene_draw::ShadowDraw spread = record_at(moved_x, 57, 180);
  spread.shadows.front().spread = 3;
  scene_draw::ShadowDraw scaled = record_at(moved_x, 57, 180);
  // Only the linear part changes; the rectangle and content still match a plain move.
  scaled.transform.a = 1.5F;
  scene_draw::ShadowDraw recoloured_content = record_at(moved_x, 57, 180);
  recoloured_content.content = testing::quad_list(testing::square(moved_x, 57, 180, 180, {0, 0, 0, 1}));
  scene_draw::ShadowDraw content_left_behind = record_at(moved_x, 57, 180);
  // The transform and rectangle moved but the content is still at the old position, so this is no
  // pure translation.
  content_left_behind.content = testing::quad_list(testing::square(x, 50, 180, 180, {1, 1, 1, 1}));
  // The move expected for the second case is the difference of the two positions, about (40.00006,
  // 7).
  for (const Case& c : {Case{"unmoved", record_at(x, 50, 180), true, {0, 0}},
                        Case{"moved", record_at(moved_x, 57, 180), true, {moved_x - x, 7}},
                        Case{"blur", blurred, false, {}}, Case{"colour", coloured, false, {}},
                        Case{"offset", offset, false, {}}, Case{"spread", spread, false, {}},
                        Case{"scaled", scaled, false, {}}, Case{"content", recoloured_content, false, {}},
                        Case{"resized", record_at(moved_x, 57, 170), false, {}},
                        Case{"content not moved with it", content_left_behind, false, {}}}) {
    SCOPED_TRACE(c.change);
    // A new state for each case keeps one case's stored record from affecting the next.
    LayerCacheState state;
    base::Vec2 moved;
    // The first call stores the unmoved record, which every case is then compared with.
    const std::uint64_t first = state.shadow_stamp(record_at(x, 50, 180), moved);
    const std::uint64_t next = state.shadow_stamp(c.record, moved);
    EXPECT_EQ(next == first, c.kept);
    if (c.kept) {
      EXPECT_EQ(moved, c.moved);
    }
    // The record stored now is the one given: the same again keeps its stamp.
    EXPECT_EQ(state.shadow_stamp(c.record, moved), next);
    // The stored position is now the given one, so the earlier move must not be reported a second
    // time.
    EXPECT_EQ(moved, (base::Vec2{0, 0}));
  }
}

// The layer cache's miss log shows the stored and the wanted freshness.
TEST(Freshness, DescribesItsMembersInOrder) {
  // The digest is the largest 64-bit value, which shows that it is printed unsigned and in full.
  const Freshness f{7, 18446744073709551615ULL, 640, 480, 3};
  EXPECT_EQ(base::description_of(f),
            "Freshness { scene_token: 7, styles_digest: 18446744073709551615, size: (640, 480), nested: 3 }");
  // An empty optional must read differently from a present value whose fields are all zero.
  EXPECT_EQ(base::description_of(std::optional<Freshness>()), "None");
  EXPECT_EQ(base::description_of(std::optional<Freshness>(Freshness{})),
            "Some(Freshness { scene_token: 0, styles_digest: 0, size: (0, 0), nested: 0 })");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
