// The menus and pickers over the canvas in an in-process window fed with
// window events, where what a test holds is the way across the window's
// areas: a font pick run by the command runner as one undo step, the text
// menu's paste into the font picker's filter; the context menu opened from
// a layer row, its Paste live while the copied node is there, its rows'
// primary press, an undo and the colour picker closing it, the wheel kept
// from the canvas while it or the colour picker is open, and a theme
// change; and on lavapipe, the colour picker drawn beside the inspector,
// its drags through the control road as one undo step (aborted when the
// selection moves), the wheel over its swatches and their tooltip, the
// inspector's rows and intents that open it, the pen's path that keeps it
// shut, the image fill through a real image worker over a real project
// folder (a stale one dropped), and the rows whose paint lives outside a
// fill or stroke list.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "application/raster/pure_png_decoder.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/editor_areas.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/input/testing/menu_document.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/picker/font_picker_session.hpp"
#include "editor/picker/testing/picker_pages.hpp"
#include "editor/testing/image_testing.hpp"
#include "editor/testing/page_window.hpp"
#include "editor/testing/picker_testing.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/testing/widget_testing.hpp"
#include "editor/testing/window_gpu_test.hpp"
#include "editor/testing/window_testing.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "renderer/canvas/widgets/colour/colour_values.hpp"
#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/log_capture.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using Picker = PickerTesting;
using widgets::font::FontPicker;

// ------------------------------------------------------------ the font picker

constexpr float kRowY = 120.0F;

// A page with frame "A" and two texts, the window 900 × 700 points.
struct FontPage : testing::PageWindow {
  FontPage() : PageWindow(1) {
    domain::Scene& scene = *staged_document(window->context().session).scene_mut(scenes.front());
    first = add_text_in(scene, "Inter");
    second = add_text_in(scene, "Inter");
    Picker::set_size(*window, {900, 700}, 1.0);
    window->areas().widgets.set_clipboard(clipboard);
  }
  [[nodiscard]] std::string family(const domain::NodeId& id) const {
    return node(id).data.get_if<domain::Text>()->spans.front().style.family;
  }
  // The open picker over a catalogue of known families instead of the
  // machine's.
  const FontPicker& known_families() {
    return put_known_families(window->areas().pickers, {"DejaVu Sans", "Inter", "Noto Serif"}, {900, 700}, clipboard);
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

namespace ev = shell::events;
namespace menu = widgets::context_menu;
using Testing = WidgetTesting;

// A 1280 × 800 window at scale 1 whose canvas points and window pixels
// coincide: the frames A (300, 300) and B (500, 300), 100 × 100 each, and a
// group G at (700, 300) holding the frame K; `with_text` adds the text
// "Type" T at (400, 550).
struct MenuWindow : MenuNodes {
  explicit MenuWindow(bool with_text = false) {
    window = EditorWindow::create(WindowConfig{}, menu_document(*this, with_text));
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

// ---------------------------------------------------- the colour picker (GPU)
// Its own names (its inspector row sits higher than the font picker's).
namespace paints {

using Images = ImageTesting;
namespace role = widgets::colour::role;
namespace lt = domain::layout::testing;

constexpr std::uint32_t kWidth = 900;
constexpr std::uint32_t kHeight = 700;
constexpr float kRowY = 100.0F;

domain::Paint solid(domain::Rgba colour) { return domain::Paint{domain::Paint::Solid{colour, true}}; }

class ColourPickerWindow : public WindowGpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    CardPage page;
    domain::Document document = card_page(page);
    card_ = page.card;
    other_ = page.other;
    scene_ = page.scene;
    open_window(std::move(document), kWidth, kHeight);
    if (HasFatalFailure()) return;
    Picker::set_size(*window, {kWidth, kHeight}, 1.0);
    window->areas().selection_operations.set_selection({card_});
  }

  const std::vector<domain::Paint>& fill() const {
    return window->context().session.document().scene(scene_)->node(card_)->data.get_if<domain::Frame>()->fill;
  }
  const widgets::colour::ColourPicker& picker() { return window->areas().pickers.colour_picker()->picker; }

  // The pointer at `role`'s region, `dx`, `dy` points into it.
  void move_to(std::string_view region, float dx, float dy) {
    const widgets::colour::RegionRect r = picker().region_rect(region);
    const base::Vec2 origin = picker().surface().origin;
    Picker::input(*window, shell::events::CursorMoved{origin.x + r.x + dx, origin.y + r.y + dy});
  }
  void button(bool pressed) { Picker::input(*window, shell::events::MouseInput{pressed, shell::MouseButton::left}); }

  domain::SceneId scene_;
  domain::NodeId card_;
  domain::NodeId other_;
};

TEST_F(ColourPickerWindow, AFillRowOpensThePickerBesideTheInspectorAndAFieldDragIsOneUndoStep) {
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().paint(), fill()[0]);
  // Left of the inspector's swatch (it would cross the right edge), below the row.
  EXPECT_EQ(picker().surface().origin, (base::Vec2{900.0F - 280.0F + 16.0F - 320.0F, kRowY + 28.0F}));

  // The panel is drawn over the panels: the field's top right is the pure hue (red for white).
  CanvasFrame::FrameResult drawn;
  window->areas().canvas_frame.render_timed(drawn, capture);
  ASSERT_TRUE(drawn.has_value()) << drawn.error().message();
  auto pixels = read_back_texture(device(), queue(), *capture);
  ASSERT_TRUE(pixels.has_value()) << pixels.error().message();
  const widgets::colour::RegionRect field = picker().region_rect(role::saturation_value);
  const base::Vec2 origin = picker().surface().origin;
  const renderer::testing::Rgba corner = renderer::testing::pixel_at(
      *pixels, kWidth, static_cast<std::uint32_t>(origin.x + field.x + field.width - 4),
      static_cast<std::uint32_t>(origin.y + field.y + 3));
  EXPECT_GT(corner.r, 200);
  EXPECT_LT(corner.g, 60);
  EXPECT_LT(corner.b, 60);

  const std::size_t steps = window->context().session.history().undo_entries().size();
  move_to(role::saturation_value, 250, 150);
  button(true);
  ASSERT_TRUE(window->context().session.gesture().has_value());
  move_to(role::saturation_value, 280, 170);
  button(false);
  EXPECT_FALSE(window->context().session.gesture().has_value());
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value()) << "the picker stays open after its own step";
  const auto* dragged = std::get_if<domain::Paint::Solid>(&fill()[0].kind);
  ASSERT_NE(dragged, nullptr);
  EXPECT_EQ(fill()[0], picker().paint());
  EXPECT_LT(dragged->color.green, 0.5F) << "saturated and darker than white";
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  ASSERT_TRUE(window->areas().history_steps.apply_undo().has_value());
  EXPECT_EQ(fill()[0], solid({1, 1, 1, 1}));
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value()) << "the undo moved the document from under it";

