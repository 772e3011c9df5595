/*
 * Checks the zoom menu's texts, row sizes, intents, focus cycling and rebuild rule on a surface
 * laid out with the real text engine. `Laid` builds and lays out a light menu, and its helpers
 * translate between row numbers and role names. The theme test uses a bare `ZoomMenu`, since it
 * asks for no boxes.
 */
#include "ui/bands/model_menu/zoom_menu.hpp"

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/band/project_menu.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::model_menu {
namespace FLORN_UNIT {

using renderer::layout::Shaper;

struct Laid {
  Laid() {
    EXPECT_TRUE(menu.rebuild(false));
    menu.surface.layout(shaper);
  }
  // `value()` throws when the row has no box, so a missing row fails the test instead of giving an
  // empty rectangle.
  [[nodiscard]] Rect row(std::size_t i) const {
    return menu.surface.bounds_of(role_id(fmt::format("zoom-menu/item/{}", i))).value();
  }
  [[nodiscard]] std::optional<std::size_t> focused_row() const {
    for (std::size_t i = 0; i < 3; ++i) {
      if (menu.surface.focused == role_id(fmt::format("zoom-menu/item/{}", i))) return i;
    }
    return std::nullopt;
  }

  ZoomMenu menu;
  Shaper shaper;
};

TEST(ZoomMenu, RowsCarryTheirLegendsAndIntents) {
  Laid laid;
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"Zoom to fit", "Shift+1"}, {"Zoom to selection", "Shift+2"}, {"100%", "Ctrl+0"}};
  const std::vector<Intent> intents = {Intent::ZoomToFit{}, Intent::ZoomToSelection{}, Intent::ZoomToActualSize{}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string role = fmt::format("zoom-menu/item/{}", i);
    EXPECT_EQ(payload_of<domain::Text>(laid.menu.surface.scene, role_id(role + "/label"))->content(), texts[i].first);
    EXPECT_EQ(payload_of<domain::Text>(laid.menu.surface.scene, role_id(role + "/key"))->content(), texts[i].second);
    const Rect box = laid.row(i);
    EXPECT_EQ(box.width, 160.0F);
    EXPECT_EQ(box.height, 32.0F);
    // The label sits inside the 8-point padding and is as wide as the real
    // text engine sets it.
    const Rect label = laid.menu.surface.bounds_of(role_id(role + "/label")).value();
    EXPECT_EQ(label.x, box.x + 8.0F);
    EXPECT_GT(label.width, 10.0F);
    laid.menu.pointer(PointerEvent::press(box.x + 20, box.y + 10));
    // The intent comes with the release; the press before it only starts the click.
    EXPECT_EQ(laid.menu.pointer(PointerEvent::release(box.x + 20, box.y + 10)), std::vector<Intent>{intents[i]});
  }
}

TEST(ZoomMenu, KeysWrapAndPressesOutsideClose) {
  Laid laid;
  // With no row focused yet, Up goes to the last row. Down then wraps to the first and Up wraps
  // back, so Enter chooses actual size.
  EXPECT_EQ(laid.menu.key(KeyEvent::named(KeyName::ArrowUp)), std::vector<Intent>{});
  EXPECT_EQ(laid.focused_row(), 2U);
  EXPECT_TRUE(laid.menu.key(KeyEvent::named(KeyName::ArrowDown)).empty());
  EXPECT_EQ(laid.focused_row(), 0U);
  EXPECT_TRUE(laid.menu.key(KeyEvent::named(KeyName::ArrowUp)).empty());
  EXPECT_EQ(laid.focused_row(), 2U);
  EXPECT_EQ(laid.menu.key(KeyEvent::named(KeyName::Enter)), std::vector<Intent>{Intent::ZoomToActualSize{}});
  EXPECT_EQ(laid.menu.key(KeyEvent::named(KeyName::Escape)), std::vector<Intent>{Intent::CloseMenu{}});

  const Rect menu = laid.menu.surface.bounds_of(role_id("zoom-menu")).value();
  // The menu's own padding is background: a press there yields nothing.
  EXPECT_TRUE(laid.menu.pointer(PointerEvent::press(menu.x + 1, menu.y + 1)).empty());
  EXPECT_TRUE(laid.menu.pointer(PointerEvent::release(menu.x + 1, menu.y + 1)).empty());
  // This is 2 past the right edge, and the press alone closes the menu, with no release needed.
  EXPECT_EQ(laid.menu.pointer(PointerEvent::press(menu.x + menu.width + 2, 5)), std::vector<Intent>{Intent::CloseMenu{}});
}

TEST(ZoomMenu, RebuildsOnlyWhenTheThemeChanges) {
  ZoomMenu menu;
  EXPECT_TRUE(menu.rebuild(true));
  EXPECT_EQ(menu.surface.palette, Palette::dark());
  EXPECT_FALSE(menu.rebuild(true));
  EXPECT_TRUE(menu.rebuild(false));
  EXPECT_EQ(menu.surface.palette, Palette::light());
  EXPECT_FALSE(menu.rebuild(false));
  // Two builds have run by now. Three controls, not six, show that a build drops those of the one
  // before.
  EXPECT_EQ(menu.surface.controls.size(), 3U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::model_menu
