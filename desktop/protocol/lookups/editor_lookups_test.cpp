/*
 * Checks the editor lookups on small hand-built inputs, with most expected values sitting exactly
 * on or just past a limit. The style tests need a scene with a text node and a frame, which is
 * assembled from the parts of an empty one. The tile and gradient tests run tables of cases, each
 * named in the failure output by `SCOPED_TRACE`.
 */
#include "protocol/lookups/editor_lookups.hpp"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace florn::protocol {
namespace FLORN_UNIT {

using domain::Node;
using domain::NodeId;
using domain::Scene;
using domain::StyleKind;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Colour and effect without text shows that a missing kind leaves no gap in the result.
TEST(StyleKinds, ApplicableKindsFollowTheCurrentValues) {
  EXPECT_EQ(applicable_style_kinds({}), std::vector<StyleKind>{});
  EXPECT_EQ(applicable_style_kinds({.color = true, .text = false, .effect = true}),
            (std::vector<StyleKind>{StyleKind::Color, StyleKind::Effect}));
}

TEST(StyleKinds, AppliedKindsLookAtTextColourForTextNodes) {
  Scene plain = Scene::new_with_root("S", domain::SceneCamera{domain::SceneCamera::Orthographic{{0, 0}, 1}});
  // `nodes` and `root` are copies, so changes to them do not reach `plain`; the final scene is
  // constructed from them further down, reusing the id, camera and root id of `plain`.
  domain::OrderedNodes nodes = plain.nodes();
  Node root = *plain.node(plain.root());
  Node text;
  text.id = NodeId::fresh();
  text.parent = root.id;
  text.data.kind = domain::Text{};
  text.styles.set(StyleKind::TextColor, domain::StyleId::fresh());
  Node frame;
  frame.id = NodeId::fresh();
  frame.parent = root.id;
  frame.data.kind = domain::Frame::with_size(10, 10);
  frame.styles.set(StyleKind::Color, domain::StyleId::fresh());
  frame.styles.set(StyleKind::Effect, domain::StyleId::fresh());
  root.children = {text.id, frame.id};
  nodes.insert(text.id, text);
  nodes.insert(frame.id, frame);
  // The root goes in after its children list is set, because the copy inserted here is what links
  // both nodes into the tree.
  nodes.insert(root.id, root);
  const Scene scene(plain.id(), "S", domain::SceneKind::TwoD, plain.camera(), {}, plain.root(), nodes);

  const StyleKindFlags all{.color = true, .text = true, .effect = true};
  // An id that no node of the scene has, placed first in the selection to show that the search
  // goes on past it.
  const NodeId gone = NodeId::fresh();
  // The text node holds only a `TextColor` reference, which is reported as `Color`. The `Text`
  // kind stays out although its flag is set, since no text style is referenced.
  EXPECT_EQ(applied_style_kinds(all, &scene, std::vector<NodeId>{gone, text.id}),
            std::vector<StyleKind>{StyleKind::Color});
  EXPECT_EQ(applied_style_kinds(all, &scene, std::vector<NodeId>{frame.id}),
            (std::vector<StyleKind>{StyleKind::Color, StyleKind::Effect}));
  // The frame does hold a colour reference, but the cleared flag keeps it out.
  EXPECT_EQ(applied_style_kinds({.color = false, .text = true, .effect = true}, &scene, std::vector<NodeId>{frame.id}),
            std::vector<StyleKind>{StyleKind::Effect});
  EXPECT_EQ(applied_style_kinds(all, nullptr, std::vector<NodeId>{frame.id}), std::vector<StyleKind>{});
}

TEST(GlyphKeys, EachKeyOnceInOrder) {
  // 7 is already seen, so only 3 and 9 are new. The set ends with three entries because the new
  // keys were added to it.
  std::unordered_set<int> seen{7};
  const std::vector<int> keys{3, 7, 3, 9, 3};
  EXPECT_EQ(distinct_glyph_keys(std::span<const int>(keys), seen), (std::vector<int>{3, 9}));
  EXPECT_EQ(seen.size(), 3U);
}

TEST(CanvasTiles, GrownTilesMeetRectanglesTouchingTheirEdges) {
  // Grown by the margin, the tiles span on x: -2 to 258, 254 to 514, -1 to 129 (two pixels are one
  // unit at scale 2) and -258 to 2. Neighbouring tiles therefore overlap, and x 258 touches the
  // first two, while 258.5 touches only the second. The corner case ends at -2, which reaches the
  // first tile but not the third, whose edge is -1.
  const std::vector<CanvasTileKey> tiles{{1.0F, 0, 0}, {1.0F, 1, 0}, {2.0F, 0, 0}, {1.0F, -1, -1}};
  struct Case {
    const char* name;
    DirtyRect rect;
    std::vector<CanvasTileKey> touched;
  } cases[] = {
      {"inside the first", {10, 10, 20, 20}, {tiles[0], tiles[2]}},
      {"touching the grown right edge of the first", {258, 10, 300, 20}, {tiles[0], tiles[1]}},
      {"just past it", {258.5F, 10, 300, 20}, {tiles[1]}},
      {"touching the grown corner of the first", {-300, -300, -2, -2}, {tiles[0], tiles[3]}},
      {"NaN", {kNan, 0, 10, 10}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the expected list in the order of `tiles`, the order the function promises, so a
    // case may name its tiles in any order.
    std::vector<CanvasTileKey> expected;
    for (const CanvasTileKey& tile : tiles) {
      for (const CanvasTileKey& touched : c.touched) {
        if (touched == tile) {
          expected.push_back(tile);
          break;
        }
      }
    }
    EXPECT_EQ(touched_canvas_tiles(tiles, std::span(&c.rect, 1)), expected);
  }
  // Without rectangles no tile is touched.
  EXPECT_EQ(touched_canvas_tiles(tiles, {}), std::vector<CanvasTileKey>{});
}

TEST(GradientStops, TheLaterOverlappingStopWinsWithinSix) {
  const std::vector<domain::GradientStop> stops{{{}, 0.0F}, {{}, 0.5F}, {{}, 0.51F}};
  // Handles at x 16, 160 and 162.88.
  struct Case {
    base::Vec2 pointer;
    std::optional<std::size_t> stop;
  } cases[] = {
      {{16, 116}, 0},   {{22, 122}, 0},           {{10, 110}, 0},          {{22.01F, 116}, std::nullopt},
      {{161, 116}, 2},  {{155, 116}, 1},          {{160, 122.5F}, std::nullopt}, {{kNan, 116}, std::nullopt},
      {{160, kNan}, std::nullopt},
  };
  // At x 161 the second stop is nearer (1 against 1.88), yet the third wins because it comes
  // later; at 155 the third is 7.88 away and the second is found. The point (22, 122) is 6 off on
  // both axes and still hits, so the reach is a square, not a circle.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y);
    EXPECT_EQ(gradient_stop_at(stops, c.pointer), c.stop);
  }
  EXPECT_EQ(gradient_stop_at({}, {16, 116}), std::nullopt);
}

TEST(LabelText, IsOneInterSpanScaled) {
  // Scale 2 doubles the base size of 12 to the 24 expected below.
  const domain::Text text = label_measuring_text("Agent", 2.0F);
  ASSERT_EQ(text.spans.size(), 1U);
  const domain::TextSpan& span = text.spans[0];
  EXPECT_EQ(span.text, "Agent");
  EXPECT_EQ(span.style.family, "Inter");
  EXPECT_EQ(span.style.size, 24.0F);
  EXPECT_EQ(span.style.color, (domain::Rgba{0.1F, 0.1F, 0.1F, 1.0F}));
  EXPECT_EQ(span.color_style, std::nullopt);
  EXPECT_EQ(text.truncate, domain::TextTruncate::None);
}

TEST(ImageSourceNames, ARefusedNameComesBackAndNoNameClears) {
  domain::Image image;
  auto named = image_with_source_name(image, "photo.png");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->source_name->as_str(), "photo.png");
  // Starts from the image that already has a name, so the reset can be observed.
  auto cleared = image_with_source_name(*named, std::nullopt);
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->source_name, std::nullopt);
  // A path, an empty string, a parent directory and a name with a colon are refused. The error
  // carries the text as it was given.
  for (const char* refused : {"dir/photo.png", "", "..", "c:photo"}) {
    SCOPED_TRACE(refused);
    auto read = image_with_source_name(*named, refused);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().name, refused);
  }
}

}  // namespace
}  // namespace florn::protocol
