/*
 * Checks the project menu's rows, intents and keys on a window that has been built and laid out.
 * `Built` does both steps in its constructor, and its helpers then address rows by index. The
 * tests therefore lean on the row order: New, Open, Save, Save as, separator, recents, Settings,
 * Close. The first test covers places, texts and the recent list, the second which rows a click or
 * a key can reach.
 */
#include "ui/band/project_menu.hpp"

#include <gtest/gtest.h>

#include "ui/testing/fixed_advance_measure.hpp"

namespace florn::ui::top_bar {
namespace FLORN_UNIT {

struct Built {
  // A new menu has no model yet, so its first rebuild must answer true whatever the model holds.
  // The layout follows because `box` and `click` need the rows' bounds.
  explicit Built(ProjectMenuModel model) {
    EXPECT_TRUE(menu.rebuild(std::move(model)));
    menu.surface.layout(measure);
  }
  [[nodiscard]] const RoleEntry* row(std::size_t i) const {
    return menu.surface.roles.get(role_id(fmt::format("project-menu/item/{}", i)));
  }
  [[nodiscard]] std::string label(std::size_t i) const {
    const auto* text = payload_of<domain::Text>(menu.surface.scene, role_id(fmt::format("project-menu/item/{}/label", i)));
    return text == nullptr ? "<none>" : text->content();
  }
  [[nodiscard]] Rect box(std::size_t i) const {
    return menu.surface.bounds_of(role_id(fmt::format("project-menu/item/{}", i))).value();
  }
  // Presses and releases 4 inside the row's top-left corner. Only the release's action is kept, as
  // that is where a click gives its intent.
  std::vector<Intent> click(std::size_t i) {
    const Rect r = box(i);
    menu.surface.pointer(PointerEvent::press(r.x + 4, r.y + 4));
    return intent_of(menu.surface.pointer(PointerEvent::release(r.x + 4, r.y + 4)));
  }
  [[nodiscard]] std::vector<Intent> intents() const {
    std::vector<Intent> out;
    for (const auto& [id, action] : menu.surface.controls) {
      // Actions other than `UseIntent` give an empty vector and drop out here. The temporary
      // vector lives as long as the loop, so its intents can be moved from.
      for (Intent& intent : intent_of(action)) out.push_back(std::move(intent));
    }
    return out;
  }

