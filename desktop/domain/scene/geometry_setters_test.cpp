/*
 * Exercises the four geometry setters on 2D and 3D scenes: the value each one answers, what is
 * stored, and the exact refusal text. Refused calls are given a copy of the scene made just
 * beforehand, so that a partial write would be noticed. Several of them use a fresh id that is in
 * no scene; getting the value error there, not a missing node, fixes the order in which the checks
 * run.
 */
#include "domain/scene/geometry_setters.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/internal/setter_test_scene.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using base::Quat;
using base::Vec2;
using base::Vec3;
using internal::testing::add;
using internal::testing::expect_refused;
using internal::testing::node_with;
using internal::testing::path_over;
using internal::testing::SetterScene;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kTolerance = 1e-6F;

// The three scale factors differ, so a swapped or dropped axis shows up in a comparison.
Transform3 turned(Quat rotation, Vec3 translation = {}) { return Transform3{translation, rotation, {2, 3, 4}}; }

// The smallest and largest point of every start and segment point.
struct Span {
  // Starts inside out, so the first point taken replaces both corners.
  Vec2 min{kInf, kInf};
  Vec2 max{-kInf, -kInf};
};
Span span_of(const std::vector<Subpath>& subpaths) {
  Span span;
  const auto take = [&](Vec2 p) {
    span.min = {std::min(span.min.x, p.x), std::min(span.min.y, p.y)};
    span.max = {std::max(span.max.x, p.x), std::max(span.max.y, p.y)};
  };
  for (const Subpath& subpath : subpaths) {
    take(subpath.start);
    for (const Segment& segment : subpath.segments) {
      for (const Vec2 p : segment.hull_points()) take(p);
    }
  }
  return span;
}

TEST(GeometrySetters, TransformNumbersMustBeFinite) {
  SetterScene s;
  const NodeId missing = NodeId::fresh();
  // One bad number each in the translation, the rotation and the scale, so that no part of the
  // transform goes unchecked.
  const std::vector<Transform3> refused{
      turned(Quat{}, {kNaN, 0, 0}),
      turned(Quat{0, 0, kInf, 1}),
      Transform3{{}, {}, {1, -kInf, 1}},
  };
  for (std::size_t i = 0; i < refused.size(); ++i) {
    SCOPED_TRACE(i);
    const Scene before = s.scene;
    expect_refused(before, s.scene, set_transform(s.scene, missing, refused[i]),
                   "a transform is not a number a document may hold");
  }
}

