// `Document::scale_node_commands`: scaling nodes into the model. Every
// scaled node's transform scale becomes 1 while its sizes, positions, type,
// strokes, corners, spacing, bounds and effects take the scale instead; the
// nodes below a scaled node follow its effective scale.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/math/affine2.hpp"
#include "base/math/finite.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/style_application.hpp"

namespace florn::domain {

namespace {

// One node waiting to be scaled: its factors and, for a root of the
// scaling, the origin in the node's own coordinates.
struct WorkEntry {
  NodeId node;
  // The requested factors for a root of the scaling; for a node below one, the effective scale of
  // its parent.
  base::Vec2 factors;
  std::optional<base::Vec2> origin;
};

DocumentError refused(std::string text) { return DocumentError::ScaleRefused{std::move(text)}; }


// Scales one node's own values into `commands` and answers its effective scale.
class NodeScaler {
 public:
  // The command list is held by reference and must outlive the scaler, which appends to it node
  // after node.
  NodeScaler(const SceneId& scene, std::vector<command::Command>& commands) : scene_(scene), commands_(commands) {}

  [[nodiscard]] base::Result<base::Vec2, DocumentError> scale(const Node& node, const WorkEntry& entry) {
    // The effective scale joins the node's own scale with what comes from above: own scale 2 and
    // factor 1.5 give 3. It goes into the node's values because the transform's scale is about to
    // become 1.
    const base::Vec2 s{node.transform.scale.x * entry.factors.x, node.transform.scale.y * entry.factors.y};
    // Positive factors alone are not enough: a node may carry a zero or negative scale of its own,
    // and a product may overflow to infinity or underflow to 0. The check comes before this node's
    // first command is added.
    if (!base::finite(s) || !(std::min(s.x, s.y) > 0.0F)) {
      return std::unexpected(refused(fmt::format("node {} has a nonpositive or overflowing scale", node.id)));
    }
    id_ = node.id;
    s_ = s;
    // Values with no direction, such as a stroke width, take the geometric mean: scales 2 and 8
    // give 4. The product is formed in double because two large floats could overflow, or two tiny
    // ones vanish, in float.
    u_ = static_cast<float>(std::sqrt(static_cast<double>(s.x) * static_cast<double>(s.y)));

    transform(node, entry);
    // Detaching comes before the commands that set spans and effects. It writes the style's
    // unscaled value into the node, so in the other order it would overwrite the scaled one.
    if (node.styles.get(StyleKind::Text)) push(command::DetachStyle{scene_, id_, StyleKind::Text});
    if (node.styles.get(StyleKind::Effect)) push(command::DetachStyle{scene_, id_, StyleKind::Effect});
    if (const std::optional<base::Vec2> size = node.data.stored_size()) {
      push(command::SetSize{scene_, id_, size->x * s_.x, size->y * s_.y});
    }
    // Subpaths are rewritten only for a path without `shape`; a path that has one gets no geometry
    // command.
    if (const auto* path = node.data.get_if<Path>(); path != nullptr && !path->shape) path_geometry(*path);
    if (const auto* text = node.data.get_if<Text>()) text_values(*text);
    strokes(node);
    corners(node);
    if (const auto* frame = node.data.get_if<Frame>(); frame != nullptr && frame->auto_layout) {
      auto_layout(*frame->auto_layout);
    }
    sizing(node.sizing);
    if (!node.effects.empty()) effects(node.effects);
    // The caller hands this to the node's children as their factors.
    return s_;
  }

 private:
  template <typename K>
  void push(K kind) {
    commands_.emplace_back(std::move(kind));
  }

