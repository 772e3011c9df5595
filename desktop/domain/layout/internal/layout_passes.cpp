/*
 * Lays out a scene in two passes, both walking the tree with their own stack instead of recursion.
 * `measure` works from the leaves up and stores a natural size per node in `natural_`; `place`
 * then works from the top down, offering sizes to children, collecting the sizes they settle on
 * and writing the results to `frames_`. Measuring has to come first, because placing reads a
 * missing natural size as an empty one. Nodes outside the dirty set are not entered by either
 * pass, and their earlier entries stand in for them.
 */
#include "domain/layout/internal/layout_passes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/math/float_ops.hpp"

namespace florn::domain::layout::internal {

namespace {

using base::max_ignoring_nan;
using base::min_ignoring_nan;

// The width of the box a note's card text is laid out in, the card's
// width, its least text height and the room around the text.
constexpr float note_text_width = 268.0F;
constexpr float note_width = 320.0F;
constexpr float note_min_text_height = 16.0F;
constexpr float note_chrome_height = 24.0F;
// Comes on top of the other note heights: a prompt with little text is 16 + 24 + 40 = 80 high.
constexpr float prompt_extra_height = 40.0F;

// Null means that the children keep their own positions. The pointer leads into the node's own
// data and is good no longer than that.
const AutoLayout* auto_layout_of(const Node& node) {
  const Frame* frame = node.data.get_if<Frame>();
  return frame != nullptr && frame->auto_layout ? &*frame->auto_layout : nullptr;
}

bool horizontal(const AutoLayout& layout) { return layout.direction == LayoutDirection::Horizontal; }
float primary(const AutoLayout& layout, Size size) { return horizontal(layout) ? size.width : size.height; }
float cross(const AutoLayout& layout, Size size) { return horizontal(layout) ? size.height : size.width; }
float& cross_mut(const AutoLayout& layout, Size& size) { return horizontal(layout) ? size.height : size.width; }
SizingMode primary_mode(const AutoLayout& layout, const Node& node) {
  return horizontal(layout) ? node.sizing.width.mode : node.sizing.height.mode;
}

Size from_vec(base::Vec2 v) { return Size{v.x, v.y}; }

// The offset of a node's visible box from its origin: a path's least bounds
// corner, (0, 0) for every other kind and for a path without bounds.
base::Vec2 origin_of(const Node& node) {
  const Path* path = node.data.get_if<Path>();
  if (path == nullptr) return {};
  const std::optional<Bounds> bounds = path->local_bounds();
  return bounds ? base::Vec2{bounds->min_x, bounds->min_y} : base::Vec2{};
}

// The maximum is applied last and wins over a larger minimum: 50 with a minimum of 80 and a
// maximum of 60 gives 60.
float clamped(float value, const AxisSizing& axis) {
  if (axis.min) value = max_ignoring_nan(value, *axis.min);
  if (axis.max) value = min_ignoring_nan(value, *axis.max);
  return value;
}

// Room left inside `outer` after `padding`; never negative, not-a-number
// giving 0.
float inner_length(float outer, float leading, float trailing) {
  // Padding wider than the box leaves no room: 10 less 8 on both sides gives 0, not -6.
  return max_ignoring_nan(0.0F, outer - (leading + trailing));
}

// Unlike `==`, this tells 0.0 from -0.0 and finds a not-a-number value equal to itself, so such a
// value is not written again and again.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// A quick spread of an id over 64 bits: a fold of both halves and one
// multiply, enough to pick a bit of a small filter.
std::uint64_t quick_spread(const NodeId& id) {
  // Byte order does not matter here, as the result is just compared with spreads made in the same
  // run.
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::memcpy(&high, id.uuid().bytes.data(), sizeof high);
  std::memcpy(&low, id.uuid().bytes.data() + sizeof high, sizeof low);
  return (high ^ std::rotl(low, 29)) * 0x9E3779B97F4A7C15ULL;
}

// `children_in_dirty` with a filter of 2^bits bits, at least 16 per dirty
// id: nearly every child that is not dirty misses it and is never looked up.
template <unsigned bits>
void find_dirty_children(const Node& node, const DirtySet& dirty, std::vector<NodeId>& found) {
  // The index comes from the top bits, where a multiply mixes best. With 12 bits it runs from 0 to
  // 4095; index 130 is bit 2 of word 2.
  constexpr unsigned shift = 64U - bits;
  std::array<std::uint64_t, (std::size_t{1} << bits) / 64> filter{};
  for (const NodeId& id : dirty) {
    const std::uint64_t at = quick_spread(id) >> shift;
    filter[at >> 6U] |= std::uint64_t{1} << (at & 63U);
  }
  for (const NodeId& child : node.children) {
    const std::uint64_t at = quick_spread(child) >> shift;
    // A clear bit proves that the child is not dirty. A set bit may come from another id that
    // spreads to the same index, so the set has the final say.
    if (((filter[at >> 6U] >> (at & 63U)) & 1U) == 0) continue;
    if (dirty.contains(child)) found.push_back(child);
  }
}

}  // namespace

// The result keeps the order of the node's children, whichever way the lookup goes.
std::vector<NodeId> children_in_dirty(const Node& node, const DirtySet& dirty) {
  std::vector<NodeId> found;
  if (dirty.empty()) return found;
  // The common small dirty set gets a 4096-bit filter, which stays in the
  // first-level cache; larger ones take the whole list through the set.
  if (dirty.size() <= 256) {
    find_dirty_children<12>(node, dirty, found);
  } else if (dirty.size() <= 4096) {
    // 65536 bits for at most 4096 ids keeps the 16 bits per id; the filter takes 8 KiB of stack.
    find_dirty_children<16>(node, dirty, found);
  } else {
    for (const NodeId& child : node.children) {
      if (dirty.contains(child)) found.push_back(child);
    }
  }
  return found;
}

// An entry in `only_` replaces the list of children the passes walk; a node without one is walked
// in full. `content_size` still reads `node.children`, so a derived size counts the children left
// out. Callers keep references to the result, so `only_` must not change during a pass.
const std::vector<NodeId>& LayoutPasses::children_of(const NodeId& id, const Node& node) const {
  if (only_.empty()) return node.children;
  const auto found = only_.find(id);
  return found != only_.end() ? found->second : node.children;
}

// ---------------------------------------------------------------------------
// Measuring pass

void LayoutPasses::measure(const NodeId& id) {
  // A node under way, with the index of its next child. It stays on the stack until its children
  // are measured, since its own size may depend on theirs.
  struct Visit {
    NodeId id;
    const Node* node;
    const std::vector<NodeId>* children;
    std::size_t next = 0;
  };
  std::vector<Visit> stack;
  const auto begin = [&](const NodeId& at) {
    // A node skipped here keeps the entry that `natural_` already has, and its parent reads that.
    if (outside_dirty(at)) return;
    const Node* node = scene_.node(at);
    // Marking the node before its children are walked also ends the walk if a broken tree leads
    // back to it.
    if (node == nullptr || !measured_.insert(at).second) return;
    stack.push_back(Visit{at, node, &children_of(at, *node)});
  };

  begin(id);
  while (!stack.empty()) {
    Visit& top = stack.back();
    if (top.next < top.children->size()) {
      // `begin` may grow the stack and leave `top` dangling, so the loop starts over without
      // touching `top` again.
      begin((*top.children)[top.next++]);
      continue;
    }
    const Node& node = *top.node;
    const Size own = own_size(node);
    // Only a derived axis reads the children's sizes.
    const bool derived =
        node.sizing.width.mode != SizingMode::Fixed || node.sizing.height.mode != SizingMode::Fixed;
    const Size content = derived ? content_size(node) : Size{};
    // With an own length of 100 and a content length of 60, Fixed gives 100, Fill 100 and Hug 60;
    // with content of 140 they give 100, 140 and 140. The limits apply afterwards in all three
    // modes.
    const auto axis = [&](const AxisSizing& sizing, float own_length, float content_length) {
      float value = own_length;
      switch (sizing.mode) {
        case SizingMode::Fixed:
          break;
        case SizingMode::Fill:
          value = max_ignoring_nan(content_length, own_length);
          break;
        case SizingMode::Hug:
          // A hugging node without children, such as a text, has no content to shrink to and keeps
          // its own length.
          value = node.children.empty() ? own_length : content_length;
          break;
      }
      return clamped(value, sizing);
    };
    natural_.insert_or_assign(top.id, Size{axis(node.sizing.width, own.width, content.width),
                                           axis(node.sizing.height, own.height, content.height)});
    stack.pop_back();
  }
}

// The size a node has before its children and sizing modes are considered.
Size LayoutPasses::own_size(const Node& node) {
  return std::visit(
      [&](const auto& payload) -> Size {
        using K = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<K, UnknownNode>) {
          return from_vec(payload.stored_size());
        } else if constexpr (std::is_same_v<K, Frame> || std::is_same_v<K, Image> ||
                             std::is_same_v<K, SceneInstance>) {
          return from_vec(payload.size);
        } else if constexpr (std::is_same_v<K, Text>) {
          // No width is given here, as the final one is not known yet; `enter` measures the text
          // again if its width is not hugged.
          return measure_.text(payload, false, 0.0F);
        } else if constexpr (std::is_same_v<K, Note>) {
          const Size text = measure_.text(payload.body(), true, note_text_width);
          // A text height of 50 gives a card 74 high, or 114 for a prompt.
          float height = max_ignoring_nan(text.height, note_min_text_height) + note_chrome_height;
          if (payload.kind == NoteKind::Prompt) height = height + prompt_extra_height;
          return Size{note_width, height};
        } else if constexpr (std::is_same_v<K, Path>) {
          const std::optional<Bounds> bounds = payload.local_bounds();
          if (!bounds) return Size{};
          // The extent alone; where the box starts relative to the node is left to `origin_of`.
          return Size{bounds->max_x - bounds->min_x, bounds->max_y - bounds->min_y};
        } else {
          return Size{};
        }
      },
      node.data.kind);
}