  // Selecting another node mid-drag aborts the drag and closes the picker.
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  move_to(role::saturation_value, 250, 150);
  button(true);
  ASSERT_TRUE(window->context().session.gesture().has_value());
  EXPECT_NE(fill()[0], solid({1, 1, 1, 1}));
  window->areas().selection_operations.set_selection({other_});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  EXPECT_FALSE(window->context().session.gesture().has_value());
  EXPECT_EQ(fill()[0], solid({1, 1, 1, 1}));
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps);
}

// With twenty colour styles the swatches hold three rows, two in view: the
// wheel over them brings the third up, and the swatch under the resting
// pointer is named by the control tooltip.
TEST_F(ColourPickerWindow, TheWheelScrollsTheSwatchesAndTheOneUnderThePointerIsNamed) {
  for (int i = 0; i < 20; ++i) {
    const std::string name = i == 19 ? "Newest" : fmt::format("Tone {}", i);
    // Ids made apart keep the table in the order made.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(window->context().session.apply_command(domain::command::Command{domain::command::InsertStyle{
        domain::Style{domain::StyleId::fresh(), name, domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({0, 1, 0, 1})}}}}},
        SessionLocks{}).has_value());
  }
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  ASSERT_EQ(picker().styles().size(), 20u);
  move_to(role::styles, 32.0F + 12.0F, 24.0F + 12.0F);
  Picker::input(*window, shell::events::MouseWheelLines{0.0F, -2.0F});
  EXPECT_EQ(picker().styles_offset(), 40.0F) << "two lines down, held at the third row";
  move_to(role::styles, 32.0F + 12.0F, 24.0F + 12.0F);
  const std::optional<ui::Target> target = window->areas().tooltips.target();
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->text, "Newest");
  EXPECT_TRUE(window->areas().tooltips.due_ms().has_value() || window->areas().tooltips.state().showing())
      << "the tooltip is on its way";
}

