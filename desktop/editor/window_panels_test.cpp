// The panels across the window's areas, on the editor window (no native
// window; the frames on lavapipe): typed keys and shortcuts around a clicked
// row, a row drag given up as another scene opens, the panels' edits reaching
// the document as one undo step that undo gives back byte for byte, the
// layer rows' event, the pickers the paint rows open,
// tooltips from the panel controls, menus closing as the pointer leaves the
// window or the left panel hides, the project menu's entries and their
// refusals, the library and project picks the band upkeep takes each frame,
// the approved-root sheet over the editor, component tiles dragged onto the
// canvas, the style and shape rows, and an editor frame drawing the panels
// with their regions in the capture report. What the panel controller decides
// alone is tested on it (`bands/bands_test.cpp`, `bands/panel_intents_test.cpp`).

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "domain/prototype/device_catalogue.hpp"
#include "editor/bands/testing/page_and_card.hpp"
#include "editor/bands/testing/three_frames.hpp"
#include "editor/editor_areas.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/testing/window_gpu_test.hpp"
#include "editor/testing/window_testing.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {

// Lets these tests reach window internals under one name. `input` sends an event through the
// window's own routing, so the panels may take it before the canvas does. `cursor` sets the canvas
// input's position directly and routes nothing, which suits hover checks but does not stand in for
// a real pointer move.
struct BandTesting {
  static void size(EditorWindow& w, std::uint32_t width, std::uint32_t height, double scale) {
    // Width and height are physical pixels and `scale` turns them into window points: 2400 by 1600
    // at scale 2 gives the same 1200 by 800 points as scale 1 does. Panel rectangles are in
    // points, so a test that changes the scale must multiply its cursor positions by it.
    size_window(w, width, height, scale);
  }
  static void cursor(EditorWindow& w, double x, double y) { w.areas().canvas_input.move_cursor({x, y}); }
  static void install(EditorWindow& w, Gpu gpu) { w.install_gpu(std::make_unique<Gpu>(std::move(gpu))); }
  static void view(EditorWindow& w, const camera::Camera2d& view) { w.context().view.camera = view; }
  static std::size_t typed_export_paths(const EditorWindow& w) { return w.areas().exports.form().paths.size(); }
  static void input(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
};

// The counterpart of `BandTesting` for the second group of tests. Its `size` takes no scale, and
// those tests use panel rectangles as pointer positions directly, without a factor.
struct PanelTesting {
  static void size(EditorWindow& w, std::uint32_t width, std::uint32_t height) {
    size_window(w, width, height);
  }
  static void recents(EditorWindow& w, std::vector<application::welcome::RecentProject> recents) {
    w.areas().project_menu.set_recent_projects(std::move(recents));
  }
  static const canvas_chrome::Toast& toast(const EditorWindow& w) { return w.toast(); }
  // The selection as given, checked by nobody: ids the scene may not hold.
  static void select(EditorWindow& w, std::vector<domain::NodeId> ids) { w.context().session.put_selection(std::move(ids)); }
  // Marks the session as having unsaved work without making an edit, so a test can meet the
  // unsaved-changes refusal while the document's contents stay as they were.
  static void dirty(EditorWindow& w) { (void)w.context().session.mark_dirty(); }
  static void set_store(EditorWindow& w, std::shared_ptr<const application::documents::DocumentStore> store) {
    w.set_document_store(std::move(store));
  }
  // The approved-root sheet over the editor, and an input event through the
  // window's routing.
  static const std::optional<platform::ChooserSheet>& sheet(EditorWindow& w) { return w.areas().image_imports.chooser(); }
  static void input(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
  // An answer to a project request, as the control handling sends one.
  static void answer(EditorWindow& w, protocol::Reply reply) {
    // The answer is already in the channel when its receiving end is handed over, so the next sync
    // finds it ready and no waiting or second thread is needed. The outcome carries the session's
    // project version as it is at this moment.
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    (void)sender.send(protocol::ControlOutcome{
        protocol::ControlOutcome::Versioned{std::move(reply), w.context().session.project_version()}});
    w.areas().persistence.await_project_reply(std::move(receiver));
  }
};

namespace FLORN_UNIT {

// ------------------------------------------------------ the layer list and the inspector
namespace band_windows {

using Testing = BandTesting;
using scene_draw::testing::SceneFixture;

// Starts from a 1200 by 800 window holding the frames A, B and C, recorded in `ids`. The list
// shows the topmost first, so row 0 is C, row 1 is B and row 2 is A; the tests below rely on these
// places when they index the rows.
class WindowBands : public ::testing::Test {
 protected:
  void SetUp() override {
    window = EditorWindow::create(WindowConfig{}, three_frames(ids));
    Testing::size(*window, 1200, 800, 1.0);
    // The panel model is null until the first sync, and `row_centre` needs rows that have been
    // laid out. Without this call the tests would have no rows to click and no model to compare
    // with.
    window->areas().panel_controller.sync();
  }

  // Looks the node up in the open scene on every call, so the result reflects the edits made up to
  // then. A scene must be open, as both the index and the scene pointer are used unchecked. An id
  // the scene does not hold gives null, which `name_of` below turns into a text.
  const domain::Node* node(const domain::NodeId& id) const {
    const domain::Scene* scene = window->context().session.document().scene(*window->context().session.open_scene());
    return scene->node(id);
  }

  // The open scene's layer rows built afresh from the document.
  // The "layers" event as rows listed afresh give it.
  protocol::Event::Layers event_rows_from_scratch() const {
    // A separate outbox keeps this listing away from the events the window has pending. The new
    // `LayerRows` has nothing kept from before, so its rows and its view stamp show what the
    // window's own kept list should match.
    protocol::Outbox outbox;
    const LayerRows rows{window->context().session, outbox, window->areas().panel_controller};
    return std::get<protocol::Event::Layers>(rows.event().value);
  }
  // Builds the rows from the document, the open scene and the selection alone, past the panel's
  // kept copy. The selection belongs among the inputs because a row carries whether it is
  // selected.
  std::vector<ui::left_panel::LayerRow> window_rows_from_scratch() const {
    return left_panel_model_of(window->context().session.document(), window->context().session.open_scene(),
                               window->context().session.selection())
        .rows;
  }

  // The middle of the layer row showing `id`, in window points.
  std::pair<float, float> row_centre(const domain::NodeId& id) const { return layer_row_centre(window->bands(), id); }

  Named ids;
  std::unique_ptr<EditorWindow> window;
};

// Covers the state between creation and the first sync, which the fixture's set-up would hide;
// hence a plain test that makes its own window.
TEST(WindowBandDefaults, ANewWindowEditsNoFieldAndBuildsItsPanelsOnTheFirstSync) {
  Named ids;
  const auto window = EditorWindow::create(WindowConfig{}, three_frames(ids));
  EXPECT_FALSE(window->bands().holds_keyboard()) << "no text field is being edited";
  EXPECT_FALSE(window->bands().holds_pointer());
  EXPECT_FALSE(window->bands().floating_open());
  EXPECT_FALSE(window->bands().project_menu_open());
  EXPECT_TRUE(window->bands().left_panel_shown());
  // The panel counts as shown and already has a height while its model is still null. Code that
  // reads the model has to expect null until a sync has run.
  EXPECT_EQ(window->bands().left_panel_model(), nullptr);
  EXPECT_EQ(window->bands().left_panel().height, 1002.0F);
  EXPECT_EQ(Testing::typed_export_paths(*window), 0U) << "every node starts at its own default export path";
  Testing::size(*window, 1200, 800, 1.0);
  window->areas().panel_controller.sync();
  EXPECT_NE(window->bands().left_panel_model(), nullptr);
  EXPECT_FALSE(window->bands().holds_keyboard());
}

// Follows the keyboard from row to canvas and back. A letter without a modifier stays with the
// focused row, shortcuts with Command still act on the document, and a second click turns the row
// into a text field. The parts run in one window and depend on the selection left by the part
// before.
TEST_F(WindowBands, AClickedRowTakesTypedKeysLeavesShortcutsToTheCanvasAndADoubleClickRenamesIt) {
  // As the native window delivers them: pointer moves, buttons and keys.
  const auto send = [&](const shell::WindowEvent& event) {
    Testing::input(*window, event);
    // The panels are brought up to date after every event, so the next one meets the rows as the
    // last one left them. Without it the second of two clicks could be tested against an older
    // layout.
    window->areas().panel_controller.sync();
  };
  // Button events carry no position: the press lands where the last cursor move put the pointer.
  // The move must therefore come first.
  const auto click_at = [&](std::pair<float, float> at) {
    send(shell::events::CursorMoved{at.first, at.second});
    send(shell::events::MouseInput{true, shell::MouseButton::left});
    send(shell::events::MouseInput{false, shell::MouseButton::left});
  };
  // Sends one key press with its text and one release without text per character. The release
  // carries no text, so a character is entered once.
  const auto type = [&](const std::string& text) {
    for (const char c : text) {
      const std::string one(1, c);
      send(shell::events::KeyboardInput{one, one, true, false, 0});
      send(shell::events::KeyboardInput{one, std::nullopt, false, false, 0});
    }
  };
  const auto named = [&](shell::NamedKey key, shell::Modifiers held = 0) {
    send(shell::events::KeyboardInput{key, std::nullopt, true, false, held});
    send(shell::events::KeyboardInput{key, std::nullopt, false, false, held});
  };
  // Gives a copy of the name, since the two branches meet in a `std::string`. A node that is gone
  // yields a readable text in the failure message rather than a null access.
  const auto name_of = [&](const domain::NodeId& id) { return node(id) != nullptr ? node(id)->name : "(gone)"; };

  click_at(row_centre(ids.b));
  ASSERT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{ids.b});
  EXPECT_TRUE(window->bands().holds_keyboard()) << "the clicked row has the focus";
  // "f" would choose the Frame tool on the canvas; the row takes it.
  type("f");
  EXPECT_EQ(window->tool(), protocol::Tool::Select);
  EXPECT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{ids.b});
  // Shift held down while the row has the keys still extends the next
  // click's selection.
  send(shell::events::KeyboardInput{shell::NamedKey::shift, std::nullopt, true, false, shell::Modifier::shift});
  // Shift went down as an ordinary key event while the row held the keyboard, and the click itself
  // carries no modifiers. The window must have remembered the key for A to join B in the
  // selection.
  click_at(row_centre(ids.a));
  send(shell::events::KeyboardInput{shell::NamedKey::shift, std::nullopt, false, false, 0});
  // The selection keeps the order of the clicks, B before A, not the order of the rows or of the
  // document.
  EXPECT_EQ(window->context().session.selection(), (std::vector<domain::NodeId>{ids.b, ids.a}));
  // The document's shortcuts still reach it: Ctrl+D duplicates the rows'
  // nodes, Ctrl+Z takes that back.
  const auto count = [&] {
    return window->context().session.document().scene(*window->context().session.open_scene())->nodes().size();
  };
  // The count is compared before and after, so whatever else the scene's node table holds does not
  // matter. Two rows are selected, hence two more nodes after the duplicate; a single undo removes
  // both, so the duplicate is one step.
  const std::size_t nodes = count();
  send(shell::events::KeyboardInput{std::string("d"), std::nullopt, true, false, shell::Modifier::command});
  EXPECT_EQ(count(), nodes + 2);
  send(shell::events::KeyboardInput{std::string("z"), std::nullopt, true, false, shell::Modifier::command});
  EXPECT_EQ(count(), nodes);
  // The shortcuts above sent key presses with Command held and no release. As with Shift earlier,
  // held modifiers carry over to later clicks, and the clicks on C that follow are meant to be
  // plain ones.
  send(shell::events::ModifiersChanged{0});  // Ctrl let go