  void transform(const Node& node, const WorkEntry& entry) {
    Transform3 scaled = node.transform;
    scaled.scale = {1.0F, 1.0F, 1.0F};
    if (entry.origin) {
      // The origin stays put while the node's geometry grows along its own
      // rotated axes.
      const base::Vec2 p = *entry.origin;
      const base::Vec2 fixed = node.transform.to_affine_2d().transform_point(p);
      // A local point p becomes s * p once the geometry is scaled, and this is where it lands
      // after rotation, without the translation. What is missing to reach `fixed` becomes the new
      // translation. Unrotated with scale 1, translation 10, p = 5 and factor 2: fixed is 15,
      // moved is 10, so the translation becomes 5, and 5 + 10 is 15 again.
      const base::Vec2 moved = scaled.to_affine_2d().transform_vector({s_.x * p.x, s_.y * p.y});
      scaled.translation.x = fixed.x - moved.x;
      scaled.translation.y = fixed.y - moved.y;
    } else {
      // A child's position is measured in its parent's coordinates, so it stretches by the
      // parent's effective scale and not by the child's own: 10 under a factor of 2 moves to 20.
      scaled.translation.x = entry.factors.x * node.transform.translation.x;
      scaled.translation.y = entry.factors.y * node.transform.translation.y;
    }
    push(command::SetTransform{scene_, id_, scaled});
  }

  void path_geometry(const Path& path) {
    const auto scale_point = [&](base::Vec2& point) {
      point.x *= s_.x;
      point.y *= s_.y;
    };
    std::vector<Subpath> subpaths = path.subpaths;
    for (Subpath& subpath : subpaths) {
      scale_point(subpath.start);
      for (Segment& segment : subpath.segments) {
        std::visit(
            [&](auto& piece) {
              using Piece = std::decay_t<decltype(piece)>;
              // The kinds have different control points, so each access must be compiled only for
              // the kind that has it. `to` exists in all of them and is scaled outside these
              // branches.
              if constexpr (std::is_same_v<Piece, Segment::Quadratic>) scale_point(piece.control);
              if constexpr (std::is_same_v<Piece, Segment::Cubic>) {
                scale_point(piece.control1);
                scale_point(piece.control2);
              }
              scale_point(piece.to);
            },
            segment.kind);
      }
    }
    push(command::SetPathGeometry{scene_, id_, std::move(subpaths)});
  }

  void text_values(const Text& text) {
    std::vector<TextSpan> spans = text.spans;
    for (TextSpan& span : spans) {
      // Type cannot be stretched along one axis, so it takes the mean scale, with a floor of 1:
      // size 12 at 0.05 would be 0.6 and is stored as 1.
      const float size = span.style.size * u_;
      // A NaN size loses to the floor.
      span.style.size = size >= 1.0F ? size : 1.0F;
      span.style.letter_spacing *= u_;
    }
    push(command::SetTextSpans{scene_, id_, std::move(spans)});

    // The command replaces the whole block, so settings that do not scale, such as alignment, have
    // to be copied along or they would be lost.
    TextBlock block{text.line_height, text.paragraph_spacing * u_, text.align,
                    text.vertical_align, text.resize,          text.truncate};
    // Only an absolute line height is a length of its own; the other kinds are passed on
    // unchanged.
    if (auto* absolute = std::get_if<LineHeight::Absolute>(&block.line_height.kind)) absolute->value *= u_;
    push(command::SetTextStyle{scene_, id_, block});
  }

  void strokes(const Node& node) {
    const std::vector<Stroke>* stored = nullptr;
    if (const auto* frame = node.data.get_if<Frame>()) stored = &frame->strokes;
    if (const auto* path = node.data.get_if<Path>()) stored = &path->strokes;
    if (const auto* image = node.data.get_if<Image>()) stored = &image->strokes;
    if (const auto* instance = node.data.get_if<SceneInstance>()) stored = &instance->strokes;
    // `stored` points into the node, which stays untouched; the values are scaled in a copy. Nodes
    // without strokes add no command.
    if (stored == nullptr || stored->empty()) return;
    std::vector<Stroke> scaled = *stored;
    for (Stroke& stroke : scaled) {
      stroke.width *= u_;
      stroke.dash_offset *= u_;
      for (float& dash : stroke.dashes) dash *= u_;
    }
    push(command::SetStrokes{scene_, id_, std::move(scaled)});
  }

