/*
 * Builds small scenes through a fixture, collects their draw lists and checks ops, quads, layers,
 * clips, counters and diagnostics against values worked out by hand. The zoom band lives outside
 * the list and is read back after a walk, so it is reset before a collect whose result is
 * compared. The first group of tests passes the layout in explicitly. The last test instead uses
 * the overload that fetches the layout itself, edits one scene step by step, and holds the list
 * made with warm caches against one made on a new thread.
 */
#include "renderer/canvas/scene_draw/canvas_walk.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "renderer/canvas/scene_draw/frame_summary.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/subtree_bounds_cache.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/canvas/scene_draw/zoom_band.hpp"

namespace florn::renderer::scene_draw {
namespace FLORN_UNIT {

using testing::at;
using testing::frame;
using testing::group;
using testing::SceneFixture;
using Ops = std::vector<DrawOp>;

// Absolute slack for values that come out of a product or an average; plain copies are compared
// exactly or with EXPECT_FLOAT_EQ.
constexpr float tolerance = 1e-4F;

// With the defaults at zoom 1 the camera shows 50 ± 1000 / 2, so -450 to 550 on both axes, and the
// cull rectangle adds 5 % of 1000, reaching -500 to 600. Nodes placed near the origin are
// therefore never culled by the camera unless a test puts them far out.
camera::Camera2d view(float zoom, base::Vec2 center = {50, 50}, base::Vec2 viewport = {1000, 1000}) {
  return camera::Camera2d{center, viewport, zoom};
}

// Resetting first matters because a walk narrows the band: without it, limits left by an earlier
// collect would still be there when a test reads `zoom_band()`.
DrawList collect_at(const SceneFixture& fixture, float zoom, base::Vec2 center = {50, 50}) {
  reset_zoom_band();
  return collect(fixture.scene, fixture.layout(), view(zoom, center));
}

// The text of an SVG reason is a view into the list's own entry, so the list has to outlive the
// result; the other texts are literals.
std::vector<std::string_view> reasons(const DrawList& list) {
  std::vector<std::string_view> out;
  for (const Diagnostic& d : list.diagnostics.entries) out.push_back(d.reason.text());
  return out;
}

TEST(CanvasWalk, LoneDropShadowIsAShadowRecordBeforeTheNodesItems) {
  SceneFixture fixture;
  domain::Node card = frame(100, 50);
  card.effects.push_back(testing::drop_shadow({4, 4}, 2, 0));
  const domain::NodeId id = fixture.add(card);
  const DrawList list = collect_at(fixture, 1);
  // The record's op comes first so that the shadow lies under the node's own quad. A Quads op
  // holds a half-open range, here quad 0 alone, while the Shadowed op holds the index of its
  // record.
  EXPECT_EQ(list.ops, (Ops{{DrawOp::Shadowed, 0, 0}, {DrawOp::Quads, 0, 1}}));
  ASSERT_EQ(list.shadows.size(), 1U);
  // A lone drop shadow on an opaque node takes the cheap road, so no offscreen layer may appear.
  EXPECT_TRUE(list.layers.empty());
  EXPECT_EQ(list.shadows[0].id, id.bytes());
  EXPECT_EQ(list.shadows[0].shadows.size(), 1U);
  // An opaque frame without children is its own silhouette.
  EXPECT_EQ(list.shadows[0].content->quads.size(), 1U);
}

// Fading each child of a group by itself would let overlapping children show through one another,
// so the group is drawn whole and faded once. A childless frame has no such overlap, and its
// opacity can go straight into its colour.
TEST(CanvasWalk, GroupOpacityMakesOneLayerButALeafOnlyFadesItsItems) {
  SceneFixture fixture;
  domain::Node faded = group();
  faded.opacity = 0.5F;
  const domain::NodeId group_id = fixture.add(faded);
  fixture.add(frame(10, 10, {1, 0, 0, 1}), group_id);
  fixture.add(at(frame(10, 10, {0, 0, 1, 1}), 20, 0), group_id);
  domain::Node leaf = at(frame(10, 10), 50, 0);
  leaf.opacity = 0.5F;
  fixture.add(leaf);

  const DrawList list = collect_at(fixture, 1);
  ASSERT_EQ(list.layers.size(), 1U);
  const LayerDraw& layer = list.layers[0];
  EXPECT_EQ(layer.reason, LayerDraw::GroupOpacity);
  EXPECT_FLOAT_EQ(layer.opacity, 0.5F);
  ASSERT_EQ(layer.content->quads.size(), 2U);
  // Inside the layer the children keep alpha 1. Were the group's 0.5 applied here too, they would
  // end up at 0.25.
  EXPECT_FLOAT_EQ(layer.content->quads[0].color[3], 1.0F);
  EXPECT_FLOAT_EQ(layer.content->quads[1].color[3], 1.0F);
  EXPECT_EQ(list.ops, (Ops{{DrawOp::Layer, 0, 0}, {DrawOp::Quads, 0, 1}}));
  ASSERT_EQ(list.quads.size(), 1U);
  // The leaf's opacity is multiplied into its fill: 1 × 0.5.
  EXPECT_FLOAT_EQ(list.quads[0].color[3], 0.5F);
}

TEST(CanvasWalk, MaskClipsLaterSiblingsUntilTheNextMask) {
  SceneFixture fixture;
  fixture.add(frame(10, 10));  // before the mask: not clipped
  domain::Node mask = frame(30, 30);
  mask.mask = true;
  fixture.add(mask);
  fixture.add(frame(10, 10));
  fixture.add(frame(10, 10));
  domain::Node second = frame(40, 40);
  second.mask = true;
  fixture.add(second);
  fixture.add(frame(10, 10));

  const DrawList list = collect_at(fixture, 1);
  // The masks add no quads themselves, so the two siblings after the first mask are quads 1 and 2,
  // the range 1 to 3. The second mask closes clip 0 before it opens clip 1, so the clips follow
  // each other and do not nest, and the end of the children closes the last one.
  EXPECT_EQ(list.ops, (Ops{{DrawOp::Quads, 0, 1},
                           {DrawOp::PushClip, 0, 0},
                           {DrawOp::Quads, 1, 3},
                           {DrawOp::PopClip, 0, 0},
                           {DrawOp::PushClip, 1, 0},
                           {DrawOp::Quads, 3, 4},
                           {DrawOp::PopClip, 1, 0}}));
  ASSERT_EQ(list.clip_masks.size(), 2U);
  // A mask's shapes are found under the index of the clip they belong to; the widths 30 and 40
  // tell which mask went where.
  ASSERT_EQ(list.clip_masks.at(0).shapes.size(), 1U);
  EXPECT_FLOAT_EQ(list.clip_masks.at(0).shapes[0].place[2], 30.0F);
  EXPECT_FLOAT_EQ(list.clip_masks.at(1).shapes[0].place[2], 40.0F);
  EXPECT_FLOAT_EQ(list.clips[0].place[2], 0.0F);  // the placeholder rectangle
}

TEST(CanvasWalk, NodeOutsideTheClipIsCulledAndReportedClippedAway) {
  SceneFixture fixture;
  const domain::NodeId clipper = fixture.add(frame(50, 50));
  // The child spans x 200 to 210, well inside the camera's view but past the parent's right edge
  // at 50, so only the clip can remove it.
  const domain::NodeId outside = fixture.add(at(frame(10, 10), 200, 0), clipper);
  const DrawList list = collect_at(fixture, 1);
  EXPECT_EQ(list.quads.size(), 1U);  // the clipping frame alone
  EXPECT_EQ(list.culled, 1U);
  ASSERT_EQ(list.diagnostics.entries.size(), 1U);
  EXPECT_EQ(list.diagnostics.entries[0].node, outside);
  EXPECT_EQ(list.diagnostics.entries[0].reason.text(), "clipped away");
  // The clip is pushed and popped even though nothing is drawn between, which keeps the two in
  // balance.
  EXPECT_EQ(list.ops, (Ops{{DrawOp::Quads, 0, 1}, {DrawOp::PushClip, 0, 0}, {DrawOp::PopClip, 0, 0}}));
}

// A scrolling frame clips as any other, but what lies past its box along
// an axis it scrolls, as far as its content reaches, is brought in by a
// scroll, so it is not clipped away; what lies before its start, or across
// the axis, is.
TEST(CanvasWalk, ContentAScrollBringsInIsNotReportedClippedAway) {
  // No axis stands for a frame that does not scroll.
  struct Case {
    std::optional<domain::ScrollAxis> axis;
    std::vector<std::string> clipped;  // the names reported "clipped away"
  };
  // The names appear in the order the cards are added, as the reports follow the walk. The corner
  // card lies past both the right and the bottom edge, so scrolling along one axis still leaves it
  // outside along the other, and only Both brings it in.
  const std::vector<Case> cases = {
      {std::nullopt, {"right", "below", "left", "above", "corner"}},
      {domain::ScrollAxis::Horizontal, {"below", "left", "above", "corner"}},
      {domain::ScrollAxis::Vertical, {"right", "left", "above", "corner"}},
      {domain::ScrollAxis::Both, {"left", "above"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis ? static_cast<int>(*c.axis) : -1);
    SceneFixture fixture;
    domain::Node scroller = frame(100, 50);
    scroller.data.get_if<domain::Frame>()->scroll = c.axis;
    const domain::NodeId clipper = fixture.add(scroller);
    const auto card = [&](const char* name, float x, float y) {
      domain::Node node = at(frame(40, 40), x, y);
      node.name = name;
      return fixture.add(node, clipper);
    };
    // A braced list evaluates its elements from left to right, so the calls to `card` also fix the
    // order of the children.
    const std::vector<std::pair<domain::NodeId, std::string>> cards = {
        {card("inside", 10, 5), "inside"}, {card("right", 200, 5), "right"},  {card("below", 10, 200), "below"},
        {card("left", -100, 5), "left"},   {card("above", 10, -100), "above"}, {card("corner", 200, 200), "corner"}};
    const DrawList list = collect_at(fixture, 1);
    std::vector<std::string> clipped;
    for (const Diagnostic& d : list.diagnostics.entries) {
      EXPECT_EQ(d.reason.text(), "clipped away");
      for (const auto& [id, name] : cards) {
        // All six names are looked up, so a wrong report about the card in view would show up in
        // the comparison as well.
        if (id == d.node) clipped.push_back(name);
      }
    }
    EXPECT_EQ(clipped, c.clipped);
    EXPECT_EQ(list.culled, 5U) << "only the card in view is drawn, whatever the reports say";
    EXPECT_EQ(list.quads.size(), 2U);
  }

  // A scroller on a screen that does not scroll: a card past the screen's
  // edge comes in when the scroller's content overflows it, and is lost
  // when the scroller holds it within its own box, too wide for the screen.
  struct Nested {
    // The card spans x 150 to 190 and the screen ends at 100. A row 100 wide has the card past its
    // own box and can scroll it in. A row 300 wide already contains the card, so it has nothing to
    // scroll and the card stays beyond the screen.
    float scroller_width;
    bool clipped;
  };
  for (const Nested& c : {Nested{100, false}, Nested{300, true}}) {
    SCOPED_TRACE(c.scroller_width);
    SceneFixture fixture;
    const domain::NodeId screen = fixture.add(frame(100, 50));
    domain::Node row = frame(c.scroller_width, 50);
    row.data.get_if<domain::Frame>()->scroll = domain::ScrollAxis::Horizontal;
    const domain::NodeId scroller = fixture.add(row, screen);
    const domain::NodeId beyond = fixture.add(at(frame(40, 40), 150, 5), scroller);
    const DrawList list = collect_at(fixture, 1);
    EXPECT_EQ(list.culled, 1U);
    if (!c.clipped) {
      EXPECT_TRUE(list.diagnostics.entries.empty());
      continue;
    }
    ASSERT_EQ(list.diagnostics.entries.size(), 1U);
    EXPECT_EQ(list.diagnostics.entries[0].node, beyond);
  }
}

TEST(CanvasWalk, SmallTextBecomesBarsAndTheBandNarrowsAtItsThreshold) {
  SceneFixture fixture;
  fixture.add(testing::text("Hello world", 12));

  // Text of size 12 at zoom 0.1 is 1.2 pixels high, under the two-pixel limit that it reaches at
  // zoom 2 / 12, about 0.167.
  const DrawList small = collect_at(fixture, 0.1F);
  EXPECT_TRUE(small.texts.empty());
  ASSERT_FALSE(small.quads.empty());
  EXPECT_EQ(small.simplified, 1U);
  // Octave [1/16, 1/8): each bar is at least 16 units high, its alpha
  // carrying 40 % of the ink of the 12 × 0.5459 bar it stands for.
  const float bar = 0.54589844F * 12.0F;
  // At the low end of the octave, 16 units times 1/16 is one pixel, so a bar never gets thinner
  // than that. The ink is spread over the larger height: 0.4 × 6.55 / 16 gives an alpha of about
  // 0.164.
  EXPECT_NEAR(small.quads[0].place[3], 16.0F, tolerance);
  EXPECT_NEAR(small.quads[0].color[3], 0.4F * bar / 16.0F, tolerance);
  // The bar height holds for this octave only, so the band must end by 1/8 although the text would
  // stay below two pixels up to 1/6.
  EXPECT_LE(zoom_band().high, 0.125F);

  const DrawList large = collect_at(fixture, 0.2F);
  EXPECT_EQ(large.texts.size(), 1U);
  EXPECT_TRUE(large.quads.empty());
  // At zoom 0.2 the text is 2.4 pixels high and is drawn as text. The band's lower end sits a hair
  // above 2 / 12, so the threshold itself, where rounding could decide either way, is left out.
  EXPECT_NEAR(zoom_band().low, 2.0F / 12.0F * 1.0001F, 1e-6F);
  // Growing larger never turns this text back into bars, so nothing limits the band from above.
  EXPECT_TRUE(std::isinf(zoom_band().high));
}

TEST(CanvasWalk, CrowdedSmallClippingFrameIsASwatchUntilItGrows) {
  SceneFixture fixture;
  const domain::NodeId crowded = fixture.add(frame(20, 20, {1, 1, 1, 1}));
  for (int i = 0; i < 500; ++i) fixture.add(frame(20, 20, {1, 0, 0, 1}), crowded);

  // The camera is centred on the frame, which covers 20 × 20 pixels here and 40 × 40 at zoom 2
  // below.
  const DrawList swatch = collect_at(fixture, 1, {10, 10});
  EXPECT_EQ(swatch.simplified, 1U);
  EXPECT_TRUE(swatch.clips.empty());
  EXPECT_EQ(swatch.quads.size(), 2U);  // the frame's fill and the swatch
  // The swatch takes the red of the children, not the white of the frame behind them.
  EXPECT_NEAR(swatch.quads[1].color[0], 1.0F, tolerance);
  EXPECT_NEAR(swatch.quads[1].color[1], 0.0F, tolerance);

  const DrawList walked = collect_at(fixture, 2, {10, 10});
  EXPECT_EQ(walked.simplified, 0U);
  // The frame's own fill and one quad for each of the 500 children, now inside the frame's clip,
  // which the swatch did without.
  EXPECT_EQ(walked.quads.size(), 501U);
  EXPECT_EQ(walked.clips.size(), 1U);
}

TEST(CanvasWalk, UnsupportedBlendModesAreReportedButStillDrawn) {
  struct Case {
    domain::BlendMode mode;
    bool reported;
  };
  // Both modes need a layer and carry their mode through to it; only the report sets them apart.
  for (const Case& c : {Case{domain::BlendMode::Darken, true}, Case{domain::BlendMode::Multiply, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SceneFixture fixture;
    domain::Node node = frame(10, 10);
    node.blend_mode = c.mode;
    fixture.add(node);
    const DrawList list = collect_at(fixture, 1);
    ASSERT_EQ(list.layers.size(), 1U);
    EXPECT_EQ(list.layers[0].reason, LayerDraw::Blend);
    EXPECT_EQ(list.layers[0].blend_mode, static_cast<std::uint8_t>(c.mode));
    EXPECT_EQ(reasons(list).size(), c.reported ? 1U : 0U);
    if (c.reported) {
      EXPECT_EQ(reasons(list)[0], "unsupported appearance");
    }
  }
}

TEST(CanvasWalk, ThreeDSceneAndHiddenRootGiveEmptyListsWithoutZoom) {
  SceneFixture flat;
  const domain::Scene& two_d = flat.scene;
  // Takes root, nodes, camera and device from the flat scene, so the kind is what makes the list
  // empty.
  const domain::Scene three_d(domain::SceneId::fresh(), "Space", domain::SceneKind::ThreeD, two_d.camera(),
                              two_d.prototype_device(), two_d.root(), two_d.nodes());
  const DrawList list = collect(three_d, flat.layout(), view(1));
  EXPECT_FALSE(list.zoom.has_value());
  EXPECT_TRUE(list.ops.empty());

  // A hidden root has a visible frame of its own (no ancestors): the list
  // keeps its zoom but draws nothing.
  SceneFixture hidden;
  hidden.add(frame(10, 10));
  ASSERT_TRUE(hidden.scene.edit_node(hidden.scene.root(), [](domain::Node& n) { n.visible = false; }));
  const DrawList none = collect_at(hidden, 1);
  EXPECT_TRUE(none.zoom.has_value());
  EXPECT_TRUE(none.ops.empty());
}

TEST(CanvasWalk, DegenerateBoxesAreReportedAndZeroOpacityStillClips) {
  SceneFixture fixture;
  fixture.add(frame(0, 10));
  domain::Node invisible = frame(50, 50);
  invisible.opacity = 0.0F;
  const domain::NodeId parent = fixture.add(invisible);
  fixture.add(frame(10, 10), parent);
  const DrawList list = collect_at(fixture, 1);
  // The one report belongs to the frame of zero width. An opacity of zero is no defect and is not
  // reported.
  EXPECT_EQ(reasons(list), (std::vector<std::string_view>{"degenerate geometry"}));
  // The zero-size frame paints a zero-size quad; the faded frame and its
  // child paint nothing, but its clip still opens and closes.
  EXPECT_EQ(list.ops, (Ops{{DrawOp::Quads, 0, 1}, {DrawOp::PushClip, 0, 0}, {DrawOp::PopClip, 0, 0}}));
}

// A flat line draws its stroke: only a flat outline without a stroke that
// paints draws nothing.
TEST(CanvasWalk, AFlatLineWithAStrokeIsNotDegenerate) {
  struct Case {
    const char* what;
    std::optional<domain::Stroke> stroke;
    std::vector<std::string_view> reasons;
  };
  domain::Stroke dashed = domain::Stroke::solid({0, 0, 0, 1}, 2);
  dashed.dashes = {6, 4};
  domain::Stroke unpainted = domain::Stroke::solid({0, 0, 0, 1}, 2);
  // The stroke is still there, but its only paint is switched off, so it leaves no mark and counts
  // like no stroke.
  unpainted.paints.front() = domain::Paint{domain::Paint::Solid{{0, 0, 0, 1}, false}};
  const std::vector<Case> cases = {
      {"dashed stroke", dashed, {}},
      {"no stroke", std::nullopt, {"degenerate geometry"}},
      {"stroke without a paint", unpainted, {"degenerate geometry"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture fixture;
    domain::Path line;
    // Both points have y 0, so the outline is 560 wide and 0 high, which without a painting stroke
    // is degenerate.
    line.subpaths = {domain::Subpath::polyline(std::vector<base::Vec2>{{0, 0}, {560, 0}}, false)};
    if (c.stroke) line.strokes = {*c.stroke};
    fixture.add(at(new_node_owned_name("Divider", domain::NodeData{line}), 10, 10));
    EXPECT_EQ(reasons(collect_at(fixture, 1)), c.reasons);
  }
}

TEST(CanvasWalk, CulledLayerDropsItsWholeSubtree) {
  SceneFixture fixture;
  // The cull rectangle ends at 600, so the group and its children around 5000 are far outside.
  domain::Node far = at(group(), 5000, 5000);
  far.opacity = 0.5F;
  const domain::NodeId id = fixture.add(far);
  fixture.add(frame(10, 10), id);
  fixture.add(frame(10, 10), id);
  const DrawList list = collect_at(fixture, 1);
  EXPECT_TRUE(list.layers.empty());
  // The count is 1 and not 3: the layer is dropped by its bounds as a whole, before its children
  // are visited.
  EXPECT_EQ(list.culled, 1U);
}

TEST(CanvasWalk, DeepChainOfGroupsCollectsBoundsAndSummarisesWithoutExhaustingTheStack) {
  SceneFixture fixture;
  const domain::NodeId top = fixture.add(frame(100, 100));
  std::optional<domain::NodeId> parent = top;
  // Deep enough that a function calling itself once per level would be likely to run out of stack,
  // in the walk as in the bounds and summary functions below.
  constexpr int depth = 100000;
  for (int i = 0; i < depth; ++i) parent = fixture.add(group(), parent);
  const domain::NodeId leaf = fixture.add(at(frame(10, 10, {1, 0, 0, 1}), 5, 5), parent);
  const domain::layout::Resolved layout = fixture.layout();
  reset_zoom_band();
  const DrawList list = collect(fixture.scene, layout, view(1));
  // The groups, plus the root, the top frame and the leaf.
  EXPECT_EQ(list.visited, static_cast<std::uint64_t>(depth) + 3);
  EXPECT_EQ(list.quads.size(), 2U);
  EXPECT_EQ(world_bounds(fixture.scene, layout, leaf), (Rect{5, 5, 15, 15}));
  EXPECT_EQ(subtree_world_bounds(fixture.scene, layout, top), (Rect{0, 0, 100, 100}));
  std::optional<Rect> bounds;
  subtree_bounds(fixture.scene, layout, parent.value(), {}, bounds, true, true);
  // Groups have no box of their own, so the deepest group's bounds are just the leaf's, unmoved
  // because no group in the chain has an offset.
  EXPECT_EQ(bounds, (Rect{5, 5, 15, 15}));
  EXPECT_EQ(cached_subtree_bounds(fixture.scene, layout, top).visual, (Rect{0, 0, 100, 100}));
  const auto summary = frame_summary(fixture.scene, layout, top);
  ASSERT_TRUE(summary.has_value());
  // The summary counts what lies below the frame: the groups and the leaf, not the frame itself.
  EXPECT_EQ(summary->count, static_cast<std::uint32_t>(depth) + 1);
  EXPECT_EQ(summary->rect, (Rect{5, 5, 15, 15}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scene_draw

#include <thread>

#include "renderer/canvas/scene_draw/root_leaves.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::scene_draw {
namespace FLORN_UNIT {

// The list a thread with nothing cached collects.
DrawList collect_on_fresh_thread(const domain::Scene& scene, const camera::Camera2d& camera) {
  DrawList list;
  // Joining before the return makes the list complete and keeps the captured references valid for
  // as long as the thread runs.
  std::thread([&] { list = collect(scene, camera); }).join();
  return list;
}

TEST(RootLeaves, FollowEveryEditAndLeaveTheListAsAFreshWalkMakesIt) {
  // Two chunks' worth of small frames in a row, beside a group with a
  // child, a frame with a shadow and a mask; a walk culls to a small view.
  SceneFixture fixture;
  std::vector<domain::NodeId> leaves;
  // Leaf i starts at x = 10 × i and is 8 wide, so an index tells directly whether the leaf is in
  // view.
  for (int i = 0; i < 700; ++i) leaves.push_back(fixture.add(at(frame(8, 8), float(i) * 10.0F, 0.0F)));
  const domain::NodeId holder = fixture.add(at(group(), 30, 30));
  fixture.add(at(frame(5, 5), 0, 0), holder);
  domain::Node shadowed = at(frame(6, 6), 60, 0);
  shadowed.effects.push_back(testing::drop_shadow({2, 2}, 2, 0));
  fixture.add(std::move(shadowed));
  // Added last, so it has no later sibling to clip and leaves the row as it is.
  domain::Node mask = at(frame(50, 50), 0, 0);
  mask.mask = true;
  fixture.add(std::move(mask));
  // Shows 200 / 4 by 100 / 4 units: x from 15 to 65, or 12.5 to 67.5 once grown for culling.
  // Leaves 1 to 6 fall inside, while 600 and 650 at x 6000 and 6500 are far out.
  const camera::Camera2d small = view(4.0F, {40, 4}, {200, 100});

  struct Edit {
    const char* name;
    std::function<void(domain::Scene&)> apply;
  };
  // The edit is wrapped in a lambda returning void because ASSERT_TRUE needs that; a failure
  // leaves only the lambda, not the test.
  const auto change = [&](std::size_t i, std::function<void(domain::Node&)> edit) {
    return [i, edit, &leaves](domain::Scene& scene) { ASSERT_TRUE(scene.edit_node(leaves[i], edit)); };
  };
  // The edits pile up on one scene, each starting from what the previous ones left. Each leaf
  // index is used once, so no edit meets a leaf that was removed before it.
  const std::vector<Edit> edits{
      {"a far leaf moves into view", change(600, [](domain::Node& n) { n.transform.translation = {40, 2, 0}; })},
      {"a leaf in view moves away", change(3, [](domain::Node& n) { n.transform.translation = {3000, 0, 0}; })},
      {"a leaf in view is hidden", change(4, [](domain::Node& n) { n.visible = false; })},
      {"a far leaf turns into a mask", change(650, [](domain::Node& n) { n.mask = true; })},
      {"a leaf in view grows a shadow",
       change(5, [](domain::Node& n) { n.effects.push_back(testing::drop_shadow({1, 1}, 1, 0)); })},
      {"a leaf in view gets a child",
       [&](domain::Scene& scene) { ASSERT_TRUE(scene.insert(leaves[6], at(frame(2, 2), 0, 0), 0)); }},
      {"a leaf is removed", [&](domain::Scene& scene) { ASSERT_TRUE(scene.remove(leaves[2])); }},
      {"the root moves",
       [&](domain::Scene& scene) {
         // No leaf is edited here, yet all of them shift by -20 in the world, so bounds kept per
         // leaf must also follow the root's placement.
         ASSERT_TRUE(scene.edit_node(scene.root(), [](domain::Node& n) { n.transform.translation = {-20, 0, 0}; }));
       }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    // Collected once before the edit, so the cache holds the last version.
    reset_zoom_band();
    (void)collect(fixture.scene, small);
    edit.apply(fixture.scene);
    reset_zoom_band();
    const DrawList kept = collect(fixture.scene, small);
    reset_zoom_band();
    const DrawList fresh = collect_on_fresh_thread(fixture.scene, small);
    EXPECT_EQ(kept, fresh);
    // Leaves passed over without a full visit still have to be counted as visited and culled,
    // exactly as in a walk with nothing cached.
    EXPECT_EQ(kept.visited, fresh.visited);
    EXPECT_EQ(kept.culled, fresh.culled);
    EXPECT_EQ(reasons(kept), reasons(fresh));
    const auto resolved = layout::of(fixture.scene);
    const auto root = node_frame(fixture.scene, *resolved, fixture.scene.root());
    ASSERT_TRUE(root.has_value());
    const WorldAffine world = place_node(root->affine, *fixture.scene.node(fixture.scene.root()), *resolved);
    // Compares the kept leaves themselves, since a stale entry far outside the small view would
    // not change the draw list. Both sides get the same root placement, so only the caching can
    // make them differ.
    EXPECT_EQ(*root_leaves(fixture.scene, *resolved, world), root_leaves_afresh(fixture.scene, *resolved, world));
  }
  // Most of the row lies outside the view and is passed over.
  reset_zoom_band();
  const DrawList last = collect(fixture.scene, small);
  // The cull rectangle is 55 units wide and holds about six leaves of the row, so the count is
  // well above this bound, which leaves room for the edits.
  EXPECT_GT(last.culled, 600u);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scene_draw
