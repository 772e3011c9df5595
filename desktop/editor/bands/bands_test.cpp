// The editor's panels. On `PanelController` alone (the real panels and document
// session, the desk's roles answered by recording stubs): where they sit and
// what they cover, what a click in the layer list asks for, a double click's
// rename by the presses' own times, the inspector's wheel and its place
// across selections, the floating menu and the flyout and project menu
// panels, the hover, the panel fingerprint and the conversation band. On the
// editor window: typed keys and shortcuts around a clicked row, a row drag
// given up as another scene opens, the panels' edits reaching the document
// as undo steps, the layer rows and the context events, the pickers the paint
// rows open, tooltips from the panel controls, and an editor frame drawing
// the panels on lavapipe with their regions in the capture report. Without
// either: the icons and the inspector's corner and clipping rows built from
// the document.

#include <functional>
#include <limits>
#include <variant>

#include <gtest/gtest.h>

#include "editor/bands/command_for.hpp"
#include "editor/bands/testing/panel_controller_fixture.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/double_click_cases.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/panels/chrome_palette.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "editor/testing/window_testing.hpp"
#include "editor/testing/window_gpu_test.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/log_capture.hpp"
#include "renderer/testing/offscreen.hpp"
#include "ui/roles.hpp"
#include "ui/testing/inspector_panel.hpp"

namespace florn::renderer::window {

struct BandTesting {
  static void size(EditorWindow& w, std::uint32_t width, std::uint32_t height, double scale) {
    size_window(w, width, height, scale);
  }
  static void cursor(EditorWindow& w, double x, double y) { w.areas().canvas_input.move_cursor({x, y}); }
  static void install(EditorWindow& w, Gpu gpu) { w.install_gpu(std::make_unique<Gpu>(std::move(gpu))); }
  static void view(EditorWindow& w, const camera::Camera2d& view) { w.context().view.camera = view; }
  static std::size_t typed_export_paths(const EditorWindow& w) { return w.areas().exports.form().paths.size(); }
  static void input(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
};

namespace FLORN_UNIT {

using Testing = BandTesting;
using scene_draw::testing::SceneFixture;

struct Named {
  domain::NodeId a, b, c;
};

// One 2D scene holding the frames "A", "B" and "C", in that stacking order.
domain::Document three_frames(Named& ids) {
  SceneFixture fixture;
  domain::NodeId* slots[] = {&ids.a, &ids.b, &ids.c};
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    domain::Node node = scene_draw::testing::at(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}), -10.0F + 30.0F * i, -10);
    node.name = names[i];
    *slots[i] = fixture.add(std::move(node));
  }
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  return document;
}

// The middle of the layer row that `bands` shows `id` on, in window points.
std::pair<float, float> layer_row_centre(const Bands& bands, const domain::NodeId& id) {
  const auto* model = bands.left_panel_model();
  EXPECT_NE(model, nullptr);
  const auto& panel = bands.left_panel();
  for (std::size_t row : panel.visible_rows) {
    if (model->rows[row].node != id) continue;
    const std::size_t p = *panel.visible_position(row);
    const float y = ui::left_panel::kTabStripHeight + panel.first_row_top() +
                    ui::left_panel::kRowPitch * static_cast<float>(p) - panel.scroll;
    return {140.0F, Bands::kTopBarHeight + y + ui::left_panel::kRowPitch / 2.0F};
  }
  ADD_FAILURE() << "no visible row";
  return {};
}

class WindowBands : public ::testing::Test {
 protected:
  void SetUp() override {
    window = EditorWindow::create(WindowConfig{}, three_frames(ids));
    Testing::size(*window, 1200, 800, 1.0);
    window->areas().panel_controller.sync();
  }

  const domain::Node* node(const domain::NodeId& id) const {
    const domain::Scene* scene = window->context().session.document().scene(*window->context().session.open_scene());
    return scene->node(id);
  }

  // The open scene's layer rows built afresh from the document.
  // The "layers" event as rows listed afresh give it.
  protocol::Event::Layers event_rows_from_scratch() const {
    protocol::Outbox outbox;
    const LayerRows rows{window->context().session, outbox, window->areas().panel_controller};
    return std::get<protocol::Event::Layers>(rows.event().value);
  }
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

// The same scene on `PanelController` alone (bands/testing/panel_controller_fixture.hpp):
// the real panels and session; what the desk hands the window and the
// other areas is recorded by the stubs.
class DeskBands : public ::testing::Test {
 protected:
  void SetUp() override {
    desk_fixture = std::make_unique<PanelControllerFixture>(three_frames(ids));
    // The rows the layer list shows the frames on, topmost first.
    fx().edits.rows = {{ids.c, 0}, {ids.b, 1}, {ids.a, 2}};
    desk().sync();
  }

  PanelControllerFixture& fx() { return *desk_fixture; }
  PanelController& desk() { return desk_fixture->desk; }
  Bands& bands() { return desk_fixture->bands; }
  DocumentSession& session() { return desk_fixture->session(); }

  // The middle of the layer row showing `id`, in window points.
  std::pair<float, float> row_centre(const domain::NodeId& id) { return layer_row_centre(bands(), id); }

  void click(float x, float y, ui::Modifiers modifiers = {}) {
    EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(x, y, modifiers)));
    EXPECT_TRUE(desk().pointer(ui::PointerEvent::release(x, y, modifiers)));
  }

  Named ids;
  std::unique_ptr<PanelControllerFixture> desk_fixture;
};

TEST(BandIcons, KnownIconsComeAtSixteenUnitsStrokedInBlackAndUnknownOnesAreNone) {
  const BandIcons icons;
  EXPECT_FALSE(icons.icon("no-such-icon").has_value());
  const std::optional<domain::Path> minus = icons.icon("minus");
  ASSERT_TRUE(minus.has_value());
  ASSERT_EQ(minus->strokes.size(), 1U);
  const domain::Stroke& stroke = minus->strokes.front();
  EXPECT_FLOAT_EQ(stroke.width, 1.75F * 16.0F / 24.0F);
  EXPECT_EQ(stroke, domain::Stroke::solid(domain::Rgba{0, 0, 0, 1}, stroke.width));
  EXPECT_TRUE(stroke.dashes.empty());
  EXPECT_TRUE(minus->fill.empty());
  ASSERT_EQ(minus->subpaths.size(), 1U);
  EXPECT_FLOAT_EQ(minus->subpaths.front().start.x, 5.0F * 16.0F / 24.0F);
  EXPECT_FLOAT_EQ(minus->subpaths.front().start.y, 12.0F * 16.0F / 24.0F);
}

TEST(WindowBandDefaults, ANewWindowEditsNoFieldAndBuildsItsPanelsOnTheFirstSync) {
  Named ids;
  const auto window = EditorWindow::create(WindowConfig{}, three_frames(ids));
  EXPECT_FALSE(window->bands().holds_keyboard()) << "no text field is being edited";
  EXPECT_FALSE(window->bands().holds_pointer());
  EXPECT_FALSE(window->bands().floating_open());
  EXPECT_FALSE(window->bands().project_menu_open());
  EXPECT_TRUE(window->bands().left_panel_shown());
  EXPECT_EQ(window->bands().left_panel_model(), nullptr);
  EXPECT_EQ(window->bands().left_panel().height, 1002.0F);
  EXPECT_EQ(Testing::typed_export_paths(*window), 0U) << "every node starts at its own default export path";
  Testing::size(*window, 1200, 800, 1.0);
  window->areas().panel_controller.sync();
  EXPECT_NE(window->bands().left_panel_model(), nullptr);
  EXPECT_FALSE(window->bands().holds_keyboard());
}

