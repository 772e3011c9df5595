/*
 * Pins down the exact output of whole-scene validation: every comparison is against a full vector,
 * so a missing, extra or reordered problem fails just as a wrong path or message does. Scenes
 * start from a builder that keeps nodes in a plain vector with the root first, which lets a test
 * break links, values or the camera before the nodes are copied into the ordered container. The
 * two large tables hand a change or a finished node to a fresh builder per case, while the tree
 * tests wire parents and children by hand. Ids come from small integers, so the order of the
 * expected problems can be read off the numbers.
 */
#include "domain/scene/scene_validation.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

// NaN compares false with everything, so a range check written only as "below the minimum or above
// the maximum" would let it through. It is used beside infinity for that reason.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using Problems = std::vector<ValidationProblem>;

// Ids whose container order follows `n`.
NodeId id_of(std::uint32_t n) {
  // The number goes in most significant byte first, so comparing bytes from the front agrees with
  // comparing numbers: 255 ends in 0, 255 and 256 ends in 1, 0, which sorts later. With the bytes
  // the other way round, 256 would sort before 1.
  std::array<std::uint8_t, 16> bytes{};
  bytes[12] = static_cast<std::uint8_t>(n >> 24);
  bytes[13] = static_cast<std::uint8_t>(n >> 16);
  bytes[14] = static_cast<std::uint8_t>(n >> 8);
  bytes[15] = static_cast<std::uint8_t>(n);
  return NodeId::from_bytes(bytes);
}

// Larger than any other id used here (the deepest chain stops at 100000), so the root comes last
// in the container. Problems found while visiting the root as a node therefore follow those of its
// descendants in the expected lists.
const NodeId root_id = id_of(0x7fff'ffff);

SceneCamera orthographic() { return SceneCamera{SceneCamera::Orthographic{{0, 0}, 1}}; }
// The defaults form a projection that passes, so a case spells out just the numbers it wants to
// break.
SceneCamera perspective(float fov = 1.0F, float near = 0.1F, float far = 1000.0F) {
  // The position is ten units from the target along z, which keeps the "finite and distinct" check
  // satisfied and leaves the projection numbers as the one thing that can fail.
  return SceneCamera{SceneCamera::Perspective{{0, 0, 10}, {0, 0, 0}, fov, near, far}};
}

// The parent given here survives only when the node is pushed onto the builder's vector directly;
// SceneBuilder::add overwrites it.
Node group_node(const NodeId& id, std::optional<NodeId> parent) {
  Node node;
  node.id = id;
  node.parent = parent;
  node.data = NodeData{Group{}};
  return node;
}

// Builds scenes node by node, stored as given (no flattening, no checks),
// the way a reader hands a scene over.
struct SceneBuilder {
  // Kind and camera must agree. A case that switches to ThreeD also has to set a perspective
  // camera, or an extra "camera" problem appears in its result.
  SceneKind kind = SceneKind::TwoD;
  SceneCamera camera = orthographic();
  PrototypeDevice device;
  // The root is at index 0 from the start and tests address it as nodes[0], so nothing may be
  // inserted before it.
  std::vector<Node> nodes{group_node(root_id, std::nullopt)};

  // Adds `node` as the last child of `parent` (the root by default).
  Node& add(Node node, const NodeId& parent = root_id) {
    // Both ends of the link are set here: the parent id in the node and the child id in the
    // parent's list. Tests for broken trees change one end afterwards or bypass this method.
    node.parent = parent;
    // Runs before the node is stored and before it is moved from, since its id is still needed. If
    // no stored node has the parent id, the node keeps its parent link but nobody lists it.
    for (Node& n : nodes) {
      if (n.id == parent) n.children.push_back(node.id);
    }
    // Growing the vector can move its elements, so a reference from an earlier add or find must
    // not be used after this. Callers either change the returned node in the same statement or
    // look it up again with find.
    nodes.push_back(std::move(node));
    return nodes.back();
  }
  Node& find(const NodeId& id) {
    // The id must belong to a stored node, because the search result is dereferenced without
    // comparing it to the end.
    return *std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.id == id; });
  }

  Scene build() const {
    OrderedNodes container;
    // The nodes are copied, so the builder stays usable and can be changed and built again, as the
    // deep chain test does. The key is taken from the node itself, which means a key that
    // disagrees with its node has to be made by hand.
    for (const Node& node : nodes) container.insert(node.id, node);
    return Scene(SceneId::fresh(), "Page", kind, camera, device, root_id, container);
  }
};

// The node has no parent until SceneBuilder::add gives it one.
Node with_data(std::uint32_t n, NodeData data) {
  Node node = group_node(id_of(n), std::nullopt);
  node.data = std::move(data);
  return node;
}

