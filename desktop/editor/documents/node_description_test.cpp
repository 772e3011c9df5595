// Node descriptions of domain-built scenes: depth, rotation, masks, the
// own size by kind, dangling style references and overrides, and the
// selection's description reply, as the selection's operations answer it.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/documents/node_description.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace fx = florn::renderer::scene_draw::testing;

// Tolerance in degrees. An angle goes through sine, cosine and two arctangents in single
// precision, so it does not come back exactly.
constexpr float kDegrees = 1e-3F;

// Describes a node with the document's styles applied and no overrides from outside. The scene
// must be in the document, as the lookup is dereferenced unchecked; an unknown node is fine, since
// its depth is 0 and the description is then empty.
std::optional<florn::protocol::NodeView> describe(const domain::Document& document, const domain::SceneId& scene,
                                                  const domain::NodeId& node) {
  const domain::Scene* stored = document.scene(scene);
  const domain::MaybeOwnedScene drawn = document.drawn(*stored, domain::Overrides{});
  return window::describe_node(document, *stored, *drawn, node, window::node_depth(*stored, node));
}

// A quaternion about the view axis holds half the angle, hence 360 and not 180 in the divisor. For
// 270 degrees, half is 135, so z is about 0.707 and w about −0.707.
domain::Node turned(domain::Node node, float degrees) {
  const float half = degrees * std::numbers::pi_v<float> / 360.0F;
  node.transform.rotation = {0, 0, std::sin(half), std::cos(half)};
  return node;
}

TEST(DescribeNode, DepthSaturatesRotationReadsInHalfOpenRangeAndParentsBelowTheRoot) {
  fx::SceneFixture fixture;
  const domain::NodeId top = fixture.add(turned(fx::frame(10, 10), 270));
  std::optional<domain::NodeId> parent;
  domain::NodeId deepest;
  // Builds a chain of 301 nested groups. The innermost has 300 ancestors below the root, enough to
  // pass the limit of 255, while the outermost is added without a parent.
  for (int level = 0; level <= 300; ++level) {
    deepest = fixture.add(fx::group(), parent);
    parent = deepest;
  }
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = document.add_scene(fixture.scene);

  const auto top_view = describe(document, scene, top);
  ASSERT_TRUE(top_view.has_value());
  EXPECT_EQ(top_view->depth, 0);
  EXPECT_FALSE(top_view->parent.has_value()) << "a child of the root names no parent";
  // The stored turn is 270, outside the reported range, so this fails if the wrap is left out.
  EXPECT_NEAR(top_view->rotation_degrees, -90.0F, kDegrees) << "270 degrees reads as -90";
  EXPECT_EQ(top_view->kind, "frame");
  EXPECT_EQ(top_view->width, 10.0F);
  EXPECT_TRUE(top_view->stroke_supported);
  ASSERT_TRUE(top_view->fill.has_value());

  const auto deep_view = describe(document, scene, deepest);
  ASSERT_TRUE(deep_view.has_value());
  EXPECT_EQ(deep_view->depth, 255);
  EXPECT_TRUE(deep_view->parent.has_value());
  EXPECT_FALSE(deep_view->fill.has_value()) << "a group has no fill list";
  // A fresh id is in neither scene, which is the case that yields no view at all.
  EXPECT_EQ(describe(document, scene, domain::NodeId::fresh()), std::nullopt);
}

TEST(DescribeNode, TheNearestVisibleMaskBelowClipsANodeAndAMaskIsClippedByNone) {
  fx::SceneFixture fixture;
  domain::Node visible_mask = fx::frame(10, 10);
  visible_mask.mask = true;
  domain::Node hidden_mask = fx::frame(10, 10);
  hidden_mask.mask = true;
  hidden_mask.visible = false;
  // The order of these three calls is the stacking order, lowest first: a visible mask, a hidden
  // mask, then the node to be clipped.
  const domain::NodeId lower = fixture.add(visible_mask);
  const domain::NodeId upper = fixture.add(hidden_mask);
  const domain::NodeId clipped = fixture.add(fx::frame(5, 5));
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = document.add_scene(fixture.scene);

  // The hidden mask is the nearer one, so the expected answer is reached only by skipping it.
  EXPECT_EQ(describe(document, scene, clipped)->masked_by, lower);
  // This mask has a visible mask right below it and still names none, because masks are excluded
  // before the siblings are searched.
  EXPECT_FALSE(describe(document, scene, upper)->masked_by.has_value());
  EXPECT_FALSE(describe(document, scene, lower)->masked_by.has_value()) << "first among its siblings";
}

