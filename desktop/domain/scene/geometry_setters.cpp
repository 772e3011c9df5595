/*
 * Writes a node's transform, size, shape or subpaths, refusing bad input before anything is
 * stored. Values are checked first, then the node and its kind, and the write happens inside
 * `Scene::edit_node`. Resizing a path is planned in the check and carried out in the write, which
 * share the plan through a local variable. Setting a shape goes through `set_path_geometry` first,
 * so the contour rule for strokes applies there too.
 */
#include "domain/scene/geometry_setters.hpp"

#include <utility>
#include <variant>

#include "base/math/finite.hpp"
#include "domain/geometry/finite_points.hpp"
#include "domain/scene/internal/plane_transform.hpp"
#include "domain/scene/internal/setter_checks.hpp"
#include "domain/scene/internal/stroke_rules.hpp"

namespace florn::domain {

namespace {

using base::Vec2;
// A rotation shorter than this (squared) has no direction to keep.
constexpr float kEpsilon = 1.1920929e-7F;

bool transform_is_finite(const Transform3& t) {
  return base::finite(t.translation) && base::finite(t.rotation) && base::finite(t.scale);
}

// Compares the squared length, so a rotation shorter than about 0.00035 fails. Huge components may
// overflow to infinity, which still counts as a length.
bool rotation_has_length(const base::Quat& q) {
  return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > kEpsilon;
}

// Every point of a segment, in stored order.
template <typename Visit>
void for_each_point(Segment& segment, Visit&& visit) {
  std::visit(
      [&](auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Segment::Line>) {
          visit(kind.to);
        } else if constexpr (std::is_same_v<K, Segment::Quadratic>) {
          visit(kind.control);
          visit(kind.to);
        } else {
          // A new segment kind stops the build here instead of being handled as a cubic.
          static_assert(std::is_same_v<K, Segment::Cubic>);
          visit(kind.control1);
          visit(kind.control2);
          visit(kind.to);
        }
      },
      segment.kind);
}

// The path's width and height as it stands: its shape size, else the size
// of its bounds, else none.
std::optional<Vec2> path_extent(const Path& path) {
  // The shape size wins over the bounds, so a shaped path has an extent even when it is 0 by 0 or
  // has no points yet.
  if (path.shape_size) return *path.shape_size;
  const std::optional<Bounds> bounds = path.local_bounds();
  if (!bounds) return std::nullopt;
  // Finite points can still give an infinite difference: from -3e38 to 3e38 is 6e38, beyond a
  // float.
  return Vec2{bounds->max_x - bounds->min_x, bounds->max_y - bounds->min_y};
}

// Multiplies coordinates about the origin, so the position moves along with the size: a box from
// (10, 10) to (30, 20) scaled by (2, 2) ends up from (20, 20) to (60, 40).
std::vector<Subpath> scaled(std::vector<Subpath> subpaths, Vec2 factor) {
  const auto scale = [factor](Vec2& point) { point = point * factor; };
  for (Subpath& subpath : subpaths) {
    scale(subpath.start);
    for (Segment& segment : subpath.segments) for_each_point(segment, scale);
  }
  return subpaths;
}

// A path's new subpaths and shape size for `size`, worked out before the
// write so that a refusal leaves the path as it was.
struct PathResize {
  Vec2 previous;
  std::vector<Subpath> subpaths;
  std::optional<Vec2> shape_size;
};

base::Result<PathResize, SceneError> resize_path(const Node& node, const Path& path, Vec2 size) {
  const std::optional<Vec2> extent = path_extent(path);
  if (!extent) return std::unexpected(internal::no_own_size(node));
  if (path.shape) {
    // Generated straight at the new size with no division by the old one, so a shape of extent 0
    // by 0 can grow again.
    PathResize resize{*extent, path.shape->subpaths(size), size};
    // A regenerated contour must still suit the strokes, or the path could
    // no longer be saved.
    FLORN_TRY_VOID(internal::check_closed_contours(node.id, path.strokes, resize.subpaths));
    return resize;
  }
  // Must come before the division below; a flat line from (0, 5) to (10, 5) has height 0 and is
  // refused here.
  FLORN_TRY_VOID(internal::number_check(extent->x != 0.0F && extent->y != 0.0F, "a path size with zero extent"));
  // Scaling changes neither the closed flags nor the number of segments, so the contour rule needs
  // no second check on this branch.
  PathResize resize{*extent, scaled(path.subpaths, Vec2{size.x / extent->x, size.y / extent->y}), std::nullopt};
  FLORN_TRY_VOID(internal::number_check(points_finite(resize.subpaths), "a resized path point"));
  return resize;
}

// Keep this list in step with `own_size`: `set_size` dereferences that pointer for each kind
// accepted here.
bool stores_own_size(NodeKind kind) {
  return kind == NodeKind::Frame || kind == NodeKind::Text || kind == NodeKind::Image ||
         kind == NodeKind::SceneInstance;
}

// The size member of the kinds that store one of their own.
Vec2* own_size(NodeData& data) {
  if (auto* frame = data.get_if<Frame>()) return &frame->size;
  if (auto* text = data.get_if<Text>()) return &text->size;
  if (auto* image = data.get_if<Image>()) return &image->size;
  if (auto* instance = data.get_if<SceneInstance>()) return &instance->size;
  return nullptr;
}

base::Result<void, SceneError> require_path(const Node& node, std::string_view property) {
  if (node.data.get_if<Path>() != nullptr) return {};
  return std::unexpected(internal::property_not_stored(node, property));
}

}  // namespace