  ProjectMenu menu;
  testing::FixedAdvanceMeasure measure;
};

TEST(ProjectMenu, ItemsSizeAndSeparatorFollowTheRecents) {
  Built none(ProjectMenuModel{{}, true, false});
  EXPECT_EQ(none.menu.width, 168.0F);
  EXPECT_EQ(none.menu.height, 244.0F);
  EXPECT_EQ(none.menu.surface.bounds_of(role_id("project-menu")), (Rect{0, 0, 168, 244}));
  const std::vector<std::string> labels = {"New project\u2026", "Open\u2026", "Save", "Save as\u2026", "<none>",
                                           "Settings\u2026", "Close project"};
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(none.label(i), labels[i]) << i;
  EXPECT_EQ(none.row(4)->name, "Recent");
  EXPECT_EQ(none.row(4)->kind, RoleKind::Divider);
  EXPECT_EQ(none.box(4), (Rect{4, 156, 160, 1}));
  EXPECT_EQ(none.box(5), (Rect{4, 174, 160, 32}));
  // Bounds are in window coordinates: the row starts at (4, 4) and the key text sits at (64, 8)
  // inside it.
  EXPECT_EQ(none.menu.surface.bounds_of(role_id("project-menu/item/0/key")), (Rect{68, 12, 88, 16}));
  const auto legend = [&](std::size_t i) {
    return payload_of<domain::Text>(none.menu.surface.scene, role_id(fmt::format("project-menu/item/{}/key", i)))
        ->content();
  };
  // `items_of` writes this legend as "⌘N"; the test expects the text node to hold the spelled-out
  // form.
  EXPECT_EQ(legend(0), "Ctrl+N");
  EXPECT_EQ(legend(3), "Ctrl+Shift+S");
  // Save as, the separator and Close project carry `Unavailable` and must have no control at all.
  EXPECT_EQ(none.intents(), (std::vector<Intent>{Intent::NewProject{}, Intent::OpenProject{}, Intent::SaveProject{},
                                                 Intent::OpenSettings{}}));

  ProjectMenuModel eight{{"a", "b", "c", "d", "e", "f", "g", "h"}, true, true};
  Built many(eight);
  EXPECT_EQ(many.menu.height, 414.0F);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(many.label(5 + i), eight.recent_projects[i]);
  EXPECT_EQ(many.label(10), "Settings\u2026");
  // Recents start at row 5, so row 7 is index 2, the project "c".
  EXPECT_EQ(many.click(7), std::vector<Intent>{Intent::OpenRecent{2}});
  EXPECT_EQ(many.menu.surface.palette, Palette::dark());

  // An equal model changes nothing; a different one rebuilds.
  EXPECT_FALSE(many.menu.rebuild(eight));
  // Removes "h", which is past the limit of five and was not listed, yet the models differ and
  // that is enough to rebuild.
  eight.recent_projects.pop_back();
  EXPECT_TRUE(many.menu.rebuild(eight));
}

TEST(ProjectMenu, UnavailableItemsAreDimmedAndSkipped) {
  for (const bool can_save : {false, true}) {
    SCOPED_TRACE(can_save);
    Built built(ProjectMenuModel{{"Poster"}, can_save, false});
    // With one recent project, row 5 is "Poster", 6 is Settings and 7 is Close project. Row 2,
    // Save, joins the list only when saving is not possible.
    std::vector<std::size_t> unavailable = {3, 7};
    if (!can_save) unavailable.push_back(2);
    for (const std::size_t i : unavailable) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(built.row(i)->disabled);
      EXPECT_EQ(built.row(i)->tooltip, "unavailable");
      EXPECT_EQ(built.menu.surface.scene.node(role_id(fmt::format("project-menu/item/{}", i)))->opacity, 0.5F);
      EXPECT_TRUE(built.click(i).empty());
    }
    EXPECT_EQ(built.click(2).empty(), !can_save);
    EXPECT_FALSE(built.row(1)->disabled);
  }

  // Keys walk the enabled items only, wrapping; Enter chooses.
  Built built(ProjectMenuModel{{"Poster"}, false, false});
  // Goes through the menu's `key`, not the surface's, because the arrows become Tab there.
  const auto focus_after = [&](KeyName key) {
    built.menu.key(KeyEvent::named(key));
    return built.menu.surface.focused;
  };
  EXPECT_EQ(focus_after(KeyName::ArrowDown), role_id("project-menu/item/0"));
  EXPECT_EQ(focus_after(KeyName::ArrowDown), role_id("project-menu/item/1"));
  EXPECT_EQ(focus_after(KeyName::ArrowDown), role_id("project-menu/item/5"));  // Save and Save as skipped
  EXPECT_EQ(focus_after(KeyName::ArrowDown), role_id("project-menu/item/6"));
  EXPECT_EQ(focus_after(KeyName::ArrowDown), role_id("project-menu/item/0"));  // Close project skipped, wraps
  EXPECT_EQ(focus_after(KeyName::ArrowUp), role_id("project-menu/item/6"));
  EXPECT_EQ(built.menu.key(KeyEvent::named(KeyName::Enter)), std::vector<Intent>{Intent::OpenSettings{}});
  // This menu has no letter shortcuts, unlike the shape flyout, so a typed letter chooses nothing.
  EXPECT_TRUE(built.menu.key(KeyEvent::typed("s")).empty());
  EXPECT_EQ(built.menu.key(KeyEvent::named(KeyName::Escape)), std::vector<Intent>{Intent::CloseMenu{}});
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::top_bar