  // Two clicks on a row: its name is edited in place; Enter gives it. The
  // window's clock stands still between them, however slowly the test runs.
  window->hold_clock_at(std::chrono::steady_clock::now());
  click_at(row_centre(ids.c));
  click_at(row_centre(ids.c));
  // Gives the clock back once both clicks are in. Only the time between the clicks had to stand
  // still for them to count as a double click.
  window->hold_clock_at(std::nullopt);
  ASSERT_TRUE(window->bands().left_panel().rename.has_value());
  // One backspace is enough to empty the field, because the name is a single letter and the caret
  // stands after it. Without it the result would be "CHeadline".
  named(shell::NamedKey::backspace);  // "C", the caret after it
  type("Headline");
  named(shell::NamedKey::enter);
  EXPECT_FALSE(window->bands().left_panel().rename.has_value());
  EXPECT_EQ(name_of(ids.c), "Headline");
  // Renaming in place leaves the row's selection as the first click made it, with B and A no
  // longer in it.
  EXPECT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{ids.c});
}

// A layer row being dragged when another scene opens (a client's switch)
// gives its drag up at once: the gesture the drag opened is abandoned in
// the same sync that shows the other scene's rows, not left open until
// the pointer next moves.
TEST_F(WindowBands, ARowDragEndsWithItsGestureWhenAnotherSceneOpens) {
  // The fixture's document has one scene, so a document with a second is built here and the
  // fixture's window is replaced. `three_frames` fills `ids` anew, and ids read before this line
  // would not belong to the new document.
  domain::Document document = three_frames(ids);
  document.add_scene(domain::Scene::new_with_root("Other", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  window = EditorWindow::create(WindowConfig{}, std::move(document));
  Testing::size(*window, 1200, 800, 1.0);
  window->areas().panel_controller.sync();
  const auto send = [&](const shell::WindowEvent& event) {
    Testing::input(*window, event);
    window->areas().panel_controller.sync();
  };
  const auto [x, y] = row_centre(ids.b);
  send(shell::events::CursorMoved{x, y});
  send(shell::events::MouseInput{true, shell::MouseButton::left});
  // Six points down are enough to turn the held press into a drag. The two assertions that follow
  // make sure of that, since without a live drag and an open gesture the rest of the test would
  // pass for nothing.
  send(shell::events::CursorMoved{x, y + 6.0F});
  ASSERT_TRUE(window->bands().left_panel().drag.has_value());
  ASSERT_TRUE(window->context().session.gesture().has_value()) << "the drag opened its gesture";

  // The command names the scene by its place from zero, so 1 is "Other", the scene added above. It
  // comes while the button is still down, as a client's request may.
  window->areas().commands.execute_command(protocol::Command{protocol::Command::Scene{1}});
  // A single sync has to do both things: show the new scene's rows and give up the drag. No
  // pointer event is sent in between, so the expectations below cannot be met by a later move
  // cleaning up.
  window->areas().panel_controller.sync();
  ASSERT_EQ(window->context().session.open_scene(), window->context().session.document().scenes()[1].id());
  EXPECT_FALSE(window->bands().left_panel().drag.has_value());
  EXPECT_FALSE(window->context().session.gesture().has_value()) << "the drag's gesture is still open";
  // The release that follows moves nothing.
  const std::uint64_t revision = window->context().session.revision();
  send(shell::events::MouseInput{false, shell::MouseButton::left});
  // An unchanged revision shows that the late release neither moved a row in the new scene nor
  // finished the abandoned gesture as an edit.
  EXPECT_EQ(window->context().session.revision(), revision);
  EXPECT_FALSE(window->context().session.gesture().has_value());
}

TEST_F(WindowBands, SyncRebuildsOnlyWhenWhatThePanelsShowChanged) {
  // The counter rises when the panel model is built, so comparing it before and after shows
  // whether a sync did that work. Set-up has already caused the first build, which this reading
  // leaves out of the comparison.
  const std::uint64_t builds = window->bands().model_builds();
  window->areas().panel_controller.sync();
  window->areas().panel_controller.sync();
  EXPECT_EQ(window->bands().model_builds(), builds);
  // A rename through the panel is one undo step, and the list shows it.
  const std::uint64_t scene = *window->context().session.open_scene_index();
  // The intent carries the index of the scene whose rows it was made from. The controller compares
  // it with the open scene, which is why the same intent with `scene + 1` further down leaves the
  // name alone.
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::RenameLayer{"Renamed", scene, ids.a}}});
  EXPECT_EQ(node(ids.a)->name, "Renamed");
  EXPECT_EQ(window->context().session.history().undo_entries().size(), 1u);
  window->areas().panel_controller.sync();
  // Exactly one more build: the edit itself builds nothing, and the sync after it builds once
  // however many parts of the panel the change touches.
  EXPECT_EQ(window->bands().model_builds(), builds + 1);
  EXPECT_EQ(window->bands().left_panel_model()->rows[2].name, "Renamed");
  // A rename for another scene's rows changes nothing.
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::RenameLayer{"Other", scene + 1, ids.a}}});
  EXPECT_EQ(node(ids.a)->name, "Renamed");
}

// A row click selects the way the clients' "selectlayermodified" does:
// the clients hear of it, a hidden node's row selects nothing, and an
// added row clicked again with Command lets it go.
TEST_F(WindowBands, ALayerRowClickTakesTheClientsSelectionRoad) {
  const std::uint64_t scene = *window->context().session.open_scene_index();
  // Empties the outbox first, so the count covers this click alone and not events left by set-up
  // or an earlier click. The result is how many layer lists the clients would receive for it.
  const auto click_row = [&](const domain::NodeId& id, std::uint32_t modifiers) {
    (void)window->context().outbox.take();
    window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::SelectLayer{scene, id, modifiers}}});
    return std::ranges::count_if(window->context().outbox.take(), [](const protocol::Event& event) {
      return std::holds_alternative<protocol::Event::Layers>(event.value);
    });
  };
  EXPECT_EQ(click_row(ids.b, 0), 1) << "the clients hear of the new selection";
  EXPECT_EQ(window->context().session.selection(), std::vector{ids.b});
  (void)click_row(ids.c, 0x100U);
  // 0x100 is the Command modifier as a row click carries it. It adds C to B here, and the same
  // click on B afterwards takes B out again, leaving C.
  EXPECT_EQ(window->context().session.selection(), (std::vector{ids.b, ids.c}));
  (void)click_row(ids.b, 0x100U);
  EXPECT_EQ(window->context().session.selection(), std::vector{ids.c});

  // The node is hidden through a document command, and the sync lets the panel see it before the
  // click. C is still selected at this point, so the empty selection at the end shows that
  // clicking a hidden row also clears what was selected.
  ASSERT_TRUE(window->areas().document_changes.apply_command(
      domain::command::SetVisible{*window->context().session.open_scene(), ids.a, false}));
  window->areas().panel_controller.sync();
  (void)click_row(ids.a, 0);
  EXPECT_TRUE(window->context().session.selection().empty()) << "a hidden node is not selected";
}

TEST_F(WindowBands, LayerRowsKeptAcrossMovesFollowEveryEditTheyShow) {
  const domain::SceneId scene = *window->context().session.open_scene();
  // Changes the x position alone and syncs. A layer row shows no position, so this is the kind of
  // edit that may keep the rows as they are.
  const auto move = [&](const domain::NodeId& id, float x) {
    domain::Transform3 place = node(id)->transform;
    place.translation.x = x;
    ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetTransform{scene, id, place}));
    window->areas().panel_controller.sync();
  };
  // A copy, not a reference: the model may be updated in place or replaced by the sync inside
  // `move`, and a reference would then compare the rows with themselves or dangle.
  const std::vector<ui::left_panel::LayerRow> before = window->bands().left_panel_model()->rows;
  move(ids.b, 400.0F);
  EXPECT_EQ(window->bands().left_panel_model()->rows, before);
  // After a move kept the rows, a visibility change, a rename and a
  // selection still reach them.
  ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetVisible{scene, ids.c, false}));
  window->areas().panel_controller.sync();
  // Row 0 is C, the topmost node. The rows were kept through the move just before, so this shows
  // that keeping them once does not stop a later change from reaching them.
  EXPECT_FALSE(window->bands().left_panel_model()->rows[0].visible);
  move(ids.c, 300.0F);
  window->areas().panel_controller.apply_intents(
      {ui::Intent{ui::Intent::RenameLayer{"Moved", *window->context().session.open_scene_index(), ids.b}}});
  window->areas().panel_controller.sync();
  EXPECT_EQ(window->bands().left_panel_model()->rows[1].name, "Moved");
  window->areas().panel_controller.apply_intents(
      {ui::Intent{ui::Intent::SelectLayer{*window->context().session.open_scene_index(), ids.a, 0}}});
  window->areas().panel_controller.sync();
  // A last move after the selection changed: the kept rows must still say that A is selected. A
  // copy kept from before the click would lose it here.
  move(ids.a, 200.0F);
  const std::vector<ui::left_panel::LayerRow>& rows = window->bands().left_panel_model()->rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[2].selected);
  // The final check compares with rows built from nothing, which also catches a field that the
  // single expectations above do not name.
  EXPECT_EQ(rows, window_rows_from_scratch());
}

// Each edit stamps the list anew, and only the newest stamp is pending. The
// rows themselves are neither copied nor written: an edit of one node in a
// large scene costs no walk over every row.
TEST_F(WindowBands, AnEditStampsTheLayerListWithoutTouchingItsRows) {
  const domain::SceneId scene = *window->context().session.open_scene();
  const auto pending = [&] {
    // `take` runs on a copy of the outbox, so looking at the pending events does not remove them.
    // The window's own outbox keeps filling across the edits, and finding one list after each of
    // them shows that a newer list replaces the older instead of queueing behind it.
    std::vector<protocol::Event> events = protocol::Outbox(window->context().outbox).take();
    std::vector<protocol::Event::Layers> lists;
    for (protocol::Event& event : events) {
      if (auto* list = std::get_if<protocol::Event::Layers>(&event.value)) lists.push_back(std::move(*list));
    }
    return lists;
  };
  ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetOpacity{scene, ids.a, 0.5F}));
  const std::vector<protocol::Event::Layers> first = pending();
  ASSERT_EQ(first.size(), 1u);
  // The contents are copied out here, so the last expectation in the loop can tell whether the
  // shared rows were written to by a later edit.
  const std::vector<protocol::Layer> listed = *first[0].rows;
  for (const float opacity : {0.25F, 0.75F}) {
    ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetOpacity{scene, ids.a, opacity}));
    const std::vector<protocol::Event::Layers> lists = pending();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].view, event_rows_from_scratch().view);
    // The stamp has to differ although the rows are the same: it is what tells a reader of the
    // event that the scene behind the list has moved on.
    EXPECT_NE(lists[0].view, first[0].view);
    // Equal contents would not be enough, as a fresh copy would have them too. The address of the
    // row storage tells a shared list from a copied one, and `first` still holds that list during
    // the comparison.
    EXPECT_EQ(lists[0].rows->data(), first[0].rows->data()) << "the same rows, not a copy";
    EXPECT_EQ(*lists[0].rows, listed);
  }
}