Size LayoutPasses::content_size(const Node& node) const {
  const AutoLayout* layout = auto_layout_of(node);
  if (layout == nullptr) {
    // Without auto layout the content reaches from the node's origin to the farthest right and
    // bottom edges: a child at x 20 with origin -5 and width 50 reaches 65. Parts left of or above
    // the origin add nothing, and the children's rotation and scale are not taken into account.
    Size content;
    for (const NodeId& child_id : node.children) {
      const Node* child = scene_.node(child_id);
      if (child == nullptr || !child->visible) continue;
      const Size* natural = natural_.find(child_id);
      const Size size = natural != nullptr ? *natural : Size{};
      const base::Vec2 origin = origin_of(*child);
      const base::Vec3& t = child->transform.translation;
      content.width = max_ignoring_nan(content.width, t.x + origin.x + size.width);
      content.height = max_ignoring_nan(content.height, t.y + origin.y + size.height);
    }
    return content;
  }

  const Padding& pad = layout->padding;
  std::size_t count = 0;
  // Adding to -0.0 returns the other value unchanged, even -0.0 itself, while starting from 0.0
  // would lose that sign. `same_bits` can tell the two apart.
  float sum = -0.0F;
  float most = 0.0F;
  for (const NodeId& child_id : node.children) {
    const Node* child = scene_.node(child_id);
    if (child == nullptr || !child->visible || child->layout_position == LayoutPosition::Absolute) continue;
    const Size* natural = natural_.find(child_id);
    const Size size = natural != nullptr ? *natural : Size{};
    ++count;
    sum += primary(*layout, size);
    most = max_ignoring_nan(most, cross(*layout, size));
  }
  // Returning here also keeps `count - 1` from wrapping around to a huge number of gaps.
  if (count == 0) return Size{pad.left + pad.right, pad.top + pad.bottom};
  // Widths 30 and 50 with a gap of 10 and padding of 5 on both sides make 100. The sum takes the
  // children as one line, even when the layout wraps.
  const float gaps = layout->gap * static_cast<float>(count - 1);
  if (horizontal(*layout)) return Size{sum + gaps + pad.left + pad.right, most + pad.top + pad.bottom};
  return Size{most + pad.left + pad.right, sum + gaps + pad.top + pad.bottom};
}

