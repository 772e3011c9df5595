// The window's input across its areas, on one window without a loop: the
// routing order of a pointer event (the move band at the top, playback
// taking the pointer, the canvas controls' and the prompt strip's buttons,
// the open thread view holding every point), focus loss settling what was
// in flight, Space turning a press into a pan, the wheel's zoom bounds; a
// client's key and command taking the window's key road; the File shortcuts
// reaching the project menu; a key's selection action run through the edits
// as one step; a click command reaching the canvas; a model chosen from the
// panels' menu; the left panel hidden by its command leaving a fit its room;
// the prototype-mode switch under the inspector's key, switched off through
// `RequestDispatcher`; and the text fields' Cut, Copy and Paste menu opened
// on the omnibar, an inspector field, the colour picker's hex field and the
// welcome screen's name, with the clipboard, the caret presses and the
// omnibar's keys; then the canvas's input where it crosses areas (below).

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "base/hash/siphash.hpp"
#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/agent/agent_state.hpp"
#include "editor/agent/backend_threads.hpp"
#include "editor/editor_areas.hpp"
#include "editor/input/testing/keys_document.hpp"
#include "editor/input/testing/canvas_pages.hpp"
#include "editor/input/pointer_cursor.hpp"
#include "editor/testing/window_gpu_test.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/canvas/canvas_chrome/prototype_links.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"
#include "editor/input/text_menu.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/testing/input_testing.hpp"
#include "editor/testing/widget_testing.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"
#include "renderer/passes/text/measure.hpp"
#include "renderer/testing/log_capture.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/text_field.hpp"

namespace FLORN_UNIT {

// ------------------------------------------------------- the pointer's road

namespace routing {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace protocol = florn::protocol;
namespace shell = florn::shell;
namespace ev = florn::shell::events;
namespace fx = florn::renderer::scene_draw::testing;
using Testing = window::InputTesting;

// One frame from (20, 20) to (420, 320); scene points and window pixels
// coincide.
struct Routed {
  Routed() {
    fx::SceneFixture fixture;
    frame = fixture.add(fx::at(fx::frame(400, 300), 20, 20));
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    w = window::EditorWindow::create(window::WindowConfig{}, std::move(document));
    Testing::set_view(*w, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  }
  void click(double x, double y) {
    Testing::route(*w, ev::CursorMoved{x, y});
    Testing::route(*w, ev::MouseInput{true, shell::MouseButton::left});
    Testing::route(*w, ev::MouseInput{false, shell::MouseButton::left});
  }
  std::unique_ptr<window::EditorWindow> w;
  domain::NodeId frame;
};

TEST(InputRouting, ThePressBandAtTheTopMovesTheWindowAndNothingElse) {
  struct Case {
    const char* name;
    double x, y;
    bool moves;
  };
  const Case cases[] = {{"in the band", 100, 40, true}, {"left of it", 80, 40, false}, {"below it", 100, 50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Routed r;
    r.click(c.x, c.y);
    EXPECT_EQ(r.w->areas().canvas_input.window_drags(), c.moves ? 1U : 0U);
    EXPECT_EQ(r.w->context().session.selection().empty(), c.moves)
        << "only a press outside the band reaches the canvas";
  }
}

TEST(InputRouting, DuringPlaybackAClickReachesThePlayerNeverTheCanvas) {
  Routed r;
  ASSERT_TRUE(r.w->areas().prototype_player.start(*r.w->context().session.open_scene(), r.frame).has_value());
  r.w->areas().commands.execute_command(protocol::Command{protocol::Command::Click{200, 200, 1}});
  r.w->areas().commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Rectangle}});
  EXPECT_TRUE(r.w->context().session.selection().empty());
  EXPECT_EQ(r.w->tool(), protocol::Tool::Select) << "tool is dropped while click runs";
  ASSERT_TRUE(r.w->areas().prototype_player.stop(r.w->areas().playback.runtime_token()).has_value());
  r.w->areas().commands.execute_command(protocol::Command{protocol::Command::Click{200, 200, 1}});
  EXPECT_EQ(r.w->context().session.selection(), std::vector{r.frame});
}

TEST(InputRouting, FocusLossAbortsTheGestureAndClearsPansAndModifiers) {
  Routed r;
  r.w->areas().commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Rectangle}});
  Testing::route(*r.w, ev::ModifiersChanged{shell::Modifier::shift});
  Testing::route(*r.w, ev::CursorMoved{200, 200});
  Testing::route(*r.w, ev::MouseInput{true, shell::MouseButton::left});
  ASSERT_TRUE(r.w->context().session.gesture().has_value()) << "the create drag opened its gesture";
  Testing::route(*r.w, ev::Focused{false});
  EXPECT_FALSE(r.w->context().session.gesture().has_value());
  EXPECT_FALSE(r.w->areas().tools.create().drag().has_value());
  EXPECT_EQ(r.w->areas().canvas_input.modifiers(), 0U);
  EXPECT_TRUE(r.w->context().session.history().undo_entries().empty());
}

TEST(InputRouting, SpaceHeldTurnsAPressIntoAPanAndItsReleaseEndsIt) {
  Routed r;
  Testing::route(*r.w, ev::KeyboardInput{shell::NamedKey::space, std::string(" "), true, false, 0});
  Testing::route(*r.w, ev::CursorMoved{300, 300});
  Testing::route(*r.w, ev::MouseInput{true, shell::MouseButton::left});
  Testing::route(*r.w, ev::CursorMoved{320, 290});
  EXPECT_EQ(r.w->context().view.camera.center, (florn::base::Vec2{380, 310}));
  EXPECT_TRUE(r.w->context().session.selection().empty()) << "the press pans instead of selecting";
  Testing::route(*r.w, ev::KeyboardInput{shell::NamedKey::space, std::nullopt, false, false, 0});
  Testing::route(*r.w, ev::CursorMoved{340, 290});
  EXPECT_EQ(r.w->context().view.camera.center, (florn::base::Vec2{380, 310})) << "releasing Space ends the pan";
}

TEST(InputRouting, TheZoomControlsButtonsZoomAboutTheCentreAndTheirPressesStayOffTheCanvas) {
  // A frame under the whole window: a press that fell through to the canvas
  // would select it.
  fx::SceneFixture fixture;
  const domain::NodeId under = fixture.add(fx::at(fx::frame(1280, 800), 0, 0));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  auto w = window::EditorWindow::create(window::WindowConfig{}, std::move(document));
  window::WidgetTesting::set_size(*w, {1280, 800});
  const auto zoom = florn::renderer::canvas_chrome::zoom_control(w->areas().widgets.canvas_controls_layout());
  ASSERT_TRUE(zoom.has_value());
  EXPECT_GE(zoom->x, 280.0F) << "the control stands right of the left panel";
  const florn::base::Vec2 centre = w->context().view.camera.center;
  const auto press = [&](float x) {
    Testing::route(*w, ev::CursorMoved{zoom->x + x, zoom->y + zoom->h / 2.0F});
    Testing::route(*w, ev::MouseInput{true, shell::MouseButton::left});
    Testing::route(*w, ev::MouseInput{false, shell::MouseButton::left});
  };
  struct Step {
    const char* name;
    float x;
    float zoom;
  };
  const Step steps[] = {{"zoom in", 91, 1.25F}, {"zoom in again", 91, 1.5625F}, {"zoom out", 17, 1.25F}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    press(step.x);
    EXPECT_FLOAT_EQ(w->context().view.camera.zoom, step.zoom);
    EXPECT_EQ(w->context().view.camera.center, centre) << "the canvas centre stays in place";
    EXPECT_TRUE(w->context().session.selection().empty()) << "the press never reaches the canvas";
  }
  Testing::route(*w, ev::CursorMoved{zoom->x + 20.0F, zoom->y - 40.0F});
  Testing::route(*w, ev::MouseInput{true, shell::MouseButton::left});
  Testing::route(*w, ev::MouseInput{false, shell::MouseButton::left});
  EXPECT_EQ(w->context().session.selection(), std::vector{under}) << "above the control the canvas takes the press";
}

TEST(InputRouting, TheStripsThreadButtonOpensTheThreadPanelAndClosesIt) {
  Routed r;
  window::WidgetTesting::set_size(*r.w, {1280, 800});
  const auto strip = florn::renderer::canvas_chrome::prompt_strip(r.w->areas().widgets.canvas_controls_layout());
  ASSERT_TRUE(strip.has_value());
  const auto press = [&] {
    Testing::route(*r.w, ev::CursorMoved{strip->x + 22.0F, strip->y + 22.0F});
    Testing::route(*r.w, ev::MouseInput{true, shell::MouseButton::left});
    Testing::route(*r.w, ev::MouseInput{false, shell::MouseButton::left});
  };
  press();
  EXPECT_TRUE(r.w->areas().agent_state.composer().thread_open);
  press();
  EXPECT_FALSE(r.w->areas().agent_state.composer().thread_open);
  EXPECT_TRUE(r.w->context().session.selection().empty()) << "neither press reaches the canvas";
}