TEST_F(ColourPickerWindow, RowsThatSomeSelectedNodeLacksOpenNothingAndPaintRowIntentsOpenIt) {
  window->areas().selection_operations.set_selection({card_, other_});
  window->areas().pickers.open_colour_picker({1, -1, kRowY});  // the second node has one fill
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  window->areas().pickers.open_colour_picker({0, 0, kRowY});  // neither has a stroke
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  // The inspector's paint rows open it through their intent: the fill list,
  // or stroke `owner`.
  window->areas().panel_controller.apply_intents({ui::Intent::EditPaint{1, 0, 0}});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  window->areas().panel_controller.apply_intents({ui::Intent::EditPaint{0, 0, 0}});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().slot(), -1);
  EXPECT_EQ(picker().paint(), fill()[0]);
}

// While the pen draws a path nothing opens; once Escape drops the path
// the same row opens the picker.
TEST_F(ColourPickerWindow, NothingOpensWhileThePenDrawsAPath) {
  window->areas().commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Pen}});
  Picker::input(*window, shell::events::CursorMoved{450, 350});
  button(true);
  button(false);
  ASSERT_TRUE(window->areas().tools.create().drag().has_value()) << "the pen holds its first point";
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  Picker::input(*window, shell::events::KeyboardInput{shell::NamedKey::escape, std::nullopt, true, false, 0});
  Picker::input(*window, shell::events::KeyboardInput{shell::NamedKey::escape, std::nullopt, false, false, 0});
  ASSERT_FALSE(window->areas().tools.create().drag().has_value());
  window->areas().selection_operations.set_selection({card_});
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  EXPECT_TRUE(window->areas().pickers.colour_picker().has_value());
}

TEST_F(ColourPickerWindow, TheImageFillArrivesFromTheImageWorkerAndAStaleOneIsDropped) {
  testing::TestFolder folder;
  testing::PostedEvents events;
  const std::filesystem::path project = folder.path() / "project";
  std::filesystem::create_directories(project);
  application::raster::testing::PngSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.samples.assign(3 * 2 * 4, 180);
  const auto bytes = application::raster::testing::write_png(spec);
  std::ofstream(project / "photo.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  auto store = infrastructure::storage::ScopedPackageStore::open({project});
  ASSERT_TRUE(store.has_value()) << store.error().message();
  window->set_document_store(*store);
  auto worker = ImageWorker::start([proxy = events.proxy(), store = *store](WorkerInbox<ImageJob> inbox) {
    image_worker_body(std::move(inbox), proxy, store, nullptr, std::make_shared<testing::PureDecoder>());
  });
  ASSERT_TRUE(worker.has_value()) << worker.error();
  window->areas().work.put_worker(std::move(*worker));
  auto workspace = infrastructure::storage::TemporaryAssetWorkspace::create(folder.path());
  ASSERT_TRUE(workspace.has_value());
  Images::begin_workspace_creation(*window);
  window->areas().image_imports.handle_image_event(image_assets::WorkspaceOutcome{
      image_project_context(window->context().session.operation_context()), 1, *workspace});
  ASSERT_TRUE(window->areas().images.assets().has_value());
  Picker::set_proxy(*window, events.proxy());
  const std::string photo = (project / "photo.png").string();
  // The worker's next result (panel answers posted meanwhile are skipped).
  const auto deliver = [&] {
    for (;;) {
      auto event = events.next();
      ASSERT_TRUE(event.has_value());
      if (auto* image = std::get_if<ImageEvent>(&*event)) return window->areas().image_imports.handle_image_event(std::move(image->outcome));
    }
  };
  // Opens the picker on the image paint and presses its image button.
  const auto choose = [&]() -> std::uint64_t {
    window->areas().pickers.open_colour_picker({1, -1, kRowY});
    if (!window->areas().pickers.colour_picker()) return 0;
    move_to(role::choose_image, 10, 10);
    button(true);
    button(false);
    if (!window->areas().pickers.colour_picker() || !window->areas().pickers.colour_picker()->awaiting_image) return 0;
    return *window->areas().pickers.colour_picker()->awaiting_image;
  };

  // A fill whose selection moved on before the image arrived is dropped.
  const std::uint64_t first = choose();
  ASSERT_NE(first, 0U);
  EXPECT_TRUE(Picker::chooser(*window).has_value()) << "the approved-root panel is up";
  window->areas().image_imports.handle_image_file_chosen({photo, first});
  ASSERT_TRUE(window->areas().pickers.image_fill().has_value());
  window->areas().selection_operations.set_selection({other_});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());
  const std::uint64_t revision = window->context().session.revision();
  deliver();
  EXPECT_FALSE(window->areas().pickers.image_fill().has_value());
  EXPECT_EQ(window->context().session.revision(), revision);
  EXPECT_EQ(fill()[1], domain::Paint{domain::Paint::Image{}});

  window->areas().selection_operations.set_selection({card_});
  const std::uint64_t second = choose();
  ASSERT_GT(second, first);
  window->areas().image_imports.handle_image_file_chosen({photo, first});  // the older panel's answer
  EXPECT_FALSE(window->areas().pickers.image_fill().has_value());
  const std::size_t steps = window->context().session.history().undo_entries().size();
  window->areas().image_imports.handle_image_file_chosen({photo, second});
  ASSERT_TRUE(window->areas().pickers.image_fill().has_value());
  deliver();
  const auto* image = std::get_if<domain::Paint::Image>(&fill()[1].kind);
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->asset.has_value());
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(
      window->areas().images.assets()->status(*image->asset).kind));
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().paint(), fill()[1]);
  EXPECT_FALSE(window->areas().pickers.colour_picker()->awaiting_image.has_value());
}

