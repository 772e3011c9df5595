// The panels' keyboard and the top bar's held tool buttons, on
// `PanelController` alone (the real panels and document session, the desk's
// roles answered by recording stubs): tool letters on a focused tool button,
// undo and redo while an inspector control has the focus, a menu walked by
// its arrows, a typed value a selection change drops, a press in the edited
// field placing its caret, a click right after typing acting on what the
// typing enabled, the device picker and the recent devices, a field's gesture
// dropped under the model menu, and the tool flyouts' press and hold timed by
// the events' own times. Where the road crosses other areas (Tab walking the
// bands through the omnibar's context row, a client taking the keyboard,
// Enter giving the keys back to the canvas) the tests keep the window
// (window_screens_test.cpp).

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/prototype/device_catalogue.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/bands/command_for.hpp"
#include "editor/bands/prototype_intents.hpp"
#include "editor/bands/testing/panel_controller_fixture.hpp"
#include "editor/bands/testing/panel_keys_document.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/text_field.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using I = ui::Intent;
using ui::KeyEvent;
using ui::KeyName;
using std::chrono::milliseconds;

base::Vec2 mid_of(const ui::Rect& box) { return {box.x + box.width / 2, box.y + box.height / 2}; }

// The same scene on `PanelController` alone (bands/testing/panel_controller_fixture.hpp):
// what the desk asks of the window and the other areas is recorded by the
// stubs; the tool a command chooses is the one the top bar shows next.
class DeskKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    domain::Document document = frames_a_and_b(a, b);
    desk_fixture = std::make_unique<PanelControllerFixture>(std::move(document));
    desk().sync();
    fx().session().put_selection({a});
    desk().sync();
  }

  PanelControllerFixture& fx() { return *desk_fixture; }
  PanelController& desk() { return desk_fixture->desk; }
  Bands& bands() { return desk_fixture->bands; }
  const ui::Band& top_bar() { return bands().top_bar(); }
  const ui::Band& inspector() { return bands().inspector(); }
  // The tool the top bar shows: the last one a command chose.
  protocol::Tool tool() { return fx().window.tool(); }
  // The commands the desk handed on, in order.
  const std::vector<protocol::Command>& commands() { return fx().edits.commands; }

  // A key offered to the panels, then the frame's upkeep; true when they
  // took it.
  bool key(KeyEvent event) {
    const bool taken = desk().key(event);
    desk().sync();
    return taken;
  }
  bool tab(bool shift = false) { return key(KeyEvent::named(KeyName::Tab, ui::Modifiers{shift})); }
  void type(std::string_view text) {
    for (const char c : text) (void)key(KeyEvent::typed(std::string(1, c)));
  }

  template <typename Done>
  bool tab_until(Done done, bool shift = false, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      tab(shift);
    }
    return done();
  }

  // The pointer as the window hands it to the panels, in window points: a
  // move, and a press or release where the pointer is, timed by the event
  // (by the window's clock when it carries no time).
  void pointer_to(double x, double y) {
    cursor = {static_cast<float>(x), static_cast<float>(y)};
    (void)desk().pointer(ui::PointerEvent::move(cursor.x, cursor.y));
  }
  void mouse(bool pressed, std::optional<std::chrono::steady_clock::time_point> at = std::nullopt) {
    ui::PointerEvent event =
        pressed ? ui::PointerEvent::press(cursor.x, cursor.y) : ui::PointerEvent::release(cursor.x, cursor.y);
    event.at = at.value_or(fx().host.now);
    (void)desk().pointer(event);
  }
  void click_at(base::Vec2 at) {
    pointer_to(at.x, at.y);
    mouse(true);
    mouse(false);
    desk().sync();
  }
  // The window's clock held at `now`; the idle pass at `now` opens the
  // flyouts a held press arms.
  void hold_clock_at(std::chrono::steady_clock::time_point now) { fx().host.now = now; }
  void idle_at(std::chrono::steady_clock::time_point now) { (void)desk().open_held_tool_flyouts(panel_clock_ms_at(now)); }

  std::optional<base::Vec2> inspector_spot(std::string_view role) {
    const ui::Rect column = bands().inspector_rect();
    for (int notches = 0; notches < 100; ++notches) {
      const std::optional<ui::Rect> box = inspector().bounds(ui::role_id(role));
      if (box && box->y >= 0.0F && box->y + box->height <= column.height) {
        return base::Vec2{column.x + box->x + box->width / 2, column.y + box->y + box->height / 2};
      }
      (void)desk().pointer(ui::PointerEvent::scroll(28.0F, column.x + column.width / 2, column.y + 100.0F));
      desk().sync();
    }
    return std::nullopt;
  }
  const domain::Scene& scene() { return *fx().session().document().scene(*fx().session().open_scene()); }

  domain::NodeId a, b;
  base::Vec2 cursor;
  std::unique_ptr<PanelControllerFixture> desk_fixture;
};