// ---------------------------------------------------------------------------
// Placing pass

// One node being placed: its own size, its flow children and their sizes,
// and how far its steps have come.
struct LayoutPasses::Placing {
  // The order matters: filling children share what the others leave over, and absolute children
  // are offered the height that is settled after the flow.
  enum class Phase : std::uint8_t { Flow, Fill, Absolute };

  NodeId id;
  const Node* node = nullptr;
  const AutoLayout* layout = nullptr;
  // Whether an auto layout decides this node's position; passed on to its `ResolvedFrame`.
  bool placed = false;
  Size offered;
  Size own;            // width and height before the height is settled
  float text_height = 0.0F;
  Size inner;          // the box the flow children are offered
  // `flow`, `flow_nodes`, `sizes` and `fill` run in parallel: one index means the same child in
  // all four.
  std::vector<NodeId> flow;
  std::vector<const Node*> flow_nodes;
  std::vector<Size> sizes;
  std::vector<bool> fill;
  Size fill_offer;
  float height = 0.0F;  // the settled height
  Phase phase = Phase::Flow;
  std::size_t cursor = 0;
  // Stays empty while an absolute child is placed, so that child's size is dropped and does not
  // affect the flow.
  std::optional<std::size_t> pending;  // the flow child whose size comes back next
};

