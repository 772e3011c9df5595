// The text fields' Cut, Copy and Paste menu: its rows, and in an in-process
// window the menu opened by a secondary press on the omnibar's prompt, an
// inspector field, the colour picker's hex field and the welcome screen's
// project name, its rows chosen with the pointer and their keys cutting,
// copying and pasting through a clipboard held in memory; a primary press
// placing the caret in the welcome screen's name; and a press on the
// omnibar's prompt, typed keys and Enter without an agent provider.

#include "editor/input/text_menu.hpp"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/agent/agent_state.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/widget_testing.hpp"
#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"
#include "renderer/passes/text/measure.hpp"
#include "renderer/testing/log_capture.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/text_field.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

namespace ev = shell::events;
namespace lt = domain::layout::testing;
using Testing = WidgetTesting;
using widgets::testing::MemoryClipboard;

TEST(TextMenu, CutAndCopyNeedASelectionAndPasteIsAlwaysLive) {
  const auto key = [](const char* text) { return ui::Intent{ui::Intent::MenuKey{ui::KeyName::Typed, text}}; };
  const std::vector<ui::MenuItem> live = text_menu_rows(true);
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(live[0].label, "Cut \u2318X");
  EXPECT_EQ(live[1].label, "Copy \u2318C");
  EXPECT_EQ(live[2].label, "Paste \u2318V");
  EXPECT_EQ(live[0].intent, key("x"));
  EXPECT_EQ(live[1].intent, key("c"));
  EXPECT_EQ(live[2].intent, key("v"));
  const std::vector<ui::MenuItem> off = text_menu_rows(false);
  ASSERT_EQ(off.size(), 3u);
  EXPECT_TRUE(off[0].intent.is<ui::Intent::Unavailable>());
  EXPECT_TRUE(off[1].intent.is<ui::Intent::Unavailable>());
  EXPECT_EQ(off[2].intent, key("v"));

  // Below and right of the press, or turned back at the window's edges.
  const ui::Rect free = text_menu_rect({100, 100}, 1280, 800);
  EXPECT_FLOAT_EQ(free.x, 100);
  EXPECT_FLOAT_EQ(free.y, 100);
  EXPECT_FLOAT_EQ(free.width, Bands::kMenuWidth);
  EXPECT_FLOAT_EQ(free.height, 3 * Bands::kMenuRowHeight + Bands::kMenuPadding);
  const ui::Rect corner = text_menu_rect({1270, 790}, 1280, 800);
  EXPECT_FLOAT_EQ(corner.x, 1270 - Bands::kMenuWidth);
  EXPECT_FLOAT_EQ(corner.y, 790 - free.height);
}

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
  const auto send = [&](const shell::WindowEvent& event) { Testing::input(*window, event); };
  const auto press = [&](float x, float y) {
    send(ev::CursorMoved{x, y});
    send(ev::MouseInput{true, shell::MouseButton::left});
    send(ev::MouseInput{false, shell::MouseButton::left});
  };
  const auto type = [&](const std::string& text) {
    for (const char c : text) {
      const std::string letter(1, c);
      send(ev::KeyboardInput{letter, letter, true, false, 0});
      send(ev::KeyboardInput{letter, letter, false, false, 0});
    }
  };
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
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