// While the conversation is open it holds the whole window: a frame beside
// it shows no hover, and a press there only closes the view; once closed the
// canvas hovers the frame again.
TEST(InputRouting, TheOpenThreadViewHoldsEveryPointAndAPressBesideItOnlyClosesIt) {
  fx::SceneFixture fixture;
  const domain::NodeId under = fixture.add(fx::at(fx::frame(1280, 800), 0, 0));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  auto w = window::EditorWindow::create(window::WindowConfig{}, std::move(document));
  window::WidgetTesting::set_size(*w, {1280, 800});
  // Right of the left panel, above the thread view and left of the inspector.
  const double x = 400;
  const double y = 120;
  const auto hovered = [&] {
    Testing::route(*w, ev::CursorMoved{x + 1, y});
    Testing::route(*w, ev::CursorMoved{x, y});
    const std::optional<window::NodeHandle>& hover = w->areas().canvas_input.hover();
    return hover ? std::optional(hover->node) : std::nullopt;
  };
  ASSERT_EQ(hovered(), std::optional(under)) << "with the view closed the canvas hovers the frame";

  w->areas().commands.execute_command(protocol::Command{protocol::Command::ThreadPanel{true}});
  ASSERT_TRUE(w->areas().agent_state.composer().thread_open);
  w->areas().panel_controller.sync();  // the next frame shows the view
  const florn::ui::Rect view = w->bands().thread_rect();
  ASSERT_GT(view.width, 0.0F);
  ASSERT_FALSE(x >= view.x && x < view.x + view.width && y >= view.y && y < view.y + view.height)
      << "the point lies beside the view";
  EXPECT_TRUE(w->bands().covers(static_cast<float>(x), static_cast<float>(y)));
  EXPECT_EQ(hovered(), std::nullopt) << "beside the open view nothing on the canvas is hovered";

  Testing::route(*w, ev::MouseInput{true, shell::MouseButton::left});
  Testing::route(*w, ev::MouseInput{false, shell::MouseButton::left});
  EXPECT_FALSE(w->areas().agent_state.composer().thread_open) << "the press beside it closes the view";
  EXPECT_TRUE(w->context().session.selection().empty()) << "and never reaches the canvas";
  w->areas().panel_controller.sync();
  EXPECT_EQ(hovered(), std::optional(under)) << "the closed view gives the canvas its hover back";
}

// The prompt field is measured with the label its chip shows: once a model
// is chosen its name, not "Agent", takes the room beside the typed text, and
// the text still ends 12 points before the chip as drawn.
TEST(InputRouting, TheOmnibarFieldLeavesTheRoomOfTheChipsModelLabel) {
  Routed r;
  window::WidgetTesting::set_size(*r.w, {1280, 800});
  namespace chrome = florn::renderer::canvas_chrome;
  const auto room_left = [&](const char* label) {
    const auto field = r.w->areas().widgets.omnibar_geometry();
    const auto strip = chrome::prompt_strip(r.w->areas().widgets.canvas_controls_layout());
    EXPECT_TRUE(field && strip);
    if (!field || !strip) return 0.0F;
    const chrome::ChromeRect chip = chrome::model_chip(*strip, 1.0F, chrome::measure_text(label, "Inter", 12.0F));
    EXPECT_NEAR(field->text_left + field->text_width, chip.x - 12.0F, 0.01F) << label;
    return field->text_width;
  };
  const float agent = room_left("Agent");
  // The model chosen, as the back end's answer brings it.
  florn::renderer::workers::ModelsResult answer;
  answer.registry.models.push_back(protocol::AgentModel{"local", "large", "Large design model", "", true, true});
  r.w->areas().agent_state.apply_models_result(std::move(answer));
  const float chosen = room_left("Large design model");
  EXPECT_NEAR(agent - chosen,
              chrome::measure_text("Large design model", "Inter", 12.0F) - chrome::measure_text("Agent", "Inter", 12.0F),
              0.01F);
}

}  // namespace
}  // namespace routing

// ----------------------------------------------------------- the key road

namespace keys {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace protocol = florn::protocol;
namespace shell = florn::shell;
using Testing = window::InputTesting;

// The key tests' document (input/testing/keys_document.hpp) in a window.
struct Keys {
  Keys() {
    w = window::EditorWindow::create(window::WindowConfig{}, window::keys_document(group, child, other));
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
}  // namespace keys

// ------------------------------------------------------------- commands

namespace commands {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace protocol = florn::protocol;
namespace fx = florn::renderer::scene_draw::testing;
using Testing = window::InputTesting;
using C = protocol::Command;

// Frames A at (100, 100) and B at (300, 100), 100 × 100 each, in the first
// of two 2D scenes; scene points and window pixels coincide.
struct Commanded {
  Commanded() {
    fx::SceneFixture fixture;
    a = fixture.add(fx::at(fx::frame(100, 100), 100, 100));
    b = fixture.add(fx::at(fx::frame(100, 100), 300, 100));
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    document.add_scene(domain::Scene::new_with_root("Second", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
    w = window::EditorWindow::create(window::WindowConfig{}, std::move(document));
    Testing::set_view(*w, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  }
  void run(C kind) { w->areas().commands.execute_command(std::move(kind)); }

  std::unique_ptr<window::EditorWindow> w;
  domain::NodeId a, b;
};

TEST(ExecuteCommand, AClickSelectsCountTwoDoubleClicksAndCountFourDoesNothing) {
  Commanded c;
  c.run(C::Click{150, 150, 4});
  EXPECT_TRUE(c.w->context().session.selection().empty());
  c.run(C::Click{150, 150, 1});
  EXPECT_EQ(c.w->context().session.selection(), std::vector{c.a});
  EXPECT_FALSE(Testing::repeat_click(*c.w).at.has_value()) << "the click leaves no time behind";
  c.run(C::Click{350, 150, 1});
  EXPECT_EQ(c.w->context().session.selection(), std::vector{c.b});
}

TEST(ExecuteCommand, ControlRunsCommandsThroughTheSameRoad) {
  Commanded c;
  const auto reply = c.w->areas().request_dispatcher.control(protocol::Request{protocol::Command{C::SelectTool{protocol::Tool::Text}}});
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::Ok>(reply.value));
  EXPECT_EQ(c.w->tool(), protocol::Tool::Text);
}

TEST(ExecuteCommand, ASelectedAgentModelIsChosenFromTheModelMenuRowOfThatIndex) {
  Commanded c;
  // The models as the back end's answer brings them.
  florn::renderer::workers::ModelsResult answer;
  answer.registry.models = {{"provider", "first", "First", "", true, false},
                            {"provider", "second", "Second", "", true, false},
                            {"provider", "third", "Third", "", false, false}};
  c.w->areas().agent_state.apply_models_result(std::move(answer));
  florn::renderer::testing::LogCapture log;
  c.run(C::SelectAgentModel{1});
  EXPECT_EQ(log.count("agent model chosen provider=provider model=second"), 1);
  c.run(C::SelectAgentModel{2});
  c.run(C::SelectAgentModel{3});
  EXPECT_EQ(log.count("agent model chosen"), 1) << "an unavailable row and one past the list choose nothing";
}

TEST(FitCameraTo, TheLeftPanelHiddenByItsCommandGivesTheFitItsRoom) {
  domain::Document document = domain::Document::untitled();
  fx::SceneFixture fixture;
  document.add_scene(fixture.scene);
  auto w = window::EditorWindow::create(window::WindowConfig{}, std::move(document));
  window::WidgetTesting::set_size(*w, {1280, 800});
  struct Step {
    const char* name;
    float zoom;
  };
  // Hidden, the area is 1000 × 752: min(904 / 100, 656 / 50); shown again
  // 720 × 752 as before.
  for (const Step& step : {Step{"hidden", 9.04F}, Step{"shown again", 6.24F}}) {
    SCOPED_TRACE(step.name);
    w->areas().commands.execute_command(C::ToggleLeftPanel{});
    w->areas().commands.fit_camera_to(domain::Bounds{0, 0, 100, 50});
    EXPECT_FLOAT_EQ(w->context().view.camera.zoom, step.zoom);
  }
}

}  // namespace
}  // namespace commands

}  // namespace FLORN_UNIT

namespace florn::renderer::window {
namespace FLORN_UNIT {

// ------------------------------------------------------------ prototype mode

namespace prototype_mode {
namespace {

using protocol::Reply;
using prototype::testing::PlaybackDocument;

protocol::Event::PrototypeMode key_of(EditorWindow& window) {
  return std::get<protocol::Event::PrototypeMode>(window.areas().panel_controller.inspector_key().value);
}

std::string refusal(const Reply& reply) {
  const auto* refused = std::get_if<Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : "";
}

TEST(PrototypeMode, StaleKeysAreRefusedAndTheSwitchStartsAndStopsOnce) {
  PlaybackDocument doc;
  auto window = EditorWindow::create(WindowConfig{}, doc.document);
  (void)window->context().outbox.take();
  const protocol::Event::PrototypeMode key = key_of(*window);
  EXPECT_EQ(refusal(window->areas().prototype_player.set_mode(key.view + 1, key.index, true)),
            "prototype mode view is stale");
  EXPECT_EQ(refusal(window->areas().prototype_player.set_mode(key.view, key.index + 1, true)), "prototype mode view is stale");
  EXPECT_FALSE(window->areas().playback.running);

  const Reply started = window->areas().prototype_player.set_mode(key.view, key.index, true);
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(started.value)) << refusal(started);
  EXPECT_TRUE(window->areas().playback.running);
  const std::vector<protocol::Event> posted = window->context().outbox.take();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(std::get<protocol::Event::PrototypeMode>(posted.back().value), key_of(*window)) << "the new key is posted";