TEST_F(DeskKeys, AToolLetterOnAFocusedToolButtonChoosesTheToolAndWithCtrlTheTopBarGetsIt) {
  const ui::NodeId select = ui::role_id("top-bar/tool-select");
  ASSERT_TRUE(tab_until([&] { return top_bar().focused == select; }));
  for (const char* letter : {"r", "R"}) {
    SCOPED_TRACE(letter);
    fx().window.chosen_tool = protocol::Tool::Select;
    desk().sync();
    ASSERT_EQ(tool(), protocol::Tool::Select);
    EXPECT_TRUE(key(KeyEvent::typed(letter, ui::Modifiers{std::string_view(letter) == "R"})));
    EXPECT_EQ(tool(), protocol::Tool::Rectangle);
    EXPECT_EQ(top_bar().focused, select) << "the focus stays on the button";
  }
  fx().window.chosen_tool = protocol::Tool::Select;
  desk().sync();
  EXPECT_TRUE(key(KeyEvent::typed("r", ui::Modifiers{false, true})));
  EXPECT_EQ(tool(), protocol::Tool::Select) << "with Ctrl the letter is the top bar's ordinary key";

  // Off the tool buttons a letter picks nothing.
  ASSERT_TRUE(tab_until([&] {
    const domain::Node* node = top_bar().focused ? top_bar().scene.node(*top_bar().focused) : nullptr;
    return node != nullptr && !node->name.starts_with("top-bar/tool-");
  }));
  EXPECT_TRUE(key(KeyEvent::typed("r")));
  EXPECT_EQ(tool(), protocol::Tool::Select);
}

// Undo and redo are the document's history commands the desk hands on.
TEST_F(DeskKeys, CtrlShiftZWithAnInspectorControlFocusedRedoesWhileAnEditedFieldKeepsIt) {
  using C = protocol::Command;
  const std::string before = scene().node(a)->name;

  // Onto the inspector's last control, a button, with Shift+Tab from the
  // top bar's first stop (no field is passed on the way).
  tab();
  tab(true);
  ASSERT_TRUE(bands().inspector_focused_without_text());
  ASSERT_TRUE(bands().holds_keyboard());
  EXPECT_TRUE(key(KeyEvent::typed("z", ui::Modifiers{false, true})));
  EXPECT_EQ(commands(), std::vector<C>{C{C::HistoryUndo{}}}) << "undone";
  EXPECT_TRUE(key(KeyEvent::typed("Z", ui::Modifiers{true, true})));
  EXPECT_EQ(commands(), (std::vector<C>{C{C::HistoryUndo{}}, C{C::HistoryRedo{}}})) << "redone";
  EXPECT_TRUE(key(KeyEvent::typed("z", ui::Modifiers{false, true})));
  EXPECT_EQ(commands(), (std::vector<C>{C{C::HistoryUndo{}}, C{C::HistoryRedo{}}, C{C::HistoryUndo{}}}));

  // While a field is edited, the field takes it and the document stays.
  ASSERT_TRUE(tab_until([&] { return inspector().editing; }));
  const std::vector<C> handed = commands();
  EXPECT_TRUE(key(KeyEvent::typed("Z", ui::Modifiers{true, true})));
  EXPECT_EQ(commands(), handed) << "no history step asked for";
  EXPECT_TRUE(fx().edits.edits.empty());
  EXPECT_EQ(scene().node(a)->name, before);
}

