#include "ui/widgets/key_legend.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::ui {
namespace FLORN_UNIT {
namespace {

TEST(PlatformLegend, ReadsTheModifierMarksAsThisPlatformsKeyNames) {
  const struct {
    std::string legend;
    std::string shown;
  } cases[] = {
      {"\u2318X", "Ctrl+X"},
      // The words keep one order whatever the marks' order.
      {"\u21e7\u2318S", "Ctrl+Shift+S"},
      {"\u2318\u21e7S", "Ctrl+Shift+S"},
      {"\u2325S", "Alt+S"},
      {"\u2318\u2325G", "Ctrl+Alt+G"},
      {"\u2303\u2318M", "Ctrl+Super+M"},
      {"\u21e7ArrowLeft", "Shift+ArrowLeft"},
      {"\u2318]", "Ctrl+]"},
      {"\u2318+", "Ctrl++"},
      {"\u2318\u2212", "Ctrl+\u2212"},
      // Whole labels: only the marked word changes.
      {"Cut \u2318X", "Cut Ctrl+X"},
      {"Align bottom  \u2325S", "Align bottom  Alt+S"},
      {"\u2318 + drag", "Ctrl + drag"},
      {"\u2318", "Ctrl"},
      // Nothing marked: as given.
      {"Space + drag", "Space + drag"},
      {"]", "]"},
      {"Esc", "Esc"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(platform_legend(c.legend), c.shown);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::ui
