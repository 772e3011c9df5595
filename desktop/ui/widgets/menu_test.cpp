/*
 * Builds menus and drop indicators into a new chrome scene, then checks what the builders leave
 * behind: scene nodes, role entries and the list of controls handed back. Positions that auto
 * layout decides are read only after the scene has been resolved, while sizes and offsets set by a
 * builder are read straight from its nodes. The legend split and the icon cache need no scene and
 * are tested alone.
 */
#include "ui/widgets/menu.hpp"

#include <gtest/gtest.h>

#include "domain/layout/resolve.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/testing/chrome_surface.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/icon_cache.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using Surface = testing::ChromeSurface;

TEST(Menu, RowSizeAndGapFollowTheMenuWidth) {
  // A row is 8 narrower than its menu, 4 on each side, so 160 gives 152 and 200 gives 192. The
  // case at 168 pins the inclusive end of the tall-row range.
  const struct {
    float width;
    float row_width;
    float row_height;
    float gap;
  } cases[] = {{160, 152, 32, 2}, {168, 160, 32, 2}, {200, 192, 28, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Surface s;
    Menu::build(s.builder, s.scene.root(), "menu", {{"One", Intent::SetTool{0}}, {"Two", Intent::SetTool{4}}},
                c.width);
    testing::FixedAdvanceMeasure measure;
    const auto layout = domain::layout::resolve(s.scene, measure);
    const auto row0 = layout.get(role_id("menu/item/0"));
    const auto row1 = layout.get(role_id("menu/item/1"));
    // Both lookups are optional and are dereferenced below, so a missing row has to end the test
    // here.
    ASSERT_TRUE(row0 && row1);
    EXPECT_EQ(row0->width, c.row_width);
    EXPECT_EQ(row0->height, c.row_height);
    EXPECT_EQ(row0->x, 4.0F);
    EXPECT_EQ(row1->y - (row0->y + row0->height), c.gap);
    EXPECT_EQ(s.roles.get(role_id("menu"))->kind, RoleKind::Decoration);
  }
}

TEST(Menu, SplitsShortcutLegends) {
  // The spaces before a legend go with it, even the two in "Align bottom" and "Bring forward". A
  // digit needs a mark beside it: "Page 2" stays whole, while the 0 after the command mark splits
  // off and leaves "100%".
  const struct {
    std::string label;
    std::string text;
    std::optional<std::string> legend;
  } cases[] = {
      {"Zoom to fit \u21e71", "Zoom to fit", "\u21e71"},
      {"Zoom to selection \u21e72", "Zoom to selection", "\u21e72"},
      {"100% \u23180", "100%", "\u23180"},
      {"Open \u2318O", "Open", "\u2318O"},
      {"Cut \u2318X", "Cut", "\u2318X"},
      {"Save as\u2026 \u21e7\u2318S", "Save as\u2026", "\u21e7\u2318S"},
      {"Align bottom  \u2325S", "Align bottom", "\u2325S"},
      // A mark inside the key, a word without a mark, a lone mark.
      {"Odd \u2318X\u2318", "Odd \u2318X\u2318", std::nullopt},
      {"Open O", "Open O", std::nullopt},
      {"Shift \u21e7", "Shift", "\u21e7"},
      {"Page 2", "Page 2", std::nullopt},
      {"Bring forward  ]", "Bring forward", "]"},
      {"Plain", "Plain", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const LegendSplit split = Menu::split_legend(c.label);
    EXPECT_EQ(split.text, c.text);
    EXPECT_EQ(split.legend, c.legend);
  }
}

TEST(Menu, UnavailableRowsLookDisabledAndYieldNoControl) {
  Surface s;
  const MenuControls controls = Menu::build(
      s.builder, s.scene.root(), "m",
      {{"Cut \u2318X", Intent::Unavailable{}}, {"100% \u23180", Intent::SetTool{2}}}, 200);
  ASSERT_EQ(controls.size(), 1U);
  // Row ids count items, not controls: the second item keeps index 1 although the unavailable
  // first one yields nothing.
  EXPECT_EQ(controls[0].first, role_id("m/item/1"));
  EXPECT_EQ(controls[0].second, Intent{Intent::SetTool{2}});
  const RoleEntry* off = s.roles.get(role_id("m/item/0"));
  EXPECT_TRUE(off->disabled);
  EXPECT_EQ(off->tooltip, "Disabled");
  EXPECT_EQ(off->kind, RoleKind::MenuRow);
  // The role name keeps the label as given, mark included; only the drawn key text is changed to
  // "Ctrl+X".
  EXPECT_EQ(off->name, "Cut \u2318X");
  const auto* key = s.scene.node(role_id("m/item/1/key"))->data.get_if<domain::Text>();
  EXPECT_EQ(key->content(), "Ctrl+0");
  EXPECT_EQ(key->align, domain::TextAlign::Right);
  // The row is 192 wide in a menu of 200, and the key box takes 16 less than that.
  EXPECT_EQ(key->size.x, 176.0F);
  EXPECT_EQ(s.scene.node(role_id("m/item/1/label"))->data.get_if<domain::Text>()->content(), "100%");
  // A letter key keeps its legend apart from the label too.
  EXPECT_EQ(s.scene.node(role_id("m/item/0/label"))->data.get_if<domain::Text>()->content(), "Cut");
  EXPECT_EQ(s.scene.node(role_id("m/item/0/key"))->data.get_if<domain::Text>()->content(), "Ctrl+X");
}

TEST(DropIndicator, InsetsByDepth) {
  Surface s;
  DropIndicator::build(s.builder, s.scene.root(), "bar", DropIndicator{0, 40, false});
  DropIndicator::build(s.builder, s.scene.root(), "deep", DropIndicator{20, 40, false});
  DropIndicator::build(s.builder, s.scene.root(), "into", DropIndicator{1, 40, true});
  const domain::Node* bar = s.scene.node(role_id("bar"));
  EXPECT_EQ(bar->transform.translation.x, 14.0F);
  EXPECT_EQ(bar->data.get_if<domain::Frame>()->size.x, 252.0F);
  // At depth 20 the inset has used up the whole bar, and the width stops at zero instead of
  // turning negative.
  EXPECT_EQ(s.scene.node(role_id("deep"))->data.get_if<domain::Frame>()->size.x, 0.0F);
  const domain::Node* into = s.scene.node(role_id("into"));
  // Dropping onto a row draws an outline that starts 2 below the given y, so 40 becomes 42.
  EXPECT_EQ(into->transform.translation.y, 42.0F);
  EXPECT_EQ(into->data.get_if<domain::Frame>()->strokes[0].width, 2.0F);
}

TEST(IconCache, AsksTheResourcesOncePerName) {
  testing::SquareIcons icons;
  IconCache cache;
  EXPECT_FALSE(cache.get("nope", icons));
  EXPECT_FALSE(cache.get("nope", icons));
  EXPECT_TRUE(cache.get("star", icons));
  EXPECT_TRUE(cache.get("star", icons));
  // Four lookups of two names reach the source twice, so the failed "nope" is remembered just like
  // the found "star".
  EXPECT_EQ(icons.asks, 2U);
}

}  // namespace
}  // namespace florn::ui