TEST_F(DeskBands, PanelsCoverTheirPlacesAndLeaveTheCanvas) {
  struct Case {
    float x, y;
    bool covered;
  };
  // 1200 × 800 points: the top bar is 48 high, the side panels 280 wide;
  // each area holds its edges.
  for (const Case c : {Case{10, 10, true}, Case{600, 48, true}, Case{600, 48.1F, false}, Case{140, 400, true},
                       Case{280, 400, true}, Case{280.1F, 400, false}, Case{600, 400, false},
                       Case{919.9F, 400, false}, Case{920, 400, true}, Case{1199, 799, true}, Case{1200, 400, true},
                       Case{1200.1F, 400, false}, Case{-1, 400, false}}) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(bands().covers(c.x, c.y), c.covered);
  }
  // The canvas press is not the panels'.
  EXPECT_FALSE(desk().pointer(ui::PointerEvent::press(600, 400)));
}

// A row's click asks the layer commands for its row: alone, or added with
// Shift; the session then holds what they selected.
TEST_F(DeskBands, LayerRowsClickSelectAndShiftClickExtends) {
  using C = protocol::Command;
  const auto* model = bands().left_panel_model();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->rows.size(), 3u);
  // The topmost node first, as the layer list shows them.
  EXPECT_EQ(model->rows[0].name, "C");
  EXPECT_EQ(model->rows[2].name, "A");

  const std::uint64_t first = desk().context_fingerprint();
  const auto [bx, by] = row_centre(ids.b);
  click(bx, by);
  EXPECT_EQ(fx().edits.layer_commands, (std::vector<C>{C{C::SelectLayerModified{first, 1, std::nullopt, false}}}));
  session().put_selection({ids.b});

  desk().sync();
  const std::uint64_t second = desk().context_fingerprint();
  const auto [cx, cy] = row_centre(ids.c);
  click(cx, cy, ui::Modifiers{.shift = true});
  EXPECT_EQ(fx().edits.layer_commands, (std::vector<C>{C{C::SelectLayerModified{first, 1, std::nullopt, false}},
                                                       C{C::SelectLayerModified{second, 0, std::nullopt, true}}}));
  session().put_selection({ids.b, ids.c});
  // The rows follow the selection on the next sync; the inspector shows it.
  desk().sync();
  model = bands().left_panel_model();
  EXPECT_TRUE(model->rows[0].selected);
  EXPECT_TRUE(model->rows[1].selected);
  EXPECT_FALSE(model->rows[2].selected);
  ASSERT_TRUE(bands().inspector().model->selection.has_value());
  EXPECT_EQ(bands().inspector().model->selection->common.count, 2u);
  // Selecting is not an edit.
  EXPECT_TRUE(fx().edits.commands.empty());
  EXPECT_TRUE(fx().edits.edits.empty());
  EXPECT_EQ(session().revision(), 0u);
}

TEST_F(WindowBands, AClickedRowTakesTypedKeysLeavesShortcutsToTheCanvasAndADoubleClickRenamesIt) {
  // As the native window delivers them: pointer moves, buttons and keys.
  const auto send = [&](const shell::WindowEvent& event) {
    Testing::input(*window, event);
    window->areas().panel_controller.sync();
  };
  const auto click_at = [&](std::pair<float, float> at) {
    send(shell::events::CursorMoved{at.first, at.second});
    send(shell::events::MouseInput{true, shell::MouseButton::left});
    send(shell::events::MouseInput{false, shell::MouseButton::left});
  };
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
  click_at(row_centre(ids.a));
  send(shell::events::KeyboardInput{shell::NamedKey::shift, std::nullopt, false, false, 0});
  EXPECT_EQ(window->context().session.selection(), (std::vector<domain::NodeId>{ids.b, ids.a}));
  // The document's shortcuts still reach it: Ctrl+D duplicates the rows'
  // nodes, Ctrl+Z takes that back.
  const auto count = [&] {
    return window->context().session.document().scene(*window->context().session.open_scene())->nodes().size();
  };
  const std::size_t nodes = count();
  send(shell::events::KeyboardInput{std::string("d"), std::nullopt, true, false, shell::Modifier::command});
  EXPECT_EQ(count(), nodes + 2);
  send(shell::events::KeyboardInput{std::string("z"), std::nullopt, true, false, shell::Modifier::command});
  EXPECT_EQ(count(), nodes);
  send(shell::events::ModifiersChanged{0});  // Ctrl let go

  // Two clicks on a row: its name is edited in place; Enter gives it. The
  // window's clock stands still between them, however slowly the test runs.
  window->hold_clock_at(std::chrono::steady_clock::now());
  click_at(row_centre(ids.c));
  click_at(row_centre(ids.c));
  window->hold_clock_at(std::nullopt);
  ASSERT_TRUE(window->bands().left_panel().rename.has_value());
  named(shell::NamedKey::backspace);  // "C", the caret after it
  type("Headline");
  named(shell::NamedKey::enter);
  EXPECT_FALSE(window->bands().left_panel().rename.has_value());
  EXPECT_EQ(name_of(ids.c), "Headline");
  EXPECT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{ids.c});
}

// Each press timed as the window times it: by its own time, else by the
// window's clock when routed.
TEST_F(DeskBands, TwoClicksOnARowRenameItWhenTheyHappenedCloseWhateverTheRoutingDelay) {
  for (const testing::DoubleClickCase& c : testing::kDoubleClickCases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const auto [x, y] = row_centre(ids.c);
    const Instant t0 = std::chrono::steady_clock::now();
    const auto click = [&](float at_x, std::optional<Instant> at, Instant routed) {
      fx().host.now = routed;
      (void)desk().pointer(ui::PointerEvent::move(at_x, y));
      for (ui::PointerEvent event : {ui::PointerEvent::press(at_x, y), ui::PointerEvent::release(at_x, y)}) {
        event.at = at.value_or(routed);
        (void)desk().pointer(event);
      }
      desk().sync();
    };
    click(x, c.apart ? std::optional<Instant>(t0) : std::nullopt, t0);
    click(x + c.dx, c.apart ? std::optional<Instant>(t0 + *c.apart) : std::nullopt, t0 + c.routed_apart);
    EXPECT_EQ(bands().left_panel().rename.has_value(), c.is_double);
  }
}

// A layer row being dragged when another scene opens (a client's switch)
// gives its drag up at once: the gesture the drag opened is abandoned in
// the same sync that shows the other scene's rows, not left open until
// the pointer next moves.
TEST_F(WindowBands, ARowDragEndsWithItsGestureWhenAnotherSceneOpens) {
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
  send(shell::events::CursorMoved{x, y + 6.0F});
  ASSERT_TRUE(window->bands().left_panel().drag.has_value());
  ASSERT_TRUE(window->context().session.gesture().has_value()) << "the drag opened its gesture";

  window->areas().commands.execute_command(protocol::Command{protocol::Command::Scene{1}});
  window->areas().panel_controller.sync();
  ASSERT_EQ(window->context().session.open_scene(), window->context().session.document().scenes()[1].id());
  EXPECT_FALSE(window->bands().left_panel().drag.has_value());
  EXPECT_FALSE(window->context().session.gesture().has_value()) << "the drag's gesture is still open";
  // The release that follows moves nothing.
  const std::uint64_t revision = window->context().session.revision();
  send(shell::events::MouseInput{false, shell::MouseButton::left});
  EXPECT_EQ(window->context().session.revision(), revision);
  EXPECT_FALSE(window->context().session.gesture().has_value());
}

