/*
 * Checks the edit commands that `Document::scale_node_commands` returns for scaling nodes about an
 * origin, and the errors it gives when it refuses. A test builds a `Page`, adds parents before
 * children because a child needs its parent's id, then asks for the commands and picks them out by
 * kind and node through `Edits`. The commands are inspected but not applied, so the document keeps
 * its old values and expectations can be worked out from the numbers used to build the nodes.
 * Calls that should succeed go through `Page::scale`; the refusals call the document directly,
 * because `Page::scale` reports an error as a test failure.
 */
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/document/internal/test_scenes.hpp"
#include "domain/scene/node_setters.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::add_node;
using internal::frame_node;
using internal::make_node;
using internal::three_d_scene;
using internal::two_d_scene;

// Absolute slack for positions that pass through matrix or rotation arithmetic. Values that come
// from multiplying small numbers exactly are compared with `EXPECT_EQ` instead.
constexpr float kTolerance = 1e-4F;

// Takes the node by value, so the caller's node is left alone. Depth stays neutral (z translation
// 0, z scale 1) and the rotation is not touched.
Node placed(Node node, base::Vec2 at, base::Vec2 scale = {1, 1}) {
  node.transform.translation = {at.x, at.y, 0};
  node.transform.scale = {scale.x, scale.y, 1};
  return node;
}

// The commands of one call, picked by kind and node in list order.
struct Edits {
  std::vector<command::Command> list;

  // Returns copies in list order, and an empty vector when the node has no command of kind `K`, so
  // tests can also assert that a command is absent.
  template <typename K>
  std::vector<K> of(const NodeId& node) const {
    std::vector<K> found;
    for (const command::Command& command : list) {
      // `get_if` gives null for a command of another kind, so the null test has to come before the
      // node comparison.
      if (const auto* k = command.get_if<K>(); k != nullptr && k->node == node) found.push_back(*k);
    }
    return found;
  }
  // The count check is nonfatal, so the test runs on after a mismatch. With no match it returns a
  // default `K`, since `front()` on an empty vector is undefined; with several it returns the
  // first.
  template <typename K>
  K one(const NodeId& node) const {
    const std::vector<K> found = of<K>(node);
    EXPECT_EQ(found.size(), 1U);
    return found.empty() ? K{} : found.front();
  }
};

struct Page {
  Document document = Document::untitled();
  // Must stay below `document`: members are initialized in declaration order, and this initializer
  // calls into the document.
  SceneId scene = document.add_scene(two_d_scene());

  NodeId root() const { return document.scene(scene)->root(); }
  NodeId add(const NodeId& parent, Node node) { return add_node(*document.scene_mut(scene), parent, std::move(node)); }
  // Factors are per axis, and the origin is in scene space. The error text is streamed only when
  // the expectation fails, so `error()` is not read on a successful result.
  Edits scale(std::vector<NodeId> handles, base::Vec2 factors, base::Vec2 origin = {0, 0}) const {
    auto edits = document.scale_node_commands(scene, handles, factors.x, factors.y, origin.x, origin.y);
    EXPECT_TRUE(edits.has_value()) << edits.error().message();
    // A refused call becomes an empty list, so the caller's later checks fail one by one instead
    // of dereferencing a result that holds no value.
    return Edits{edits ? std::move(*edits) : std::vector<command::Command>{}};
  }
};

void expect_near(base::Vec2 actual, base::Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << "x: " << actual.x << " vs " << expected.x;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << "y: " << actual.y << " vs " << expected.y;
}

