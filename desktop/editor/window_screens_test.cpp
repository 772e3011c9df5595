// The screens the window's loop asks, without a loop or a native window:
// which screen is up in which order, and how each answers a close request,
// a frame due and a new size. And the roads into the screens and the canvas
// text entry that cross areas, so they keep the window: a client's key run
// closed by the window's idle pass, typed keys reaching the welcome screen's
// name field, the panels' keys where they cross the agent menus, the
// command runner or the canvas, and the onboarding screen's opening, text
// menu and presses.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "editor/bands/testing/panel_keys_document.hpp"
#include "editor/editor_areas.hpp"
#include "editor/onboarding/testing/key_recording_port.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/testing/widget_testing.hpp"
#include "editor/testing/window_testing.hpp"
#include "editor/welcome/testing/unused_access.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

std::unique_ptr<EditorWindow> untitled() {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  size_window(*window, 1200, 800);
  return window;
}

struct Answer {
  bool draw = false;
  bool end_loop = false;
  bool end_on_error = false;
};

Answer answer_of(const ScreenAnswer& a) { return {a.draw, a.end_loop, a.end_on_error}; }

bool operator==(const Answer& a, const Answer& b) {
  return a.draw == b.draw && a.end_loop == b.end_loop && a.end_on_error == b.end_on_error;
}

}  // namespace

// Each screen over the ones it covers: onboarding over settings over the
// fit over welcome over the editor.
TEST(WindowScreens, TheScreenUpAnswersACloseRequestAFrameAndANewSizeItsOwnWay) {
  const shell::WindowId id{};
  const shell::WindowEvent close = shell::events::CloseRequested{};
  const shell::WindowEvent redraw = shell::events::RedrawRequested{};
  const shell::WindowEvent resized = shell::events::Resized{shell::PhysicalSize{1100, 700}};
  struct Case {
    std::string name;
    std::function<void(EditorWindow&)> put;
    Answer on_close, on_redraw, on_resize;
  };
  const auto welcome = [](EditorWindow& w) { w.show_welcome(nullptr); };
  const auto settings = [=](EditorWindow& w) {
    welcome(w);
    w.areas().screens.open_settings();
  };
  const auto fit = [=](EditorWindow& w) {
    welcome(w);
    w.areas().screens.await_fit(WindowFit{});
  };
  const std::vector<Case> cases = {
      {"the editor", [](EditorWindow&) {}, {.end_loop = true}, {.draw = true}, {}},
      {"welcome", welcome, {.end_loop = true}, {.draw = true}, {}},
      {"settings over welcome", settings, {.end_loop = true}, {.draw = true}, {}},
      // Only the resize that completes the fit counts; nothing is drawn.
      {"the fit over welcome", fit, {.end_loop = true, .end_on_error = true}, {.end_on_error = true},
       {.end_on_error = true}},
      {"settings over the fit",
       [=](EditorWindow& w) {
         fit(w);
         w.areas().screens.open_settings();
       },
       {.end_loop = true}, {.draw = true}, {}},
      // Closing the window leaves the onboarding screen; the loop goes on.
      {"onboarding over settings",
       [=](EditorWindow& w) {
         settings(w);
         w.areas().onboarding.put_shown(true);
       },
       {}, {.draw = true}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window for each event: a close may leave the screen.
    for (const auto& [event, want] : {std::pair{&redraw, c.on_redraw}, std::pair{&resized, c.on_resize},
                                      std::pair{&close, c.on_close}}) {
      auto w = untitled();
      c.put(*w);
      // No Present window is open: it passes every event on.
      EXPECT_TRUE(w->areas().window_screens.over().event(id, *event).pass_on);
      const ScreenAnswer got = w->areas().window_screens.up().event(id, *event);
      EXPECT_FALSE(got.pass_on);
      EXPECT_TRUE(answer_of(got) == want)
          << "draw " << got.draw << " end_loop " << got.end_loop << " end_on_error " << got.end_on_error;
    }
  }
}

// The settings screen takes the window's new size; the welcome screen
// leaves the window's size as it was.
TEST(WindowScreens, TheSettingsScreenFollowsTheWindowsSizeAndTheWelcomeScreenKeepsItsOwn) {
  auto w = untitled();
  w->show_welcome(nullptr);
  w->areas().screens.open_settings();
  (void)w->areas().window_screens.up().event(shell::WindowId{},
                                             shell::events::Resized{shell::PhysicalSize{1000, 640}});
  EXPECT_EQ(w->window_size(), (shell::PhysicalSize{1000, 640}));

  ASSERT_TRUE(w->areas().screens.close_settings());
  (void)w->areas().window_screens.up().event(shell::WindowId{},
                                             shell::events::Resized{shell::PhysicalSize{900, 600}});
  EXPECT_EQ(w->window_size(), (shell::PhysicalSize{1000, 640})) << "the welcome screen keeps the window's size";
}

// ------------------------------------------------------- canvas text entry

namespace {

using C = protocol::Command;
namespace fx = scene_draw::testing;

// A client's key run on the window: `RequestDispatcher` answers each key with
// the version it leaves, the window's idle pass closes the run after its
// pause, and the version the client read still lets its next key in; the
// road across `RequestDispatcher`, the idle pass and the entry is the subject,
// so it keeps the window.
struct TwoTexts {
  TwoTexts() {
    fx::SceneFixture fixture;
    text = fixture.add(fx::at(fx::text("Type", 24), 100, 100));
    more = fixture.add(fx::at(fx::text("More", 24), 100, 400));
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    window->context().view.camera = {{400, 300}, {800, 600}, 1.0F};
    window->hold_clock_at(now);
  }
  void keys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      for (const bool down : {true, false}) window->areas().commands.execute_command(protocol::Command{C::Key{name, down}});
    }
  }
  void open(float y) {
    for (const std::uint8_t count : {1, 2}) window->areas().commands.execute_command(protocol::Command{C::Click{110, y, count}});
  }
  void later(std::chrono::milliseconds by) {
    now += by;
    window->hold_clock_at(now);
  }
  std::size_t steps() const { return window->context().session.history().undo_entries().size(); }
  std::string content_of(const domain::NodeId& node) const {
    return window->context().session.document().scenes().front().node(node)->data.get_if<domain::Text>()->content();
  }
  std::unique_ptr<EditorWindow> window;
  Instant now = std::chrono::steady_clock::now();
  domain::NodeId text, more;
};

