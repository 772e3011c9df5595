// The menus and pickers over the canvas in an in-process window fed with
// window events, where what a test holds is the way across the window's
// areas: a font pick run by the command runner as one undo step, the text
// menu's paste into the font picker's filter; the context menu opened from
// a layer row, its Paste live while the copied node is there, its rows'
// primary press, an undo and the colour picker closing it, the wheel kept
// from the canvas while it or the colour picker is open, and a theme
// change.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "editor/editor_areas.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/picker/font_picker_session.hpp"
#include "editor/testing/page_window.hpp"
#include "editor/testing/picker_testing.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/testing/widget_testing.hpp"
#include "editor/testing/window_testing.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using Picker = PickerTesting;
using widgets::font::FontCatalogue;
using widgets::font::FontPicker;

// ------------------------------------------------------------ the font picker

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
constexpr float kRowY = 120.0F;

domain::Text text_in(std::string family) {
  domain::TextSpan span;
  span.text = "Hello";
  span.style.family = std::move(family);
  span.style.size = 16;
  span.style.color = {0, 0, 0, 1};
  return domain::Text::styled(std::move(span));
}

// A page with frame "A" and two texts, the window 900 × 700 points.
struct FontPage : testing::PageWindow {
  FontPage() : PageWindow(1) {
    domain::Scene& scene = *staged_document(window->context().session).scene_mut(scenes.front());
    first = add(scene, text_in("Inter"));
    second = add(scene, text_in("Inter"));
    Picker::set_size(*window, {900, 700}, 1.0);
    window->areas().widgets.set_clipboard(clipboard);
  }
  domain::NodeId add(domain::Scene& scene, domain::Text text) {
    domain::Node node = scene_draw::new_node_owned_name("T", domain::NodeData{std::move(text)});
    const domain::NodeId id = node.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(node), kEnd));
    return id;
  }
  [[nodiscard]] std::string family(const domain::NodeId& id) const {
    return node(id).data.get_if<domain::Text>()->spans.front().style.family;
  }
  // The open picker over a catalogue of known families instead of the
  // machine's.
  const FontPicker& known_families() {
    auto catalogue = std::make_shared<FontCatalogue>();
    EXPECT_TRUE(catalogue->fill({"DejaVu Sans", "Inter", "Noto Serif"}));
    const std::optional<FontPickerSession>& session = window->areas().pickers.font_picker();
    FontPickerSession opened{FontPicker::open(widgets::surface::Rect{{620, kRowY}, {28, 28}}, catalogue,
                                              session->picker.current_family(), {900, 700}, clipboard),
                             session->context, session->open_scene, session->selected, session->anchor_y};
    window->areas().pickers.put_font_picker(std::move(opened));
    return session->picker;
  }
  void type(std::string_view text) {
    for (const char c : text) {
      Picker::input(*window, shell::events::KeyboardInput{std::string(1, c), std::string(1, c), true, false, 0});
    }
  }
  void click(base::Vec2 point) {
    Picker::input(*window, shell::events::CursorMoved{point.x, point.y});
    Picker::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
    Picker::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
  }

  std::shared_ptr<widgets::testing::MemoryClipboard> clipboard = std::make_shared<widgets::testing::MemoryClipboard>();
  domain::NodeId first, second;
};

TEST(FontPicker, AFilteredPickEditsEveryTextAsOneUndoStep) {
  FontPage page;
  EditorWindow& w = *page.window;
  w.areas().selection_operations.set_selection({page.first, page.second});
  w.areas().pickers.open_font_picker(kRowY);
  ASSERT_TRUE(w.areas().pickers.font_picker().has_value());
  const FontPicker& picker = page.known_families();
  page.type("noto");
  ASSERT_TRUE(w.areas().pickers.font_picker().has_value());
  EXPECT_EQ(w.areas().pickers.font_picker()->picker.filter().text(), "noto");
  EXPECT_EQ(w.areas().pickers.font_picker()->picker.filtered(), (std::vector<std::size_t>{2}));

  const std::string before = page.text();
  const std::size_t entries = w.context().session.history().undo_entries().size();
  const base::Vec2 origin = w.areas().pickers.font_picker()->picker.surface().origin;
  (void)picker;
  page.click(origin + base::Vec2{40, 52 + 10});
  EXPECT_FALSE(w.areas().pickers.font_picker().has_value());
  EXPECT_EQ(page.family(page.first), "Noto Serif");
  EXPECT_EQ(page.family(page.second), "Noto Serif");
  EXPECT_EQ(w.context().session.history().undo_entries().size(), entries + 1);
  w.areas().history_steps.undo();
  EXPECT_EQ(page.text(), before);
}

