/*
 * Checks the screen walk on small scenes built in memory, then the finishing pass that replaces
 * instances of 2D scenes by their content. The walk tests collect a list from the root or from one
 * node and read its quads, layers and spans by index, so they depend on a parent being drawn
 * before its children. The finishing tests need their inner scenes in the document before the
 * outer one is finished, because an instance refers to its scene by id.
 */
#include "renderer/canvas/scene_draw/screen_walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/node_painting.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::scene_draw {
namespace FLORN_UNIT {

using testing::at;
using testing::frame;
using testing::group;
using testing::SceneFixture;
using Ops = std::vector<DrawOp>;

// The size is the box the scene is shown in, not the size of the scene itself. An opacity below 1
// makes finishing put the instance into a layer.
domain::Node instance_of(const domain::SceneId& scene, float w, float h, float opacity = 1.0F) {
  domain::SceneInstance payload;
  payload.scene = scene;
  payload.size = {w, h};
  domain::Node node = new_node_owned_name("Instance", domain::NodeData{payload});
  node.opacity = opacity;
  return node;
}

// The number of quads in a list (nested layer contents included) whose red
// channel is `red`, so each scene of a test shows by its own colour.
std::size_t quads_of(const DrawList& list, float red) {
  // Quads hold converted colours, so the expected red goes through the same conversion before the
  // two are compared.
  const float linear = item_color({red, 0, 0, 1})[0];
  std::size_t n = static_cast<std::size_t>(
      std::ranges::count_if(list.quads, [&](const QuadDraw& q) { return std::abs(q.color[0] - linear) < 1e-4F; }));
  // A layer keeps its content as a list of its own, so a scene drawn through a layer would go
  // uncounted without the recursion.
  for (const LayerDraw& layer : list.layers) n += quads_of(*layer.content, red);
  return n;
}

// Collects from the scene's root and finishes the list at the outermost level. The scene is copied
// into a fixture just to lay it out. The id must name a scene of the document, as the lookup's
// result is dereferenced at once.
DrawList finished(const domain::Document& document, const domain::SceneId& id) {
  const domain::Scene& scene = *document.scene(id);
  SceneFixture holder;
  holder.scene = scene;
  DrawList list = draw_list_for(scene, holder.layout(), scene.root());
  std::vector<domain::SceneId> ancestors;
  finish_list(0, document, list, ancestors, 0);
  // Whatever finishing adds to this list on its way down, it has to take off again.
  EXPECT_TRUE(ancestors.empty());
  return list;
}

TEST(ScreenWalk, HiddenAncestorsNotesAndThreeDScenesDrawNothing) {
  SceneFixture fixture;
  domain::Node hidden = group();
  hidden.visible = false;
  const domain::NodeId parent = fixture.add(hidden);
  const domain::NodeId child = fixture.add(frame(10, 10), parent);
  fixture.add(new_node_owned_name("Note", domain::NodeData{domain::Note{}}));
  const auto layout = fixture.layout();
  // A node below a hidden one gives an empty list even when the walk starts at that node.
  EXPECT_TRUE(draw_list_for(fixture.scene, layout, child).ops.empty());
  const DrawList all = draw_list_for(fixture.scene, layout, fixture.scene.root());
  EXPECT_TRUE(all.ops.empty());
  EXPECT_EQ(all, draw_list_for(fixture.scene, layout, fixture.scene.root()));
}

TEST(ScreenWalk, IsolatedAndInvisibleNodes) {
  SceneFixture fixture;
  domain::Node faded = frame(10, 10);
  faded.opacity = 0.0F;
  const domain::NodeId id = fixture.add(faded);
  const auto layout = fixture.layout();

  // At opacity 0 the node leaves no operation at all. The two lists below each lift that shortcut
  // in a different way.
  EXPECT_TRUE(draw_list_for(fixture.scene, layout, fixture.scene.root()).ops.empty());

  // Being in the isolated set turns the node into a group layer of opacity 0 that still holds its
  // quad.
  DrawList isolated;
  isolated.isolated = base::Shared<std::set<domain::NodeId>>(std::set<domain::NodeId>{id});
  collect_screen(fixture.scene, layout, fixture.scene.root(), {}, {}, isolated, 1, 1);
  ASSERT_EQ(isolated.layers.size(), 1U);
  EXPECT_EQ(isolated.layers[0].opacity, 0.0F);
  EXPECT_EQ(isolated.layers[0].reason, LayerDraw::GroupOpacity);
  EXPECT_EQ(isolated.layers[0].content->quads.size(), 1U);

  // With this flag the quad goes straight into the list, and the zero opacity shows up in its
  // alpha.
  DrawList invisible;
  invisible.draw_invisible = true;
  collect_screen(fixture.scene, layout, fixture.scene.root(), {}, {}, invisible, 1, 1);
  ASSERT_EQ(invisible.quads.size(), 1U);
  EXPECT_EQ(invisible.quads[0].color[3], 0.0F);
}

TEST(ScreenWalk, ScrollOffsetsMoveChildrenAlongTheirAxis) {
  struct Case {
    std::optional<domain::ScrollAxis> axis;
    float x, y;
  };
  // The offset is 30, 40 in each case and the child sits at 5, 5, so a vertical scroller must
  // place it at 5, -35 and a horizontal one at -25, 5. Without a scroll axis the stored offset has
  // no effect.
  for (const Case& c : {Case{domain::ScrollAxis::Vertical, 0, -40}, Case{domain::ScrollAxis::Horizontal, -30, 0},
                        Case{domain::ScrollAxis::Both, -30, -40}, Case{std::nullopt, 0, 0}}) {
    SceneFixture fixture;
    domain::Node scroller = frame(100, 100);
    scroller.data.get_if<domain::Frame>()->scroll = c.axis;
    const domain::NodeId id = fixture.add(scroller);
    fixture.add(at(frame(10, 10), 5, 5), id);
    const DrawList list = [&] {
      ScrollTable offsets;
      offsets.set(id, 30, 40);
      DrawList out;
      collect_screen(fixture.scene, fixture.layout(), fixture.scene.root(), {}, offsets, out, 1, 1);
      return out;
    }();
    // Quad 0 is the scroller's own fill and quad 1 the child, whose first two place values are its
    // x and y.
    ASSERT_EQ(list.quads.size(), 2U);
    EXPECT_EQ(list.quads[1].place[0], 5 + c.x);
    EXPECT_EQ(list.quads[1].place[1], 5 + c.y);
  }
}

TEST(ScreenWalk, SpansCoverEachNodesItemsAndClip) {
  SceneFixture fixture;
  const domain::NodeId outer = fixture.add(frame(100, 100));
  const domain::NodeId inner = fixture.add(frame(10, 10), outer);
  DrawList list;
  list.record_spans = true;
  collect_screen(fixture.scene, fixture.layout(), fixture.scene.root(), {}, {}, list, 1, 1);
  ASSERT_TRUE(list.node_spans.has_value());
  const auto& spans = **list.node_spans;
  // The root has a span too, at index 0, though it adds no quad.
  ASSERT_EQ(spans.size(), 3U);
  EXPECT_EQ(spans[1].node, outer);
  // The outer span ends after its own quad and clip but before the child's quad, so a span does
  // not cover descendants. The inner span starts at the quad count the outer one left.
  EXPECT_EQ(spans[1].after.quads, 1U);
  EXPECT_EQ(spans[1].after.clips, 1U);
  EXPECT_EQ(spans[2].node, inner);
  EXPECT_EQ(spans[2].before.quads, 1U);
}

TEST(ScreenWalk, RecordedScreensAddScrollIndicatorsInASpanOfTheirOwn) {
  SceneFixture fixture;
  domain::Node scroller = frame(100, 100);
  auto& payload = *scroller.data.get_if<domain::Frame>();
  payload.scroll = domain::ScrollAxis::Vertical;
  payload.scrollbars = domain::ScrollbarMode::Always;
  const domain::NodeId id = fixture.add(scroller);
  // Content 400 high in a frame of 100 leaves 300 to scroll, so the offset of 50 is within range.
  fixture.add(frame(100, 400), id);
  ScrollTable offsets;
  offsets.set(id, 0, 50);
  DrawList list;
  list.record_spans = true;
  collect_screen(fixture.scene, fixture.layout(), fixture.scene.root(), {}, offsets, list, 1, 1);
  ASSERT_TRUE(list.scroll_bars.has_value());
  ASSERT_TRUE(list.node_spans.has_value());
  const auto& spans = **list.node_spans;
  // The span is found by its flag, so the test does not fix where it stands among the others.
  const auto indicators = std::ranges::count_if(spans, [](const NodeSpan& span) { return span.scroll_indicators == 1; });
  EXPECT_EQ(indicators, 1);
  EXPECT_EQ(list.quads[1].place[1], -50.0F);  // the content moved up by the offset
}

TEST(FinishList, InstancesFitTheirBoxAndTranslucentOnesBecomeLayers) {
  domain::Document document = domain::Document::untitled();
  SceneFixture content;
  content.add(frame(100, 50, {0.5F, 0, 0, 1}));
  const domain::SceneId inner = document.add_scene(content.scene);

  SceneFixture host;
  host.add(instance_of(inner, 200, 200));
  host.add(at(instance_of(inner, 200, 200, 0.5F), 300, 0));
  const domain::SceneId outer = document.add_scene(host.scene);
  const DrawList list = finished(document, outer);

  // The opaque instance is expanded in place between a clip push and its pop. The translucent one
  // becomes a layer, so its opacity applies to the content as a whole.
  EXPECT_EQ(list.ops, (Ops{{DrawOp::PushClip, 0, 0}, {DrawOp::Quads, 0, 1}, {DrawOp::PopClip, 0, 0},
                           {DrawOp::Layer, 0, 0}}));
  EXPECT_TRUE(list.instances.empty());
  ASSERT_EQ(list.quads.size(), 1U);
  // The content is 100 by 50 and the box 200 by 200, so the scale is min(200 / 100, 200 / 50) = 2.
  // The scaled content is 100 high, and centring leaves (200 - 100) / 2 = 50 above it. The last
  // two place values stay the unscaled size.
  EXPECT_EQ(list.quads[0].axes, (std::array<float, 4>{2, 0, 0, 2}));
  EXPECT_EQ(list.quads[0].place, (std::array<float, 4>{0, 50, 100, 50}));
  ASSERT_EQ(list.layers.size(), 1U);
  EXPECT_FLOAT_EQ(list.layers[0].opacity, 0.5F);
  // The layer covers the instance's whole box, not just the part that the fitted content fills.
  EXPECT_EQ(list.layers[0].rect, (Rect{300, 0, 500, 200}));
  EXPECT_EQ(list.layers[0].content->ops.front().kind, DrawOp::PushClip);
  EXPECT_EQ(list.layers[0].content->quads.size(), 1U);
  EXPECT_NE(list.content_hash, 0U);
}

TEST(FinishList, NestingStopsAtTwoLevelsAndCyclesShowOnce) {
  domain::Document document = domain::Document::untitled();
  std::vector<domain::SceneId> chain;
  // D, C, B, A: each shows its own colour and an instance of the next.
  std::optional<domain::SceneId> next;
  // The innermost scene is added first, because each instance needs the id of a scene that already
  // exists. After the loop `next` is A, the outermost.
  for (const float red : {0.4F, 0.3F, 0.2F, 0.1F}) {
    SceneFixture scene;
    scene.add(frame(10, 10, {red, 0, 0, 1}));
    if (next) scene.add(at(instance_of(*next, 10, 10), 20, 0));
    next = document.add_scene(scene.scene);
  }
  const DrawList list = finished(document, *next);
  EXPECT_EQ(quads_of(list, 0.1F), 1U);  // A
  EXPECT_EQ(quads_of(list, 0.2F), 1U);  // B
  EXPECT_EQ(quads_of(list, 0.3F), 1U);  // C
  EXPECT_EQ(quads_of(list, 0.4F), 0U);  // D: a third level
  EXPECT_TRUE(list.instances.empty());

  SceneFixture self;
  self.add(frame(10, 10, {0.6F, 0, 0, 1}));
  // The id is read before the scene enters the document, so that the scene can hold an instance of
  // itself.
  const domain::SceneId self_id = self.scene.id();
  self.add(at(instance_of(self_id, 10, 10), 20, 0));
  document.add_scene(self.scene);
  // One quad comes from the scene and one from its expanded instance. The two-level limit alone
  // would allow a third, so it is the repeated scene that ends the expansion here.
  EXPECT_EQ(quads_of(finished(document, self_id), 0.6F), 2U);
}

TEST(FinishList, DeletedAndThreeDScenes) {
  domain::Document document = domain::Document::untitled();
  SceneFixture flat;
  // Built from the flat fixture's own parts, so the scene differs from a 2D one by its kind.
  const domain::Scene space(domain::SceneId::fresh(), "Space", domain::SceneKind::ThreeD, flat.scene.camera(),
                            flat.scene.prototype_device(), flat.scene.root(), flat.scene.nodes());
  const domain::SceneId space_id = document.add_scene(space);

  SceneFixture middle;
  middle.add(instance_of(space_id, 10, 10));
  middle.add(frame(5, 5));
  const domain::SceneId middle_id = document.add_scene(middle.scene);

  SceneFixture host;
  host.add(instance_of(domain::SceneId::fresh(), 10, 10));  // a deleted scene
  host.add(instance_of(space_id, 10, 10));
  host.add(at(instance_of(middle_id, 10, 10), 50, 0));
  const DrawList list = finished(document, document.add_scene(host.scene));
  // The instance of the unknown scene is dropped and the 2D one expanded, while the 3D ones stay
  // instances: index 0 from the host, index 1 from inside the middle scene.
  ASSERT_EQ(list.instances.size(), 2U);
  EXPECT_EQ(list.instances[0].scene, space_id);
  EXPECT_EQ(list.instances[1].scene, space_id);
  // An instance of the list's own level has no depth entry, and texture planning likewise reads a
  // missing entry as 0.
  EXPECT_FALSE(list.instance_depth.contains(0));
  EXPECT_EQ(list.instance_depth.at(1), 1U);
  EXPECT_EQ(list.ops.front(), (DrawOp{DrawOp::Instances, 0, 1}));
}

TEST(FinishList, InstanceKeysFollowPlaceAndOverrides) {
  InstanceDraw a;
  a.scene = domain::SceneId::fresh();
  InstanceDraw b = a;
  // Equal fields must give equal keys; after that, a shift by one unit and a different first
  // argument must each change the key.
  EXPECT_EQ(instance_key(0, a), instance_key(0, b));
  b.transform.e += 1;
  EXPECT_NE(instance_key(0, a), instance_key(0, b));
  EXPECT_NE(instance_key(0, a), instance_key(1, a));
}

TEST(ScreenWalk, DeepChainScreenWalksWithoutExhaustingTheStack) {
  SceneFixture fixture;
  std::optional<domain::NodeId> parent;
  // Each group becomes the parent of the next. A walk that used one call per level would go 100000
  // calls deep here.
  for (int i = 0; i < 100000; ++i) parent = fixture.add(group(), parent);
  fixture.add(frame(10, 10), parent);
  const DrawList list = draw_list_for(fixture.scene, fixture.layout(), fixture.scene.root());
  EXPECT_EQ(list.quads.size(), 1U);
  // The root, the groups and the frame: 1 + 100000 + 1.
  EXPECT_EQ(list.visited, 100002U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scene_draw
