// Window input routing on a window over a domain-built document: the move
// band at the top, playback taking the pointer, and focus loss settling
// what was in flight, and the zoom control's buttons.

#include <memory>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/agent/backend_threads.hpp"
#include "editor/editor_areas.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/testing/input_testing.hpp"
#include "editor/testing/widget_testing.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace FLORN_UNIT {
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
  // The view is centred on (400, 300) with an 800 by 600 viewport at zoom 1, so scene x = 0 falls
  // on pixel 400 - 800 / 2 = 0, and y likewise. That is why the tests can route frame coordinates
  // directly as pointer positions. The frame's id is kept because later assertions compare the
  // selection against it.
  Routed() {
    fx::SceneFixture fixture;
    frame = fixture.add(fx::at(fx::frame(400, 300), 20, 20));
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    w = window::EditorWindow::create(window::WindowConfig{}, std::move(document));
    Testing::set_view(*w, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  }
  // The move has to come first: a button event carries no position, and routing judges the press
  // by the cursor stored from the last move.
  void click(double x, double y) {
    Testing::route(*w, ev::CursorMoved{x, y});
    Testing::route(*w, ev::MouseInput{true, shell::MouseButton::left});
    Testing::route(*w, ev::MouseInput{false, shell::MouseButton::left});
  }
  std::unique_ptr<window::EditorWindow> w;
  domain::NodeId frame;
};

// Each case gets a fresh window, so the drag count starts at zero and no selection carries over
// from the case before.
TEST(InputRouting, ThePressBandAtTheTopMovesTheWindowAndNothingElse) {
  struct Case {
    const char* name;
    double x, y;
    bool moves;
  };
  // At scale 1 the band takes a press with y up to 48 and x from 88. (100, 40) meets both limits,
  // (80, 40) fails on x and (100, 50) fails on y. All three points lie inside the frame, so an
  // empty selection can only mean that the press was kept from the canvas.
  const Case cases[] = {{"in the band", 100, 40, true}, {"left of it", 80, 40, false}, {"below it", 100, 50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Routed r;
    r.click(c.x, c.y);
    EXPECT_EQ(r.w->areas().canvas_input.window_drags(), c.moves ? 1U : 0U);
    // One comparison covers both outcomes: a band press must leave the selection empty, and a
    // press elsewhere must select the frame.
    EXPECT_EQ(r.w->context().session.selection().empty(), c.moves)
        << "only a press outside the band reaches the canvas";
  }
}

TEST(InputRouting, DuringPlaybackAClickReachesThePlayerNeverTheCanvas) {
  Routed r;
  ASSERT_TRUE(r.w->areas().prototype_player.start(*r.w->context().session.open_scene(), r.frame).has_value());
  // The point (200, 200) is inside the frame, so without playback this command would select it, as
  // the end of the test shows.
  r.w->areas().commands.execute_command(protocol::Command{protocol::Command::Click{200, 200, 1}});
  r.w->areas().commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Rectangle}});
  EXPECT_TRUE(r.w->context().session.selection().empty());
  EXPECT_EQ(r.w->tool(), protocol::Tool::Select) << "tool is dropped while click runs";
  ASSERT_TRUE(r.w->areas().prototype_player.stop(r.w->areas().playback.runtime_token()).has_value());
  // The identical click after the stop is the control: it proves that the point does hit the
  // frame, so the empty selection above was caused by playback and not by a miss.
  r.w->areas().commands.execute_command(protocol::Command{protocol::Command::Click{200, 200, 1}});
  EXPECT_EQ(r.w->context().session.selection(), std::vector{r.frame});
}

TEST(InputRouting, FocusLossAbortsTheGestureAndClearsPansAndModifiers) {
  Routed r;
  r.w->areas().commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Rectangle}});
  // Shift is set beforehand so that the check for zero modifiers after the focus loss has
  // something to clear.
  Testing::route(*r.w, ev::ModifiersChanged{shell::Modifier::shift});
  Testing::route(*r.w, ev::CursorMoved{200, 200});
  // The button is deliberately not released: the focus loss has to arrive while the create drag is
  // still open.
  Testing::route(*r.w, ev::MouseInput{true, shell::MouseButton::left});
  ASSERT_TRUE(r.w->context().session.gesture().has_value()) << "the create drag opened its gesture";
  Testing::route(*r.w, ev::Focused{false});
  EXPECT_FALSE(r.w->context().session.gesture().has_value());
  EXPECT_FALSE(r.w->areas().tools.create().drag().has_value());
  EXPECT_EQ(r.w->areas().canvas_input.modifiers(), 0U);
  // An aborted gesture must leave no undo step, otherwise Undo would appear to do nothing after
  // the window regains focus.
  EXPECT_TRUE(r.w->context().session.history().undo_entries().empty());
}

