/*
 * Checks how a prototype screen is prepared for playback and for export, from the fit and the
 * overlay placement to the refusals. The tests build a fresh playback document, call one of the
 * two prepare functions and compare the resulting scale, centre, draw list or error text with
 * numbers worked out from the document's layout. Refusals are tables of named cases that compare
 * the full message, so a change of wording in an error has to be made here as well. The export
 * test first adds its own nodes and a second scene to the document.
 */
#include <gtest/gtest.h>

#include "renderer/interaction/prototype/screen_render.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"

namespace florn::renderer::prototype {
namespace FLORN_UNIT {

using domain::NodeId;
using testing::PlaybackDocument;
using testing::span_of;

// Absolute tolerance for scales, placements and quad positions; the pixel mappings below allow
// 1e-3 because they chain several float operations.
constexpr float kPrepareTolerance = 1e-4F;

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

// The view of 750 by 1624 is exactly twice the artboard's 375 by 812, so both sides give scale 2
// and the results can be compared exactly.
TEST(PrepareWithOverlays, FitsTheScreenAndCentresItsOverlays) {
  PlaybackDocument doc;
  const auto render = PrototypeScreenRender::prepare_with_overlays(doc.document, doc.artboard(doc.home), {doc.sheet},
                                                                   {}, 750, 1624);
  ASSERT_TRUE(render) << render.error().message();
  EXPECT_EQ(render->scale, 2.0F);
  EXPECT_EQ(render->centre, (base::Vec2{187.5F, 406}));
  // The scene point at the render's centre has to land in the middle of the view.
  EXPECT_EQ(render->pixel_of(render->centre), (base::Vec2{375, 812}));
  EXPECT_EQ(render->root, doc.home);
  ASSERT_EQ(render->overlays.size(), 1U);
  EXPECT_EQ(render->overlays[0].root, doc.sheet);
  // The sheet's centre is (900, 100) and the screen's is (187.5, 406), so the placement is 187.5 -
  // 900 = -712.5 across and 406 - 100 = 306 down.
  EXPECT_NEAR(render->overlays[0].transform.e, -712.5F, kPrepareTolerance);
  EXPECT_NEAR(render->overlays[0].transform.f, 306.0F, kPrepareTolerance);

  // Both layers are collected with node records; the overlay is drawn where
  // its placement moves it.
  const auto card = span_of(*render->list, doc.home_card);
  ASSERT_TRUE(card);
  // The card belongs to the screen layer, which has no placement, so its quad keeps its scene
  // position of 20.
  EXPECT_EQ(render->list->quads.at(card->before.quads).place[0], 20.0F);
  const auto sheet = span_of(*render->list, doc.sheet);
  ASSERT_TRUE(sheet);
  // The sheet starts at 750 in the scene and is drawn at 37.5 after its placement.
  EXPECT_NEAR(render->list->quads.at(sheet->before.quads).place[0], 750.0F - 712.5F, kPrepareTolerance);
  EXPECT_FALSE(render->transition);
  EXPECT_FALSE(render->scroll_animation);

  // The runtime's offsets win over the start offsets and move the rows.
  scroll::ScrollOffsets scrolls;
  // With the list scrolled by 120, rows that start at 100 are drawn at -20.
  scrolls.set(doc.list, 0, 120);
  const auto scrolled =
      PrototypeScreenRender::prepare_with_overlays(doc.document, doc.artboard(doc.home), {}, scrolls, 750, 1624);
  ASSERT_TRUE(scrolled);
  EXPECT_EQ(scrolled->scrolls.of(doc.list), (base::Vec2{0, 120}));
  const auto rows = span_of(*scrolled->list, doc.rows);
  ASSERT_TRUE(rows);
  EXPECT_NEAR(scrolled->list->quads.at(rows->before.quads).place[1], 100.0F - 120.0F, kPrepareTolerance);
}

// Fitted into the canvas the panels leave free, the whole screen shows
// there, centred, and a pixel maps back to the scene point drawn on it.
TEST(PrepareWithOverlays, FitsTheScreenIntoTheFreeAreaOfTheView) {
  PlaybackDocument doc;
  // The area starts at (280, 48) and is 880 by 852, so it ends at the view's bottom edge of 900.
  const ScreenArea canvas{{280, 48}, {880, 852}};
  const auto render = PrototypeScreenRender::prepare_with_overlays(doc.document, doc.artboard(doc.home), {}, {},
                                                                   1440, 900, canvas);
  ASSERT_TRUE(render) << render.error().message();
  // Height is the tighter side: 852 / 812 is about 1.05, while 880 / 375 would allow about 2.35.
  const float s = 852.0F / 812.0F;
  EXPECT_NEAR(render->scale, s, kPrepareTolerance);
  // The viewport stays the whole view, not the area, since pixel coordinates are counted from the
  // view's corner.
  EXPECT_EQ(render->viewport, (base::Vec2{1440, 900}));
  const base::Vec2 top_left = render->pixel_of({0, 0});
  const base::Vec2 bottom_right = render->pixel_of({375, 812});
  // The scaled screen is about 393.5 wide, which leaves about 243.3 free on either side of it
  // within the area; its left edge is near 523.3.
  EXPECT_NEAR(top_left.x, 280.0F + (880.0F - 375.0F * s) / 2.0F, 1e-3F);
  EXPECT_NEAR(top_left.y, 48.0F, 1e-3F);
  EXPECT_NEAR(bottom_right.x, 280.0F + (880.0F + 375.0F * s) / 2.0F, 1e-3F);
  EXPECT_NEAR(bottom_right.y, 900.0F, 1e-3F);
  // Going to pixels and back has to return the same point, also with the centre shifted for the
  // area.
  const base::Vec2 back = render->scene_point(render->pixel_of({100, 700}));
  EXPECT_NEAR(back.x, 100.0F, 1e-3F);
  EXPECT_NEAR(back.y, 700.0F, 1e-3F);
  EXPECT_EQ(render->area.origin, canvas.origin);
  EXPECT_EQ(render->area.size, canvas.size);
}

// Validation comes before the fit, so the 100 by 100 view has no influence on these errors. In the
// overlay case the screen itself is valid and the message must name the overlay.
TEST(PrepareWithOverlays, RefusesScreensAndOverlaysThatCannotShow) {
  PlaybackDocument doc;
  const domain::SceneId gone = domain::SceneId::fresh();
  struct Case {
    const char* name;
    PrototypeScreen screen;
    std::vector<NodeId> overlays;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing scene", PrototypeScreen{PrototypeScreen::Scene{gone}}, {},
       fmt::format("prototype scene {} does not exist", gone.to_string())},
      {"nested overlay", doc.artboard(doc.home), {doc.home_card},
       fmt::format("prototype artboard {} in scene {} is not top-level", doc.home_card.to_string(),
                   doc.page.to_string())},
      {"nested screen", doc.artboard(doc.details_card), {},
       fmt::format("prototype artboard {} in scene {} is not top-level", doc.details_card.to_string(),
                   doc.page.to_string())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto render = PrototypeScreenRender::prepare_with_overlays(doc.document, c.screen, c.overlays, {}, 100, 100);
    // This has to stop the test on an unexpected success, because the next line reads the error.
    ASSERT_FALSE(render);
    EXPECT_EQ(render.error().message(), c.message);
  }
}

TEST(PrepareExport, FramesANodeOrTheSceneAndRefusesBlanks) {
  PlaybackDocument doc;
  domain::Scene& scene = *doc.document.scene_mut(doc.page);
  domain::Node hidden_parent = testing::filled_frame("Hidden", 2000, 0, 50, 50, {1, 0, 0, 1});
  // Just the parent is hidden; the child keeps its own visibility, so its refusal proves that
  // ancestors are checked and that the message names the parent.
  hidden_parent.visible = false;
  const NodeId parent = domain::layout::testing::add(scene, scene.root(), hidden_parent);
  const NodeId inside = domain::layout::testing::add(scene, parent, testing::filled_frame("In", 0, 0, 10, 10, {1, 0, 0, 1}));
  const NodeId group = domain::layout::testing::add(scene, scene.root(), domain::layout::testing::make_node(domain::NodeData{domain::Group{}}));
  // A box of 1 by 1 at the origin of the home artboard, small enough to push the export scale past
  // the playback limit of 256.
  const NodeId dot = domain::layout::testing::add(scene, doc.home, testing::filled_frame("Dot", 0, 0, 1, 1, {1, 0, 0, 1}));
  const NodeId missing = NodeId::fresh();

  domain::Scene blank_scene = domain::layout::testing::empty_scene();
  domain::Node unfilled = domain::layout::testing::frame_node(100, 100);
  // The frame keeps its 100 by 100 box but has nothing to paint, so the refusal must come from the
  // draw list and not from missing bounds.
  unfilled.data.get_if<domain::Frame>()->fill.clear();
  domain::layout::testing::add(blank_scene, blank_scene.root(), unfilled);
  const domain::SceneId blank = doc.document.add_scene(std::move(blank_scene));

  const std::string page = doc.page.to_string();
  struct Case {
    const char* name;
    ExportTarget target;
    std::string message;
  };
  const std::vector<Case> refusals = {
      {"missing node", {doc.page, missing},
       fmt::format("export target node {} does not exist in scene {}", missing.to_string(), page)},
      {"hidden parent", {doc.page, inside},
       fmt::format("export target node {} in scene {} draws nothing because {} is hidden, so the file would be a "
                   "correctly sized blank; show {} with set_node_visibility, or export something that is drawn",
                   inside.to_string(), page, parent.to_string(), parent.to_string())},
      {"empty group", {doc.page, group},
       fmt::format("export target node {} in scene {} has no visual bounds, so there is nothing to frame; a group "
                   "has no box of its own — export one of its children, or the whole scene",
                   group.to_string(), page)},
      {"nothing drawn", {blank, std::nullopt},
       fmt::format("the export of this scene in scene {} draws nothing, so the file would be a correctly sized "
                   "blank; every part of it is hidden, unfilled or empty",
                   blank.to_string())},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    const auto render = PrototypeScreenRender::prepare_export(doc.document, c.target, 1000, 1000);
    ASSERT_FALSE(render);
    EXPECT_EQ(render.error().message(), c.message);
  }

  // An export's scale follows the fit, also beyond what playback allows.
  const auto tiny = PrototypeScreenRender::prepare_export(doc.document, {doc.page, dot}, 1000, 1000);
  ASSERT_TRUE(tiny) << tiny.error().message();
  // 1000 / 1 on both sides gives 1000, which a clamped fit would cut to 256.
  EXPECT_EQ(tiny->scale, 1000.0F);
  EXPECT_EQ(tiny->root, dot);
  EXPECT_EQ(tiny->centre, (base::Vec2{0.5F, 0.5F}));
  // A node export still records the whole scene as its screen.
  EXPECT_EQ(tiny->screen, (PrototypeScreen{PrototypeScreen::Scene{doc.page}}));
  EXPECT_TRUE(tiny->scrolls.empty());
  EXPECT_FALSE(tiny->list->ops.empty());

  const auto whole = PrototypeScreenRender::prepare_export(doc.document, {doc.page, std::nullopt}, 1375, 2200);
  ASSERT_TRUE(whole) << whole.error().message();
  EXPECT_EQ(whole->root, doc.document.scene(doc.page)->root());
  // The fit is the smaller of 1375 / 1375 = 1 and 2200 / 1100 = 2. If the hidden frame at 2000
  // with width 50 counted, the page would reach 2050 and the scale would drop to about 0.67.
  EXPECT_NEAR(whole->scale, 1.0F, kPrepareTolerance) << "the drawn page spans 1375 by 1100 (the list's rows count whole); hidden nodes do not";
  EXPECT_EQ(whole->centre, (base::Vec2{687.5F, 550}));
}

}  // namespace
}  // namespace florn::renderer::prototype