// Returns a size at once when there is nothing to place; otherwise pushes the node and returns
// none, and the size comes once its steps are done. A push may move the stack's entries, so
// references to them do not outlive this call.
std::optional<Size> LayoutPasses::enter(const NodeId& id, bool placed, Size offered, std::vector<Placing>& stack) {
  const auto kept_size = [&] {
    const ResolvedFrame* frame = frames_.find(id);
    return frame != nullptr ? Size{frame->width, frame->height} : Size{};
  };
  if (outside_dirty(id)) return kept_size();
  // A node reached a second time only happens in a broken tree.
  if (!entered_.insert(id).second) return kept_size();
  offered_.insert_or_assign(id, offered);
  const Node* node = scene_.node(id);
  if (node == nullptr) return Size{};

  Placing at;
  at.id = id;
  at.node = node;
  at.layout = auto_layout_of(*node);
  at.placed = placed;
  at.offered = offered;

  const Size* natural_entry = natural_.find(id);
  const Size natural = natural_entry != nullptr ? *natural_entry : Size{};
  // The offer counts for Fill alone, and the limits still hold: an offer of 300 with a maximum of
  // 200 gives 200.
  const auto own_axis = [](const AxisSizing& sizing, float natural_length, float offered_length) {
    return clamped(sizing.mode == SizingMode::Fill ? offered_length : natural_length, sizing);
  };
  at.own = Size{own_axis(node->sizing.width, natural.width, offered.width),
                own_axis(node->sizing.height, natural.height, offered.height)};

  // For kinds other than text this is simply the natural height, from which `finish_flow` starts.
  at.text_height = natural.height;
  // Lines break differently at the settled width, so the height measured without one no longer
  // fits.
  if (const Text* text = node->data.get_if<Text>(); text != nullptr && node->sizing.width.mode != SizingMode::Hug) {
    at.text_height = measure_.text(*text, true, at.own.width).height;
  }

  // Hidden children are passed over and take no room. Absolute children wait for the last phase
  // under an auto layout; without one, all visible children are placed here.
  for (const NodeId& child_id : children_of(id, *node)) {
    const Node* child = scene_.node(child_id);
    if (child == nullptr || !child->visible) continue;
    if (at.layout != nullptr && child->layout_position == LayoutPosition::Absolute) continue;
    at.flow.push_back(child_id);
    at.flow_nodes.push_back(child);
  }
  at.sizes.assign(at.flow.size(), Size{});
  at.fill.assign(at.flow.size(), false);

  at.inner = at.own;
  if (at.layout != nullptr) {
    const Padding& pad = at.layout->padding;
    at.inner = Size{inner_length(at.own.width, pad.left, pad.right), inner_length(at.own.height, pad.top, pad.bottom)};
  }
  stack.push_back(std::move(at));
  return std::nullopt;
}