// Runs a table of edits in one window and checks, after each, whether the panel and the clients'
// event read the scene's nodes again. Both keep their rows separately and count their own reads,
// and both must reach the same decision.
TEST_F(WindowBands, LayerRowsAreReadAgainExactlyWhenAChangeCouldShowInThem) {
  namespace cmd = domain::command;
  const domain::SceneId scene = *window->context().session.open_scene();
  const domain::NodeId root = window->context().session.document().scene(scene)->root();
  const auto apply = [&](cmd::Command command) {
    ASSERT_TRUE(window->areas().document_changes.apply_command(std::move(command)));
  };
  const auto moved = [&](const domain::NodeId& id, float x) {
    domain::Transform3 place = node(id)->transform;
    place.translation.x = x;
    return cmd::SetTransform{scene, id, place};
  };
  // The second scene is built before the table so that its id is known to the later "scene switch"
  // step. It holds a root and nothing else, so its layer list is empty.
  domain::Scene other = domain::Scene::new_with_root("Other", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const domain::SceneId other_id = other.id();
  // `read_again` says whether the rows have to be listed anew because of the step: true when a
  // name, flag, order, set of nodes, selection or open scene changed, false for values no row
  // shows.
  struct Step {
    const char* name;
    std::function<void()> run;
    bool read_again;
  };
  // The order matters, as each step starts from what the ones before left. The undo entries take
  // back the step directly in front of them still on the history: the opacity first, then the
  // rename, and those two differ in whether the rows are read again.
  const std::vector<Step> steps{
      {"opacity", [&] { apply(cmd::SetOpacity{scene, ids.a, 0.5F}); }, false},
      {"move", [&] { apply(moved(ids.b, 300.0F)); }, false},
      {"fill", [&] { apply(cmd::SetFill{scene, ids.c, {}}); }, false},
      {"undoing the fill", [&] { ASSERT_TRUE(window->areas().history_steps.apply_undo()); }, false},
      {"a drag of two previews",
       [&] {
         // Two previews inside one gesture, to x 10 and then 20, become a single undo step at the
         // commit. The next entry in the table therefore takes the whole drag back with one undo.
         ASSERT_TRUE(window->areas().document_changes.begin_gesture());
         apply(moved(ids.a, 10.0F));
         apply(moved(ids.a, 20.0F));
         ASSERT_TRUE(window->areas().document_changes.commit_gesture());
       },
       false},
      {"undoing the drag", [&] { ASSERT_TRUE(window->areas().history_steps.apply_undo()); }, false},
      {"another scene added", [&] { apply(cmd::InsertScene{other, 1}); }, false},
      {"rename", [&] { apply(cmd::SetName{scene, ids.b, "Renamed"}); }, true},
      {"opacity after the rename", [&] { apply(cmd::SetOpacity{scene, ids.b, 0.5F}); }, false},
      {"undoing the opacity", [&] { ASSERT_TRUE(window->areas().history_steps.apply_undo()); }, false},
      {"undoing the rename", [&] { ASSERT_TRUE(window->areas().history_steps.apply_undo()); }, true},
      {"hide", [&] { apply(cmd::SetVisible{scene, ids.c, false}); }, true},
      {"lock", [&] { apply(cmd::SetLocked{scene, ids.a, true}); }, true},
      {"mask", [&] { apply(cmd::SetMask{scene, ids.a, true}); }, true},
      {"reorder", [&] { apply(cmd::ReparentNode{scene, ids.a, root, 2}); }, true},
      {"add",
       [&] { apply(cmd::InsertNode{scene, root, 0, scene_draw::testing::frame(5, 5)}); },
       true},
      {"delete", [&] { apply(cmd::RemoveNode{scene, ids.c}); }, true},
      {"selection", [&] { window->areas().selection_operations.set_selection({ids.b}); }, true},
      {"opacity from the inspector over the selection",
       [&] {
         // Goes through the property edit that works on the selection instead of naming a node.
         // The step before selected B, so B is what it changes; the refusal check makes sure the
         // step really did something and the rows were not kept merely because nothing happened.
         const protocol::Reply reply =
             window->areas().inspector_edits.apply_inspector_edit(protocol::Property{protocol::Property::Opacity{0.3F}});
         ASSERT_FALSE(std::holds_alternative<protocol::Reply::Refused>(reply.value));
       },
       false},
      {"scene switch", [&] { open_listed_scene(window->context().session, other_id); }, true},
      {"back to the first scene", [&] { open_listed_scene(window->context().session, scene); }, true},
  };
  // Together with the event asked for on the next line, this fills both kept lists before the
  // loop. Otherwise the first step, an opacity change, would be charged with the very first read.
  window->areas().panel_controller.sync();
  (void)window->areas().layer_rows.event();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Both counters are read right before the step, and the event is asked for after the sync. The
    // comparison further down is for any change in the counter, so the test does not fix how many
    // reads a step may cost.
    const std::uint64_t panel_reads = window->bands().layer_row_builds();
    const std::uint64_t event_reads = window->areas().layer_rows.builds();
    step.run();
    window->areas().panel_controller.sync();
    const protocol::Event event = window->areas().layer_rows.event();
    EXPECT_EQ(window->bands().layer_row_builds() != panel_reads, step.read_again);
    EXPECT_EQ(window->areas().layer_rows.builds() != event_reads, step.read_again);
    // Kept or read again, the rows are those of the scene as it is now.
    const std::vector<ui::left_panel::LayerRow> fresh = window_rows_from_scratch();
    EXPECT_EQ(window->bands().left_panel_model()->rows, fresh);
    const auto& rows = *std::get<protocol::Event::Layers>(event.value).rows;
    const protocol::Event::Layers listed = event_rows_from_scratch();
    EXPECT_EQ(rows, *listed.rows);
    // The page is flat: the event lists in document order what the panel
    // lists topmost first.
    ASSERT_EQ(rows.size(), fresh.size());
    // The two lists run in opposite directions: with three rows, event row 0 is panel row 2. In
    // the empty second scene the loop has nothing to compare and the size check alone applies.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].name, fresh[fresh.size() - 1 - i].name);
    EXPECT_EQ(std::get<protocol::Event::Layers>(event.value).view, listed.view);
  }
}

// Clicks the paint controls as a person would, through window events at their laid-out places, for
// a frame, an ellipse and a path with an outline. That ties the role names, the inspector's
// layout, the routing and the picker together.
TEST(InspectorPaintRows, EveryFillAndStrokeChipAndSwatchOpensThePickerWhoseKindReachesGradients) {
  domain::Document document = domain::Document::untitled();
  document.add_scene(domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  auto window = EditorWindow::create(WindowConfig{}, std::move(document));
  // Tall enough that every paint row shows without scrolling.
  Testing::size(*window, 1200, 1600, 1.0);
  window->areas().panel_controller.sync();
  // Made as the tools and the clients make them.
  using E = protocol::Edit;
  ASSERT_TRUE(window->areas().edit_verbs.apply_edit(E{E::NewFrame{std::nullopt, 0, 0, 120, 80, "Card"}}).has_value());
  ASSERT_TRUE(window->areas().edit_verbs.apply_edit(E{E::NewShape{std::nullopt, domain::Shape{domain::Shape::Ellipse{}}, 200, 0, 60, 60,
                                               ""}}).has_value());
  E::NewPath outlined{std::nullopt, std::numeric_limits<std::uint64_t>::max(), 300, 0, domain::Rgba{0.2F, 0.4F, 0.6F, 1.0F},
                      E::Outline{2.0F, domain::Rgba{0, 0, 0, 1}}, {}, "Outlined"};
  // Three corners, and the polyline is made closed, so the path has an area to fill as well as an
  // outline. It needs both for the fill and the stroke cases below.
  const std::array<base::Vec2, 3> corners{base::Vec2{0, 0}, base::Vec2{50, 0}, base::Vec2{50, 50}};
  outlined.subpaths.push_back(domain::Subpath::polyline(corners, true));
  ASSERT_TRUE(window->areas().edit_verbs.apply_edit(E{std::move(outlined)}).has_value());
  const domain::Scene& scene = *window->context().session.document().scene(*window->context().session.open_scene());
  // A copy of the root's children in the order they were made: 0 is the frame "Card", 1 the
  // ellipse and 2 the path "Outlined". The `node` column of the cases indexes this list.
  const std::vector<domain::NodeId> made = scene.node(scene.root())->children;
  ASSERT_EQ(made.size(), 3U);

  // `slot` is what the opened picker reports as the paint it edits: -1 for a fill and the paint's
  // place for a stroke. It catches a stroke control that opens a picker on the fill.
  struct Case {
    const char* name;
    std::size_t node;
    const char* role;
    std::int32_t slot;
  };
  const Case cases[] = {
      {"a frame's fill chip", 0, "inspector/fill/0/paint", -1},
      {"a frame's fill swatch", 0, "inspector/fill/0/swatch", -1},
      {"an ellipse's fill chip", 1, "inspector/fill/0/paint", -1},
      {"a path's fill swatch", 2, "inspector/fill/0/swatch", -1},
      {"a path's stroke chip", 2, "inspector/stroke/0/paints/0/paint", 0},
      {"a path's stroke swatch", 2, "inspector/stroke/0/paints/0/swatch", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selecting one node and syncing lays out the inspector for that node. The bounds looked up
    // next would otherwise belong to the node of the case before, or be absent.
    window->areas().selection_operations.set_selection({made[c.node]});
    window->areas().panel_controller.sync();
    const std::optional<ui::Rect> box = window->bands().inspector().bounds(ui::role_id(c.role));
    ASSERT_TRUE(box.has_value());
    const ui::Rect column = window->bands().inspector_rect();
    // Control bounds are relative to the inspector column, while pointer events are in window
    // points. The column's corner is added, then half the control's size to reach its middle.
    const float x = column.x + box->x + box->width / 2;
    const float y = column.y + box->y + box->height / 2;
    Testing::input(*window, shell::events::CursorMoved{x, y});
    Testing::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
    Testing::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
    ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
    EXPECT_EQ(window->areas().pickers.colour_picker()->picker.slot(), c.slot);
    // The picker is closed between cases so that the next click meets the inspector and not a
    // picker left open over it, and so that the next check cannot be met by the old picker.
    window->areas().pickers.close_colour_picker();
    window->areas().panel_controller.sync();
  }

  // The picker's kind control turns the frame's fill into a linear
  // gradient: its second of four segments.
  window->areas().selection_operations.set_selection({made[0]});
  window->areas().panel_controller.sync();
  const std::optional<ui::Rect> chip = window->bands().inspector().bounds(ui::role_id("inspector/fill/0/paint"));
  ASSERT_TRUE(chip.has_value());
  const ui::Rect column = window->bands().inspector_rect();
  // Aims at a fixed offset inside the chip, 20 points from its left and 14 from its top, close to
  // its left end instead of its middle.
  Testing::input(*window, shell::events::CursorMoved{column.x + chip->x + 20, column.y + chip->y + 14});
  Testing::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
  Testing::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  const auto& picker = window->areas().pickers.colour_picker()->picker;
  const auto kind = picker.region_rect(widgets::colour::role::kind);
  const base::Vec2 origin = picker.surface().origin;
  // The segments start 18 points inside the control and are 71.5 wide, so the middle of the second
  // lies one and a half segments on: 18 + 107.25 = 125.25 points from the control's left edge. A
  // change in the picker's padding or width moves this point.
  Testing::input(*window, shell::events::CursorMoved{origin.x + kind.x + 18 + 71.5 * 1.5, origin.y + kind.y + kind.height / 2});
  Testing::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
  Testing::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
  // The node is looked up after the clicks, since a pointer taken before an edit may not describe
  // the document that follows it.
  const domain::Node* card =
      window->context().session.document().scene(*window->context().session.open_scene())->node(made[0]);
  ASSERT_NE(card, nullptr);
  const auto& fill = card->data.get_if<domain::Frame>()->fill;
  // Still one paint: choosing another kind replaces the fill in place and does not add a second
  // paint above it.
  ASSERT_EQ(fill.size(), 1U);
  const auto* gradient = std::get_if<domain::Paint::Gradient>(&fill.front().kind);
  ASSERT_NE(gradient, nullptr) << "the fill is a gradient now";
}

// One inspector edit covers the whole selection and makes one undo step, whatever the number of
// nodes. C stays out of the selection and serves as the control.
TEST_F(WindowBands, InspectorEditsApplyToTheSelectionAsOneStep) {
  window->areas().panel_controller.apply_intents(
      {ui::Intent{ui::Intent::SelectLayer{*window->context().session.open_scene_index(), ids.a, 0}},
       ui::Intent{ui::Intent::SelectLayer{*window->context().session.open_scene_index(), ids.b, 1}}});
  ASSERT_EQ(window->context().session.selection().size(), 2u);
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::SetOpacity{0.25F}}});
  EXPECT_EQ(node(ids.a)->opacity, 0.25F);
  EXPECT_EQ(node(ids.b)->opacity, 0.25F);
  EXPECT_EQ(node(ids.c)->opacity, 1.0F);
  // One entry after two row clicks and an opacity edit over two nodes. Changing the selection adds
  // no undo step, and the two nodes share theirs.
  EXPECT_EQ(window->context().session.history().undo_entries().size(), 1u);
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::SetPosition{std::nullopt, 7.0F}}});
  // The position intent left x empty, so A keeps its starting x of -10 and takes only the new y of
  // 7. An empty field means "leave it", not zero.
  EXPECT_EQ(node(ids.a)->transform.translation.x, -10.0F);
  EXPECT_EQ(node(ids.a)->transform.translation.y, 7.0F);
  // The name field names one layer: with two selected it renames none.
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::RenameSelection{"Both"}}});
  EXPECT_EQ(node(ids.b)->name, "B");
  EXPECT_EQ(window->context().session.history().undo_entries().size(), 2u);
  // What this build cannot do yet is counted, not applied.
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::DetachInstance{}}});
  // Counts one intent, the detach. The refused rename before it is not in the number, so declining
  // a rename for two layers is a handled case and not an unsupported one.
  EXPECT_EQ(window->areas().panel_controller.intents_left(), 1u);
  EXPECT_EQ(window->context().session.history().undo_entries().size(), 2u);
}

