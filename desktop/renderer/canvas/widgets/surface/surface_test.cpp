/*
 * Tests the floating surface from input to output: focus cycling, key routing, wheel scrolling,
 * the quads it draws and its placement beside an anchor. Most input tests build a fresh three-row
 * surface, one row per kind of region, and read the state back from its regions by index. The
 * drawing tests check quads by position in the list, so their order is part of what is fixed here.
 */
#include "renderer/canvas/widgets/surface/surface.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "renderer/canvas/widgets/testing/palette.hpp"

namespace FLORN_UNIT {

using florn::renderer::widgets::testing::test_palette;

using namespace florn::renderer::widgets::surface;
using florn::base::Vec2;

// In window points the surface spans x 100 to 300 and y 50 to 170, and the scroll row starts at y
// 130. That row begins at offset 10 of 50, leaving 10 to scroll back and 40 to scroll on. Tests
// rely on the order: index 1 is the field, index 2 the scroll area.
Surface three_rows() {
  Surface s;
  s.origin = {100.0F, 50.0F};
  s.size = {200.0F, 120.0F};
  s.regions.push_back(Region{Plain{}, "one", Rect{{0.0F, 0.0F}, {200.0F, 40.0F}}});
  s.regions.push_back(Region{TextField{"abc", 3, 3}, "two", Rect{{0.0F, 40.0F}, {200.0F, 40.0F}}});
  s.regions.push_back(Region{ScrollArea{{0.0F, 10.0F}, {0.0F, 50.0F}}, "three", Rect{{0.0F, 80.0F}, {200.0F, 40.0F}}});
  return s;
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(Surface, TabCyclesFocusBothWaysAndWraps) {
  Surface s = three_rows();
  struct Step {
    bool shift;
    const char* focused;
  };
  // Nothing focused: Tab takes the first, Shift-Tab then wraps to the last.
  const Step steps[] = {{false, "one"}, {true, "three"}, {true, "two"}, {false, "three"}, {false, "one"}};
  // The surface is shared by all steps, so each one starts from the focus the previous step left.
  for (const Step& step : steps) {
    EXPECT_EQ(s.key(WidgetKey::Tab, step.shift), KeyAnswer::Handled);
    ASSERT_TRUE(s.focused.has_value());
    EXPECT_EQ(*s.focused, step.focused);
  }
  Surface fresh = three_rows();
  EXPECT_EQ(fresh.key(WidgetKey::Tab, true), KeyAnswer::Handled);
  EXPECT_EQ(fresh.focused, "three");

  // With no regions there is nothing to focus; Tab still counts as handled and clears the stale
  // role.
  Surface empty;
  empty.focused = "gone";
  EXPECT_EQ(empty.key(WidgetKey::Tab, false), KeyAnswer::Handled);
  EXPECT_FALSE(empty.focused.has_value());
}

TEST(Surface, EscapeAsksToCloseAndOtherKeysGoToAFocusedField) {
  Surface s = three_rows();
  EXPECT_EQ(s.key(WidgetKey::Escape, false), KeyAnswer::Close);
  // Escape only asks: closing is left to the caller, which here happens with the later call to
  // close().
  EXPECT_FALSE(s.closed);

  EXPECT_EQ(s.key(WidgetKey::Backspace, false), KeyAnswer::NotHandled);  // no focus
  s.focused = "one";
  EXPECT_EQ(s.key(WidgetKey::Backspace, false), KeyAnswer::NotHandled);  // plain row
  s.focused = "two";
  EXPECT_EQ(s.key(WidgetKey::Backspace, false), KeyAnswer::Handled);
  EXPECT_EQ(std::get<TextField>(s.regions[1].kind).text, "ab");

  s.close();
  EXPECT_FALSE(s.focused.has_value());
  EXPECT_EQ(s.key(WidgetKey::Tab, false), KeyAnswer::NotHandled);
  EXPECT_EQ(s.key(WidgetKey::Escape, false), KeyAnswer::NotHandled);
}

TEST(Surface, WheelMovesAScrollAreaWithinItsRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Vec2 point;
    float dy;
    bool taken;
    float offset;
  };
  // The point (150, 140) is (50, 90) inside the surface, in the scroll row. Each case starts again
  // from offset 10, so 15 gives 25 and 500 stops at the maximum of 50. x = 300 and y = 170 lie
  // exactly on the excluded edges.
  const Case cases[] = {
      {"down", {150.0F, 140.0F}, 15.0F, true, 25.0F},
      {"past the end", {150.0F, 140.0F}, 500.0F, true, 50.0F},
      {"past the start", {150.0F, 140.0F}, -500.0F, true, 0.0F},
      {"infinite", {150.0F, 140.0F}, inf, true, 10.0F},
      {"not a number", {150.0F, 140.0F}, nan, true, 10.0F},
      {"over a plain row", {150.0F, 60.0F}, 15.0F, false, 10.0F},
      {"right edge is outside", {300.0F, 140.0F}, 15.0F, false, 10.0F},
      {"bottom edge is outside", {150.0F, 170.0F}, 15.0F, false, 10.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s = three_rows();
    EXPECT_EQ(s.scroll(c.point, 0.0F, c.dy), c.taken);
    EXPECT_EQ(std::get<ScrollArea>(s.regions[2].kind).offset.y, c.offset);
  }
  Surface closed = three_rows();
  closed.close();
  EXPECT_FALSE(closed.scroll({150.0F, 140.0F}, 0.0F, 5.0F));
}

TEST(Surface, ScrollGoesToTheLastRegionOfTheRoleHit) {
  const Region plain{Plain{}, "list", Rect{{0.0F, 0.0F}, {200.0F, 40.0F}}};
  const Region area{ScrollArea{{0.0F, 10.0F}, {0.0F, 50.0F}}, "list", Rect{{0.0F, 80.0F}, {200.0F, 40.0F}}};
  Surface s;
  s.size = {200.0F, 120.0F};
  s.regions = {plain, area};
  // The point lies in the plain region, yet the last region named "list" is the one scrolled, from
  // 10 to 15. With the order reversed below, the last one is plain and the wheel is not taken,
  // although the point is over the scroll area.
  EXPECT_TRUE(s.scroll({5.0F, 5.0F}, 0.0F, 5.0F));
  EXPECT_EQ(std::get<ScrollArea>(s.regions[1].kind).offset.y, 15.0F);
  s.regions = {area, plain};
  EXPECT_FALSE(s.scroll({5.0F, 5.0F}, 0.0F, 5.0F));
}

TEST(Surface, OverlayDrawsShadowBorderAndInsetBackground) {
  Surface s = three_rows();
  const florn::renderer::selection::Overlay drawn = s.overlay(test_palette);
  const std::optional<SurfaceShadow>& shadow = surface_shadow(test_palette);
  ASSERT_TRUE(shadow.has_value());
  EXPECT_GT(shadow->quad.softness, 0.0F);
  ASSERT_EQ(drawn.quads.size(), 3U);
  const auto& sh = drawn.quads[0];
  EXPECT_EQ(sh.place[0], 100.0F + shadow->offset.x);
  EXPECT_EQ(sh.place[1], 50.0F + shadow->offset.y);
  EXPECT_EQ(sh.place[2], 200.0F + shadow->grow.x);
  EXPECT_EQ(sh.softness, shadow->quad.softness);
  EXPECT_EQ(sh.color, shadow->quad.color);
  EXPECT_EQ(drawn.quads[1].place, (std::array<float, 4>{100.0F, 50.0F, 200.0F, 120.0F}));
  EXPECT_EQ(drawn.quads[1].color, test_palette[1]);
  // One point of border shows on each side: 50 + 1 = 51 for the top and 120 - 2 = 118 for the
  // height.
  EXPECT_EQ(drawn.quads[2].place, (std::array<float, 4>{101.0F, 51.0F, 198.0F, 118.0F}));
  EXPECT_EQ(drawn.quads[2].color, test_palette[0]);
  EXPECT_EQ(drawn.quads[2].softness, 0.0F);

  // With sides under 2 points the inset is half the side, so the background shrinks to nothing at
  // the centre and does not turn negative.
  Surface tiny;
  tiny.size = {1.0F, 1.0F};
  const auto small = tiny.overlay(test_palette);
  ASSERT_EQ(small.quads.size(), 3U);
  EXPECT_EQ(small.quads[1].place, (std::array<float, 4>{0.0F, 0.0F, 1.0F, 1.0F}));
  EXPECT_EQ(small.quads[2].place, (std::array<float, 4>{0.5F, 0.5F, 0.0F, 0.0F}));

  Surface flat = three_rows();
  flat.size.y = 0.0F;
  EXPECT_TRUE(flat.overlay(test_palette).empty());
  s.close();
  EXPECT_TRUE(s.overlay(test_palette).empty());
}

TEST(Surface, ShadowIsTheFirstBlurredQuadRelativeToTheStrip) {
  florn::renderer::selection::Overlay reference;
  // A sharp quad comes first to show that it is passed over. The blurred one then gives the
  // differences from the strip: 12 - 16 = -4 and 1986 - 1982 = 4 for the offset, 116 - 108 = 8 and
  // 40 - 36 = 4 for the growth.
  reference.quads.push_back(fill_quad(Rect{{0.0F, 0.0F}, {5.0F, 5.0F}}, test_palette[0]));
  auto blurred = fill_quad(Rect{{12.0F, 1986.0F}, {116.0F, 40.0F}}, {0.0F, 0.0F, 0.0F, 0.2F});
  blurred.softness = 8.0F;
  blurred.radius = {3.0F, 3.0F, 3.0F, 3.0F};
  reference.quads.push_back(blurred);
  const Rect strip{{16.0F, 1982.0F}, {108.0F, 36.0F}};
  const std::optional<SurfaceShadow> shadow = shadow_from(reference, strip);
  ASSERT_TRUE(shadow.has_value());
  EXPECT_EQ(shadow->offset, (Vec2{-4.0F, 4.0F}));
  EXPECT_EQ(shadow->grow, (Vec2{8.0F, 4.0F}));
  EXPECT_EQ(shadow->quad.radius, blurred.radius);
  reference.quads.pop_back();
  EXPECT_FALSE(shadow_from(reference, strip).has_value());
}

TEST(Surface, PlacementBesideAnAnchorStaysInsideTheArea) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Anchor anchor;
    Vec2 natural;
    Rect area;
    Rect placed;
  };
  // Opening upwards: starting at 700 + 20 = 720, a height of 344 would end at 1064, beyond 800, so
  // the widget ends at the anchor's top, 700 - 344 = 356. In the area-origin case the anchor
  // becomes (30, 10) inside the area, fits, and has the origin added back. A NaN width is placed
  // as 0; left as NaN, it would fail the comparison, since NaN equals nothing.
  const Case cases[] = {
      {"below and right", {{100.0F, 100.0F}, 20.0F}, {208.0F, 344.0F}, {{0.0F, 0.0F}, {1000.0F, 800.0F}},
       {{100.0F, 120.0F}, {208.0F, 344.0F}}},
      {"right edge opens left", {{990.0F, 100.0F}, 0.0F}, {208.0F, 344.0F}, {{0.0F, 0.0F}, {1000.0F, 800.0F}},
       {{782.0F, 100.0F}, {208.0F, 344.0F}}},
      {"bottom opens upwards", {{100.0F, 700.0F}, 20.0F}, {208.0F, 344.0F}, {{0.0F, 0.0F}, {1000.0F, 800.0F}},
       {{100.0F, 356.0F}, {208.0F, 344.0F}}},
      {"narrow area", {{100.0F, 10.0F}, 0.0F}, {208.0F, 344.0F}, {{0.0F, 0.0F}, {150.0F, 800.0F}},
       {{0.0F, 10.0F}, {150.0F, 344.0F}}},
      {"area origin", {{130.0F, 60.0F}, 0.0F}, {50.0F, 50.0F}, {{100.0F, 50.0F}, {100.0F, 100.0F}},
       {{130.0F, 60.0F}, {50.0F, 50.0F}}},
      {"no room above either", {{10.0F, 100.0F}, 0.0F}, {50.0F, 300.0F}, {{0.0F, 0.0F}, {500.0F, 200.0F}},
       {{10.0F, 0.0F}, {50.0F, 200.0F}}},
      {"not-a-number size", {{10.0F, 10.0F}, 0.0F}, {nan, 30.0F}, {{0.0F, 0.0F}, {500.0F, 200.0F}},
       {{10.0F, 10.0F}, {0.0F, 30.0F}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(place_beside(c.anchor, c.natural, c.area), c.placed);
  }
}

}  // namespace
