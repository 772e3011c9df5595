/*
 * Checks a payload's name, allowed scenes, stored size and referenced assets with tables of cases.
 * Each test builds its payloads first, then runs one loop over the table, with the case name as
 * the trace so that a failure tells which row broke. The small builders on top fill in just the
 * members a case cares about and leave the rest at their defaults.
 */
#include "domain/scene/node_data.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

// Derives the id from a single byte of content. The order checks below only mean something while
// different seeds give unequal ids.
AssetId asset(std::uint8_t seed) {
  const std::vector<std::uint8_t> content{seed};
  return AssetId::from_content(content);
}

// Passing `std::nullopt` gives an image paint with no asset, the case that `referenced_assets` has
// to skip.
Paint image_paint(std::optional<AssetId> id) {
  Paint::Image image;
  image.asset = id;
  return Paint{image};
}

// Works for payloads that can be default constructed and have a `size` member; the variant inside
// `NodeData` takes its alternative from `T`.
template <typename T>
NodeData sized(base::Vec2 size) {
  T payload;
  payload.size = size;
  return NodeData{payload};
}

TextSpan span_of(std::string text) {
  TextSpan span;
  span.text = std::move(text);
  return span;
}

// `Stroke::solid` supplies valid settings for the other members; its own paint is then replaced,
// so the stroke holds exactly the paints passed in.
Stroke stroke_of(std::vector<Paint> paints) {
  Stroke stroke = Stroke::solid(Rgba{0, 0, 0, 1}, 1.0F);
  stroke.paints = std::move(paints);
  return stroke;
}

// One row for each of the twelve alternatives, so names, 2D use and 3D use are pinned for all of
// them.
TEST(NodeKind, NamesAndSceneKinds) {
  struct Case {
    NodeData data;
    std::string name;
    bool in_2d;
    bool in_3d;
  };
  const std::vector<Case> cases = {
      {{UnknownNode{}}, "unknown", true, true},
      {{Group{}}, "group", true, true},
      {{Frame{}}, "frame", true, false},
      {{Text{}}, "text", true, false},
      {{Note{}}, "note", true, false},
      {{Path{}}, "path", true, false},
      {{Image{}}, "image", true, false},
      {{Mesh{}}, "mesh", false, true},
      {{Light{}}, "light", false, true},
      {{Camera{}}, "camera", false, true},
      {{Environment{}}, "environment", false, true},
      {{SceneInstance{}}, "scene instance", true, true},
  };
  // The kind comes from casting the variant's index, so this loop also guards the shared order of
  // `NodeKind` and `NodeData::Kind`. If `Frame` were moved above `Group` in the enum alone, a
  // `Group{}` with index 1 would be named "frame" and fail here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.data.kind_name(), c.name);
    EXPECT_EQ(node_kind_allowed(c.data.node_kind(), SceneKind::TwoD), c.in_2d);
    EXPECT_EQ(node_kind_allowed(c.data.node_kind(), SceneKind::ThreeD), c.in_3d);
  }
  EXPECT_EQ(scene_kind_name(SceneKind::TwoD), "TwoD");
  EXPECT_EQ(scene_kind_name(SceneKind::ThreeD), "ThreeD");
}

// A path needs both a shape and a size to answer one, so it gets three rows: both, only the shape,
// only the size.
TEST(NodeData, StoredSizeByKind) {
  const base::Vec2 size{30.0F, 40.0F};
  Path shaped;
  shaped.shape = Shape{Shape::Ellipse{}};
  shaped.shape_size = size;
  Path shape_without_size;
  shape_without_size.shape = Shape{Shape::Star{}};
  Path size_without_shape;
  size_without_shape.shape_size = size;
  // The payload is an empty object. The expected value is an engaged optional holding a zero
  // `Vec2`, which differs from the `std::nullopt` that a group gives.
  UnknownNode unknown_without_size{"widget", json::Value::object({})};

  struct Case {
    std::string name;
    NodeData data;
    std::optional<base::Vec2> expected;
  };
  const std::vector<Case> cases = {
      {"frame", {Frame::with_size(30, 40)}, size},
      {"text", sized<Text>(size), size},
      {"image", sized<Image>(size), size},
      {"scene instance", sized<SceneInstance>(size), size},
      {"path with shape and size", {shaped}, size},
      {"path with shape, no size", {shape_without_size}, std::nullopt},
      {"path with size, no shape", {size_without_shape}, std::nullopt},
      {"unknown without size", {unknown_without_size}, base::Vec2{}},
      {"group", {Group{}}, std::nullopt},
      {"note", {Note{}}, std::nullopt},
      {"mesh", {Mesh{}}, std::nullopt},
      {"light", {Light{}}, std::nullopt},
      {"camera", {Camera{}}, std::nullopt},
      {"environment", {Environment{}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.data.stored_size(), c.expected);
  }
}

TEST(NodeData, ReferencedAssetsInOrderWithDuplicates) {
  const AssetId a = asset(1);
  const AssetId b = asset(2);
  const AssetId c = asset(3);

  Frame frame = Frame::with_size(10, 10);
  // The solid paint and the image without an asset drop out, which leaves a, a from the fill. The
  // strokes then add b, and c, a, so the result is a, a, b, c, a with the repeats kept.
  frame.fill = {image_paint(a), Paint{Paint::Solid{}}, image_paint(std::nullopt), image_paint(a)};
  frame.strokes = {stroke_of({image_paint(b)}), stroke_of({image_paint(c), image_paint(a)})};

  Path path;
  // The strokes are set before the fill on purpose of the case: the result must still be b, c,
  // since the order comes from the visitor and not from the assignments.
  path.strokes = {stroke_of({image_paint(c)})};
  path.fill = {image_paint(b)};

  Image image;
  image.asset = c;
  image.strokes = {stroke_of({image_paint(a)})};

  Mesh imported_textured;
  imported_textured.source = MeshSource{MeshSource::Imported{b}};
  imported_textured.material.base_color_texture = TextureSource{TextureSource::Image{a}};
  // Neither part names an asset: the sphere is generated from numbers and the texture points to a
  // scene, so the expected list is empty.
  Mesh scene_textured;
  scene_textured.source = MeshSource{MeshSource::Sphere{1.0F, 16}};
  scene_textured.material.base_color_texture = TextureSource{TextureSource::Scene{SceneId::fresh(), std::nullopt}};

  SceneInstance instance;
  instance.strokes = {stroke_of({image_paint(b)})};

  Text text = Text::styled(span_of("x"));

  Environment with_image;
  with_image.hdri = c;

  struct Case {
    std::string name;
    NodeData data;
    std::vector<AssetId> expected;
  };
  const std::vector<Case> cases = {
      {"frame: fill, then strokes", {frame}, {a, a, b, c, a}},
      {"path: fill before strokes", {path}, {b, c}},
      {"image: own asset first", {image}, {c, a}},
      {"mesh: data, then texture", {imported_textured}, {b, a}},
      {"mesh textured by a scene", {scene_textured}, {}},
      {"environment with image", {with_image}, {c}},
      {"environment without image", {Environment{}}, {}},
      {"scene instance strokes", {instance}, {b}},
      {"text", {text}, {}},
      {"group", {Group{}}, {}},
  };
  // The loop variable is not called `c` as in the other tests, because `c` is an asset id in this
  // scope.
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(each.data.referenced_assets(), each.expected);
  }
}

}  // namespace
}  // namespace florn::domain
