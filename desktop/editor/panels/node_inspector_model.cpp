// One selected node as the inspector shows it, section by section, and the
// merge of the selected nodes' models.

#include "editor/panels/node_inspector_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/text/format.hpp"
#include "domain/scene/wire_names.hpp"
#include "editor/panels/inspector_view.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/styles/style_library.hpp"
#include "renderer/canvas/widgets/colour/colour_values.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::window {

namespace {

namespace inspector = ui::inspector;

// Turns the selected nodes of the open scene into one model the inspector can show.
// selection_model_of gathers the stored scene, its drawn form, the resolved layout and the style
// rows into one set of inputs, runs node_inspector_model on each selected id and intersects the
// results. node_inspector_model picks the model's kind from the drawn node, then passes the common
// part through the fill helpers; the stored node supplies its own size and the frame's scroll
// settings. The style rows and prototype target names go into the first model alone, and positions
// in the model refer to the input lists, so the order of those lists matters.
constexpr float kDegreesPerRadian = 57.29578F;

// The kind decides which parts SelectionModel::of_kind sets up. The text and path parts are later
// written through without a check, so those two kinds must keep mapping to models that have them.
// Lights, cameras, notes and the like fall through to Other.
inspector::SelectionKind selection_kind(const domain::NodeData& data) {
  using K = inspector::SelectionKind;
  if (data.get_if<domain::Frame>() != nullptr) return K::Frame;
  if (data.get_if<domain::Text>() != nullptr) return K::Text;
  if (data.get_if<domain::Path>() != nullptr) return K::Path;
  if (data.get_if<domain::Image>() != nullptr) return K::Image;
  if (data.get_if<domain::Group>() != nullptr) return K::Group;
  if (data.get_if<domain::SceneInstance>() != nullptr) return K::Instance;
  return K::Other;
}

// The model carries enumerators as their numeric values, so renumbering a domain enum changes what
// the inspector reads; selection_model_of, for one, compares a sizing mode with 0. Values above
// 255 would be cut to their low byte.
template <typename E>
std::uint8_t byte_of(E value) {
  return static_cast<std::uint8_t>(value);
}

// The turn about z of the rotation split into Euler angles in x-y-z order
// (R = Rx · Ry · Rz), in degrees; a zero quaternion is no turn.
float z_rotation_degrees(const base::Quat& q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // The negated comparison also catches NaN, which a plain test for zero would let through to the
  // divisions below.
  if (!(length > 0.0F) || !std::isfinite(length)) return 0.0F;
  const float x = q.x / length;
  const float y = q.y / length;
  const float z = q.z / length;
  const float w = q.w / length;
  // Two entries of the matrix's first row are enough: with this order r00 is cos y · cos z and r01
  // is -cos y · sin z, so their quotient leaves z. For (0, 0, 0.7071, 0.7071), r00 is 0 and r01 is
  // -1, and atan2(1, 0) gives 90 degrees.
  const float r00 = 1.0F - 2.0F * (y * y + z * z);
  const float r01 = 2.0F * (x * y - z * w);
  return std::atan2(-r01, r00) * kDegreesPerRadian;
}

// Numbers as the override rows write them: the shortest text that reads
// back as the same value, whole numbers without a fractional part.
std::string number_text(float value) { return fmt::format("{}", value); }

// A solid paint reads as its hex colour and the gradients as fixed words. Whatever remains reads
// as "image", so a new paint kind needs its own test before the last line.
std::string paint_description(const domain::Paint& paint) {
  if (const auto* solid = std::get_if<domain::Paint::Solid>(&paint.kind)) return widgets::colour::hex(solid->color);
  if (std::holds_alternative<domain::Paint::Gradient>(paint.kind)) return "gradient";
  if (std::holds_alternative<domain::Paint::MeshGradient>(paint.kind)) return "meshGradient";
  return "image";
}

std::string_view override_word(domain::OverrideKey key) {
  switch (key) {
    case domain::OverrideKey::Text: return "text";
    case domain::OverrideKey::Fill: return "fill";
    case domain::OverrideKey::Visible: return "visible";
    case domain::OverrideKey::Opacity: return "opacity";
    case domain::OverrideKey::CornerRadius: return "corner radius";
  }
  // Reaching this point is undefined behaviour, not an error return, so a new override key needs
  // its case above. With no default label, the compiler can warn about a missing one.
  std::unreachable();
}

// Rounds the magnitude and then puts the sign back, so halves move away from zero on both sides:
// 12.5 becomes 13 and -12.5 becomes -13, where floor(v + 0.5) would give -12.
float round_half_away(float v) { return std::copysign(std::floor(std::fabs(v) + 0.5F), v); }

inspector::AxisSizing axis_sizing(const domain::AxisSizing& sizing) {
  return inspector::AxisSizing{byte_of(sizing.mode), sizing.min, sizing.max};
}

// Steps 2 and 5: the box the transform rows show and the sizes the
// proportional rows read.
void fill_box(inspector::CommonModel& c, const NodeInspectorInputs& in, const domain::Node& stored,
              const domain::Node& node) {
  // These are the node's coordinates under its parent. They stay for a 3D scene and for a 2D node
  // without a hit record; otherwise the hit's values replace them at the end.
  c.x = node.transform.translation.x;
  c.y = node.transform.translation.y;
  // Without a layout, or for a node the layout has no frame for, the size falls back to 0 by 0.
  const std::optional<domain::layout::ResolvedFrame> frame =
      in.resolved != nullptr ? in.resolved->get(node.id) : std::nullopt;
  const float width = frame ? frame->width : 0.0F;
  const float height = frame ? frame->height : 0.0F;
  c.width = width;
  c.height = height;
  c.resolved_size = inspector::SizePair{width, height};
  // A handle resize scales the node: the size it was laid out at, as its
  // parent holds it (a mirrored axis is as long).
  if (in.scene.kind() == domain::SceneKind::TwoD) {
    // The scale goes into the resolved size alone. A node laid out 100 wide with an x scale of
    // -1.5 resolves to 150, while c.width holds 100 until the hit record replaces it.
    c.resolved_size.width *= std::abs(node.transform.scale.x);
    c.resolved_size.height *= std::abs(node.transform.scale.y);
  }
  c.rotation = z_rotation_degrees(node.transform.rotation);
  // Read from the stored node, unlike the transform above, which is the drawn one's. A kind
  // without a size of its own leaves this empty, which is distinct from a size of zero.
  if (const std::optional<base::Vec2> size = stored.data.stored_size()) {
    c.stored_size = inspector::SizePair{size->x, size->y};
  } else {
    c.stored_size.reset();
  }
  // A 2D scene shows what the canvas selects: the world transform of the
  // node's hit record and its local bounds under it. X and Y are where the
  // box's own top-left corner lands: a path drawn with the pen keeps its
  // points in scene units under an unmoved transform, and its origin, far
  // from its outline, is nowhere a person could see it.
  if (in.scene.kind() != domain::SceneKind::TwoD) return;
  const std::optional<hit::Hit> hit = hit_with_world_transform(in.drawn, node.id);
  // A node with no hit record keeps the transform and layout values set above.
  if (!hit) return;
  const base::Affine2& t = hit->transform;
  const base::Vec2 corner = box_corner(*hit);
  c.x = corner.x;
  c.y = corner.y;
  // The lengths of the transformed unit axes scale the local bounds. For a quarter turn at double
  // size, a is 0 and b is 2, so bounds 50 wide show as 100 and the rotation below is atan2(2, 0),
  // or 90 degrees. The width stays positive under a mirror; a flip in x with a at -1 and b at 0
  // shows as 180 degrees instead.
  c.width = hit->bounds.width * std::hypot(t.a, t.b);
  c.height = hit->bounds.height * std::hypot(t.c, t.d);
  c.rotation = std::atan2(t.b, t.a) * kDegreesPerRadian;
}

// Step 6: the parent and whether the node answers its constraints.
void fill_placement(inspector::CommonModel& c, const domain::Scene& drawn, const domain::Node& node) {
  // A child of the root counts as top level, so it leaves with nested and constraints_apply
  // untouched.
  if (!node.parent || *node.parent == drawn.root()) return;
  // Set before the parent's kind is known: a child of a group is nested too, but leaves below
  // without its constraints applying.
  c.nested = true;
  const domain::Node* parent = drawn.node(*node.parent);
  const auto* frame = parent != nullptr ? parent->data.get_if<domain::Frame>() : nullptr;
  if (frame == nullptr) return;
  // Auto layout places its children itself, so constraints count for a child of a frame without
  // it, or for one positioned absolutely inside it.
  c.constraints_apply = node.layout_position == domain::LayoutPosition::Absolute || !frame->auto_layout.has_value();
}

// Step 7: the paint lists of each kind, and the effects of a 2D scene.
void fill_paints(inspector::CommonModel& c, const domain::Scene& scene, const domain::Node& node) {
  // An absent list and an empty one differ: a kind without such paints, such as a group, leaves
  // the list absent, while a frame with no paints gets an empty list. Images and instances get
  // strokes but no fills.
  c.fills.reset();
  c.strokes.reset();
  if (const auto* frame = node.data.get_if<domain::Frame>()) {
    c.fills = frame->fill;
    c.strokes = frame->strokes;
    c.corner_radius = frame->corner_radius;
  } else if (const auto* path = node.data.get_if<domain::Path>()) {
    c.fills = path->fill;
    c.strokes = path->strokes;
  } else if (const auto* image = node.data.get_if<domain::Image>()) {
    c.strokes = image->strokes;
    c.corner_radius = image->corner_radius;
  } else if (const auto* instance = node.data.get_if<domain::SceneInstance>()) {
    c.strokes = instance->strokes;
    c.corner_radius = instance->corner_radius;
  }
  if (scene.kind() == domain::SceneKind::TwoD) {
    c.effects = node.effects;
  } else {
    c.effects.reset();
  }
  c.exports = node.exports;
}

// Names are stored at the index of the style kind's enumerator value. A binding whose style is not
// in the document leaves its slot as it was.
void fill_styles(inspector::CommonModel& c, const NodeInspectorInputs& in, const domain::Node& node) {
  for (const domain::StyleKind kind :
       {domain::StyleKind::Color, domain::StyleKind::StrokeColor, domain::StyleKind::TextColor}) {
    if (const std::optional<domain::StyleId> id = node.styles.get(kind)) {
      if (const domain::Style* style = in.document.style(*id)) c.bound_styles[byte_of(kind)] = style->name;
    }
  }
  // selection_model_of clears shared_lists once it has a model, so the library's rows are copied
  // once per selection instead of once per node.
  if (in.shared_lists) c.styles.assign(in.styles.begin(), in.styles.end());
}

// Needs a model made for a text, since model.text is dereferenced at once. The fields show one
// style for the whole text; where spans disagree, the field's row key also goes into model.mixed.
void fill_text(inspector::SelectionModel& model, const domain::Text& text) {
  inspector::TextModel& t = *model.text;
  const domain::TextStyle shown = shown_text_style(text);
  t.family = shown.family;
  t.size = shown.size;
  t.letter_spacing = shown.letter_spacing;
  t.weight = byte_of(shown.weight);
  t.style = byte_of(shown.style);
  t.color = shown.color;
  // The mode is the position of the alternative in the variant, so reordering the line height
  // alternatives changes its meaning. An alternative without a number leaves the 0 set below.
  t.line_height_mode = static_cast<std::uint8_t>(text.line_height.kind.index());
  t.line_height = 0.0F;
  if (const auto* multiple = std::get_if<domain::LineHeight::Multiple>(&text.line_height.kind)) {
    t.line_height = multiple->factor;
  } else if (const auto* absolute = std::get_if<domain::LineHeight::Absolute>(&text.line_height.kind)) {
    t.line_height = absolute->value;
  }
  t.paragraph_spacing = text.paragraph_spacing;
  t.align = byte_of(text.align);
  t.vertical = byte_of(text.vertical_align);
  t.resize = byte_of(text.resize);
  t.truncate = byte_of(text.truncate);
  // Without spans there is nothing to compare, and front() below needs at least one.
  if (text.spans.empty()) return;
  const domain::TextStyle& first = text.spans.front().style;
  // Comparing with the first span is enough, since spans that all equal the first also equal one
  // another. Sizes 12, 12 and 14 mark "text/size" as mixed; a single span marks nothing.
  const auto differs = [&](auto field) {
    return std::ranges::any_of(text.spans, [&](const domain::TextSpan& span) { return field(span.style) != field(first); });
  };
  if (differs([](const domain::TextStyle& s) { return s.family; })) model.mixed.emplace_back("text/family");
  if (differs([](const domain::TextStyle& s) { return s.weight; })) model.mixed.emplace_back("text/weight");
  if (differs([](const domain::TextStyle& s) { return s.style; })) model.mixed.emplace_back("text/style");
  if (differs([](const domain::TextStyle& s) { return s.size; })) model.mixed.emplace_back("text/size");
  if (differs([](const domain::TextStyle& s) { return s.letter_spacing; })) {
    model.mixed.emplace_back("text/letter-spacing");
  }
}

inspector::AutoLayoutModel auto_layout_model(const domain::AutoLayout& layout) {
  inspector::AutoLayoutModel a;
  a.direction = byte_of(layout.direction);
  a.wrap = layout.wrap;
  a.gap = layout.gap;
  // The order is top, right, bottom, left, clockwise from the top as CSS writes it.
  a.padding = {layout.padding.top, layout.padding.right, layout.padding.bottom, layout.padding.left};
  a.primary = byte_of(layout.primary);
  a.cross = byte_of(layout.cross);
  return a;
}

// Step 11: the instance's main, the scenes it can show and its override rows.
inspector::InstanceModel instance_model(const NodeInspectorInputs& in, const domain::SceneInstance& instance) {
  inspector::InstanceModel m;
  // An instance may point at a scene that refers on to its main; the name and the selected choice
  // follow that main. Without such a reference the instance's own scene is taken.
  const std::optional<domain::SceneId> main_ref = in.document.scene_main_ref(instance.scene);
  const domain::SceneId main_id = main_ref ? *main_ref : instance.scene;
  const domain::Scene* main = in.document.scene(main_id);
  m.main = main != nullptr ? main->name() : std::string(kMissingMain);
  for (std::size_t i = 0; i < in.window.placeable.size(); ++i) {
    const domain::Scene* scene = in.document.scene(in.window.placeable[i]);
    // A placeable id whose scene is not found still adds an empty name. Skipping it would shift
    // the later choices away from their positions in the placeable list, which is what m.selected
    // counts in.
    m.choices.push_back(scene != nullptr ? scene->name() : std::string());
    if (main != nullptr && in.window.placeable[i] == main_id) m.selected = i;
  }
  m.spatial = in.scene.kind() == domain::SceneKind::ThreeD;
  const auto& rows = in.window.component.overrides;
  std::size_t n = 0;
  // Override rows and the instance's overrides are paired purely by position, so both lists must
  // run in the same order. The shorter one ends the pairing: three overrides against two rows give
  // two.
  for (const auto& [entry, value] : instance.overrides) {
    if (n == rows.size()) break;
    m.overrides.push_back({rows[n].first, std::string(override_word(value.key())), override_value_text(value)});
    ++n;
  }
  return m;
}

// The position of the interaction target an action goes to; none for
// closing an overlay or a destination not among the targets.
std::optional<std::uint64_t> target_position(std::span<const PrototypeTargetRow> targets, const domain::Action& action) {
  // Gives the index of the first match in the target list, the same numbering prototype_names
  // uses, so duplicates resolve to the earliest.
  const auto find = [&](const auto& wanted) -> std::optional<std::uint64_t> {
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (wanted(targets[i].target)) return i;
    }
    return std::nullopt;
  };
  const auto frame = [&](const domain::NodeId& node) {
    return find([&](const domain::InteractionTarget& t) {
      const auto* board = std::get_if<domain::InteractionTarget::Artboard>(&t.kind);
      return board != nullptr && board->node == node;
    });
  };
  if (const auto* go = std::get_if<domain::Action::Navigate>(&action.kind)) {
    // Back is matched by its kind alone; other destinations must equal the listed target as a
    // whole.
    if (std::holds_alternative<domain::InteractionTarget::Back>(go->to.kind)) {
      return find([](const domain::InteractionTarget& t) {
        return std::holds_alternative<domain::InteractionTarget::Back>(t.kind);
      });
    }
    return find([&](const domain::InteractionTarget& t) { return t == go->to; });
  }
  if (const auto* overlay = std::get_if<domain::Action::OpenOverlay>(&action.kind)) return frame(overlay->overlay);
  if (const auto* scroll = std::get_if<domain::Action::ScrollTo>(&action.kind)) return frame(scroll->to);
  return std::nullopt;
}