TEST(DescribeNode, DeletedAndMismatchedStylesAreDanglingAndSoAreOverridesOfAMissingScene) {
  domain::Document document = domain::Document::untitled();
  const auto text_style = document.insert_style(
      domain::Style{domain::StyleId::fresh(), "Body", domain::StyleValue{domain::StyleValue::Text{}}});
  ASSERT_TRUE(text_style.has_value());
  const auto colour_style = document.insert_style(
      domain::Style{domain::StyleId::fresh(), "Brand", domain::StyleValue{domain::StyleValue::Color{}}});
  ASSERT_TRUE(colour_style.has_value());

  fx::SceneFixture fixture;
  domain::Node styled = fx::frame(10, 10);
  styled.styles.set(domain::StyleKind::Color, *text_style);           // a text style in a colour slot
  styled.styles.set(domain::StyleKind::Effect, domain::StyleId::fresh());  // deleted
  // The control case: a style that exists and matches its slot. It is the one reference of the
  // three expected to resolve.
  styled.styles.set(domain::StyleKind::StrokeColor, *colour_style);
  const domain::NodeId node = fixture.add(styled);

  domain::SceneInstance payload;
  // The id belongs to no scene in the document, so both overrides below are dangling whatever
  // nodes their paths name.
  payload.scene = domain::SceneId::fresh();  // a deleted main
  payload.size = {20, 20};
  payload.overrides.set({domain::NodeId::fresh()}, domain::OverrideValue{domain::OverrideValue::Opacity{0.5F}});
  payload.overrides.set({domain::NodeId::fresh()}, domain::OverrideValue{domain::OverrideValue::Visible{false}});
  domain::Node instance_node = fx::frame(1, 1);
  // Only the payload is replaced; the 1 by 1 frame served to get a complete node. The width of 20
  // expected later thus has to come from the instance's own size.
  instance_node.data = domain::NodeData{payload};
  const domain::NodeId instance = fixture.add(instance_node);
  const domain::SceneId scene = document.add_scene(fixture.scene);

  const auto view = describe(document, scene, node);
  ASSERT_TRUE(view.has_value());
  ASSERT_EQ(view->styles.size(), 3U);
  for (const auto& ref : view->styles) {
    SCOPED_TRACE(static_cast<int>(ref.kind));
    // One expression covers all three slots: the mismatched colour and the deleted effect dangle,
    // the stroke colour does not.
    EXPECT_EQ(ref.dangling, ref.kind != domain::StyleKind::StrokeColor);
  }

  const auto instance_view = describe(document, scene, instance);
  ASSERT_TRUE(instance_view.has_value());
  EXPECT_EQ(instance_view->kind, "scene instance");
  EXPECT_EQ(instance_view->width, 20.0F);
  ASSERT_EQ(instance_view->overrides.size(), 2U);
  for (const auto& row : instance_view->overrides) EXPECT_TRUE(row.dangling);
}

