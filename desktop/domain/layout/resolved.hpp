#pragma once
// `Resolved`: the resolved layout of one scene — for every node the placing
// pass reached, its frame (`get`), plus the natural sizes and offered sizes
// an incremental update reruns from. Build one with `resolve` (resolve.hpp);
// keep it current after single-node edits with `update`. A table is a value:
// copies are cheap (each table is sharded and copied on write) and an update
// copies only the shards it rewrites.

#include <optional>

#include "domain/layout/layout_change.hpp"
#include "domain/layout/measure.hpp"
#include "domain/layout/resolved_frame.hpp"
#include "domain/layout/sharded_map.hpp"
#include "domain/layout/size.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"

namespace florn::domain::layout {

class Resolved {
 public:
  using Frames = ShardedMap<ResolvedFrame>;
  using Sizes = ShardedMap<Size>;

  // Empty tables: every `get` answers none.
  Resolved() = default;
  Resolved(Frames frames, Sizes natural, Sizes offered)
      : frames_(std::move(frames)), natural_(std::move(natural)), offered_(std::move(offered)) {}

  // A copy of the node's frame; none when the placing pass never reached it
  // (hidden, under a hidden node, not in the scene or not under its root).
  [[nodiscard]] std::optional<ResolvedFrame> get(const NodeId& id) const;

  [[nodiscard]] const Frames& frames() const { return frames_; }
  // Natural sizes from the measuring pass, for every node under the root.
  [[nodiscard]] const Sizes& natural() const { return natural_; }
  // What each placed node's parent offered it (the root: its natural size).
  [[nodiscard]] const Sizes& offered() const { return offered_; }

  // Brings the table up to date with `scene`, already edited by `change`:
  // reruns the layout over the nodes the change may affect and leaves every
  // other entry as it was (the very same shards where nothing in them was
  // rewritten). A change of the whole scene, a node not in the scene or a
  // table that never placed the relayout's top node falls back to a fresh
  // resolution.
  void update(const Scene& scene, const LayoutChange& change, Measure& measure);

  // Equal entries in all three tables.
  friend bool operator==(const Resolved&, const Resolved&) = default;

 private:
  Frames frames_;
  Sizes natural_;
  Sizes offered_;
};

}  // namespace florn::domain::layout