Size LayoutPasses::place(const NodeId& id, bool placed, Size offered) {
  std::vector<Placing> stack;
  if (const std::optional<Size> size = enter(id, placed, offered, stack)) return *size;

  struct Call {
    NodeId id;
    bool placed;
    Size offered;
  };
  // The next child to place, advancing through the node's steps; none once
  // the node is done.
  const auto next_call = [&](Placing& at) -> std::optional<Call> {
    for (;;) {
      switch (at.phase) {
        case Placing::Phase::Flow:
          while (at.cursor < at.flow.size()) {
            // The cursor moves on before the call is returned, so the walk resumes at the next
            // child when this one's size is in.
            const std::size_t i = at.cursor++;
            // Just the primary axis defers a child; one that fills the cross axis alone is placed
            // now and takes its length from `inner`.
            if (at.layout != nullptr && primary_mode(*at.layout, *at.flow_nodes[i]) == SizingMode::Fill) {
              at.fill[i] = true;
              continue;
            }
            at.pending = i;
            return Call{at.flow[i], at.layout != nullptr, at.inner};
          }
          if (at.layout != nullptr && std::find(at.fill.begin(), at.fill.end(), true) != at.fill.end()) {
            const AutoLayout& layout = *at.layout;
            const auto fills = static_cast<float>(std::count(at.fill.begin(), at.fill.end(), true));
            // Filling children still have an empty size here, so this adds up the others alone.
            float used = -0.0F;
            for (const Size& size : at.sizes) used += primary(layout, size);
            const float gaps = layout.gap * static_cast<float>(at.flow.size() - 1);
            // With 300 inside, one child of 100, two filling ones and a gap of 10, the share is
            // (300 - 100 - 20) / 2 = 90. What a child's maximum leaves unused is not shared out
            // again.
            const float share = max_ignoring_nan(primary(layout, at.inner) - used - gaps, 0.0F) / fills;
            at.fill_offer = horizontal(layout) ? Size{share, at.inner.height} : Size{at.inner.width, share};
            at.phase = Placing::Phase::Fill;
            at.cursor = 0;
            continue;
          }
          finish_flow(at);
          at.phase = Placing::Phase::Absolute;
          at.cursor = 0;
          continue;
        case Placing::Phase::Fill:
          while (at.cursor < at.flow.size()) {
            const std::size_t i = at.cursor++;
            if (!at.fill[i]) continue;
            at.pending = i;
            return Call{at.flow[i], true, at.fill_offer};
          }
          // Reached when the shares are handed out; a node without filling children finishes its
          // flow in the first phase instead, so `finish_flow` runs once per node.
          finish_flow(at);
          at.phase = Placing::Phase::Absolute;
          at.cursor = 0;
          continue;
        case Placing::Phase::Absolute:
          // Without an auto layout the absolute children were already placed as part of the flow.
          if (at.layout == nullptr) return std::nullopt;
          while (at.cursor < children_of(at.id, *at.node).size()) {
            const NodeId& child_id = children_of(at.id, *at.node)[at.cursor++];
            const Node* child = scene_.node(child_id);
            if (child == nullptr || !child->visible || child->layout_position != LayoutPosition::Absolute) continue;
            // Absolute children are offered the whole box, padding included, with the height that
            // `finish_flow` settled.
            return Call{child_id, false, Size{at.own.width, at.height}};
          }
          return std::nullopt;
      }
      std::unreachable();
    }
  };
  const auto deliver = [](Placing& at, Size size) {
    if (at.pending) at.sizes[*at.pending] = size;
    at.pending.reset();
  };

  Size result;
  while (!stack.empty()) {
    const std::optional<Call> call = next_call(stack.back());
    if (!call) {
      result = Size{stack.back().own.width, stack.back().height};
      stack.pop_back();
      if (!stack.empty()) deliver(stack.back(), result);
      continue;
    }
    // `enter` may push the child, after which the child is on top.
    if (const std::optional<Size> size = enter(call->id, call->placed, call->offered, stack)) {
      // A size returned at once means that nothing was pushed, so the top of the stack is still
      // the parent that asked.
      deliver(stack.back(), *size);
    }
  }
  return result;
}