// A span that passes validation as it stands, so a problem in a text case comes from what that
// case changed.
TextSpan span(float size = 16.0F) {
  TextSpan s;
  s.text = "Hi";
  s.style.family = "Inter";
  s.style.size = size;
  s.style.color = Rgba{0, 0, 0, 1};
  return s;
}

// The path prefix under which problems of node n are reported; cases append suffixes such as
// ".data.size".
std::string p(std::uint32_t n) { return fmt::format("nodes.{}", id_of(n)); }

TEST(SceneValidation, NewSceneAndWellFormedTreeHaveNoProblems) {
  EXPECT_EQ(validation_problems(Scene::new_with_root("Page", orthographic())), Problems{});

  SceneBuilder b;
  b.add(with_data(1, NodeData{Frame::with_size(100, 50)}));
  // Hung below node 1 rather than the root, so the clean scene also covers a tree with a nested
  // level.
  b.add(with_data(2, NodeData{Text::styled(span())}), id_of(1));
  b.add(group_node(id_of(3), std::nullopt), id_of(1));
  // Half of 90° is 45°, whose sine and cosine are both about 0.7071. Turning about z keeps the
  // node in the Z=0 plane, so it is legal in a 2D scene, unlike the tilt about x tested further
  // down.
  b.find(id_of(3)).transform.rotation = base::Quat{0, 0, 0.70710677F, 0.70710677F};  // 90° about z
  EXPECT_EQ(validation_problems(b.build()), Problems{});
}

// Text that is not UTF-8 could be written but never read back: each place
// a scene holds text reports it.
TEST(SceneValidation, TextThatIsNotUtf8IsReported) {
  // The byte 0xff cannot occur anywhere in valid UTF-8.
  const std::string bad = "bad \xff name";
  SceneBuilder b;
  b.add(with_data(1, NodeData{Frame::with_size(100, 50)})).name = bad;
  TextSpan spans[2] = {span(), span()};
  spans[0].text = bad;
  // The first two bytes of a three-byte sequence: each is legal in its place, but the character is
  // cut short. This covers truncation, where the other strings cover an illegal byte.
  spans[1].style.family = "\xe2\x82";
  Text text = Text::styled(spans[0]);
  text.spans.push_back(spans[1]);
  b.add(with_data(2, NodeData{text}));
  Note note;
  note.text = bad;
  b.add(with_data(3, NodeData{note}));
  Scene scene = b.build();
  // Set after building because build() always names the scene "Page". The scene's own name is
  // reported ahead of the nodes.
  scene.set_name(bad);
  EXPECT_EQ(validation_problems(scene), (Problems{
                                            {"name", "text is not valid UTF-8"},
                                            {p(1) + ".name", "text is not valid UTF-8"},
                                            {p(2) + ".data.spans[0].text", "text is not valid UTF-8"},
                                            {p(2) + ".data.spans[1].style.family", "text is not valid UTF-8"},
                                            {p(3) + ".data.text", "text is not valid UTF-8"},
                                        }));
}

TEST(SceneValidation, EmptyContainerReportsOnlyTheMissingRoot) {
  // Constructed directly, since a new builder already contains a root. With nothing to walk, the
  // missing root is the single problem and no follow-up errors are expected.
  const Scene scene(SceneId::fresh(), "Page", SceneKind::TwoD, orthographic(), PrototypeDevice{}, root_id,
                    OrderedNodes());
  EXPECT_EQ(validation_problems(scene),
            (Problems{{"root", fmt::format("root {} does not exist in nodes", root_id.debug())}}));
}