TEST(GeometrySetters, TransformIn2dKeepsOnlyTheTurnAboutZ) {
  struct Case {
    std::string name;
    Transform3 given;
    Quat stored;
  };
  // With z and w both 0.7071 the turn is 90 degrees. The tilt about x has z 0 and w 0.7071, which
  // normalises to the identity. The long turn (0, 0, 2, 0) is cut to length one, and (0.5, 0.5, 0,
  // 0) has nothing left once x and y are dropped, so the identity stands in.
  const std::vector<Case> cases{
      {"tilted about x", turned(Quat{0.7071068F, 0, 0, 0.7071068F}, {1, 2, 5}), Quat{}},
      {"quarter turn about z", turned(Quat{0, 0, 0.7071068F, 0.7071068F}), Quat{0, 0, 0.7071068F, 0.7071068F}},
      {"long turn", turned(Quat{0, 0, 2, 0}), Quat{0, 0, 1, 0}},
      {"no turn at all", turned(Quat{0.5F, 0.5F, 0, 0}), Quat{}},
      // Squaring these overflows; the turn still comes out whole.
      {"huge turn", turned(Quat{0, 0, 3e38F, 3e38F}), Quat{0, 0, 0.7071068F, 0.7071068F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetterScene s;
    ASSERT_TRUE(set_transform(s.scene, s.frame, c.given).has_value());
    const Transform3 stored = s.scene.node(s.frame)->transform;
    // The z translation is dropped, 5 becoming 0 in the first case, while the z scale of 4 is
    // kept.
    EXPECT_EQ(stored.translation, (Vec3{c.given.translation.x, c.given.translation.y, 0}));
    EXPECT_EQ(stored.scale, c.given.scale);
    // Normalising rounds, so the rotation is compared within a tolerance while translation and
    // scale must match exactly.
    EXPECT_NEAR(stored.rotation.x, c.stored.x, kTolerance);
    EXPECT_NEAR(stored.rotation.y, c.stored.y, kTolerance);
    EXPECT_NEAR(stored.rotation.z, c.stored.z, kTolerance);
    EXPECT_NEAR(stored.rotation.w, c.stored.w, kTolerance);
    // The answer is the transform as it was stored.
    EXPECT_EQ(set_transform(s.scene, s.frame, Transform3::identity()), stored);
  }
}

TEST(GeometrySetters, TransformIn3dIsStoredAsGivenButNeedsARotation) {
  Scene space = internal::testing::three_d_scene();
  const NodeId group = add(space, node_with(NodeData{Group{}}));
  const Transform3 tilted = turned(Quat{0.7071068F, 0, 0, 0.7071068F}, {1, 2, 5});
  ASSERT_TRUE(set_transform(space, group, tilted).has_value());
  // The tilt about x and the z translation of 5 both survive here; the same transform loses them
  // in a 2D scene.
  EXPECT_EQ(space.node(group)->transform, tilted);
  // A rotation without length is no rotation a saved document may hold.
  const Scene before = space;
  // In 3D nothing replaces a zero rotation by the identity, so the length check has to refuse it.
  expect_refused(before, space, set_transform(space, group, turned(Quat{0, 0, 0, 0})),
                 "a transform is not a number a document may hold");
}

TEST(GeometrySetters, SizeOfNodesThatStoreOne) {
  SetterScene s;
  // A width of zero is allowed, and the answer is the size the frame had before, not the new one.
  EXPECT_EQ(set_size(s.scene, s.frame, {0, 30}), (Vec2{100, 50}));
  EXPECT_EQ(s.payload<Frame>(s.frame).size, (Vec2{0, 30}));
  // Minus zero is not below zero, so it is accepted.
  EXPECT_EQ(set_size(s.scene, s.text, {-0.0F, 5}), (Vec2{0, 0}));
  EXPECT_EQ(set_size(s.scene, s.image, {7, 8}), (Vec2{0, 0}));
  EXPECT_EQ(set_size(s.scene, s.instance, {9, 10}), (Vec2{0, 0}));
  EXPECT_EQ(s.payload<SceneInstance>(s.instance).size, (Vec2{9, 10}));

  // One size each for a negative, a NaN and an infinite side, placed in either coordinate.
  for (const Vec2 refused : {Vec2{-1, 1}, Vec2{1, kNaN}, Vec2{kInf, 1}}) {
    SCOPED_TRACE(fmt::format("{} x {}", refused.x, refused.y));
    const Scene before = s.scene;
    expect_refused(before, s.scene, set_size(s.scene, NodeId::fresh(), refused),
                   "a size is not a number a document may hold");
  }
}

TEST(GeometrySetters, SizeIsRefusedByKindsWithoutOne) {
  SetterScene s;
  Scene space = internal::testing::three_d_scene();
  const NodeId unknown = add(s.scene, node_with(NodeData{UnknownNode{}}));
  const NodeId mesh = add(space, node_with(NodeData{Mesh{}}));
  const NodeId light = add(space, node_with(NodeData{Light{}}));
  const NodeId camera = add(space, node_with(NodeData{Camera{}}));
  const NodeId environment = add(space, node_with(NodeData{Environment{}}));
  struct Case {
    // Each case carries its scene, because the nodes are spread over a 2D and a 3D one.
    Scene* scene;
    NodeId node;
    std::string kind;
  };
  const std::vector<Case> cases{
      {&s.scene, s.group, "group"},      {&s.scene, s.note, "note"},   {&s.scene, unknown, "unknown"},
      {&space, mesh, "mesh"},            {&space, light, "light"},     {&space, camera, "camera"},
      {&space, environment, "environment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const Scene before = *c.scene;
    expect_refused(before, *c.scene, set_size(*c.scene, c.node, {1, 1}),
                   fmt::format("a {} node does not store a size of its own", c.kind));
  }
}

TEST(GeometrySetters, ResizingAPathScalesItsPointsAboutTheOrigin) {
  SetterScene s;
  // The box spans (10, 10) to (30, 20), an extent of 20 by 10, so 40 by 20 means a factor of 2
  // each way. The near corner moves to (20, 20) as well, since the scaling is about the origin and
  // not about the box's own corner.
  EXPECT_EQ(set_size(s.scene, s.path, {40, 20}), (Vec2{20, 10}));
  const Path& path = s.payload<Path>(s.path);
  const Span span = span_of(path.subpaths);
  EXPECT_EQ(span.min, (Vec2{20, 20}));
  EXPECT_EQ(span.max, (Vec2{60, 40}));
  EXPECT_EQ(path.shape_size, std::nullopt);
}

TEST(GeometrySetters, ResizingAFlatPathIsRefused) {
  SetterScene s;
  // One zero side is enough: this line is 10 wide but 0 high, so no factor could make it 20 high.
  const NodeId line = add(s.scene, node_with(NodeData{path_over(
                                       {Subpath::polyline(std::vector<Vec2>{{0, 5}, {10, 5}}, false)})}));
  // No points means no bounds, so the refusal is about having no size, not about a zero extent.
  const NodeId empty = add(s.scene, node_with(NodeData{path_over({})}));
  // Scaling 1e-30 up to 1e10 leaves the range of an f32.
  const NodeId tiny = add(s.scene, node_with(NodeData{path_over(
                                       {Subpath::polyline(std::vector<Vec2>{{1e-30F, 1}, {2e-30F, 2}}, false)})}));
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_size(s.scene, line, {20, 20}),
                 "a path size with zero extent is not a number a document may hold");
  expect_refused(before, s.scene, set_size(s.scene, empty, {20, 20}), "a path node does not store a size of its own");
  expect_refused(before, s.scene, set_size(s.scene, tiny, {1e10F, 1}),
                 "a resized path point is not a number a document may hold");
}

TEST(GeometrySetters, ResizingAShapedPathRegeneratesIt) {
  SetterScene s;
  Path shaped;
  shaped.shape = Shape{Shape::Ellipse{}};
  // A zero extent would refuse a path without a shape; the ellipse is regenerated at the new size,
  // so it goes through and answers 0 by 0.
  shaped.shape_size = Vec2{0, 0};
  const NodeId ellipse = add(s.scene, node_with(NodeData{shaped}));
  EXPECT_EQ(set_size(s.scene, ellipse, {40, 20}), (Vec2{0, 0}));
  const Path& path = s.payload<Path>(ellipse);
  EXPECT_EQ(path.shape_size, (Vec2{40, 20}));
  // The expected contour comes from the same shape at the new size, which shows that the path was
  // regenerated and not scaled.
  EXPECT_EQ(path.subpaths, Shape{Shape::Ellipse{}}.subpaths({40, 20}));
}

TEST(GeometrySetters, ShapeIsCheckedAndStoredWithTheCurrentExtent) {
  SetterScene s;
  struct Case {
    Shape shape;
    std::string parameter;
  };
  // Each shape breaks one parameter: too few sides, a sweep of 0, a sweep beyond 360 and a ratio
  // of 1. The node does not exist, so the shape must be validated before the lookup.
  const std::vector<Case> refused{
      {Shape{Shape::Polygon{2, 0}}, "sides"},
      {Shape{Shape::Ellipse{0, 0, 0}}, "sweep"},
      {Shape{Shape::Ellipse{0, 361, 0}}, "sweep"},
      {Shape{Shape::Star{5, 1}}, "ratio"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.parameter);
    const Scene before = s.scene;
    expect_refused(before, s.scene, set_shape(s.scene, NodeId::fresh(), c.shape),
                   fmt::format("shape {} is out of range", c.parameter));
  }
  const Scene before = s.scene;
  // The shape itself is valid, which leaves the node's kind as the reason for the refusal.
  expect_refused(before, s.scene, set_shape(s.scene, s.frame, Shape{Shape::Line{}}),
                 "a frame node does not store shape");

  const Shape star{Shape::Star{5, 0.5F}};
  EXPECT_EQ(set_shape(s.scene, s.path, star), std::nullopt);
  const Path& path = s.payload<Path>(s.path);
  EXPECT_EQ(path.shape, star);
  // The path had no shape, so its extent was taken from the bounds of its box, 20 by 10, and
  // became the shape size.
  EXPECT_EQ(path.shape_size, (Vec2{20, 10}));
  EXPECT_EQ(path.subpaths, star.subpaths({20, 10}));
}

TEST(GeometrySetters, ShapeOverBoundsWiderThanAnF32IsRefused) {
  SetterScene s;
  // Each point is finite, but the width between them is not.
  const NodeId wide = add(s.scene, node_with(NodeData{path_over(
                                       {Subpath::polyline(std::vector<Vec2>{{-3e38F, 0}, {3e38F, 1}}, false)})}));
  const Scene before = s.scene;
  // The width would be 6e38, which becomes infinity in a float, so it must be refused before it is
  // stored as the shape size.
  expect_refused(before, s.scene, set_shape(s.scene, wide, Shape{Shape::Line{}}),
                 "a size is not a number a document may hold");
}

TEST(GeometrySetters, RemovingTheShapeKeepsTheSubpaths) {
  SetterScene s;
  const Shape star{Shape::Star{5, 0.5F}};
  ASSERT_TRUE(set_shape(s.scene, s.path, star).has_value());
  // A copy, not a reference, because the next edit works on the same path and the comparison needs
  // the earlier subpaths.
  const std::vector<Subpath> subpaths = s.payload<Path>(s.path).subpaths;
  EXPECT_EQ(set_shape(s.scene, s.path, std::nullopt), star);
  const Path& path = s.payload<Path>(s.path);
  EXPECT_EQ(path.shape, std::nullopt);
  // The shape size goes with the shape; if it stayed, later resizes would measure from it and not
  // from the bounds.
  EXPECT_EQ(path.shape_size, std::nullopt);
  EXPECT_EQ(path.subpaths, subpaths);
}

TEST(GeometrySetters, ShapeThatWouldOpenAnInsideStrokedContourChangesNothing) {
  SetterScene s;
  Stroke inside = Stroke::solid(Rgba{0, 0, 0, 1}, 1);
  inside.alignment = StrokeAlignment::Inside;
  // Accepted because the box is closed; from here on an open contour conflicts with the stroke.
  ASSERT_TRUE(set_strokes(s.scene, s.path, {inside}).has_value());
  const Scene before = s.scene;
  // A line shape generates an open contour. The refusal comes from the subpath edit, which runs
  // before the shape is written, so neither shape nor subpaths change.
  expect_refused(before, s.scene, set_shape(s.scene, s.path, Shape{Shape::Line{}}),
                 fmt::format("a Inside stroke needs every contour closed, and subpath 0 of node {} is open; "
                             "close it, or use a center-aligned stroke",
                             s.path));
}

TEST(GeometrySetters, PathGeometryKeepsContoursClosedUnderOffCentreStrokes) {
  SetterScene s;
  Stroke outside = Stroke::solid(Rgba{0, 0, 0, 1}, 1);
  outside.alignment = StrokeAlignment::Outside;
  // The first stroke puts no demand on the contours, so the message naming `Outside` shows that
  // the strokes after it are examined too.
  ASSERT_TRUE(set_strokes(s.scene, s.path, {Stroke::solid(Rgba{0, 0, 0, 1}, 1), outside}).has_value());
  const Subpath open = Subpath::polyline(std::vector<Vec2>{{0, 0}, {1, 1}}, false);
  // Marked as not closed, yet it has no segment and is passed over: the refusal below names
  // subpath 1, the open line, and not subpath 0.
  const Subpath lone_point{{3, 3}, {}, false};

  const Scene before = s.scene;
  expect_refused(before, s.scene, set_path_geometry(s.scene, s.path, {lone_point, open}),
                 fmt::format("a Outside stroke needs every contour closed, and subpath 1 of node {} is open; "
                             "close it, or use a center-aligned stroke",
                             s.path));
  expect_refused(before, s.scene, set_path_geometry(s.scene, s.frame, {}), "a frame node does not store contours");
  // Both a NaN point and an unknown node; the point is reported because the values are checked
  // before the lookup.
  expect_refused(before, s.scene,
                 set_path_geometry(s.scene, NodeId::fresh(), {Subpath{{0, kNaN}, {}, false}}),
                 "a path point is not a number a document may hold");

  // A subpath without segments is not an open contour.
  EXPECT_EQ(set_path_geometry(s.scene, s.path, {lone_point}), internal::testing::box_10_10_30_20());
}

}  // namespace
}  // namespace florn::domain
