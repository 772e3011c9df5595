#pragma once
// `layout::of`: the process-wide cache of resolved layouts every part of the
// renderer reads a scene's layout through. A scene that differs from a
// cached version in a few nodes (and not in its tree) is updated from it
// instead of being resolved again, or shares its layout when the layout
// reads nothing that changed. Also `world_of` (a node's world transform from its
// resolved position) and `is_placed`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/math/affine2.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/layout/resolved_frame.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::layout {

using Resolved = domain::layout::Resolved;
using SharedLayout = std::shared_ptr<const Resolved>;

// The layout of this version of the scene, shared. Never fails; callable
// from any thread. The scene is resolved (or updated) with no lock held.
[[nodiscard]] SharedLayout of(const domain::Scene& scene);

// Frees the versions the calling thread's lookups put out of the cache,
// which the next lookup that makes a version would free otherwise: a caller
// that answers someone with what it looked up frees them once the answer is
// out.
void release_retired();

// Drops the cached versions of every scene not in `kept`, freed before it
// returns: a replaced document's scenes, whose layouts (sized for it) would
// otherwise stay until a larger document pushed them out.
void forget_scenes_except(std::span<const domain::SceneId> kept);

// The node's world transform: `parent` composed with the node's local one
// (turn about z and x/y scale from its transform; as translation the
// frame's position when there is a frame, else the node's own x and y).
[[nodiscard]] base::Affine2 world_of(const std::optional<domain::layout::ResolvedFrame>& frame,
                                     const domain::Node& node, const base::Affine2& parent);

// The node's local transform alone (`world_of` under the identity).
[[nodiscard]] base::Affine2 local_of(const std::optional<domain::layout::ResolvedFrame>& frame,
                                     const domain::Node& node);

// Whether auto layout positions the node; false for a node not in the scene.
[[nodiscard]] bool is_placed(const domain::Scene& scene, const domain::NodeId& node);

// How the calling thread's last `of` answered: from the cache, with a
// cached version's layout carried over unchanged (its changed nodes differ
// in nothing the layout reads), by updating a cached version after changes
// of properties alone or of a node's sizing, visibility or layout position
// too, or by resolving from scratch.
enum class Lookup : std::uint8_t { Cached, Carried, UpdatedProperty, UpdatedFlow, Resolved };
[[nodiscard]] Lookup last_lookup();

// Cache figures, for tests: entries over all scenes, and versions of one.
[[nodiscard]] std::size_t cached_entries();
[[nodiscard]] std::size_t cached_versions(const domain::SceneId& scene);

}  // namespace florn::renderer::layout