  // The key it was started under is stale now.
  EXPECT_EQ(refusal(window->areas().prototype_player.set_mode(key.view, key.index, false)), "prototype mode view is stale");
  // On again answers the state and starts nothing.
  const prototype::PrototypeVersion playing = window->areas().playback.runtime.version();
  const protocol::Event::PrototypeMode on = key_of(*window);
  const Reply again = window->areas().prototype_player.set_mode(on.view, on.index, true);
  ASSERT_TRUE(std::holds_alternative<Reply::Prototype>(again.value));
  EXPECT_EQ(window->areas().playback.runtime.version(), playing);

  // Off through `RequestDispatcher`, as a panel's command travels.
  const Reply stopped =
      window->areas().request_dispatcher.control(protocol::Request{protocol::Command{protocol::Command::PrototypeMode{on.view, on.index, false}}});
  EXPECT_TRUE(std::holds_alternative<Reply::Prototype>(stopped.value)) << refusal(stopped);
  EXPECT_FALSE(window->areas().playback.running);
  EXPECT_FALSE(key_of(*window).running);
}

}  // namespace
}  // namespace prototype_mode

// ---------------------------------------------------------- the text menu

namespace text_menu {
namespace {

namespace ev = shell::events;
namespace lt = domain::layout::testing;
using Testing = WidgetTesting;
using widgets::testing::MemoryClipboard;

class TextMenuWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = lt::empty_scene();
    domain::Frame card = domain::Frame::with_size(100, 100);
    card.fill = {domain::Paint{domain::Paint::Solid{{1, 0, 0, 1}, true}}};
    domain::Node node = lt::make_node(domain::NodeData{card}, -50, -50);
    node.name = "Card";
    card_ = lt::add(scene, scene.root(), std::move(node));
    scene_ = document.add_scene(std::move(scene));
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::set_size(*window, {1280, 800});
    window->areas().widgets.set_clipboard(clipboard);
    window->areas().panel_controller.sync();
  }

  void send(const shell::WindowEvent& event) { Testing::input(*window, event); }
  void press(float x, float y, shell::MouseButton button = shell::MouseButton::left) {
    send(ev::CursorMoved{x, y});
    send(ev::MouseInput{true, button});
    send(ev::MouseInput{false, button});
  }
  void key(shell::LogicalKey name, std::optional<std::string> text, shell::Modifiers modifiers = 0) {
    send(ev::KeyboardInput{name, text, true, false, modifiers});
    send(ev::KeyboardInput{name, text, false, false, modifiers});
  }
  // Whether the open menu's row is live, and a press on it.
  bool row_live(std::size_t row) const {
    const ui::RoleEntry* entry = window->bands().floating().roles.get(ui::role_id(fmt::format("menu/item/{}", row)));
    return entry != nullptr && !entry->disabled;
  }
  void choose(std::size_t row) {
    const std::optional<ui::Rect> menu = window->bands().floating_rect();
    ASSERT_TRUE(menu.has_value()) << "no menu is open";
    const auto bounds = window->bands().floating().bounds(ui::role_id(fmt::format("menu/item/{}", row)));
    ASSERT_TRUE(bounds.has_value());
    press(menu->x + bounds->x + bounds->width / 2, menu->y + bounds->y + bounds->height / 2);
  }
  const domain::Node& card() const { return *window->context().session.document().scene(scene_)->node(card_); }

  std::shared_ptr<MemoryClipboard> clipboard = std::make_shared<MemoryClipboard>();
  std::unique_ptr<EditorWindow> window;
  domain::SceneId scene_;
  domain::NodeId card_;
};

TEST_F(TextMenuWindow, TheOmnibarCopiesPastesAndCutsThroughTheClipboard) {
  const auto field = window->areas().widgets.omnibar_geometry();
  ASSERT_TRUE(field.has_value());
  const float x = field->x + 200;
  const float y = field->top + 24;
  press(x, y);
  ASSERT_TRUE(window->areas().agent_state.composer().omnibar_focus);
  for (const char* letter : {"h", "e", "l", "l", "o"}) key(std::string(letter), std::string(letter));

  // Nothing selected: only Paste is live.
  press(x, y, shell::MouseButton::right);
  ASSERT_TRUE(window->bands().floating_open());
  EXPECT_EQ(window->areas().widgets.text_focus(), TextFocus::Omnibar);
  EXPECT_FALSE(row_live(0));
  EXPECT_FALSE(row_live(1));
  EXPECT_TRUE(row_live(2));
  key(shell::NamedKey::escape, std::nullopt);
  ASSERT_FALSE(window->bands().floating_open());

  // All of it selected, copied, and pasted at the end.
  key(std::string("a"), std::nullopt, shell::Modifier::command);
  press(x, y, shell::MouseButton::right);
  EXPECT_TRUE(row_live(0));
  EXPECT_TRUE(row_live(1));
  choose(1);
  EXPECT_FALSE(window->bands().floating_open()) << "a chosen row closes the menu";
  EXPECT_EQ(window->areas().widgets.text_focus(), TextFocus::None);
  EXPECT_EQ(clipboard->text, "hello");
  key(shell::NamedKey::end, std::nullopt);
  press(x, y, shell::MouseButton::right);
  choose(2);
  EXPECT_EQ(window->areas().agent_state.composer().omnibar_text, "hellohello");
  EXPECT_TRUE(window->areas().agent_state.composer().omnibar_focus);

  // Cut takes the selection out and onto the clipboard.
  key(std::string("a"), std::nullopt, shell::Modifier::command);
  press(x, y, shell::MouseButton::right);
  choose(0);
  EXPECT_EQ(window->areas().agent_state.composer().omnibar_text, "");
  EXPECT_EQ(clipboard->text, "hellohello");

  // Another button closes the menu and sends nothing.
  press(x, y, shell::MouseButton::right);
  ASSERT_TRUE(window->bands().floating_open());
  press(x, y, shell::MouseButton::middle);
  EXPECT_FALSE(window->bands().floating_open());
  EXPECT_EQ(window->areas().widgets.text_focus(), TextFocus::None);
  EXPECT_EQ(window->areas().agent_state.composer().omnibar_text, "");
}

TEST_F(TextMenuWindow, AnInspectorFieldCopiesAndPastesAndItsEditStillCommits) {
  window->areas().selection_operations.set_selection({card_});
  window->areas().panel_controller.sync();
  const ui::Rect inspector = window->bands().inspector_rect();
  const auto name = window->bands().inspector().bounds(ui::role_id("inspector/name"));
  ASSERT_TRUE(name.has_value());
  const float x = inspector.x + name->x + name->width / 2;
  const float y = inspector.y + name->y + name->height / 2;

  // The press begins the field's edit with all of its text selected.
  press(x, y, shell::MouseButton::right);
  ASSERT_TRUE(window->bands().floating_open());
  EXPECT_EQ(window->areas().widgets.text_focus(), TextFocus::Inspector);
  EXPECT_TRUE(row_live(1));
  choose(1);
  EXPECT_EQ(clipboard->text, "Card");
  EXPECT_TRUE(window->bands().inspector().editing) << "choosing the row left the field editing";

  clipboard->text = "Renamed";
  press(x, y, shell::MouseButton::right);
  choose(2);
  key(shell::NamedKey::enter, std::nullopt);
  EXPECT_EQ(card().name, "Renamed");
}

TEST_F(TextMenuWindow, TheColourPickersHexFieldOffersCutAndCopyOnlyWithASelection) {
  window->areas().selection_operations.set_selection({card_});
  window->areas().pickers.open_colour_picker({0, -1, 100.0F});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  const auto& picker = window->areas().pickers.colour_picker()->picker;
  const widgets::colour::RegionRect hex = picker.region_rect(widgets::colour::role::hex);
  const float x = picker.surface().origin.x + hex.x + hex.width / 2;
  const float y = picker.surface().origin.y + hex.y + hex.height / 2;

  // The press focuses the field with its text selected.
  press(x, y, shell::MouseButton::right);
  ASSERT_TRUE(window->bands().floating_open());
  EXPECT_EQ(window->areas().widgets.text_focus(), TextFocus::ColourPicker);
  EXPECT_TRUE(row_live(0));
  // Escape closes the menu, not the picker under it.
  key(shell::NamedKey::escape, std::nullopt);
  EXPECT_FALSE(window->bands().floating_open());
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());