TEST_F(WindowBands, TooltipsComeFromThePanelControlUnderThePointer) {
  const ui::Band& bar = window->bands().top_bar();
  // Measured at scale 1, in points. The bar starts at the window's corner, so these bounds serve
  // as window positions without an offset.
  const auto select = bar.bounds(ui::role_id("top-bar/tool-select"));
  ASSERT_TRUE(select.has_value());
  // At scale 2 the cursor is in physical pixels.
  Testing::size(*window, 2400, 1600, 2.0);
  window->areas().panel_controller.sync();
  // Twice the control's middle, since the window now has two pixels to a point. The anchor checked
  // below is back in points: it equals `select->x` and is not doubled.
  Testing::cursor(*window, 2.0 * (select->x + select->width / 2), 2.0 * (select->y + select->height / 2));
  const std::optional<ui::Target> target = window->areas().tooltips.target();
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->role, "top-bar/tool-select");
  EXPECT_EQ(target->text, "Move");
  EXPECT_EQ(target->detail, std::optional<std::string>("V"));
  EXPECT_EQ(target->anchor.x, select->x);

  // Over the canvas and over a panel's empty part there is none.
  Testing::cursor(*window, 1200, 800);
  // Pixel (1200, 800) is point (600, 400), on the canvas between the side panels. The second
  // position, point (140, 700), lies on the left panel below its three rows, so being over a panel
  // is not enough to get a tooltip.
  EXPECT_FALSE(window->areas().tooltips.target().has_value());
  Testing::cursor(*window, 2.0 * 140, 2.0 * 700);
  EXPECT_FALSE(window->areas().tooltips.target().has_value());
  // Unlike the cursor helper, `hovered_control` is given window points, so no factor of 2 here.
  EXPECT_FALSE(window->bands().hovered_control(600, 400).has_value());
}

// ----------------------------------------------------------- on lavapipe

constexpr std::uint32_t kWidth = 800;
// The frame's expected rectangles follow from this size: under the 48 point bar remain 480 - 48 =
// 432 points for the side panels, and the inspector, 280 wide, starts at 800 - 280 = 520.
constexpr std::uint32_t kHeight = 480;

// Adds real frames to the set-up: an editor window with a device and a capture target. The tests
// here draw and read pixels, where those above only ask the panels' state.
class WindowBandFrames : public WindowGpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    open_window(three_frames(ids), kWidth, kHeight);
    // A fatal failure inside `open_window` returns from that function alone. Without this check
    // set-up would go on to size a window that may not exist.
    if (HasFatalFailure()) return;
    Testing::size(*window, kWidth, kHeight, 1.0);
    // Puts the scene's origin in the middle of an 800 by 480 view at a zoom of 1, so a scene unit
    // is a pixel. The probe at the centre pixel depends on this.
    Testing::view(*window, {{0, 0}, {float(kWidth), float(kHeight)}, 1.0F});
  }

  Named ids;
};

// Checks one frame in two ways: what it reports about itself, then the pixels it left in the
// capture. Either could be right without the other.
TEST_F(WindowBandFrames, AnEditorFrameDrawsThePanelsAndReportsTheirRegions) {
  CanvasFrame::FrameResult result;
  window->areas().canvas_frame.render_timed(result, capture);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  using protocol::SurfaceKind;
  const std::vector<protocol::CapturedSurface> expected = {
      {SurfaceKind::TopBar, {0, 0, 800, 48}},
      {SurfaceKind::LeftPanel, {0, 48, 280, 432}},
      {SurfaceKind::Inspector, {520, 48, 280, 432}},
  };
  EXPECT_EQ(result->surfaces, expected);
  // The list names what the frame contains and in which order, including the canvas and the native
  // overlays, which have no rectangle of their own among the surfaces above.
  EXPECT_EQ(result->included,
            (std::vector<std::string>{"canvas", "top-bar", "left-panel", "inspector", "native-overlays"}));

  auto pixels = read_back_texture(device(), queue(), *capture);
  ASSERT_TRUE(pixels.has_value()) << pixels.error().message();
  // Takes the expected colour from the light palette, not from a number written here, so a changed
  // token does not break the probes. The alpha is 255 because the panels are expected to be
  // opaque.
  const auto colour = [](ui::Token token) {
    const ui::Rgb rgb = ui::Palette::light().rgb(token);
    return renderer::testing::Rgba{rgb.red, rgb.green, rgb.blue, 255};
  };
  struct Probe {
    std::uint32_t x, y;
    ui::Token token;
    const char* where;
  };
  // Empty stretches of the top bar's top edge and of the layer list's
  // bottom, well away from text and rows.
  for (const Probe p : {Probe{300, 3, ui::Token::Card, "top bar"}, Probe{140, 470, ui::Token::Sidebar, "left panel"}}) {
    const renderer::testing::Rgba got = renderer::testing::pixel_at(*pixels, kWidth, p.x, p.y);
    // Allows a difference of 2 per channel, which leaves room for rounding on the way through the
    // renderer. The message gives the place and the colour found, as the loop runs over more than
    // one probe.
    EXPECT_TRUE(renderer::testing::near(got, colour(p.token), 2))
        << p.where << ": " << got.r << " " << got.g << " " << got.b << " " << got.a;
  }
  // The canvas between the panels still shows the scene: frame "A" sits on
  // the origin at the canvas centre.
  const renderer::testing::Rgba centre = renderer::testing::pixel_at(*pixels, kWidth, kWidth / 2, kHeight / 2);
  // The centre is pixel (400, 240), inside the strip from 280 to 520 that the side panels leave
  // free. Red there means the scene was drawn and no panel covers it.
  EXPECT_TRUE(renderer::testing::near(centre, {255, 0, 0, 255}, 2)) << centre.r << " " << centre.g << " " << centre.b;
}

// Back-to-back frames into one capture target, none awaited: the views a
// frame's passes render into are dropped as soon as the frame is recorded,
// long before the queue has run it.
TEST_F(WindowBandFrames, PanelFramesBackToBackWithoutWaiting) {
  // Nothing in the loop waits for the queue or reads the capture, so frames may still be pending
  // as the next is recorded. Any view or buffer that a recorded frame still needs must stay alive
  // by other means than the frame's own locals.
  for (int i = 0; i < 130; ++i) {
    CanvasFrame::FrameResult result;
    window->areas().canvas_frame.render_timed(result, capture);
    ASSERT_TRUE(result.has_value()) << i << ": " << result.error().message();
  }
  // All 130 frames must also have been timed, so a frame that returned early without an error
  // would show here.
  EXPECT_EQ(window->areas().canvas_frame.frame_times().frames, 130u);
}

}  // namespace band_windows

// ------------------------------------------------------ the panels' intents
namespace intent_windows {
namespace {

using Testing = PanelTesting;
using I = ui::Intent;
using scene_draw::testing::SceneFixture;

// The document as the text its file format gives, used as a fingerprint for "nothing changed". The
// check is not a fatal one, because a function with a return value cannot use those; on failure
// the test is already marked and an empty text comes back.
std::string text_of(const domain::Document& document) {
  auto value = infrastructure::format::document_to_json_value(document);
  EXPECT_TRUE(value.has_value());
  return value ? json::to_text(*value) : std::string();
}

namespace window_panels {

// One panel edit in `window`: exactly one undo step; undo gives back the
// text before byte for byte and redo the text after.
void expect_one_step(EditorWindow& window, const std::function<void()>& edit) {
  const std::string before = text_of(window.context().session.document());
  const std::size_t steps = window.context().session.history().undo_entries().size();
  edit();
  const std::string after = text_of(window.context().session.document());
  // An edit that does nothing fails here. Without this line the undo and redo comparisons below
  // would hold for it as well.
  EXPECT_NE(after, before);
  // Stops the helper before the undo when the number of steps is wrong, since undo would then take
  // back some earlier edit. A fatal check leaves this function alone; the calling test carries on.
  ASSERT_EQ(window.context().session.history().undo_entries().size(), steps + 1);
  window.areas().history_steps.undo();
  EXPECT_EQ(text_of(window.context().session.document()), before);
  // The redo also leaves the document as the edit made it, so a test can look at the result after
  // the helper returns and build the next edit on it.
  window.areas().history_steps.redo();
  EXPECT_EQ(text_of(window.context().session.document()), after);
}

}  // namespace window_panels

// A window on a page with the frames A and B and a component scene "Card", their ids in `ids`. The
// tests hand intents to the panel controller, mostly without pointer events, and look at what
// reaches the document.
class PanelHost : public ::testing::Test {
 protected:
  void SetUp() override {
    window = EditorWindow::create(WindowConfig{}, document_of(ids));
    Testing::size(*window, 1200, 800);
    window->areas().panel_controller.sync();
  }

  const domain::Node* node(const domain::NodeId& id) const {
    return window->context().session.document().scene(*window->context().session.open_scene())->node(id);
  }
  // The open scene's place, which the row intents carry beside the node's id. It is read when
  // asked for, so it follows a change of the open scene.
  std::uint64_t scene_index() const { return *window->context().session.open_scene_index(); }

  // One panel edit: exactly one undo step (`expect_one_step` above).
  void expect_one_step(const std::function<void()>& edit) { window_panels::expect_one_step(*window, edit); }

  void click(float x, float y) {
    (void)window->areas().panel_controller.pointer(ui::PointerEvent::press(x, y));
    (void)window->areas().panel_controller.pointer(ui::PointerEvent::release(x, y));
  }

  Ids ids;
  std::unique_ptr<EditorWindow> window;
};

// The pointer leaving the window closes an open dropdown or project menu
// and changes nothing else; the next press on the canvas is the canvas's.
TEST_F(PanelHost, ThePointerLeavingTheWindowClosesAnOpenMenu) {
  const Bands& bands = window->bands();
  Testing::select(*window, {ids.a});
  window->areas().panel_controller.sync();
  const std::string before = text_of(window->context().session.document());
  // The two menus are kept in different parts of the bands and report through different questions,
  // `floating_open` and `project_menu_open`. The same steps are run for both.
  const std::vector<std::pair<std::string, std::function<void()>>> openers{
      {"a dropdown", [&] {
         // The entries carry real edits, blend modes for the selected node. If closing the menu
         // took an entry by mistake, the document text compared below would change.
         window->areas().panel_controller.apply_intents(
             {I{I::OpenChoiceMenu{{{"Normal", I{I::SetBlendMode{0}}}, {"Darken", I{I::SetBlendMode{1}}}},
                                  ui::role_id("inspector/nothing")}}});
       }},
      {"the project menu", [&] { window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}}); }},
  };
  for (const auto& [name, open] : openers) {
    SCOPED_TRACE(name);
    open();
    window->areas().panel_controller.sync();
    ASSERT_TRUE(bands.floating_open() || bands.project_menu_open());
    // The pointer is put over the canvas before it leaves, so the last known position is not on a
    // menu. Leaving itself is an event without a position.
    Testing::input(*window, shell::events::CursorMoved{600.0, 400.0});
    Testing::input(*window, shell::events::CursorLeft{});
    window->areas().panel_controller.sync();
    EXPECT_FALSE(bands.floating_open());
    EXPECT_FALSE(bands.project_menu_open());
    EXPECT_FALSE(bands.pointer_captured());
    // The point must be free again. A menu that had closed but still covered its area would
    // swallow the next press meant for the canvas.
    EXPECT_FALSE(bands.covers(600, 400));
    EXPECT_EQ(text_of(window->context().session.document()), before);
    EXPECT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{ids.a});
  }
}