// Shadow colours, the prototype background and text colours: the rows whose
// paint lives outside a fill or stroke list.
class PickerSlotsWindow : public WindowGpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = lt::empty_scene();
    using E = domain::Effect;
    domain::Node a = lt::make_node(domain::NodeData{domain::Frame::with_size(60, 60)}, -200, -50);
    a.effects = {E{E::DropShadow{{0, 2}, 3, 0, {1, 0, 0, 1}, true}}, E{E::LayerBlur{6, true}}};
    domain::Node b = lt::make_node(domain::NodeData{domain::Frame::with_size(60, 60)}, -100, -50);
    b.effects = {E{E::InnerShadow{{1, 1}, 2, 0, {0, 0, 1, 1}, true}}, E{E::DropShadow{}}};
    a_ = lt::add(scene, scene.root(), std::move(a));
    b_ = lt::add(scene, scene.root(), std::move(b));
    domain::TextSpan span;
    span.text = "Hi";
    span.style.family = "Inter";
    span.style.size = 16;
    span.style.color = {0, 0.5F, 0, 1};
    text_ = lt::add(scene, scene.root(), lt::make_node(domain::NodeData{domain::Text::styled(span)}, 0, 100));
    span.style.color = {1, 1, 0, 1};
    other_text_ = lt::add(scene, scene.root(), lt::make_node(domain::NodeData{domain::Text::styled(span)}, 0, 150));
    // A frame whose fill comes from the colour style "Brand".
    const domain::Style brand{domain::StyleId::fresh(), "Brand",
                              domain::StyleValue{domain::StyleValue::Color{domain::Paint::one(kBrand)}}};
    brand_ = brand.id;
    domain::Frame branded = domain::Frame::with_size(60, 60);
    branded.fill = domain::Paint::one(kBrand);
    domain::Node styled = lt::make_node(domain::NodeData{branded}, 100, -50);
    (void)styled.styles.set(domain::StyleKind::Color, brand.id);
    styled_ = lt::add(scene, scene.root(), std::move(styled));
    scene_ = document.add_scene(std::move(scene));
    EXPECT_TRUE(document.insert_style(brand).has_value());
    open_window(std::move(document), kWidth, kHeight);
    if (HasFatalFailure()) return;
    Picker::set_size(*window, {kWidth, kHeight}, 1.0);
  }

  const domain::Node& node(const domain::NodeId& id) const {
    return *window->context().session.document().scene(scene_)->node(id);
  }
  const widgets::colour::ColourPicker& picker() { return window->areas().pickers.colour_picker()->picker; }
  // A drag across the picker's saturation field: press, move, release.
  void drag_field() {
    const widgets::colour::RegionRect r = picker().region_rect(role::saturation_value);
    const base::Vec2 origin = picker().surface().origin;
    Picker::input(*window, shell::events::CursorMoved{origin.x + r.x + 250, origin.y + r.y + 150});
    Picker::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
    Picker::input(*window, shell::events::CursorMoved{origin.x + r.x + 280, origin.y + r.y + 170});
    Picker::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
  }
  static std::optional<domain::Rgba> shadow_colour(const domain::Effect& effect) {
    if (const auto* drop = std::get_if<domain::Effect::DropShadow>(&effect.kind)) return drop->color;
    if (const auto* inner = std::get_if<domain::Effect::InnerShadow>(&effect.kind)) return inner->color;
    return std::nullopt;
  }

  static constexpr domain::Rgba kBrand{0.1F, 0.2F, 0.3F, 1.0F};
  domain::SceneId scene_;
  domain::NodeId a_, b_, text_, other_text_, styled_;
  domain::StyleId brand_;
};