TEST_F(WindowBands, SyncRebuildsOnlyWhenWhatThePanelsShowChanged) {
  const std::uint64_t builds = window->bands().model_builds();
  window->areas().panel_controller.sync();
  window->areas().panel_controller.sync();
  EXPECT_EQ(window->bands().model_builds(), builds);
  // A rename through the panel is one undo step, and the list shows it.
  const std::uint64_t scene = *window->context().session.open_scene_index();
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::RenameLayer{"Renamed", scene, ids.a}}});
  EXPECT_EQ(node(ids.a)->name, "Renamed");
  EXPECT_EQ(window->context().session.history().undo_entries().size(), 1u);
  window->areas().panel_controller.sync();
  EXPECT_EQ(window->bands().model_builds(), builds + 1);
  EXPECT_EQ(window->bands().left_panel_model()->rows[2].name, "Renamed");
  // A rename for another scene's rows changes nothing.
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::RenameLayer{"Other", scene + 1, ids.a}}});
  EXPECT_EQ(node(ids.a)->name, "Renamed");
}

// The wheel over the inspector: a notch that moves its column is taken and
// drawn; one that finds the column already at the end it turns towards is
// taken too (the canvas does not zoom under the panel) but moves nothing the
// panels show, so no frame is asked for.
TEST_F(DeskBands, AWheelAtTheInspectorsEndIsTakenWithoutMovingWhatThePanelsShow) {
  session().put_selection({ids.a});
  desk().sync();
  const ui::Rect column = bands().inspector_rect();
  const float x = column.x + column.width / 2;
  const float y = column.y + 100.0F;
  const ui::Band& inspector = bands().inspector();
  ASSERT_TRUE(inspector.viewport.has_value());
  const float travel = inspector.content_height - inspector.viewport->second;
  ASSERT_GT(travel, 28.0F) << "a frame's inspector runs past the window";
  struct Step {
    const char* what;
    float delta;
    bool unchanged;
  };
  const Step steps[] = {
      {"up at the top", -28.0F, true},
      {"down one notch", 28.0F, false},
      {"down past the end", 1.0e6F, false},
      {"down at the end", 28.0F, true},
      {"back up", -28.0F, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const Bands::Routed routed = bands().pointer(ui::PointerEvent::scroll(step.delta, x, y));
    EXPECT_TRUE(routed.consumed);
    EXPECT_EQ(routed.unchanged, step.unchanged);
  }
  EXPECT_EQ(inspector.scroll, travel - 28.0F);
}

// Wheeled down one node's inspector, another node selected shows its
// inspector from the top; the same selection synced again keeps the place.
TEST_F(DeskBands, AnotherSelectionShowsTheInspectorFromItsTop) {
  session().put_selection({ids.a});
  desk().sync();
  const ui::Rect column = bands().inspector_rect();
  const ui::Band& inspector = bands().inspector();
  (void)bands().pointer(ui::PointerEvent::scroll(56.0F, column.x + column.width / 2, column.y + 100.0F));
  desk().sync();
  ASSERT_EQ(inspector.scroll, 56.0F);
  desk().sync();
  EXPECT_EQ(inspector.scroll, 56.0F) << "nothing changed, nothing moved";
  session().put_selection({ids.b});
  desk().sync();
  EXPECT_EQ(inspector.scroll, 0.0F);
  ASSERT_TRUE(inspector.viewport.has_value());
  const domain::Node* rows = inspector.scene.node(ui::role_id("inspector"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->transform.translation.y, 0.0F) << "the rows are drawn from their top";
}

// A row click selects the way the clients' "selectlayermodified" does:
// the clients hear of it, a hidden node's row selects nothing, and an
// added row clicked again with Command lets it go.
TEST_F(WindowBands, ALayerRowClickTakesTheClientsSelectionRoad) {
  const std::uint64_t scene = *window->context().session.open_scene_index();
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
  EXPECT_EQ(window->context().session.selection(), (std::vector{ids.b, ids.c}));
  (void)click_row(ids.b, 0x100U);
  EXPECT_EQ(window->context().session.selection(), std::vector{ids.c});

  ASSERT_TRUE(window->areas().document_changes.apply_command(
      domain::command::SetVisible{*window->context().session.open_scene(), ids.a, false}));
  window->areas().panel_controller.sync();
  (void)click_row(ids.a, 0);
  EXPECT_TRUE(window->context().session.selection().empty()) << "a hidden node is not selected";
}

// The Libraries tab offers the built-in icon set until it is attached, and
// lists each attached library by its source; a light's row shows the
// frame icon.
TEST_F(WindowBands, TheLibrariesTabListsAttachedLibrariesAndOffersTheIconSet) {
  using ui::left_panel::LibraryEntry;
  using ui::left_panel::LibrarySource;
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::SwitchLeftPanelTab{2}}});
  window->areas().panel_controller.sync();
  const auto* model = window->bands().left_panel_model();
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->attached.empty());
  EXPECT_EQ(model->available, (std::vector<LibraryEntry>{{"Lucide icons", false, LibrarySource::BuiltIn}}));

  const domain::LibraryRef file{"lib", domain::LibrarySource{domain::LibrarySource::File{"Projects/lib.florn"}}};
  const std::optional<protocol::Reply> attached = window->areas().edit_verbs.apply_edit(protocol::Edit{protocol::Edit::AttachLibrary{file}});
  ASSERT_FALSE(attached && std::holds_alternative<protocol::Reply::Refused>(attached->value));
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::AttachLibrary{0}}});
  window->areas().panel_controller.sync();
  model = window->bands().left_panel_model();
  EXPECT_EQ(model->attached, (std::vector<LibraryEntry>{{"lib", true, LibrarySource::Attached},
                                                        {"Lucide icons", true, LibrarySource::BuiltIn}}));
  EXPECT_TRUE(model->available.empty());

  const domain::Scene flat =
      domain::Scene::new_with_root("Space", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Scene space(flat.id(), flat.name(), domain::SceneKind::ThreeD, flat.camera(), flat.prototype_device(),
                      flat.root(), flat.nodes());
  const domain::Node sun = renderer::scene_draw::new_node_owned_name(
      "Sun", domain::NodeData{domain::Light{{domain::LightKind::Directional{}}, {1, 1, 1, 1}, 1.0F, false}});
  const domain::NodeId light = sun.id;
  ASSERT_TRUE(space.insert(space.root(), sun, std::numeric_limits<std::uint64_t>::max()).has_value());
  domain::Document lit = domain::Document::untitled();
  const domain::SceneId space_id = space.id();
  lit.add_scene(std::move(space));
  const auto rows = left_panel_model_of(lit, space_id, {}).rows;
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows.front().node, light);
  EXPECT_EQ(rows.front().kind, ui::left_panel::LayerKind::Frame);
}

// Every hundredth inspector rebuild reports the median time the rebuilds
// and their layouts took, once.
TEST_F(DeskBands, EveryHundredInspectorRebuildsReportTheirMedianOnce) {
  renderer::testing::LogCapture log;
  for (int i = 0; i < 120; ++i) {
    session().put_selection({i % 2 == 0 ? ids.a : ids.b});
    desk().sync();
  }
  EXPECT_EQ(log.count("inspector rebuild plus layout (app shaper; budget 500 us) median_us="), 1);
  EXPECT_EQ(log.count(" samples=100"), 1);
}