// "toggleleftpanel" hiding the panel closes a menu left open and takes the
// keyboard from every band; showing it again leaves an open menu alone.
TEST_F(PanelHost, HidingTheLeftPanelClosesAnOpenMenuAndShowingItKeepsOne) {
  const Bands& bands = window->bands();
  const auto open_menu = [&] {
    // Opens a menu with the left panel in whatever state it is in; the test calls this with the
    // panel shown and later with it hidden. The assertions confirm that an open menu holds the
    // keyboard, which hiding the panel has to release.
    window->areas().panel_controller.apply_intents(
        {I{I::OpenChoiceMenu{{{"Normal", I{I::SetBlendMode{0}}}, {"Darken", I{I::SetBlendMode{1}}}},
                             ui::role_id("inspector/nothing")}}});
    window->areas().panel_controller.sync();
    ASSERT_TRUE(bands.floating_open());
    ASSERT_TRUE(bands.holds_keyboard());
  };
  const auto toggle = [&] {
    window->areas().commands.execute_command(protocol::Command{protocol::Command::ToggleLeftPanel{}});
    window->areas().panel_controller.sync();
  };
  open_menu();
  toggle();
  // A fatal check on the direction of the toggle. Were the panel shown here, the expectations
  // after it would describe the opposite case.
  ASSERT_FALSE(bands.left_panel_shown());
  EXPECT_FALSE(bands.floating_open());
  EXPECT_FALSE(bands.holds_keyboard());
  EXPECT_FALSE(bands.covers(600, 400));

  // Opened again while the panel is hidden, so the next toggle is the one that shows it. The menu
  // surviving it proves that the closing belongs to hiding and not to toggling.
  open_menu();
  toggle();
  ASSERT_TRUE(bands.left_panel_shown());
  EXPECT_TRUE(bands.floating_open());
}

// ---------------------------------------------------------- project menu

TEST_F(PanelHost, ProjectMenuListsFiveRecentsByStemUnderTheBreadcrumb) {
  std::vector<application::welcome::RecentProject> recents;
  for (const char* name : {"/p/Site.final.florn", "/p/b.florn", "/p/c.florn", "/p/d.florn", "/p/e.florn", "/p/f.florn"}) {
    // The flag says whether the project is still there; the next test gives false for one and gets
    // the "missing" refusal. Six are handed in here and the list stops at five, so "f" is left
    // out.
    recents.push_back({name, true});
  }
  Testing::recents(*window, recents);
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  const Bands& bands = window->bands();
  ASSERT_TRUE(bands.project_menu_open());
  ASSERT_TRUE(bands.project_menu().model.has_value());
  // The label is the file's stem: the last extension goes and no more, so "Site.final.florn" is
  // listed as "Site.final".
  EXPECT_EQ(bands.project_menu().model->recent_projects,
            (std::vector<std::string>{"Site.final", "b", "c", "d", "e"}));
  const auto crumb = bands.top_bar().bounds(ui::role_id("top-bar/breadcrumb"));
  ASSERT_TRUE(crumb.has_value());
  EXPECT_EQ(bands.project_menu_rect()->x, crumb->x);
  // Four points under the top bar, whose height is 48. Its left edge follows the breadcrumb and is
  // compared with the measured control, since that place may shift with the bar's contents.
  EXPECT_EQ(bands.project_menu_rect()->y, 52.0F);
  // A press outside closes it.
  EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::press(700, 600)));
  EXPECT_FALSE(bands.project_menu_open());
}

TEST_F(PanelHost, ProjectMenuEntriesRefuseWithTheirTexts) {
  // Performs an action, syncs and gives the notice shown. Consecutive refusals in this test have
  // different texts, so a notice left from the step before cannot pass for the new one.
  const auto toast_after = [&](const std::function<void()>& act) {
    act();
    window->areas().panel_controller.sync();
    return Testing::toast(*window).display_text().value_or("<none>");
  };
  // Row 0 is a project that is there, row 1 one that is not. The rows are later chosen by these
  // places.
  Testing::recents(*window, {{"/p/a.florn", true}, {"/p/gone.florn", false}});
  // Save without a package.
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  EXPECT_EQ(toast_after([&] { window->areas().panel_controller.apply_intents({I{I::SaveProject{}}}); }),
            "Refused: Save requires a destination; the native Save as picker is unavailable");
  // A Recent row after an edit: the menu was made for another revision.
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  // The menu remembers the context it was opened in, and this edit moves the revision on. A choice
  // from the open menu then no longer matches and is refused, though row 0 itself is fine.
  ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetName{ids.page, ids.a, "Edited"}));
  EXPECT_EQ(toast_after([&] { window->areas().project_menu.action(ProjectMenu::Entry::Recent, 0); }),
            "Refused: Recent project menu is stale; reopen it");
  // Opening the menu again takes the present context, so the refusals that follow come from the
  // row chosen and not from a stale menu. Row 1 is the missing project; row 5 lies outside a list
  // of two.
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  EXPECT_EQ(toast_after([&] { window->areas().panel_controller.apply_intents({I{I::OpenRecent{1}}}); }),
            "Refused: Recent project is missing; choose its folder in Welcome");
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  EXPECT_EQ(toast_after([&] { window->areas().panel_controller.apply_intents({I{I::OpenRecent{5}}}); }),
            "Refused: Recent project row is unavailable");
  // Open… without roots, then with unsaved changes, before any chooser.
  EXPECT_EQ(toast_after([&] { window->areas().panel_controller.apply_intents({I{I::OpenProject{}}}); }),
            "Refused: Open requires an approved project root; choose a folder in Welcome");
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "florn-menu-XXXXXX").string();
  // `mkdtemp` writes the directory's real name over the X characters, so `pattern` holds the path
  // from here on. The directory serves as the approved root, without which the earlier refusal
  // would come again.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  auto store = infrastructure::storage::ScopedPackageStore::open({fs::path(pattern)});
  ASSERT_TRUE(store.has_value());
  Testing::set_store(*window, *store);
  // With a root in place the request gets past the first check, and the unsaved session is what
  // stops it. This comes before a chooser opens, so no choice is asked for that could not be
  // carried out.
  Testing::dirty(*window);
  EXPECT_EQ(toast_after([&] { window->areas().panel_controller.apply_intents({I{I::OpenProject{}}}); }),
            "Refused: The open project has unsaved changes; save it before opening another project");
  // Taking the error code keeps `remove_all` from throwing if the directory cannot be removed; the
  // clean-up does not decide the test.
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
}

// The settings screen is opened from the menu's intent and closed by its own. Whether it is open
// is read from the optional, which is empty while it is closed.
TEST_F(PanelHost, ProjectMenuSettingsOpensTheSettingsScreenAndItCloses) {
  window->areas().panel_controller.apply_intents({I{I::OpenProjectMenu{}}});
  window->areas().panel_controller.apply_intents({I{I::OpenSettings{}}});
  EXPECT_TRUE(window->areas().screens.settings().has_value());
  window->areas().panel_controller.apply_intents({I{I::CloseSettings{}}});
  EXPECT_FALSE(window->areas().screens.settings().has_value());
}

// Two answers arrive before one sync, as when two requests finish within a frame. They are not
// queued up as two notices.
TEST_F(PanelHost, OnlyTheLaterOfTwoAnswersInOneFrameIsTheNotice) {
  Testing::answer(*window, protocol::Reply::refused("first"));
  Testing::answer(*window, protocol::Reply::refused("second"));
  window->areas().panel_controller.sync();
  EXPECT_EQ(Testing::toast(*window).display_text(), "Refused: second");
  // A later answer that is no refusal shows nothing new.
  Testing::answer(*window, protocol::Reply::refused("third"));
  // The Ok comes after "third" in the same frame and is the later of the two, so "third" is not
  // shown. The notice from the previous sync, "second", stays in place.
  Testing::answer(*window, protocol::Reply{protocol::Reply::Ok{}});
  window->areas().panel_controller.sync();
  EXPECT_EQ(Testing::toast(*window).display_text(), "Refused: second");
}

TEST_F(PanelHost, ProjectPicksFromAnotherRevisionAreDroppedSilently) {
  // The context is recorded before the edit below, so it names the earlier revision. A pick
  // carrying it stands for a chooser that was left open while the document changed.
  const ProjectMenu::Context made = window->areas().project_menu.current_context();
  ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetName{ids.page, ids.a, "Edited"}));
  {
    // The queue is filled under its lock, and the inner block ends that hold before the sync,
    // which goes through the same queues.
    std::lock_guard held(window->areas().project_menu.pick_queues()->lock);
    window->areas().project_menu.pick_queues()->projects.push_back({made, "/nowhere/x.florn"});
    // The second entry has the present context but no path, which is how a cancelled chooser
    // reports. The first is dropped as stale, this one as empty, and neither puts up a notice.
    window->areas().project_menu.pick_queues()->projects.push_back({window->areas().project_menu.current_context(), std::nullopt});
  }
  window->areas().panel_controller.sync();
  EXPECT_FALSE(Testing::toast(*window).text().has_value());
  // One from this revision outside every root is refused aloud.
  {
    std::lock_guard held(window->areas().project_menu.pick_queues()->lock);
    // The context is current this time and the path lies in no approved root. A choice made just
    // now gets an answer, where the outdated one was dropped without a word.
    window->areas().project_menu.pick_queues()->projects.push_back({window->areas().project_menu.current_context(), "/nowhere/Poster.florn"});
  }
  window->areas().panel_controller.sync();
  EXPECT_EQ(Testing::toast(*window).display_text(), "Refused: Project path is not approved or unavailable");
  // Inside a root, a file of another kind.
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "florn-pick-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  auto store = infrastructure::storage::ScopedPackageStore::open({fs::path(pattern)});
  ASSERT_TRUE(store.has_value());
  Testing::set_store(*window, *store);
  {
    std::lock_guard held(window->areas().project_menu.pick_queues()->lock);
    // The file is inside the root, so the path check passes and the kind is what is refused. The
    // extension in capitals does not count as ".florn": the comparison is by exact case. No such
    // file is created, and the refusal is still about its kind.
    window->areas().project_menu.pick_queues()->projects.push_back({window->areas().project_menu.current_context(), pattern + "/Poster.FLORN"});
  }
  window->areas().panel_controller.sync();
  EXPECT_EQ(Testing::toast(*window).display_text(), "Refused: Open accepts .florn and .zqv projects");
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
}

// A refused library is reported in the log, so this test reads log lines where its neighbours read
// the notice.
TEST_F(PanelHost, LibraryPicksOutsideTheRootsAreRefusedAndLogged) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "florn-lib-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  auto store = infrastructure::storage::ScopedPackageStore::open({fs::path(pattern)});
  ASSERT_TRUE(store.has_value());
  Testing::set_store(*window, *store);
  // Keeps the last 16 log lines in memory for the check below. The previous logger is held so it
  // can be put back.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("picks", sink));
  // Two paths that begin with the root and are still not files within it: the root directory
  // itself, and one that climbs out of it through "..". Comparing the beginning of the text would
  // let both through.
  for (const std::string& path : {pattern, pattern + "/../x.florn"}) {
    std::lock_guard held(window->areas().project_menu.pick_queues()->lock);
    // A library pick is tied to the project's id, not to a revision as project picks are.
    window->areas().project_menu.pick_queues()->libraries.push_back({window->context().session.project_id(), path});
  }
  const std::string before = text_of(window->context().session.document());
  window->areas().panel_controller.sync();
  // Restored before the checks, so the process-wide logger is back in place for later tests
  // whatever they find.
  spdlog::set_default_logger(previous);
  std::size_t refused = 0;
  for (const auto& line : sink->last_formatted()) {
    // Each comparison adds 0 or 1, so the sum is the number of lines with this refusal. Two are
    // expected, one per path.
    refused += line.find("band intent refused: choose a .florn file within an approved project root") !=
               std::string::npos;
  }
  EXPECT_EQ(refused, 2u);
  EXPECT_EQ(text_of(window->context().session.document()), before);
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
}