// Factors of 1 still produce edits, because the scale held in the transform is folded into sizes.
// The 100 by 50 frame at scale 2 becomes 200 by 100 at scale 1 and keeps its position. Its
// children no longer inherit that 2, so their offsets and sizes double: (3, 4) becomes (6, 8), and
// 10 by 5 becomes 20 by 10.
TEST(NodeScaling, TransformScaleMovesIntoSizes) {
  Page p;
  const NodeId frame = p.add(p.root(), placed(frame_node("Card", 100, 50), {10, 20}, {2, 2}));
  const NodeId first = p.add(frame, placed(frame_node("First", 10, 5), {3, 4}));
  const NodeId second = p.add(frame, placed(frame_node("Second", 20, 6), {30, 40}));

  const Edits edits = p.scale({frame}, {1, 1});
  const auto frame_transform = edits.one<command::SetTransform>(frame).transform;
  EXPECT_EQ(frame_transform.scale, (base::Vec3{1, 1, 1}));
  expect_near({frame_transform.translation.x, frame_transform.translation.y}, {10, 20});
  const auto frame_size = edits.one<command::SetSize>(frame);
  EXPECT_EQ(frame_size.width, 200.0F);
  EXPECT_EQ(frame_size.height, 100.0F);

  const struct {
    std::string label;
    NodeId node;
    base::Vec2 position;
    base::Vec2 size;
  } children[] = {{"first", first, {6, 8}, {20, 10}}, {"second", second, {60, 80}, {40, 12}}};
  for (const auto& c : children) {
    SCOPED_TRACE(c.label);
    const auto transform = edits.one<command::SetTransform>(c.node).transform;
    EXPECT_EQ(transform.translation.x, c.position.x);
    EXPECT_EQ(transform.translation.y, c.position.y);
    EXPECT_EQ(transform.scale, (base::Vec3{1, 1, 1}));
    const auto size = edits.one<command::SetSize>(c.node);
    EXPECT_EQ(size.width, c.size.x);
    EXPECT_EQ(size.height, c.size.y);
  }

  // The frame first, then its children last child first.
  std::vector<NodeId> transformed;
  for (const command::Command& command : edits.list) {
    if (const auto* t = command.get_if<command::SetTransform>()) transformed.push_back(t->node);
  }
  // Comparing the whole list also shows that no other node, the scene root included, receives a
  // transform.
  EXPECT_EQ(transformed, (std::vector<NodeId>{frame, second, first}));
}

TEST(NodeScaling, RotatedNodeGrowsAlongItsOwnAxis) {
  Page p;
  Node card = placed(frame_node("Card", 10, 20), {50, 50});
  // Sine and cosine of 45 degrees, half of the 90 degree turn, as a unit quaternion about z needs
  // them.
  const float half = std::sqrt(0.5F);
  card.transform.rotation = {0, 0, half, half};  // a quarter turn
  const NodeId id = p.add(p.root(), card);

  // The origin equals the card's translation, so that point is the fixed point of the scaling. The
  // x factor of 2 lands on the card's own width, 10 to 20, although that side runs along the
  // scene's y axis; the height keeps its 20.
  const Edits edits = p.scale({id}, {2, 1}, {50, 50});
  const auto size = edits.one<command::SetSize>(id);
  EXPECT_EQ(size.width, 20.0F);
  EXPECT_EQ(size.height, 20.0F);
  const Transform3 transform = edits.one<command::SetTransform>(id).transform;
  EXPECT_EQ(transform.rotation, p.document.scene(p.scene)->node(id)->transform.rotation);
  // The origin stays where it was, and the node's x axis runs down the scene.
  expect_near({transform.translation.x, transform.translation.y}, {50, 50});
  // `transform_vector` leaves the translation out, so this tests direction and length alone: (20,
  // 0) in the card turns into (0, 20) in the scene.
  expect_near(transform.to_affine_2d().transform_vector({size.width, 0}), {0, 20});
}

TEST(NodeScaling, OriginStaysPutForANestedRoot) {
  Page p;
  const NodeId outer = p.add(p.root(), placed(frame_node("Outer", 100, 100), {100, 0}));
  const NodeId inner = p.add(outer, placed(frame_node("Inner", 10, 10), {20, 30}));
  // Scaling about the inner frame's far corner (130, 40) in scene space.
  const Edits edits = p.scale({inner}, {3, 2}, {130, 40});
  const Transform3 transform = edits.one<command::SetTransform>(inner).transform;
  expect_near({transform.translation.x, transform.translation.y}, {0, 20});
  EXPECT_TRUE(edits.of<command::SetTransform>(outer).empty());
}