TEST(TextEntry, ARunClosedByItsPauseKeepsTheVersionAClientRead) {
  TwoTexts page;
  page.open(110);
  ASSERT_NE(page.window->areas().text_entry.entry(), nullptr);
  const auto ask = [&](std::string key, const protocol::ProjectVersion& version) {
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    page.window->areas().request_dispatcher.handle_control_event(ControlEvent{
        protocol::RequestEnvelope{protocol::Request{C::Key{std::move(key), true}}, version}, std::move(sender),
        protocol::ControlClaim::posted()});
    auto outcome = receiver.try_recv();
    EXPECT_TRUE(outcome.has_value());
    const auto* versioned = outcome ? std::get_if<protocol::ControlOutcome::Versioned>(&outcome->value) : nullptr;
    EXPECT_NE(versioned, nullptr);
    return versioned != nullptr ? *versioned : protocol::ControlOutcome::Versioned{};
  };
  const auto typed = ask("d", page.window->context().session.project_version());
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Ok>(typed.reply.value));
  EXPECT_EQ(typed.version, page.window->context().session.project_version());

  page.later(std::chrono::milliseconds(800));
  (void)page.window->idle_pass(nullptr, page.now);
  ASSERT_EQ(page.steps(), 1U) << "the pause closed the run";
  EXPECT_EQ(page.content_of(page.text), "Typed");
  EXPECT_EQ(page.window->context().session.project_version(), typed.version) << "closing the run changed no text";

  const auto next = ask("e", typed.version);
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::Ok>(next.reply.value));
  EXPECT_EQ(page.content_of(page.text), "Typede");
  EXPECT_GT(next.version.revision, typed.version.revision);

  // Undoing the run is a change of text like any other.
  page.keys({"escape"});
  const auto before_undo = page.window->context().session.project_version();
  page.window->areas().history_steps.undo();
  EXPECT_GT(page.window->context().session.project_version().revision, before_undo.revision);
}

}  // namespace