TEST_F(PanelHost, TheSheetOverTheEditorChoosesInsideTheRootsForOpenAndLibraries) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "florn-sheet-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root(pattern);
  // Two files with the project extension and one without. Each stream is a temporary, closed at
  // the end of its statement, so the files are complete before the chooser lists the directory.
  for (const char* name : {"Poster.florn", "icons.florn", "notes.txt"}) std::ofstream(root / name) << "x";
  auto store = infrastructure::storage::ScopedPackageStore::open({root});
  ASSERT_TRUE(store.has_value());
  Testing::set_store(*window, *store);
  const auto roots = (*store)->roots();
  // A click on the sheet's first row, in window points.
  const auto click_first_row = [&] {
    // These fatal checks leave the lambda and not the test. The row's bounds are used as window
    // positions without an offset, since the sheet is laid out over the window.
    ASSERT_TRUE(Testing::sheet(*window).has_value());
    const auto box = Testing::sheet(*window)->surface().bounds_of(ui::role_id("chooser/row0"));
    ASSERT_TRUE(box.has_value());
    Testing::input(*window, shell::events::CursorMoved{box->x + box->width / 2, box->y + box->height / 2});
    Testing::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
    Testing::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
  };
  // Sends the text as a single key press with no release, unlike the typing helper of the other
  // group. It is used for one letter at a time.
  const auto type = [&](const std::string& text) {
    Testing::input(*window, shell::events::KeyboardInput{text, text, true, false, 0});
  };

  // Open…: only projects are listed; the sheet takes the keys a person
  // types (no tool changes), and the chosen file waits in the project queue
  // with the context it opened in.
  ASSERT_FALSE(window->areas().project_menu.open_project_chooser(roots).has_value());
  // `open_project_chooser` returned no refusal, which means the sheet is up. The choice is not
  // opened at once: it goes to the same queue that the tests above fill by hand.
  ASSERT_TRUE(Testing::sheet(*window).has_value());
  EXPECT_EQ(Testing::sheet(*window)->chooser().entries().size(), 2u);
  type("P");
  EXPECT_EQ(window->tool(), protocol::Tool::Select);
  EXPECT_EQ(Testing::sheet(*window)->chooser().filter(), "P");
  // With "P" as the filter, "Poster.florn" matches and "icons.florn" does not, so the first row is
  // known without relying on the listing's order. The library part does the same with "i".
  click_first_row();
  EXPECT_FALSE(Testing::sheet(*window).has_value()) << "the choice closes the sheet";
  {
    std::lock_guard held(window->areas().project_menu.pick_queues()->lock);
    ASSERT_EQ(window->areas().project_menu.pick_queues()->projects.size(), 1u);
    EXPECT_EQ(window->areas().project_menu.pick_queues()->projects[0].path, (root / "Poster.florn").string());
    EXPECT_TRUE(window->areas().project_menu.pick_queues()->projects[0].context == window->areas().project_menu.current_context());
    // Emptied on purpose: the sync further down would otherwise take this pick up as a request to
    // open the project, in the middle of the library part.
    window->areas().project_menu.pick_queues()->projects.clear();
  }

  // The library panel: a cancel queues nothing; a chosen file is attached
  // on the next frame.
  ASSERT_FALSE(window->areas().project_menu.open_library_chooser(roots).has_value());
  // Escape ends the sheet without a choice. For a library that leaves the queue empty, and the
  // chooser can be opened again straight away.
  Testing::input(*window, shell::events::KeyboardInput{shell::NamedKey::escape, std::nullopt, true, false, 0});
  EXPECT_FALSE(Testing::sheet(*window).has_value());
  EXPECT_TRUE(window->areas().project_menu.pick_queues()->libraries.empty());
  ASSERT_FALSE(window->areas().project_menu.open_library_chooser(roots).has_value());
  type("i");
  click_first_row();
  ASSERT_EQ(window->areas().project_menu.pick_queues()->libraries.size(), 1u);
  // The pick waits until this sync attaches it. The library is named after the file's stem,
  // "icons", and its source keeps the full path. The file holds just "x", so attaching does not
  // depend on its contents.
  window->areas().panel_controller.sync();
  ASSERT_EQ(window->context().session.document().libraries().size(), 1u);
  EXPECT_EQ(window->context().session.document().libraries()[0].name, "icons");
  const auto* file =
      std::get_if<domain::LibrarySource::File>(&window->context().session.document().libraries()[0].source.kind);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->path, (root / "icons.florn").string());
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

// ---------------------------------------------------------- panel edits

TEST_F(PanelHost, LayerEyeAndLockAreOneStepEach) {
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetLayerVisible{scene_index(), ids.a, false}}}); });
  EXPECT_FALSE(node(ids.a)->visible);
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetLayerLocked{scene_index(), ids.b, true}}}); });
  EXPECT_TRUE(node(ids.b)->locked);
  // Another scene's row changes nothing, not even the revision.
  const std::uint64_t revision = window->context().session.revision();
  window->areas().panel_controller.apply_intents({I{I::SetLayerVisible{scene_index() + 1, ids.b, false}}});
  // Comparing the revision is stricter than comparing the text: it also rules out an edit that was
  // made and left the document looking the same.
  EXPECT_EQ(window->context().session.revision(), revision);
}

TEST_F(PanelHost, FlippingTwoNodesNegatesBothScalesInOneStep) {
  // A plain click on A, then a click on B with modifiers, so B joins the selection and does not
  // replace it. The assertion guards the rest, which would mean little with one node.
  window->areas().panel_controller.apply_intents(
      {I{I::SelectLayer{scene_index(), ids.a, 0}}, I{I::SelectLayer{scene_index(), ids.b, 0xFF}}});
  ASSERT_EQ(window->context().session.selection().size(), 2u);
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::Flip{false}}}); });
  // `false` flips left to right: x goes from 1 to -1 and y stays 1. Each node is mirrored through
  // its own scale, and both changes are in one undo step.
  EXPECT_EQ(node(ids.a)->transform.scale.x, -1.0F);
  EXPECT_EQ(node(ids.b)->transform.scale.x, -1.0F);
  EXPECT_EQ(node(ids.b)->transform.scale.y, 1.0F);
}

TEST_F(PanelHost, PositionAndOpacityTakeTheFieldAndPropertyRoads) {
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{scene_index(), ids.b, 0}}});
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetPosition{std::nullopt, 12.0F}}}); });
  EXPECT_EQ(node(ids.b)->transform.translation.y, 12.0F);
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetOpacity{0.5F}}}); });
  EXPECT_EQ(node(ids.b)->opacity, 0.5F);
}

// Walks one export row through its life: added, its format, scale and suffix changed, then
// removed. The cases work on the same row and build on one another, so their order counts.
TEST_F(PanelHost, ExportRowsAreAddedChangedAndRemovedOneStepEach) {
  ASSERT_TRUE(window->areas().selection_operations.select_by_ids({ids.a}, false).has_value());
  window->areas().panel_controller.sync();
  // Returns a copy of the list, so a result stays valid across the edit that follows.
  const auto exports = [&] { return node(ids.a)->exports; };
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::AddExport{}}}); });
  ASSERT_EQ(exports().size(), 1u);
  struct Case {
    const char* name;
    I::EditExport edit;
    domain::ExportSetting after;
  };
  // The first number picks the operation: 2 sets the format and 3 the scale or, when a text is
  // given, the suffix. Format 1 is Jpeg; the scale then becomes 2.0; the suffix "@2x" leaves that
  // scale alone although its own number is 0.
  for (const Case& c : {Case{"format", {2, 1.0F, std::nullopt, 0}, {domain::ExportFormat::Jpeg, 1.0F, ""}},
                        Case{"scale", {3, 2.0F, std::nullopt, 0}, {domain::ExportFormat::Jpeg, 2.0F, ""}},
                        Case{"suffix", {3, 0.0F, "@2x", 0}, {domain::ExportFormat::Jpeg, 2.0F, "@2x"}}}) {
    SCOPED_TRACE(c.name);
    expect_one_step([&] { window->areas().panel_controller.apply_intents({I{c.edit}}); });
    ASSERT_EQ(exports().size(), 1u);
    EXPECT_EQ(exports().front(), c.after);
  }
  // A row past the list, or no format of the four, changes nothing.
  const std::string before = text_of(window->context().session.document());
  const std::size_t steps = window->context().session.history().undo_entries().size();
  // In turn: row 3 of a list that has one, format 4 where the valid ones are 0 to 3, and 0.5,
  // which is no whole index. All three would change something if the number were rounded or
  // clamped.
  for (const I::EditExport& edit : {I::EditExport{3, 4.0F, std::nullopt, 3}, I::EditExport{2, 4.0F, std::nullopt, 0},
                                    I::EditExport{2, 0.5F, std::nullopt, 0}}) {
    window->areas().panel_controller.apply_intents({I{edit}});
  }
  EXPECT_EQ(text_of(window->context().session.document()), before);
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps);
  // Operation 1 takes row 0 away, which leaves the list empty again, also as one step.
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditExport{1, 0.0F, std::nullopt, 0}}}); });
  EXPECT_TRUE(exports().empty());
}

TEST_F(PanelHost, ADeviceModelTakesItsFirstFinishInOneStep) {
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditPrototypeDevice{1, "silver", 0}}}); });
  EXPECT_EQ(window->context().session.document().scene(ids.page)->prototype_device().finish, "silver");
  // The finish "silver" set just before belongs to the earlier choice. Choosing "iphone-16"
  // replaces it with that model's first finish, "black", in the same step, so the two do not
  // disagree in between.
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::ChooseDevice{"iphone-16"}}}); });
  const domain::PrototypeDevice& device = window->context().session.document().scene(ids.page)->prototype_device();
  EXPECT_EQ(device.model, "iphone-16");
  EXPECT_EQ(device.finish, "black");
  // No model is a valid choice and clears the field; it is not treated as a missing argument.
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::ChooseDevice{std::nullopt}}}); });
  EXPECT_FALSE(window->context().session.document().scene(ids.page)->prototype_device().model.has_value());
}

// ------------------------------------------------------ layer prototype

// The text of the newest refusal toast (a second one within its five
// seconds waits behind the first).
std::string newest_toast(const EditorWindow& window) {
  const canvas_chrome::Toast& toast = Testing::toast(window);
  return toast.held_text().value_or(toast.text().value_or("<none>"));
}

TEST_F(PanelHost, InteractionsAreAddedAndChangedOneStepEach) {
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{scene_index(), ids.a, 0}}});
  // A new interaction goes to the first other frame.
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditInteraction{8, 0, 0, 0}}}); });
  ASSERT_EQ(node(ids.a)->interactions.size(), 1u);
  // The reference is used before the next edit and then left; the checks after each later edit
  // fetch the interaction again.
  const domain::Interaction& added = node(ids.a)->interactions.front();
  EXPECT_EQ(added.trigger, domain::Trigger{domain::Trigger::Click{}});
  EXPECT_EQ(added.action, (domain::Action{domain::Action::Navigate{
                              domain::InteractionTarget{domain::InteractionTarget::Artboard{ids.b}}}}));
  EXPECT_EQ(added.transition.kind, domain::TransitionKind::Dissolve);

  // The transition popup's kind, a direction, "Back", an overlay on the
  // same target: each one step in place.
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetInteractionField{0, 5, 4}}}); });
  // The interaction is changed at its place, so from here on `front()` is the one added above. The
  // closing size check confirms that no edit added a second.
  EXPECT_EQ(node(ids.a)->interactions.front().transition.kind, domain::TransitionKind::SlideIn);
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditInteraction{6, 2, 0, 0}}}); });
  EXPECT_EQ(node(ids.a)->interactions.front().transition.direction, domain::TransitionDirection::Up);
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditInteraction{1, 1, 0, 0}}}); });
  // The action's kind changes from navigating to an overlay while its target, frame B, is carried
  // over. The "Back" choice after it replaces both the overlay and the target.
  EXPECT_EQ(node(ids.a)->interactions.front().action, domain::Action{domain::Action::OpenOverlay{ids.b}});
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditInteraction{7, 0, 0, 0}}}); });
  EXPECT_EQ(node(ids.a)->interactions.front().action,
            (domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Back{}}}}));
  ASSERT_EQ(node(ids.a)->interactions.size(), 1u);

  // An index past the list is stale; nothing changes.
  const std::uint64_t revision = window->context().session.revision();
  // The last value is the interaction's index: 1 in a list that holds one, where 0 would be valid.
  // This edit is refused with a notice, while the row intents for another scene are dropped
  // silently.
  window->areas().panel_controller.apply_intents({I{I::EditInteraction{5, 1, 0, 1}}});
  EXPECT_EQ(window->context().session.revision(), revision);
  EXPECT_EQ(newest_toast(*window), "interaction index is stale");
}

// The page has a single frame, so a new interaction finds no other frame to lead to. Going back is
// the fallback, since it needs no target.
TEST(PanelHostOneFrame, ANewInteractionOnTheScenesOnlyFrameNavigatesBack) {
  SceneFixture page;
  const domain::NodeId only = page.add(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}));
  domain::Document document = domain::Document::untitled();
  document.add_scene(page.scene);
  auto window = EditorWindow::create(WindowConfig{}, std::move(document));
  Testing::size(*window, 1200, 800);
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{*window->context().session.open_scene_index(), only, 0}}});
  // Read after the selection click and before the edit. One more step is expected from adding, and
  // the same number after the last edit shows that the impossible "Navigate to" added none.
  const std::size_t steps = window->context().session.history().undo_entries().size();
  window->areas().panel_controller.apply_intents({I{I::EditInteraction{8, 0, 0, 0}}});
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  const domain::Node* node =
      window->context().session.document().scene(*window->context().session.open_scene())->node(only);
  ASSERT_EQ(node->interactions.size(), 1u);
  EXPECT_EQ(node->interactions.front().action,
            (domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Back{}}}}));
  // Its action made "Navigate to" again has no frame to go to.
  window->areas().panel_controller.apply_intents({I{I::EditInteraction{1, 0, 0, 0}}});
  EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
}

