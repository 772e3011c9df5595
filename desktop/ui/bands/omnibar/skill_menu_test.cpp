/*
 * Drives the skill menu with keys, presses and wheel events and checks three things: which rows
 * have nodes, which one has the focus, and which intents come back. The helpers turn "visible"
 * into "has a scene node", since the menu builds nodes for its current page only. Menus are laid
 * out first where a test asks for bounds or clicks on rows.
 */
#include "ui/bands/omnibar/skill_menu.hpp"

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::ui::omnibar {
namespace FLORN_UNIT {

// Ids are "s0", "s1" and so on, names "Skill 0" and so on; all are readable, and tests switch
// single ones off.
std::vector<MenuSkill> skills(std::size_t n) {
  std::vector<MenuSkill> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back({fmt::format("s{}", i), fmt::format("Skill {}", i), "", true});
  return out;
}

bool built(const SkillMenu& menu, std::size_t i) {
  return menu.surface.scene.node(role_id(fmt::format("skills/row/{}", i))) != nullptr;
}

// Gives list indices in rising order, so a page compares directly with `range`.
std::vector<std::size_t> shown(const SkillMenu& menu) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < menu.skills.size(); ++i) {
    if (built(menu, i)) rows.push_back(i);
  }
  return rows;
}

// Both ends are included: `range(0, 7)` is a full page of eight.
std::vector<std::size_t> range(std::size_t from, std::size_t to) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i <= to; ++i) out.push_back(i);
  return out;
}

TEST(SkillMenu, ArrowsScrollAPageOfEightAndWrap) {
  SkillMenu menu;
  ASSERT_TRUE(menu.rebuild(skills(20), false));
  renderer::layout::Shaper shaper;
  menu.surface.layout(shaper);
  EXPECT_EQ(menu.surface.bounds_of(role_id("skills")), (Rect{0, 0, 160, 256}));
  EXPECT_EQ(shown(menu), range(0, 7));
  // No key was sent, so this is the focus that the build itself sets.
  EXPECT_EQ(menu.surface.focused, role_id("skills/row/0"));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(menu.key(KeyEvent::named(KeyName::ArrowDown)).empty());
  EXPECT_EQ(menu.surface.focused, role_id("skills/row/7"));
  EXPECT_EQ(shown(menu), range(0, 7));
  // The eighth Down leaves the page; row 8 becomes the bottom one and the top moves to 8 - 7 = 1.
  menu.key(KeyEvent::named(KeyName::ArrowDown));
  EXPECT_EQ(shown(menu), range(1, 8));
  EXPECT_EQ(menu.surface.focused, role_id("skills/row/8"));
  EXPECT_EQ(menu.key(KeyEvent::named(KeyName::Enter)), std::vector<Intent>{Intent::ChooseSkill{"s8"}});

  SkillMenu top;
  top.rebuild(skills(20), false);
  // Up from row 0 wraps to row 19, which needs a top of 19 - 7 = 12.
  top.key(KeyEvent::named(KeyName::ArrowUp));
  EXPECT_EQ(top.surface.focused, role_id("skills/row/19"));
  EXPECT_EQ(shown(top), range(12, 19));
  // Fewer skills pull the first row back so the last page stays full.
  top.rebuild(skills(14), false);
  // The top was 12, but 14 skills allow at most 14 - 8 = 6.
  EXPECT_EQ(shown(top), range(6, 13));
  EXPECT_EQ(top.key(KeyEvent::named(KeyName::Escape)), std::vector<Intent>{Intent::CloseMenu{}});
}

TEST(SkillMenu, UnreadableSkillsAreDimmedAndSkipped) {
  std::vector<MenuSkill> list = skills(4);
  list[0].readable = false;
  list[2].readable = false;
  SkillMenu menu;
  menu.rebuild(list, true);
  EXPECT_EQ(menu.surface.scene.node(role_id("skills/row/0"))->opacity, 0.5F);
  EXPECT_TRUE(menu.surface.roles.get(role_id("skills/row/0"))->disabled);
  // Only rows 1 and 3 are readable, and only they have controls.
  EXPECT_EQ(menu.surface.controls.size(), 2U);
  EXPECT_EQ(menu.surface.focused, role_id("skills/row/1"));
  // Down passes over row 2; the next Down wraps from 3 to 1 and passes over row 0.
  menu.key(KeyEvent::named(KeyName::ArrowDown));
  EXPECT_EQ(menu.surface.focused, role_id("skills/row/3"));
  menu.key(KeyEvent::named(KeyName::ArrowDown));
  EXPECT_EQ(menu.surface.focused, role_id("skills/row/1"));
  renderer::layout::Shaper shaper;
  menu.surface.layout(shaper);
  // y 10 lies in row 0, which is unreadable; y 40 lies in row 1, which spans 32 to 64.
  menu.pointer(PointerEvent::press(20, 10));
  EXPECT_TRUE(menu.pointer(PointerEvent::release(20, 10)).empty());
  menu.pointer(PointerEvent::press(20, 40));
  EXPECT_EQ(menu.pointer(PointerEvent::release(20, 40)), std::vector<Intent>{Intent::ChooseSkill{"s1"}});
  // Four rows are 128 high and the panel is 160 wide. The far edges count as outside, so these are
  // the nearest points that close the menu.
  EXPECT_EQ(menu.pointer(PointerEvent::press(20, 128)), std::vector<Intent>{Intent::CloseMenu{}});
  EXPECT_EQ(menu.pointer(PointerEvent::press(160, 10)), std::vector<Intent>{Intent::CloseMenu{}});

  std::vector<MenuSkill> none = skills(2);
  for (MenuSkill& s : none) s.readable = false;
  SkillMenu dead;
  dead.rebuild(none, false);
  // With nothing readable, an arrow key neither moves the focus nor fails.
  EXPECT_TRUE(dead.key(KeyEvent::named(KeyName::ArrowDown)).empty());
  EXPECT_FALSE(dead.surface.focused);
}

TEST(SkillMenu, DescriptionsShowTheirFirstLineAndTheWheelScrolls) {
  EXPECT_EQ(SkillMenu::first_line("one\r\ntwo"), "one");
  EXPECT_EQ(SkillMenu::first_line("one\ntwo"), "one");
  EXPECT_EQ(SkillMenu::first_line("ends in\r"), "ends in\r");
  EXPECT_EQ(SkillMenu::first_line(""), "");

  SkillMenu menu;
  menu.rebuild(skills(10), false);
  EXPECT_FALSE(menu.rebuild(skills(10), false));
  // Ten skills allow a top of at most 2, so the third scroll changes nothing.
  menu.pointer(PointerEvent::scroll(-1, 10, 10));
  menu.pointer(PointerEvent::scroll(-1, 10, 10));
  menu.pointer(PointerEvent::scroll(-1, 10, 10));
  EXPECT_EQ(shown(menu), range(2, 9));
  menu.pointer(PointerEvent::scroll(1, 10, 10));
  EXPECT_EQ(shown(menu), range(1, 8));
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::omnibar