// ---------------------------------------------------------------- welcome

namespace {

// The window over the welcome screen, shown with an access it never
// reaches (its jobs stay in the queue).
struct WelcomeFixture {
  std::unique_ptr<EditorWindow> window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  WelcomeFixture() { window->show_welcome(std::make_shared<UnusedAccess>()); }

  const WelcomeScreen& screen() const { return *window->areas().screens.welcome(); }
  void intents(std::vector<ui::Intent> list) { window->areas().welcome.intents(std::move(list)); }
};

// A key reaches the welcome band's name field through the window's screen
// input (its key events made from the shell's, the band's intents carried
// out by the welcome flow): the road across the screens is the subject.
// Keys as the shell delivers them: the logical key, the text it types and
// the modifiers held.
shell::WindowEvent typed(std::string key, std::optional<std::string> text, shell::Modifiers modifiers = 0) {
  return shell::events::KeyboardInput{std::move(key), std::move(text), true, false, modifiers};
}
shell::WindowEvent named(shell::NamedKey key) { return shell::events::KeyboardInput{key, std::nullopt, true, false, 0}; }
shell::WindowEvent text(const std::string& characters) {
  return shell::events::KeyboardInput{characters, characters, true, false, 0};
}

TEST(WelcomeFlow, TypedKeysReachTheNameFieldAtItsCaret) {
  using shell::NamedKey;
  constexpr shell::Modifiers shift = shell::Modifier::shift;
  constexpr shell::Modifiers ctrl = shell::Modifier::command;
  struct Case {
    const char* name;
    std::vector<shell::WindowEvent> keys;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"letters", {text("D"), text("e"), text("m"), text("o")}, "Demo"},
      {"digits and a space", {text("S"), text("i"), text("t"), text("e"), named(NamedKey::space), text("2")},
       "Site 2"},
      {"shifted letters", {typed("a", "A", shift), typed("b", "B", shift), text("c")}, "ABc"},
      {"backspace", {text("D"), text("e"), text("x"), named(NamedKey::backspace), text("m"), text("o")}, "Demo"},
      {"the caret moves", {text("D"), text("m"), named(NamedKey::arrow_left), text("e")}, "Dem"},
      {"composed by the input method",
       {text("C"), text("a"), text("f"), shell::events::ImePreedit{"Â´", std::nullopt},
        shell::events::ImeCommit{"Ã©"}},
       "CafÃ©"},
      {"select all replaces", {text("O"), text("l"), text("d"), typed("a", std::nullopt, ctrl), text("N")}, "N"},
      {"a shortcut types nothing", {text("D"), typed("b", std::nullopt, ctrl), typed("q", "q", ctrl)}, "D"},
      {"keys going up type nothing",
       {text("D"), shell::events::KeyboardInput{std::string("x"), std::string("x"), false, false, 0}}, "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WelcomeFixture f;
    f.intents({ui::Intent::NewProject{}});
    ASSERT_TRUE(f.screen().new_project);
    const auto& band = f.window->areas().screens.welcome()->band;
    f.window->areas().screens.focus_welcome_field("welcome/name");
    for (const shell::WindowEvent& key : c.keys) (void)f.window->areas().screen_input.route_screen_input(key);
    EXPECT_EQ(f.screen().name, c.field);
    EXPECT_EQ(band.name_text, c.field);
    EXPECT_TRUE(band.editing);
  }
}

}  // namespace

// ------------------------------------------------------------- panel keys