TEST_F(PickerSlotsWindow, ADragOnAStyledFillDetachesTheStyleAsEveryInspectorEditDoesInOneStep) {
  // The picker's paints take the inspector's road: the node lets go of the
  // style and keeps the dragged colour; the style itself stays as it was.
  window->areas().selection_operations.set_selection({styled_});
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().bound_style(), brand_);
  const std::size_t steps = window->context().session.history().undo_entries().size();
  drag_field();
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_FALSE(node(styled_).styles.get(domain::StyleKind::Color).has_value());
  ASSERT_EQ(node(styled_).data.get_if<domain::Frame>()->fill.size(), 1u);
  EXPECT_EQ(node(styled_).data.get_if<domain::Frame>()->fill[0], picker().paint());
  EXPECT_NE(picker().paint(), domain::Paint::one(kBrand).front());
  const domain::Style* style = window->context().session.document().styles().find(brand_);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(std::get<domain::StyleValue::Color>(style->value.kind).paints, domain::Paint::one(kBrand));
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  ASSERT_TRUE(window->areas().history_steps.apply_undo().has_value());
  EXPECT_EQ(node(styled_).styles.get(domain::StyleKind::Color), brand_) << "the undo links the style again";
}

TEST_F(PickerSlotsWindow, AShadowColourDragRecoloursThatShadowOnEverySelectedNodeAsOneUndoStep) {
  window->areas().selection_operations.set_selection({a_, b_});
  // Effect 1 is a blur on one node: no colour to edit.
  window->areas().pickers.open_colour_picker({1, -2, kRowY});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value());

  // The effect row's colour chip opens it on effect 0, a shadow on both.
  window->areas().panel_controller.apply_intents({ui::Intent::EditEffect{3, 0.0F, 0}});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().paint(), solid({1, 0, 0, 1})) << "the first node's shadow colour";
  EXPECT_TRUE(picker().styles().empty());
  const std::vector<domain::Effect> before_a = node(a_).effects;
  const std::vector<domain::Effect> before_b = node(b_).effects;
  const std::size_t steps = window->context().session.history().undo_entries().size();
  drag_field();
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  const auto* shown = std::get_if<domain::Paint::Solid>(&picker().paint().kind);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shadow_colour(node(a_).effects[0]), shown->color);
  EXPECT_EQ(shadow_colour(node(b_).effects[0]), shown->color);
  EXPECT_TRUE(std::holds_alternative<domain::Effect::InnerShadow>(node(b_).effects[0].kind)) << "kinds stay";
  EXPECT_EQ(node(a_).effects[1], before_a[1]) << "other effects stay";
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  ASSERT_TRUE(window->areas().history_steps.apply_undo().has_value());
  EXPECT_EQ(node(a_).effects, before_a);
  EXPECT_EQ(node(b_).effects, before_b);
}

TEST_F(PickerSlotsWindow, ThePrototypeBackgroundStartsFromTheCanvasColourAndADragSetsIt) {
  window->areas().selection_operations.set_selection({});
  window->areas().panel_controller.apply_intents({ui::Intent::OpenBackgroundPicker{}});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  // No background yet: the light palette's canvas colour, F0F0F0.
  EXPECT_EQ(picker().paint(), solid(widgets::colour::parse_hex("F0F0F0").value()));
  const std::size_t steps = window->context().session.history().undo_entries().size();
  drag_field();
  const auto* shown = std::get_if<domain::Paint::Solid>(&picker().paint().kind);
  ASSERT_NE(shown, nullptr);
  const std::optional<domain::Background>& background =
      window->context().session.document().scene(scene_)->prototype_device().background;
  ASSERT_TRUE(background.has_value());
  ASSERT_TRUE(std::holds_alternative<domain::Background::Color>(background->kind));
  EXPECT_EQ(std::get<domain::Background::Color>(background->kind).color, shown->color);
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  ASSERT_TRUE(window->areas().history_steps.apply_undo().has_value());
  EXPECT_FALSE(window->context().session.document().scene(scene_)->prototype_device().background.has_value());
}