inspector::ScrollPositionModel scroll_position_model(const domain::ScrollPosition& position) {
  inspector::ScrollPositionModel m;
  // The position of the alternative in the variant is the kind. The edge, until and offset fields
  // keep their defaults unless the position is sticky.
  m.kind = static_cast<std::uint8_t>(position.kind.index());
  if (const auto* sticky = std::get_if<domain::ScrollPosition::Sticky>(&position.kind)) {
    m.edge = byte_of(sticky->edge);
    m.until = byte_of(sticky->until);
    m.offset = sticky->offset;
  }
  return m;
}

// Step 12: interactions, frame scrolling, the scroll position under a
// scrolling frame and the open scene's device.
void fill_prototype(inspector::CommonModel& c, const NodeInspectorInputs& in, const domain::Node& stored,
                    const domain::Node& node) {
  const std::span<const PrototypeTargetRow> targets = in.window.targets;
  inspector::PrototypeModel& p = c.prototype;
  c.prototype_names.clear();
  // Names cover all targets, while target_indices keeps the positions of the artboards among them:
  // Back, A, B with A and B artboards gives three names and the indices 1 and 2. Later models of a
  // selection skip both lists.
  for (std::size_t i = 0; in.shared_lists && i < targets.size(); ++i) {
    c.prototype_names.push_back(targets[i].label);
    if (std::holds_alternative<domain::InteractionTarget::Artboard>(targets[i].target.kind)) {
      p.target_indices.push_back(i);
    }
  }
  for (const domain::Interaction& interaction : node.interactions) {
    inspector::InteractionModel row;
    row.trigger = byte_of(interaction.trigger.trigger_kind());
    row.action = byte_of(interaction.action.action_kind());
    row.transition = interaction.transition;
    row.target = target_position(targets, interaction.action);
    c.interactions.push_back(row);
    const auto* go = std::get_if<domain::Action::Navigate>(&interaction.action.kind);
    // Pushed once per interaction, so p.back stays parallel to c.interactions.
    p.back.push_back(go != nullptr && std::holds_alternative<domain::InteractionTarget::Back>(go->to.kind));
  }
  if (const auto* frame = stored.data.get_if<domain::Frame>()) {
    if (frame->scroll) p.scroll_axis = byte_of(*frame->scroll);
    p.behaviour.bounce = frame->bounce;
    p.behaviour.snap = byte_of(frame->snap);
    p.behaviour.scrollbars = byte_of(frame->scrollbars);
    if (const auto* layer = std::get_if<domain::ScrollStart::Layer>(&frame->start.kind)) p.behaviour.start = layer->node;
    // The frame's descendants in the scene's node order (ascending ids).
    std::vector<domain::NodeId> below = in.scene.subtree(stored.id);
    // The frame itself must not be offered as its own scroll start.
    std::erase(below, stored.id);
    std::ranges::sort(below);
    // The lookup is not checked, which relies on the subtree yielding ids the same scene holds.
    for (const domain::NodeId& id : below) p.starts.push_back({id, in.scene.node(id)->name});
  }
  // The first scrolling frame above the node; the walk ends after as many
  // steps as the scene has nodes.
  const domain::Node* parent = node.parent ? in.drawn.node(*node.parent) : nullptr;
  const domain::Node* at = parent;
  // The step limit ends the walk even if parent links form a loop. The direct parent is kept apart
  // from the moving pointer: for a node in group G inside scrolling frame S, parent_name is G and
  // frame_name is S. With no scrolling frame above, the scroll position stays unset.
  for (std::size_t steps = 0; at != nullptr && steps <= in.drawn.nodes().size(); ++steps) {
    const auto* frame = at->data.get_if<domain::Frame>();
    if (frame != nullptr && frame->scroll) {
      p.scroll_position = scroll_position_model(node.scroll_position);
      p.parent_name = parent->name;
      p.frame_name = at->name;
      break;
    }
    at = at->parent ? in.drawn.node(*at->parent) : nullptr;
  }
  p.device = in.scene.prototype_device();
}

}  // namespace