// Runs when the sizes of all flow children are in. Stretching comes first because a hugged height
// reads those sizes, and the positions come last because they need the settled height.
void LayoutPasses::finish_flow(Placing& at) {
  const Node& node = *at.node;
  const std::size_t n = at.flow.size();

  if (at.layout != nullptr && at.layout->cross == CrossAlign::Stretch) {
    for (std::size_t i = 0; i < n; ++i) {
      // Replaces the child's cross length whatever its sizing mode or limits say, and the child's
      // frame has to follow so that both agree.
      cross_mut(*at.layout, at.sizes[i]) = cross(*at.layout, at.inner);
      const ResolvedFrame* frame = frames_.find(at.flow[i]);
      if (frame == nullptr) continue;
      if (same_bits(frame->width, at.sizes[i].width) && same_bits(frame->height, at.sizes[i].height)) continue;
      ResolvedFrame* writable = frames_.find_mut(at.flow[i]);
      writable->width = at.sizes[i].width;
      writable->height = at.sizes[i].height;
    }
  }

  float height = at.text_height;
  switch (node.sizing.height.mode) {
    case SizingMode::Fixed:
      break;
    case SizingMode::Fill:
      height = at.offered.height;
      break;
    // The height is worked out again from the placed sizes, since a text child may have become
    // taller at its final width. The width stays as `enter` settled it.
    case SizingMode::Hug:
      if (n == 0) break;
      if (at.layout == nullptr) {
        height = 0.0F;
        for (std::size_t i = 0; i < n; ++i) {
          const float top = at.flow_nodes[i]->transform.translation.y + origin_of(*at.flow_nodes[i]).y;
          height = max_ignoring_nan(height, top + at.sizes[i].height);
        }
        break;
      }
      if (horizontal(*at.layout)) {
        float most = 0.0F;
        for (const Size& size : at.sizes) most = max_ignoring_nan(most, size.height);
        height = most + at.layout->padding.top + at.layout->padding.bottom;
        break;
      }
      {
        float sum = -0.0F;
        for (const Size& size : at.sizes) sum += size.height;
        const float gaps = at.layout->gap * static_cast<float>(n - 1);
        height = sum + gaps + at.layout->padding.top + at.layout->padding.bottom;
      }
      break;
  }
  at.height = clamped(height, node.sizing.height);

  const base::Vec3& t = node.transform.translation;
  // The position is the node's own translation for now; if its parent has an auto layout, the
  // parent's `write_positions` replaces it later, which needs this entry to exist.
  frames_.insert_or_assign(at.id, ResolvedFrame{origin_of(node), at.own.width, at.height, t.x, t.y, at.placed});
  if (at.layout != nullptr && n > 0) write_positions(at);
}

