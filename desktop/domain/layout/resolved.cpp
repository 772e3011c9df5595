#include "domain/layout/resolved.hpp"

#include <vector>

#include "domain/layout/incremental.hpp"
#include "domain/layout/internal/layout_passes.hpp"
#include "domain/layout/internal/relayout_chain.hpp"
#include "domain/layout/resolve.hpp"

namespace florn::domain::layout {

std::optional<ResolvedFrame> Resolved::get(const NodeId& id) const {
  const ResolvedFrame* frame = frames_.find(id);
  if (frame == nullptr) return std::nullopt;
  return *frame;
}

void Resolved::update(const Scene& scene, const LayoutChange& change, Measure& measure) {
  if (change.kind == LayoutChange::Kind::SceneChanged || scene.node(change.node) == nullptr) {
    *this = resolve(scene, measure);
    return;
  }
  // The top-most node whose layout may change.
  const NodeId top = internal::relayout_chain(scene, change).back();
  const ResolvedFrame* old_frame_entry = frames_.find(top);
  const Size* old_offered_entry = offered_.find(top);
  if (old_frame_entry == nullptr || old_offered_entry == nullptr) {
    *this = resolve(scene, measure);
    return;
  }
  const ResolvedFrame old_frame = *old_frame_entry;
  const Size old_offered = *old_offered_entry;

  const std::vector<NodeId> invalidated = incremental::invalidated_nodes(scene, change);
  const internal::DirtySet dirty(invalidated.begin(), invalidated.end());
  internal::LayoutPasses passes(scene, measure, frames_, natural_, offered_, &dirty);
  // A top node that keeps its size and lays out none of its children (a
  // plain root, a fixed frame placing its children by hand) has, as a rule,
  // one dirty child: the one on the way down to the change. Walking only
  // its dirty children keeps a move among many siblings from entering them
  // all.
  if (top != change.node) {
    const Node* node = scene.node(top);
    const Frame* frame = node != nullptr ? node->data.get_if<Frame>() : nullptr;
    if (node != nullptr && node->sizing.width.mode == SizingMode::Fixed &&
        node->sizing.height.mode == SizingMode::Fixed && (frame == nullptr || !frame->auto_layout)) {
      passes.visit_only(top, internal::children_in_dirty(*node, dirty));
    }
  }
  passes.measure(top);
  for (const NodeId& id : invalidated) {
    frames_.erase(id);
    offered_.erase(id);
  }

  if (top == scene.root()) {
    const Size* root_size = natural_.find(top);
    passes.place(top, old_frame.placed, root_size != nullptr ? *root_size : Size{});
    return;
  }
  passes.place(top, old_frame.placed, old_offered);
  if (top == change.node) return;
  // The top node's parent is not rerun: it keeps the place (and, when a
  // parent's layout placed it, the size) that parent gave it.
  ResolvedFrame* frame = frames_.find_mut(top);
  if (frame == nullptr) return;
  frame->x = old_frame.x;
  frame->y = old_frame.y;
  if (!old_frame.placed) return;
  frame->width = old_frame.width;
  frame->height = old_frame.height;
}

}  // namespace florn::domain::layout
