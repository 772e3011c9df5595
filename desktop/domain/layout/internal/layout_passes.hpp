#pragma once
// The two passes every resolution runs: measuring (natural sizes,
// children first) and placing (sizes and positions, parents first). A full
// resolution runs them over the whole tree; an incremental update runs them
// from one node with a dirty set, so that nodes outside it keep their
// entries and are not entered. Both passes walk with explicit stacks and
// enter each node at most once per run, so a very deep tree cannot exhaust
// the call stack and a broken one (a cycle, a node listed twice) ends.

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "domain/layout/measure.hpp"
#include "domain/layout/resolved_frame.hpp"
#include "domain/layout/sharded_map.hpp"
#include "domain/layout/size.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"

namespace florn::domain::layout::internal {

using DirtySet = std::unordered_set<NodeId>;

class LayoutPasses {
 public:
  // `dirty`, when given, limits both passes to its nodes.
  LayoutPasses(const Scene& scene, Measure& measure, ShardedMap<ResolvedFrame>& frames, ShardedMap<Size>& natural,
               ShardedMap<Size>& offered, const DirtySet* dirty)
      : scene_(scene), measure_(measure), frames_(frames), natural_(natural), offered_(offered), dirty_(dirty) {}

  // Has both passes visit, below `id`, only `children` in place of the
  // node's own list. Sound when these are the node's children that are in
  // the dirty set, in order and with repeats (`children_in_dirty`), and the
  // node's size and frame depend on no other child: both axes fixed and no
  // auto layout. The other children would be neither entered nor read, so
  // nothing changes but the time a long list takes to walk.
  void visit_only(const NodeId& id, std::vector<NodeId> children) { only_.insert_or_assign(id, std::move(children)); }

  // Records natural sizes for `id` and its descendants.
  void measure(const NodeId& id);

  // Sizes and places `id` and its descendants; answers `id`'s size.
  Size place(const NodeId& id, bool placed, Size offered);

 private:
  struct Placing;

  [[nodiscard]] bool outside_dirty(const NodeId& id) const { return dirty_ != nullptr && !dirty_->contains(id); }
  [[nodiscard]] const std::vector<NodeId>& children_of(const NodeId& id, const Node& node) const;
  [[nodiscard]] Size own_size(const Node& node);
  [[nodiscard]] Size content_size(const Node& node) const;

  // Starts placing a node: answers its size at once when it is not entered
  // (outside the dirty set, missing or already placed), else pushes it.
  std::optional<Size> enter(const NodeId& id, bool placed, Size offered, std::vector<Placing>& stack);
  // Runs the node's steps after its flow children are placed: stretch, its
  // height, its own frame and its children's positions.
  void finish_flow(Placing& at);
  void write_positions(Placing& at);

  const Scene& scene_;
  Measure& measure_;
  ShardedMap<ResolvedFrame>& frames_;
  ShardedMap<Size>& natural_;
  ShardedMap<Size>& offered_;
  const DirtySet* dirty_;
  std::unordered_set<NodeId> measured_;
  std::unordered_set<NodeId> entered_;
  std::unordered_map<NodeId, std::vector<NodeId>> only_;
};

// The ids in `node`'s children that are in `dirty`, in order and with
// repeats. One pass over the list that reads nothing but the ids, so even a
// node with very many children costs little next to entering them.
[[nodiscard]] std::vector<NodeId> children_in_dirty(const Node& node, const DirtySet& dirty);

}  // namespace florn::domain::layout::internal