TEST_F(WindowBands, LayerRowsKeptAcrossMovesFollowEveryEditTheyShow) {
  const domain::SceneId scene = *window->context().session.open_scene();
  const auto move = [&](const domain::NodeId& id, float x) {
    domain::Transform3 place = node(id)->transform;
    place.translation.x = x;
    ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetTransform{scene, id, place}));
    window->areas().panel_controller.sync();
  };
  const std::vector<ui::left_panel::LayerRow> before = window->bands().left_panel_model()->rows;
  move(ids.b, 400.0F);
  EXPECT_EQ(window->bands().left_panel_model()->rows, before);
  // After a move kept the rows, a visibility change, a rename and a
  // selection still reach them.
  ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetVisible{scene, ids.c, false}));
  window->areas().panel_controller.sync();
  EXPECT_FALSE(window->bands().left_panel_model()->rows[0].visible);
  move(ids.c, 300.0F);
  window->areas().panel_controller.apply_intents(
      {ui::Intent{ui::Intent::RenameLayer{"Moved", *window->context().session.open_scene_index(), ids.b}}});
  window->areas().panel_controller.sync();
  EXPECT_EQ(window->bands().left_panel_model()->rows[1].name, "Moved");
  window->areas().panel_controller.apply_intents(
      {ui::Intent{ui::Intent::SelectLayer{*window->context().session.open_scene_index(), ids.a, 0}}});
  window->areas().panel_controller.sync();
  move(ids.a, 200.0F);
  const std::vector<ui::left_panel::LayerRow>& rows = window->bands().left_panel_model()->rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[2].selected);
  EXPECT_EQ(rows, window_rows_from_scratch());
}

// Each edit stamps the list anew, and only the newest stamp is pending. The
// rows themselves are neither copied nor written: an edit of one node in a
// large scene costs no walk over every row.
TEST_F(WindowBands, AnEditStampsTheLayerListWithoutTouchingItsRows) {
  const domain::SceneId scene = *window->context().session.open_scene();
  const auto pending = [&] {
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
  const std::vector<protocol::Layer> listed = *first[0].rows;
  for (const float opacity : {0.25F, 0.75F}) {
    ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetOpacity{scene, ids.a, opacity}));
    const std::vector<protocol::Event::Layers> lists = pending();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].view, event_rows_from_scratch().view);
    EXPECT_NE(lists[0].view, first[0].view);
    EXPECT_EQ(lists[0].rows->data(), first[0].rows->data()) << "the same rows, not a copy";
    EXPECT_EQ(*lists[0].rows, listed);
  }
}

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
  domain::Scene other = domain::Scene::new_with_root("Other", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const domain::SceneId other_id = other.id();
  struct Step {
    const char* name;
    std::function<void()> run;
    bool read_again;
  };
  const std::vector<Step> steps{
      {"opacity", [&] { apply(cmd::SetOpacity{scene, ids.a, 0.5F}); }, false},
      {"move", [&] { apply(moved(ids.b, 300.0F)); }, false},
      {"fill", [&] { apply(cmd::SetFill{scene, ids.c, {}}); }, false},
      {"undoing the fill", [&] { ASSERT_TRUE(window->areas().history_steps.apply_undo()); }, false},
      {"a drag of two previews",
       [&] {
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
         const protocol::Reply reply =
             window->areas().inspector_edits.apply_inspector_edit(protocol::Property{protocol::Property::Opacity{0.3F}});
         ASSERT_FALSE(std::holds_alternative<protocol::Reply::Refused>(reply.value));
       },
       false},
      {"scene switch", [&] { open_listed_scene(window->context().session, other_id); }, true},
      {"back to the first scene", [&] { open_listed_scene(window->context().session, scene); }, true},
  };
  window->areas().panel_controller.sync();
  (void)window->areas().layer_rows.event();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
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
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].name, fresh[fresh.size() - 1 - i].name);
    EXPECT_EQ(std::get<protocol::Event::Layers>(event.value).view, listed.view);
  }
}

// A frame with the given corners and clipping, 100 wide, at (x, 0).
domain::Node rounded(float x, domain::CornerRadius radius, bool clips) {
  domain::Node node = scene_draw::testing::at(scene_draw::testing::frame(100, 100, {1, 1, 1, 1}, clips), x, 0);
  node.data.get_if<domain::Frame>()->corner_radius = radius;
  return node;
}

domain::Node rounded_image(float x, domain::CornerRadius radius) {
  domain::Image image;
  image.size = {100, 100};
  image.corner_radius = radius;
  return scene_draw::testing::at(scene_draw::new_node_owned_name("Image", domain::NodeData{image}), x, 0);
}

// What the inspector's appearance rows show of the selection's corners and
// clipping, built from the document as the window builds them.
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
  const std::array<base::Vec2, 3> corners{base::Vec2{0, 0}, base::Vec2{50, 0}, base::Vec2{50, 50}};
  outlined.subpaths.push_back(domain::Subpath::polyline(corners, true));
  ASSERT_TRUE(window->areas().edit_verbs.apply_edit(E{std::move(outlined)}).has_value());
  const domain::Scene& scene = *window->context().session.document().scene(*window->context().session.open_scene());
  const std::vector<domain::NodeId> made = scene.node(scene.root())->children;
  ASSERT_EQ(made.size(), 3U);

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
    window->areas().selection_operations.set_selection({made[c.node]});
    window->areas().panel_controller.sync();
    const std::optional<ui::Rect> box = window->bands().inspector().bounds(ui::role_id(c.role));
    ASSERT_TRUE(box.has_value());
    const ui::Rect column = window->bands().inspector_rect();
    const float x = column.x + box->x + box->width / 2;
    const float y = column.y + box->y + box->height / 2;
    Testing::input(*window, shell::events::CursorMoved{x, y});
    Testing::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
    Testing::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
    ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
    EXPECT_EQ(window->areas().pickers.colour_picker()->picker.slot(), c.slot);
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
  Testing::input(*window, shell::events::CursorMoved{column.x + chip->x + 20, column.y + chip->y + 14});
  Testing::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
  Testing::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
  ASSERT_TRUE(window->areas().pickers.colour_picker().has_value());
  const auto& picker = window->areas().pickers.colour_picker()->picker;
  const auto kind = picker.region_rect(widgets::colour::role::kind);
  const base::Vec2 origin = picker.surface().origin;
  Testing::input(*window, shell::events::CursorMoved{origin.x + kind.x + 18 + 71.5 * 1.5, origin.y + kind.y + kind.height / 2});
  Testing::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
  Testing::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
  const domain::Node* card =
      window->context().session.document().scene(*window->context().session.open_scene())->node(made[0]);
  ASSERT_NE(card, nullptr);
  const auto& fill = card->data.get_if<domain::Frame>()->fill;
  ASSERT_EQ(fill.size(), 1U);
  const auto* gradient = std::get_if<domain::Paint::Gradient>(&fill.front().kind);
  ASSERT_NE(gradient, nullptr) << "the fill is a gradient now";
}