namespace {

using ui::KeyEvent;
using ui::KeyName;

// One 2D scene with the frames "A" and "B"; "A" is selected.
class PanelKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    domain::Document document = frames_a_and_b(a, b);
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    size_window(*window, 1200, 800);
    window->areas().panel_controller.sync();
    ASSERT_TRUE(window->areas().selection_operations.select_by_ids({a}, false).has_value());
    window->areas().panel_controller.sync();
  }

  const Bands& bands() { return window->bands(); }
  const ui::Band& top_bar() { return window->bands().top_bar(); }
  const ui::Band& inspector() { return window->bands().inspector(); }

  // A key through the window's panel road; true when the panels took it.
  bool key(KeyEvent event) {
    const bool taken = window->areas().panel_controller.key(event);
    window->areas().panel_controller.sync();
    return taken;
  }
  bool tab(bool shift = false) { return key(KeyEvent::named(KeyName::Tab, ui::Modifiers{shift})); }

  // Tabs until `done` holds, at most `limit` times; false when it never did.
  template <typename Done>
  bool tab_until(Done done, bool shift = false, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      tab(shift);
    }
    return done();
  }

  // A person's input through the window's own road, in window points.
  void pointer_to(float x, float y) { window->route_window_input(shell::events::CursorMoved{x, y}); }
  void button(bool pressed) { window->route_window_input(shell::events::MouseInput{pressed}); }
  void click_at(base::Vec2 at) {
    pointer_to(at.x, at.y);
    button(true);
    button(false);
    window->areas().panel_controller.sync();
  }
  void drag(base::Vec2 from, base::Vec2 to) {
    pointer_to(from.x, from.y);
    button(true);
    for (int step = 1; step <= 4; ++step) {
      pointer_to(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
    }
    button(false);
    window->areas().panel_controller.sync();
  }
  void press(shell::LogicalKey key) {
    std::optional<std::string> text;
    if (const auto* typed = std::get_if<std::string>(&key)) text = *typed;
    window->route_window_input(shell::events::KeyboardInput{std::move(key), std::move(text), true});
    window->areas().panel_controller.sync();
  }
  void type(std::string_view text) {
    for (const char c : text) press(std::string(1, c));
  }
  // The middle of the inspector's `role` in window points, the inspector
  // wheeled until it shows whole; none when it never does.
  std::optional<base::Vec2> inspector_spot(std::string_view role) {
    const ui::Rect column = bands().inspector_rect();
    for (int notches = 0; notches < 100; ++notches) {
      const std::optional<ui::Rect> box = inspector().bounds(ui::role_id(role));
      if (box && box->y >= 0.0F && box->y + box->height <= column.height) {
        return base::Vec2{column.x + box->x + box->width / 2, column.y + box->y + box->height / 2};
      }
      (void)window->areas().panel_controller.pointer(ui::PointerEvent::scroll(28.0F, column.x + column.width / 2, column.y + 100.0F));
      window->areas().panel_controller.sync();
    }
    return std::nullopt;
  }
  const domain::Scene& scene() {
    return *window->context().session.document().scene(*window->context().session.open_scene());
  }

  domain::NodeId a, b;
  std::unique_ptr<EditorWindow> window;
};


// The panels' keys where the road crosses other areas: Tab and Shift+Tab
// walking the focus from band to band through the omnibar's context row
// (which the agent menus' opener places from the agent's prompt context),
// Enter on its chip, a client's command taking the keyboard through the
// command runner, and Enter in a field giving the keys back to the canvas,
// whose tools and shortcuts then take them. The panels' own decisions are
// `PanelController`'s tests (bands/bands_keys_test.cpp).

