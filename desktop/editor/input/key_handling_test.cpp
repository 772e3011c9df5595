// Keys over a domain-built document: on the command runner without a
// window, tool letters with and without Shift, the gizmo keys of a 3D
// scene, refusals of unavailable rows and 2D-only zoom, Escape's order, the
// panel keyboard, the selection keys and the zoom keys' bounds; on a window,
// what crosses its areas: a client's key on the window's key road, the
// File shortcuts of the project menu, the selection actions through the
// edits and the wheel's zoom bounds.

#include <memory>

#include <gtest/gtest.h>

#include "base/text/describe_record.hpp"
#include "domain/document/document.hpp"
#include "editor/editor_areas.hpp"
#include "editor/input/testing/command_rig.hpp"
#include "editor/testing/input_testing.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace base = florn::base;
namespace protocol = florn::protocol;
namespace shell = florn::shell;
namespace fx = florn::renderer::scene_draw::testing;
using Testing = window::InputTesting;

domain::Scene scene_3d() {
  domain::Scene flat = domain::Scene::new_with_root("Space", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  return domain::Scene(flat.id(), flat.name(), domain::SceneKind::ThreeD, flat.camera(), flat.prototype_device(),
                       flat.root(), flat.nodes());
}

// A group holding a frame, and a frame beside it, in a 2D scene; a 3D
// scene after it.
domain::Document keys_document(domain::NodeId& group, domain::NodeId& child, domain::NodeId& other) {
  fx::SceneFixture fixture;
  group = fixture.add(fx::at(fx::group(), 0, 0));
  child = fixture.add(fx::at(fx::frame(100, 100), 100, 100), group);
  other = fixture.add(fx::at(fx::frame(100, 100), 300, 100));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  document.add_scene(scene_3d());
  return document;
}

// That document in a window.
struct Keys {
  Keys() {
    w = window::EditorWindow::create(window::WindowConfig{}, keys_document(group, child, other));
    Testing::set_view(*w, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  }
  protocol::Reply press(shell::LogicalKey key, shell::Modifiers modifiers = 0) {
    Testing::route(*w, shell::events::ModifiersChanged{modifiers});
    std::optional<std::string> text;
    if (const auto* s = std::get_if<std::string>(&key); s != nullptr && (modifiers & shell::Modifier::command) == 0) {
      text = *s;
    }
    return Testing::key(*w, shell::events::KeyboardInput{key, text, true, false, modifiers});
  }
  static std::string refusal(const protocol::Reply& reply) {
    const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
    return refused != nullptr ? refused->message : std::string();
  }

  std::unique_ptr<window::EditorWindow> w;
  domain::NodeId group, child, other;
};

// The same document before a command runner without a window.
struct RunnerKeys {
  RunnerKeys() : rig(document()) { rig.set_view({{400, 300}, {800, 600}, 1.0F}, 1.0); }
  domain::Document document() { return keys_document(group, child, other); }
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

// A control client's key takes the window's key road and hears what the
// key handling answered.
TEST(Keys, KeysAClientNamesAnswerWhatTheKeyHandlingSaid) {
  Keys k;
  using C = protocol::Command;
  struct Case {
    const char* name;
    C command;
    std::string refusal;
  };
  const Case cases[] = {
      {"an unavailable tool", C{C::Key{"h", true}}, "Hand tool is unavailable: no existing tool or edit verb"},
      {"its release", C{C::Key{"h", false}}, ""},
      {"an unbound chord", C{C::KeyWithModifiers{"j", true, protocol::KeyModifiers{true, false, false, false}}},
       "unbound chord: ⌘J"},
      {"a tool letter", C{C::Key{"r", true}}, ""},
      {"a capitalised name", C{C::Key{"Enter", true}}, "no such key: Enter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Keys::refusal(k.w->areas().request_dispatcher.control(protocol::Request{c.command})), c.refusal);
  }
  EXPECT_EQ(k.w->tool(), protocol::Tool::Rectangle);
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

TEST(Keys, TheFileShortcutsAreTheProjectMenusEntries) {
  Keys k;
  const auto toast_after = [&](shell::LogicalKey key, shell::Modifiers modifiers) {
    EXPECT_EQ(Keys::refusal(k.press(std::move(key), modifiers)), "");
    k.w->areas().panel_controller.sync();
    return k.w->toast().display_text().value_or("<none>");
  };
  EXPECT_EQ(toast_after(std::string("o"), shell::Modifier::command),
            "Refused: Open requires an approved project root; choose a folder in Welcome");
  EXPECT_EQ(toast_after(std::string("s"), shell::Modifier::command | shell::Modifier::shift),
            "Refused: Save as is unavailable: the platform has no save destination picker");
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

TEST(Keys, AltWReachesTheAlignRowAndCtrlDDuplicatesAGroupWithItsChildOnce) {
  Keys k;
  // "other" lower than the group's child.
  ASSERT_TRUE(k.w->areas().selection_operations.select_by_ids({k.other}, false).has_value());
  k.press(shell::NamedKey::arrow_down, shell::Modifier::shift);
  const auto y_of = [&](const domain::NodeId& id) {
    return k.w->context().session.document().scenes().front().node(id)->transform.translation.y;
  };
  ASSERT_EQ(y_of(k.other), 110.0F) << "Shift+ArrowDown nudges by 10";
  ASSERT_TRUE(k.w->areas().selection_operations.select_by_ids({k.child, k.other}, false).has_value());
  const std::size_t steps = k.w->context().session.history().undo_entries().size();
  // Alt+W reaches the align row; nodes under two parents are refused whole.
  EXPECT_EQ(Keys::refusal(k.press(std::string("w"), shell::Modifier::alt)),
            "every node in an alignment must share one parent; these boxes are measured against different origins");
  EXPECT_EQ(y_of(k.other), 110.0F);
  EXPECT_EQ(k.w->context().session.history().undo_entries().size(), steps) << "no step";

  const auto roots = [&] {
    const domain::Scene& scene = k.w->context().session.document().scenes().front();
    return scene.node(scene.root())->children.size();
  };
  const std::size_t before = roots();
  ASSERT_TRUE(k.w->areas().selection_operations.select_by_ids({k.group, k.child}, false).has_value());
  EXPECT_EQ(Keys::refusal(k.press(std::string("d"), shell::Modifier::command)), "");
  EXPECT_EQ(roots(), before + 1) << "the group is copied once, its child with it";
  ASSERT_FALSE(k.w->context().session.selection().empty()) << "the copy is selected";
  EXPECT_NE(k.w->context().session.selection().front(), k.group);
  ASSERT_TRUE(k.w->areas().history_steps.apply_undo().value_or(false));
  EXPECT_EQ(roots(), before);
}

TEST(Keys, TheZoomStaysBetweenTwoHundredthsAndTwoHundredFiftySix) {
  RunnerKeys k;
  for (int i = 0; i < 80; ++i) k.press(std::string("="), shell::Modifier::command);
  EXPECT_EQ(k.rig.parts.camera.zoom, 256.0F);
  for (int i = 0; i < 80; ++i) k.press(std::string("-"), shell::Modifier::command);
  EXPECT_EQ(k.rig.parts.camera.zoom, 0.02F);
}

// The wheel, which the window's canvas road takes, from where the zoom keys
// stopped (the viewport's centre kept).
TEST(Keys, TheWheelsZoomStaysBetweenTwoHundredthsAndTwoHundredFiftySix) {
  Keys k;
  Testing::set_view(*k.w, {{400, 300}, {800, 600}, 0.02F}, 1.0);
  Testing::route(*k.w, shell::events::ModifiersChanged{0});
  Testing::route(*k.w, shell::events::CursorMoved{300, 300});
  Testing::route(*k.w, shell::events::MouseWheelLines{0, -60});
  EXPECT_EQ(k.w->context().view.camera.zoom, 0.02F) << "the wheel stops there too";
  Testing::route(*k.w, shell::events::MouseWheelLines{0, 200});
  EXPECT_EQ(k.w->context().view.camera.zoom, 256.0F);
}

}  // namespace
}  // namespace FLORN_UNIT