// Tests the alternatives in turn and takes a corner radius as the last one, where std::get would
// throw for any other alternative. A fill with no paints gives an empty text.
std::string override_value_text(const domain::OverrideValue& value) {
  using V = domain::OverrideValue;
  if (const auto* text = std::get_if<V::Text>(&value.kind)) return text->text;
  if (const auto* fill = std::get_if<V::Fill>(&value.kind)) {
    std::string out;
    for (const domain::Paint& paint : fill->paints) {
      if (!out.empty()) out += ", ";
      out += paint_description(paint);
    }
    return out;
  }
  if (const auto* visible = std::get_if<V::Visible>(&value.kind)) return visible->visible ? "On" : "Off";
  if (const auto* opacity = std::get_if<V::Opacity>(&value.kind)) {
    // An opacity of 0.125 becomes 12.5, rounds to 13 and reads "13%".
    return number_text(round_half_away(opacity->opacity * 100.0F)) + "%";
  }
  const domain::CornerRadius& r = std::get<V::CornerRadius>(value.kind).radius;
  // Four equal corners read as one number. Otherwise all four follow clockwise from the top left,
  // so 8, 8, 0, 0 gives "8 8 0 0".
  if (r.top_left == r.top_right && r.top_left == r.bottom_right && r.top_left == r.bottom_left) {
    return number_text(r.top_left);
  }
  return fmt::format("{} {} {} {}", number_text(r.top_left), number_text(r.top_right), number_text(r.bottom_right),
                     number_text(r.bottom_left));
}