base::Result<Transform3, SceneError> set_transform(Scene& scene, const NodeId& id, Transform3 transform) {
  FLORN_TRY_VOID(internal::number_check(transform_is_finite(transform), "a transform"));
  // Flatten before measuring the rotation, because the stored value is what needs a length. (0.5,
  // 0.5, 0, 0) has no turn about z and becomes the identity in a 2D scene, so it passes.
  const Transform3 stored = scene.kind() == SceneKind::TwoD ? internal::flatten_onto_plane(transform) : transform;
  FLORN_TRY_VOID(internal::number_check(rotation_has_length(stored.rotation), "a transform"));
  return scene.edit_node(id, [&](Node& node) { return std::exchange(node.transform, stored); });
}

base::Result<Vec2, SceneError> set_size(Scene& scene, const NodeId& id, Vec2 size) {
  FLORN_TRY_VOID(internal::number_check(
      internal::finite_not_negative(size.x) && internal::finite_not_negative(size.y), "a size"));
  // Filled by the check for a path and read by the write, which therefore relies on the check
  // having run first on the same node.
  std::optional<PathResize> resize;
  const auto check = [&](const Node& node) -> base::Result<void, SceneError> {
    if (const Path* path = node.data.get_if<Path>()) {
      FLORN_TRY(PathResize planned, resize_path(node, *path, size));
      resize = std::move(planned);
      return {};
    }
    if (stores_own_size(node.data.node_kind())) return {};
    return std::unexpected(internal::no_own_size(node));
  };
  return scene.edit_node(id, check, [&](Node& node) {
    if (Path* path = node.data.get_if<Path>()) {
      path->subpaths = std::move(resize->subpaths);
      path->shape_size = resize->shape_size;
      // The extent before the resize, which for a path without a shape size comes from its bounds.
      return resize->previous;
    }
    return std::exchange(*own_size(node.data), size);
  });
}

base::Result<std::optional<Shape>, SceneError> set_shape(Scene& scene, const NodeId& id,
                                                         std::optional<Shape> shape) {
  if (shape) FLORN_TRY_VOID(shape->validate());
  // Looked up here because the extent is needed before the first edit, to generate the new
  // subpaths.
  const Node* node = scene.stored_node(id);
  if (node == nullptr) return std::unexpected(SceneError::NodeNotFound{id});
  FLORN_TRY_VOID(require_path(*node, "shape"));
  // An empty path without a shape size counts as 0 by 0, so it can still be given a shape.
  const Vec2 extent = path_extent(*node->data.get_if<Path>()).value_or(Vec2{});
  // Bounds too wide for an f32 would leave a shape size no document holds.
  FLORN_TRY_VOID(internal::number_check(base::finite(extent), "a size"));
  // Done before the shape is written: if a stroke forbids the new contours, the function returns
  // with the old shape and shape size still in place.
  if (shape) FLORN_TRY_VOID(set_path_geometry(scene, id, shape->subpaths(extent)));
  return scene.edit_node(id, [&](Node& edited) {
    Path& path = *edited.data.get_if<Path>();
    // Without a shape the size is cleared too, so later edits measure the path by its bounds.
    path.shape_size = shape ? std::optional(extent) : std::nullopt;
    return std::exchange(path.shape, std::move(shape));
  });
}

base::Result<std::vector<Subpath>, SceneError> set_path_geometry(Scene& scene, const NodeId& id,
                                                                 std::vector<Subpath> subpaths) {
  FLORN_TRY_VOID(internal::number_check(points_finite(subpaths), "a path point"));
  const auto check = [&](const Node& node) -> base::Result<void, SceneError> {
    // The kind rule has to come first, since the next line dereferences the path.
    FLORN_TRY_VOID(require_path(node, "contours"));
    return internal::check_closed_contours(node.id, node.data.get_if<Path>()->strokes, subpaths);
  };
  return scene.edit_node(id, check, [&](Node& node) {
    return std::exchange(node.data.get_if<Path>()->subpaths, std::move(subpaths));
  });
}

}  // namespace florn::domain