TEST_F(PanelKeys, TabWalksTheTopBarTheLeftPanelAndTheInspectorAndComesBack) {
  ASSERT_FALSE(top_bar().focus_order.empty());
  ASSERT_FALSE(inspector().focus_order.empty()) << "the selection gives the inspector its controls";
  EXPECT_FALSE(bands().holds_keyboard());

  // From nowhere, Tab focuses the top bar's first stop and the panels hold
  // the keyboard from then on.
  EXPECT_TRUE(tab());
  EXPECT_EQ(top_bar().focused, top_bar().focus_order.front());
  EXPECT_TRUE(bands().holds_keyboard());

  // From its last stop into the left panel.
  ASSERT_TRUE(tab_until([&] { return top_bar().focused == top_bar().focus_order.back(); }));
  tab();
  EXPECT_FALSE(top_bar().focused.has_value());
  EXPECT_TRUE(bands().left_panel().focus.has_value());

  // Through the left panel into the inspector.
  ASSERT_TRUE(tab_until([&] { return inspector().focused.has_value(); }));
  EXPECT_FALSE(bands().left_panel().focus.has_value());
  EXPECT_EQ(inspector().focused, inspector().focus_order.front());

  // From the inspector's last stop onto the omnibar's context row, which
  // shows the selected "A", and on to the top bar's first.
  const AgentMenus& menus = bands().agent_menus();
  ASSERT_TRUE(menus.row_active()) << "the selection shows on the context row";
  const ui::WindowSurface& row = menus.context_row.surface;
  ASSERT_FALSE(row.controls.empty());
  ASSERT_TRUE(tab_until([&] { return inspector().focused == inspector().focus_order.back(); }));
  tab();
  EXPECT_FALSE(inspector().focused.has_value());
  EXPECT_FALSE(inspector().editing);
  EXPECT_FALSE(top_bar().focused.has_value());
  EXPECT_TRUE(menus.row_focused());
  EXPECT_EQ(row.focused, row.controls.front().first);
  EXPECT_TRUE(bands().holds_keyboard());
  tab();
  EXPECT_FALSE(menus.row_focused());
  EXPECT_FALSE(row.focused.has_value());
  EXPECT_EQ(top_bar().focused, top_bar().focus_order.front());

  // Shift+Tab from the top bar's first stop goes back through the row (its
  // last control) to the inspector's last.
  tab(true);
  EXPECT_FALSE(top_bar().focused.has_value());
  EXPECT_TRUE(menus.row_focused());
  EXPECT_EQ(row.focused, row.controls.back().first);
  tab(true);
  EXPECT_FALSE(menus.row_focused());
  EXPECT_EQ(inspector().focused, inspector().focus_order.back());

  // A press on the canvas takes the keyboard from the row too.
  tab();
  ASSERT_TRUE(menus.row_focused());
  EXPECT_FALSE(window->areas().panel_controller.pointer(ui::PointerEvent::press(600, 300)));
  EXPECT_FALSE(menus.row_focused());
  EXPECT_FALSE(bands().holds_keyboard());
}

TEST_F(PanelKeys, EnterOnTheFocusedContextRowChipTakesItsLayerOutOfThePromptContext) {
  const AgentMenus& menus = bands().agent_menus();
  ASSERT_TRUE(menus.row_active());
  ASSERT_EQ(menus.context_row.items.size(), 1u);
  tab();
  tab(true);
  ASSERT_TRUE(menus.row_focused());
  EXPECT_TRUE(key(KeyEvent::named(KeyName::Enter)));
  // The chip's clear button was used: with nothing left to show the row
  // hides and gives the keyboard back.
  EXPECT_FALSE(menus.row_active());
  EXPECT_FALSE(menus.row_focused());
  EXPECT_FALSE(bands().holds_keyboard());
  EXPECT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{a}) << "the selection stays";
}

// A control client taking the keyboard for a panel's entry blurs the panels
// through the command runner.
TEST_F(PanelKeys, AClientTakingTheKeyboardBlursTheBandThatHeldIt) {
  ASSERT_TRUE(tab_until([&] { return top_bar().focused.has_value(); }));
  window->areas().commands.execute_command(protocol::Command{protocol::Command::TakeKeyboard{}});
  EXPECT_FALSE(top_bar().focused.has_value());
  EXPECT_FALSE(bands().holds_keyboard());
}

// Enter puts a field's value into the document and gives the keys back to
// the canvas: F then picks the frame tool and a drag on the canvas draws a
// frame. A refused value keeps its field.
TEST_F(PanelKeys, EnterInAFieldGivesTheKeysBackSoFPicksTheFrameToolAndADragDrawsOne) {
  const std::optional<base::Vec2> x_field = inspector_spot("inspector/position/x");
  ASSERT_TRUE(x_field.has_value());
  click_at(*x_field);
  ASSERT_TRUE(inspector().editing);
  press(shell::NamedKey::backspace);
  press(shell::NamedKey::backspace);
  type("x");
  press(shell::NamedKey::enter);
  EXPECT_TRUE(bands().holds_keyboard()) << "\"Invalid value\" keeps the field";
  press(shell::NamedKey::escape);

  click_at(*x_field);
  ASSERT_TRUE(inspector().editing);
  press(shell::NamedKey::backspace);
  press(shell::NamedKey::backspace);
  type("64");
  press(shell::NamedKey::enter);
  EXPECT_EQ(scene().node(a)->transform.translation.x, 64.0F);
  EXPECT_FALSE(bands().holds_keyboard());
  EXPECT_FALSE(inspector().focused.has_value());

  type("f");
  EXPECT_EQ(window->tool(), protocol::Tool::Frame);
  const std::size_t nodes = scene().nodes().size();
  drag({400.0F, 400.0F}, {500.0F, 480.0F});
  EXPECT_EQ(scene().nodes().size(), nodes + 1) << "the drag drew a frame";
}