// An outline drawn 2 units inside its own origin, in a hugging group placed
// by a row: the group reads the box it covers as its size, and the outline
// reads its box where its geometry starts; a moved, unplaced outline adds
// its translation.
TEST(DescribeNode, AGroupReadsTheBoxItCoversAndAnOutlineWhereItsGeometryStarts) {
  fx::SceneFixture fixture;
  domain::Node button = fx::frame(100, 40);
  domain::AutoLayout row;
  // The 8 returns below as the group's resolved x and the 6 as its resolved y, so the uneven
  // padding would expose swapped axes.
  row.padding = {6, 8, 6, 8};
  std::get<domain::Frame>(button.data.kind).auto_layout = row;
  const domain::NodeId placed_in = fixture.add(std::move(button));
  domain::Node icon = fx::group();
  // Hugging on both axes makes the group's size follow its content instead of an authored value,
  // which a group does not have.
  icon.sizing.width.mode = domain::SizingMode::Hug;
  icon.sizing.height.mode = domain::SizingMode::Hug;
  const domain::NodeId group = fixture.add(std::move(icon), placed_in);
  domain::Path path;
  // A closed rectangle 20 wide and 19 high with its first corner at (2, 2). Unequal sides keep
  // width and height apart, and the gap of 2 separates the geometry's start from the path's
  // origin.
  const std::vector<florn::base::Vec2> corners = {{2, 2}, {22, 2}, {22, 21}, {2, 21}};
  path.subpaths.push_back(domain::Subpath::polyline(corners, true));
  domain::Node outline = fx::group();
  outline.data = domain::NodeData{path};
  domain::Node moved = outline;
  // The copy carries the id of `outline`, and both go into the same scene, so it needs one of its
  // own.
  moved.id = domain::NodeId::fresh();
  moved.transform.translation = {10, 20, 0};
  const domain::NodeId inner = fixture.add(std::move(outline), group);
  const domain::NodeId loose = fixture.add(std::move(moved));
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = document.add_scene(fixture.scene);

  struct Case {
    domain::NodeId node;
    const char* what;
    float x, y, width, height, resolved_x, resolved_y;
  };
  // The group measures 22 by 21 because its box runs from its own origin to the outline's far
  // corner, while the outline counts only its geometry, 20 by 19. The loose copy starts at 10 + 2
  // and 20 + 2.
  for (const Case& c : {Case{group, "group", 0, 0, 22, 21, 8, 6}, Case{inner, "outline", 0, 0, 20, 19, 2, 2},
                        Case{loose, "moved outline", 10, 20, 20, 19, 12, 22}}) {
    SCOPED_TRACE(c.what);
    const auto view = describe(document, scene, c.node);
    ASSERT_TRUE(view.has_value());
    // The plain position stays the stored one: the group reads 0, 0 here although the row put it
    // at 8, 6.
    EXPECT_EQ(view->x, c.x);
    EXPECT_EQ(view->y, c.y);
    EXPECT_EQ(view->width, c.width);
    EXPECT_EQ(view->height, c.height);
    EXPECT_EQ(view->resolved_x, c.resolved_x);
    EXPECT_EQ(view->resolved_y, c.resolved_y);
    EXPECT_EQ(view->resolved_width, c.width);
    EXPECT_EQ(view->resolved_height, c.height);
  }
}

TEST(DescribeSelection, AnswersTheSelectedNodesOfTheOpenSceneInOrder) {
  fx::SceneFixture fixture;
  const domain::NodeId a = fixture.add(fx::at(fx::frame(10, 10), 5, 6));
  const domain::NodeId b = fixture.add(fx::frame(10, 10));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  window::ContextFixture parts(std::move(document));
  const florn::renderer::import::ImportedMeshes meshes;
  window::ProtocolEditsRecorder edits;
  window::DocumentEditsStub changes;
  // The context, meshes and both edit stubs are declared earlier, so they are destroyed after the
  // selection that is built from them.
  window::SelectionOperations selection{parts.context, meshes, edits, changes, [] { return false; }};
  // The reverse of the order in which the nodes were added, with an unknown id between them, so
  // the reply has to follow the selection and not the scene.
  selection.set_selection({b, domain::NodeId::fresh(), a});

  const florn::protocol::Reply reply = selection.describe_selection();
  const auto* state = std::get_if<florn::protocol::Reply::State>(&reply.value);
  ASSERT_NE(state, nullptr);
  // Both nodes travel as rows of a single event, not as one event each.
  ASSERT_EQ(state->events.size(), 1U);
  const auto* nodes = std::get_if<florn::protocol::Event::Nodes>(&state->events.front().value);
  ASSERT_NE(nodes, nullptr);
  ASSERT_EQ(nodes->rows.size(), 2U) << "a node that is gone is left out";
  EXPECT_EQ(nodes->rows[0].handle, b);
  EXPECT_EQ(nodes->rows[1].handle, a);
  EXPECT_EQ(nodes->rows[1].x, 5.0F);
  EXPECT_EQ(nodes->rows[1].resolved_y, 6.0F);
}

}  // namespace
}  // namespace FLORN_UNIT