TEST(InspectorModelOfSelection, CornersAndClippingReachTheAppearanceRows) {
  constexpr std::string_view kDash = "\u2014";
  constexpr std::string_view kNoRow = "<none>";
  struct Case {
    const char* name;
    std::vector<domain::Node> nodes;
    std::string_view radius;  // the "Corner radius" field
    bool radius_mixed;
    std::array<std::string_view, 4> corners;  // top left, top right, bottom right, bottom left
    std::string_view clips;                   // the "Clips content" row
  };
  const domain::CornerRadius r32{32, 32, 32, 32};
  const domain::CornerRadius r8{8, 8, 8, 8};
  const domain::CornerRadius four{4, 8, 12, 16};
  const std::array<std::string_view, 4> c32{"32", "32", "32", "32"};
  const std::array<std::string_view, 4> c4{"4", "8", "12", "16"};
  std::vector<Case> cases;
  cases.push_back({"uniform radius, clipping", {rounded(0, r32, true)}, "32", false, c32, "On"});
  cases.push_back({"square corners, clipping", {rounded(0, {}, true)}, "0", false, {"0", "0", "0", "0"}, "On"});
  cases.push_back({"four radii, no clipping", {rounded(0, four, false)}, kDash, true, c4, "Off"});
  cases.push_back({"two frames alike", {rounded(0, r32, true), rounded(150, r32, true)}, "32", false, c32, "On"});
  cases.push_back({"two frames differ in both",
                   {rounded(0, r32, true), rounded(150, r8, false)},
                   kDash,
                   true,
                   {kDash, kDash, kDash, kDash},
                   "Mixed"});
  cases.push_back({"same four radii, clipping differs",
                   {rounded(0, four, false), rounded(150, four, true)},
                   kDash,
                   true,
                   c4,
                   "Mixed"});
  cases.push_back({"one corner differs",
                   {rounded(0, r32, false), rounded(150, {32, 32, 32, 0}, false)},
                   kDash,
                   true,
                   {"32", "32", "32", kDash},
                   "Off"});
  cases.push_back({"image", {rounded_image(0, {10, 10, 10, 10})}, "10", false, {"10", "10", "10", "10"}, kNoRow});
  cases.push_back({"frame and image", {rounded(0, r8, true), rounded_image(150, r8)}, "8", false,
                   {"8", "8", "8", "8"}, kNoRow});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFixture fixture;
    std::vector<domain::NodeId> selection;
    for (const domain::Node& node : c.nodes) selection.push_back(fixture.add(node));
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    const std::optional<ui::inspector::SelectionModel> model =
        selection_model_of(document, fixture.scene.id(), selection);
    ASSERT_TRUE(model.has_value());

    ui::testing::InspectorPanel panel;
    panel.build(*model, "appearance");
    EXPECT_EQ(panel.entry("inspector/position/radius").name, "Corner radius");
    EXPECT_EQ(panel.text("inspector/position/radius/value"), c.radius);
    const auto radius = panel.on("inspector/position/radius");
    ASSERT_FALSE(radius.empty());
    const auto& typed = std::get<ui::ControlAction::TypeNumber>(radius[0].action.kind);
    EXPECT_EQ(typed.property.mixed, c.radius_mixed);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(panel.text(fmt::format("inspector/position/corner/{}/value", i)), c.corners[i]) << "corner " << i;
    }
    EXPECT_EQ(panel.text("inspector/appearance/clips-content/value"), c.clips);
  }
}

// A frame and an image of it selected together show the sections they
// share, whichever was selected first.
TEST(InspectorModelOfSelection, AFrameAndItsImageShowTheSectionsTheyShare) {
  for (const bool image_first : {false, true}) {
    SCOPED_TRACE(image_first ? "image first" : "frame first");
    SceneFixture fixture;
    const domain::NodeId frame = fixture.add(rounded(0, {}, true));
    const domain::NodeId image = fixture.add(rounded_image(10, {}), frame);
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    const std::vector<domain::NodeId> selection =
        image_first ? std::vector{image, frame} : std::vector{frame, image};
    const std::optional<ui::inspector::SelectionModel> model =
        selection_model_of(document, fixture.scene.id(), selection);
    ASSERT_TRUE(model.has_value());
    const std::vector<std::string_view> sections = model->section_list(false);
    for (const std::string_view shared : {"transform", "sizing", "appearance"}) {
      EXPECT_NE(std::ranges::find(sections, shared), sections.end()) << shared;
    }
    ui::testing::InspectorPanel panel;
    panel.build(*model, "appearance");
    EXPECT_EQ(panel.text("inspector/appearance/opacity/value"), "100");
  }
}

TEST_F(WindowBands, InspectorEditsApplyToTheSelectionAsOneStep) {
  window->areas().panel_controller.apply_intents(
      {ui::Intent{ui::Intent::SelectLayer{*window->context().session.open_scene_index(), ids.a, 0}},
       ui::Intent{ui::Intent::SelectLayer{*window->context().session.open_scene_index(), ids.b, 1}}});
  ASSERT_EQ(window->context().session.selection().size(), 2u);
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::SetOpacity{0.25F}}});
  EXPECT_EQ(node(ids.a)->opacity, 0.25F);
  EXPECT_EQ(node(ids.b)->opacity, 0.25F);
  EXPECT_EQ(node(ids.c)->opacity, 1.0F);
  EXPECT_EQ(window->context().session.history().undo_entries().size(), 1u);
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::SetPosition{std::nullopt, 7.0F}}});
  EXPECT_EQ(node(ids.a)->transform.translation.x, -10.0F);
  EXPECT_EQ(node(ids.a)->transform.translation.y, 7.0F);
  // The name field names one layer: with two selected it renames none.
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::RenameSelection{"Both"}}});
  EXPECT_EQ(node(ids.b)->name, "B");
  EXPECT_EQ(window->context().session.history().undo_entries().size(), 2u);
  // What this build cannot do yet is counted, not applied.
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::DetachInstance{}}});
  EXPECT_EQ(window->areas().panel_controller.intents_left(), 1u);
  EXPECT_EQ(window->context().session.history().undo_entries().size(), 2u);
}

TEST_F(DeskBands, FloatingMenuTakesThePointerAndKeysUntilClosed) {
  Bands& bands = this->bands();
  session().put_selection({ids.c});
  desk().sync();
  // Opened beside an anchor near the bottom right, it flips and stays in.
  bands.open_floating({{"Hide", ui::Intent{ui::Intent::SetVisible{false}}}, {"Lock", ui::Intent{ui::Intent::SetLocked{true}}}},
                      ui::Rect{1150, 780, 10, 10});
  ASSERT_TRUE(bands.floating_open());
  const ui::Rect placed = *bands.floating_rect();
  EXPECT_EQ(placed.width, 208.0F);
  EXPECT_EQ(placed.height, 64.0F);
  EXPECT_LE(placed.x + placed.width, 1200.0F);
  EXPECT_LE(placed.y + placed.height, 800.0F);
  EXPECT_TRUE(bands.covers(placed.x + 1, placed.y + 1));
  EXPECT_TRUE(bands.holds_keyboard());

  // A press elsewhere only closes it.
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(600, 400)));
  EXPECT_FALSE(bands.floating_open());
  EXPECT_FALSE(bands.holds_keyboard());

  // Escape closes it too.
  bands.open_floating({{"Hide", ui::Intent{ui::Intent::SetVisible{false}}}}, ui::Rect{600, 300, 10, 10});
  EXPECT_TRUE(desk().key(ui::KeyEvent::named(ui::KeyName::Escape)));
  EXPECT_FALSE(bands.floating_open());

  // Picking a row carries its intent out and closes the menu.
  bands.open_floating({{"Hide", ui::Intent{ui::Intent::SetVisible{false}}}}, ui::Rect{600, 300, 10, 10});
  const ui::Band& menu = bands.floating();
  ASSERT_FALSE(menu.controls.empty());
  const auto row = menu.bounds(menu.controls.front().node);
  ASSERT_TRUE(row.has_value());
  const ui::Rect at = *bands.floating_rect();
  EXPECT_TRUE(fx().edits.commands.empty());
  click(at.x + row->x + row->width / 2, at.y + row->y + row->height / 2);
  // "Hide" is the selection's visibility command.
  const std::optional<protocol::Command> hide = bands::command_for(ui::Intent{ui::Intent::SetVisible{false}});
  ASSERT_TRUE(hide.has_value());
  EXPECT_EQ(fx().edits.commands, std::vector<protocol::Command>{*hide});
  EXPECT_FALSE(bands.floating_open());
  // Closing what is closed says so.
  EXPECT_FALSE(bands.close_floating());
}

