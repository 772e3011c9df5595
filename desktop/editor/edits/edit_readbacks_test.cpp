/*
 * Checks what the editor reads back from a document: the nodes a command hints at, path geometry,
 * node depth, appearance fields, and style values resolved through themes and text spans. Each
 * test builds its own small document in memory, calls one read-back function and compares the
 * result with values worked out by hand. Scenes and nodes are moved into their owner as they are
 * added, so the tests take ids out beforehand. The small helpers at the top supply an empty scene,
 * colour values and runs of line segments.
 */
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/themes/theme.hpp"
#include "editor/edits/node_readbacks.hpp"
#include "editor/documents/selection_hints.hpp"
#include "editor/panels/themed_styles.hpp"
#include "protocol/codec/node_record.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using renderer::window::HintedNode;
namespace cmd = domain::command;

// The largest index there is, used as the insert position so that each new node goes after its
// existing siblings.
constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

domain::Scene page() { return domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}}); }

domain::StyleValue colour_value(std::vector<domain::Paint> paints) {
  return domain::StyleValue{domain::StyleValue::Color{std::move(paints)}};
}

// Paint::one returns a list; its first paint is copied out, so nothing refers to the temporary
// list afterwards.
domain::Paint solid(domain::Rgba c) { return domain::Paint::one(c).front(); }

// ------------------------------------------------------ selection hints

TEST(CommandSelectionHint, BatchesGiveTheirMembersInOrderCutAt256) {
  const domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = domain::SceneId::fresh();
  std::vector<domain::NodeId> ids;
  std::vector<cmd::Command> inner;
  // One command sits in a nested batch, to show that its node takes the batch's place in the
  // order.
  inner.emplace_back(cmd::SetOpacity{scene, domain::NodeId::fresh(), 0.5F});
  std::vector<cmd::Command> outer;
  outer.emplace_back(cmd::SetName{scene, domain::NodeId::fresh(), "a"});
  outer.emplace_back(cmd::Batch(std::move(inner)));
  // The ids were created inline, so they are read back from the commands. This has to happen
  // before outer is moved into the batch; being copies, they also survive the vector's growth in
  // the loop.
  const domain::NodeId first = std::get<cmd::SetName>(outer[0].variant()).node;
  const domain::NodeId nested =
      std::get<cmd::SetOpacity>(std::get<cmd::Batch>(outer[1].variant()).commands[0].variant()).node;
  // The total is 1 name, 1 nested opacity and 300 visibility commands, so 302 nodes compete for
  // 256 places.
  for (int i = 0; i < 300; ++i) outer.emplace_back(cmd::SetVisible{scene, domain::NodeId::fresh(), false});
  const cmd::Command batch = cmd::Batch(std::move(outer));
  const std::vector<HintedNode> hints = renderer::window::command_selection_hint(batch, document, std::nullopt);
  // An assertion that stops the test, because the lines after it index into the list.
  ASSERT_EQ(hints.size(), 256U);
  EXPECT_EQ(hints[0].node, first);
  EXPECT_EQ(hints[1].node, nested);
}

// A style change names no node, so its hint has to come from the nodes using that style in the
// open scene. The frame is the one user here.
TEST(CommandSelectionHint, StyleValuesHintTheOpenScenesUsers) {
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = page();
  const domain::SceneId id = scene.id();
  domain::Node frame = renderer::scene_draw::new_node_owned_name("F", domain::NodeData{domain::Frame::with_size(1, 1)});
  const domain::StyleId style = domain::StyleId::fresh();
  frame.styles.set(domain::StyleKind::Color, style);
  const domain::NodeId user = frame.id;
  (void)scene.insert(scene.root(), std::move(frame), kEnd);
  document.add_scene(std::move(scene));
  (void)document.insert_style(domain::Style{style, "S", colour_value({solid({1, 0, 0, 1})})});
  const cmd::Command change = cmd::SetStyleValue{style, colour_value({solid({0, 1, 0, 1})})};
  // The same change gives nothing without an open scene and exactly the frame with one.
  EXPECT_TRUE(renderer::window::command_selection_hint(change, document, std::nullopt).empty());
  EXPECT_EQ(renderer::window::command_selection_hint(change, document, id), (std::vector<HintedNode>{{id, user}}));
  // A style nobody uses gives no hint, and neither does renaming the style that is in use, since
  // that leaves its value alone.
  const cmd::Command other = cmd::SetStyleValue{domain::StyleId::fresh(), colour_value({})};
  EXPECT_TRUE(renderer::window::command_selection_hint(other, document, id).empty());
  const cmd::Command rename = cmd::RenameStyle{style, "T"};
  EXPECT_TRUE(renderer::window::command_selection_hint(rename, document, id).empty());
}