TEST_F(DeskKeys, BlurTakesTheKeyboardFromEveryBandAndNothingIsPendingWhenNothingWasHeld) {
  bands().blur();
  EXPECT_TRUE(bands().take_pending().empty());

  ASSERT_TRUE(tab_until([&] { return inspector().editing; }));
  ASSERT_TRUE(bands().holds_keyboard());
  bands().blur();
  EXPECT_FALSE(bands().holds_keyboard());
  EXPECT_FALSE(inspector().focused.has_value());
  EXPECT_FALSE(inspector().editing);
  EXPECT_FALSE(top_bar().focused.has_value());
  EXPECT_FALSE(bands().left_panel().focus.has_value());
  // The edit given up is the only thing it answers.
  EXPECT_EQ(bands().take_pending(), std::vector<I>{I{I::AbortGesture{}}});
  EXPECT_TRUE(bands().take_pending().empty());
}

TEST_F(DeskKeys, ArrowsWalkAnOpenMenuAndAChosenItemClosesIt) {
  desk().apply_intents({I{I::OpenChoiceMenu{{{"Normal", I{I::SetBlendMode{0}}}, {"Darken", I{I::SetBlendMode{1}}},
                                                   {"Multiply", I{I::SetBlendMode{2}}}},
                                                  ui::role_id("inspector/nothing")}}});
  ASSERT_TRUE(bands().floating_open());
  const ui::Band& menu = bands().floating();
  ASSERT_GE(menu.focus_order.size(), 3U);
  // The first item has the focus as the menu opens, and keeps it across
  // frames.
  EXPECT_EQ(menu.focused, menu.focus_order[0]);
  desk().sync();
  EXPECT_EQ(menu.focused, menu.focus_order[0]);
  // Down to the last item and up again onto "Darken".
  EXPECT_TRUE(key(KeyEvent::named(KeyName::ArrowDown)));
  EXPECT_TRUE(key(KeyEvent::named(KeyName::ArrowDown)));
  ASSERT_EQ(menu.focused, menu.focus_order[2]);
  EXPECT_TRUE(key(KeyEvent::named(KeyName::ArrowUp)));
  EXPECT_EQ(menu.focused, menu.focus_order[1]);
  EXPECT_TRUE(bands().floating_open()) << "moving between items keeps it open";
  EXPECT_TRUE(key(KeyEvent::named(KeyName::Enter)));
  EXPECT_FALSE(bands().floating_open());
  // The chosen item's slot is the one command handed on: the selection's
  // blend mode "Darken".
  const std::optional<protocol::Command> darken = bands::command_for(I{I::SetBlendMode{1}});
  ASSERT_TRUE(darken.has_value());
  EXPECT_EQ(commands(), std::vector<protocol::Command>{*darken});
}

// Another selection made while a field is being typed in (a client's
// select) ends the edit as a blur: what was typed for "A" is dropped and
// never lands on "B", and the keys go back to the canvas.
TEST_F(DeskKeys, ASelectionChangedWhileAFieldIsTypedInDropsTheTypedValue) {
  const std::optional<base::Vec2> x_field = inspector_spot("inspector/position/x");
  ASSERT_TRUE(x_field.has_value());
  click_at(*x_field);
  ASSERT_TRUE(inspector().editing);
  (void)key(KeyEvent::named(KeyName::Backspace));
  type("77");
  const std::vector<protocol::Command> handed = commands();
  const std::size_t edits = fx().edits.edits.size();
  fx().session().put_selection({b});
  desk().sync();
  EXPECT_FALSE(inspector().editing);
  (void)key(KeyEvent::named(KeyName::Enter));
  // The blur gave the field's edit up; nothing was edited.
  std::vector<protocol::Command> given_up = handed;
  given_up.push_back(protocol::Command{protocol::Command::AbortGesture{}});
  EXPECT_EQ(commands(), given_up) << "nothing was edited";
  EXPECT_EQ(fx().edits.edits.size(), edits);
  EXPECT_EQ(scene().node(a)->transform.translation.x, 0.0F);
  EXPECT_EQ(scene().node(b)->transform.translation.x, 30.0F);
}