  // The caret at the end: nothing to cut or copy; Paste still goes in.
  key(shell::NamedKey::arrow_right, std::nullopt);
  press(x, y, shell::MouseButton::right);
  EXPECT_FALSE(row_live(0));
  EXPECT_FALSE(row_live(1));
  EXPECT_TRUE(row_live(2));
  const std::string before = window->areas().pickers.colour_picker()->picker.session().text();
  clipboard->text = "00";
  choose(2);
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value()) << "the press on the menu never reached the picker";
  EXPECT_EQ(window->areas().pickers.colour_picker()->picker.session().text(), before + "00");
}

// The welcome screen's project name: a secondary press on the field opens
// the same menu over the screen; Copy and Paste go through the window's
// clipboard, also when it is set after the screen shows.
TEST(TextMenuScreens, TheWelcomeNameFieldCopiesAndPastesThroughTheWindowsClipboard) {
  std::unique_ptr<EditorWindow> window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  Testing::set_size(*window, {720, 480});
  window->show_welcome(nullptr);
  auto clipboard = std::make_shared<MemoryClipboard>();
  window->areas().widgets.set_clipboard(clipboard);
  window->areas().welcome.intents({ui::Intent::NewProject{}});
  const auto send = [&](const shell::WindowEvent& event) { Testing::input(*window, event); };
  const auto press = [&](float x, float y, shell::MouseButton button) {
    send(ev::CursorMoved{x, y});
    send(ev::MouseInput{true, button});
    send(ev::MouseInput{false, button});
  };
  const auto key = [&](shell::LogicalKey name, std::optional<std::string> text, shell::Modifiers modifiers = 0) {
    send(ev::KeyboardInput{name, text, true, false, modifiers});
    send(ev::KeyboardInput{name, text, false, false, modifiers});
  };
  const auto row_live = [&](std::size_t row) {
    const ui::RoleEntry* entry = window->bands().floating().roles.get(ui::role_id(fmt::format("menu/item/{}", row)));
    return entry != nullptr && !entry->disabled;
  };
  const auto choose = [&](std::size_t row) {
    const std::optional<ui::Rect> menu = window->bands().floating_rect();
    ASSERT_TRUE(menu.has_value()) << "no menu is open";
    const auto bounds = window->bands().floating().bounds(ui::role_id(fmt::format("menu/item/{}", row)));
    ASSERT_TRUE(bounds.has_value());
    press(menu->x + bounds->x + bounds->width / 2, menu->y + bounds->y + bounds->height / 2, shell::MouseButton::left);
  };
  const auto& band = window->areas().screens.welcome()->band;
  const std::optional<ui::Rect> field = band.surface.bounds_of(ui::role_id("welcome/name"));
  ASSERT_TRUE(field.has_value()) << "the form shows no name field";
  const float x = field->x + field->width / 2;
  const float y = field->y + field->height / 2;

  // Off the field, a secondary press opens nothing.
  press(field->x + field->width + 40, y, shell::MouseButton::right);
  EXPECT_FALSE(window->bands().floating_open());

  press(x, y, shell::MouseButton::left);
  for (const char* letter : {"D", "e", "m", "o"}) key(std::string(letter), std::string(letter));
  ASSERT_EQ(window->areas().screens.welcome()->name, "Demo");

  // The caret at the end: only Paste is live; Escape closes the menu and
  // leaves the field as it was.
  press(x, y, shell::MouseButton::right);
  ASSERT_TRUE(window->bands().floating_open());
  EXPECT_EQ(window->areas().widgets.text_focus(), TextFocus::Welcome);
  EXPECT_FALSE(row_live(0));
  EXPECT_FALSE(row_live(1));
  EXPECT_TRUE(row_live(2));
  key(shell::NamedKey::escape, std::nullopt);
  EXPECT_FALSE(window->bands().floating_open());
  EXPECT_TRUE(band.editing) << "Escape closed the menu, not the field's edit";

  // All of it selected and copied, the field cleared, then pasted back.
  key(std::string("a"), std::nullopt, shell::Modifier::command);
  press(x, y, shell::MouseButton::right);
  EXPECT_TRUE(row_live(0));
  EXPECT_TRUE(row_live(1));
  choose(1);
  EXPECT_FALSE(window->bands().floating_open());
  EXPECT_EQ(window->areas().widgets.text_focus(), TextFocus::None);
  EXPECT_EQ(clipboard->text, "Demo");
  key(shell::NamedKey::backspace, std::nullopt);
  ASSERT_EQ(window->areas().screens.welcome()->name, "");
  press(x, y, shell::MouseButton::right);
  choose(2);
  EXPECT_EQ(window->areas().screens.welcome()->name, "Demo");
  EXPECT_EQ(band.session()->text(), "Demo");

  // Cut takes the selection out and onto the clipboard.
  key(std::string("a"), std::nullopt, shell::Modifier::command);
  clipboard->text.reset();
  press(x, y, shell::MouseButton::right);
  choose(0);
  EXPECT_EQ(window->areas().screens.welcome()->name, "");
  EXPECT_EQ(clipboard->text, "Demo");
}

// A primary press on the welcome screen's name lands the caret on the nearer
// side of the glyph under it; a second press at once, in the same place,
// selects the word there.
TEST(ScreenFieldCarets, APressOnTheWelcomeNameLandsOnTheNearerSideAndADoublePressSelectsTheWord) {
  std::unique_ptr<EditorWindow> window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  Testing::set_size(*window, {720, 480});
  window->show_welcome(nullptr);
  window->areas().welcome.intents({ui::Intent::NewProject{}});
  const auto press = [&](float x, float y) { Testing::click(*window, x, y); };
  const auto type = [&](std::string_view text) { Testing::type(*window, text); };
  const auto& band = window->areas().screens.welcome()->band;
  const std::optional<ui::Rect> field = band.surface.bounds_of(ui::role_id("welcome/name"));
  ASSERT_TRUE(field.has_value());
  const float y = field->y + field->height / 2;
  press(field->x + field->width / 2, y);
  type("Ab cd");
  ASSERT_EQ(window->areas().screens.welcome()->name, "Ab cd");
  // The window x of the middle of glyph `i` of the name as it is drawn.
  layout::Shaper measure;
  const auto middle = [&](std::size_t i) {
    const ui::NodeId value = ui::role_id("welcome/name/value");
    const auto* text = band.surface.scene.node(value)->data.get_if<domain::Text>();
    const std::string& name = window->areas().screens.welcome()->name;
    const float before = ui::TextField::prefix_width(name, text->spans.front(), measure, i);
    const float after = ui::TextField::prefix_width(name, text->spans.front(), measure, i + 1);
    return band.surface.bounds_of(value)->x + (before + after) / 2;
  };
  const float end = field->x + field->width - 4;

  // Just left of the middle of "b", then just right of the middle of what
  // was typed there; a press at the end between them is no double.
  press(middle(1) - 1, y);
  type("1");
  EXPECT_EQ(window->areas().screens.welcome()->name, "A1b cd");
  press(end, y);
  press(middle(1) + 1, y);
  type("2");
  EXPECT_EQ(window->areas().screens.welcome()->name, "A12b cd");
  press(end, y);
  type("!");
  EXPECT_EQ(window->areas().screens.welcome()->name, "A12b cd!") << "a press past the text puts the caret at its end";

  // Two presses on "cd": the word goes, the rest stays; a third press
  // right after is a single one again.
  const float on_cd = middle(5);
  press(on_cd, y);
  press(on_cd, y);
  type("Z");
  EXPECT_EQ(window->areas().screens.welcome()->name, "A12b Z!");
  press(middle(0) - 2, y);
  type("<");
  EXPECT_EQ(window->areas().screens.welcome()->name, "<A12b Z!");
}

TEST(OmnibarInput, APressOnTheFieldFocusesItKeysEditItAndEnterNotesThePrompt) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  Testing::set_size(*window, {1280, 800});
  renderer::testing::LogCapture log;
  const auto field = window->areas().widgets.omnibar_geometry();
  ASSERT_TRUE(field.has_value());
  const auto send = [&](const shell::WindowEvent& event) { Testing::input(*window, event); };
  const auto key = [&](shell::LogicalKey name, std::optional<std::string> text) {
    send(ev::KeyboardInput{name, text, true, false, 0});
    send(ev::KeyboardInput{name, text, false, false, 0});
  };

  send(ev::CursorMoved{field->x + 200, field->top + 24});
  EXPECT_TRUE(window->areas().widgets.omnibar_field_hit());
  send(ev::MouseInput{true, shell::MouseButton::left});
  send(ev::MouseInput{false, shell::MouseButton::left});
  ASSERT_TRUE(window->areas().agent_state.composer().omnibar_focus);

  for (const char* letter : {"h", "e", "y"}) key(std::string(letter), std::string(letter));
  key(shell::NamedKey::backspace, std::nullopt);
  key(std::string("r"), std::string("r"));  // "r" is also the rectangle tool's key
  EXPECT_EQ(window->areas().agent_state.composer().omnibar_text, "her");
  EXPECT_EQ(window->tool(), protocol::Tool::Select) << "no canvas shortcut ran";
  key(shell::NamedKey::enter, std::nullopt);
  EXPECT_EQ(log.count("omnibar submitted, but no agent provider is configured yet prompt=her"), 1);

  // Escape leaves the field; the keys are the canvas's again.
  key(shell::NamedKey::escape, std::nullopt);
  EXPECT_FALSE(window->areas().agent_state.composer().omnibar_focus);
  key(shell::NamedKey::enter, std::nullopt);
  EXPECT_EQ(log.count("omnibar submitted"), 1);
}

}  // namespace
}  // namespace text_menu

// ------------------------------------------------------------ the canvas

