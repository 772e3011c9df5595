// Control commands over a domain-built document on the command runner
// without a window: tools dropped during playback, the selection by ids,
// scenes, keyboard hand-over, the click's input, history, zoom, effort,
// refusals' logs, the thread panel and the 2D camera fitted to a rectangle
// in the area the panels leave. What crosses the window's areas (a click
// reaching the canvas, a client's command, a model chosen from the panels'
// menu, the left panel hidden by its command) is tested on the window
// (window_input_test.cpp).

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/input/testing/command_rig.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/testing/log_capture.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace protocol = florn::protocol;
namespace fx = florn::renderer::scene_draw::testing;
using C = protocol::Command;

// Frames A at (100, 100) and B at (300, 100), 100 × 100 each, in the first
// of two 2D scenes, before a command runner without a window; scene points
// and window pixels coincide.
struct Commands {
  Commands() : rig(document()) { rig.set_view({{400, 300}, {800, 600}, 1.0F}, 1.0); }
  domain::Document document() {
    fx::SceneFixture fixture;
    a = fixture.add(fx::at(fx::frame(100, 100), 100, 100));
    b = fixture.add(fx::at(fx::frame(100, 100), 300, 100));
    domain::Document built = domain::Document::untitled();
    first = built.add_scene(fixture.scene);
    built.add_scene(domain::Scene::new_with_root("Second", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
    return built;
  }
  void run(C kind) { rig.run(std::move(kind)); }
  const std::vector<domain::NodeId>& selection() const { return rig.selected(); }

  domain::SceneId first;
  domain::NodeId a, b;
  window::CommandRig rig;
};

// While playback runs (the window answers it from playback's state) a tool
// command is dropped and a click, which is input, still runs.
TEST(ExecuteCommand, ToolsChangeInTheMainViewAndAreDroppedDuringPlayback) {
  Commands c;
  c.run(C::SelectTool{protocol::Tool::Rectangle});
  EXPECT_EQ(c.rig.tools.chosen, protocol::Tool::Rectangle);
  c.rig.screens.playback = true;
  c.run(C::SelectTool{protocol::Tool::Pen});
  EXPECT_EQ(c.rig.tools.chosen, protocol::Tool::Rectangle) << "playback drops the tool command";
  c.run(C::Click{150, 150, 1});
  EXPECT_EQ(c.rig.host.routed.size(), 4U) << "the click is routed as input";
  c.rig.screens.playback = false;
  c.run(C::SelectTool{protocol::Tool::Select});
  EXPECT_EQ(c.rig.tools.chosen, protocol::Tool::Select);
}

TEST(ExecuteCommand, SelectAndSelectNoneGoThroughTheSelectionRules) {
  Commands c;
  c.run(C::Select{{c.a, c.b}});
  EXPECT_EQ(c.selection(), (std::vector{c.a, c.b}));
  c.run(C::Select{{c.b, domain::NodeId::fresh()}});
  EXPECT_EQ(c.selection(), (std::vector{c.a, c.b})) << "a missing id selects nothing";
  c.run(C::SelectNone{});
  EXPECT_TRUE(c.selection().empty());
  c.run(C::SelectAdd{{c.b}});
  c.run(C::SelectAdd{{c.a}});
  EXPECT_EQ(c.selection(), (std::vector{c.b, c.a}));
}

// A click command is the window's input in order: the modifiers, the
// pointer, a press and a release. Counts 2 and 3 make the press the second
// click of a run at the window's clock; the run is forgotten after it.
TEST(ExecuteCommand, AClickIsRoutedAsInputAndCountsTwoAndThreeRepeatAtTheWindowsClock) {
  Commands c;
  c.rig.host.now = window::Instant{} + std::chrono::seconds(7);
  c.rig.view.held = florn::shell::Modifier::shift;
  for (const std::uint8_t count : {0, 4}) {
    c.run(C::Click{150, 150, count});
    EXPECT_TRUE(c.rig.host.routed.empty()) << "count " << int{count} << " routes nothing";
  }
  namespace events = florn::shell::events;
  for (const std::uint8_t count : {1, 2, 3}) {
    SCOPED_TRACE(int{count});
    c.rig.host.routed.clear();
    c.run(C::Click{150, 120, count});
    const auto& routed = c.rig.host.routed;
    ASSERT_EQ(routed.size(), 4U);
    ASSERT_TRUE(std::holds_alternative<events::ModifiersChanged>(routed[0]));
    EXPECT_EQ(std::get<events::ModifiersChanged>(routed[0]).modifiers, florn::shell::Modifier::shift);
    ASSERT_TRUE(std::holds_alternative<events::CursorMoved>(routed[1]));
    EXPECT_EQ(std::get<events::CursorMoved>(routed[1]).x, 150);
    EXPECT_EQ(std::get<events::CursorMoved>(routed[1]).y, 120);
    ASSERT_TRUE(std::holds_alternative<events::MouseInput>(routed[2]));
    EXPECT_TRUE(std::get<events::MouseInput>(routed[2]).pressed);
    ASSERT_TRUE(std::holds_alternative<events::MouseInput>(routed[3]));
    EXPECT_FALSE(std::get<events::MouseInput>(routed[3]).pressed);
    ASSERT_FALSE(c.rig.tools.repeat_clicks.empty());
    EXPECT_EQ(c.rig.tools.repeat_clicks.back().position, (florn::base::Vec2{150, 120}));
    EXPECT_EQ(c.rig.tools.repeat_clicks.back().at,
              count == 1 ? std::nullopt : std::optional<window::Instant>(c.rig.host.now));
    EXPECT_EQ(c.rig.tools.repeat_clicks_forgotten, count);
  }
}

TEST(ExecuteCommand, ScenesOutsideTheListAreRefusedAndTheOpenOneChangesNothing) {
  Commands c;
  c.run(C::Select{{c.a}});
  c.run(C::Scene{2});
  EXPECT_EQ(c.rig.parts.session.open_scene(), c.first);
  c.run(C::Scene{0});
  EXPECT_EQ(c.selection(), std::vector{c.a}) << "the open scene again keeps everything";
  c.run(C::Scene{1});
  EXPECT_NE(c.rig.parts.session.open_scene(), c.first);
  EXPECT_TRUE(c.selection().empty());
}

TEST(ExecuteCommand, AfterTakeKeyboardCanvasKeysDoNothingUntilUnfocus) {
  Commands c;
  c.run(C::Select{{c.a}});
  c.run(C::TakeKeyboard{});
  EXPECT_TRUE(c.rig.runner.panel_keyboard());
  c.run(C::Key{"escape", true});
  EXPECT_EQ(c.selection(), std::vector{c.a});
  c.run(C::Unfocus{});
  c.run(C::Key{"escape", true});
  EXPECT_TRUE(c.selection().empty());
}

TEST(ExecuteCommand, UndoAndRedoCommandsStepTheHistory) {
  Commands c;
  ASSERT_TRUE(c.rig.parts.session.apply_command(domain::command::RenameScene{c.first, "renamed"}, {}).has_value());
  c.run(C::HistoryUndo{});
  EXPECT_EQ(c.rig.parts.session.document().scene(c.first)->name(), "Page");
  c.run(C::HistoryRedo{});
  EXPECT_EQ(c.rig.parts.session.document().scene(c.first)->name(), "renamed");
}

TEST(ExecuteCommand, ZoomHundredFollowsTheScaleFactorAndEffortFiveIsIgnored) {
  Commands c;
  c.rig.set_view({{400, 300}, {800, 600}, 0.5F}, 2.0);
  c.run(C::Zoom100{});
  EXPECT_EQ(c.rig.parts.camera.zoom, 2.0F);
  EXPECT_EQ(c.rig.parts.camera.center, (florn::base::Vec2{400, 300})) << "the viewport's centre stays";
  c.run(C::AgentEffort{4});
  c.run(C::AgentEffort{5});
  EXPECT_EQ(c.rig.panels.effort, 4);
}

// The inspector's refusal with nothing selected ("no selection", its own
// text, tested with the inspector's commands) is logged as a correction.
TEST(ExecuteCommand, ARefusedSelectionCorrectionIsLoggedAsACorrection) {
  Commands c;
  c.rig.edits.command_reply = protocol::Reply::refused("no selection");
  florn::renderer::testing::LogCapture log;
  c.run(C::SelectionDashes{0, {4.0F, 2.0F}});
  EXPECT_EQ(log.count("inspector correction refused reason=no selection"), 1);
}

TEST(ExecuteCommand, TheThreadPanelCommandClosesTheAgentMenusAndTheOmnibarFocus) {
  Commands c;
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "opening" : "closing");
    c.rig.panels.agent_menus_open = true;
    c.rig.keyboard.omnibar_focus = true;
    c.run(C::ThreadPanel{open});
    EXPECT_EQ(c.rig.panels.thread_open, open);
    EXPECT_FALSE(c.rig.panels.agent_menus_open);
    EXPECT_FALSE(c.rig.keyboard.omnibar_focus);
  }
}

TEST(FitCameraTo, ARectangleFillsTheAreaBetweenThePanelsLessTheMargin) {
  domain::Document document = domain::Document::untitled();
  fx::SceneFixture fixture;
  document.add_scene(fixture.scene);
  window::CommandRig rig(std::move(document));
  rig.view.size = {1280, 800};
  rig.set_view({{640, 400}, {1280, 800}, 1.0F}, 1.0);
  rig.runner.fit_camera_to(domain::Bounds{0, 0, 100, 50});
  // Area 720 × 752: min(624 / 100, 656 / 50).
  EXPECT_FLOAT_EQ(rig.parts.camera.zoom, 6.24F);
}

}  // namespace
}  // namespace FLORN_UNIT