// A click on a button that the text being typed enables (a style's name
// for "From selection") acts the first time: the press that ends the edit
// is the button's once the panel shows what the edit made of it.
TEST_F(DeskKeys, AClickRightAfterTypingAStyleNameCreatesTheStyle) {
  const std::optional<base::Vec2> name = inspector_spot("inspector/styles/name");
  ASSERT_TRUE(name.has_value());
  click_at(*name);
  ASSERT_TRUE(inspector().editing);
  type("Brand");
  const std::optional<base::Vec2> create = inspector_spot("inspector/styles/color/create");
  ASSERT_TRUE(create.has_value());
  ASSERT_TRUE(inspector().editing) << "the field still holds the typed name";
  const auto styles_created = [&] {
    return std::ranges::count_if(commands(), [](const protocol::Command& command) {
      return std::holds_alternative<protocol::Command::StyleCreate>(command.value);
    });
  };
  ASSERT_EQ(styles_created(), 0);
  click_at(*create);
  ASSERT_EQ(styles_created(), 1) << "one click made the style";
  EXPECT_FALSE(inspector().editing);
}

// A press inside the field being typed in puts the caret where it lands,
// so a digit typed next goes in there, and the second press of a double
// click chooses the word under it, which the digit typed next replaces. The
// value is the field's command the desk hands on; the edits put it in the
// document (their own tests), and here the session takes it as they would
// before the field is opened again.
TEST_F(DeskKeys, APressInTheEditedFieldPlacesTheCaretAndADoubleClickChoosesTheWord) {
  using C = protocol::Command;
  fx().session().put_selection({b});
  desk().sync();
  const std::optional<base::Vec2> x_field = inspector_spot("inspector/position/x");
  ASSERT_TRUE(x_field.has_value());
  const ui::Rect column = bands().inspector_rect();
  const ui::NodeId value_id = ui::role_id("inspector/position/x/value");
  const std::optional<ui::Rect> value = inspector().bounds(value_id);
  const domain::Node* shown = inspector().scene.node(value_id);
  ASSERT_TRUE(value && shown != nullptr);
  const auto* text = shown->data.get_if<domain::Text>();
  ASSERT_TRUE(text != nullptr && !text->spans.empty());
  // The field's font, kept: every rebuild makes its nodes afresh.
  const domain::TextSpan style = text->spans.front();
  // Between the first and the second digit of `digits`, in window points.
  renderer::layout::Shaper measure;
  const auto between = [&](std::string_view digits) {
    return column.x + value->x + ui::TextField::prefix_width(digits, style, measure, 1);
  };
  // Clicks by their own times: a second apart, none is a double click.
  const std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  const auto click = [&](float x, std::chrono::steady_clock::time_point at) {
    pointer_to(x, x_field->y);
    mouse(true, at);
    mouse(false, at);
    desk().sync();
  };
  // The x the last field command handed on gives; none before one.
  const auto field_x = [&]() -> std::optional<float> {
    for (auto it = commands().rbegin(); it != commands().rend(); ++it) {
      const auto* field = std::get_if<C::Field>(&it->value);
      if (field != nullptr && field->field == C::FrameField::X) return field->value;
    }
    return std::nullopt;
  };

  click(x_field->x, t0);
  ASSERT_TRUE(inspector().editing);
  click(between("30"), t0 + milliseconds(1000));
  ASSERT_TRUE(inspector().editing) << "a press in the edited field keeps the edit";
  (void)key(KeyEvent::typed("1"));
  (void)key(KeyEvent::named(KeyName::Enter));
  EXPECT_EQ(field_x(), std::optional<float>(310.0F)) << "the digit goes in where the press put the caret";

  domain::Transform3 moved = scene().node(b)->transform;
  moved.translation.x = 310.0F;
  ASSERT_TRUE(fx().session().apply_command(
      domain::command::SetTransform{*fx().session().open_scene(), b, moved}, SessionLocks{}));
  desk().sync();
  click(x_field->x, t0 + milliseconds(3000));
  ASSERT_TRUE(inspector().editing);
  click(between("310"), t0 + milliseconds(4000));
  click(between("310"), t0 + milliseconds(4100));
  (void)key(KeyEvent::typed("5"));
  (void)key(KeyEvent::named(KeyName::Enter));
  EXPECT_EQ(field_x(), std::optional<float>(5.0F)) << "the double click chose the whole number";
}

// ---------------------------------------------------------------- devices

