/*
 * Checks the context menu's placement, regions, pointer handling, role lookups and host rows. Most
 * tests open a menu, send points to `pointer` and read the surface's hovered, pressed, focused and
 * closed state after each step. Steps within a test share one menu, so their order matters: each
 * starts from the state the last one left.
 */
#include "renderer/canvas/widgets/context_menu/context_menu.hpp"

#include <gtest/gtest.h>

namespace FLORN_UNIT {

using namespace florn::renderer::widgets;
using namespace florn::renderer::widgets::context_menu;
using florn::base::Vec2;
using surface::PointerPhase;

// `Enabled` is a plain array and holds indeterminate values until it is filled.
Enabled all_enabled() {
  Enabled enabled;
  enabled.fill(true);
  return enabled;
}

// The middle of action `index`'s row in a menu with full-height rows.
Vec2 row_point(const ContextMenu& menu, std::size_t index) {
  // 4 is the row inset and 14 half a row: row 3 gives 4 + 84 + 14 = 102 below the menu's origin.
  return menu.surface.origin + Vec2{100.0F, 4.0F + 28.0F * static_cast<float>(index) + 14.0F};
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(ContextMenu, OpensBesideTheAnchorWithinTheArea) {
  struct Case {
    const char* name;
    Vec2 anchor;
    Vec2 area;
    surface::Rect placed;
  };
  // Flipped menus end at the anchor: 990 − 208 = 782 and 700 − 344 = 356. An area smaller than the
  // menu on one axis is filled from 0 on that axis, as with width 150 and height 200.
  const Case cases[] = {
      {"room to the right and below", {100.0F, 100.0F}, {1000.0F, 800.0F}, {{100.0F, 100.0F}, {208.0F, 344.0F}}},
      {"right edge opens leftwards", {990.0F, 100.0F}, {1000.0F, 800.0F}, {{782.0F, 100.0F}, {208.0F, 344.0F}}},
      {"bottom opens upwards", {100.0F, 700.0F}, {1000.0F, 800.0F}, {{100.0F, 356.0F}, {208.0F, 344.0F}}},
      {"narrow area", {100.0F, 100.0F}, {150.0F, 800.0F}, {{0.0F, 100.0F}, {150.0F, 344.0F}}},
      {"short area", {10.0F, 50.0F}, {1000.0F, 200.0F}, {{10.0F, 0.0F}, {208.0F, 200.0F}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ContextMenu menu = ContextMenu::open(all_enabled(), c.anchor, c.area);
    EXPECT_EQ(menu.surface.rect(), c.placed);
    EXPECT_EQ(menu.surface.focused, "context-copy");
  }
  // Rows shrink with a short menu: (200 − 8) ÷ 12 = 16 high.
  const ContextMenu short_menu = ContextMenu::open(all_enabled(), {10.0F, 50.0F}, {1000.0F, 200.0F});
  // Hide is slot 11, so its top is 11 × 16 + 4 = 180. Region index and slot agree here because
  // every action is enabled.
  EXPECT_EQ(short_menu.surface.regions[11].rect, (surface::Rect{{4.0F, 180.0F}, {200.0F, 16.0F}}));
}

TEST(ContextMenu, DisabledActionsKeepTheirSlotWithoutARegion) {
  Enabled enabled = all_enabled();
  enabled[0] = false;
  enabled[1] = false;
  ContextMenu menu = ContextMenu::open(enabled, {0.0F, 0.0F}, {1000.0F, 800.0F});
  ASSERT_EQ(menu.surface.regions.size(), 10U);
  EXPECT_EQ(menu.surface.regions[0].role, "context-duplicate");
  // Duplicate is the first region but stays in slot 2: 2 × 28 + 4 = 60.
  EXPECT_EQ(menu.surface.regions[0].rect, (surface::Rect{{4.0F, 60.0F}, {200.0F, 28.0F}}));
  EXPECT_EQ(menu.surface.focused, "context-duplicate");
  // Paste's slot (y 32 to 60) answers nothing.
  EXPECT_EQ(menu.pointer(PointerPhase::Press, {50.0F, 40.0F}), no_action);
  // The press landed inside the menu but on no region, so it removes the focus set by `open` and
  // leaves the menu open.
  EXPECT_FALSE(menu.surface.pressed.has_value());
  EXPECT_FALSE(menu.surface.focused.has_value());
  EXPECT_EQ(menu.pointer(PointerPhase::Release, {50.0F, 40.0F}), no_action);
  EXPECT_FALSE(menu.surface.closed);

  // Value-initialised, so every action is disabled.
  Enabled none{};
  const ContextMenu empty = ContextMenu::open(none, {0.0F, 0.0F}, {1000.0F, 800.0F});
  EXPECT_TRUE(empty.surface.regions.empty());
  EXPECT_FALSE(empty.surface.focused.has_value());
}

TEST(ContextMenu, ActionFiresOnReleaseOverThePressedRow) {
  ContextMenu menu = ContextMenu::open(all_enabled(), {100.0F, 100.0F}, {1000.0F, 800.0F});
  // A move changes the hover alone; it neither presses nor picks.
  EXPECT_EQ(menu.pointer(PointerPhase::Move, row_point(menu, 3)), no_action);
  EXPECT_EQ(menu.surface.hovered, "context-delete");
  EXPECT_EQ(menu.pointer(PointerPhase::Press, row_point(menu, 0)), no_action);
  // Releasing over another row answers nothing and forgets the press, yet the menu stays open for
  // another try.
  EXPECT_EQ(menu.pointer(PointerPhase::Release, row_point(menu, 1)), no_action);
  EXPECT_FALSE(menu.surface.closed);
  EXPECT_FALSE(menu.surface.pressed.has_value());
  // A release outside cancels the press without closing.
  EXPECT_EQ(menu.pointer(PointerPhase::Press, row_point(menu, 0)), no_action);
  EXPECT_EQ(menu.pointer(PointerPhase::Release, {5.0F, 5.0F}), no_action);
  EXPECT_FALSE(menu.surface.closed);
  EXPECT_FALSE(menu.surface.hovered.has_value());

  EXPECT_EQ(menu.pointer(PointerPhase::Press, row_point(menu, 0)), no_action);
  // 0 is Copy's index, a real answer; "nothing picked" is 12.
  EXPECT_EQ(menu.pointer(PointerPhase::Release, row_point(menu, 0)), 0);
  EXPECT_TRUE(menu.surface.closed);
  // The press had focused "context-copy", so this shows that closing drops the focus.
  EXPECT_FALSE(menu.surface.focused.has_value());
  EXPECT_EQ(menu.pointer(PointerPhase::Press, row_point(menu, 0)), no_action);
  EXPECT_EQ(menu.pointer(PointerPhase::Release, row_point(menu, 0)), no_action);

  ContextMenu hide = ContextMenu::open(all_enabled(), {100.0F, 100.0F}, {1000.0F, 800.0F});
  // The last row guards the upper end of the range: its middle lies 4 + 308 + 14 = 326 below the
  // origin, within the height of 344.
  EXPECT_EQ(hide.pointer(PointerPhase::Press, row_point(hide, 11)), no_action);
  EXPECT_EQ(hide.pointer(PointerPhase::Release, row_point(hide, 11)), 11);
}

TEST(ContextMenu, PressOutsideCloses) {
  // The menu spans x from 100 to 100 + 208 = 308, with 308 itself excluded.
  ContextMenu menu = ContextMenu::open(all_enabled(), {100.0F, 100.0F}, {1000.0F, 800.0F});
  // The right edge is outside.
  EXPECT_EQ(menu.pointer(PointerPhase::Press, {308.0F, 150.0F}), no_action);
  EXPECT_TRUE(menu.surface.closed);
  // A closed menu returns before it updates the hover, so even a point over a former row leaves it
  // empty.
  EXPECT_EQ(menu.pointer(PointerPhase::Move, row_point(menu, 0)), no_action);
  EXPECT_FALSE(menu.surface.hovered.has_value());
}

TEST(ContextMenu, RolesMapToActions) {
  // The round trip fails if two table entries share a role or an entry has none.
  for (std::size_t i = 0; i < action_count; ++i) {
    EXPECT_EQ(action_of_role(role_of(static_cast<Action>(i))), i);
  }
  EXPECT_EQ(action_of_role("context-backward"), 8);
  EXPECT_EQ(action_of_role("context-back"), 9);
  // A bare prefix, a label and an empty text are not roles.
  EXPECT_EQ(action_of_role("context-"), no_action);
  EXPECT_EQ(action_of_role("Copy"), no_action);
  EXPECT_EQ(action_of_role(""), no_action);
}

TEST(ContextMenu, MenuRowsCarryContextAndShortcutLegends) {
  Enabled enabled = all_enabled();
  enabled[1] = false;
  MenuContext context{};
  // Marking the first and last of the 24 bytes exposes a context that is cut short or shifted.
  context[0] = 7;
  context[23] = 9;
  const std::vector<florn::ui::MenuItem> rows = menu_rows(enabled, context);
  ASSERT_EQ(rows.size(), action_count);
  // The arrange rows have two spaces before their key legend; the other labels are bare.
  const char* labels[] = {"Copy",          "Paste",         "Duplicate",        "Delete",
                          "Group",         "Ungroup",       "Bring to front  ]", "Bring forward  Ctrl+]",
                          "Send backward  Ctrl+[", "Send to back  [", "Lock",          "Hide"};
  for (std::size_t i = 0; i < action_count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].label, labels[i]);
    const auto action = static_cast<std::uint8_t>(i);
    // Paste is the one disabled action, so only its row carries the disabled intent, still with
    // index 1.
    if (i == 1) {
      EXPECT_EQ(rows[i].intent, (florn::ui::Intent::ContextActionDisabled{context, action}));
    } else {
      EXPECT_EQ(rows[i].intent, (florn::ui::Intent::ContextAction{context, action}));
    }
  }
}

}  // namespace