// The canvas's input where it crosses areas: a key reaching the history
// through the command runner, or the tools through it (Escape ending a
// drag, the scale tool's gesture or the point editing), a click command
// reaching the canvas, a tool chosen by command dropping the image
// placement, the edit verbs making the nodes the tools ask for (a path's
// point, a rectangle then moved at 81%), a new document dropping the hover
// and placing the orbit camera, which a resize of the window sizes, the
// prototype links the frame shows and the top bar's switch, the comment
// tool's comments, the outlines drawn on lavapipe, and the pointer's cursor
// reaching the control connection.
namespace canvas {
namespace {

using Testing = InputTesting;
namespace fx = scene_draw::testing;
namespace ev = shell::events;

// A scene of three frames: A, then B overlapping A and above it, then C
// apart. At zoom 1 with the view centred on (400, 300) of an 800 × 600
// viewport, scene points and window pixels coincide.
struct Canvas {
  Canvas() {
    domain::Document document = domain::Document::untitled();
    fx::SceneFixture fixture;
    a = fixture.add(fx::at(fx::frame(100, 100, {1, 0, 0, 1}), 100, 100));
    b = fixture.add(fx::at(fx::frame(100, 100, {0, 0, 1, 1}), 150, 150));
    c = fixture.add(fx::at(fx::frame(50, 50, {0, 1, 0, 1}), 400, 100));
    scene = fixture.scene.id();
    document.add_scene(fixture.scene);
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::set_view(*window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  }

  void send(const shell::WindowEvent& event) { Testing::route(*window, event); }
  void modifiers(shell::Modifiers held) { send(ev::ModifiersChanged{held}); }
  void move(double x, double y) { send(ev::CursorMoved{x, y}); }
  void press(double x, double y) {
    move(x, y);
    send(ev::MouseInput{true, shell::MouseButton::left});
  }
  void release() { send(ev::MouseInput{false, shell::MouseButton::left}); }
  void click(double x, double y) {
    press(x, y);
    release();
  }
  void key(shell::LogicalKey key, shell::Modifiers held = 0) {
    send(ev::KeyboardInput{key, std::nullopt, true, false, held});
    send(ev::KeyboardInput{key, std::nullopt, false, false, held});
  }
  domain::Transform3 transform(const domain::NodeId& node) const {
    return window->context().session.document().scene(scene)->node(node)->transform;
  }
  std::vector<domain::NodeId> selection() const { return window->context().session.selection(); }

  std::unique_ptr<EditorWindow> window;
  domain::SceneId scene;
  domain::NodeId a, b, c;
};

TEST(CanvasInput, ADragMovesTheSelectionAsOneUndoStep) {
  Canvas canvas;
  const domain::Transform3 before = canvas.transform(canvas.c);
  canvas.click(420, 120);
  EXPECT_TRUE(canvas.window->context().session.history().undo_entries().empty()) << "a still press records nothing";

  canvas.press(427, 120);  // 7 pixels from the click: not a double click
  for (int step = 1; step <= 5; ++step) canvas.move(427 + 10 * step, 120 + 8 * step);
  EXPECT_EQ(canvas.transform(canvas.c).translation, (base::Vec3{450, 140, 0})) << "the drag previews";
  EXPECT_TRUE(canvas.window->context().session.history().undo_entries().empty())
      << "nothing is recorded before the release";
  EXPECT_FALSE(canvas.window->context().session.gesture().has_value());
  canvas.release();

  EXPECT_EQ(canvas.transform(canvas.c).translation, (base::Vec3{450, 140, 0}));
  EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), 1u);
  EXPECT_TRUE(canvas.window->context().session.dirty());
  EXPECT_FALSE(canvas.window->areas().tools.transform().drag().has_value());

  canvas.key(std::string("z"), shell::Modifier::command);
  EXPECT_EQ(canvas.transform(canvas.c), before) << "one undo restores the press place";
  canvas.key(std::string("Z"), shell::Modifier::command | shell::Modifier::shift);
  EXPECT_EQ(canvas.transform(canvas.c).translation, (base::Vec3{450, 140, 0}));
}

TEST(CanvasInput, ADragOfTwoNodesMovesBothAndEscapeCancelsADrag) {
  Canvas canvas;
  canvas.click(120, 120);
  canvas.modifiers(shell::Modifier::shift);
  canvas.click(420, 120);
  canvas.modifiers(0);
  ASSERT_EQ(canvas.selection(), (std::vector{canvas.a, canvas.c}));

  canvas.press(425, 125);  // on C, which is selected: both move
  canvas.move(455, 125);
  canvas.release();
  EXPECT_EQ(canvas.transform(canvas.a).translation, (base::Vec3{130, 100, 0}));
  EXPECT_EQ(canvas.transform(canvas.c).translation, (base::Vec3{430, 100, 0}));
  EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), 1u);

  canvas.press(425 + 30, 125);
  canvas.move(500, 300);
  canvas.key(shell::NamedKey::escape);
  canvas.release();
  EXPECT_EQ(canvas.transform(canvas.a).translation, (base::Vec3{130, 100, 0})) << "Escape puts the drag back";
  EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), 1u);
}

TEST(CanvasInput, EscapeClearsAndTheRemovalKeysActOnlyInPointEditing) {
  Canvas canvas;
  canvas.click(420, 120);
  canvas.key(shell::NamedKey::escape);
  EXPECT_TRUE(canvas.selection().empty());

  // "Remove selected points" is a point-editing action: outside a path
  // session neither key removes the selected layer.
  canvas.click(430, 130);
  canvas.key(std::string("x"));
  canvas.key(shell::NamedKey::delete_key);
  EXPECT_NE(canvas.window->context().session.document().scene(canvas.scene)->node(canvas.c), nullptr);
  EXPECT_EQ(canvas.selection().size(), 1U);
}

TEST(CanvasInput, TheHoverFollowsThePointerAndLosingFocusEndsADrag) {
  Canvas canvas;
  canvas.move(430, 130);
  ASSERT_TRUE(canvas.window->areas().canvas_input.hover().has_value());
  EXPECT_EQ(canvas.window->areas().canvas_input.hover()->node, canvas.c);
  canvas.move(700, 400);
  EXPECT_FALSE(canvas.window->areas().canvas_input.hover().has_value());
  canvas.move(430, 30);
  EXPECT_FALSE(canvas.window->areas().canvas_input.hover().has_value()) << "no hover under the top bar";

  const domain::Transform3 before = canvas.transform(canvas.c);
  canvas.press(420, 120);
  canvas.move(480, 160);
  canvas.send(ev::Focused{false});
  EXPECT_EQ(canvas.transform(canvas.c), before);
  EXPECT_FALSE(canvas.window->areas().tools.transform().drag().has_value());
  EXPECT_TRUE(canvas.window->context().session.history().undo_entries().empty());

  // A new document drops the hover of a node it does not hold, so its
  // outline is not drawn over the new canvas; the pointer has not moved.
  canvas.move(430, 130);
  ASSERT_TRUE(canvas.window->areas().canvas_input.hover().has_value());
  {
    domain::Document fresh = domain::Document::untitled();
    fresh.add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
    ASSERT_TRUE(
        canvas.window->areas().document_changes.replace_document(std::move(fresh), std::nullopt, nullptr).has_value());
  }
  EXPECT_FALSE(canvas.window->areas().canvas_input.hover().has_value()) << "the old node's outline stays after a new document";
}

