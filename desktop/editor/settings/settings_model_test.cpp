// The shortcut rows the settings screen lists: the bindings in order, then
// the gizmo modes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderer/interaction/shortcuts/binding.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

TEST(ShortcutRows, TheBindingsInOrderThenTheGizmoModes) {
  const std::vector<shortcuts::ShortcutRow> rows = shortcuts::rows();
  const auto table = shortcuts::bindings();
  ASSERT_EQ(rows.size(), 67U);
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(rows[i], (shortcuts::ShortcutRow{std::string(table[i].label), table[i].shown_legend(),
                                               std::string(table[i].section)}))
        << i;
  }
  // Several keys: only the first is shown.
  EXPECT_EQ(rows[3], (shortcuts::ShortcutRow{"Remove selected points", "X", "Path editing"}));
  EXPECT_EQ(rows[33].legend, "Shift+ArrowLeft");
  // The modifiers read as this platform's keys.
  EXPECT_EQ(rows[8].legend, "Ctrl+Shift+S");
  EXPECT_EQ(rows[2].legend, "Ctrl+Super+M");
  EXPECT_EQ(rows[24].legend, "Ctrl+Alt+G");
  EXPECT_EQ(rows[63], (shortcuts::ShortcutRow{"Pan canvas", "Space + drag", "Navigation"}));
  EXPECT_EQ(rows[64], (shortcuts::ShortcutRow{"Translate", "W", "3D gizmo"}));
  EXPECT_EQ(rows[65], (shortcuts::ShortcutRow{"Rotate", "E", "3D gizmo"}));
  EXPECT_EQ(rows[66], (shortcuts::ShortcutRow{"Scale", "R", "3D gizmo"}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