std::optional<inspector::SelectionModel> node_inspector_model(const NodeInspectorInputs& in,
                                                              const domain::NodeId& id) {
  const domain::Node* stored = in.scene.node(id);
  const domain::Node* drawn = in.drawn.node(id);
  // The node must be in both the stored and the drawn scene, as the helpers read from both.
  // Otherwise there is no model, and the caller passes over the id.
  if (stored == nullptr || drawn == nullptr) return std::nullopt;
  const domain::Node& node = *drawn;

  inspector::SelectionModel model = inspector::SelectionModel::of_kind(selection_kind(node.data));
  inspector::CommonModel& c = model.common;
  c.name = node.name;
  fill_box(c, in, *stored, node);

  c.opacity = node.opacity;
  c.blend = byte_of(node.blend_mode);
  c.visible = node.visible;
  c.locked = node.locked;
  c.mask = node.mask;
  c.constraints = inspector::ConstraintsModel{byte_of(node.constraints.horizontal), byte_of(node.constraints.vertical)};
  c.sizing.width = axis_sizing(node.sizing.width);
  c.sizing.height = axis_sizing(node.sizing.height);

  fill_placement(c, in.drawn, node);
  fill_paints(c, in.scene, node);
  fill_styles(c, in, node);

  c.editor_flag = in.pending.proportional;
  c.effect_value = in.pending.effect;

  if (const auto* frame = node.data.get_if<domain::Frame>()) {
    if (frame->auto_layout) model.auto_layout = auto_layout_model(*frame->auto_layout);
    model.clips_content = frame->clips_content;
  } else if (const auto* text = node.data.get_if<domain::Text>()) {
    fill_text(model, *text);
  } else if (const auto* path = node.data.get_if<domain::Path>()) {
    // Relies on of_kind having created the path part for this kind.
    model.path->shape = path->shape;
    // One open subpath makes the whole path open. A path with no subpaths counts as closed,
    // because all_of is true for an empty range.
    model.path->closed =
        std::ranges::all_of(path->subpaths, [](const domain::Subpath& sub) { return sub.closed; });
  } else if (const auto* instance = node.data.get_if<domain::SceneInstance>()) {
    model.instance = instance_model(in, *instance);
  }
  fill_prototype(c, in, *stored, node);
  return model;
}