TEST_F(PanelHost, ScrollSettingsApplyToEverySelectedLayerInOneStep) {
  window->areas().panel_controller.apply_intents(
      {I{I::SelectLayer{scene_index(), ids.a, 0}}, I{I::SelectLayer{scene_index(), ids.b, 0xFF}}});
  // One setting reaches both frames in a single step. The loop looks at A and B separately, as an
  // edit of just one of them would also count as one step.
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetScrollOverflow{1}}}); });
  for (const auto& id : {ids.a, ids.b}) {
    EXPECT_EQ(node(id)->data.get_if<domain::Frame>()->scroll, domain::ScrollAxis::Vertical);
  }
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditScrollBehaviour{2, 1, {}}}}); });
  EXPECT_EQ(node(ids.b)->data.get_if<domain::Frame>()->snap, domain::ScrollSnap::Children);
  // A sticky setting needs a sticky layer; a sticky one takes it.
  const std::uint64_t revision = window->context().session.revision();
  window->areas().panel_controller.apply_intents({I{I::EditScrollPosition{4, 12.0F}}});
  EXPECT_EQ(window->context().session.revision(), revision);
  // Both layers lack the sticky position, so the offset has nowhere to go. The edit is refused
  // instead of making them sticky on its own; the step after does that explicitly, and the same
  // offset is then taken.
  EXPECT_EQ(newest_toast(*window), "sticky setting requires a sticky layer");
  expect_one_step([&] {
    window->areas().panel_controller.apply_intents({I{I::SetScrollPosition{domain::ScrollPosition{domain::ScrollPosition::Sticky{}}}}});
  });
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::EditScrollPosition{4, 12.0F}}}); });
  // `std::get` also checks the kind: it would throw if the layer's position were anything but
  // sticky.
  EXPECT_EQ(std::get<domain::ScrollPosition::Sticky>(node(ids.a)->scroll_position.kind).offset, 12.0F);
  EXPECT_EQ(std::get<domain::ScrollPosition::Sticky>(node(ids.b)->scroll_position.kind).offset, 12.0F);
}

// ------------------------------------------------------------ components

TEST_F(PanelHost, AComponentTileDraggedOntoTheCanvasPlacesOneInstance) {
  window->areas().panel_controller.apply_intents({I{I::SwitchLeftPanelTab{1}}});
  window->areas().panel_controller.sync();
  ASSERT_EQ(window->bands().left_panel_model()->tab, 1);
  ASSERT_EQ(window->bands().left_panel_model()->components.size(), 2u);
  // Tile 1 is the second component, the scene "Card"; tile 0 is the open page itself, which cannot
  // be placed in itself.
  const auto tile = window->bands().left_panel().bounds("left-panel/components/tile/1");
  ASSERT_TRUE(tile.has_value());
  const float x = tile->x + tile->width / 2;
  // The tile's bounds are relative to the left panel, which begins 48 points down, under the top
  // bar. It starts at the window's left edge, so x needs no offset.
  const float y = tile->y + tile->height / 2 + 48.0F;
  // The press on a tile already creates the drag state, but not as started: it could still be a
  // click. The move decides.
  const auto press_and_move = [&](float dx) {
    ASSERT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::press(x, y)));
    ASSERT_TRUE(window->areas().component_drag.state().has_value());
    (void)window->areas().panel_controller.pointer(ui::PointerEvent::move(x + dx, y));
  };
  // Four points start nothing; a little more does.
  press_and_move(4.0F);
  EXPECT_FALSE(window->areas().component_drag.state()->started);
  (void)window->areas().panel_controller.pointer(ui::PointerEvent::move(x + 4.01F, y));
  // The pointer must go more than 4 points from the press: 4.0 exactly leaves the drag waiting,
  // 4.01 starts it. The button is not pressed again in between, so the distance is measured from
  // the original press.
  EXPECT_TRUE(window->areas().component_drag.state()->started);
  // A drop on a panel places nothing.
  const std::string before = text_of(window->context().session.document());
  // Released over the left panel. The event is still reported as taken and the drag is cleared, so
  // the next one begins from nothing.
  EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::release(100, 400)));
  EXPECT_FALSE(window->areas().component_drag.state().has_value());
  EXPECT_EQ(text_of(window->context().session.document()), before);

  // On the canvas: a selected instance of "Card" there, one undo step.
  expect_one_step([&] {
    // Goes past the threshold first, then to the canvas at (600, 400), and lets go there. The move
    // over the canvas and the earlier ones add no undo step; the drop is the one that
    // `expect_one_step` counts.
    press_and_move(200.0F);
    EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::move(600, 400)));
    EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::release(600, 400)));
    ASSERT_EQ(window->context().session.selection().size(), 1u);
  });
  const domain::Scene& page = *window->context().session.document().scene(ids.page);
  const domain::Node& root = *page.node(page.root());
  // The page had the two frames A and B; the instance is the third child and the last, which puts
  // it in front of them.
  ASSERT_EQ(root.children.size(), 3u);
  const domain::Node& placed = *page.node(root.children.back());
  const auto* instance = placed.data.get_if<domain::SceneInstance>();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->scene, ids.card);
  // The drop point goes through the camera to become a scene position. The test makes the same
  // conversion with the same camera, so the values can be compared exactly.
  const base::Vec2 at = window->context().view.camera.screen_to_scene({600, 400});
  EXPECT_EQ(placed.transform.translation.x, at.x);
  EXPECT_EQ(placed.transform.translation.y, at.y);

  // The panels changed under a started drag (the palette turned dark): the
  // drop places nothing.
  const std::string placed_once = text_of(window->context().session.document());
  press_and_move(200.0F);
  const application::ThemeChoice dark{application::ThemeChoice::Value::Dark};
  // The theme is changed while the button is down and the drag has started. The assertion after it
  // makes sure the palette did change, as otherwise the drop would rightly place an instance.
  window->areas().commands.execute_command(protocol::Command{protocol::Command::SetTheme{dark}});
  ASSERT_TRUE(is_dark(window->palette()));
  EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::move(600, 400)));
  // The pointer events are still taken although nothing is placed: the drag owns the pointer until
  // the release, and the canvas must not see the tail of it as a click.
  EXPECT_TRUE(window->areas().panel_controller.pointer(ui::PointerEvent::release(600, 400)));
  EXPECT_FALSE(window->areas().component_drag.state().has_value());
  EXPECT_EQ(text_of(window->context().session.document()), placed_once);
}

TEST_F(PanelHost, PlacingAComponentChecksItsTileAndItsScene) {
  // The error comes back as text and nothing is placed. Tile 5 is well past the two there are.
  EXPECT_EQ(window->areas().component_drag.create_scene_instance(5, std::nullopt).error(), "no component at that tile");
  // The open scene itself would hold itself.
  EXPECT_FALSE(window->areas().component_drag.create_scene_instance(0, base::Vec2{0, 0}).has_value());
  const std::string before = text_of(window->context().session.document());
  // Without a position the caller leaves the place to the operation. The test checks that an
  // instance is made, not where.
  ASSERT_TRUE(window->areas().component_drag.create_scene_instance(1, std::nullopt).has_value());
  EXPECT_NE(text_of(window->context().session.document()), before);
}

// Dragging one of several selected layer rows carries every selected layer
// in the order the list shows them, as one undo step; an unselected row
// carries itself alone.
TEST(PanelHostLayerDrag, ASelectedRowCarriesTheWholeSelectionInItsOrder) {
  // The root's children back to front: the frame "F", then "A", "B", "C";
  // the list shows C, B, A, F.
  SceneFixture page;
  std::vector<domain::NodeId> made;
  for (const char* name : {"F", "A", "B", "C"}) {
    domain::Node node =
        scene_draw::testing::at(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}), 30.0F * made.size(), 0);
    node.name = name;
    made.push_back(page.add(std::move(node)));
  }
  const auto [f, a, b, c] = std::array{made[0], made[1], made[2], made[3]};
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene_id = document.add_scene(page.scene);
  std::unique_ptr<EditorWindow> window = EditorWindow::create(WindowConfig{}, std::move(document));
  Testing::size(*window, 1200, 800);
  window->areas().panel_controller.sync();
  const std::uint64_t scene = *window->context().session.open_scene_index();
  const auto children = [&](const domain::NodeId& parent) {
    return window->context().session.document().scene(scene_id)->node(parent)->children;
  };
  const domain::NodeId root = window->context().session.document().scene(scene_id)->root();
  // A is clicked first, then C is added. B, lying between them in the list, stays unselected,
  // which makes the cases show gaps closing as the two move together.
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{scene, a, 0}}, I{I::SelectLayer{scene, c, 0xFF}}});
  ASSERT_EQ(window->context().session.selection().size(), 2u);
  const auto drag = [&](I::MoveLayer move) {
    const std::size_t steps = window->context().session.history().undo_entries().size();
    // Begin, move and commit go in as one batch, the way a finished row drag would arrive. They
    // must come to one undo step even when two layers move.
    window->areas().panel_controller.apply_intents({I{I::BeginGesture{}}, I{std::move(move)}, I{I::CommitGesture{}}});
    EXPECT_EQ(window->context().session.history().undo_entries().size(), steps + 1);
  };

  struct Case {
    const char* what;
    I::MoveLayer move;
    std::vector<domain::NodeId> root_after, f_after;
  };
  // The start is F, A, B, C, back to front. Moving A into F takes C along and leaves F, B at the
  // top level with A, C inside. The last two cases end in the same order, F, B, A, C, for
  // different reasons: in one A and C move to the front, in the other B alone moves down to just
  // above F.
  const std::vector<Case> cases{
      // Into F: both go on top of its children, C still above A.
      {"A dragged into F", I::MoveLayer{0, {}, true, f, scene, a}, {f, b}, {a, c}},
      // Above F: right above it, C above A, B still on top.
      {"C dragged above F", I::MoveLayer{1, f, false, {}, scene, c}, {f, a, c, b}, {}},
      // To the bottom of the list's end: the top level's front, in order.
      {"A dragged past the last row", I::MoveLayer{0, {}, false, {}, scene, a}, {f, b, a, c}, {}},
      // An unselected row moves alone.
      {"B dragged above F", I::MoveLayer{1, f, false, {}, scene, b}, {f, b, a, c}, {}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.what);
    drag(one.move);
    EXPECT_EQ(children(root), one.root_after);
    EXPECT_EQ(children(f), one.f_after);
    // Moving the rows does not change what is selected. That also holds for B, which is dragged
    // without becoming part of the selection.
    EXPECT_EQ(window->context().session.selection().size(), 2u);
    window->areas().history_steps.undo();
    // The undo brings back the starting order, which the next case needs. Checking it here keeps a
    // failed undo from showing up as a wrong result in the case after.
    EXPECT_EQ(children(root), (std::vector{f, a, b, c}));
  }
}

// ------------------------------------------------------- style and shape rows

domain::Style colour_style(std::string name, domain::Rgba colour) {
  // Takes a new id on every call, so two styles made with the same name and colour would still be
  // different entries in the table.
  return domain::Style{domain::StyleId::fresh(), std::move(name),
                       domain::StyleValue{domain::StyleValue::Color{domain::Paint::one(colour)}}};
}

