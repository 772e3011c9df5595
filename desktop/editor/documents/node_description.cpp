// Node descriptions for control replies, and the depth their callers count.

#include "editor/documents/node_description.hpp"

#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

namespace {

// The order is clockwise from the top left, so a reader of the array can rely on index 2 being the
// bottom right and index 3 the bottom left.
std::array<float, 4> corner_radii_of(const domain::CornerRadius& r) {
  return {r.top_left, r.top_right, r.bottom_right, r.bottom_left};
}

// The view-axis turn of a rotation in degrees, in (−180, 180].
float view_rotation_degrees(const base::Quat& q) {
  // Stays 0 when z and w both vanish, as in a half turn about an axis lying in the canvas plane.
  // Such a rotation has no defined turn about the view axis, and dividing by its near-zero length
  // would give noise.
  float angle = 0.0F;
  const float length_squared = q.z * q.z + q.w * q.w;
  if (length_squared > std::ldexp(1.0F, -23)) {
    const float length = std::sqrt(length_squared);
    // z and w are the sine and cosine of half the turn, hence the doubling: z = w = 0.7071 gives
    // 45 degrees from atan2 and 90 as the angle.
    angle = 2.0F * std::atan2(q.z / length, q.w / length);
  }
  // Going through sine and cosine wraps the doubled angle, which can reach 360 degrees either way,
  // into a single turn: 270 becomes −90. The factor converts radians to degrees.
  return std::atan2(std::sin(angle), std::cos(angle)) * 57.29578F;
}

// What a node draws: fill, strokes, opacity, visibility, corners, effects
// and text.
protocol::ResolvedAppearance appearance_of(const domain::Node& node) {
  // `describe_node` builds this for the stored and the drawn node and compares the two, so a field
  // filled in here also takes part in deciding whether the view carries a resolved appearance.
  // Kinds without a branch below, such as groups, keep just the three common fields.
  protocol::ResolvedAppearance look;
  look.opacity = node.opacity;
  look.visible = node.visible;
  look.effects = node.effects;
  const auto& data = node.data;
  if (const auto* frame = data.get_if<domain::Frame>()) {
    look.fill = frame->fill;
    look.strokes = frame->strokes;
    look.corner_radius = corner_radii_of(frame->corner_radius);
  } else if (const auto* path = data.get_if<domain::Path>()) {
    look.fill = path->fill;
    look.strokes = path->strokes;
  } else if (const auto* image = data.get_if<domain::Image>()) {
    look.strokes = image->strokes;
    look.corner_radius = corner_radii_of(image->corner_radius);
  } else if (const auto* instance = data.get_if<domain::SceneInstance>()) {
    look.strokes = instance->strokes;
    look.corner_radius = corner_radii_of(instance->corner_radius);
  } else if (const auto* text = data.get_if<domain::Text>()) {
    look.text = text->content();
    look.text_spans = text->spans;
  }
  return look;
}

// The nearest visible mask below the node among its siblings. A scene
// without masks is answered without walking the siblings.
std::optional<domain::NodeId> mask_below(const domain::Scene& scene, const domain::Node& node) {
  // A mask is not clipped by another mask, and the root has no siblings, so both answer none at
  // once.
  if (node.mask || !node.parent || scene.nodes().mask_count() == 0) return std::nullopt;
  const domain::Node* parent = scene.node(*node.parent);
  if (parent == nullptr) return std::nullopt;
  const auto& siblings = parent->children;
  // Siblings are stored from bottom to top, so walking towards the front of the list walks down
  // the stack. A node absent from its parent's list gives `end`, and the loop then never runs.
  auto at = std::find(siblings.begin(), siblings.end(), node.id);
  while (at != siblings.end() && at != siblings.begin()) {
    --at;
    const domain::Node* below = scene.node(*at);
    // Hidden masks are passed over, not treated as a stop: with a visible mask, a hidden mask and
    // then the node, the answer is the visible one. A sibling id that finds no node is skipped as
    // well.
    if (below != nullptr && below->mask && below->visible) return *at;
  }
  return std::nullopt;
}

// Whether an override path reaches its node from `source`, stepping into
// the scene of every instance before the last element.
bool override_resolves(const domain::Document& document, const domain::Scene& source,
                       const domain::OverridePath& path) {
  // An empty path names no node, so it counts as unresolved.
  if (path.empty()) return false;
  const domain::Scene* scene = &source;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const domain::Node* element = scene->node(path[i]);
    if (element == nullptr) return false;
    // Returns before the instance check because the last element may be of any kind. For a path
    // {a, b}, a must be an instance in `source` and b a node in the scene that a shows; for {a},
    // it is enough that a exists.
    if (i + 1 == path.size()) return true;
    const auto* instance = element->data.get_if<domain::SceneInstance>();
    if (instance == nullptr) return false;
    // Each further element is looked up in the instance's scene, which may be gone from the
    // document; the override is then dangling at this point.
    scene = document.scene(instance->scene);
    if (scene == nullptr) return false;
  }
  return false;
}

