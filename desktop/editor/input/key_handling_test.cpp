// Keys over a domain-built document on the command runner without a
// window: tool letters with and without Shift, the gizmo keys of a 3D
// scene, refusals of unavailable rows and 2D-only zoom, Escape's order, the
// panel keyboard, the selection keys and the zoom keys' bounds. What crosses
// the window's areas (a client's key on the window's key road, the File
// shortcuts of the project menu, the selection actions through the edits,
// the wheel's zoom bounds) is tested on the window (window_input_test.cpp).

#include <memory>

#include <gtest/gtest.h>

#include "base/text/describe_record.hpp"
#include "domain/document/document.hpp"
#include "editor/input/testing/command_rig.hpp"
#include "editor/input/testing/keys_document.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace base = florn::base;
namespace protocol = florn::protocol;
namespace shell = florn::shell;

// The key tests' document (input/testing/keys_document.hpp) before a
// command runner without a window.
struct RunnerKeys {
  RunnerKeys() : rig(document()) { rig.set_view({{400, 300}, {800, 600}, 1.0F}, 1.0); }
  domain::Document document() { return window::keys_document(group, child, other); }
  protocol::Reply press(shell::LogicalKey key, shell::Modifiers modifiers = 0) {
    return rig.press(std::move(key), modifiers);
  }
  static std::string refusal(const protocol::Reply& reply) { return window::CommandRig::refusal(reply); }
  const std::vector<domain::NodeId>& selection() const { return rig.selected(); }

  domain::NodeId group, child, other;
  window::CommandRig rig;
};

TEST(Keys, ToolLettersPickToolsWithOrWithoutShift) {
  RunnerKeys k;
  struct Case {
    const char* key;
    shell::Modifiers modifiers;
    protocol::Tool tool;
  };
  const Case cases[] = {{"r", 0, protocol::Tool::Rectangle},
                        {"R", shell::Modifier::shift, protocol::Tool::Rectangle},
                        {"p", 0, protocol::Tool::Pen},
                        {"o", 0, protocol::Tool::Ellipse},
                        {"v", 0, protocol::Tool::Select}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(RunnerKeys::refusal(k.press(std::string(c.key), c.modifiers)), "");
    EXPECT_EQ(k.rig.tools.chosen, c.tool);
  }
}

TEST(Keys, RefusalsCarryTheirTexts) {
  RunnerKeys k;
  EXPECT_EQ(RunnerKeys::refusal(k.press(std::string("h"))), "Hand tool is unavailable: no existing tool or edit verb");
  EXPECT_EQ(RunnerKeys::refusal(k.press(std::string("j"), shell::Modifier::command)), "unbound chord: ⌘J");
  EXPECT_EQ(RunnerKeys::refusal(k.press(std::string("q"))), "unbound chord: Q");
  EXPECT_EQ(RunnerKeys::refusal(k.press(std::string("a"), shell::Modifier::alt)), "shortcut requires a selection");
}