// "Page" with the frame "A" and an ellipse path "E"; the styles "Brand"
// (colour), "Soft" (effect) and "Ink" (colour).
class StyleAndShapeRows : public ::testing::Test {
 protected:
  // Builds the page by hand because the style and shape rows need a frame with a plain red fill
  // and a path that still knows its shape. The frame comes first, then the ellipse 100 units to
  // its right.
  void SetUp() override {
    SceneFixture page;
    domain::Node frame = scene_draw::testing::frame(40, 40, {1, 0, 0, 1});
    frame.name = "A";
    a = page.add(std::move(frame));
    domain::Path path;
    path.shape = domain::Shape{domain::Shape::Ellipse{}};
    path.shape_size = base::Vec2{50, 50};
    // The outline is worked out from the shape at the size set above. Shape, size and subpaths
    // describe the same ellipse, so they have to be kept in step if one is changed here.
    path.subpaths = path.shape->subpaths({50, 50});
    path.fill = domain::Paint::one({0, 0, 1, 1});
    domain::Node ellipse = scene_draw::new_node_owned_name("E", domain::NodeData{std::move(path)});
    e = page.add(scene_draw::testing::at(std::move(ellipse), 100, 0));
    page.scene.set_name("Page");
    domain::Document document = domain::Document::untitled();
    document.add_scene(page.scene);
    EXPECT_TRUE(document.insert_style(colour_style("Brand", {0.1F, 0.2F, 0.3F, 1})).has_value());
    EXPECT_TRUE(document
                    .insert_style(domain::Style{domain::StyleId::fresh(), "Soft",
                                                domain::StyleValue{domain::StyleValue::Effect{}}})
                    .has_value());
    EXPECT_TRUE(document.insert_style(colour_style("Ink", {0, 0, 0, 1})).has_value());
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    // The window is tall so that the inspector's style and shape rows are laid out in view; the
    // tests click them at their measured places.
    Testing::size(*window, 1200, 2400);
    window->areas().panel_controller.sync();
  }

  const domain::Node& node(const domain::NodeId& id) const {
    return *window->context().session.document().scene(*window->context().session.open_scene())->node(id);
  }
  // Replaces the selection with one node and syncs, so the inspector is laid out for that node
  // before a test asks for a control's place.
  void select(const domain::NodeId& id) {
    window->areas().panel_controller.apply_intents({I{I::SelectLayer{*window->context().session.open_scene_index(), id, 0}}});
    window->areas().panel_controller.sync();
  }
  domain::StyleId id_of(const std::string& name) const {
    for (const auto& [id, style] : window->context().session.document().styles()) {
      if (style.name == name) return id;
    }
    // A name the table does not hold gives a default id and no failure. A test comparing against
    // it should therefore be sure that the style exists.
    return {};
  }
  // The middle of an inspector control, in window points.
  std::optional<std::pair<float, float>> inspector_point(std::string_view role) const {
    const ui::Rect origin = window->bands().inspector_rect();
    const std::optional<ui::Rect> box = window->bands().inspector().bounds(ui::role_id(role));
    // A control that is not laid out for the present selection has no bounds, and the result is
    // empty. Tests use this to ask whether a row is shown at all.
    if (!box) return std::nullopt;
    return std::pair{origin.x + box->x + box->width / 2, origin.y + box->y + box->height / 2};
  }
  void click(std::pair<float, float> at) {
    (void)window->areas().panel_controller.pointer(ui::PointerEvent::press(at.first, at.second));
    (void)window->areas().panel_controller.pointer(ui::PointerEvent::release(at.first, at.second));
    // The sync applies what the click changed to the panels, such as an opened menu or a new row,
    // so a test can look for it directly afterwards.
    window->areas().panel_controller.sync();
  }
  // The status text the style library posted last.
  std::optional<std::string> last_style_status() {
    std::optional<std::string> status;
    // Takes the events out of the outbox, so a second call reports just what was posted since.
    // With several style statuses waiting, the last one wins; with none the result is empty, which
    // is not the same as an empty text.
    for (const protocol::Event& event : window->context().outbox.take()) {
      if (const auto* refused = std::get_if<protocol::Event::StyleRefused>(&event.value)) status = refused->text;
    }
    return status;
  }

  void expect_one_step(const std::function<void()>& edit) { window_panels::expect_one_step(*window, edit); }

  domain::NodeId a, e;
  std::unique_ptr<EditorWindow> window;
};

TEST_F(StyleAndShapeRows, AColourStyleChosenFromItsRowLinksTheFrameInOneStep) {
  select(a);
  const auto apply = inspector_point("inspector/styles/color/apply");
  ASSERT_TRUE(apply.has_value());
  click(*apply);
  ASSERT_TRUE(window->bands().floating_open());
  // The menu lists the colour styles only, in the table's order; the
  // chosen one is named by its place in the whole table.
  std::vector<std::string> colours;
  for (const auto& [id, style] : window->context().session.document().styles()) {
    if (style.value.value_kind() == domain::StyleKind::Color) colours.push_back(style.name);
  }
  // The place of "Ink" is worked out at run time. The ids are new in each run, so the test does
  // not assume in which order the table gives the styles. "Soft" is an effect style and must not
  // be counted, as the menu leaves it out.
  const std::size_t ink = static_cast<std::size_t>(std::ranges::find(colours, "Ink") - colours.begin());
  const ui::Rect menu = *window->bands().floating_rect();
  const auto item = window->bands().floating().bounds(ui::role_id(fmt::format("menu/item/{}", ink)));
  ASSERT_TRUE(item.has_value());
  // The item's bounds are relative to the open menu, so the menu's corner is added. The click runs
  // inside the helper because choosing the item is the edit; opening the menu before it makes no
  // step.
  expect_one_step([&] { click({menu.x + item->x + item->width / 2, menu.y + item->y + item->height / 2}); });
  EXPECT_EQ(node(a).styles.get(domain::StyleKind::Color), id_of("Ink"));
  // A style that was applied posts an empty status, which is how an earlier refusal text is
  // cleared for the clients.
  EXPECT_EQ(last_style_status(), "");

  // Detach clears the reference in one step; the row shows it applied.
  ASSERT_TRUE(inspector_point("inspector/styles/color/detach").has_value());
  // The point is looked up again, since the row now shows a detach control that was not there
  // before the style was linked.
  expect_one_step([&] { click(*inspector_point("inspector/styles/color/detach")); });
  EXPECT_FALSE(node(a).styles.get(domain::StyleKind::Color).has_value());
}

TEST_F(StyleAndShapeRows, AnEffectStyleChosenFromItsRowLinksTheFrameInOneStep) {
  select(a);
  // The frame's effects show, and with them the effect style row.
  ASSERT_TRUE(inspector_point("inspector/styles/effect/apply").has_value());
  click(*inspector_point("inspector/styles/effect/apply"));
  ASSERT_TRUE(window->bands().floating_open());
  const ui::Rect menu = *window->bands().floating_rect();
  // There is one effect style, "Soft", so it is item 0 whatever the order of the table.
  const auto item = window->bands().floating().bounds(ui::role_id("menu/item/0"));
  ASSERT_TRUE(item.has_value());
  expect_one_step([&] { click({menu.x + item->x + item->width / 2, menu.y + item->y + item->height / 2}); });
  EXPECT_EQ(node(a).styles.get(domain::StyleKind::Effect), id_of("Soft"));
}

TEST_F(StyleAndShapeRows, StyleRowsRefuseWhatDoesNotFitAndChangeNothing) {
  select(a);
  // Taken before the refusals and compared at the end. The selection is extended in between, so an
  // equal revision also shows that selecting does not count as a change of the document.
  const std::uint64_t revision = window->context().session.revision();
  (void)window->context().outbox.take();
  // Past the end of the table, then the text colour kind, which a frame
  // does not carry.
  window->areas().panel_controller.apply_intents({I{I::ApplyStyle{3}}});
  // The table has three styles, places 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(last_style_status(), "style row is outside the current library");
  window->areas().panel_controller.apply_intents({I{I::DetachStyle{4}}});
  EXPECT_EQ(last_style_status(), "this style kind does not fit every selected node");
  // "From selection" with two nodes selected.
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{*window->context().session.open_scene_index(), e, 0xFF}}});
  // Two nodes are selected, the frame and the ellipse, with a red and a blue fill. There is no
  // single value that a new style could take.
  window->areas().panel_controller.apply_intents({I{I::CreateStyle{"Two", 0}}});
  EXPECT_EQ(last_style_status(), "select one compatible node with a uniform current value");
  EXPECT_EQ(window->context().session.revision(), revision);
  EXPECT_EQ(window->context().session.document().styles().size(), 3u);
}

TEST_F(StyleAndShapeRows, TheTypedNameMakesAStyleFromTheSelectionInOneStep) {
  select(a);
  // The name goes into the panel's own field and not into the document. It takes effect when the
  // create control is clicked, which is why that click alone is the counted step.
  window->areas().panel_controller.apply_intents({I{I::SetStyleName{"Signal", 0}}});
  window->areas().panel_controller.sync();
  EXPECT_EQ(window->bands().style_name(), "Signal");
  const auto create = inspector_point("inspector/styles/color/create");
  ASSERT_TRUE(create.has_value());
  expect_one_step([&] { click(*create); });
  const domain::StyleId made = id_of("Signal");
  const domain::Style* style = window->context().session.document().style(made);
  ASSERT_NE(style, nullptr);
  // The new style holds the frame's present fill, the opaque red from set-up, and the frame is
  // linked to it in the same step.
  EXPECT_EQ(style->value, (domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({1, 0, 0, 1})}}));
  EXPECT_EQ(node(a).styles.get(domain::StyleKind::Color), made);
}

// A name the table holds already is not given to a second style: each
// press of "From selection" with "Signal" typed makes the next free name.
TEST_F(StyleAndShapeRows, FromSelectionWithATakenNameMakesTheNextFreeName) {
  select(a);
  window->areas().panel_controller.apply_intents({I{I::SetStyleName{"Signal", 0}}});
  window->areas().panel_controller.sync();
  // Measured once and clicked three times, so the control has to stay where it is while the frame
  // gains a linked style.
  const auto create = inspector_point("inspector/styles/color/create");
  ASSERT_TRUE(create.has_value());
  const std::size_t before = window->context().session.document().styles().size();
  // Each press is a full step with its own undo and redo. The typed name stays in the field after
  // a style is made, which lets the second and third press ask for "Signal" again.
  for (int i = 0; i < 3; ++i) expect_one_step([&] { click(*create); });
  std::vector<std::string> names;
  for (const auto& [id, style] : window->context().session.document().styles()) {
    if (style.name.starts_with("Signal")) names.push_back(style.name);
  }
  // Sorted because the table need not give the styles in the order they were made. For these three
  // names the alphabetical order is also the order of making.
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Signal", "Signal 2", "Signal 3"}));
  EXPECT_EQ(window->context().session.document().styles().size(), before + 3);
  EXPECT_EQ(node(a).styles.get(domain::StyleKind::Color), id_of("Signal 3")) << "the node takes the style made last";
}

TEST_F(StyleAndShapeRows, AShapeFieldSetsTheEllipsesSweepInOneStep) {
  select(e);
  ASSERT_TRUE(inspector_point("inspector/shape/sweep").has_value());
  expect_one_step([&] { window->areas().panel_controller.apply_intents({I{I::SetShapeField{180.0F, ui::ShapeField::Sweep}}}); });
  const auto* path = node(e).data.get_if<domain::Path>();
  // Both are needed before the next line: the node must be a path, and the path must still carry
  // its shape. A path without one has no sweep to read.
  ASSERT_TRUE(path != nullptr && path->shape.has_value());
  EXPECT_EQ(std::get<domain::Shape::Ellipse>(path->shape->kind).sweep, 180.0F);

  // Refused without a change: a field the shape lacks, a value that is not
  // finite, two selected nodes, a frame.
  const std::uint64_t revision = window->context().session.revision();
  // The refusals in order: a count, which an ellipse does not have; an infinite start angle; and a
  // sweep with both nodes selected. After that the frame alone is selected, and it is no path at
  // all.
  window->areas().panel_controller.apply_intents({I{I::SetShapeField{5.0F, ui::ShapeField::Count}}});
  window->areas().panel_controller.apply_intents({I{I::SetShapeField{std::numeric_limits<float>::infinity(), ui::ShapeField::Start}}});
  window->areas().panel_controller.apply_intents({I{I::SelectLayer{*window->context().session.open_scene_index(), a, 0xFF}}});
  window->areas().panel_controller.apply_intents({I{I::SetShapeField{90.0F, ui::ShapeField::Sweep}}});
  select(a);
  window->areas().panel_controller.apply_intents({I{I::SetShapeField{90.0F, ui::ShapeField::Sweep}}});
  // One comparison covers all four attempts. The selection changes between them leave the revision
  // alone, so any difference would come from a shape edit that went through.
  EXPECT_EQ(window->context().session.revision(), revision);
}

}  // namespace
}  // namespace intent_windows
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