// ----------------------------------------------------- path read-back

struct PathCase {
  std::string name;
  std::vector<domain::Subpath> subpaths;
  std::string refusal;  // {} is the node id; empty: read back
};

// Builds one subpath in which each segment ends at (1, 0) except the final one, which ends at
// (last, 0). Passing INFINITY thus spoils a single segment at a known place in the walk.
domain::Subpath line_run(std::size_t segments, float last = 1) {
  domain::Subpath s;
  for (std::size_t i = 0; i < segments; ++i) {
    s.segments.push_back(domain::Segment{domain::Segment::Line{{i + 1 == segments ? last : 1.0F, 0}}});
  }
  return s;
}

// Covers both limits at and just past their edge, and which problem is reported when a path has
// two.
TEST(ReadPathGeometry, ChecksLimitsAndFinitenessInWalkOrder) {
  std::vector<PathCase> cases;
  // 64 subpaths of 16 segments make 1024, so both limits are met exactly and the path must still
  // be read.
  cases.push_back({"64 subpaths, 1024 segments", std::vector<domain::Subpath>(64, line_run(16)), ""});
  // 65 segments in total stay far below the segment limit, so the subpath count alone causes the
  // refusal. The next case is the reverse: 1024 + 1 segments in two subpaths.
  cases.push_back({"65 subpaths", std::vector<domain::Subpath>(65, line_run(1)), "path {} has more than 64 subpaths"});
  cases.push_back({"1025 segments", {line_run(1024), line_run(1)}, "path {} has more than 1024 segments"});
  // The path has 1027 segments in total, but the infinite point is in the third subpath, reached
  // after 3 segments. Counting everything before looking at the points would report the segment
  // limit instead.
  cases.push_back({"infinite before the overflow",
                   {line_run(1), line_run(1), line_run(1, INFINITY), line_run(1024)},
                   "path {} has non-finite geometry"});
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = page();
    const domain::SceneId id = scene.id();
    domain::Path payload;
    payload.subpaths = c.subpaths;
    domain::Node node = renderer::scene_draw::new_node_owned_name("P", domain::NodeData{payload});
    const domain::NodeId path = node.id;
    (void)scene.insert(scene.root(), std::move(node), kEnd);
    document.add_scene(std::move(scene));
    // A start value the read-back should not produce, so that finding 0 later proves the callback
    // ran and was given the depth of a direct child of the root.
    std::uint8_t depth = 99;
    const auto read = renderer::window::read_path_geometry(
        document, id, path, [&](const domain::Scene&, std::uint8_t d) {
          depth = d;
          return protocol::NodeView{};
        });
    if (c.refusal.empty()) {
      ASSERT_TRUE(std::holds_alternative<protocol::PathView>(read));
      EXPECT_EQ(std::get<protocol::PathView>(read).subpaths, c.subpaths);
      EXPECT_EQ(depth, 0);
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(read));
      // The expected text is chosen at run time, so fmt needs the runtime wrapper; the path's id
      // fills the placeholder.
      EXPECT_EQ(std::get<std::string>(read), fmt::format(fmt::runtime(c.refusal), path));
    }
  }
}