TEST(RecentDeviceModels, NewestFirstEachOnceAndAtMostEight) {
  std::vector<std::string> recents;
  for (int i = 0; i < 9; ++i) remember_device_model(recents, "d" + std::to_string(i));
  EXPECT_EQ(recents, (std::vector<std::string>{"d8", "d7", "d6", "d5", "d4", "d3", "d2", "d1"}));
  remember_device_model(recents, "d4");
  EXPECT_EQ(recents, (std::vector<std::string>{"d4", "d8", "d7", "d6", "d5", "d3", "d2", "d1"}));
}

TEST_F(DeskKeys, DeviceChoicesFeedThePickerWhichFillsAShortWindowFromTheTop) {
  std::vector<std::string> chosen;
  for (const domain::DeviceModel& model : domain::device_models()) {
    if (chosen.size() == 9) break;
    chosen.emplace_back(model.id);
    desk().apply_intents({I{I::ChooseDevice{std::string(model.id)}}});
  }
  ASSERT_EQ(chosen.size(), 9U);
  const std::vector<std::string> newest(chosen.rbegin(), chosen.rbegin() + 8);
  EXPECT_EQ(desk().recent_device_models(), newest);
  // Choosing one again moves it to the front without a second entry.
  desk().apply_intents({I{I::ChooseDevice{chosen[3]}}});
  EXPECT_EQ(desk().recent_device_models().front(), chosen[3]);
  EXPECT_EQ(desk().recent_device_models().size(), 8U);
  EXPECT_EQ(std::ranges::count(desk().recent_device_models(), chosen[3]), 1);
  // Clearing the model is no device to remember.
  const std::vector<std::string> kept = desk().recent_device_models();
  desk().apply_intents({I{I::ChooseDevice{std::nullopt}}});
  EXPECT_EQ(desk().recent_device_models(), kept);

  fx().resize(1200, 500);
  desk().sync();
  desk().apply_intents({I{I::OpenDevicePicker{{}, "", std::nullopt, 0, ui::role_id("inspector/nothing")}}});
  ASSERT_TRUE(bands().floating_open());
  const ui::Rect rect = *bands().floating_rect();
  EXPECT_EQ(rect.y, 0.0F);
  EXPECT_EQ(rect.height, 500.0F);
  EXPECT_EQ(rect.width, 320.0F);
  const auto* devices = std::get_if<ui::PrototypePopup::Devices>(&bands().floating().prototype_popup.state);
  ASSERT_NE(devices, nullptr);
  EXPECT_EQ(devices->recents, kept);
}

// The gesture commands the desk hands on begin and end the document's
// gesture.
TEST_F(DeskKeys, AFieldsGestureIsDroppedWhileTheModelMenuIsOpen) {
  using C = protocol::Command;
  bands().open_agent_menu(AgentMenu::Model);
  ASSERT_TRUE(bands().agent_menus().model_open());
  desk().apply_intents({I{I::BeginGesture{}}});
  EXPECT_TRUE(commands().empty()) << "no gesture begun";
  (void)bands().close_agent_menus();
  desk().apply_intents({I{I::BeginGesture{}}});
  EXPECT_EQ(commands(), std::vector<C>{C{C::BeginGesture{}}});
  desk().apply_intents({I{I::AbortGesture{}}});
  EXPECT_EQ(commands(), (std::vector<C>{C{C::BeginGesture{}}, C{C::AbortGesture{}}}));
}

// ---------------------------------------------------------------- flyouts