// Needs at least one flow child, as the first size is read without a check.
void LayoutPasses::write_positions(Placing& at) {
  const AutoLayout& layout = *at.layout;
  const Padding& pad = layout.padding;
  const bool across = horizontal(layout);
  // Built from the settled height, while `inner` was built from the height before that.
  const Size box{inner_length(at.own.width, pad.left, pad.right), inner_length(at.height, pad.top, pad.bottom)};
  const float avail = primary(layout, box);
  const float gap = layout.gap;
  const std::size_t n = at.flow.size();

  // Lines as [first, end) ranges of flow indexes.
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  if (!layout.wrap) {
    lines.emplace_back(0, n);
  } else {
    // The first child of a line is taken whatever its length, so no line is empty. With 100
    // available, a gap of 10 and lengths 40, 40 and 30, the first two take 90 and the third would
    // reach 130, giving lines [0, 2) and [2, 3).
    std::size_t first = 0;
    float extent = primary(layout, at.sizes[0]);
    for (std::size_t i = 1; i < n; ++i) {
      const float p = primary(layout, at.sizes[i]);
      if (extent + gap + p > avail) {
        lines.emplace_back(first, i);
        first = i;
        extent = p;
        continue;
      }
      extent = extent + gap + p;
    }
    lines.emplace_back(first, n);
  }

  const float lead_primary = across ? pad.left : pad.top;
  const float lead_cross = across ? pad.top : pad.left;
  float c = 0.0F;
  for (const auto& [first, end] : lines) {
    const std::size_t k = end - first;
    float used = -0.0F;
    float line_cross = 0.0F;
    for (std::size_t i = first; i < end; ++i) {
      used += primary(layout, at.sizes[i]);
      line_cross = max_ignoring_nan(line_cross, cross(layout, at.sizes[i]));
    }
    // Children that overflow the line leave 0 free, so they start at the leading edge instead of
    // being shifted before it.
    const float free = max_ignoring_nan(avail - used - gap * static_cast<float>(k - 1), 0.0F);
    float start = 0.0F;
    float extra = 0.0F;
    switch (layout.primary) {
      case PrimaryAlign::Start:
        break;
      case PrimaryAlign::Center:
        start = free * 0.5F;
        break;
      case PrimaryAlign::End:
        start = free;
        break;
      case PrimaryAlign::SpaceBetween:
        // Three children of 40 in 200 with a gap of 10 leave 60 free, so 30 more goes into both
        // gaps and they start at 0, 80 and 160. A lone child stays at the start, which also avoids
        // dividing by zero.
        if (k > 1) extra = free / static_cast<float>(k - 1);
        break;
    }

    float u = start;
    for (std::size_t i = first; i < end; ++i) {
      // In a wrapping layout children align within their own line, as deep as its largest child;
      // otherwise within the whole box.
      const float cross_space = layout.wrap ? line_cross : cross(layout, box);
      const float cross_free = max_ignoring_nan(cross_space - cross(layout, at.sizes[i]), 0.0F);
      float offset = 0.0F;
      switch (layout.cross) {
        case CrossAlign::Start:
        // Stretched children already have the inner box's cross length, so they need no offset.
        case CrossAlign::Stretch:
          break;
        case CrossAlign::Center:
          offset = cross_free * 0.5F;
          break;
        case CrossAlign::End:
          offset = cross_free;
          break;
      }
      const float slot_primary = u + lead_primary;
      const float slot_cross = c + offset + lead_cross;
      base::Vec2 slot = across ? base::Vec2{slot_primary, slot_cross} : base::Vec2{slot_cross, slot_primary};

      if (const ResolvedFrame* frame = frames_.find(at.flow[i])) {
        if (!(frame->origin.x == 0.0F && frame->origin.y == 0.0F)) {
          // The slot is where the visible box should start, but a frame stores the node's origin.
          // The offset between them is turned and scaled with the node first: origin (5, 0)
          // without rotation or scale moves x from 40 to 35.
          slot = slot - at.flow_nodes[i]->transform.to_affine_2d().transform_vector(frame->origin);
        }
        // Writing only what changes keeps untouched shards shared.
        if (!same_bits(frame->x, slot.x) || !same_bits(frame->y, slot.y)) {
          ResolvedFrame* writable = frames_.find_mut(at.flow[i]);
          writable->x = slot.x;
          writable->y = slot.y;
        }
      }
      u = u + primary(layout, at.sizes[i]) + gap + extra;
    }
    // The same gap separates lines as separates children within a line.
    c = c + line_cross + gap;
  }
}

}  // namespace florn::domain::layout::internal