// The record carries bounds exactly when a subpath has a segment (a control
// client refuses it otherwise): those of the stored curves.
TEST(ReadPathGeometry, CarriesTheCurvesBoundsThatTheRecordDecodes) {
  // Both lines end at x = 10, so the expected left edge at 0 can only come from the subpath's
  // default start point. Bounds taken from the end points alone would fail.
  domain::Subpath open;
  open.segments.push_back(domain::Segment{domain::Segment::Line{{10, 0}}});
  open.segments.push_back(domain::Segment{domain::Segment::Line{{10, 10}}});
  struct Case {
    std::string name;
    std::vector<domain::Subpath> subpaths;
    std::optional<protocol::LocalBounds> bounds;
  };
  // The second case has a subpath but no segment: the read must succeed and leave the bounds
  // unset, not give an empty box at the origin.
  const std::vector<Case> cases{
      {"an open run of lines", {open}, protocol::LocalBounds{0, 0, 10, 10}},
      {"no segments", {domain::Subpath{}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = page();
    const domain::SceneId id = scene.id();
    domain::Path payload;
    payload.subpaths = c.subpaths;
    domain::Node node = renderer::scene_draw::new_node_owned_name("P", domain::NodeData{payload});
    const domain::NodeId path = node.id;
    (void)scene.insert(scene.root(), std::move(node), kEnd);
    document.add_scene(std::move(scene));
    const auto read = renderer::window::read_path_geometry(
        document, id, path, [](const domain::Scene&, std::uint8_t) { return protocol::NodeView{}; });
    ASSERT_TRUE(std::holds_alternative<protocol::PathView>(read));
    const auto& view = std::get<protocol::PathView>(read);
    EXPECT_EQ(view.local_bounds, c.bounds);
  }
}

// Nests 300 groups, each inside the one before. The first lies directly under the root at depth 0
// and the last at depth 299, which must read as 255; wrapping to eight bits would give 43.
TEST(NodeDepth, SaturatesAt255ForDeepTrees) {
  domain::Scene scene = page();
  domain::NodeId parent = scene.root();
  domain::NodeId first;
  for (int i = 0; i < 300; ++i) {
    domain::Node group = renderer::scene_draw::new_node_owned_name("G", domain::NodeData{domain::Group{}});
    const domain::NodeId id = group.id;
    (void)scene.insert(parent, std::move(group), kEnd);
    if (i == 0) first = id;
    // The new group becomes the parent of the next, so after the loop this variable holds the
    // deepest node.
    parent = id;
  }
  EXPECT_EQ(renderer::window::node_depth(scene, first), 0);
  EXPECT_EQ(renderer::window::node_depth(scene, parent), 255);
}

// Separates a field the kind does not have from one that is merely empty: a group has no fills at
// all, while a frame without paint still reports an empty list.
TEST(AppearanceSummary, PresentFieldsFollowTheKind) {
  const domain::Node group = renderer::scene_draw::new_node_owned_name("G", domain::NodeData{domain::Group{}});
  const auto of_group = renderer::window::appearance_summary(group);
  EXPECT_FALSE(of_group.fills.has_value());
  EXPECT_FALSE(of_group.strokes.has_value());
  EXPECT_FALSE(of_group.corner_radii.has_value());
  domain::Frame bare = domain::Frame::with_size(1, 1);
  // Cleared explicitly so that the result does not depend on what fill a new frame starts with.
  bare.fill.clear();
  const domain::Node frame = renderer::scene_draw::new_node_owned_name("F", domain::NodeData{bare});
  const auto of_frame = renderer::window::appearance_summary(frame);
  ASSERT_TRUE(of_frame.fills.has_value());
  EXPECT_TRUE(of_frame.fills->empty());
  EXPECT_TRUE(of_frame.corner_radii.has_value());
}

// --------------------------------------------------------- themed styles

TEST(ThemedStyleValue, TheActiveThemesEntryOfTheSameKindWins) {
  domain::Document document = domain::Document::untitled();
  const domain::StyleId style = domain::StyleId::fresh();
  // The style's own value is red and the themed one blue, so each comparison shows which source
  // was used.
  const domain::StyleValue own = colour_value({solid({1, 0, 0, 1})});
  (void)document.insert_style(domain::Style{style, "Accent", own});
  EXPECT_EQ(*renderer::window::themed_style_value(document, style), own);
  // An unknown style id gives a null pointer, which is why the result is dereferenced only for the
  // style that was inserted.
  EXPECT_EQ(renderer::window::themed_style_value(document, domain::StyleId::fresh()), nullptr);

  const domain::StyleValue themed = colour_value({solid({0, 0, 1, 1})});
  // Both themes have an entry under the style's name, but this one holds an effect. With it active
  // the colour style must keep its own value, as a match by name alone is not enough.
  domain::Theme other_kind;
  other_kind.name = "Dark";
  other_kind.styles = {{"Accent", domain::StyleValue{domain::StyleValue::Effect{}}}};
  domain::Theme same_kind;
  same_kind.name = "Light";
  same_kind.styles = {{"Accent", themed}};
  ASSERT_TRUE(document.set_themes({other_kind, same_kind}).has_value());
  ASSERT_TRUE(document.set_active_theme(std::string("Dark")).has_value());
  EXPECT_EQ(*renderer::window::themed_style_value(document, style), own);
  ASSERT_TRUE(document.set_active_theme(std::string("Light")).has_value());
  EXPECT_EQ(*renderer::window::themed_style_value(document, style), themed);
}

// The order under test is the span's colour style first, then the node's text colour style, then
// the colour stored in the span.
TEST(TextWithStyles, ColourStylesWinAndAGoneSpanStyleKeepsItsColour) {
  domain::Document document = domain::Document::untitled();
  const domain::StyleId node_colour = domain::StyleId::fresh();
  const domain::StyleId span_colour = domain::StyleId::fresh();
  // Placed ahead of the solid paint in the span's style, so the expected red shows that an image
  // paint is passed over in search of a colour.
  const domain::Paint image{domain::Paint::Image{}};
  (void)document.insert_style(domain::Style{node_colour, "Blue", colour_value({solid({0, 0, 1, 1})})});
  (void)document.insert_style(domain::Style{span_colour, "Red", colour_value({image, solid({1, 0, 0, 1})})});
  domain::TextSpan plain;
  plain.text = "a";
  plain.style.color = {0, 0, 0, 1};
  domain::TextSpan own = plain;
  own.color_style = span_colour;
  domain::TextSpan gone = plain;
  // A fresh id that is never inserted, standing for a style that has since been deleted.
  gone.color_style = domain::StyleId::fresh();
  domain::Text text = domain::Text::styled(plain);
  text.spans = {plain, own, gone};
  domain::Node node = renderer::scene_draw::new_node_owned_name("T", domain::NodeData{text});
  node.styles.set(domain::StyleKind::TextColor, node_colour);
  const auto styled = renderer::window::text_with_styles(node, document);
  ASSERT_TRUE(styled.has_value());
  EXPECT_EQ(styled->spans[0].style.color, (domain::Rgba{0, 0, 1, 1}));
  EXPECT_EQ(styled->spans[1].style.color, (domain::Rgba{1, 0, 0, 1}));
  // The span with the missing style keeps its stored black and does not fall back to the node's
  // blue, unlike the first span, which names no style.
  EXPECT_EQ(styled->spans[2].style.color, (domain::Rgba{0, 0, 0, 1}));
  const domain::Node frame = renderer::scene_draw::new_node_owned_name("F", domain::NodeData{domain::Frame::with_size(1, 1)});
  // A node that is not text has nothing to resolve and gives an empty optional.
  EXPECT_FALSE(renderer::window::text_with_styles(frame, document).has_value());
}

}  // namespace
}  // namespace FLORN_UNIT
