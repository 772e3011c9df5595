/*
 * Builds edits from inspector property changes without touching the scene. core_property_edit
 * visits the property's variant and either packs its values straight into an Edit or goes through
 * a helper that copies the node's current layout, sizing, radii or scale, changes the named part
 * and sends the whole copy. constraint_edit does the same for anchors after checking that the node
 * can have them. property_group sorts properties by variant index alone, and
 * stored_world_transform multiplies transforms from a node up to its root. An empty optional means
 * that there is no edit to make.
 */
#include "editor/panels/inspector_builders.hpp"

#include <cmath>
#include <type_traits>
#include <utility>

#include "domain/scene/scene.hpp"
#include "domain/scene/scene_kind.hpp"

namespace florn::renderer::window {

namespace {

using protocol::Edit;
using P = protocol::Property;

// The first variant of each group, by the order of the property words.
constexpr std::size_t kFirstConstraint = 11;
// These numbers are positions in P::Variant; each group runs from its own first index up to the
// next group's.
constexpr std::size_t kFirstEffect = 14;
constexpr std::size_t kFirstText = 24;
constexpr std::size_t kFirstNodeProperty = 36;
constexpr std::size_t kFirstPaint = 68;
// Adding or removing a word ahead of a group's first type shifts that index and stops the build
// here; the numbers above then need updating. Reordering inside a group is noticed only when it
// moves the group's first type.
static_assert(std::is_same_v<std::variant_alternative_t<kFirstConstraint, P::Variant>, P::ConstraintHorizontal>);
static_assert(std::is_same_v<std::variant_alternative_t<kFirstEffect, P::Variant>, P::EffectAdd>);
static_assert(std::is_same_v<std::variant_alternative_t<kFirstText, P::Variant>, P::TextFamily>);
static_assert(std::is_same_v<std::variant_alternative_t<kFirstNodeProperty, P::Variant>, P::AutoLayout>);
static_assert(std::is_same_v<std::variant_alternative_t<kFirstPaint, P::Variant>, P::PaintColor>);

// Accepts null so that callers can pass the result of a scene lookup unchecked.
const domain::Frame* frame_of(const domain::Node* node) {
  return node != nullptr ? node->data.get_if<domain::Frame>() : nullptr;
}

// The node's four corner radii when it is a frame, an image or a scene
// instance.
std::optional<domain::CornerRadius> radii_of(const domain::Node& node) {
  if (const auto* frame = node.data.get_if<domain::Frame>()) return frame->corner_radius;
  if (const auto* image = node.data.get_if<domain::Image>()) return image->corner_radius;
  if (const auto* instance = node.data.get_if<domain::SceneInstance>()) return instance->corner_radius;
  return std::nullopt;
}

// "autolayout" with the frame's auto layout changed by `change`; none when
// the node is not a frame with auto layout.
template <class Change>
std::optional<Edit> layout_edit(const domain::NodeId& id, const domain::Node* node, Change&& change) {
  const domain::Frame* frame = frame_of(node);
  if (frame == nullptr || !frame->auto_layout) return std::nullopt;
  // Works on a copy: the scene is const here and the Edit carries a complete layout, so the fields
  // that `change` leaves alone have to be filled from the frame.
  domain::AutoLayout layout = *frame->auto_layout;
  change(layout);
  return Edit{Edit::AutoLayout{id, layout}};
}

// Unlike layout_edit this takes a node of any kind, since sizing is stored on the node itself.
template <class Change>
std::optional<Edit> sizing_edit(const domain::NodeId& id, const domain::Node* node, Change&& change) {
  if (node == nullptr) return std::nullopt;
  domain::Sizing sizing = node->sizing;
  change(sizing);
  return Edit{Edit::Sizing{id, sizing}};
}

// The corner is chosen by a pointer to member, so one function serves all four. With radii 4, 4,
// 4, 4 and top_right set to 10, the edit carries 4, 10, 4, 4.
std::optional<Edit> corner_edit(const domain::NodeId& id, const domain::Node* node, float domain::CornerRadius::*corner,
                                float value) {
  if (node == nullptr) return std::nullopt;
  std::optional<domain::CornerRadius> radii = radii_of(*node);
  if (!radii) return std::nullopt;
  (*radii).*corner = value;
  return Edit{Edit::Radius{id, *radii}};
}

std::optional<Edit> flip_edit(const domain::NodeId& id, const domain::Node* node, bool horizontal, bool on) {
  if (node == nullptr) return std::nullopt;
  float x = node->transform.scale.x;
  float y = node->transform.scale.y;
  float& flipped = horizontal ? x : y;
  // Only the sign changes, and fabs makes the result independent of the current one: a scale of -2
  // stays -2 when switched on again and becomes 2 when switched off.
  flipped = on ? -std::fabs(flipped) : std::fabs(flipped);
  return Edit{Edit::Scale{id, x, y}};
}

// The size the person sees follows the value; the other side keeps the
// node's proportions.
std::optional<Edit> proportional_edit(const SelectedNode& selected, const domain::Node* node, bool width, float value) {
  if (node == nullptr) return std::nullopt;
  std::optional<base::Vec2> size = node->data.stored_size();
  if (!size) return std::nullopt;
  // Without a world transform the value is taken as a size in the node's own units.
  float k = 1.0F;
  if (selected.world) {
    const base::Affine2& m = *selected.world;
    // The length of the transformed x or y axis is the scale at which the node's width or height
    // is seen, whatever its rotation.
    k = width ? std::hypot(m.a, m.b) : std::hypot(m.c, m.d);
  }
  // A 100 by 50 node seen at scale 2 and given width 300 has ratio 300 / (100 * 2) = 1.5, so it
  // becomes 150 by 75 and is seen 300 wide.
  const float ratio = value / ((width ? size->x : size->y) * k);
  return Edit{Edit::Resize{selected.node, size->x * ratio, size->y * ratio}};
}

}  // namespace

PropertyGroup property_group(const protocol::Property& property) {
  // The checks run in rising order, and each relies on the ones before it: index 20 fails the
  // tests against 11 and 14, passes the one against 24 and is an effect.
  const std::size_t index = property.value.index();
  if (index < kFirstConstraint) return PropertyGroup::Action;
  if (index < kFirstEffect) return PropertyGroup::Constraints;
  if (index < kFirstText) return PropertyGroup::Effects;
  if (index < kFirstNodeProperty) return PropertyGroup::Text;
  if (index < kFirstPaint) return PropertyGroup::NodeProperties;
  return PropertyGroup::PaintsAndStrokes;
}

std::optional<Edit> core_property_edit(const SelectedNode& selected, const protocol::Property& property,
                                       const domain::Scene& scene) {
  const domain::NodeId& id = selected.node;
  const domain::Node* node = scene.node(id);
  // std::visit needs the same return type for each alternative, so the lambda names it; the
  // branches mix Edit and nullopt. if constexpr keeps only the branch that matches the type, which
  // lets a branch use members that other property types lack.
  return std::visit(
      [&](const auto& p) -> std::optional<Edit> {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, P::AutoLayout>) {
          const domain::Frame* frame = frame_of(node);
          if (frame == nullptr) return std::nullopt;
          // Switching off sends an empty layout, which is a real edit and differs from returning
          // none.
          if (!p.on) return Edit{Edit::AutoLayout{id, std::nullopt}};
          // Switching on a frame that already has a layout keeps its settings; defaults are used
          // only when there is none.
          return Edit{Edit::AutoLayout{id, frame->auto_layout.value_or(domain::AutoLayout{})}};
        } else if constexpr (std::is_same_v<T, P::LayoutDirection>) {
          return layout_edit(id, node, [&](domain::AutoLayout& l) { l.direction = p.direction; });
        } else if constexpr (std::is_same_v<T, P::LayoutWrap>) {
          return layout_edit(id, node, [&](domain::AutoLayout& l) { l.wrap = p.wrap; });
        } else if constexpr (std::is_same_v<T, P::LayoutGap>) {
          return layout_edit(id, node, [&](domain::AutoLayout& l) { l.gap = p.value; });
        } else if constexpr (std::is_same_v<T, P::LayoutPadding>) {
          return layout_edit(id, node, [&](domain::AutoLayout& l) { l.padding = {p.value, p.value, p.value, p.value}; });
        } else if constexpr (std::is_same_v<T, P::PaddingTop>) {
          return layout_edit(id, node, [&](domain::AutoLayout& l) { l.padding.top = p.value; });
        } else if constexpr (std::is_same_v<T, P::PaddingRight>) {
          return layout_edit(id, node, [&](domain::AutoLayout& l) { l.padding.right = p.value; });
        } else if constexpr (std::is_same_v<T, P::PaddingBottom>) {
          return layout_edit(id, node, [&](domain::AutoLayout& l) { l.padding.bottom = p.value; });
        } else if constexpr (std::is_same_v<T, P::PaddingLeft>) {
          return layout_edit(id, node, [&](domain::AutoLayout& l) { l.padding.left = p.value; });
        } else if constexpr (std::is_same_v<T, P::LayoutPrimaryAlign>) {
          return layout_edit(id, node, [&](domain::AutoLayout& l) { l.primary = p.align; });
        } else if constexpr (std::is_same_v<T, P::LayoutCrossAlign>) {
          return layout_edit(id, node, [&](domain::AutoLayout& l) { l.cross = p.align; });
        } else if constexpr (std::is_same_v<T, P::Opacity>) {
          return Edit{Edit::Opacity{id, p.value}};
        } else if constexpr (std::is_same_v<T, P::Rotation>) {
          return Edit{Edit::Rotate{id, p.value}};
        } else if constexpr (std::is_same_v<T, P::CornerRadius>) {
          return Edit{Edit::Radius{id, domain::CornerRadius{p.top_left, p.top_right, p.bottom_right, p.bottom_left}}};
        } else if constexpr (std::is_same_v<T, P::Visible>) {
          return Edit{Edit::Visible{id, p.on}};
        } else if constexpr (std::is_same_v<T, P::Locked>) {
          return Edit{Edit::Locked{id, p.on}};
        } else if constexpr (std::is_same_v<T, P::ClipsContent>) {
          return Edit{Edit::Clips{id, p.on}};
        } else if constexpr (std::is_same_v<T, P::BlendMode>) {
          return Edit{Edit::Blend{id, p.mode}};
        } else if constexpr (std::is_same_v<T, P::FlipHorizontal>) {
          return flip_edit(id, node, true, p.on);
        } else if constexpr (std::is_same_v<T, P::FlipVertical>) {
          return flip_edit(id, node, false, p.on);
        } else if constexpr (std::is_same_v<T, P::WidthMode>) {
          // Changes the mode only; the min and max of the same axis stay as they are.
          return sizing_edit(id, node, [&](domain::Sizing& s) { s.width.mode = p.mode; });
        } else if constexpr (std::is_same_v<T, P::HeightMode>) {
          return sizing_edit(id, node, [&](domain::Sizing& s) { s.height.mode = p.mode; });
        } else if constexpr (std::is_same_v<T, P::MinWidth>) {
          return sizing_edit(id, node, [&](domain::Sizing& s) { s.width.min = p.value; });
        } else if constexpr (std::is_same_v<T, P::MaxWidth>) {
          return sizing_edit(id, node, [&](domain::Sizing& s) { s.width.max = p.value; });
        } else if constexpr (std::is_same_v<T, P::MinHeight>) {
          return sizing_edit(id, node, [&](domain::Sizing& s) { s.height.min = p.value; });
        } else if constexpr (std::is_same_v<T, P::MaxHeight>) {
          return sizing_edit(id, node, [&](domain::Sizing& s) { s.height.max = p.value; });
        } else if constexpr (std::is_same_v<T, P::RadiusTopLeft>) {
          return corner_edit(id, node, &domain::CornerRadius::top_left, p.value);
        } else if constexpr (std::is_same_v<T, P::RadiusTopRight>) {
          return corner_edit(id, node, &domain::CornerRadius::top_right, p.value);
        } else if constexpr (std::is_same_v<T, P::RadiusBottomRight>) {
          return corner_edit(id, node, &domain::CornerRadius::bottom_right, p.value);
        } else if constexpr (std::is_same_v<T, P::RadiusBottomLeft>) {
          return corner_edit(id, node, &domain::CornerRadius::bottom_left, p.value);
        } else if constexpr (std::is_same_v<T, P::ProportionalWidth>) {
          // Takes `selected` and not just the id, because the world transform is needed to turn
          // the value into a stored size.
          return proportional_edit(selected, node, true, p.value);
        } else if constexpr (std::is_same_v<T, P::ProportionalHeight>) {
          return proportional_edit(selected, node, false, p.value);
        } else {
          (void)p;
          return std::nullopt;  // another builder's property
        }
      },
      property.value);
}