std::vector<protocol::OverrideRef> override_rows_of(const domain::Document& document,
                                                const domain::SceneInstance& instance) {
  const domain::Scene* source = document.scene(instance.scene);
  std::vector<protocol::OverrideRef> rows;
  for (const auto& [entry, value] : instance.overrides) {
    // The null test has to come first, as it guards the dereference. With the source scene
    // missing, every row is dangling without its path being walked, and the rows are still
    // reported with their stored values.
    const bool dangling = source == nullptr || !override_resolves(document, *source, entry.path);
    rows.push_back(protocol::OverrideRef{entry.path, entry.key, value, dangling});
  }
  return rows;
}

std::vector<protocol::StyleRef> style_rows_of(const domain::Document& document, const domain::Node& node) {
  std::vector<protocol::StyleRef> rows;
  for (const auto& [slot, id] : node.styles) {
    const domain::Style* style = document.style(id);
    // A reference dangles in two ways: the style is gone, or it exists but holds another kind of
    // value than the slot takes, such as a text style in a colour slot. The id is reported in both
    // cases.
    const bool dangling = style == nullptr || style->value.value_kind() != domain::style_value_kind(slot);
    rows.push_back(protocol::StyleRef{slot, id, dangling});
  }
  return rows;
}

// The node's own size by its kind (a text or note takes layout's first, an
// outline without a parametric shape the layout's box).
std::pair<float, float> description_size(const domain::Node& stored, const domain::Node& drawn,
                                 const std::optional<domain::layout::ResolvedFrame>& resolved) {
  // Text and notes are recognised on the drawn node, so text changed by a style or an override is
  // measured as it appears. The measurement is only needed when layout has no box for the node.
  if (const auto* text = drawn.data.get_if<domain::Text>()) {
    if (resolved) return {resolved->width, resolved->height};
    return ::florn::renderer::text::measure::measured_size(*text);
  }
  if (drawn.data.get_if<domain::Note>() != nullptr) {
    if (resolved) return {resolved->width, resolved->height};
    return {0.0F, 0.0F};
  }
  // From here on the authored size comes from the stored node. A frame that layout stretched
  // therefore keeps its own size here and shows the stretched one in `resolved_width` and
  // `resolved_height`.
  const auto& data = stored.data;
  if (const auto* frame = data.get_if<domain::Frame>()) return {frame->size.x, frame->size.y};
  if (const auto* image = data.get_if<domain::Image>()) return {image->size.x, image->size.y};
  if (const auto* instance = data.get_if<domain::SceneInstance>()) return {instance->size.x, instance->size.y};
  if (const auto* path = data.get_if<domain::Path>()) {
    // Both fields are needed: a path with a shape but no shape size falls through to the layout
    // box, like a freely drawn outline.
    if (path->shape && path->shape_size) return {path->shape_size->x, path->shape_size->y};
    // A drawn outline has no authored size: it reads as the box it covers.
    if (resolved) return {resolved->width, resolved->height};
  }
  // Nor has a group: it reads as the box its children cover.
  if (data.get_if<domain::Group>() != nullptr && resolved) return {resolved->width, resolved->height};
  return {0.0F, 0.0F};
}

}  // namespace

std::uint8_t node_depth(const domain::Scene& scene, const domain::NodeId& node) {
  const domain::Node* at = scene.node(node);
  std::size_t depth = 0;
  // The step limit makes the walk end even if the parent links were to form a loop. A parent id
  // that finds no node ends it too, with that parent already counted.
  for (std::size_t steps = 0; at != nullptr && steps < scene.nodes().size(); ++steps) {
    // The parent is tested before counting, so a child of the root has depth 0 and a grandchild
    // has 1. The root itself has no parent and also gives 0.
    if (!at->parent || *at->parent == scene.root()) break;
    ++depth;
    at = scene.node(*at->parent);
  }
  // Clamped before the narrowing cast, which would otherwise wrap: a depth of 300 would come out
  // as 44 instead of 255.
  return static_cast<std::uint8_t>(std::min<std::size_t>(depth, 255));
}