TEST_F(DeskBands, AnOpenMenuIsDrawnOnItsPanelWithItsFocusedRowHighlighted) {
  Bands& bands = this->bands();
  bands.open_floating({{"Hide", ui::Intent{ui::Intent::SetVisible{false}}},
                       {"Lock", ui::Intent{ui::Intent::SetLocked{true}}},
                       {"Zoom to fit", ui::Intent{ui::Intent::ZoomToFit{}}}},
                      ui::Rect{100, 120, 0, 0});
  const ui::Rect placed = *bands.floating_rect();
  ASSERT_EQ(placed.width, 208.0F);
  ASSERT_EQ(placed.height, 92.0F);
  // A view at scale 2 where window point p lands on world point p - (10, 20).
  const camera::Camera2d view{{590, 380}, {2400, 1600}, 2.0F};
  protocol::CaptureReport report;
  const std::optional<selection::Overlay> drawn = bands.floating_overlay_recorded(report, view, 2.0F);
  ASSERT_TRUE(drawn.has_value());
  const canvas_chrome::ChromePalette palette = chrome_palette_of(Palette::light());
  const auto quad_at = [&](const std::array<float, 4>& place, const std::array<float, 4>& colour) {
    return std::ranges::count_if(drawn->quads, [&](const scene_draw::QuadDraw& quad) {
      return quad.color == colour && std::abs(quad.place[0] - place[0]) < 1e-3F &&
             std::abs(quad.place[1] - place[1]) < 1e-3F && std::abs(quad.place[2] - place[2]) < 1e-3F &&
             std::abs(quad.place[3] - place[3]) < 1e-3F;
    });
  };
  // The border, then the card fill one point inside it.
  EXPECT_EQ(quad_at({90, 100, 208, 92}, palette[1]), 1);
  EXPECT_EQ(quad_at({91, 101, 206, 90}, palette[0]), 1);
  EXPECT_TRUE(std::ranges::any_of(drawn->quads, [](const scene_draw::QuadDraw& q) { return q.softness > 0.0F; }))
      << "the panel has no shadow";
  // The first row took the keyboard focus: only it is highlighted, opaque.
  const ui::Band& menu = bands.floating();
  const std::optional<ui::Rect> row = menu.bounds(ui::role_id("menu/item/0"));
  ASSERT_TRUE(row.has_value());
  const float grey = 0.91309869F;
  EXPECT_EQ(quad_at({90 + row->x, 100 + row->y, row->width, row->height}, {grey, grey, grey, 1.0F}), 1);
  EXPECT_EQ(std::ranges::count_if(drawn->quads, [&](const scene_draw::QuadDraw& q) { return q.color[0] == grey; }), 1);
  // The rows' labels over it, and the menu's region in the report.
  EXPECT_EQ(drawn->texts.size(), 3U);
  EXPECT_TRUE(drawn->recorded.empty());
  ASSERT_FALSE(report.surfaces.empty());
  EXPECT_EQ(report.surfaces.back().kind, protocol::SurfaceKind::FloatingMenu);

  // A window narrower than the menu squeezes it: the panel and the
  // highlight stay, the labels go.
  fx().resize(140, 800);
  desk().sync();
  ASSERT_TRUE(bands.floating_open());
  ASSERT_LT(bands.floating_rect()->width, 148.0F);
  const camera::Camera2d narrow{{70, 400}, {140, 800}, 1.0F};
  const std::optional<selection::Overlay> squeezed = bands.floating_overlay_recorded(report, narrow, 1.0F);
  ASSERT_TRUE(squeezed.has_value());
  EXPECT_TRUE(squeezed->texts.empty());
  EXPECT_EQ(std::ranges::count_if(squeezed->quads, [&](const scene_draw::QuadDraw& q) { return q.color[0] == grey; }),
            1);
  EXPECT_GE(squeezed->quads.size(), 3U);
}

TEST_F(DeskBands, TheToolFlyoutAndTheProjectMenuAreDrawnOnTheirOwnPanels) {
  Bands& bands = this->bands();
  const canvas_chrome::ChromePalette palette = chrome_palette_of(Palette::light());
  // A view at scale 1 where window point p lands on world point p.
  const camera::Camera2d view{{600, 400}, {1200, 800}, 1.0F};
  const auto panel_of = [&](const ui::Rect& r) {
    protocol::CaptureReport report;
    const std::optional<selection::Overlay> drawn = bands.floating_overlay_recorded(report, view, 1.0F);
    EXPECT_TRUE(drawn.has_value());
    if (!drawn) return std::string("nothing drawn");
    const auto has = [&](const std::array<float, 4>& place, const std::array<float, 4>& colour) {
      return std::ranges::any_of(drawn->quads, [&](const scene_draw::QuadDraw& quad) {
        return quad.color == colour && std::abs(quad.place[0] - place[0]) < 1e-3F &&
               std::abs(quad.place[1] - place[1]) < 1e-3F && std::abs(quad.place[2] - place[2]) < 1e-3F &&
               std::abs(quad.place[3] - place[3]) < 1e-3F;
      });
    };
    std::string missing;
    if (!has({r.x, r.y, r.width, r.height}, palette[1])) missing += "border ";
    if (!has({r.x + 1, r.y + 1, r.width - 2, r.height - 2}, palette[0])) missing += "fill ";
    if (!std::ranges::any_of(drawn->quads, [](const scene_draw::QuadDraw& q) { return q.softness > 0.0F; })) {
      missing += "shadow ";
    }
    // The rows are drawn over the panel.
    if (drawn->recorded.empty()) missing += "rows";
    return missing;
  };
  bands.open_tool_flyout("rectangle");
  const std::optional<ui::Rect> list = bands.tool_flyout_rect();
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(panel_of(*list), "");
  bands.close_floating();
  bands.open_project_menu(ui::top_bar::ProjectMenuModel{{"a"}, true, false});
  ASSERT_TRUE(bands.project_menu_rect().has_value());
  EXPECT_EQ(panel_of(*bands.project_menu_rect()), "");
}

