// The text fields' Cut, Copy and Paste menu: its rows and its place by the
// press. The menu opened on the omnibar's prompt, an inspector field, the
// colour picker's hex field and the welcome screen's name in a window, its
// rows chosen with the pointer, the caret presses and the omnibar's keys are
// tested on the window (window_input_test.cpp).

#include "editor/input/text_menu.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "editor/panels/bands_host.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/menu.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

TEST(TextMenu, CutAndCopyNeedASelectionAndPasteIsAlwaysLive) {
  const auto key = [](const char* text) { return ui::Intent{ui::Intent::MenuKey{ui::KeyName::Typed, text}}; };
  const std::vector<ui::MenuItem> live = text_menu_rows(true);
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(live[0].label, "Cut \u2318X");
  EXPECT_EQ(live[1].label, "Copy \u2318C");
  EXPECT_EQ(live[2].label, "Paste \u2318V");
  EXPECT_EQ(live[0].intent, key("x"));
  EXPECT_EQ(live[1].intent, key("c"));
  EXPECT_EQ(live[2].intent, key("v"));
  const std::vector<ui::MenuItem> off = text_menu_rows(false);
  ASSERT_EQ(off.size(), 3u);
  EXPECT_TRUE(off[0].intent.is<ui::Intent::Unavailable>());
  EXPECT_TRUE(off[1].intent.is<ui::Intent::Unavailable>());
  EXPECT_EQ(off[2].intent, key("v"));

  // Below and right of the press, or turned back at the window's edges.
  const ui::Rect free = text_menu_rect({100, 100}, 1280, 800);
  EXPECT_FLOAT_EQ(free.x, 100);
  EXPECT_FLOAT_EQ(free.y, 100);
  EXPECT_FLOAT_EQ(free.width, Bands::kMenuWidth);
  EXPECT_FLOAT_EQ(free.height, 3 * Bands::kMenuRowHeight + Bands::kMenuPadding);
  const ui::Rect corner = text_menu_rect({1270, 790}, 1280, 800);
  EXPECT_FLOAT_EQ(corner.x, 1270 - Bands::kMenuWidth);
  EXPECT_FLOAT_EQ(corner.y, 790 - free.height);
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