// Enter on a field whose value was left as it was gives the keys back all
// the same: F picks the frame tool, whether the field was opened and left
// or its value typed again.
TEST_F(PanelKeys, EnterOnAnUnchangedFieldGivesTheKeysBackSoFPicksTheFrameTool) {
  const std::optional<base::Vec2> x_field = inspector_spot("inspector/position/x");
  ASSERT_TRUE(x_field.has_value());
  for (const std::string retyped : {"", "0"}) {
    window->areas().commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Select}});
    const std::size_t steps = window->context().session.history().undo_entries().size();
    click_at(*x_field);
    ASSERT_TRUE(inspector().editing) << "retyped \"" << retyped << "\"";
    if (!retyped.empty()) {
      press(shell::NamedKey::backspace);
      type(retyped);
    }
    press(shell::NamedKey::enter);
    EXPECT_FALSE(bands().holds_keyboard()) << "retyped \"" << retyped << "\"";
    EXPECT_FALSE(inspector().focused.has_value()) << "retyped \"" << retyped << "\"";
    EXPECT_EQ(window->context().session.history().undo_entries().size(), steps) << "nothing was edited";
    type("f");
    EXPECT_EQ(window->tool(), protocol::Tool::Frame) << "retyped \"" << retyped << "\"";
  }
}

}  // namespace

// ------------------------------------------------------------- onboarding

namespace {

// A window over an untitled document with the agent port given (none: no
// port) and its clock pinned.
struct OnboardingWindow {
  std::unique_ptr<EditorWindow> window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  Instant now = std::chrono::steady_clock::now();
  explicit OnboardingWindow(std::shared_ptr<const AgentPort> agent = nullptr) {
    window->hold_clock_at(now);
    window->areas().agent_state.put_port(std::move(agent));
  }
};

// The onboarding screen where its road crosses the window's areas: opening
// it by the control command, the panels' "Add providers" or the welcome
// screen's call closes what floats over the canvas (the pickers, the context
// menu, the omnibar's keyboard); its key field's text menu (the widgets'
// text menu over the panels' floating band, the clipboard) and its caret
// placed by presses the window's input counts. The screen's own decisions
// are its tests (onboarding/onboarding_screen_test.cpp).

// Opening the screen takes the keyboard from the omnibar and closes what
// floats over the canvas (the colour picker, the font picker, the context
// menu), whichever road opened it; none of them is back after leaving.
TEST(OnboardingScreen, OpeningTakesTheOmnibarsKeyboardAndClosesThePickersAndTheContextMenu) {
  namespace fx = scene_draw::testing;
  namespace ev = shell::events;
  using Testing = WidgetTesting;
  enum class Floats { Nothing, ColourPicker, FontPicker, ContextMenu };
  for (const Floats floats : {Floats::Nothing, Floats::ColourPicker, Floats::FontPicker, Floats::ContextMenu}) {
    SCOPED_TRACE(static_cast<int>(floats));
    domain::Document document = domain::Document::untitled();
    fx::SceneFixture fixture;
    const domain::NodeId frame = fixture.add(fx::at(fx::frame(100, 100), 300, 300));
    const domain::NodeId text = fixture.add(fx::at(fx::text("Hello", 16), 600, 300));
    document.add_scene(fixture.scene);
    auto window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::set_size(*window, {1280, 800});
    window->areas().panel_controller.sync();
    EditorWindow::Areas& areas = window->areas();
    areas.selection_operations.set_selection({floats == Floats::FontPicker ? text : frame});
    areas.commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Agent}});
    ASSERT_TRUE(areas.agent_state.composer().omnibar_focus);
    switch (floats) {
      case Floats::Nothing:
        break;
      case Floats::ColourPicker:
        areas.pickers.open_colour_picker({0, -1, 100.0F});
        ASSERT_TRUE(areas.pickers.colour_picker().has_value());
        break;
      case Floats::FontPicker:
        areas.pickers.open_font_picker(120.0F);
        ASSERT_TRUE(areas.pickers.font_picker().has_value());
        break;
      case Floats::ContextMenu:
        Testing::input(*window, ev::CursorMoved{350, 350});
        Testing::input(*window, ev::MouseInput{true, shell::MouseButton::right});
        Testing::input(*window, ev::MouseInput{false, shell::MouseButton::right});
        ASSERT_TRUE(areas.context_menu.session().has_value());
        break;
    }
    const auto nothing_left = [&](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_FALSE(areas.agent_state.composer().omnibar_focus);
      EXPECT_FALSE(areas.pickers.colour_picker().has_value());
      EXPECT_FALSE(areas.pickers.font_picker().has_value());
      EXPECT_FALSE(areas.context_menu.session().has_value());
      EXPECT_FALSE(window->bands().floating_open());
    };
    // Each by another road: the control command, "Add providers", the
    // welcome screen's own call.
    switch (floats) {
      case Floats::Nothing:
      case Floats::ColourPicker:
        areas.commands.execute_command(protocol::Command{protocol::Command::Onboarding{}});
        break;
      case Floats::FontPicker:
        areas.panel_controller.apply_intents({ui::Intent{ui::Intent::AddProviders{}}});
        break;
      case Floats::ContextMenu:
        areas.onboarding.open();
        break;
    }
    ASSERT_TRUE(areas.agent_state.onboarding().band);
    nothing_left("while the screen is shown");
    areas.onboarding.finish();
    ASSERT_FALSE(areas.agent_state.onboarding().band);
    nothing_left("after leaving");
  }
}