// Authored values come from `s`, the stored node, and the layout box and drawn look from `d`, its
// drawn counterpart. Mixing the two up would report a style's or an override's result as if the
// node stored it.
std::optional<protocol::NodeView> describe_node(const domain::Document& document, const domain::Scene& stored,
                                                const domain::Scene& drawn, const domain::NodeId& node,
                                                std::uint8_t depth) {
  const domain::Node* s = stored.node(node);
  if (s == nullptr) return std::nullopt;
  // Layout is taken from the drawn scene, since styles and overrides can change how large things
  // are. The result may be empty for a node that exists, and the code below handles both cases.
  const std::optional<domain::layout::ResolvedFrame> resolved = layout::of(drawn)->get(node);
  const domain::Node* d = drawn.node(node);
  if (d == nullptr) return std::nullopt;

  protocol::NodeView view;
  view.handle = node;
  view.depth = depth;
  std::tie(view.width, view.height) = description_size(*s, *d, resolved);
  view.mask = s->mask;
  // Looked up among the stored siblings, so a mask's stored visibility decides and not one set by
  // an override.
  view.masked_by = mask_below(stored, *s);
  // A top-level node leaves `parent` empty instead of naming the root, which agrees with its depth
  // of 0.
  if (s->parent && *s->parent != stored.root()) view.parent = s->parent;
  view.kind = std::string(s->data.kind_name());
  view.opacity = s->opacity;
  view.blend_mode = s->blend_mode;
  view.effects = s->effects;
  view.sizing = s->sizing;
  view.constraints = s->constraints;
  view.layout_position = s->layout_position;
  view.scroll_position = s->scroll_position;
  view.visible = s->visible;
  view.locked = s->locked;
  view.x = s->transform.translation.x;
  view.y = s->transform.translation.y;
  view.scale_x = s->transform.scale.x;
  view.scale_y = s->transform.scale.y;
  view.rotation_degrees = view_rotation_degrees(s->transform.rotation);
  view.name = s->name;
  view.exports = s->exports;
  view.styles = style_rows_of(document, *s);

  const auto& data = s->data;
  // The branches fill in what just one kind has and leave the other fields at their defaults. A
  // group, a text or a note therefore never sets `stroke_supported`, and an image has strokes but
  // no fill.
  if (const auto* frame = data.get_if<domain::Frame>()) {
    view.fill = frame->fill;
    view.stroke_supported = true;
    view.strokes = frame->strokes;
    view.corner_radius = corner_radii_of(frame->corner_radius);
    view.clips_content = frame->clips_content;
    view.scroll = frame->scroll;
    view.scroll_behaviour = domain::FrameScrollBehaviour{frame->snap, frame->scrollbars, frame->bounce, frame->start};
    view.auto_layout = frame->auto_layout;
  } else if (const auto* path = data.get_if<domain::Path>()) {
    view.fill = path->fill;
    view.stroke_supported = true;
    view.strokes = path->strokes;
    view.shape = path->shape;
  } else if (const auto* image = data.get_if<domain::Image>()) {
    view.stroke_supported = true;
    view.strokes = image->strokes;
    view.corner_radius = corner_radii_of(image->corner_radius);
    view.image_asset = image->asset;
    if (image->source_name) view.image_source_name = std::string(image->source_name->as_str());
  } else if (const auto* instance = data.get_if<domain::SceneInstance>()) {
    view.stroke_supported = true;
    view.strokes = instance->strokes;
    view.corner_radius = corner_radii_of(instance->corner_radius);
    view.instance_scene = instance->scene;
    view.overrides = override_rows_of(document, *instance);
  } else if (const auto* text = data.get_if<domain::Text>()) {
    // This is the stored wording. When the drawn text differs, that version travels in
    // `resolved_appearance`.
    view.text = text->content();
    view.text_spans = text->spans;
    view.text_block = domain::TextBlock{text->line_height, text->paragraph_spacing, text->align,
                                        text->vertical_align,  text->resize,           text->truncate};
  } else if (const auto* note = data.get_if<domain::Note>()) {
    view.text = note->text;
    view.note_kind = note->kind;
  }

  if (resolved) {
    // Where the box starts: an outline drawn away from its own origin (an
    // imported icon's path) starts where its geometry does, which is the
    // slot an auto layout gave it.
    const base::Vec2 offset = d->transform.to_affine_2d().linear().transform_vector(resolved->origin);
    // The offset passes through the linear part of the transform alone, because the resolved
    // position already includes the translation. A path moved by (10, 20) whose geometry starts at
    // (2, 2) reads 12 and 22; adding the full transform would count the move twice.
    view.resolved_x = resolved->x + offset.x;
    view.resolved_y = resolved->y + offset.y;
    view.resolved_width = resolved->width;
    view.resolved_height = resolved->height;
    view.placed = resolved->placed;
  } else {
    // Without a layout box the position falls back to the stored one, while the resolved size and
    // `placed` keep their defaults.
    view.resolved_x = view.x;
    view.resolved_y = view.y;
  }
  protocol::ResolvedAppearance drawn_look = appearance_of(*d);
  // Sent only when the two looks differ, so an empty field means that the node draws what it
  // stores. The comparison has to come before the move.
  if (!(drawn_look == appearance_of(*s))) view.resolved_appearance = std::move(drawn_look);
  return view;
}

std::vector<domain::NodeId> reported_nodes(const protocol::Reply& reply) {
  // A batch's list is returned as it stands. The state branch below keeps the order of the events
  // and drops no duplicates, so a node named by two events appears twice.
  if (const auto* batched = std::get_if<protocol::Reply::Batched>(&reply.value)) return batched->nodes;
  std::vector<domain::NodeId> nodes;
  if (const auto* state = std::get_if<protocol::Reply::State>(&reply.value)) {
    for (const protocol::Event& event : state->events) {
      if (const auto* node = std::get_if<protocol::Event::Node>(&event.value)) nodes.push_back(node->node->handle);
    }
  }
  return nodes;
}

}  // namespace florn::renderer::window
