#pragma once
// The point editing session of one path node: which node, the press being
// dragged (`PathEditPress`, recorded by the canvas press handler) and the
// selected anchors. The operations on it are in path_point_editing.hpp; the
// geometry they build on is in path_edit_geometry.hpp.

#include <compare>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "domain/geometry/path_handle.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/scene/ids.hpp"
#include "renderer/interaction/selection/snap.hpp"

namespace florn::renderer::window::path_edit {

// One anchor: point 0 is a subpath's start, point i ≥ 1 the end of segment
// i − 1.
struct PointRef {
  std::uint64_t subpath = 0;
  std::uint64_t point = 0;

  friend auto operator<=>(const PointRef&, const PointRef&) = default;
};

struct PathEditPress {
  // Drags the selected anchors with the pressed one. `collapse`: the press
  // hit an already selected anchor among several, without Shift, so a still
  // release keeps that anchor alone.
  struct MoveAnchors {
    PointRef anchor;
    bool collapse = false;
  };
  struct DragHandle {
    PointRef anchor;
    domain::PathHandle side = domain::PathHandle::Outgoing;
  };
  // Selects the anchors inside the dragged rectangle, after `base`.
  struct Marquee {
    std::vector<PointRef> base;
  };
  // The pending "set_point_kind" of a double click on an anchor.
  struct PointKindClick {
    PointRef anchor;
    bool smooth = false;
  };

  using Kind = std::variant<MoveAnchors, DragHandle, Marquee>;

  Kind kind;
  base::Vec2 press_point;  // scene coordinates
  std::optional<PointKindClick> point_kind_click;
  std::vector<domain::Subpath> snapshot;  // every drag step starts from it
};

struct PathEditSession {
  domain::NodeId node;
  domain::SceneId scene;
  base::Affine2 world;  // node space to scene
  std::optional<PathEditPress> pending;
  std::optional<selection::snap::SnapResult> snapping;
  std::vector<PointRef> selected;  // no duplicates, in selection order
};

}  // namespace florn::renderer::window::path_edit