// The key field's text menu: the field is masked, so Cut and Copy are off
// and its key never reaches the clipboard, by the menu or by the keyboard;
// Paste puts the clipboard's first line in, trimmed, and Return saves it.
TEST(OnboardingScreen, TheKeyFieldsTextMenuOnlyPastesAndThePastedKeyIsSaved) {
  namespace ev = shell::events;
  using WidgetTesting = WidgetTesting;
  auto port = std::make_shared<KeyRecordingPort>();
  OnboardingWindow f(port);
  WidgetTesting::set_size(*f.window, {720, 480});
  auto clipboard = std::make_shared<widgets::testing::MemoryClipboard>();
  f.window->areas().widgets.set_clipboard(clipboard);
  f.window->areas().onboarding.open();
  const auto send = [&](const shell::WindowEvent& event) { WidgetTesting::input(*f.window, event); };
  const auto press = [&](ui::Rect box, shell::MouseButton button) {
    send(ev::CursorMoved{box.x + box.width / 2, box.y + box.height / 2});
    send(ev::MouseInput{true, button});
    send(ev::MouseInput{false, button});
  };
  const auto key = [&](shell::LogicalKey name, std::optional<std::string> text, shell::Modifiers modifiers = 0) {
    send(ev::KeyboardInput{name, text, true, false, modifiers});
    send(ev::KeyboardInput{name, text, false, false, modifiers});
  };
  const auto box = [&](std::string_view role) {
    return f.window->areas().agent_state.onboarding().band->surface.bounds_of(ui::role_id(role)).value_or(ui::Rect{});
  };
  const auto row = [&](std::size_t index) {
    const std::optional<ui::Rect> menu = f.window->bands().floating_rect();
    const ui::Rect item =
        f.window->bands().floating().bounds(ui::role_id(fmt::format("menu/item/{}", index))).value_or(ui::Rect{});
    return menu ? ui::Rect{menu->x + item.x, menu->y + item.y, item.width, item.height} : ui::Rect{};
  };
  const auto live = [&](std::size_t index) {
    const ui::RoleEntry* entry =
        f.window->bands().floating().roles.get(ui::role_id(fmt::format("menu/item/{}", index)));
    return entry != nullptr && !entry->disabled;
  };

  press(box("onboarding/provider/10000/connect"), shell::MouseButton::left);
  ASSERT_EQ(f.window->areas().agent_state.onboarding().band->editing, std::optional<std::uint64_t>(10000));
  const ui::Rect field = box("onboarding/key");
  ASSERT_GT(field.width, 0.0F) << "no key field";
  for (const char* letter : {"s", "k", "-", "t"}) key(std::string(letter), std::string(letter));
  key(std::string("a"), std::nullopt, shell::Modifier::command);
  clipboard->text = "  sk-pasted  \nsecond line";

  // The whole key selected, and still nothing to cut or copy.
  press(field, shell::MouseButton::right);
  ASSERT_TRUE(f.window->bands().floating_open());
  EXPECT_EQ(f.window->areas().widgets.text_focus(), TextFocus::Onboarding);
  EXPECT_FALSE(live(0));
  EXPECT_FALSE(live(1));
  EXPECT_TRUE(live(2));
  press(row(1), shell::MouseButton::left);
  EXPECT_EQ(clipboard->text, "  sk-pasted  \nsecond line");
  key(shell::NamedKey::escape, std::nullopt);
  ASSERT_FALSE(f.window->bands().floating_open());
  key(std::string("c"), std::nullopt, shell::Modifier::command);
  key(std::string("x"), std::nullopt, shell::Modifier::command);
  EXPECT_EQ(clipboard->text, "  sk-pasted  \nsecond line");
  EXPECT_EQ(f.window->areas().agent_state.onboarding().band->session.text(), "sk-t");

  // Paste replaces the selection with the trimmed first line.
  press(field, shell::MouseButton::right);
  press(row(2), shell::MouseButton::left);
  EXPECT_FALSE(f.window->bands().floating_open());
  EXPECT_EQ(f.window->areas().agent_state.onboarding().band->session.text(), "sk-pasted");

  // Ctrl+V pastes too; a key that would grow past the limit is refused
  // and says so.
  clipboard->text = std::string(4096, 'k');
  key(std::string("v"), std::nullopt, shell::Modifier::command);
  EXPECT_EQ(f.window->areas().agent_state.onboarding().band->session.text(), "sk-pasted");
  EXPECT_EQ(f.window->areas().agent_state.onboarding().band->error, std::string(ui::kApiKeyTooLong));

  key(shell::NamedKey::enter, std::nullopt);
  EXPECT_EQ(port->keys(), (std::vector<std::string>{"sk-pasted"}));
}