// A control lit up by the pointer goes dark again once the pointer leaves
// its panel, onto the canvas or onto another panel, and a move onto the
// canvas is still the canvas's.
TEST_F(DeskBands, APanelsHoverEndsWhenThePointerLeavesThePanel) {
  const ui::Band& bar = bands().top_bar();
  const domain::NodeId tool = ui::role_id("top-bar/tool-select");
  const auto select = bar.bounds(tool);
  ASSERT_TRUE(select.has_value());
  const float x = select->x + select->width / 2;
  const float y = select->y + select->height / 2;
  for (const auto& [where, to] : {std::pair{"the canvas", std::pair{600.0F, 400.0F}},
                                  std::pair{"the left panel", std::pair{140.0F, 700.0F}}}) {
    SCOPED_TRACE(where);
    EXPECT_TRUE(desk().pointer(ui::PointerEvent::move(x, y)));
    ASSERT_EQ(bar.hovered, tool);
    ASSERT_TRUE(bar.roles.get(tool)->hovered);
    EXPECT_EQ(desk().pointer(ui::PointerEvent::move(to.first, to.second)), std::string(where) != "the canvas");
    EXPECT_EQ(bar.hovered, std::nullopt);
    EXPECT_FALSE(bar.roles.get(tool)->hovered);
  }
}

TEST_F(WindowBands, TooltipsComeFromThePanelControlUnderThePointer) {
  const ui::Band& bar = window->bands().top_bar();
  const auto select = bar.bounds(ui::role_id("top-bar/tool-select"));
  ASSERT_TRUE(select.has_value());
  // At scale 2 the cursor is in physical pixels.
  Testing::size(*window, 2400, 1600, 2.0);
  window->areas().panel_controller.sync();
  Testing::cursor(*window, 2.0 * (select->x + select->width / 2), 2.0 * (select->y + select->height / 2));
  const std::optional<ui::Target> target = window->areas().tooltips.target();
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->role, "top-bar/tool-select");
  EXPECT_EQ(target->text, "Move");
  EXPECT_EQ(target->detail, std::optional<std::string>("V"));
  EXPECT_EQ(target->anchor.x, select->x);

  // Over the canvas and over a panel's empty part there is none.
  Testing::cursor(*window, 1200, 800);
  EXPECT_FALSE(window->areas().tooltips.target().has_value());
  Testing::cursor(*window, 2.0 * 140, 2.0 * 700);
  EXPECT_FALSE(window->areas().tooltips.target().has_value());
  EXPECT_FALSE(window->bands().hovered_control(600, 400).has_value());
}

TEST_F(WindowBands, ContextEventsFollowTheSelectionAndTheRevision) {
  window->areas().panel_controller.apply_intents(
      {ui::Intent{ui::Intent::SelectLayer{*window->context().session.open_scene_index(), ids.b, 0}}});
  const protocol::Event context = window->areas().layer_rows.event();
  const auto* layers = std::get_if<protocol::Event::Layers>(&context.value);
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->rows->size(), 3u);
  EXPECT_EQ((*layers->rows)[1].name, "B");
  EXPECT_TRUE((*layers->rows)[1].selected);
  EXPECT_FALSE((*layers->rows)[0].selected);
  EXPECT_EQ(layers->view, event_rows_from_scratch().view);

  const protocol::Event key = window->areas().panel_controller.inspector_key();
  const auto* view = std::get_if<protocol::Event::PrototypeMode>(&key.value);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->index, 0u);
  EXPECT_FALSE(view->running);
  // An edit makes both stale.
  const std::uint64_t before = window->areas().panel_controller.context_fingerprint();
  window->areas().panel_controller.apply_intents({ui::Intent{ui::Intent::SetOpacity{0.5F}}});
  EXPECT_NE(window->areas().panel_controller.context_fingerprint(), before);
  EXPECT_NE(std::get<protocol::Event::PrototypeMode>(window->areas().panel_controller.inspector_key().value).view, view->view);
}

// Whatever the inspector and the left panel are built from moves the panel
// fingerprint: the selection, a collapsed row, the left panel's tab and
// search, the palette, the document's revision and the open scene. Going
// back to what was there gives its fingerprint back, and a move closes an
// open floating menu on the next sync.
TEST(DeskFingerprint, EveryPartOfWhatThePanelsShowMovesThePanelFingerprint) {
  SceneFixture page;
  domain::Node card = scene_draw::testing::frame(40, 40);
  card.name = "Card";
  const domain::NodeId card_id = page.add(std::move(card));
  (void)page.add(scene_draw::testing::frame(10, 10), card_id);
  domain::Document document = domain::Document::untitled();
  document.add_scene(page.scene);
  document.add_scene(domain::Scene::new_with_root("Other", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  PanelControllerFixture fx(document);
  DocumentSession& session = fx.session();
  PanelController& desk = fx.desk;
  fx.edits.rows = {{card_id, 0}};
  desk.sync();
  using I = ui::Intent;
  using C = protocol::Command;
  const std::uint64_t start = desk.panel_fingerprint();
  EXPECT_EQ(desk.panel_fingerprint(), start) << "the same state hashes the same";
  session.put_selection({card_id});
  const std::uint64_t selected = desk.panel_fingerprint();
  session.put_selection({});
  EXPECT_EQ(desk.panel_fingerprint(), start);
  session.put_selection({card_id});
  EXPECT_EQ(desk.panel_fingerprint(), selected);

  // Each step changes one input as its own area does: the layer rows
  // collapse the row the panel asked for, the palette turns dark, an edit
  // moves the revision, another scene opens.
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Step> steps = {
      {"collapsed row",
       [&] {
         const std::uint64_t view = desk.context_fingerprint();
         desk.apply_intents({I{I::ExpandLayer{0, card_id, false}}});
         ASSERT_EQ(fx.edits.layer_commands, (std::vector<C>{C{C::ExpandLayer{view, 0, false}}}));
         fx.edits.collapsed = {card_id};
       }},
      {"left panel tab", [&] { desk.apply_intents({I{I::SwitchLeftPanelTab{1}}}); }},
      {"component search", [&] { desk.apply_intents({I{I::SearchComponents{"ot"}}}); }},
      {"dark palette", [&] { fx.window.dark_palette = true; }},
      {"revision",
       [&] {
         const domain::SceneId scene = *session.open_scene();
         ASSERT_TRUE(session.apply_command(domain::command::SetName{scene, card_id, "Box"}, SessionLocks{}).has_value());
       }},
      {"open scene", [&] { open_listed_scene(session, session.document().scenes()[1].id()); }},
  };
  std::vector<std::uint64_t> seen = {start, selected};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    desk.sync();
    fx.bands.open_floating({{"Hide", I{I::SetVisible{false}}}}, ui::Rect{600, 300, 10, 10});
    desk.sync();
    ASSERT_TRUE(fx.bands.floating_open()) << "nothing moved yet";
    step.act();
    const std::uint64_t now = desk.panel_fingerprint();
    EXPECT_EQ(std::ranges::find(seen, now), seen.end()) << "the fingerprint did not move";
    seen.push_back(now);
    desk.sync();
    EXPECT_FALSE(fx.bands.floating_open());
  }
}

// ----------------------------------------------------------- on lavapipe

constexpr std::uint32_t kWidth = 800;
constexpr std::uint32_t kHeight = 480;

class WindowBandFrames : public WindowGpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    open_window(three_frames(ids), kWidth, kHeight);
    if (HasFatalFailure()) return;
    Testing::size(*window, kWidth, kHeight, 1.0);
    Testing::view(*window, {{0, 0}, {float(kWidth), float(kHeight)}, 1.0F});
  }

  Named ids;
};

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
  EXPECT_EQ(result->included,
            (std::vector<std::string>{"canvas", "top-bar", "left-panel", "inspector", "native-overlays"}));

  auto pixels = read_back_texture(device(), queue(), *capture);
  ASSERT_TRUE(pixels.has_value()) << pixels.error().message();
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
    EXPECT_TRUE(renderer::testing::near(got, colour(p.token), 2))
        << p.where << ": " << got.r << " " << got.g << " " << got.b << " " << got.a;
  }
  // The canvas between the panels still shows the scene: frame "A" sits on
  // the origin at the canvas centre.
  const renderer::testing::Rgba centre = renderer::testing::pixel_at(*pixels, kWidth, kWidth / 2, kHeight / 2);
  EXPECT_TRUE(renderer::testing::near(centre, {255, 0, 0, 255}, 2)) << centre.r << " " << centre.g << " " << centre.b;
}

