/*
 * Checks how an imported SVG becomes insert commands and what those commands do to a document. The
 * tests import a short SVG text, ask for a placement and then either read the batch directly or
 * apply it through a history. The last test goes on to resolve the layout and compares frames in
 * numbers. Node counts in the expectations include the extra group that a non-uniform scale brings
 * in.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "application/svg/import_svg.hpp"
#include "domain/document/document.hpp"
#include "domain/layout/resolve.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "domain/scene/command/history.hpp"
#include "domain/scene/scene_camera.hpp"

namespace florn::application::svg {
namespace FLORN_UNIT {

using domain::command::Batch;
using domain::command::InsertNode;

ImportedSvg imported(std::string_view text) {
  auto result = import_svg(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  EXPECT_TRUE(result.has_value());
  return std::move(*result);
}

TEST(ImportedSvgPlacement, OneBatchWithParentsFirstAndSiblingIndices) {
  // Four elements without a transform give four nodes, in the order svg, g, rect, circle; the
  // indices into `inserts` below rely on that order.
  const ImportedSvg svg = imported("<svg x=\"3\" y=\"4\"><g><rect/><circle r=\"1\"/></g></svg>");
  const domain::SceneId scene = domain::SceneId::fresh();
  const domain::NodeId parent = domain::NodeId::fresh();
  const SvgPlacement placement = svg.placement(scene, parent, 2, "Logo", 10.0F, 20.0F);
  const Batch* batch = placement.command.get_if<Batch>();
  ASSERT_NE(batch, nullptr);
  ASSERT_EQ(batch->commands.size(), 4u);
  std::vector<const InsertNode*> inserts;
  for (const auto& command : batch->commands) {
    inserts.push_back(command.get_if<InsertNode>());
    ASSERT_NE(inserts.back(), nullptr);
    EXPECT_EQ(inserts.back()->scene, scene);
    // Each node travels without links: a leftover child or parent id would name a node of the
    // import, not of the scene.
    EXPECT_TRUE(inserts.back()->node->children.empty());
    EXPECT_FALSE(inserts.back()->node->parent.has_value());
  }
  const domain::Node& root = *inserts[0]->node;
  EXPECT_EQ(inserts[0]->parent, parent);
  EXPECT_EQ(inserts[0]->index, 2u);
  EXPECT_EQ(root.name, "Logo");
  EXPECT_EQ(root.id, placement.root);
  // The drop point is added to the root's own offset instead of replacing it: 10 + 3 = 13 and 20 +
  // 4 = 24.
  EXPECT_EQ(root.transform.translation.x, 13.0F);
  EXPECT_EQ(root.transform.translation.y, 24.0F);
  EXPECT_EQ(inserts[1]->parent, root.id);
  EXPECT_EQ(inserts[1]->index, 0u);
  // The rect and the circle share the g as parent, so they get 0 and 1. The index 2 passed to
  // `placement` reaches the root alone.
  EXPECT_EQ(inserts[2]->parent, inserts[1]->node->id);
  EXPECT_EQ(inserts[2]->index, 0u);
  EXPECT_EQ(inserts[3]->parent, inserts[1]->node->id);
  EXPECT_EQ(inserts[3]->index, 1u);
}

TEST(ImportedSvgPlacement, PlacingTwiceGivesDisjointIds) {
  // scale(1 2) does not fit one node transform, so the g becomes two nested groups. With the svg
  // and the rect that makes four nodes for each placement.
  const ImportedSvg svg = imported("<svg><g transform=\"scale(1 2)\"><rect/></g></svg>");
  const domain::SceneId scene = domain::SceneId::fresh();
  const domain::NodeId parent = domain::NodeId::fresh();
  std::set<domain::NodeId> seen;
  for (int round = 0; round < 2; ++round) {
    const SvgPlacement placement = svg.placement(scene, parent, 0, "a", 0, 0);
    for (const auto& command : placement.command.get_if<Batch>()->commands) {
      // `second` is false for an id already in the set, so this catches a repeat within one
      // placement as well as between the two.
      EXPECT_TRUE(seen.insert(command.get_if<InsertNode>()->node->id).second);
    }
  }
  EXPECT_EQ(seen.size(), 8u);
}

TEST(ImportedSvgPlacement, AppliesAsOneUndoStep) {
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = document.add_scene(
      domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{{0, 0}, 1}}));
  const domain::NodeId root = document.scenes().front().root();
  const ImportedSvg svg = imported("<svg><g transform=\"scale(1 2)\"><rect/><circle r=\"2\"/></g></svg>");
  SvgPlacement placement = svg.placement(scene, root, 0, "Icon", 5, 6);
  domain::command::History history(100);
  // Only the command is moved out; `placement.root` stays readable for the lookups below.
  ASSERT_TRUE(history.apply(document, std::move(placement.command)).has_value());
  const domain::Scene& page = document.scenes().front();
  const domain::Node* icon = page.node(placement.root);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->name, "Icon");
  // The svg, the g, its inner group for the non-uniform scale, the rect and the circle make five.
  EXPECT_EQ(page.subtree(placement.root).size(), 5u);
  EXPECT_EQ(history.undo_entries().size(), 1u);
  ASSERT_TRUE(history.undo(document).value());
  // One undo must take away the whole subtree, which works because the nodes went in as a single
  // batch.
  EXPECT_EQ(document.scenes().front().node(placement.root), nullptr);
}

// An icon placed in a button's row takes the room its drawing covers, as
// a group made in the editor does: every imported group hugs its children,
// so the label after it starts past the icon and the button grows by it.
TEST(ImportedSvgPlacement, AnIconTakesItsRoomInAnAutoLayoutRow) {
  namespace fixture = domain::layout::testing;
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = document.add_scene(
      domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{{0, 0}, 1}}));
  const domain::NodeId root = document.scenes().front().root();
  // The button is a row with a gap of 8 and padding of 8 at the sides and 6 above and below. Both
  // its axes hug, so its size follows from its children.
  domain::Node button = fixture::frame_node(10, 10, fixture::row(8, domain::Padding{6, 8, 6, 8}));
  button.sizing.width.mode = domain::SizingMode::Hug;
  button.sizing.height.mode = domain::SizingMode::Hug;
  const domain::Node label = fixture::frame_node(40, 20);
  const domain::NodeId button_id = button.id;
  domain::command::History history(100);
  std::vector<domain::command::Command> steps;
  // The button comes first because the label's insert names it as parent.
  steps.emplace_back(InsertNode{scene, root, 0, button});
  steps.emplace_back(InsertNode{scene, button_id, 0, label});
  ASSERT_TRUE(history.apply(document, domain::command::Command{Batch{std::move(steps)}}).has_value());
  // A star-like outline whose drawing lies 2 units inside its 24 x 24 box,
  // wrapped in a group and turned by a non-uniform scale (an "SVG affine").
  const ImportedSvg svg = imported(
      "<svg width=\"24\" height=\"24\" viewBox=\"0 0 24 24\"><g><path d=\"M2 2 L22 2 L22 21 L2 21 Z\"/></g>"
      "<g transform=\"scale(1 2)\"><rect width=\"1\" height=\"1\"/></g></svg>");
  // This import has the scaled g in it so that the groups made for a split transform are checked
  // too, not only those written in the file.
  for (const domain::Node& node : svg.nodes) {
    SCOPED_TRACE(node.name);
    const bool group = node.data.get_if<domain::Group>() != nullptr;
    EXPECT_EQ(node.sizing.width.mode, group ? domain::SizingMode::Hug : domain::SizingMode::Fixed);
    EXPECT_EQ(node.sizing.height.mode, group ? domain::SizingMode::Hug : domain::SizingMode::Fixed);
  }
  // The icon leaves the scaled rect out, so the path alone decides how large the groups become.
  const ImportedSvg icon = imported(
      "<svg width=\"24\" height=\"24\" viewBox=\"0 0 24 24\"><g><path d=\"M2 2 L22 2 L22 21 L2 21 Z\"/></g></svg>");
  // Index 0 puts the icon before the label that is already in the row.
  SvgPlacement placement = icon.placement(scene, button_id, 0, "Icon", 0, 0);
  ASSERT_TRUE(history.apply(document, std::move(placement.command)).has_value());

  fixture::FixedMeasure measure;
  const domain::layout::Resolved resolved = domain::layout::resolve(document.scenes().front(), measure);
  // gtest's ASSERT macros need a function returning void, so a missing frame is reported with
  // EXPECT and an empty one is handed back.
  const auto frame = [&](const domain::NodeId& id) {
    const std::optional<domain::layout::ResolvedFrame> found = resolved.get(id);
    EXPECT_TRUE(found.has_value());
    return found.value_or(domain::layout::ResolvedFrame{});
  };
  const domain::layout::ResolvedFrame placed = frame(placement.root);
  EXPECT_TRUE(placed.placed);
  EXPECT_EQ(placed.x, 8.0F);
  EXPECT_EQ(placed.y, 6.0F);
  // The path spans x 2 to 22 and y 2 to 21. The size counts from the group's origin to the far
  // edge, giving 22 x 21 rather than 20 x 19 or the 24 x 24 of the viewBox.
  EXPECT_EQ(placed.width, 22.0F);
  EXPECT_EQ(placed.height, 21.0F);
  // Padding 8, icon 22 and gap 8 put the label at 38; its own 40 and the last padding of 8 bring
  // the button to 86.
  EXPECT_EQ(frame(label.id).x, 8.0F + 22.0F + 8.0F);
  EXPECT_EQ(frame(button_id).width, 8.0F + 22.0F + 8.0F + 40.0F + 8.0F);
  // The icon's 21 is taller than the label's 20, so it sets the height: 6 + 21 + 6 = 33.
  EXPECT_EQ(frame(button_id).height, 6.0F + 21.0F + 6.0F);
}

}  // namespace
}  // namespace florn::application::svg