TEST_F(DeskKeys, HoldingTheRectangleButtonOpensItsFlyoutAt400MillisecondsNot399) {
  const std::optional<ui::Rect> button = top_bar().bounds(ui::role_id("top-bar/tool-rectangle"));
  ASSERT_TRUE(button.has_value());
  const float x = button->x + 10.0F;
  const float y = button->y + 10.0F;
  const auto t0 = std::chrono::steady_clock::now();
  hold_clock_at(t0);
  const ToolFlyouts& flyouts = desk().tool_flyouts();

  // Resting on the button opens nothing, however long.
  pointer_to(x, y);
  EXPECT_FALSE(flyouts.hold.shape_started_ms.has_value());
  idle_at(t0 + milliseconds(2000));
  EXPECT_FALSE(bands().shape_flyout_open());

  // A press starts the hold; at 399 ms nothing, at 400 ms the list.
  mouse(true, t0);
  ASSERT_TRUE(flyouts.hold.shape_started_ms.has_value());
  EXPECT_TRUE(flyouts.shape_armed);
  EXPECT_TRUE(bands().covers(600, 400)) << "a pending hold keeps the canvas from the pointer";
  idle_at(t0 + milliseconds(399));
  EXPECT_FALSE(bands().shape_flyout_open());
  idle_at(t0 + milliseconds(400));
  EXPECT_TRUE(bands().shape_flyout_open());
  EXPECT_TRUE(flyouts.shape_open);
  EXPECT_FALSE(bands().flyout_hold());
  EXPECT_FALSE(flyouts.move_open);
  EXPECT_EQ(top_bar().roles.get(ui::role_id("top-bar/tool-rectangle/chevron"))->open, ui::Tri::On);
  const std::optional<ui::Rect> list = bands().tool_flyout_rect();
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(*list, (ui::Rect{button->x, 52.0F, 168.0F, 176.0F}));

  // Its release on the button keeps the list; the tool stays Move. Moving
  // away keeps it too.
  mouse(false, t0 + milliseconds(450));
  EXPECT_TRUE(bands().shape_flyout_open());
  EXPECT_EQ(tool(), protocol::Tool::Select);
  pointer_to(600.0, 400.0);
  EXPECT_TRUE(bands().shape_flyout_open());
  EXPECT_TRUE(bands().covers(600, 400)) << "an open flyout keeps the canvas from the pointer";
}

// Escape pressed while the rectangle button is held takes the hold back:
// the panels take the key (the canvas keeps its selection) and 400 ms
// after the press no list opens.
TEST_F(DeskKeys, EscapeWhileAToolButtonIsHeldEndsTheHoldBeforeItsListOpens) {
  const std::optional<ui::Rect> button = top_bar().bounds(ui::role_id("top-bar/tool-rectangle"));
  ASSERT_TRUE(button.has_value());
  const auto t0 = std::chrono::steady_clock::now();
  hold_clock_at(t0);
  const ToolFlyouts& flyouts = desk().tool_flyouts();
  pointer_to(button->x + 10.0F, button->y + 10.0F);
  mouse(true, t0);
  ASSERT_TRUE(flyouts.hold.shape_started_ms.has_value());
  EXPECT_TRUE(bands().holds_keyboard()) << "a pending hold takes Escape";

  EXPECT_TRUE(desk().key(KeyEvent::named(KeyName::Escape))) << "the panels take Escape from the canvas";
  EXPECT_FALSE(flyouts.hold.shape_started_ms.has_value());
  EXPECT_FALSE(bands().flyout_hold());
  idle_at(t0 + milliseconds(400));
  idle_at(t0 + milliseconds(1000));
  EXPECT_FALSE(bands().shape_flyout_open());
  EXPECT_FALSE(flyouts.shape_open);
  EXPECT_EQ(fx().session().selection(), std::vector<domain::NodeId>{a}) << "the canvas never saw Escape";
}

// With a dropdown open, a press on the rectangle button closes it and is
// the button's: a click picks the shape tool, a hold opens the list.
TEST_F(DeskKeys, APressOnAToolButtonOverAnOpenMenuClosesItAndIsTheButtons) {
  const std::optional<ui::Rect> button = top_bar().bounds(ui::role_id("top-bar/tool-rectangle"));
  ASSERT_TRUE(button.has_value());
  const auto open_menu = [&] {
    desk().apply_intents(
        {I{I::OpenChoiceMenu{{{"Normal", I{I::SetBlendMode{0}}}}, ui::role_id("inspector/nothing")}}});
    desk().sync();
    ASSERT_TRUE(bands().floating_open());
  };
  const auto t0 = std::chrono::steady_clock::now();
  hold_clock_at(t0);
  pointer_to(button->x + 10.0F, button->y + 10.0F);
  open_menu();
  mouse(true, t0);
  EXPECT_FALSE(bands().floating_open());
  mouse(false, t0 + milliseconds(100));
  desk().sync();
  EXPECT_EQ(tool(), protocol::Tool::Rectangle);

  open_menu();
  mouse(true, t0 + milliseconds(1000));
  EXPECT_FALSE(bands().floating_open());
  idle_at(t0 + milliseconds(1400));
  EXPECT_TRUE(bands().shape_flyout_open());
}