TEST(FontPicker, TheTextMenuPastesIntoTheFilter) {
  FontPage page;
  EditorWindow& w = *page.window;
  w.areas().selection_operations.set_selection({page.first});
  w.areas().pickers.open_font_picker(kRowY);
  (void)page.known_families();
  page.clipboard->text = "Deja";
  const base::Vec2 origin = w.areas().pickers.font_picker()->picker.surface().origin;
  Picker::input(w, shell::events::CursorMoved{origin.x + 40, origin.y + 24});
  ASSERT_TRUE(w.areas().widgets.panel_context_menu());
  EXPECT_EQ(w.areas().widgets.text_focus(), TextFocus::FontFilter);
  w.areas().panel_controller.apply_intents({ui::Intent{ui::Intent::MenuKey{ui::KeyName::Typed, "v"}}});
  ASSERT_TRUE(w.areas().pickers.font_picker().has_value());
  EXPECT_EQ(w.areas().pickers.font_picker()->picker.filter().text(), "Deja");
  EXPECT_EQ(w.areas().pickers.font_picker()->picker.filtered(), (std::vector<std::size_t>{0}));
}

// --------------------------------------------------- the canvas context menu

namespace fx = scene_draw::testing;
namespace ev = shell::events;
namespace menu = widgets::context_menu;
using Testing = WidgetTesting;

// A 1280 × 800 window at scale 1 whose canvas points and window pixels
// coincide: the frames A (300, 300) and B (500, 300), 100 × 100 each, and a
// group G at (700, 300) holding the frame K; `with_text` adds the text
// "Type" T at (400, 550).
struct MenuWindow {
  explicit MenuWindow(bool with_text = false) {
    domain::Document document = domain::Document::untitled();
    fx::SceneFixture fixture;
    a = fixture.add(fx::at(fx::frame(100, 100), 300, 300));
    b = fixture.add(fx::at(fx::frame(100, 100), 500, 300));
    g = fixture.add(fx::at(fx::group(), 0, 0));
    k = fixture.add(fx::at(fx::frame(100, 100, {0, 1, 0, 1}), 700, 300), g);
    if (with_text) t = fixture.add(fx::at(fx::text("Type", 24), 400, 550));
    scene = fixture.scene.id();
    document.add_scene(fixture.scene);
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::set_size(*window, {1280, 800});
    window->areas().panel_controller.sync();
  }

  void send(const shell::WindowEvent& event) { Testing::input(*window, event); }
  void right_click(double x, double y) {
    send(ev::CursorMoved{x, y});
    send(ev::MouseInput{true, shell::MouseButton::right});
    send(ev::MouseInput{false, shell::MouseButton::right});
  }
  const domain::Node* node(const domain::NodeId& id) const {
    return window->context().session.document().scene(scene)->node(id);
  }
  // Picks the row of `action` of the menu shown, as its floating band does.
  void choose(menu::Action action) {
    ASSERT_TRUE(window->areas().context_menu.session().has_value());
    window->areas().panel_controller.apply_intents({ui::Intent{
        ui::Intent::ContextAction{window->areas().context_menu.session()->stamp, static_cast<std::uint8_t>(action)}}});
  }

  std::unique_ptr<EditorWindow> window;
  domain::SceneId scene;
  domain::NodeId a, b, g, k, t;
};

TEST(ContextMenu, ASecondaryPressOnAnUnselectedLayerRowSelectsThatLayerAndOpens) {
  MenuWindow w;
  w.window->areas().selection_operations.set_selection({w.a});
  w.window->areas().panel_controller.sync();
  const auto* model = w.window->bands().left_panel_model();
  ASSERT_NE(model, nullptr);
  const auto row = std::ranges::find_if(model->rows, [&](const auto& r) { return r.node == w.b; });
  ASSERT_NE(row, model->rows.end());
  const std::size_t index = static_cast<std::size_t>(row - model->rows.begin());
  const auto box = w.window->bands().left_panel().bounds(fmt::format("left-panel/row/{}", index));
  ASSERT_TRUE(box.has_value());
  const ui::Rect panel = w.window->bands().left_panel_rect();
  w.right_click(panel.x + box->x + box->width / 2, panel.y + box->y + box->height / 2);
  EXPECT_EQ(w.window->context().session.selection(), std::vector{w.b});
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  EXPECT_EQ(w.window->areas().context_menu.session()->targets, std::vector{w.b});
}