  void corners(const Node& node) {
    const CornerRadius* stored = nullptr;
    if (const auto* frame = node.data.get_if<Frame>()) stored = &frame->corner_radius;
    if (const auto* image = node.data.get_if<Image>()) stored = &image->corner_radius;
    if (const auto* instance = node.data.get_if<SceneInstance>()) stored = &instance->corner_radius;
    if (stored == nullptr) return;
    // Each corner has one radius for both axes, hence the mean scale. Unlike strokes, this is sent
    // even when every radius is 0.
    push(command::SetCornerRadius{scene_, id_,
                               CornerRadius{stored->top_left * u_, stored->top_right * u_,
                                            stored->bottom_right * u_, stored->bottom_left * u_}});
  }

  void auto_layout(const AutoLayout& stored) {
    AutoLayout scaled = stored;
    scaled.padding.top *= s_.y;
    scaled.padding.bottom *= s_.y;
    scaled.padding.left *= s_.x;
    scaled.padding.right *= s_.x;
    // The gap lies along the layout direction and takes that axis's scale, as the padding does on
    // each side. With scales 2 and 3, a horizontal gap of 8 becomes 16, left padding 8 becomes 16
    // and top padding 8 becomes 24.
    switch (stored.direction) {
      case LayoutDirection::Horizontal:
        scaled.gap *= s_.x;
        break;
      case LayoutDirection::Vertical:
        scaled.gap *= s_.y;
        break;
    }
    push(command::SetAutoLayout{scene_, id_, scaled});
  }

  void sizing(const Sizing& stored) {
    Sizing scaled = stored;
    bool changed = false;
    const auto scale_bound = [&](std::optional<float>& bound, float factor) {
      if (!bound) return;
      // The old value is kept to see whether scaling altered the bound. A factor of 1 or a bound
      // of 0 leaves it equal, and if that holds for all bounds no command is sent.
      const float old = *bound;
      *bound = old * factor;
      // A NaN on either side counts as a change.
      if (!(*bound == old)) changed = true;
    };
    scale_bound(scaled.width.min, s_.x);
    scale_bound(scaled.width.max, s_.x);
    scale_bound(scaled.height.min, s_.y);
    scale_bound(scaled.height.max, s_.y);
    if (changed) push(command::SetSizing{scene_, id_, scaled});
  }

  void effects(const std::vector<Effect>& stored) {
    std::vector<Effect> scaled = stored;
    // Serves both shadow types, which share these fields: the offset follows the two axes, while
    // blur and spread have no direction and take the mean.
    const auto shadow = [&](auto& s) {
      s.offset.x *= s_.x;
      s.offset.y *= s_.y;
      s.blur *= u_;
      s.spread *= u_;
    };
    for (Effect& effect : scaled) {
      if (auto* drop = std::get_if<Effect::DropShadow>(&effect.kind)) shadow(*drop);
      if (auto* inner = std::get_if<Effect::InnerShadow>(&effect.kind)) shadow(*inner);
      if (auto* layer = std::get_if<Effect::LayerBlur>(&effect.kind)) layer->radius *= u_;
      if (auto* background = std::get_if<Effect::BackgroundBlur>(&effect.kind)) background->radius *= u_;
    }
    push(command::SetEffects{scene_, id_, std::move(scaled)});
  }

