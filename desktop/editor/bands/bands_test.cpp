// The editor's panels on `PanelController` alone (the real panels and
// document session, the desk's roles answered by recording stubs): where they
// sit and what they cover, what a click in the layer list asks for, a double
// click's rename by the presses' own times, the inspector's wheel and its
// place across selections, the floating menu and the flyout and project menu
// panels, the hover, the Libraries tab, the context events, the panel
// fingerprint and the conversation band. Without a desk: the icons and the
// inspector's corner and clipping rows built from the document. What crosses
// the window's areas (typed keys and shortcuts around a clicked row, the
// panels' edits as undo steps, the layer rows' event, the pickers, tooltips,
// frames on lavapipe) is in `window_panels_test.cpp`.

#include <functional>
#include <limits>
#include <variant>

#include <gtest/gtest.h>

#include "editor/bands/command_for.hpp"
#include "editor/bands/testing/panel_controller_fixture.hpp"
#include "editor/bands/testing/three_frames.hpp"
#include "editor/testing/double_click_cases.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/panels/chrome_palette.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/testing/log_capture.hpp"
#include "ui/roles.hpp"
#include "ui/testing/inspector_panel.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using scene_draw::testing::SceneFixture;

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

// The Libraries tab offers the built-in icon set until it is attached, and
// lists each attached library by its source; a light's row shows the
// frame icon. The icon set's row asks the edits to attach it (attaching is
// theirs, tested with the edit verbs; done here by the document's command as
// they do it).
TEST_F(DeskBands, TheLibrariesTabListsAttachedLibrariesAndOffersTheIconSet) {
  using ui::left_panel::LibraryEntry;
  using ui::left_panel::LibrarySource;
  desk().apply_intents({ui::Intent{ui::Intent::SwitchLeftPanelTab{2}}});
  desk().sync();
  const auto* model = bands().left_panel_model();
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->attached.empty());
  EXPECT_EQ(model->available, (std::vector<LibraryEntry>{{"Lucide icons", false, LibrarySource::BuiltIn}}));

  const domain::LibraryRef file{"lib", domain::LibrarySource{domain::LibrarySource::File{"Projects/lib.florn"}}};
  ASSERT_TRUE(session().apply_command(domain::command::AttachLibrary{file, std::nullopt}, SessionLocks{}).has_value());
  desk().apply_intents({ui::Intent{ui::Intent::AttachLibrary{0}}});
  const domain::LibraryRef icons{"Lucide icons", domain::LibrarySource{domain::LibrarySource::BuiltIn{"lucide"}}};
  ASSERT_EQ(fx().edits.edits, (std::vector<protocol::Edit>{protocol::Edit{protocol::Edit::AttachLibrary{icons}}}));
  ASSERT_TRUE(session().apply_command(domain::command::AttachLibrary{icons, std::nullopt}, SessionLocks{}).has_value());
  desk().sync();
  model = bands().left_panel_model();
  EXPECT_EQ(model->attached, (std::vector<LibraryEntry>{{"lib", true, LibrarySource::Attached},
                                                        {"Lucide icons", true, LibrarySource::BuiltIn}}));
  EXPECT_TRUE(model->available.empty());
  // Attached, the set is offered no more.
  desk().apply_intents({ui::Intent{ui::Intent::AttachLibrary{0}}});
  EXPECT_EQ(fx().edits.edits.size(), 1u);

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

// The context events: the "layers" event of rows listed over the desk's
// session shows the selection a row click asked the layer commands for, once
// the session holds it, stamped as rows listed afresh are; the inspector key
// names the design view, not playing; an edit makes both stale. (The click's
// selection and the opacity edit are the layer commands' and the command
// runner's: what the desk asked of them is recorded, and the session does
// what they do.)
TEST_F(DeskBands, ContextEventsFollowTheSelectionAndTheRevision) {
  using C = protocol::Command;
  protocol::Outbox outbox;
  const LayerRows layer_rows{session(), outbox, desk()};
  (void)layer_rows.event();
  const std::uint64_t shown = desk().context_fingerprint();
  desk().apply_intents({ui::Intent{ui::Intent::SelectLayer{*session().open_scene_index(), ids.b, 0}}});
  ASSERT_EQ(fx().edits.layer_commands, (std::vector<C>{C{C::SelectLayerModified{shown, 1, std::nullopt, false}}}));
  session().put_selection({ids.b});
  const protocol::Event context = layer_rows.event();
  const auto* layers = std::get_if<protocol::Event::Layers>(&context.value);
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->rows->size(), 3u);
  EXPECT_EQ((*layers->rows)[1].name, "B");
  EXPECT_TRUE((*layers->rows)[1].selected);
  EXPECT_FALSE((*layers->rows)[0].selected);
  protocol::Outbox fresh_outbox;
  const LayerRows fresh{session(), fresh_outbox, desk()};
  EXPECT_EQ(layers->view, std::get<protocol::Event::Layers>(fresh.event().value).view);

  const protocol::Event key = desk().inspector_key();
  const auto* view = std::get_if<protocol::Event::PrototypeMode>(&key.value);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->index, 0u);
  EXPECT_FALSE(view->running);
  // An edit makes both stale.
  const std::uint64_t before = desk().context_fingerprint();
  desk().apply_intents({ui::Intent{ui::Intent::SetOpacity{0.5F}}});
  const std::optional<C> opacity = bands::command_for(ui::Intent{ui::Intent::SetOpacity{0.5F}});
  ASSERT_TRUE(opacity.has_value());
  EXPECT_EQ(fx().edits.commands, std::vector<C>{*opacity});
  ASSERT_TRUE(session()
                  .apply_command(domain::command::SetOpacity{*session().open_scene(), ids.b, 0.5F}, SessionLocks{})
                  .has_value());
  EXPECT_NE(desk().context_fingerprint(), before);
  EXPECT_NE(std::get<protocol::Event::PrototypeMode>(desk().inspector_key().value).view, view->view);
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
