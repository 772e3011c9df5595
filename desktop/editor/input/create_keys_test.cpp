// What the keys and the tool commands ask of the create tool, on the
// command runner without a window: Enter or Escape finishes the pen's path
// while the Pen is chosen or a path is under way, and choosing another tool
// cancels the create drag (the create tool's own tests, create_drag_test,
// finish and cancel it as these ask).

#include <string>

#include <gtest/gtest.h>

#include "editor/input/testing/command_rig.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

TEST(CreateKeys, EnterOrEscapeFinishesThePathWhileThePenIsChosenOrAPathIsUnderWay) {
  struct Case {
    const char* name;
    shell::NamedKey key;
    protocol::Tool tool;
    bool path_under_way;
    int finished;
  };
  const Case cases[] = {
      {"Enter with the Pen chosen", shell::NamedKey::enter, protocol::Tool::Pen, false, 1},
      {"Escape with the Pen chosen", shell::NamedKey::escape, protocol::Tool::Pen, false, 1},
      {"Enter with a path under way", shell::NamedKey::enter, protocol::Tool::Select, true, 1},
      {"Escape with a path under way", shell::NamedKey::escape, protocol::Tool::Select, true, 1},
      {"Enter with another tool and no path", shell::NamedKey::enter, protocol::Tool::Rectangle, false, 0},
      {"Escape with another tool and no path", shell::NamedKey::escape, protocol::Tool::Rectangle, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandRig rig;
    rig.tools.chosen = c.tool;
    rig.tools.pen = c.path_under_way;
    (void)rig.press(c.key);
    EXPECT_EQ(rig.tools.pens_finished, c.finished);
  }
}

TEST(CreateKeys, ChoosingAnotherToolCancelsTheCreateDragAndTheSameToolLeavesIt) {
  CommandRig rig;
  rig.run(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Rectangle}});
  EXPECT_EQ(rig.tools.chosen, protocol::Tool::Rectangle);
  EXPECT_EQ(rig.tools.creates_cancelled, 1);
  rig.run(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Rectangle}});
  EXPECT_EQ(rig.tools.creates_cancelled, 1) << "the tool already chosen changes nothing";
  rig.run(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Ellipse}});
  EXPECT_EQ(rig.tools.chosen, protocol::Tool::Ellipse);
  EXPECT_EQ(rig.tools.creates_cancelled, 2);
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