// Opening the menu takes the keyboard from the prompt field; Paste is live
// only while the copied node is still in the document, and what it pastes
// becomes the selection.
TEST(ContextMenu, PasteIsLiveWhileTheCopiedNodeIsThereAndThePastedNodeIsSelected) {
  MenuWindow w;
  const auto paste_live = [&] {
    return w.window->areas().context_menu.session()->menu.enabled[static_cast<std::size_t>(menu::Action::Paste)];
  };
  w.window->areas().agent_state.set_omnibar_focus(true);
  w.window->areas().selection_operations.set_selection({w.a});
  w.right_click(350, 350);
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  EXPECT_FALSE(w.window->areas().agent_state.composer().omnibar_focus) << "the menu took the keyboard";
  EXPECT_FALSE(paste_live()) << "nothing copied";
  w.choose(menu::Action::Copy);

  w.right_click(350, 350);
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  EXPECT_TRUE(paste_live());
  w.choose(menu::Action::Paste);
  const std::vector<domain::NodeId> pasted = w.window->context().session.selection();
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_NE(pasted.front(), w.a);
  EXPECT_NE(w.node(pasted.front()), nullptr);

  // The copied node deleted: nothing is left to paste.
  w.window->areas().context_menu.run(static_cast<std::uint8_t>(menu::Action::Delete), {w.a});
  ASSERT_EQ(w.node(w.a), nullptr);
  w.window->areas().selection_operations.set_selection({w.b});
  w.right_click(550, 350);
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  EXPECT_FALSE(paste_live());
}

// A primary click on a row that offers nothing (Paste, with nothing
// copied) leaves the menu up; its release marks it closing, and the next
// movement of the pointer takes it and its rows away.
TEST(ContextMenu, APrimaryReleaseClosesTheMenuAtTheNextMove) {
  MenuWindow w;
  w.window->areas().selection_operations.set_selection({w.a});
  w.right_click(350, 350);
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  const std::optional<ui::Rect> menu = w.window->bands().floating_rect();
  ASSERT_TRUE(menu.has_value());
  const auto paste = w.window->bands().floating().bounds(
      ui::role_id(fmt::format("menu/item/{}", static_cast<int>(menu::Action::Paste))));
  ASSERT_TRUE(paste.has_value());
  const double x = menu->x + paste->x + paste->width / 2;
  const double y = menu->y + paste->y + paste->height / 2;
  w.send(ev::CursorMoved{x, y});
  w.send(ev::MouseInput{true, shell::MouseButton::left});
  EXPECT_TRUE(w.window->areas().context_menu.session().has_value()) << "a disabled row takes the press and does nothing";
  w.send(ev::MouseInput{false, shell::MouseButton::left});
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  EXPECT_TRUE(w.window->areas().context_menu.session()->closing);
  w.send(ev::CursorMoved{x + 2, y});
  EXPECT_FALSE(w.window->areas().context_menu.session().has_value());
  EXPECT_FALSE(w.window->bands().floating_open());
  EXPECT_TRUE(w.window->context().session.history().undo_entries().empty());
}

TEST(ContextMenu, UndoWithTheMenuOpenUndoesAndTheNewRevisionClosesTheMenu) {
  MenuWindow w;
  w.window->areas().selection_operations.set_selection({w.a});
  w.window->areas().context_menu.run(static_cast<std::uint8_t>(menu::Action::Lock), {w.b});
  w.right_click(350, 350);
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  w.window->areas().commands.execute_command(protocol::Command{protocol::Command::HistoryUndo{}});
  EXPECT_FALSE(w.node(w.b)->locked);
  EXPECT_FALSE(w.window->areas().context_menu.session().has_value()) << "stale after the undo";
  EXPECT_FALSE(w.window->bands().floating_open());
}

TEST(ContextMenu, OpeningTheColourPickerClosesTheMenu) {
  MenuWindow w;
  w.window->areas().selection_operations.set_selection({w.a});
  w.right_click(350, 350);
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  w.window->areas().pickers.open_colour_picker({0, -1, 100.0F});
  ASSERT_TRUE(w.window->areas().pickers.colour_picker().has_value());
  EXPECT_FALSE(w.window->areas().context_menu.session().has_value());
  EXPECT_FALSE(w.window->bands().floating_open());
  w.window->areas().pickers.close_colour_picker();
}

