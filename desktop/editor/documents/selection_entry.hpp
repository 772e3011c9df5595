#pragma once
// `SelectionEntry`: how the window remembers one selected node (its hit
// record in a 2D scene, its world box in a 3D scene), with the pure helpers
// selection code shares: a node's hit record with its world transform (which
// gives groups one), the box around entries and the double-click test.

#include <chrono>
#include <optional>
#include <variant>

#include "base/math/vec2.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/scene/ids.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/pick/pick.hpp"

namespace florn::domain {
class Scene;
}

namespace florn::renderer::window {

// One selected node. Entries are snapshots taken when the node was
// selected; two entries are the same node when their ids are equal.
struct SelectionEntry {
  struct Flat {
    hit::Hit hit;
    friend bool operator==(const Flat&, const Flat&) = default;
  };
  struct Spatial {
    domain::NodeId node;
    pick::WorldBox bounds;
    friend bool operator==(const Spatial&, const Spatial&) = default;
  };
  std::variant<Flat, Spatial> value;

  [[nodiscard]] const domain::NodeId& node() const;
  friend bool operator==(const SelectionEntry&, const SelectionEntry&) = default;
};

// The node's hit record in `scene` (a drawn scene); a group, which has none
// of its own, gets one from its selectable descendants, in the group's own
// space under its world transform. None for a group with nothing selectable
// under it, a broken parent chain, or any other node without a record.
[[nodiscard]] std::optional<hit::Hit> hit_with_world_transform(const domain::Scene& scene, const domain::NodeId& node);

// Where the top-left corner of a hit record's box lands in the world: its
// transform's translation itself when the box starts at the node's origin
// (a frame, a rectangle), so the stored place shows unchanged, -0 kept.
[[nodiscard]] base::Vec2 box_corner(const hit::Hit& hit);

// The box around the entries (a spatial entry's z extent ignored); none for
// no entries.
[[nodiscard]] std::optional<domain::Bounds> union_bounds_of(const std::vector<SelectionEntry>& entries);

// Whether a press at `position` (window pixels) at `now` is the second of a
// double click after the one recorded: at most 0.5 s and 6 pixels apart,
// both inclusive; a recorded time after `now` counts as no time.
[[nodiscard]] bool within_double_click_at(std::chrono::steady_clock::time_point now,
                                          std::optional<std::chrono::steady_clock::time_point> last,
                                          base::Vec2 last_position, base::Vec2 position);

}  // namespace florn::renderer::window