// On the runner: a client's named key is pressed under the modifiers it
// names (the window's own for a plain key), hears what the key handling
// answered, and leaves the window's modifiers as they were; a name that is
// no key is refused before anything is routed.
TEST(Keys, AClientsNamedKeyHearsTheKeyHandlingAndLeavesTheModifiersAsTheyWere) {
  RunnerKeys k;
  using C = protocol::Command;
  struct Case {
    const char* name;
    C command;
    std::string refusal;
    std::size_t routed;
  };
  const Case cases[] = {
      {"an unavailable tool", C{C::Key{"h", true}}, "Hand tool is unavailable: no existing tool or edit verb", 1},
      {"its release", C{C::Key{"h", false}}, "", 1},
      {"an unbound chord", C{C::KeyWithModifiers{"j", true, protocol::KeyModifiers{true, false, false, false}}},
       "unbound chord: ⌘J", 1},
      {"a named key", C{C::Key{"escape", true}}, "", 1},
      {"a capitalised name", C{C::Key{"Enter", true}}, "no such key: Enter", 0},
      {"two characters", C{C::Key{"ab", true}}, "no such key: ab", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    k.rig.host.routed.clear();
    const auto reply = k.rig.runner.press_key_command(c.command);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(RunnerKeys::refusal(*reply), c.refusal);
    EXPECT_EQ(k.rig.host.routed.size(), c.routed);
    EXPECT_EQ(k.rig.view.held, 0) << "the window's modifiers are given back";
  }
  EXPECT_FALSE(k.rig.runner.press_key_command(C{C::SelectNone{}}).has_value()) << "not a key command";
}

TEST(Keys, InA3dSceneTheGizmoKeysSetItsModeAndActualSizeIsRefused) {
  RunnerKeys k;
  k.rig.run(protocol::Command{protocol::Command::Scene{1}});
  k.press(std::string("e"));
  EXPECT_EQ(k.rig.view.gizmo, window::GizmoMode::Rotate);
  k.press(std::string("r"));
  EXPECT_EQ(k.rig.view.gizmo, window::GizmoMode::Scale);
  EXPECT_EQ(k.rig.tools.chosen, protocol::Tool::Select) << "r is the gizmo's in 3D";
  k.press(std::string("w"));
  EXPECT_EQ(k.rig.view.gizmo, window::GizmoMode::Translate);
  EXPECT_EQ(RunnerKeys::refusal(k.press(std::string("0"), shell::Modifier::command)),
            "100% zoom is only available in 2D");
}

TEST(Keys, GizmoModesAndAxesDescribeThemselvesByName) {
  EXPECT_EQ(base::description_of(window::GizmoMode::Translate), "Translate");
  EXPECT_EQ(base::description_of(window::GizmoMode::Rotate), "Rotate");
  EXPECT_EQ(base::description_of(window::GizmoMode::Scale), "Scale");
  EXPECT_EQ(base::description_of(window::GizmoAxis{0}), "X");
  EXPECT_EQ(base::description_of(window::GizmoAxis{2}), "Z");
}

TEST(Keys, AGizmoKeyDuringADragKeepsTheModeTheDragStartedWith) {
  RunnerKeys k;
  k.rig.run(protocol::Command{protocol::Command::Scene{1}});
  k.rig.gizmo_drag = true;
  k.press(std::string("e"));
  EXPECT_EQ(k.rig.view.gizmo, window::GizmoMode::Translate);
  k.rig.gizmo_drag = false;
  k.press(std::string("e"));
  EXPECT_EQ(k.rig.view.gizmo, window::GizmoMode::Rotate);
}

TEST(Keys, EscapeLeavesTheContainerThenClears) {
  RunnerKeys k;
  ASSERT_TRUE(k.rig.desk.select_by_ids({k.child}, false).has_value());
  k.rig.desk.put_entered_container(k.group);
  k.press(shell::NamedKey::escape);
  EXPECT_EQ(k.selection(), std::vector{k.group}) << "leaving selects the container";
  EXPECT_FALSE(k.rig.desk.entered_container().has_value());
  k.press(shell::NamedKey::escape, shell::Modifier::shift);
  EXPECT_TRUE(k.selection().empty()) << "Escape matches with any modifiers";
}

TEST(Keys, APanelHoldingTheKeyboardSwallowsKeysButNotTheSettingsShortcut) {
  RunnerKeys k;
  k.rig.run(protocol::Command{protocol::Command::TakeKeyboard{}});
  k.press(std::string("r"));
  EXPECT_EQ(k.rig.tools.chosen, protocol::Tool::Select);
  k.press(std::string(","), shell::Modifier::command);
  EXPECT_TRUE(k.rig.screens.settings_band);
  k.press(shell::NamedKey::escape);
  EXPECT_FALSE(k.rig.screens.settings_band) << "Escape closes the settings window";
  k.rig.run(protocol::Command{protocol::Command::Unfocus{}});
  k.press(std::string("r"));
  EXPECT_EQ(k.rig.tools.chosen, protocol::Tool::Rectangle);
}

TEST(Keys, SelectAllTakesTheContainersChildrenAndShiftEnterItsParents) {
  RunnerKeys k;
  k.press(std::string("a"), shell::Modifier::command);
  EXPECT_EQ(k.selection(), (std::vector{k.group, k.other}));
  ASSERT_TRUE(k.rig.desk.select_by_ids({k.child}, false).has_value());
  k.press(shell::NamedKey::enter, shell::Modifier::shift);
  EXPECT_EQ(k.selection(), std::vector{k.group});
  k.press(shell::NamedKey::enter);
  EXPECT_EQ(k.selection(), std::vector{k.child}) << "Enter selects the children";
}

TEST(Keys, TheZoomStaysBetweenTwoHundredthsAndTwoHundredFiftySix) {
  RunnerKeys k;
  for (int i = 0; i < 80; ++i) k.press(std::string("="), shell::Modifier::command);
  EXPECT_EQ(k.rig.parts.camera.zoom, 256.0F);
  for (int i = 0; i < 80; ++i) k.press(std::string("-"), shell::Modifier::command);
  EXPECT_EQ(k.rig.parts.camera.zoom, 0.02F);
}

}  // namespace
}  // namespace FLORN_UNIT