// The onboarding screen's masked key field takes its caret from a press the
// same way; a double press selects the key.
TEST(OnboardingScreen, APressOnTheKeyFieldPlacesTheCaretAndADoublePressSelectsTheKey) {
  namespace ev = shell::events;
  using WidgetTesting = WidgetTesting;
  OnboardingWindow f(std::make_shared<KeyRecordingPort>());
  const std::unique_ptr<EditorWindow>& window = f.window;
  WidgetTesting::set_size(*window, {720, 480});
  window->areas().onboarding.open();
  const auto press = [&](float x, float y) { WidgetTesting::click(*window, x, y); };
  const auto type = [&](std::string_view text) { WidgetTesting::type(*window, text); };
  const auto box = [&](std::string_view role) {
    return window->areas().agent_state.onboarding().band->surface.bounds_of(ui::role_id(role)).value_or(ui::Rect{});
  };
  const ui::Rect connect = box("onboarding/provider/10000/connect");
  press(connect.x + connect.width / 2, connect.y + connect.height / 2);
  ASSERT_TRUE(window->areas().agent_state.onboarding().band->editing.has_value());
  const ui::Rect field = box("onboarding/key");
  const ui::Rect value = box("onboarding/key/value");
  ASSERT_GT(field.width, 0.0F);
  const float y = field.y + field.height / 2;
  press(field.x + field.width / 2, y);
  type("sktest");
  ASSERT_EQ(window->areas().agent_state.onboarding().band->session.text(), "sktest");

  // At the left edge of the first bullet: before it.
  press(value.x + 1, y);
  type("q");
  EXPECT_EQ(window->areas().agent_state.onboarding().band->session.text(), "qsktest");
  EXPECT_TRUE(window->areas().agent_state.onboarding().band->key_focused);
  // Two presses on it select the key.
  press(field.x + field.width / 2, y);
  press(field.x + field.width / 2, y);
  type("K");
  EXPECT_EQ(window->areas().agent_state.onboarding().band->session.text(), "K");
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