TEST(CanvasInput, TheOrbitCameraFollowsTheStoredCameraOfA3dScene) {
  struct Case {
    const char* name;
    base::Vec3 eye;
    base::Vec3 target;
    float yaw, pitch, distance;
    base::Vec3 want_target;
  };
  const float pi = std::numbers::pi_v<float>;
  const Case cases[] = {
      {"straight above", {1, 11, 2}, {1, 1, 2}, 0.0F, pi / 2, 10.0F, {1, 1, 2}},
      {"far away", {0, 0, 25000}, {0, 0, 0}, 0.0F, 0.0F, 10000.0F, {0, 0, 0}},
      {"along x", {3, 0, 0}, {0, 0, 0}, pi / 2, 0.0F, 3.0F, {0, 0, 0}},
      {"eye on the target", {5, 5, 5}, {5, 5, 5}, pi / 4, pi / 6, 8.0F, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const domain::SceneCamera stored{domain::SceneCamera::Perspective{c.eye, c.target, 0.9F, 0.5F, 500.0F}};
    const domain::Scene flat = domain::Scene::new_with_root("Space", stored);
    domain::Document document = domain::Document::untitled();
    document.add_scene(domain::Scene(flat.id(), "Space", domain::SceneKind::ThreeD, stored, domain::PrototypeDevice{},
                                     flat.root(), flat.nodes()));
    auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
    ASSERT_TRUE(window->areas().document_changes.replace_document(std::move(document), std::nullopt, nullptr).has_value());
    const std::optional<camera::Camera3d>& orbit = Testing::orbit(*window);
    ASSERT_TRUE(orbit.has_value());
    EXPECT_NEAR(orbit->yaw, c.yaw, 1e-5);
    EXPECT_NEAR(orbit->pitch, c.pitch, 1e-5);
    EXPECT_NEAR(orbit->distance, c.distance, 1e-3);
    EXPECT_EQ(orbit->target, c.want_target);
    EXPECT_EQ(orbit->width, 1.0F) << "no surface yet: the viewport is at least 1";
  }
  // A 2D scene has none.
  Canvas canvas;
  fx::SceneFixture flat;
  domain::Document document = domain::Document::untitled();
  document.add_scene(flat.scene);
  ASSERT_TRUE(
      canvas.window->areas().document_changes.replace_document(std::move(document), std::nullopt, nullptr).has_value());
  EXPECT_FALSE(Testing::orbit(*canvas.window).has_value());
}

TEST(CanvasInput, AClickOnAGroupsChildTakesTheGroupAndADoubleClickTheChild) {
  fx::SceneFixture fixture;
  const domain::NodeId group = fixture.add(fx::at(fx::group(), 0, 0));
  const domain::NodeId child = fixture.add(fx::at(fx::frame(100, 100), 100, 100), group);
  (void)fixture.add(fx::at(fx::frame(100, 100), 300, 100), group);
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  auto window = EditorWindow::create(WindowConfig{}, std::move(document));
  Testing::set_view(*window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  const auto click = [&](double x, double y) { Testing::click(*window, x, y); };
  click(150, 150);
  EXPECT_EQ(window->context().session.selection(), std::vector{group}) << "an unentered group is taken whole";
  click(150, 150);
  EXPECT_EQ(window->context().session.selection(), std::vector{child}) << "the double click enters it";
  EXPECT_TRUE(window->context().session.history().undo_entries().empty());

  // `RequestDispatcher`'s "click" with count 2 is the same double click.
  auto fresh = EditorWindow::create(WindowConfig{}, window->context().session.document());
  Testing::set_view(*fresh, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  fresh->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::Click{150, 150, 2}});
  EXPECT_EQ(fresh->context().session.selection(), std::vector{child});
}

TEST(CanvasInput, TheScaleToolScalesContentThroughOneGestureEachMovementReplacingTheLast) {
  struct Case {
    const char* name;
    shell::Modifiers held;
    bool cancel;
    base::Vec2 size;  // C's stored size at the release (50 × 50 before)
  };
  const Case cases[] = {
      {"a corner scales proportionally", 0, false, {100, 100}},
      {"with Shift it follows each axis", shell::Modifier::shift, false, {100, 60}},
      {"Escape takes the whole drag back", 0, true, {50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    canvas.click(425, 125);
    canvas.window->areas().commands.execute_command(
        florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Scale}});
    canvas.modifiers(c.held);
    canvas.press(450, 150);  // C's bottom right corner handle
    ASSERT_TRUE(canvas.window->areas().tools.transform().drag().has_value());
    EXPECT_TRUE(canvas.window->areas().tools.transform().drag()->preview);
    EXPECT_TRUE(canvas.window->context().session.gesture().has_value()) << "the drag previews inside a gesture";
    canvas.move(475, 155);
    canvas.move(500, 160);  // factors 2 and 1.2 from the press, not from the last movement
    const auto size_of_c = [&] {
      return *canvas.window->context().session.document().scene(canvas.scene)->node(canvas.c)->data.stored_size();
    };
    EXPECT_EQ(canvas.window->context().session.gesture()->commands.size(), 1U)
        << "each movement replaces the previous preview";
    if (c.cancel) {
      canvas.key(shell::NamedKey::escape);
    } else {
      canvas.release();
    }
    canvas.modifiers(0);
    EXPECT_FALSE(canvas.window->context().session.gesture().has_value());
    EXPECT_NEAR(size_of_c().x, c.size.x, 1e-3);
    EXPECT_NEAR(size_of_c().y, c.size.y, 1e-3);
    EXPECT_EQ(canvas.transform(canvas.c).scale, (base::Vec3{1, 1, 1})) << "the content scales, not the node";
    EXPECT_EQ(canvas.transform(canvas.c).translation.x, 400.0F) << "the opposite corner stays";
    EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), c.cancel ? 0U : 1U);
    if (!c.cancel) {
      ASSERT_TRUE(canvas.window->areas().history_steps.apply_undo().value_or(false));
      EXPECT_EQ(size_of_c(), (base::Vec2{50, 50})) << "one undo takes the whole scale back";
    }
  }
}

// The box path's page (input/testing/canvas_pages.hpp) in a window;
// scene points and window pixels coincide.
struct BoxPath {
  BoxPath() {
    BoxPathPage page = box_path_page();
    path = page.path;
    scene = page.scene;
    canvas.window = EditorWindow::create(WindowConfig{}, std::move(page.document));
    canvas.scene = scene;
    Testing::set_view(*canvas.window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  }
  [[nodiscard]] const domain::Subpath& subpath() const {
    return canvas.window->context().session.document().scene(scene)->node(path)->data.get_if<domain::Path>()
        ->subpaths.front();
  }
  [[nodiscard]] bool editing_points() const { return canvas.window->areas().tools.path_edit().session().has_value(); }
  [[nodiscard]] std::size_t steps() const { return canvas.window->context().session.history().undo_entries().size(); }
  // Opens the path's points with a double click in its middle.
  void open_points() {
    canvas.click(350, 350);
    canvas.click(350, 350);
    ASSERT_TRUE(editing_points());
    Testing::forget_clicks(*canvas.window);
  }

  Canvas canvas;
  domain::SceneId scene;
  domain::NodeId path;
};


// In point editing a press on a segment adds a point there, the closing
// edge of a closed contour included, as one undo step; a press 7 pixels
// off every segment adds none.
TEST(CanvasInput, InPointEditingAPressOnASegmentAddsAPointThere) {
  struct Case {
    const char* name;
    base::Vec2 at;
    std::size_t segments;           // after the press (3 before: the closing edge is implicit)
    std::optional<base::Vec2> added;  // the new anchor, in the path's space
  };
  const Case cases[] = {
      {"the top edge", {330, 302}, 4, base::Vec2{30, 0}},
      {"the closing edge", {298, 360}, 5, base::Vec2{0, 60}},
      {"7 pixels off the right edge", {407, 350}, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxPath box;
    box.open_points();
    const std::size_t steps = box.steps();
    box.canvas.press(c.at.x, c.at.y);
    box.canvas.release();
    EXPECT_TRUE(box.editing_points());
    ASSERT_EQ(box.subpath().segments.size(), c.segments);
    EXPECT_EQ(box.steps(), steps + (c.added ? 1U : 0U));
    if (!c.added) continue;
    const auto& segments = box.subpath().segments;
    const bool found = std::ranges::any_of(segments, [&](const domain::Segment& segment) {
      return (segment.to() - *c.added).length() < 0.05F;
    });
    EXPECT_TRUE(found) << "a point where the press was, on the segment";
    EXPECT_TRUE(box.subpath().closed);
  }
}

// In point editing a press on empty space forgets the last click. Inside
// the filled box, away from its points, a press is empty space to the point
// editing but lands on the path for the canvas: after Escape ends the point
// editing, a quick press there is a first click, which selects the path and
// opens no points again. Two quick presses on an anchor are a double click
// and turn it smooth.
TEST(CanvasInput, InPointEditingAPressOnEmptySpaceIsNoHalfOfADoubleClick) {
  BoxPath box;
  box.open_points();
  box.canvas.click(350, 350);
  box.canvas.key(shell::NamedKey::escape);
  ASSERT_FALSE(box.editing_points());
  box.canvas.click(350, 350);
  EXPECT_FALSE(box.editing_points()) << "no double click on the path";
  EXPECT_EQ(box.canvas.selection(), std::vector{box.path});

  BoxPath anchors;
  anchors.open_points();
  anchors.canvas.click(400, 300);
  anchors.canvas.click(400, 300);
  EXPECT_FALSE(std::ranges::all_of(anchors.subpath().segments, [](const domain::Segment& segment) {
    return std::holds_alternative<domain::Segment::Line>(segment.kind);
  })) << "a double click on an anchor turns it smooth";
}

// A window on a page holding one frame 100 × 100 at (300, 100); scene
// points are pixels.
std::unique_ptr<EditorWindow> beside_a_frame() {
  auto window = EditorWindow::create(WindowConfig{}, beside_a_frame_page());
  Testing::set_view(*window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  return window;
}

// A press with the image tool forgets the last click like every creation
// press, so that it is never the second half of a double click.
TEST(CanvasInput, TheImageToolsPressForgetsTheLastClick) {
  auto window = beside_a_frame();
  Testing::route(*window, ev::CursorMoved{350, 150});
  Testing::route(*window, ev::MouseInput{true, shell::MouseButton::left});
  Testing::route(*window, ev::MouseInput{false, shell::MouseButton::left});
  ASSERT_TRUE(InputTesting::repeat_click(*window).at.has_value()) << "the click on the frame is recorded";
  window->areas().commands.execute_command(
      florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Image}});
  Testing::route(*window, ev::MouseInput{true, shell::MouseButton::left});
  ASSERT_TRUE(Testing::create_drag(*window).has_value()) << "the image tool took the press";
  EXPECT_FALSE(InputTesting::repeat_click(*window).at.has_value());
  // Choosing another tool drops the placement before its release asks for a file.
  window->areas().commands.execute_command(
      florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Select}});
  EXPECT_FALSE(Testing::create_drag(*window).has_value());
}

