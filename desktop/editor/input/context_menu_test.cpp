// The canvas context menu in an in-process window fed with window events:
// where a secondary press opens it and for which nodes, which actions it
// offers, and each chosen action as one undo step (a refusal rolling the
// whole action back).

#include <algorithm>
#include <chrono>
#include <set>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/editor_areas.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/context/list_helpers.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/testing/widget_testing.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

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

TEST(ContextMenu, ASecondaryPressOnTheSelectionOpensItThereAndEmptyCanvasOpensNothing) {
  MenuWindow w;
  w.window->areas().selection_operations.set_selection({w.a});
  w.right_click(650, 650);
  EXPECT_FALSE(w.window->areas().context_menu.session().has_value()) << "empty canvas";

  w.right_click(350, 350);
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  const ContextMenuSession& session = *w.window->areas().context_menu.session();
  EXPECT_EQ(session.targets, std::vector{w.a});
  EXPECT_EQ(session.menu.surface.origin, (base::Vec2{350, 350}));
  ASSERT_TRUE(w.window->bands().floating_rect().has_value());
  const ui::Rect shown = *w.window->bands().floating_rect();
  EXPECT_EQ((base::Vec2{shown.x, shown.y}), session.menu.surface.origin) << "the rows lie where the menu model put them";
  EXPECT_EQ(shown.width, menu::menu_width);
  EXPECT_EQ(shown.height, menu::menu_height);

  // Another secondary press goes to the open menu: outside it, it closes.
  w.right_click(900, 700);
  EXPECT_FALSE(w.window->areas().context_menu.session().has_value());
  EXPECT_FALSE(w.window->bands().floating_open());
}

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

TEST(ContextMenu, TheActionsOnOfferFollowTheTargets) {
  MenuWindow w;
  const domain::Scene& scene = *w.window->context().session.document().scene(w.scene);
  struct Case {
    const char* name;
    std::vector<domain::NodeId> targets;
    bool copy, group, ungroup;
  };
  const std::vector<Case> cases = {
      {"one frame", {w.a}, true, false, false},
      {"two siblings", {w.a, w.b}, false, true, false},
      {"different parents", {w.a, w.k}, false, false, false},
      {"one group", {w.g}, true, false, true},
      {"a group and a frame", {w.g, w.a}, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const menu::Enabled enabled = context_menu_enabled(scene, c.targets, false);
    EXPECT_EQ(enabled[0], c.copy);
    EXPECT_FALSE(enabled[1]) << "nothing copied";
    EXPECT_EQ(enabled[4], c.group);
    EXPECT_EQ(enabled[5], c.ungroup);
    for (std::size_t always : {2U, 3U, 6U, 7U, 8U, 9U, 10U, 11U}) EXPECT_TRUE(enabled[always]) << always;
  }
  EXPECT_TRUE(context_menu_enabled(scene, {w.a}, true)[1]);
}

TEST(ContextMenu, AGroupAndItsChildSelectedAreOneTargetAndDeleteErasesTheGroupOnce) {
  MenuWindow w;
  w.window->areas().selection_operations.set_selection({w.k, w.g});
  w.right_click(750, 350);
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  EXPECT_EQ(w.window->areas().context_menu.session()->targets, std::vector{w.g});
  const std::size_t steps = w.window->context().session.history().undo_entries().size();
  w.choose(menu::Action::Delete);
  EXPECT_EQ(w.node(w.g), nullptr);
  EXPECT_EQ(w.node(w.k), nullptr);
  EXPECT_NE(w.node(w.a), nullptr);
  EXPECT_EQ(w.window->context().session.history().undo_entries().size(), steps + 1) << "one undo step";
  EXPECT_FALSE(w.window->areas().context_menu.session().has_value());
  EXPECT_FALSE(w.window->bands().floating_open());
}

TEST(ContextMenu, ARefusedEditRollsTheWholeActionBackAndSkipsTheRest) {
  MenuWindow w;
  renderer::testing::LogCapture log;
  // The group's erase takes its child with it, so the child's erase is
  // refused; the frame after it is never tried.
  w.window->areas().context_menu.run(static_cast<std::uint8_t>(menu::Action::Delete), {w.a, w.k, w.g});
  EXPECT_NE(w.node(w.g), nullptr) << "the first erase is rolled back";
  EXPECT_NE(w.node(w.k), nullptr);
  EXPECT_NE(w.node(w.a), nullptr);
  EXPECT_TRUE(w.window->context().session.history().undo_entries().empty());
  EXPECT_FALSE(w.window->context().session.gesture().has_value());
  EXPECT_EQ(log.count("context menu operation refused"), 1);
}

TEST(ContextMenu, DuplicateSelectsTheCopiesAndLockAndHideSetRatherThanToggle) {
  MenuWindow w;
  w.window->areas().selection_operations.set_selection({w.a, w.b});
  w.right_click(350, 350);
  w.choose(menu::Action::Duplicate);
  const std::vector<domain::NodeId> copies = w.window->context().session.selection();
  ASSERT_EQ(copies.size(), 2U);
  EXPECT_TRUE(std::ranges::none_of(copies, [&](const auto& id) { return id == w.a || id == w.b; }));
  EXPECT_EQ(w.window->context().session.history().undo_entries().size(), 1U);

  // Locked and hidden twice over: still locked, still hidden.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    w.window->areas().context_menu.run(static_cast<std::uint8_t>(menu::Action::Lock), {w.a});
    w.window->areas().context_menu.run(static_cast<std::uint8_t>(menu::Action::Hide), {w.a});
    EXPECT_TRUE(w.node(w.a)->locked);
    EXPECT_FALSE(w.node(w.a)->visible);
  }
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

TEST(ContextMenu, ARowOfAnotherMenuChangesNothing) {
  MenuWindow w;
  w.window->areas().selection_operations.set_selection({w.a});
  w.right_click(350, 350);
  ASSERT_TRUE(w.window->areas().context_menu.session().has_value());
  menu::MenuContext other = w.window->areas().context_menu.session()->stamp;
  other[0] ^= 1;
  w.window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::ContextAction{other, 11}}});
  EXPECT_TRUE(w.node(w.a)->visible);
  EXPECT_TRUE(w.window->context().session.history().undo_entries().empty());
}