// Handles may repeat and may name both a node and its ancestor. The child is reached directly and
// through its frame, yet its width goes from 5 to 10, not to 20.
TEST(NodeScaling, EachNodeIsScaledOnce) {
  Page p;
  const NodeId frame = p.add(p.root(), frame_node("Card", 10, 10));
  const NodeId child = p.add(frame, frame_node("Child", 5, 5));
  const Edits edits = p.scale({child, frame, child, frame}, {2, 2});
  EXPECT_EQ(edits.of<command::SetTransform>(frame).size(), 1U);
  EXPECT_EQ(edits.of<command::SetTransform>(child).size(), 1U);
  EXPECT_EQ(edits.one<command::SetSize>(child).width, 10.0F);
}

TEST(NodeScaling, BoxValuesTakeTheirFactor) {
  Page p;
  Node card = frame_node("Card", 10, 10);
  // A reference into `card`, so the changes below land in the card itself. They have to be made
  // before `p.add` takes its copy.
  Frame& frame = *card.data.get_if<Frame>();
  Stroke stroke = Stroke::solid(Rgba{0, 0, 0, 1}, 2);
  stroke.dashes = {1, 3};
  stroke.dash_offset = 0.5F;
  frame.strokes = {stroke};
  frame.corner_radius = {1, 2, 3, 4};
  frame.auto_layout = AutoLayout{LayoutDirection::Vertical, 5, Padding{1, 2, 3, 4}};
  card.effects = {Effect{Effect::DropShadow{{1, 1}, 2, 1, Rgba{0, 0, 0, 1}, true}},
                  Effect{Effect::LayerBlur{3, false}}};
  card.sizing.width.min = 4.0F;
  const NodeId id = p.add(p.root(), card);

  // The uniform factor is the geometric mean, sqrt(2 * 8) = 4. Stroke widths, dashes, corner radii
  // and blurs take it, so the stroke width goes from 2 to 8. Values tied to an axis take that
  // axis's factor: the vertical layout's gap goes from 5 to 40, the shadow offset from (1, 1) to
  // (2, 8), and the minimum width from 4 to 8. Padding alternates, with the first and third values
  // times 8 and the second and fourth times 2.
  const Edits edits = p.scale({id}, {2, 8});  // uniform factor 4
  const Stroke scaled_stroke = edits.one<command::SetStrokes>(id).strokes.at(0);
  EXPECT_EQ(scaled_stroke.width, 8.0F);
  EXPECT_EQ(scaled_stroke.dashes, (std::vector<float>{4, 12}));
  EXPECT_EQ(scaled_stroke.dash_offset, 2.0F);
  EXPECT_EQ(scaled_stroke.paints, stroke.paints);
  EXPECT_EQ(edits.one<command::SetCornerRadius>(id).radius, (CornerRadius{4, 8, 12, 16}));
  EXPECT_EQ(edits.one<command::SetAutoLayout>(id).auto_layout,
            (AutoLayout{LayoutDirection::Vertical, 40, Padding{8, 4, 24, 8}}));
  EXPECT_EQ(edits.one<command::SetEffects>(id).effects,
            (std::vector<Effect>{Effect{Effect::DropShadow{{2, 8}, 8, 4, Rgba{0, 0, 0, 1}, true}},
                                 Effect{Effect::LayerBlur{12, false}}}));
  EXPECT_EQ(edits.one<command::SetSizing>(id).sizing.width.min, 8.0F);
}