// At 81% zoom pointer positions fall between scene units: with snap to
// pixel a rectangle is drawn and then moved on whole units, and without it
// (a new document's setting) it keeps where the pointer put it.
TEST(CanvasSnapping, ARectangleDrawnAndMovedAt81PercentLandsOnWholeUnitsWithSnapToPixel) {
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "snap to pixel" : "free");
    fx::SceneFixture fixture;
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    (void)document.set_snap_to_pixel(whole);
    auto window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::set_view(*window, {{400, 300}, {800, 600}, 0.81F}, 1.0);
    window->areas().commands.execute_command(
        florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Rectangle}});
    Testing::route(*window, ev::CursorMoved{100, 250});
    Testing::route(*window, ev::MouseInput{true, shell::MouseButton::left});
    Testing::route(*window, ev::CursorMoved{377, 527});
    Testing::route(*window, ev::MouseInput{false, shell::MouseButton::left});
    ASSERT_EQ(window->context().session.selection().size(), 1U);
    const domain::NodeId made = window->context().session.selection().front();
    const auto placed = [&] {
      const domain::Scene& scene = window->context().session.document().scenes().front();
      const auto bounds = scene_draw::subtree_world_bounds(scene, made);
      EXPECT_TRUE(bounds.has_value());
      const base::Vec2 extent = bounds ? base::Vec2{bounds->max_x - bounds->min_x, bounds->max_y - bounds->min_y}
                                       : base::Vec2{};
      return std::pair{scene.node(made)->transform.translation, extent};
    };
    const auto [at, size] = placed();
    const float x0 = 400.0F + (100.0F - 400.0F) / 0.81F;
    const float y0 = 300.0F + (250.0F - 300.0F) / 0.81F;
    if (whole) {
      EXPECT_EQ(at.x, std::round(x0));
      EXPECT_EQ(at.y, std::round(y0));
      EXPECT_EQ(size.x, std::round(277.0F / 0.81F));
      EXPECT_EQ(size.y, std::round(277.0F / 0.81F));
    } else {
      EXPECT_NEAR(at.x, x0, 1e-3F);
      EXPECT_NE(at.x, std::round(at.x));
      EXPECT_NEAR(size.x, 277.0F / 0.81F, 1e-3F);
    }

    // Moved 7 points right and 3 down: 8.64 and 3.70 scene units.
    window->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Select}});
    Testing::route(*window, ev::CursorMoved{200, 350});
    Testing::route(*window, ev::MouseInput{true, shell::MouseButton::left});
    Testing::route(*window, ev::CursorMoved{207, 353});
    Testing::route(*window, ev::MouseInput{false, shell::MouseButton::left});
    const base::Vec3 moved = placed().first;
    if (whole) {
      EXPECT_EQ(moved.x, std::round(at.x + 7.0F / 0.81F));
      EXPECT_EQ(moved.y, std::round(at.y + 3.0F / 0.81F));
    } else {
      EXPECT_NEAR(moved.x, at.x + 7.0F / 0.81F, 1e-3F);
      EXPECT_NEAR(moved.y, at.y + 3.0F / 0.81F, 1e-3F);
    }
  }
}

// ------------------------------------------------------------------ gizmo

// The 3D scene of one box (input/testing/canvas_pages.hpp) given to the
// window as a new document, the box selected, with an 800 × 600 orbit
// viewport.
struct Space {
  Space() {
    domain::Document document = space_document({}, box);
    scene = document.scenes().front().id();
    window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
    EXPECT_TRUE(window->areas().document_changes.replace_document(std::move(document), std::nullopt, nullptr).has_value());
    EXPECT_TRUE(Testing::orbit(*window).has_value());
    window->size_orbit(800, 600);
    window->areas().selection_operations.set_selection({box});
  }
  void send(const shell::WindowEvent& event) { Testing::route(*window, event); }
  std::unique_ptr<EditorWindow> window;
  domain::SceneId scene;
  domain::NodeId box;
};

TEST(CanvasGizmo, TheOrbitCameraSpansTheWindowAfterAResize) {
  Space space;
  space.send(ev::Resized{shell::PhysicalSize{1000, 700}});
  ASSERT_TRUE(Testing::orbit(*space.window).has_value());
  EXPECT_EQ(Testing::orbit(*space.window)->width, 1000.0F);
  EXPECT_EQ(Testing::orbit(*space.window)->height, 700.0F);
}

// --------------------------------------------------------- prototype links

// A 1280 × 800 window at scale 1, scene points on window pixels, the
// canvas area x 280 to 1000 below the top bar. "Home" (400..500, 100..200)
// leads to "Next" (700..800) on screen, with "Cover" lying over Home's right
// edge; "Button" (400..460, 300..340) leads to a frame far off screen and
// back.
struct Linked {
  Linked() {
    fx::SceneFixture fixture;
    next = fixture.add(fx::at(fx::frame(100, 100), 700, 100));
    far = fixture.add(fx::at(fx::frame(100, 100), 5000, 5000));
    domain::Node home_node = fx::at(fx::frame(100, 100), 400, 100);
    home_node.interactions.push_back(navigate(domain::InteractionTarget{domain::InteractionTarget::Artboard{next}}));
    home = fixture.add(std::move(home_node));
    cover = fixture.add(fx::at(fx::frame(40, 40), 480, 130));
    domain::Node button_node = fx::at(fx::frame(60, 40), 400, 300);
    button_node.interactions.push_back(navigate(domain::InteractionTarget{domain::InteractionTarget::Artboard{far}}));
    button_node.interactions.push_back(navigate(domain::InteractionTarget{domain::InteractionTarget::Back{}}));
    button = fixture.add(std::move(button_node));
    scene = fixture.scene.id();
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::size(*window, 1280, 800, 1.0);
    Testing::set_view(*window, {{640, 400}, {1280, 800}, 1.0F}, 1.0);
  }
  static domain::Interaction navigate(domain::InteractionTarget to) {
    domain::Interaction interaction;
    interaction.action.kind = domain::Action::Navigate{std::move(to)};
    return interaction;
  }
  void click(double x, double y) {
    Testing::route(*window, ev::CursorMoved{x, y});
    Testing::route(*window, ev::MouseInput{true, shell::MouseButton::left});
    Testing::route(*window, ev::MouseInput{false, shell::MouseButton::left});
  }

  std::unique_ptr<EditorWindow> window;
  domain::SceneId scene;
  domain::NodeId home, next, far, cover, button;
};

TEST(CanvasPrototypeLinks, InPrototypeModeALinksMarkSelectsItsSourceAndItsLabelItsDestination) {
  Linked l;
  const auto only = [](const domain::NodeId& id) { return std::vector{id}; };
  // Where the press lands; what it selects in design mode, then in
  // prototype mode.
  struct Expect {
    const char* where;
    double x, y;
    std::vector<domain::NodeId> design, prototype;
  };
  const std::vector<Expect> cases = {
      // Home's start mark, under Cover: the source, not the node on top.
      {"the start mark", 500, 150, only(l.cover), only(l.home)},
      {"the start mark's corner", 503.5, 153.5, only(l.cover), only(l.home)},
      // Beside Next's edge, on no node: the arrowhead is Next's.
      {"the arrowhead", 695, 150, {}, only(l.next)},
      // The pill of the link to the frame off screen, right of Button.
      {"the pill", 490, 320, {}, only(l.far)},
      // The back stub ends 32 points left of Button: it has no destination.
      {"the back stub's end", 368, 320, {}, only(l.button)},
      {"past the mark", 505, 150, only(l.cover), only(l.cover)},
  };
  for (const bool prototype : {false, true}) {
    for (const Expect& c : cases) {
      SCOPED_TRACE(std::string(c.where) + (prototype ? " in prototype mode" : " in design mode"));
      Testing::set_prototype_mode(*l.window, prototype);
      l.window->areas().selection_operations.set_selection({});
      Testing::forget_clicks(*l.window);
      l.click(c.x, c.y);
      EXPECT_EQ(l.window->context().session.selection(), prototype ? c.prototype : c.design);
      EXPECT_FALSE(l.window->areas().tools.transform().drag().has_value());
      EXPECT_TRUE(l.window->context().session.history().undo_entries().empty());
    }
  }
}

TEST(CanvasPrototypeLinks, ALinkToADeletedFrameSelectsNothingAndDesignModeDrawsNoLinks) {
  Linked l;
  domain::Document document = l.window->context().session.document();
  ASSERT_TRUE(domain::command::Command::apply(domain::command::RemoveNode{l.scene, l.next}, document).has_value());
  ASSERT_TRUE(l.window->areas().document_changes.replace_document(std::move(document), std::nullopt, nullptr).has_value());
  Testing::size(*l.window, 1280, 800, 1.0);
  Testing::set_view(*l.window, {{640, 400}, {1280, 800}, 1.0F}, 1.0);
  Testing::set_prototype_mode(*l.window, true);
  const std::vector<canvas_chrome::PrototypeLink> links = Testing::links(*l.window);
  ASSERT_EQ(links.size(), 3U);
  ASSERT_TRUE(links[0].pill.has_value()) << "a gone destination gets a pill";
  EXPECT_TRUE(links[0].name.empty());
  l.window->areas().selection_operations.set_selection({l.home});
  l.click(links[0].pill->min_x + 4, (links[0].pill->min_y + links[0].pill->max_y) / 2);
  EXPECT_TRUE(l.window->context().session.selection().empty());

  Testing::set_prototype_mode(*l.window, false);
  EXPECT_TRUE(Testing::links(*l.window).empty());
}

// ---------------------------------------------------------------- comments