TEST(WithoutSelectedAncestors, KeepsOnlyTheTopmostSelectedNodes) {
  MenuWindow w;
  const domain::Scene& scene = *w.window->context().session.document().scene(w.scene);
  const std::vector<domain::NodeId> ids{w.k, w.a, w.g};
  const std::set<domain::NodeId> selected(ids.begin(), ids.end());
  EXPECT_EQ(without_selected_ancestors(ids, selected, scene), (std::vector{w.a, w.g}));
  EXPECT_EQ(without_selected_ancestors(ids, {}, scene), ids);
}

// The menu without a window: what each chosen action asks of its host, the
// targets taken in the scene's order whatever order they came in.
class MenuHost final : public ControlRequests,
                       public ContextMenuFields,
                       public ProtocolEdits,
                       public CommandExecutor,
                       public PanelRequestsStub,
                       public SelectionChangesStub,
                       public KeyboardFocus {
 public:
  std::vector<std::string> calls;
  std::vector<protocol::Edit> edits;
  // The edit (by its place) the document refuses.
  std::optional<std::size_t> refuse;

  bool prepare_context_menu() override { return true; }
  void set_selection(std::vector<domain::NodeId> nodes) override {
    calls.push_back(fmt::format("select {}", nodes.size()));
  }
  bool menu_selectable(const domain::NodeId&) const override { return true; }
  bool menu_can_paste() const override { return false; }
  void menu_leave_fields() override {}
  void restore_keyboard_focus() override {}
  void focus_omnibar() override {}
  protocol::Reply unbound_key(const shell::LogicalKey&) override { return protocol::Reply::refused("unbound"); }
  void reorder_selection(std::uint8_t direction) override { calls.push_back(fmt::format("reorder {}", direction)); }
  std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override {
    calls.push_back(edit.verb());
    edits.push_back(std::move(edit));
    if (refuse == edits.size() - 1) return protocol::Reply{protocol::Reply::Refused{"no"}};
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  protocol::Reply control(const protocol::Request&) override {
    calls.emplace_back("begin");
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  void execute_command(protocol::Command command) override {
    calls.emplace_back(std::holds_alternative<protocol::Command::CommitGesture>(command.value) ? "commit" : "abort");
  }
};

TEST(ContextMenu, EachActionAsksItsHostForItsEditsInOneGestureInTheScenesOrder) {
  fx::SceneFixture fixture;
  const domain::NodeId a = fixture.add(fx::at(fx::frame(100, 100), 0, 0));
  const domain::NodeId b = fixture.add(fx::at(fx::frame(100, 100), 200, 0));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  MenuHost host;
  ContextFixture parts(std::move(document));
  parts.session.put_open_scene(fixture.scene.id());
  Bands bands;
  CanvasContextMenu menu(parts.context, bands, host, host, host, host, host, host, host);

  const struct {
    menu::Action action;
    std::optional<std::size_t> refuse;
    std::vector<std::string> calls;
  } cases[] = {
      {menu::Action::Front, {}, {"reorder 2"}},
      {menu::Action::Forward, {}, {"reorder 0"}},
      {menu::Action::Backward, {}, {"reorder 1"}},
      {menu::Action::Back, {}, {"reorder 3"}},
      {menu::Action::Copy, {}, {"copy"}},
      {menu::Action::Group, {}, {"begin", "group", "commit"}},
      {menu::Action::Delete, {}, {"begin", "erase", "erase", "commit"}},
      {menu::Action::Hide, {}, {"begin", "visible", "visible", "commit"}},
      {menu::Action::Delete, 0, {"begin", "erase", "abort"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    host.calls.clear();
    host.edits.clear();
    host.refuse = c.refuse;
    menu.run(static_cast<std::uint8_t>(c.action), {b, a});
    EXPECT_EQ(host.calls, c.calls);
    if (c.action == menu::Action::Copy) {
      ASSERT_EQ(host.edits.size(), 1U);
      EXPECT_EQ(host.edits[0], protocol::Edit{protocol::Edit::Copy{a}}) << "the first in the scene's order";
    }
    if (c.action == menu::Action::Delete && !c.refuse) {
      EXPECT_EQ(host.edits,
                (std::vector{protocol::Edit{protocol::Edit::Erase{a}}, protocol::Edit{protocol::Edit::Erase{b}}}));
    }
  }
  EXPECT_FALSE(menu.session().has_value()) << "running an action opens nothing";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