// Presses and releases timed by when they happened, routed whenever the
// window got to them: a quick click read late is a click that picks the
// shape tool; a press held 400 ms opens the list, even with no idle pass
// between.
TEST_F(DeskKeys, APressOnTheRectangleButtonIsAClickOrAHoldByItsOwnTimes) {
  const std::optional<ui::Rect> button = top_bar().bounds(ui::role_id("top-bar/tool-rectangle"));
  ASSERT_TRUE(button.has_value());
  struct Case {
    const char* what;
    milliseconds held;      // between the press and the release, by their own times
    milliseconds routed;    // between them by the window's clock
    bool opens;
  };
  const Case cases[] = {
      {"a click read 2 s late", milliseconds(100), milliseconds(2000), false},
      {"held 399 ms", milliseconds(399), milliseconds(399), false},
      {"held 400 ms, routed at once", milliseconds(400), milliseconds(0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const auto t0 = std::chrono::steady_clock::now();
    hold_clock_at(t0);
    pointer_to(button->x + 10.0, button->y + 10.0);
    mouse(true, t0);
    hold_clock_at(t0 + c.routed);
    mouse(false, t0 + c.held);
    desk().sync();
    EXPECT_EQ(bands().shape_flyout_open(), c.opens);
    EXPECT_EQ(tool(), c.opens ? protocol::Tool::Select : protocol::Tool::Rectangle);
    EXPECT_FALSE(desk().tool_flyouts().hold.shape_started_ms.has_value()) << "the release ends the hold";
  }
}

TEST_F(DeskKeys, AnOpenShapeFlyoutPicksTheRowClickedInItAndClosesOnAPressOutside) {
  const std::optional<ui::Rect> button = top_bar().bounds(ui::role_id("top-bar/tool-rectangle"));
  const std::optional<ui::Rect> chevron = top_bar().bounds(ui::role_id("top-bar/tool-rectangle/chevron"));
  ASSERT_TRUE(button && chevron);
  const auto open = [&] {
    EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(mid_of(*chevron).x, mid_of(*chevron).y)));
    EXPECT_TRUE(desk().pointer(ui::PointerEvent::release(mid_of(*chevron).x, mid_of(*chevron).y)));
    desk().sync();
    return bands().shape_flyout_open();
  };
  ASSERT_TRUE(open());
  // Down through the gap into the list, then a click on "Ellipse".
  const float x = button->x + 84.0F;
  for (const float y : {button->y + 34.0F, 70.0F, 106.0F}) {
    pointer_to(x, y);
    ASSERT_TRUE(bands().shape_flyout_open()) << "at y " << y;
  }
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(x, 106.0F)));
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::release(x, 106.0F)));
  EXPECT_EQ(tool(), protocol::Tool::Ellipse);
  EXPECT_FALSE(bands().shape_flyout_open());
  EXPECT_FALSE(desk().tool_flyouts().shape_open);

  // A press outside only closes it; its release reaches nothing.
  ASSERT_TRUE(open());
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(600, 400)));
  EXPECT_FALSE(bands().shape_flyout_open());
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::release(600, 400)));
  EXPECT_EQ(tool(), protocol::Tool::Ellipse);

  // So does a press on the chevron that opened it.
  ASSERT_TRUE(open());
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(mid_of(*chevron).x, mid_of(*chevron).y)));
  EXPECT_FALSE(bands().shape_flyout_open());
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::release(mid_of(*chevron).x, mid_of(*chevron).y)));
  EXPECT_FALSE(bands().shape_flyout_open());

  // Escape closes it too.
  ASSERT_TRUE(open());
  ASSERT_TRUE(bands().holds_keyboard());
  EXPECT_TRUE(desk().key(KeyEvent::named(KeyName::Escape)));
  EXPECT_FALSE(bands().shape_flyout_open());

  // The select button's chevron opens its Move and Scale list at once.
  desk().apply_intents({I{I::ControlActivated{ui::role_id("top-bar/tool-select/chevron")}}});
  EXPECT_TRUE(bands().move_flyout_open());
  EXPECT_FALSE(bands().shape_flyout_open());
  EXPECT_TRUE(desk().tool_flyouts().move_open);
}