std::optional<Edit> constraint_edit(const SelectedNode& selected, const protocol::Property& property,
                                    const domain::Scene& scene) {
  const domain::Node* node = scene.node(selected.node);
  if (node == nullptr || scene.kind() == domain::SceneKind::ThreeD || selected.node == scene.root() || !node->parent) {
    return std::nullopt;
  }
  const domain::Frame* parent = frame_of(scene.node(*node->parent));
  // The parent's layout decides where such a child sits, so anchors are refused; an Absolute child
  // is outside the flow and may have them.
  if (parent != nullptr && parent->auto_layout && node->layout_position != domain::LayoutPosition::Absolute) {
    return std::nullopt;
  }
  // Starts from the current anchors so that the two single-axis words leave the other axis alone;
  // the point word replaces both.
  domain::Constraints constraints = node->constraints;
  if (const auto* h = std::get_if<P::ConstraintHorizontal>(&property.value)) {
    constraints.horizontal = h->anchor;
  } else if (const auto* v = std::get_if<P::ConstraintVertical>(&property.value)) {
    constraints.vertical = v->anchor;
  } else if (const auto* both = std::get_if<P::ConstraintPoint>(&property.value)) {
    constraints = {both->horizontal, both->vertical};
  } else {
    return std::nullopt;
  }
  return Edit{Edit::Constraints{selected.node, constraints, std::nullopt}};
}

std::optional<base::Affine2> stored_world_transform(const domain::Scene& scene, const domain::NodeId& id) {
  // Has to start as the identity, as the first step multiplies by it.
  base::Affine2 world;
  const domain::Node* node = scene.node(id);
  if (node == nullptr) return std::nullopt;
  // At most as many steps as the scene has nodes, so a broken parent chain
  // cannot loop.
  for (std::size_t steps = 0; node != nullptr && steps <= scene.nodes().size(); ++steps) {
    // The ancestor goes on the left because the walk runs upwards: after two steps the product is
    // parent * node, after three grandparent * parent * node.
    world = node->transform.to_affine_2d() * world;
    if (!node->parent) return world;
    node = scene.node(*node->parent);
  }
  // Reached when a parent id has no node or when the steps run out in a cycle; the partial product
  // is dropped.
  return std::nullopt;
}

}  // namespace florn::renderer::window