// Back-to-back frames into one capture target, none awaited: the views a
// frame's passes render into are dropped as soon as the frame is recorded,
// long before the queue has run it.
TEST_F(WindowBandFrames, PanelFramesBackToBackWithoutWaiting) {
  for (int i = 0; i < 130; ++i) {
    CanvasFrame::FrameResult result;
    window->areas().canvas_frame.render_timed(result, capture);
    ASSERT_TRUE(result.has_value()) << i << ": " << result.error().message();
  }
  EXPECT_EQ(window->areas().canvas_frame.frame_times().frames, 130u);
}

AgentTurnRecord running_turn() {
  AgentTurnRecord record;
  record.id = "native-3";
  record.title = "Make a card";
  record.context = {"Hero", "Card", "Footer"};
  record.lines = {"Looking."};
  record.approvals = {protocol::AgentApproval{"native-approval-1", "write_file", "why", std::string(kApprovalWaiting)},
                      protocol::AgentApproval{"b", "read_file", "why", "somethingelse"}};
  record.status = TurnStatus::running();
  return record;
}

// The conversation band in the panel host, on `PanelController` alone: it
// follows the agent's thread view flag and the turn list, sits above the
// omnibar, takes the pointer and keys while open, and a floating band
// opening over it closes the view.
class ThreadBand : public DeskBands {
 protected:
  void SetUp() override {
    DeskBands::SetUp();
    bands().show_agent_turns({running_turn()});
    desk().sync();
  }
  // The thread view opened, as the agent's thread panel command opens it.
  void open() {
    fx().agent.thread = true;
    desk().sync();
  }
  // The middle of a band node in window points.
  std::pair<float, float> centre(const std::string& role) {
    const ui::Rect place = bands().thread_rect();
    const std::optional<ui::Rect> r = bands().thread().surface.bounds_of(ui::role_id(role));
    EXPECT_TRUE(r.has_value()) << role;
    if (!r) return {};
    return {place.x + r->x + r->width / 2, place.y + r->y + r->height / 2};
  }
};

TEST_F(ThreadBand, ShowsOnlyWhileTheViewIsOpenAboveTheOmnibar) {
  EXPECT_FALSE(bands().thread().open());
  EXPECT_EQ(bands().thread_rect().width, 0.0F);
  open();
  ASSERT_TRUE(bands().thread().open());
  const ui::Rect place = bands().thread_rect();
  // Over the omnibar's prompt field, as wide as it, 8 above it.
  const std::optional<OmnibarFieldGeometry> field = omnibar_field_geometry(1200.0F, 800.0F, 1.0F, 280.0F, 0.0F);
  ASSERT_TRUE(field.has_value());
  EXPECT_FLOAT_EQ(place.x, field->x);
  EXPECT_FLOAT_EQ(place.width, field->width);
  EXPECT_FLOAT_EQ(place.y + place.height, field->top - 8.0F);
  EXPECT_FLOAT_EQ(place.height, bands().thread().viewport_height());
  EXPECT_GT(place.height, 0.0F);
  EXPECT_TRUE(bands().covers(place.x + 1, place.y + 1));
  // The window's turns as the band shows them: an unknown approval word
  // reads as denied.
  const auto& turns = bands().thread().turns();
  ASSERT_EQ(turns.size(), 1U);
  EXPECT_EQ(turns[0].approvals[0].state, ui::thread::ApprovalState::Waiting);
  EXPECT_EQ(turns[0].approvals[1].state, ui::thread::ApprovalState::Denied);
  EXPECT_EQ(turns[0].outcome, ui::thread::TurnOutcome::Running);
  // A new line reaches the band at the next upkeep.
  auto records = bands().agent_ui().turns;
  records[0].lines.push_back("Agent did: create_frame");
  bands().show_agent_turns(std::move(records));
  desk().sync();
  EXPECT_EQ(bands().thread().turns()[0].lines.size(), 2U);
}

TEST_F(ThreadBand, ButtonsAnswerAndStopAndAPressOutsideDismissesSwallowingItsRelease) {
  open();
  const auto [ax, ay] = centre("thread/turn/0/approval/0/allow");
  Bands::Routed press = bands().pointer(ui::PointerEvent::press(ax, ay));
  EXPECT_TRUE(press.consumed);
  Bands::Routed release = bands().pointer(ui::PointerEvent::release(ax, ay));
  ASSERT_EQ(release.intents.size(), 1U);
  EXPECT_EQ(release.intents[0], (ui::Intent{ui::Intent::AnswerApproval{"native-approval-1", 0}}));
  const auto [sx, sy] = centre("thread/turn/0/result/stop");
  (void)bands().pointer(ui::PointerEvent::press(sx, sy));
  release = bands().pointer(ui::PointerEvent::release(sx, sy));
  ASSERT_EQ(release.intents.size(), 1U);
  EXPECT_EQ(release.intents[0], (ui::Intent{ui::Intent::StopTurn{"native-3"}}));
  // After a press in it the band holds the keyboard; Escape dismisses.
  EXPECT_TRUE(bands().holds_keyboard());
  Bands::Routed escape = bands().key(ui::KeyEvent::named(ui::KeyName::Escape));
  ASSERT_EQ(escape.intents.size(), 1U);
  EXPECT_TRUE(escape.intents[0].is<ui::Intent::DismissThread>());

  // A press on the canvas only closes the view (it asks the thread panel
  // shut, which the agent then is); its release goes nowhere.
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::press(640.0F, 200.0F)));
  EXPECT_TRUE(desk().pointer(ui::PointerEvent::release(640.0F, 200.0F)));
  EXPECT_EQ(fx().edits.commands, std::vector<protocol::Command>{protocol::Command{protocol::Command::ThreadPanel{false}}});
  fx().agent.thread = false;
  desk().sync();
  EXPECT_FALSE(bands().thread().open());
  EXPECT_FALSE(bands().holds_keyboard());
  EXPECT_FALSE(bands().covers(640.0F, 200.0F));
  // Closed, the band takes nothing.
  EXPECT_FALSE(desk().pointer(ui::PointerEvent::press(640.0F, 200.0F)));
}

TEST_F(ThreadBand, AFloatingBandOpeningClosesTheView) {
  open();
  ASSERT_TRUE(bands().thread().open());
  bands().open_floating({ui::MenuItem{"Zoom to fit", ui::Intent::ZoomToFit{}}}, ui::Rect{400.0F, 100.0F, 10.0F, 10.0F});
  EXPECT_FALSE(bands().thread().open());
  desk().sync();
  // The agent's flag went with it: the next upkeep keeps the view shut.
  EXPECT_FALSE(fx().agent.thread_open());
  desk().sync();
  EXPECT_FALSE(bands().thread().open());
  EXPECT_TRUE(bands().floating_open());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