std::optional<inspector::SelectionModel> selection_model_of(const domain::Document& document,
                                                            const std::optional<domain::SceneId>& open_scene,
                                                            std::span<const domain::NodeId> selection,
                                                            const InspectorWindowInputs& window,
                                                            const InspectorPending& pending) {
  if (!open_scene || selection.empty()) return std::nullopt;
  const domain::Scene* scene = document.scene(*open_scene);
  if (scene == nullptr) return std::nullopt;
  const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
  // Kept in a local for the whole function, because the inputs below take a bare pointer from it.
  const layout::SharedLayout resolved = layout::of(*drawn);
  // Every row of the style library in its order, so a row's position is
  // the one the library's commands take.
  std::vector<inspector::StyleChoice> styles;
  const protocol::StyleLibraryView library = style_library_view(StyleSource{&document, open_scene, selection, 0});
  for (const protocol::StyleLibraryRow& row : library.rows) {
    // A style counts as applied unless the row says No, so one applied to part of the selection
    // counts as well.
    styles.push_back({byte_of(row.kind), row.name, row.applied != protocol::Applied::No});
  }
  NodeInspectorInputs inputs{document, *scene, *drawn, resolved.get(), styles, window, pending};
  std::vector<inspector::SelectionModel> models;
  models.reserve(selection.size());
  for (const domain::NodeId& id : selection) {
    if (std::optional<inspector::SelectionModel> model = node_inspector_model(inputs, id)) {
      models.push_back(std::move(*model));
      // Cleared after the first model made, not after the first id, so a selection that starts
      // with a missing node still gets its lists.
      inputs.shared_lists = false;
    }
  }
  auto merged = inspector::SelectionModel::intersection(models);
  if (!merged) return merged;
  // Counts the nodes that gave a model: three selected ids with one missing from the scene count
  // as 2.
  merged->common.count = models.size();
  // The rows the selection shows without letting them be edited: a size
  // axis unless one node of a kind with its own size is fixed on it, and
  // the style rows of a kind that does not fit every selected node.
  const bool own_size = models.size() <= 1 && (merged->kind == inspector::SelectionKind::Frame ||
                                               merged->kind == inspector::SelectionKind::Text ||
                                               merged->kind == inspector::SelectionKind::Image ||
                                               merged->kind == inspector::SelectionKind::Instance);
  const auto read_only = [&](std::string key) {
    // The intersection may already have left the row out, and the check keeps its key from being
    // listed twice.
    if (!merged->is_omitted(key)) merged->omitted.push_back(std::move(key));
  };
  const inspector::SizingModel& sizing = merged->common.sizing;
  // Mode 0 is the fixed one. A single text with a fixed width and a height in another mode gets
  // "size/height" alone, while two frames get both keys whatever their modes.
  if (!own_size || !sizing.width || sizing.width->mode != 0) read_only("size/width");
  if (!own_size || !sizing.height || sizing.height->mode != 0) read_only("size/height");
  const StyleSource source{&document, open_scene, selection, 0};
  for (const domain::StyleKind kind : {domain::StyleKind::Color, domain::StyleKind::Text, domain::StyleKind::Effect,
                                       domain::StyleKind::StrokeColor, domain::StyleKind::TextColor}) {
    // The key is built from the kind's wire name, so changing that name also changes which row is
    // held back.
    if (!style_kind_fits_selection(source, kind)) read_only(fmt::format("styles/{}/apply", domain::to_wire(kind)));
  }
  return merged;
}

}  // namespace florn::renderer::window