// While the context menu or the colour picker is open the wheel is theirs
// wherever the pointer is: the canvas beneath neither zooms nor pans, and
// the menu stays open.
TEST(ContextMenu, TheWheelMovesNoCanvasWhileTheMenuOrTheColourPickerIsOpen) {
  const shell::WindowEvent wheels[] = {ev::MouseWheelLines{0, 2}, ev::MouseWheelLines{1, 1},
                                       ev::MouseWheelPixels{0, 40}};
  for (const bool picker : {false, true}) {
    SCOPED_TRACE(picker ? "the colour picker" : "the context menu");
    MenuWindow w;
    w.window->areas().selection_operations.set_selection({w.a});
    if (picker) {
      w.window->areas().pickers.open_colour_picker({0, -1, 100.0F});
      ASSERT_TRUE(w.window->areas().pickers.colour_picker().has_value());
    } else {
      w.right_click(350, 350);
      ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
    }
    w.send(ev::CursorMoved{620, 700});  // empty canvas, away from the menu and the picker
    const camera::Camera2d before = w.window->context().view.camera;
    for (const shell::WindowEvent& wheel : wheels) w.send(wheel);
    const camera::Camera2d& after = w.window->context().view.camera;
    EXPECT_EQ(after.zoom, before.zoom);
    EXPECT_EQ(after.center, before.center);
    if (picker) {
      EXPECT_TRUE(w.window->areas().pickers.colour_picker().has_value());
      w.window->areas().pickers.close_colour_picker();
    } else {
      EXPECT_TRUE(w.window->areas().context_menu.session().has_value());
    }
  }
}

// A text entry open on the canvas ends before the colour picker takes the
// wheel, as it does before the canvas pans or zooms: once the typing run
// has closed, the text colour's swatch opens the picker over the open
// text, and the next wheel closes the entry, the typed text kept as its
// one step.
TEST(ContextMenu, TheWheelEndsTheCanvasTextEntryBeforeTheColourPickerTakesIt) {
  using C = protocol::Command;
  MenuWindow w(true);
  Instant now = std::chrono::steady_clock::now();
  w.window->hold_clock_at(now);
  CommandRunner& commands = w.window->areas().commands;
  const auto content = [&] { return w.node(w.t)->data.get_if<domain::Text>()->content(); };
  for (const std::uint8_t count : {1, 2}) commands.execute_command(protocol::Command{C::Click{410, 560, count}});
  ASSERT_NE(w.window->areas().text_entry.entry(), nullptr);
  for (const bool down : {true, false}) commands.execute_command(protocol::Command{C::Key{"d", down}});
  now += std::chrono::milliseconds(800);
  w.window->hold_clock_at(now);
  (void)w.window->idle_pass(nullptr, now);
  ASSERT_EQ(content(), "Typed");
  ASSERT_EQ(w.window->context().session.history().undo_entries().size(), 1U) << "the pause closed the run";
  w.window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::OpenColourPicker{}}});
  ASSERT_TRUE(w.window->areas().pickers.colour_picker().has_value());
  ASSERT_NE(w.window->areas().text_entry.entry(), nullptr) << "the swatch keeps the text open";

  w.send(ev::CursorMoved{620, 700});  // empty canvas, away from the picker
  const camera::Camera2d before = w.window->context().view.camera;
  w.send(ev::MouseWheelLines{0, 2});
  EXPECT_EQ(w.window->areas().text_entry.entry(), nullptr) << "the entry ended";
  EXPECT_FALSE(w.window->areas().text_entry.open());
  EXPECT_EQ(content(), "Typed");
  EXPECT_EQ(w.window->context().session.history().undo_entries().size(), 1U);
  EXPECT_FALSE(w.window->context().session.gesture().has_value());
  EXPECT_EQ(w.window->context().view.camera.zoom, before.zoom) << "the wheel is still the picker's";
  EXPECT_TRUE(w.window->areas().pickers.colour_picker().has_value());
  w.window->areas().pickers.close_colour_picker();
}

// A theme change closes the menu with its session: the next secondary
// press on the selection opens a fresh one.
TEST(ContextMenu, AThemeChangeClosesTheMenuAndTheNextPressOpensAgain) {
  MenuWindow w;
  w.window->areas().selection_operations.set_selection({w.a});
  w.right_click(350, 350);
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  ASSERT_TRUE(w.window->bands().floating_open());
  const menu::MenuContext first = w.window->areas().context_menu.session()->stamp;
  w.window->system_theme_changed(shell::Theme::light);
  EXPECT_FALSE(w.window->areas().context_menu.session().has_value());
  EXPECT_FALSE(w.window->bands().floating_open());
  w.right_click(350, 350);
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  EXPECT_NE(w.window->areas().context_menu.session()->stamp, first);
  EXPECT_TRUE(w.window->bands().floating_open());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