TEST(CanvasComments, TheCommentToolPlacesTheNextNumberedCommentOnTheNodeUnderIt) {
  Canvas canvas;
  const auto comment_at = [&](double x, double y) -> const domain::Node* {
    canvas.window->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Comment}});
    canvas.click(x, y);
    const domain::Scene* scene = canvas.window->context().session.document().scene(canvas.scene);
    const domain::Node* root = scene->node(scene->root());
    return scene->node(root->children.back());
  };
  const domain::Node* first = comment_at(120, 130);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "Comment #1");
  const auto* note = first->data.get_if<domain::Note>();
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->number, 1U);
  ASSERT_TRUE(note->target.has_value());
  EXPECT_EQ(note->target->node, canvas.a);
  EXPECT_EQ(note->target->point, (base::Vec2{20, 30})) << "in the node's own space";
  EXPECT_EQ(first->transform.translation, (base::Vec3{120, 130, 0}));
  EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), 1U);

  const domain::Node* second = comment_at(700, 500);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->name, "Comment #2");
  EXPECT_FALSE(second->data.get_if<domain::Note>()->target->node.has_value()) << "empty canvas: no anchor";
  EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), 2U);
}

// ------------------------------------------------------------------ pixels

// At scale 3 the panels take 840 pixels on each side and 144 on top: the
// frames sit on the canvas between them, scene points equal to pixels.
constexpr std::uint32_t kWidth = 1900;
constexpr std::uint32_t kHeight = 256;
constexpr float kLeft = 840.0F;
constexpr float kTop = 140.0F;

class CanvasFrames : public WindowGpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    domain::Document document = domain::Document::untitled();
    fx::SceneFixture fixture;
    hovered = domain::NodeId::fresh();
    // A prototype link from the first frame to the second: drawn only in
    // prototype mode.
    domain::Node first = fx::at(fx::frame(40, 100, {1, 1, 1, 1}), kLeft + 40, kTop + 40);
    first.interactions.push_back(Linked::navigate(domain::InteractionTarget{domain::InteractionTarget::Artboard{hovered}}));
    selected = fixture.add(std::move(first));
    domain::Node second = fx::at(fx::frame(40, 100, {1, 1, 1, 1}), kLeft + 140, kTop + 40);
    second.id = hovered;
    fixture.add(std::move(second));
    document.add_scene(fixture.scene);
    open_window(std::move(document), kWidth, kHeight);
    if (HasFatalFailure()) return;
    // Scale 3: outlines three pixels wide, handles 21; scene = pixels.
    Testing::set_view(*window, {{kWidth / 2.0F, kHeight / 2.0F}, {float(kWidth), float(kHeight)}, 1.0F}, 3.0);
  }

  // The pixel at (x, y) from the canvas's top-left corner.
  renderer::testing::Rgba probe(std::uint32_t x, std::uint32_t y) {
    auto pixels = read_back_texture(device(), queue(), *capture);
    EXPECT_TRUE(pixels.has_value());
    if (!pixels) return {};
    return renderer::testing::pixel_at(*pixels, kWidth, x + static_cast<std::uint32_t>(kLeft),
                                      y + static_cast<std::uint32_t>(kTop));
  }

  domain::NodeId selected, hovered;
};

TEST_F(CanvasFrames, ASelectionAndAHoverDrawTheOutlineColour) {
  const auto& bytes = window->theme_palette().bytes;
  const renderer::testing::Rgba outline{bytes[50], bytes[51], bytes[52], 255};
  const auto describe = [](const renderer::testing::Rgba& p) {
    return std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b);
  };

  // Nothing selected or hovered: white frames on the canvas.
  ASSERT_TRUE(Testing::frame(*window, capture).has_value());
  EXPECT_FALSE(renderer::testing::near(probe(40, 40), outline)) << describe(probe(40, 40));
  EXPECT_FALSE(renderer::testing::near(probe(160, 38), outline)) << describe(probe(160, 38));

  Testing::route(*window, ev::CursorMoved{kLeft + 60, kTop + 60});
  Testing::route(*window, ev::MouseInput{true, shell::MouseButton::left});
  Testing::route(*window, ev::MouseInput{false, shell::MouseButton::left});
  ASSERT_EQ(window->context().session.selection(), std::vector{selected});
  Testing::route(*window, ev::CursorMoved{kLeft + 160, kTop + 60});
  ASSERT_TRUE(window->areas().canvas_input.hover().has_value());
  ASSERT_EQ(window->areas().canvas_input.hover()->node, hovered);

  const auto result = Testing::frame(*window, capture);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  // The selected frame's top-left handle is centred on its corner.
  EXPECT_TRUE(renderer::testing::near(probe(40, 40), outline)) << describe(probe(40, 40));
  EXPECT_TRUE(renderer::testing::near(probe(60, 38), outline)) << "its outline: " << describe(probe(60, 38));
  // The hovered frame: the outline three pixels above its top edge, no handles.
  EXPECT_TRUE(renderer::testing::near(probe(160, 38), outline)) << describe(probe(160, 38));
  EXPECT_FALSE(renderer::testing::near(probe(142, 42), outline)) << "no handle: " << describe(probe(142, 42));
}

TEST_F(CanvasFrames, InPrototypeModeALinkRunsFromItsSourcesMarkToItsDestination) {
  const auto& bytes = window->theme_palette().bytes;
  const renderer::testing::Rgba link{bytes[50], bytes[51], bytes[52], 255};
  const auto describe = [](const renderer::testing::Rgba& p) {
    return std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b);
  };
  Testing::size(*window, kWidth, kHeight, 3.0);
  // Between the frames, on the line at the height of their middles (below
  // the frame labels); on the first frame's right edge, the start mark.
  ASSERT_TRUE(Testing::frame(*window, capture).has_value());
  EXPECT_FALSE(renderer::testing::near(probe(100, 90), link)) << "design mode: " << describe(probe(100, 90));
  Testing::set_prototype_mode(*window, true);
  const auto result = Testing::frame(*window, capture);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_TRUE(renderer::testing::near(probe(100, 90), link)) << describe(probe(100, 90));
  EXPECT_TRUE(renderer::testing::near(probe(74, 98), link)) << "the mark: " << describe(probe(74, 98));
  EXPECT_FALSE(renderer::testing::near(probe(100, 102), link)) << "off the line: " << describe(probe(100, 102));
}

TEST(PointerCursor, TheSameCodeReachesTheWindowOnce) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  window->areas().pointer_cursor.set(kCursorResizeEastWest);
  window->areas().pointer_cursor.set(kCursorResizeEastWest);
  EXPECT_EQ(window->areas().control_connection.cursor_changes(), 1U);
  window->areas().pointer_cursor.set(kCursorRotate);
  window->areas().pointer_cursor.set(kCursorDefault);
  EXPECT_EQ(window->areas().control_connection.cursor_changes(), 3U);
  EXPECT_EQ(window->areas().control_connection.cursor_code(), kCursorDefault);
}

// A 100 × 100 frame at (500, 300) in a 1280 × 720 window whose pixels are
// scene points, selected by a click in its middle: the pointer moving
// over its handles shows the arrow each one resizes along, and the plain
// arrow once the pan key is held or away from the frame.
TEST(PointerCursor, MovingOverTheSelectedFramesHandlesShowsTheirArrows) {
  namespace fx = scene_draw::testing;
  namespace ev = shell::events;
  using Routing = InputTesting;
  fx::SceneFixture fixture;
  const domain::NodeId frame = fixture.add(fx::at(fx::frame(100, 100), 500, 300));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  auto window = EditorWindow::create(WindowConfig{}, std::move(document));
  Routing::set_view(*window, {{640, 360}, {1280, 720}, 1.0F}, 1.0);
  window->put_window_size(shell::PhysicalSize{1280, 720});
  Routing::route(*window, ev::CursorMoved{550, 350});
  Routing::route(*window, ev::MouseInput{true, shell::MouseButton::left});
  Routing::route(*window, ev::MouseInput{false, shell::MouseButton::left});
  ASSERT_EQ(window->context().session.selection(), std::vector{frame});

  struct Case {
    const char* name;
    double x, y;
    std::uint8_t code;
  } cases[] = {{"right edge", 600, 350, kCursorResizeEastWest},
               {"top edge", 550, 300, kCursorResizeNorthSouth},
               {"top-left corner", 500, 300, kCursorResizeNorthWestSouthEast},
               {"top-right corner", 600, 300, kCursorResizeNorthEastSouthWest},
               {"beyond the top-left corner", 490, 290, kCursorRotate},
               {"inside", 550, 350, kCursorDefault},
               {"back on the right edge", 600, 350, kCursorResizeEastWest}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Routing::route(*window, ev::CursorMoved{c.x, c.y});
    EXPECT_EQ(window->areas().control_connection.cursor_code(), c.code);
  }
  // Space readies a pan: the press would pan, not resize.
  Routing::route(*window, ev::KeyboardInput{shell::NamedKey::space, std::string(" "), true, false, 0});
  EXPECT_EQ(window->areas().control_connection.cursor_code(), kCursorDefault);
  Routing::route(*window, ev::KeyboardInput{shell::NamedKey::space, std::nullopt, false, false, 0});
  EXPECT_EQ(window->areas().control_connection.cursor_code(), kCursorResizeEastWest);
}

}  // namespace
}  // namespace canvas

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