TEST(InputRouting, SpaceHeldTurnsAPressIntoAPanAndItsReleaseEndsIt) {
  Routed r;
  // The key press only arms panning. The pan itself starts with the left press below, which asks
  // for it while Space is held.
  Testing::route(*r.w, ev::KeyboardInput{shell::NamedKey::space, std::string(" "), true, false, 0});
  Testing::route(*r.w, ev::CursorMoved{300, 300});
  Testing::route(*r.w, ev::MouseInput{true, shell::MouseButton::left});
  Testing::route(*r.w, ev::CursorMoved{320, 290});
  // The drag moves the pointer by (+20, -10), and the content follows it, so at zoom 1 the centre
  // moves the opposite way: (400 - 20, 300 + 10) = (380, 310).
  EXPECT_EQ(r.w->context().view.camera.center, (florn::base::Vec2{380, 310}));
  EXPECT_TRUE(r.w->context().session.selection().empty()) << "the press pans instead of selecting";
  // Space is released while the left button is still down. Had the pan survived, the next 20 pixel
  // move would take the centre on to x = 360.
  Testing::route(*r.w, ev::KeyboardInput{shell::NamedKey::space, std::nullopt, false, false, 0});
  Testing::route(*r.w, ev::CursorMoved{340, 290});
  EXPECT_EQ(r.w->context().view.camera.center, (florn::base::Vec2{380, 310})) << "releasing Space ends the pan";
}

TEST(InputRouting, TheZoomControlsButtonsZoomAboutTheCentreAndTheirPressesStayOffTheCanvas) {
  // A frame under the whole window: a press that fell through to the canvas
  // would select it.
  fx::SceneFixture fixture;
  // The frame fills the 1280 by 800 window, so there is no empty canvas behind the control that
  // could hide a leaking press.
  const domain::NodeId under = fixture.add(fx::at(fx::frame(1280, 800), 0, 0));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  auto w = window::EditorWindow::create(window::WindowConfig{}, std::move(document));
  window::WidgetTesting::set_size(*w, {1280, 800});
  const auto zoom = florn::renderer::canvas_chrome::zoom_control(w->areas().widgets.canvas_controls_layout());
  ASSERT_TRUE(zoom.has_value());
  EXPECT_GE(zoom->x, 280.0F) << "the control stands right of the left panel";
  const florn::base::Vec2 centre = w->context().view.camera.center;
  // The offset counts from the control's left edge and the press lands at its mid height, so the
  // test follows the control wherever the layout puts it.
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
  // The steps build on one another in the same window: 1 x 1.25 = 1.25, then 1.25 x 1.25 = 1.5625,
  // then 1.5625 x 0.8 = 1.25. Reordering them changes the expected values.
  const Step steps[] = {{"zoom in", 91, 1.25F}, {"zoom in again", 91, 1.5625F}, {"zoom out", 17, 1.25F}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    press(step.x);
    EXPECT_FLOAT_EQ(w->context().view.camera.zoom, step.zoom);
    EXPECT_EQ(w->context().view.camera.center, centre) << "the canvas centre stays in place";
    EXPECT_TRUE(w->context().session.selection().empty()) << "the press never reaches the canvas";
  }
  // Forty points above the control the same kind of press selects the frame, which shows that the
  // empty selections in the loop came from the control taking its presses.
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
  // The same point is pressed both times. The button sends the opposite of the current open state,
  // so one position must first open the panel and then close it.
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
  // The pointer goes to the neighbouring pixel first, so the second event is a real change of
  // position even when the pointer already rests at (x, y), as it does on the later calls.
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
  // The rectangle is tested with its right and bottom edges excluded. This precondition keeps the
  // test honest: a point inside the view would be covered anyway and would prove nothing about the
  // area beside it.
  ASSERT_FALSE(x >= view.x && x < view.x + view.width && y >= view.y && y < view.y + view.height)
      << "the point lies beside the view";
  EXPECT_TRUE(w->bands().covers(static_cast<float>(x), static_cast<float>(y)));
  EXPECT_EQ(hovered(), std::nullopt) << "beside the open view nothing on the canvas is hovered";

  // No move is needed here, because the last call of hovered() left the cursor at (x, y).
  Testing::route(*w, ev::MouseInput{true, shell::MouseButton::left});
  Testing::route(*w, ev::MouseInput{false, shell::MouseButton::left});
  EXPECT_FALSE(w->areas().agent_state.composer().thread_open) << "the press beside it closes the view";
  EXPECT_TRUE(w->context().session.selection().empty()) << "and never reaches the canvas";
  // The command and the press change the thread state; the bands are brought in line by sync(), so
  // it runs again before the hover is probed.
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
  // Works out where the chip would stand if it showed the given label, checks that the field's
  // text ends 12 points before it, and returns the text width so that two labels can be compared.
  const auto room_left = [&](const char* label) {
    const auto field = r.w->areas().widgets.omnibar_geometry();
    const auto strip = chrome::prompt_strip(r.w->areas().widgets.canvas_controls_layout());
    EXPECT_TRUE(field && strip);
    // EXPECT_TRUE does not stop the test, and a fatal ASSERT cannot be used in a lambda that
    // returns a float, so this return is what prevents an empty optional from being read.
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
  // The chip's extra label width must come wholly out of the text's room: if the model name
  // measures 80 points more than "Agent", the field has to be 80 points narrower.
  EXPECT_NEAR(agent - chosen,
              chrome::measure_text("Large design model", "Inter", 12.0F) - chrome::measure_text("Agent", "Inter", 12.0F),
              0.01F);
}

}  // namespace
}  // namespace FLORN_UNIT