  SceneId scene_;
  std::vector<command::Command>& commands_;
  // The id and both scales belong to the node being scaled. `scale` sets them before any step
  // runs, and the private steps rely on that.
  NodeId id_;
  base::Vec2 s_;
  float u_ = 1.0F;
};

}  // namespace

// Builds the command list without changing the document. The request is checked first, then each
// handle is reduced to a starting entry with the origin in its own coordinates, and finally the
// trees below those entries are walked. Any failure returns an error in place of a partial list.
base::Result<std::vector<command::Command>, DocumentError> Document::scale_node_commands(
    const SceneId& scene_id, std::span<const NodeId> handles, float factor_x, float factor_y, float origin_x,
    float origin_y) const {
  const Scene* found = scene(scene_id);
  if (found == nullptr) return std::unexpected(DocumentError::UnknownScene{scene_id});
  if (found->kind() == SceneKind::ThreeD) return std::unexpected(refused("requires a 2D scene"));
  const base::Vec2 factors{factor_x, factor_y};
  const base::Vec2 origin{origin_x, origin_y};
  if (handles.empty() || !base::finite(factors) || !(std::min(factor_x, factor_y) > 0.0F) || !base::finite(origin)) {
    return std::unexpected(refused("handles must be nonempty, factors finite and positive, origin finite"));
  }

  // The set drops repeated handles and makes the result independent of the order in which they
  // were given.
  const std::set<NodeId> sorted(handles.begin(), handles.end());
  for (const NodeId& handle : sorted) {
    if (handle == found->root()) return std::unexpected(refused(fmt::format("scene root {} cannot be scaled", handle)));
    if (found->node(handle) == nullptr) return std::unexpected(SceneError::NodeNotFound{handle});
  }

  // Values are read with the document's styles applied under the active theme, so a node that
  // takes its text or effects from a style is scaled from what the style gives it.
  const MaybeOwnedScene styled = styles::applied(*found, styles_, active_theme());
  // Walks up or down a broken tree (a parent or child cycle) must still end.
  const std::size_t walk_limit = styled->nodes().size() + 1;

  std::vector<WorkEntry> stack;
  for (const NodeId& handle : sorted) {
    const Node* node = styled->node(handle);
    // Ancestors from the parent up; a handle among them carries this one.
    std::vector<const Node*> ancestors;
    bool carried = false;
    // The step reads the parent of the ancestor just added, so each pass must either append one or
    // leave the loop. In a parent cycle the list grows to `walk_limit` and the walk ends with an
    // error.
    for (std::optional<NodeId> up = node->parent; up; up = ancestors.back()->parent) {
      if (sorted.contains(*up)) {
        carried = true;
        break;
      }
      const Node* ancestor = styled->node(*up);
      if (ancestor == nullptr || ancestors.size() == walk_limit) {
        return std::unexpected(SceneError::NodeNotFound{*up});
      }
      ancestors.push_back(ancestor);
    }
    // With handles A and B, B below A, only A is stacked. B is reached from A later and takes A's
    // effective scale, so the request is not applied to it a second time.
    if (carried) continue;
    // The handle's scene transform, composed from the root down.
    base::Affine2 placed = node->transform.to_affine_2d();
    // The last ancestor is the topmost one, so the product starts there and continues down to the
    // node. Starting at the second element from the end needs at least one ancestor, hence the
    // check.
    if (!ancestors.empty()) {
      placed = ancestors.back()->transform.to_affine_2d();
      for (auto it = std::next(ancestors.rbegin()); it != ancestors.rend(); ++it) {
        placed = placed * (*it)->transform.to_affine_2d();
      }
      placed = placed * node->transform.to_affine_2d();
    }
    // Undoes the placement: subtract the translation, then invert rotation and scale. Unrotated
    // with scale 2 and translation 10, an origin of 30 becomes (30 - 10) / 2 = 10. A transform
    // that cannot be inverted shows up as a value that is not finite.
    const base::Vec2 p = placed.inverse().transform_vector(origin - placed.translation());
    if (!base::finite(p)) {
      return std::unexpected(refused(fmt::format("node {} has a singular transform", handle)));
    }
    stack.push_back(WorkEntry{handle, factors, p});
  }

  std::vector<command::Command> commands;
  NodeScaler scaler(scene_id, commands);
  std::set<NodeId> scaled;
  // An explicit stack keeps deep trees off the call stack. A node is scaled before its children
  // are pushed, because they need its effective scale.
  while (!stack.empty()) {
    const WorkEntry entry = std::move(stack.back());
    stack.pop_back();
    const Node* node = styled->node(entry.node);
    if (node == nullptr) return std::unexpected(SceneError::NodeNotFound{entry.node});
    // Only a broken tree lists a node twice; it is scaled once.
    if (!scaled.insert(entry.node).second) continue;
    FLORN_TRY(const base::Vec2 effective, scaler.scale(*node, entry));
    // Children get the effective scale, not the requested factors. A parent with scale 3 and
    // factor 2 is reset to 1, so its children must take on the full 6 to keep the size they had
    // under it, doubled.
    for (const NodeId& child : node->children) stack.push_back(WorkEntry{child, effective, std::nullopt});
  }
  return commands;
}

}  // namespace florn::domain