TEST(SceneValidation, SceneWideChecks) {
  struct Case {
    std::string name;
    std::function<void(SceneBuilder&)> setup;
    Problems expected;
  };
  // One message covers field of view, near and far together, so a camera that breaks several of
  // these limits still gives a single projection problem.
  const std::string projection = "perspective projection requires 0 < field of view < pi and 0 < near < far";
  const std::vector<Case> cases{
      {"2D scene with a perspective camera",
       [](SceneBuilder& b) { b.camera = perspective(); },
       {{"camera", "a TwoD scene must use a TwoD camera, not ThreeD"}}},
      {"2D scene with a perspective camera that cannot project",
       [](SceneBuilder& b) { b.camera = perspective(3.1415927F, 1, 1); },
       {{"camera", "a TwoD scene must use a TwoD camera, not ThreeD"}, {"camera", projection}}},
      {"3D scene with an orthographic camera",
       [](SceneBuilder& b) { b.kind = SceneKind::ThreeD; },
       {{"camera", "a ThreeD scene must use a ThreeD camera, not TwoD"}}},
      {"perspective position equal to its target",
       [](SceneBuilder& b) {
         b.kind = SceneKind::ThreeD;
         // With position and target equal there is no viewing direction. The projection numbers
         // are valid, so just the position is reported.
         b.camera = SceneCamera{SceneCamera::Perspective{{1, 2, 3}, {1, 2, 3}, 1, 0.1F, 10}};
       },
       {{"camera", "camera position and target must be finite and distinct"}}},
      {"near equal to far",
       [](SceneBuilder& b) {
         b.kind = SceneKind::ThreeD;
         // Near must be strictly below far, so 5 and 5 fail although both are positive.
         b.camera = perspective(1, 5, 5);
       },
       {{"camera", projection}}},
      {"near 0.1, far 1000, field of view 1 pass",
       [](SceneBuilder& b) {
         b.kind = SceneKind::ThreeD;
         b.camera = perspective();
       },
       {}},
      {"zoom of zero, non-finite centre",
       [](SceneBuilder& b) { b.camera = SceneCamera{SceneCamera::Orthographic{{inf, 0}, 0}}; },
       {{"camera.center", "camera center must be finite"}, {"camera.zoom", "camera zoom must be finite and positive"}}},
      {"zoom of negative zero",
       [](SceneBuilder& b) { b.camera = SceneCamera{SceneCamera::Orthographic{{0, 0}, -0.0F}}; },
       {{"camera.zoom", "camera zoom must be finite and positive"}}},
      {"zoom of 1e-30 passes",
       [](SceneBuilder& b) { b.camera = SceneCamera{SceneCamera::Orthographic{{0, 0}, 1e-30F}}; },
       {}},
      {"unknown device finish",
       [](SceneBuilder& b) { b.device.finish = "gold"; },
       {{"prototype_device.finish", "invalid prototype device setting"}}},
      {"3D scene with a changed device",
       [](SceneBuilder& b) {
         b.kind = SceneKind::ThreeD;
         b.camera = perspective();
         // The finish itself is accepted, so the problem is at "prototype_device" and not at its
         // finish: a device that differs from the default is refused as a whole outside 2D scenes.
         b.device.finish = "silver";
       },
       {{"prototype_device", "requires a 2D scene"}}},
      {"root with a parent and a frame payload",
       [](SceneBuilder& b) {
         // Gives two problems at the same path. The scene-wide checks object to the root having
         // any parent, and the later tree checks find that node 9 does not exist; the payload
         // problem falls between them.
         b.nodes[0].parent = id_of(9);
         b.nodes[0].data = NodeData{Frame::with_size(1, 1)};
       },
       {{fmt::format("nodes.{}.parent", root_id), "the root must not have a parent"},
        {fmt::format("nodes.{}.data", root_id), "the root payload must be a group"},
        {fmt::format("nodes.{}.parent", root_id), fmt::format("parent {} does not exist", id_of(9))}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh builder per case keeps one case's changes out of the next.
    SceneBuilder b;
    c.setup(b);
    EXPECT_EQ(validation_problems(b.build()), c.expected);
  }
}

TEST(SceneValidation, NodeValueChecksReportAtTheirPaths) {
  struct Case {
    std::string name;
    std::function<Node()> node;
    // Paths relative to the node's prefix.
    std::vector<std::pair<std::string, std::string>> expected;
    // Last in the struct and defaulted, so 2D cases can leave it out and 3D cases add it at the
    // end.
    SceneKind kind = SceneKind::TwoD;
  };
  const auto group = [] { return group_node(id_of(1), std::nullopt); };
  const auto frame = [](const std::function<void(Frame&)>& change) {
    Frame f = Frame::with_size(100, 50);
    change(f);
    return with_data(1, NodeData{f});
  };
  const auto path = [](const std::function<void(Path&)>& change) {
    Path payload;
    // A closed triangle at subpath index 0. Being closed, it allows inside and outside strokes, so
    // an alignment problem must come from a subpath that the case adds.
    payload.subpaths.push_back(Subpath::polyline(std::vector<base::Vec2>{{0, 0}, {10, 0}, {10, 10}}, true));
    change(payload);
    return with_data(1, NodeData{payload});
  };
  const auto text = [](const std::function<void(Text&)>& change) {
    Text t = Text::styled(span());
    change(t);
    return with_data(1, NodeData{t});
  };
  const std::string ring_detail =
      "this node's stroke is an analytic ring, which draws no cap, join, mitre limit or dash; only a path node "
      "draws stroke detail";
  const std::string line_height = "line height must be finite and positive";

  const std::vector<Case> cases{
      {"opacity of one passes", [&] { return group(); }, {}},
      {"opacity just above one",
       [&] {
         Node n = group();
         // Rounds to the first float above one, 1 + 2^-23 or about 1.00000012, so the upper bound
         // is tested without any tolerance.
         n.opacity = 1.0000001F;
         return n;
       },
       {{".opacity", "opacity must be finite and between zero and one"}}},
      {"tilted about x in a 2D scene",
       [&] {
         Node n = group();
         // Sine and cosine of 22.5°, so a 45° turn about x, which lifts the node's y axis out of
         // the Z=0 plane.
         n.transform.rotation = base::Quat{0.38268343F, 0, 0, 0.9238795F};
         return n;
       },
       {{".transform", "a 2D transform must stay on the Z=0 plane"}}},
      {"rotation of all zeros",
       [&] {
         Node n = group();
         // All four numbers are finite, but a quaternion of length zero describes no rotation and
         // cannot be normalised.
         n.transform.rotation = base::Quat{0, 0, 0, 0};
         return n;
       },
       {{".transform", "transform translation, scale and a non-zero rotation must be finite"}}},
      {"sticky offset past 10000",
       [&] {
         Node n = group();
         n.scroll_position.kind = ScrollPosition::Sticky{StickyEdge::Top, 10000.5F, StickyUntil::ParentEnds};
         return n;
       },
       {{".scrollPosition.offset", "must be finite and in 0..=10000"}}},
      {"nine export settings, two of them bad",
       [&] {
         Node n = group();
         // Exceeding the count limit must not stop the checks of the single settings: the bad one
         // at index 8, the ninth, is still reported.
         n.exports.assign(9, ExportSetting{ExportFormat::Png, 2, "_2x"});
         n.exports[3].scale = 0;
         n.exports[8].suffix = "a/b";
         return n;
       },
       {{".exports", "a node carries no more export settings than this build accepts"},
        {".exports[3]", "an export setting needs a scale above zero and a portable suffix"},
        {".exports[8]", "an export setting needs a scale above zero and a portable suffix"}}},
      {"a frame in a 3D scene",
       [&] { return frame([](Frame&) {}); },
       {{".data", "a frame payload is not legal in a ThreeD scene"}},
       SceneKind::ThreeD},
      {"frame size, colours, radii",
       [&] {
         return frame([](Frame& f) {
           // Several faults in one frame show that checking goes on after the first, in the order
           // size, paints, radii. Paint 0 fails through a red channel of 2 and paint 1 through a
           // default gradient.
           f.size = {-1, 10};
           f.fill = {Paint{Paint::Solid{Rgba{2, 0, 0, 1}, false}}, Paint{Paint::Gradient{}}};
           f.corner_radius.bottom_left = nan;
         });
       },
       {{".data.size", "size must be finite and non-negative"},
        {".data.paints[0].colors[0]", "colour channels must be finite and between zero and one"},
        {".data.paints[1]",
         "a gradient needs finite placement and 1..=32 stops at non-decreasing positions in 0..=1"},
        {".data.cornerRadius", "corner radii must be finite and non-negative"}}},
      {"frame ring stroke with a round cap and an image paint second",
       [&] {
         return frame([](Frame& f) {
           // Stroke::solid supplies the paint at index 0, so the image pushed below is paints[1].
           // The cap and the image are refused separately: one at the stroke, the other at the
           // paint.
           Stroke s = Stroke::solid(Rgba{0, 0, 0, 1}, 1);
           s.cap = StrokeCap::Round;
           s.paints.push_back(Paint{Paint::Image{}});
           f.strokes = {s};
         });
       },
       {{".data.strokes[0]", ring_detail},
        {".data.strokes[0].data.stroke.paints[1]",
         "this node's stroke is an analytic ring, which samples no texture; only a path node draws an image "
         "paint on its border"}}},
      {"nine strokes with bad numbers",
       [&] {
         return frame([](Frame& f) {
           // Eight strokes are the most allowed. Nine give the count problem, and the stroke at
           // index 8 is still checked for its negative width.
           f.strokes.assign(9, Stroke::solid(Rgba{0, 0, 0, 1}, 1));
           f.strokes[8].width = -1;
         });
       },
       {{".data.strokes", "a node may stack at most 8 strokes"},
        {".data.strokes[8].width", "stroke width must be finite and non-negative"}}},
      {"path stroke detail is checked, not refused",
       [&] {
         return path([](Path& payload) {
           Stroke s = Stroke::solid(Rgba{0, 0, 0, 1}, 1);
           s.miter_limit = 0.5F;
           // Leads to two problems. Run 0 is valid by itself because zero is allowed, run 1 is
           // negative, and since neither is above zero the pattern as a whole has no run with a
           // length.
           s.dashes = {0, -1};
           s.dash_offset = inf;
           payload.strokes = {s};
         });
       },
       {{".data.strokes[0].miterLimit", "a mitre limit must be finite and at least one"},
        {".data.strokes[0].dashes[1]", "a dash run must be finite and non-negative"},
        {".data.strokes[0].dashes", "a dash pattern needs at least one run with a length"},
        {".data.strokes[0].dashOffset", "a dash offset must be finite"}}},
      {"open subpath with an outside stroke",
       [&] {
         return path([](Path& payload) {
           // Becomes subpath 1. It is valid in itself, but one open contour is enough to rule out
           // an inside or outside stroke anywhere on the path.
           payload.subpaths.push_back(Subpath::polyline(std::vector<base::Vec2>{{0, 0}, {5, 5}}, false));
           // Becomes subpath 2, where the bad start point is found even though there are no
           // segments.
           payload.subpaths.push_back(Subpath{{nan, 0}, {}, false});
           Stroke outside = Stroke::solid(Rgba{0, 0, 0, 1}, 1);
           outside.alignment = StrokeAlignment::Outside;
           // The second stroke keeps its default alignment and is not reported, so the open
           // contour affects just strokes[0].
           payload.strokes = {outside, Stroke::solid(Rgba{0, 0, 0, 1}, 1)};
         });
       },
       {{".data.subpaths[2]", "all path points and controls must be finite"},
        {".data.strokes[0].alignment", "an inside or outside path stroke needs every contour closed"}}},
      {"a subpath without segments is not open",
       [&] {
         return path([](Path& payload) {
           // A lone point marked as not closed. With no segments there is no open contour, so the
           // inside stroke below stays legal.
           payload.subpaths.push_back(Subpath{{1, 1}, {}, false});
           Stroke inside = Stroke::solid(Rgba{0, 0, 0, 1}, 1);
           inside.alignment = StrokeAlignment::Inside;
           payload.strokes = {inside};
         });
       },
       {}},
      {"shapes out of range",
       [&] {
         return path([](Path& payload) {
           payload.shape = Shape{Shape::Polygon{61, 0}};
           payload.shape_size = base::Vec2{nan, 1};
         });
       },
       {{".data.shape", "shape sides is out of range"}, {".data.size", "size must be finite and non-negative"}}},
      {"star ratio of one",
       [&] { return path([](Path& payload) { payload.shape = Shape{Shape::Star{5, 1}}; }); },
       {{".data.shape", "shape ratio is out of range"}}},
      {"ellipse sweep of 360 passes",
       [&] { return path([](Path& payload) { payload.shape = Shape{Shape::Ellipse{0, 360, 0}}; }); },
       {}},
      {"ellipse sweep of 360.5",
       [&] { return path([](Path& payload) { payload.shape = Shape{Shape::Ellipse{0, 360.5F, 0}}; }); },
       {{".data.shape", "shape sweep is out of range"}}},
      {"text spans and line height",
       [&] {
         return text([](Text& t) {
           // Becomes span 1 with a font size of 0, which is not positive. Problems come span by
           // span, then the line height.
           t.spans.push_back(span(0));
           t.spans[0].style.color.alpha = nan;
           // Just past the largest accepted multiple: 100 passes in a case below.
           t.line_height.kind = LineHeight::Multiple{101};
         });
       },
       {{".data.spans[0].style.color", "colour channels must be finite and between zero and one"},
        {".data.spans[1].style.size", "font size must be finite and positive"},
        {".data.lineHeight", line_height}}},
      {"text without spans",
       [&] { return text([](Text& t) { t.spans.clear(); }); },
       {{".data.spans", "a paragraph must have at least one span"}}},
      {"line height of zero and a multiple of 100 pass",
       [&] { return text([](Text& t) { t.line_height.kind = LineHeight::Multiple{100}; }); },
       {}},
      {"absolute line height of zero passes",
       [&] { return text([](Text& t) { t.line_height.kind = LineHeight::Absolute{0}; }); },
       {}},
      {"mesh sources and material",
       [&] {
         Mesh mesh;
         // The radius of 1 is fine; two segments are below the minimum of three, and one message
         // covers both values.
         mesh.source.kind = MeshSource::Sphere{1, 2};
         mesh.material.base_color = Rgba{1, 1, 1, 1};
         mesh.material.emissive = Rgba{0, 0, 0, -1};
         mesh.material.roughness = 1.5F;
         return with_data(1, NodeData{mesh});
       },
       {{".data.source", "sphere radius must be finite and positive and segments at least three"},
        {".data.material.emissive", "colour channels must be finite and between zero and one"},
        {".data.material.roughness", "roughness must be finite and between zero and one"}},
       SceneKind::ThreeD},
      {"spot light with a cone of pi",
       [&] {
         Light light;
         light.color = Rgba{1, 1, 1, 1};
         light.intensity = -1;
         // The range of 0 is not positive. The float nearest to pi is about 3.14159274, slightly
         // above pi, so the angle fails an upper bound that pi itself does not meet.
         light.kind.kind = LightKind::Spot{0, 3.1415927F};
         return with_data(1, NodeData{light});
       },
       {{".data.intensity", "light intensity must be finite and non-negative"},
        {".data.kind.range", "light range must be finite and positive"},
        {".data.kind.coneAngle", "spot cone angle must be between zero and pi"}},
       SceneKind::ThreeD},
      {"camera node that cannot project",
       [&] { return with_data(1, NodeData{Camera{1, 0, 10}}); },
       {{".data", "perspective projection requires 0 < field of view < pi and 0 < near < far"}},
       SceneKind::ThreeD},
      {"environment",
       [&] { return with_data(1, NodeData{Environment{std::nullopt, 1, nan, Background{Background::Color{}}}}); },
       {{".data.rotation", "environment rotation must be finite"}},
       SceneKind::ThreeD},
      {"scene instance",
       [&] {
         SceneInstance instance;
         instance.size = {10, 10};
         // Zero fails because the duration must be positive. The instance is legal in a 2D scene,
         // so its own values are the only problems.
         instance.auto_rotate_seconds = 0;
         instance.background.kind = Background::Color{Rgba{0, 0, 0, 2}};
         return with_data(1, NodeData{instance});
       },
       {{".data.autoRotateSeconds", "auto-rotate duration must be finite and positive"},
        {".data.background.color", "colour channels must be finite and between zero and one"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneBuilder b;
    b.kind = c.kind;
    // Keeps the camera in step with the kind; otherwise each 3D case would also report a camera
    // problem.
    if (c.kind == SceneKind::ThreeD) b.camera = perspective();
    b.add(c.node());
    Problems expected;
    // Each case's node has id 1, so its relative paths are completed with that node's prefix.
    for (const auto& [suffix, message] : c.expected) expected.push_back({p(1) + suffix, message});
    EXPECT_EQ(validation_problems(b.build()), expected);
  }
}

// Values that the document would write as null and could not read back.
TEST(SceneValidation, NonFiniteValuesThatCannotBeStoredAreReported) {
  struct Case {
    std::string name;
    std::function<Node()> node;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  const auto text = [](const std::function<void(Text&)>& change) {
    Text t = Text::styled(span());
    change(t);
    return with_data(1, NodeData{t});
  };
  const std::string effect = "an effect's numbers must be finite";
  const std::vector<Case> cases{
      {"letter spacing",
       [&] { return text([](Text& t) { t.spans[0].style.letter_spacing = nan; }); },
       {{".data.spans[0].style.letterSpacing", "letter spacing must be finite"}}},
      {"paragraph spacing",
       [&] { return text([](Text& t) { t.paragraph_spacing = inf; }); },
       {{".data.paragraphSpacing", "paragraph spacing must be finite"}}},
      {"text box size",
       [&] { return text([](Text& t) { t.size = {100, nan}; }); },
       {{".data.size", "text box size must be finite"}}},
      {"auto layout gap",
       [&] {
         Frame f = Frame::with_size(10, 10);
         // The auto layout is optional and must be given a value before its padding can be
         // reached.
         f.auto_layout = AutoLayout{};
         f.auto_layout->padding.left = -inf;
         return with_data(1, NodeData{f});
       },
       {{".data.autoLayout", "auto layout gap and padding must be finite"}}},
      {"sizing bound",
       [&] {
         Node n = group_node(id_of(1), std::nullopt);
         n.sizing.height.max = nan;
         return n;
       },
       {{".sizing", "sizing bounds must be finite"}}},
      {"note target point",
       [&] {
         Note note;
         note.target = CommentTarget{std::nullopt, {inf, 0}};
         return with_data(1, NodeData{note});
       },
       {{".data.target.point", "a note's target point must be finite"}}},
      {"effects",
       [&] {
         // Effects need finite numbers and nothing more. Effect 1 passes with an alpha of 2 and a
         // value of -20000, while an alpha of 2 in a fill is refused; effects 0, 2 and 3 fail on
         // infinity, NaN and minus infinity.
         Node n = group_node(id_of(1), std::nullopt);
         // Past the editor's own ranges but finite, as an import may
         // leave them: stored and read back as they are.
         n.effects = {Effect{Effect::LayerBlur{inf}},
                      Effect{Effect::DropShadow{{0, 1e30F}, 400, -20000, Rgba{0, 0, 0, 2}}},
                      Effect{Effect::InnerShadow{{nan, 0}, 8, 0, Rgba{0, 0, 0, 0.5F}}},
                      Effect{Effect::DropShadow{{0, 4}, 8, 0, Rgba{0, 0, 0, -inf}}},
                      Effect{Effect::BackgroundBlur{300}}};
         return n;
       },
       {{".effects[0]", effect},
        {".effects[2]", effect},
        {".effects[3]", effect}}},
      {"instance overrides, at the members they are stored under, in table order",
       [&] {
         SceneInstance instance;
         instance.size = {10, 10};
         // Indices in the expected paths are positions after sorting. Path 10 holds visible at 0
         // and opacity at 1, path 11/2 is 2, 12 is 3, 13 is 4, 14 is 5 and 15 is 6. Entries 0 and
         // 6 are valid and leave gaps in the reported numbers.
         Overrides& table = instance.overrides;
         const Rgba red{1, 0, 0, 1};
         // Set out of order: the table orders them by path, then by key.
         table.set({id_of(14)}, OverrideValue{OverrideValue::Text{"\xff"}});
         table.set({id_of(13)}, OverrideValue{OverrideValue::CornerRadius{{0, 0, -inf, 0}}});
         table.set({id_of(10)}, OverrideValue{OverrideValue::Opacity{inf}});
         table.set({id_of(10)}, OverrideValue{OverrideValue::Visible{false}});
         // A fill made of plain solid paints is reported under "colors" with the paint's index,
         // here colors[1]. The fill with a gradient further down is reported under "paints"
         // instead.
         table.set({id_of(11), id_of(2)}, OverrideValue{OverrideValue::Fill{{Paint{Paint::Solid{red}},
                                                                                Paint{Paint::Solid{{0, inf, 0, 1}}}}}});
         // Carries two faults, a NaN alpha in stop 1 and an infinite rotation. The stop's colour
         // is reported first, at paints[1].colors[1], then the gradient at paints[1].
         Gradient ramp;
         ramp.center = {0.5F, 0.5F};
         ramp.size = {1, 1};
         ramp.rotation = inf;
         ramp.stops = {{red, 0}, {{0, 0, 1, nan}, 1}};
         table.set({id_of(12)}, OverrideValue{OverrideValue::Fill{{Paint{Paint::Solid{red, false}},
                                                                     Paint{Paint::Gradient{ramp}}}}});
         table.set({id_of(15)}, OverrideValue{OverrideValue::Opacity{1}});
         return with_data(1, NodeData{instance});
       },
       {{".data.overrides[1].opacity", "opacity must be finite and between zero and one"},
        {".data.overrides[2].colors[1]", "colour channels must be finite and between zero and one"},
        {".data.overrides[3].paints[1].colors[1]", "colour channels must be finite and between zero and one"},
        {".data.overrides[3].paints[1]",
         "a gradient needs finite placement and 1..=32 stops at non-decreasing positions in 0..=1"},
        {".data.overrides[4].radius", "corner radii must be finite and non-negative"},
        {".data.overrides[5].content", "text is not valid UTF-8"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneBuilder b;
    b.add(c.node());
    Problems expected;
    for (const auto& [suffix, message] : c.expected) expected.push_back({p(1) + suffix, message});
    EXPECT_EQ(validation_problems(b.build()), expected);
  }
}

TEST(SceneValidation, TooManySpansStillChecksEverySpan) {
  SceneBuilder b;
  Text t = Text::styled(span());
  t.spans.assign(257, span());
  // The last of the 257 spans, at index 256. Negative zero equals zero, so it is not a positive
  // size even though a plain "below zero" test would accept it.
  t.spans[256].style.size = -0.0F;
  b.add(with_data(1, NodeData{t}));
  EXPECT_EQ(validation_problems(b.build()),
            (Problems{{p(1) + ".data.spans", "too many spans in one paragraph"},
                      {p(1) + ".data.spans[256].style.size", "font size must be finite and positive"}}));
}

TEST(SceneValidation, ChildListedTwiceIsReportedAtBothEnds) {
  SceneBuilder b;
  b.add(group_node(id_of(1), std::nullopt));
  // The root now lists node 1 twice. The child reports the count of 2 and the root reports the
  // second listing, children[1]; the child's problem comes first because its id sorts lower.
  b.nodes[0].children.push_back(id_of(1));
  EXPECT_EQ(validation_problems(b.build()),
            (Problems{{p(1) + ".parent",
                       fmt::format("parent {} lists this node 2 times; expected exactly once", root_id)},
                      {fmt::format("nodes.{}.children[1]", root_id),
                       fmt::format("child {} is listed more than once", id_of(1))}}));
}

TEST(SceneValidation, BrokenParentLinks) {
  SceneBuilder b;
  b.add(group_node(id_of(1), std::nullopt));
  b.add(group_node(id_of(2), std::nullopt), id_of(1));
  // Node 2 claims the root as parent; the root does not list it, node 1 does.
  b.find(id_of(2)).parent = root_id;
  // Node 3 has no parent; the root lists a child that does not exist.
  b.nodes.push_back(group_node(id_of(3), std::nullopt));
  // The root's list is now 1, 4. Reachability follows child lists and not parent links: node 2 is
  // still reached through node 1 despite naming the root as parent, while node 3 is listed by
  // nobody and is also reported as unreachable.
  b.nodes[0].children.push_back(id_of(4));
  EXPECT_EQ(validation_problems(b.build()),
            (Problems{
                {p(1) + ".children[0]",
                 fmt::format("child {} declares parent Some({}), not {}", id_of(2), root_id.debug(), id_of(1))},
                {p(2) + ".parent", fmt::format("parent {} lists this node 0 times; expected exactly once", root_id)},
                {p(3) + ".parent", "only the root may have no parent"},
                {fmt::format("nodes.{}.children[1]", root_id), fmt::format("child {} does not exist", id_of(4))},
                {p(3), "node is unreachable from the scene root"},
            }));
}

TEST(SceneValidation, MapKeyDifferentFromNodeId) {
  SceneBuilder b;
  b.add(group_node(id_of(1), std::nullopt));
  Scene scene = b.build();
  // A copy, so the already built scene is left as it was.
  OrderedNodes nodes = scene.nodes();
  Node stray = *nodes.get(id_of(1));
  stray.id = id_of(5);
  // Replaces the entry stored under key 1 with a node that calls itself 5. The root's child list
  // looks nodes up by key, so the link still resolves and the mismatch is the one problem.
  nodes.insert(id_of(1), stray);
  const Scene broken(scene.id(), "Page", SceneKind::TwoD, orthographic(), PrototypeDevice{}, root_id, nodes);
  EXPECT_EQ(validation_problems(broken),
            (Problems{{p(1), fmt::format("map key {} does not match node id {}", id_of(1), id_of(5))}}));
}

TEST(SceneValidation, CycleOutsideTheRootIsReportedOnceAndAsUnreachable) {
  SceneBuilder b;
  Node a = group_node(id_of(1), id_of(2));
  a.children = {id_of(2)};
  Node c = group_node(id_of(2), id_of(1));
  c.children = {id_of(1)};
  // Pushed directly because add() would hang the nodes under the root. Nodes 1 and 2 name each
  // other as parent and child consistently, so no link problem arises; the loop is reported once,
  // at node 1, which comes first in container order.
  b.nodes.push_back(a);
  b.nodes.push_back(c);
  EXPECT_EQ(validation_problems(b.build()),
            (Problems{{p(1) + ".children", fmt::format("hierarchy cycle reaches node {}", id_of(1))},
                      {p(1), "node is unreachable from the scene root"},
                      {p(2), "node is unreachable from the scene root"}}));
}

TEST(SceneValidation, NodeListingItselfIsACycle) {
  SceneBuilder b;
  b.add(group_node(id_of(1), std::nullopt));
  b.find(id_of(1)).children = {id_of(1)};
  // The parent stays the root, which lists node 1 once, so the node is reachable. Its own list
  // disagrees with that parent link, which gives the child problem ahead of the cycle.
  b.find(id_of(1)).parent = root_id;
  EXPECT_EQ(validation_problems(b.build()),
            (Problems{{p(1) + ".children[0]", fmt::format("child {} declares parent Some({}), not {}", id_of(1),
                                                          root_id.debug(), id_of(1))},
                      {p(1) + ".children", fmt::format("hierarchy cycle reaches node {}", id_of(1))}}));
}

// Walks are iterative: a chain far deeper than any call stack, and a long
// cycle, are both walked to the end.
TEST(SceneValidation, DeepChainsAndLongCyclesDoNotExhaustTheStack) {
  constexpr std::uint32_t depth = 100000;
  SceneBuilder b;
  // Room for the root and the whole chain, so the vector does not move its nodes while growing.
  b.nodes.reserve(depth + 1);
  NodeId parent = root_id;
  for (std::uint32_t i = 1; i <= depth; ++i) {
    Node node = group_node(id_of(i), parent);
    // The last stored node is the parent of the new one, so the link is made without a search.
    // Going through add() would scan all stored nodes each time, about 5 billion comparisons for
    // 100000 nodes.
    b.nodes.back().children.push_back(node.id);
    b.nodes.push_back(std::move(node));
    parent = id_of(i);
  }
  EXPECT_EQ(validation_problems(b.build()), Problems{});

  // Close the chain into a loop: the deepest node lists the first one again.
  b.nodes.back().children.push_back(id_of(1));
  // Node 1 still names the root as parent, so the deepest node's claim to it is reported as well
  // as the cycle. The root still leads into the loop, so no node is unreachable.
  EXPECT_EQ(validation_problems(b.build()),
            (Problems{{p(depth) + ".children[0]", fmt::format("child {} declares parent Some({}), not {}", id_of(1),
                                                              root_id.debug(), id_of(depth))},
                      {p(1) + ".children", fmt::format("hierarchy cycle reaches node {}", id_of(1))}}));
}

}  // namespace
}  // namespace florn::domain
