/*
 * Computes how direct children answer a change of their parent's size, each axis first on its own
 * through one anchor rule, and then drops the answers that would change nothing. Two smaller
 * queries tell whether a parent's auto layout decides a child's position and which auto-positioned
 * children still hold a translation. They all look nodes up by id and treat a missing one as
 * nothing to do.
 */
#include "domain/layout/resize_answer.hpp"

#include <utility>

#include "base/math/float_ops.hpp"

namespace florn::domain::layout {

namespace {

bool lays_out(const Node& node) {
  const Frame* frame = node.data.get_if<Frame>();
  return frame != nullptr && frame->auto_layout.has_value();
}

// Whether the child has a size of its own that a resize may change.
bool has_own_size(const Node& node) {
  switch (node.data.node_kind()) {
    case NodeKind::Frame:
    case NodeKind::Text:
    case NodeKind::Image:
    case NodeKind::SceneInstance:
    case NodeKind::Unknown:
      return true;
    case NodeKind::Path:
      // A path counts only while it carries a shape; without one it can move but is never resized.
      return node.data.get_if<Path>()->shape.has_value();
    case NodeKind::Group:
    case NodeKind::Note:
    case NodeKind::Mesh:
    case NodeKind::Light:
    case NodeKind::Camera:
    case NodeKind::Environment:
      return false;
  }
  std::unreachable();
}

// A position and a length on one axis after the parent's length went from
// `old_length` to `new_length`.
std::pair<float, float> follow(Anchor anchor, float position, float length, float old_length, float new_length) {
  const float delta = new_length - old_length;
  // With no positive old length there is nothing to scale from, so ratio 1 leaves Center and Scale
  // in place and avoids dividing by zero; End and Stretch still use the difference.
  const float ratio = old_length > 0.0F ? new_length / old_length : 1.0F;
  switch (anchor) {
    case Anchor::Start:
      return {position, length};
    case Anchor::End:
      return {position + delta, length};
    case Anchor::Center:
      // Scales the child's midpoint and keeps its length: for a child 20 long at 10 in a parent
      // going from 100 to 200, the middle moves from 20 to 40, so the child starts at 30.
      return {(position + length * 0.5F) * ratio - length * 0.5F, length};
    case Anchor::Stretch:
      // A parent shrinking from 100 to 10 would leave a child 20 long with −70, so the length
      // stops at 0.
      return {position, base::max_ignoring_nan(delta + length, 0.0F)};
    case Anchor::Scale:
      return {position * ratio, length * ratio};
  }
  std::unreachable();
}

// Not-a-number counts as a change.
bool differs(float a, float b) { return !(a == b); }

}  // namespace

std::vector<ResizeAnswer> answer_resize(const Scene& scene, const NodeId& node_id, float old_width, float old_height,
                                        float new_width, float new_height) {
  const Node* node = scene.node(node_id);
  if (node == nullptr) return {};
  const bool only_absolute = lays_out(*node);

  std::vector<ResizeAnswer> answers;
  for (const NodeId& child_id : node->children) {
    const Node* child = scene.node(child_id);
    if (child == nullptr) continue;
    if (only_absolute && child->layout_position != LayoutPosition::Absolute) continue;

    const float x = child->transform.translation.x;
    const float y = child->transform.translation.y;
    // Nodes without a stored size follow as a point, with length 0.
    const base::Vec2 size = child->data.stored_size().value_or(base::Vec2{});
    auto [new_x, width] = follow(child->constraints.horizontal, x, size.x, old_width, new_width);
    auto [new_y, height] = follow(child->constraints.vertical, y, size.y, old_height, new_height);

    bool resize = false;
    if (has_own_size(*child)) {
      const bool width_fixed = child->sizing.width.mode == SizingMode::Fixed;
      const bool height_fixed = child->sizing.height.mode == SizingMode::Fixed;
      // A derived axis keeps its length; with no fixed axis the layout
      // decides the size.
      if (width_fixed && !height_fixed) height = size.y;
      if (height_fixed && !width_fixed) width = size.x;
      // Judged after the derived axis is put back, so a change on that axis alone is not a resize.
      if (width_fixed || height_fixed) resize = differs(width, size.x) || differs(height, size.y);
    }
    if (!resize && !differs(new_x, x) && !differs(new_y, y)) continue;
    answers.push_back(ResizeAnswer{resize, width, height, child_id, new_x, new_y});
  }
  return answers;
}

bool places_children(const Scene& scene, const NodeId& parent_id, const NodeId& child_id) {
  const Node* child = scene.node(child_id);
  const Node* parent = scene.node(parent_id);
  return child != nullptr && child->layout_position == LayoutPosition::Auto && parent != nullptr && lays_out(*parent);
}

std::vector<NodeId> stale_coordinates(const Scene& scene, const NodeId& node_id) {
  const Node* node = scene.node(node_id);
  if (node == nullptr) return {};
  std::vector<NodeId> stale;
  for (const NodeId& child_id : node->children) {
    const Node* child = scene.node(child_id);
    if (child == nullptr || child->layout_position != LayoutPosition::Auto) continue;
    const base::Vec3& t = child->transform.translation;
    if (differs(t.x, 0.0F) || differs(t.y, 0.0F)) stale.push_back(child_id);
  }
  return stale;
}

}  // namespace florn::domain::layout