TEST_F(PickerSlotsWindow, TextNodesOpenTheirFirstSpanColourAndADragRecoloursTheirSpans) {
  window->areas().selection_operations.set_selection({text_, a_});
  window->areas().pickers.open_colour_picker({0, -1, kRowY});
  EXPECT_FALSE(window->areas().pickers.colour_picker().has_value()) << "a frame without fills beside a text";
  window->areas().selection_operations.set_selection({text_, other_text_});
  window->areas().panel_controller.apply_intents({ui::Intent::OpenColourPicker{}});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  EXPECT_EQ(picker().paint(), solid({0, 0.5F, 0, 1}));
  drag_field();
  const auto* shown = std::get_if<domain::Paint::Solid>(&picker().paint().kind);
  ASSERT_NE(shown, nullptr);
  for (const domain::NodeId& id : {text_, other_text_}) {
    EXPECT_EQ(node(id).data.get_if<domain::Text>()->spans.front().style.color, shown->color);
  }
}

TEST_F(PickerSlotsWindow, AnEffectKindChoiceAndAStrokeRowsEyeEditEverySelectedNode) {
  window->areas().selection_operations.set_selection({a_});
  const std::size_t steps = window->context().session.history().undo_entries().size();
  // The layer blur of radius 6 becomes a drop shadow.
  window->areas().panel_controller.apply_intents({ui::Intent::EditEffect{0, 0.0F, 1}});
  const auto* shadow = std::get_if<domain::Effect::DropShadow>(&node(a_).effects[1].kind);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->offset, (base::Vec2{0, 4}));
  EXPECT_EQ(shadow->blur, 6.0F);
  EXPECT_EQ(shadow->spread, 0.0F);
  EXPECT_EQ(shadow->color, (domain::Rgba{0, 0, 0, 0.25F}));
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  // A drop shadow made inner keeps its fields; back to a blur, its blur is the radius.
  window->areas().panel_controller.apply_intents({ui::Intent::EditEffect{0, 1.0F, 0}});
  const auto* inner = std::get_if<domain::Effect::InnerShadow>(&node(a_).effects[0].kind);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->color, (domain::Rgba{1, 0, 0, 1}));
  EXPECT_EQ(inner->offset, (base::Vec2{0, 2}));
  window->areas().panel_controller.apply_intents({ui::Intent::EditEffect{0, 3.0F, 0}});
  EXPECT_EQ(node(a_).effects[0], (domain::Effect{domain::Effect::BackgroundBlur{3, true}}));
  EXPECT_FALSE(window->areas().panel_controller.effect_row_edit(0, 4, domain::Rgba{1, 1, 1, 1}).has_value()) << "a blur has no colour";

  // Strokes: the eye of stroke 1 needs stroke 1 on every selected node.
  using domain::Stroke;
  domain::Stroke red;
  red.paints = {solid({1, 0, 0, 1}), solid({0, 1, 0, 1})};
  domain::Stroke blue;
  blue.paints = {solid({0, 0, 1, 1})};
  ASSERT_TRUE(window->areas().edit_verbs.apply_edit(protocol::Edit{protocol::Edit::Strokes{a_, {red, blue}}}).has_value());
  ASSERT_TRUE(window->areas().edit_verbs.apply_edit(protocol::Edit{protocol::Edit::Strokes{b_, {red}}}).has_value());
  window->areas().selection_operations.set_selection({a_, b_});
  const std::size_t before = window->context().session.history().undo_entries().size();
  using ui::PaintListAction;
  window->areas().panel_controller.apply_intents({ui::Intent::EditPaintList{1, PaintListAction::SetEnabled, false, 0.0F, 1, 0}});
  EXPECT_EQ(window->context().session.history().undo_entries().size(), before) << "the second node has one stroke";
  window->areas().panel_controller.apply_intents({ui::Intent::EditPaintList{1, PaintListAction::SetEnabled, false, 0.0F, 0, 0}});
  EXPECT_EQ(window->context().session.history().undo_entries().size(), before + 1);
  for (const domain::NodeId& id : {a_, b_}) {
    for (const domain::Paint& paint : node(id).data.get_if<domain::Frame>()->strokes[0].paints) {
      EXPECT_FALSE(paint.enabled()) << "every paint of the stroke is hidden";
    }
  }
  EXPECT_TRUE(node(a_).data.get_if<domain::Frame>()->strokes[1].paints[0].enabled());
}

}  // namespace paints

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