TEST_F(DeskKeys, APressOnAToolsChevronOpensItsListAndLeavesTheToolAlone) {
  const std::optional<ui::Rect> rectangle = top_bar().bounds(ui::role_id("top-bar/tool-rectangle"));
  const std::optional<ui::Rect> chevron = top_bar().bounds(ui::role_id("top-bar/tool-rectangle/chevron"));
  const std::optional<ui::Rect> pen = top_bar().bounds(ui::role_id("top-bar/tool-pen"));
  ASSERT_TRUE(rectangle && chevron && pen);
  // The chevron is drawn inside its own button's trigger area, clear of
  // the next button.
  EXPECT_GE(chevron->x, rectangle->x + 24.0F);
  EXPECT_LE(chevron->x + chevron->width, pen->x);
  const float x = mid_of(*chevron).x;
  const float y = mid_of(*chevron).y;

  // Press and release on the chevron: the list opens and stays, the tool
  // is still Move.
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(x, y)));
  EXPECT_TRUE(bands().shape_flyout_open());
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::release(x, y)));
  desk().sync();
  EXPECT_TRUE(bands().shape_flyout_open());
  EXPECT_EQ(tool(), protocol::Tool::Select);
  EXPECT_EQ(top_bar().roles.get(ui::role_id("top-bar/tool-rectangle/chevron"))->open, ui::Tri::On);

  // A click on "Star" (row 3) picks it and closes the list.
  const float star_y = 52.0F + 34.0F * 3.0F + 20.0F;
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(rectangle->x + 60.0F, star_y)));
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::release(rectangle->x + 60.0F, star_y)));
  EXPECT_EQ(tool(), protocol::Tool::Star);
  EXPECT_FALSE(bands().shape_flyout_open());

  // The chevron again, then a press dragged onto "Polygon" and let go.
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(x, y)));
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::release(rectangle->x + 60.0F, 52.0F + 34.0F * 2.0F + 20.0F)));
  EXPECT_EQ(tool(), protocol::Tool::Polygon);
  EXPECT_FALSE(bands().shape_flyout_open());

  // The button shows the shape last chosen, also once another tool is in
  // use, and its own left part picks that shape again without a list; a
  // click just right of the chevron is the pen's.
  const BandIcons icons;
  const auto shows = [&](const char* icon) {
    const domain::Node* glyph = top_bar().scene.node(ui::role_id("top-bar/tool-rectangle/glyph"));
    const domain::Path* drawn = glyph != nullptr ? glyph->data.get_if<domain::Path>() : nullptr;
    const std::optional<domain::Path> wanted = icons.icon(icon);
    return drawn != nullptr && wanted && drawn->subpaths == wanted->subpaths;
  };
  desk().sync();
  EXPECT_TRUE(shows("pentagon"));
  desk().apply_intents({I{I::SetTool{0}}});
  desk().sync();
  EXPECT_TRUE(shows("pentagon")) << "the Move tool leaves the chosen shape on its button";
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(rectangle->x + 8.0F, y)));
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::release(rectangle->x + 8.0F, y)));
  EXPECT_FALSE(bands().shape_flyout_open());
  EXPECT_EQ(tool(), protocol::Tool::Polygon);
  desk().apply_intents({I{I::SetTool{4}}});
  desk().sync();
  EXPECT_TRUE(shows("pentagon")) << "the Frame tool is no shape";
  desk().apply_intents({I{I::SetTool{3}}});
  desk().sync();
  EXPECT_TRUE(shows("square"));
  desk().apply_intents({I{I::SetTool{0}}});
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(pen->x + 4.0F, y)));
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::release(pen->x + 4.0F, y)));
  EXPECT_EQ(tool(), protocol::Tool::Pen);

  // The select button's chevron opens Move and Scale the same way.
  const std::optional<ui::Rect> select = top_bar().bounds(ui::role_id("top-bar/tool-select/chevron"));
  ASSERT_TRUE(select.has_value());
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(mid_of(*select).x, mid_of(*select).y)));
  EXPECT_TRUE(bands().move_flyout_open());
  EXPECT_EQ(tool(), protocol::Tool::Pen);
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window