// A sizing command appears only if scaling alters a stored bound. A minimum width of 4 under
// factors (1, 2) stays 4, so no command is expected; under (2, 1) it becomes 8, so one is.
TEST(NodeScaling, SizingOnlyWhenABoundChanges) {
  const struct {
    std::string label;
    Sizing sizing;
    base::Vec2 factors;
    bool expected;
  } cases[] = {
      {"no bounds", Sizing{}, {2, 2}, false},
      {"width minimum, height factor", Sizing{AxisSizing{SizingMode::Fixed, 4.0F, std::nullopt}, AxisSizing{}},
       {1, 2}, false},
      {"width minimum, width factor", Sizing{AxisSizing{SizingMode::Fixed, 4.0F, std::nullopt}, AxisSizing{}},
       {2, 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Page p;
    Node card = frame_node("Card", 10, 10);
    card.sizing = c.sizing;
    const NodeId id = p.add(p.root(), card);
    EXPECT_EQ(p.scale({id}, c.factors).of<command::SetSizing>(id).size(), c.expected ? 1U : 0U);
  }
}

// Half of the 0.5 font size would be 0.25, but the result is held at 1. The other text values
// simply halve: letter spacing 2 to 1, line height 10 to 5, paragraph spacing 4 to 2.
TEST(NodeScaling, TextTakesTheUniformFactorWithAFloor) {
  Page p;
  TextSpan small;
  small.text = "tiny";
  small.style.size = 0.5F;
  small.style.letter_spacing = 2.0F;
  Text text = Text::styled(small);
  text.line_height = LineHeight{LineHeight::Absolute{10}};
  text.paragraph_spacing = 4;
  const NodeId id = p.add(p.root(), make_node("Label", NodeData{text}));

  const Edits edits = p.scale({id}, {0.5F, 0.5F});
  const TextSpan scaled = edits.one<command::SetTextSpans>(id).spans.at(0);
  EXPECT_EQ(scaled.style.size, 1.0F);
  EXPECT_EQ(scaled.style.letter_spacing, 1.0F);
  const TextBlock block = edits.one<command::SetTextStyle>(id).style;
  EXPECT_EQ(block.line_height, LineHeight{LineHeight::Absolute{5}});
  EXPECT_EQ(block.paragraph_spacing, 2.0F);
}

TEST(NodeScaling, StyledValuesAreReadAndDetached) {
  Page p;
  TextStyle body;
  body.family = "Inter";
  body.size = 12;
  const auto style = p.document.insert_style(Style{StyleId::fresh(), "Body", StyleValue{StyleValue::Text{body}}});
  // Fatal, because `*style` is dereferenced below.
  ASSERT_TRUE(style.has_value());
  TextSpan stored;
  stored.text = "hello";
  stored.style.size = 30;
  const NodeId id = p.add(p.root(), make_node("Label", NodeData{Text::styled(stored)}));
  ASSERT_TRUE(p.document.set_node_style_at(p.scene, id, *style, StyleKind::Text).has_value());

  // The linked style's size of 12 is what gets scaled, giving 24; the span's own stored 30 would
  // have given 60. The detach goes with it, so the scaled size belongs to this node and the shared
  // style is not edited.
  const Edits edits = p.scale({id}, {2, 2});
  EXPECT_EQ(edits.of<command::DetachStyle>(id),
            (std::vector<command::DetachStyle>{{p.scene, id, StyleKind::Text}}));
  EXPECT_EQ(edits.one<command::SetTextSpans>(id).spans.at(0).style.size, 24.0F);
}

TEST(NodeScaling, PathPointsScaleUnlessParametric) {
  Page p;
  Path drawn;
  drawn.subpaths = {Subpath{{1, 1}, {Segment{Segment::Cubic{{2, 2}, {3, 3}, {4, 4}}}}, false}};
  const NodeId id = p.add(p.root(), make_node("Curve", NodeData{drawn}));
  // Start, control and end points all scale per axis, so (2, 2) becomes (4, 6). A drawn path's
  // extent follows from its points, hence no size command.
  const Edits edits = p.scale({id}, {2, 3});
  EXPECT_EQ(edits.one<command::SetPathGeometry>(id).subpaths,
            (std::vector<Subpath>{Subpath{{2, 3}, {Segment{Segment::Cubic{{4, 6}, {6, 9}, {8, 12}}}}, false}}));
  EXPECT_TRUE(edits.of<command::SetSize>(id).empty());
}

TEST(NodeScaling, Refusals) {
  Page p;
  // A zero x scale cannot be inverted. Asking for the child beneath it yields the singular
  // transform error, which names the child and not this frame.
  const NodeId flat = p.add(p.root(), placed(frame_node("Flat", 10, 10), {0, 0}, {0, 1}));
  const NodeId under_flat = p.add(flat, frame_node("Under", 1, 1));
  const NodeId mirrored = p.add(p.root(), placed(frame_node("Mirrored", 10, 10), {0, 0}, {-1, 1}));
  const NodeId fine = p.add(p.root(), frame_node("Fine", 1, 1));
  // The copy keeps the ids, so the table can use `p.scene` and its nodes alongside the 3D scene
  // added only here.
  Document document = p.document;
  const SceneId object = document.add_scene(three_d_scene());
  const NodeId object_node = add_node(*document.scene_mut(object), document.scene(object)->root(),
                                      make_node("Group", NodeData{Group{}}));
  const SceneId missing_scene = SceneId::fresh();
  const NodeId nil;  // sorts before every fresh id, the root included
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const std::string bad_arguments = "scale_nodes: handles must be nonempty, factors finite and positive, origin finite";

  // An empty `error` marks a case that must succeed: 1e30 is large but still fits in a float. In
  // "missing before root" the root is listed first, yet the error names the nil id, so the outcome
  // follows id order and not the order of the handles.
  const struct {
    std::string label;
    SceneId scene;
    std::vector<NodeId> handles;
    base::Vec2 factors;
    base::Vec2 origin;
    std::string error;
  } cases[] = {
      {"unknown scene", missing_scene, {fine}, {1, 1}, {0, 0},
       fmt::format("scene SceneId({}) is not in this document", missing_scene)},
      {"3D scene", object, {object_node}, {1, 1}, {0, 0}, "scale_nodes: requires a 2D scene"},
      {"no handles", p.scene, {}, {1, 1}, {0, 0}, bad_arguments},
      {"NaN factor", p.scene, {fine}, {nan, 1}, {0, 0}, bad_arguments},
      {"zero factor", p.scene, {fine}, {1, 0}, {0, 0}, bad_arguments},
      {"infinite origin", p.scene, {fine}, {1, 1}, {0, inf}, bad_arguments},
      {"root", p.scene, {fine, p.root()}, {1, 1}, {0, 0},
       fmt::format("scale_nodes: scene root {} cannot be scaled", p.root())},
      {"missing before root", p.scene, {p.root(), nil}, {1, 1}, {0, 0},
       fmt::format("node NodeId({}) is not in this scene", nil)},
      {"under a flat ancestor", p.scene, {under_flat}, {1, 1}, {0, 0},
       fmt::format("scale_nodes: node {} has a singular transform", under_flat)},
      {"negative scale", p.scene, {mirrored}, {1, 1}, {0, 0},
       fmt::format("scale_nodes: node {} has a nonpositive or overflowing scale", mirrored)},
      {"huge but finite factor", p.scene, {fine}, {1, 1e30F}, {0, 0}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = document.scale_node_commands(c.scene, c.handles, c.factors.x, c.factors.y, c.origin.x,
                                                     c.origin.y);
    // Success has to be handled before the fatal assertion below, which would leave the whole test
    // and skip the remaining cases.
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value());
      continue;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), c.error);
  }

  Page deep;
  // Only `big` is passed as a handle, and its own 1e30 is finite. The child's x scale works out to
  // 1e30 * 1e30, beyond the float range, so the failure surfaces while handling a descendant and
  // names that descendant.
  const NodeId big = deep.add(deep.root(), placed(frame_node("Big", 1, 1), {0, 0}, {1e30F, 1e30F}));
  const NodeId child = deep.add(big, placed(frame_node("Child", 1, 1), {0, 0}, {1e30F, 1}));
  const auto overflow = deep.document.scale_node_commands(deep.scene, std::vector<NodeId>{big}, 1, 1, 0, 0);
  ASSERT_FALSE(overflow.has_value());
  EXPECT_EQ(overflow.error().message(),
            fmt::format("scale_nodes: node {} has a nonpositive or overflowing scale", child));
}

}  // namespace
}  // namespace florn::domain
