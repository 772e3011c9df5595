/*
 * Builds chrome widgets as scene nodes paired with role entries. A role path yields the node id,
 * register_role or Roles::insert records the entry, and insert_node adds the node, stopping the
 * program if the scene refuses it. Composite widgets insert the parent before its children, then
 * adjust position, sizing or layout on stored nodes, since those setters find nodes by id. Calls
 * share the builder's scene, role map and palette, and Roles::insert replaces an entry whole, so
 * the order of role writes matters.
 */
#include "ui/widgets/builder.hpp"

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"
#include "domain/geometry/path.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/widgets/icon_cache.hpp"

namespace florn::ui {

using domain::AutoLayout;
using domain::Frame;
using domain::Node;
using domain::NodeData;
using domain::Text;

namespace {

bool paddings_are_valid(const domain::Padding& padding) {
  return chrome_length_is_valid(padding.top) && chrome_length_is_valid(padding.right) && chrome_length_is_valid(padding.bottom) &&
         chrome_length_is_valid(padding.left);
}

// The 1-pixel field border: `input` over `card`.
domain::Stroke field_border(const Palette& palette, domain::StrokeAlignment alignment) {
  // Blending happens on bytes and rgba defaults to alpha 1, so the border is opaque and does not
  // depend on what lies beneath it.
  domain::Stroke stroke = domain::Stroke::solid(palette.blend(Token::Input, Token::Card).rgba(), 1.0F);
  stroke.alignment = alignment;
  return stroke;
}

}  // namespace

// Zero and 100000 are both accepted; NaN, infinities and negative values are refused.
bool chrome_length_is_valid(float value) { return std::isfinite(value) && value >= 0.0F && value <= 100000.0F; }

// Copies the text's six block settings, lets the callback change them, and writes the block back
// in one call. When payload_of yields no text, the callback is not run.
void edit_text_block(domain::Scene& scene, const NodeId& id, const std::function<void(domain::TextBlock&)>& change) {
  const Text* text = payload_of<Text>(scene, id);
  if (text == nullptr) return;
  // The values are matched by position, so their order must follow the fields of TextBlock.
  domain::TextBlock block{text->line_height, text->paragraph_spacing, text->align,
                          text->vertical_align, text->resize,         text->truncate};
  change(block);
  (void)domain::set_text_style(scene, id, block);
}

domain::TextSpan chrome_span(std::string text, std::string_view family, float size, domain::Rgba color,
                             domain::FontWeight weight) {
  domain::TextSpan span;
  span.text = std::move(text);
  span.style.family = std::string(family);
  span.style.size = size;
  span.style.color = color;
  span.style.weight = weight;
  return span;
}

// Starts from a fresh transform, so besides setting x and y it resets depth, rotation and scale. A
// node that needs its own scale, such as the glyph in row_icon_button, should not be moved with
// this afterwards.
void move_node(domain::Scene& scene, const NodeId& id, float x, float y) {
  domain::Transform3 transform;
  transform.translation = base::Vec3{x, y, 0.0F};
  // A node already there is left as stored.
  if (const Node* node = scene.node(id); node != nullptr && node->transform == transform) return;
  (void)domain::set_transform(scene, id, transform);
}

// Equal minimum and maximum pin an axis: width 84 can neither shrink nor grow. Without a height,
// that axis keeps its default sizing.
domain::Sizing text_box_sizing(float width, std::optional<float> height) {
  domain::Sizing sizing;
  sizing.width.min = width;
  sizing.width.max = width;
  if (height) {
    sizing.height.min = *height;
    sizing.height.max = *height;
  }
  return sizing;
}

void hold_text_box(domain::Scene& scene, const NodeId& id, float width, std::optional<float> height) {
  (void)domain::set_sizing(scene, id, text_box_sizing(width, height));
}

bool chrome_layout_is_valid(const AutoLayout& layout) {
  return paddings_are_valid(layout.padding) && chrome_length_is_valid(layout.gap);
}

// The id comes from the role path, so the same path used twice yields the same id.
Node chrome_node(std::string_view role, NodeData data) { return chrome_node(role_id(role), role, std::move(data)); }

Node chrome_node(const NodeId& id, std::string_view role, NodeData data) {
  Node node;
  node.id = id;
  node.name = std::string(role);
  node.data = std::move(data);
  return node;
}

void Builder::insert_node(const NodeId& parent, Node node, std::string_view role) {
  // The largest possible index asks for the place after the existing children, so siblings keep
  // the order in which they are built.
  auto inserted = scene.insert(parent, std::move(node), UINT64_MAX);
  if (!inserted) chrome_fault(fmt::format("invalid chrome widget {}: {}", role, inserted.error().message()));
}

// Picks the role kind from the payload: text gives Text, a path gives Icon, and anything else
// stays Plain. Widgets needing another kind or a readable name write the role entry again after
// this returns.
NodeId Builder::insert(const NodeId& parent, std::string_view role, NodeData data) {
  const NodeId id = role_id(role);
  RoleKind kind = RoleKind::Plain;
  if (const Frame* frame = data.get_if<Frame>(); frame != nullptr && frame->auto_layout) {
    // The layout is checked before the role or the node is stored, and the message names the role
    // at fault.
    if (!chrome_layout_is_valid(*frame->auto_layout)) chrome_fault(fmt::format("invalid chrome auto layout: {}", role));
  }
  if (data.get_if<Text>() != nullptr) kind = RoleKind::Text;
  if (data.get_if<domain::Path>() != nullptr) kind = RoleKind::Icon;
  register_role(id, std::string(role), kind);
  insert_node(parent, chrome_node(id, role, std::move(data)), role);
  return id;
}

NodeId Builder::frame(const NodeId& parent, std::string_view role, domain::LayoutDirection direction, float width,
                      float height, float padding) {
  // This frame goes to insert_node directly and so skips the layout check in insert; its padding
  // is the one length of the layout that comes from the caller.
  if (!chrome_length_is_valid(padding)) chrome_fault(fmt::format("invalid chrome auto layout: {}", role));
  Frame payload = Frame::with_size(width, height);
  payload.fill.clear();
  AutoLayout layout;
  layout.direction = direction;
  layout.gap = 8.0F;
  layout.padding = domain::Padding{padding, padding, padding, padding};
  payload.auto_layout = layout;
  Node node = chrome_node(role, NodeData{payload});
  // Height 0 means that the frame takes its height from its children. A column made 248 wide and 0
  // high grows as rows are added.
  if (height == 0.0F) node.sizing.height.mode = domain::SizingMode::Hug;
  const NodeId id = node.id;
  register_role(id, std::string(role), RoleKind::Plain);
  insert_node(parent, std::move(node), role);
  return id;
}

NodeId Builder::text(const NodeId& parent, std::string_view role, float x, float y, float font_size,
                     std::string content, Rgb colour) {
  const NodeId id =
      insert(parent, role, NodeData{Text::styled(chrome_span(std::move(content), "Inter", font_size, colour.rgba()))});
  move_node(scene, id, x, y);
  return id;
}

NodeId Builder::bordered_rect(const NodeId& parent, std::string_view role, std::optional<Rgb> fill, float x, float y,
                              float width, float height, bool bordered) {
  Frame payload = Frame::with_size(width, height);
  // The initial fill is cleared, so passing no colour gives a frame without a fill.
  payload.fill.clear();
  if (fill) payload.fill.push_back(solid_paint(fill->rgba()));
  if (bordered) payload.strokes.push_back(field_border(palette, domain::StrokeAlignment::Center));
  const NodeId id = insert(parent, role, NodeData{payload});
  move_node(scene, id, x, y);
  return id;
}

Frame Builder::field_box(float width) const {
  Frame payload = Frame::with_size(width, 28.0F);
  payload.fill = {palette.solid(Token::Muted)};
  payload.strokes = {field_border(palette, domain::StrokeAlignment::Center)};
  AutoLayout layout;
  // Sides run top, right, bottom, left. In a box 28 high, 6 above and 6 below leave 16 for the
  // content.
  layout.padding = domain::Padding{6.0F, 8.0F, 6.0F, 8.0F};
  payload.auto_layout = layout;
  return payload;
}

NodeId Builder::placed_frame(domain::Scene& scene, Roles& roles, const NodeId& parent, std::string_view role, float x,
                             float y, float width, float height) {
  Frame payload = Frame::with_size(width, height);
  payload.fill.clear();
  const NodeId id = role_id(role);
  roles.insert(id, RoleEntry::named(std::string(role), RoleKind::Plain));
  // The palette has no effect here, because the frame has neither fill nor stroke. The builder
  // serves to reach insert_node and its fault handling.
  Builder builder(scene, roles, Palette::light());
  builder.insert_node(parent, chrome_node(role, NodeData{payload}), role);
  move_node(scene, id, x, y);
  roles.insert(id, RoleEntry::named(std::string(role), RoleKind::Plain));
  return id;
}

// Derives the six paths and ids of a field once per role and reuses them on later calls. The
// reference returned points into the cache, so it must not be used after its entry is gone.
const FieldParts& Builder::field_part_ids(FieldPartCache& cache, std::string_view role) {
  const std::string key(role);
  if (cache.find(key) == cache.end()) {
    FieldParts parts;
    // The order is a contract with input_field, which reads index 3 as the value, 4 as the
    // selection and 5 as the caret. For role "name", index 3 holds "name/value".
    static constexpr std::array<std::string_view, 6> suffixes = {"", "/row", "/label", "/value", "/selection", "/caret"};
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
      std::string path = key + std::string(suffixes[i]);
      parts.parts[i] = {path, role_id(path)};
    }
    cache.emplace(key, std::move(parts));
  }
  const auto found = cache.find(key);
  if (found == cache.end()) chrome_fault("no entry found for key");
  return found->second;
}

NodeId Builder::input_field(const NodeId& parent, const FieldParts& parts, const std::string& value, float width) {
  Frame box = field_box(width);
  // With no auto layout the children are placed by hand. The value goes to 8, 6, the same left and
  // top insets that field_box has as padding.
  box.auto_layout.reset();
  register_role(parts.field(), parts.role(), RoleKind::Plain);
  insert_node(parent, chrome_node(parts.role(), NodeData{box}), parts.role());

  const std::string& value_role = parts.parts[3].first;
  register_role(parts.value(), value_role, RoleKind::Text);
  insert_node(parts.field(),
              chrome_node(value_role, NodeData{Text::styled(chrome_span(value, "JetBrains Mono", 11.5F,
                                                                        palette.rgba(Token::Foreground)))}),
              value_role);
  move_node(scene, parts.value(), 8.0F, 6.0F);

  // Selection and caret are created after the value and start hidden with a width of 1, so showing
  // them later takes a change to an existing node.
  for (std::size_t i : {std::size_t{4}, std::size_t{5}}) {
    Frame part = Frame::with_size(1.0F, 16.0F);
    part.fill = {i == 4 ? palette.solid(Token::Selection, 0.2F) : palette.solid(Token::Foreground)};
    Node node = chrome_node(parts.parts[i].first, NodeData{part});
    node.visible = false;
    register_role(parts.parts[i].second, parts.parts[i].first, RoleKind::FieldPart);
    insert_node(parts.field(), std::move(node), parts.parts[i].first);
  }
  // This replaces the Plain entry registered above, giving the field its kind and the full value
  // as tooltip.
  RoleEntry entry = RoleEntry::named(parts.role(), RoleKind::TextField);
  entry.tooltip = value;
  roles.insert(parts.field(), std::move(entry));
  return parts.field();
}

// ---------------------------------------------------------------------------
// Inspector field widgets

NodeId Builder::labelled_field(const NodeId& parent, std::string_view role, const std::string& label, float width,
                               const std::string& value, bool chevron) {
  // Builds the box, then label and value, then the optional glyph. The two texts must exist before
  // value_beside_label arranges them.
  const std::string path(role);
  Frame box = Frame::with_size(width, 28.0F);
  box.fill = {palette.solid(Token::Card)};
  box.strokes = {field_border(palette, domain::StrokeAlignment::Inside)};
  const NodeId id = insert(parent, role, NodeData{box});
  // The widest the value may be is the width less the side paddings: 9 + 9 = 18, or 9 + 24 = 33
  // with a chevron. A width of 100 with a chevron leaves 67, and a width of 20 is clamped to 0.
  const float most = std::max(width - (chevron ? 33.0F : 18.0F), 0.0F);

  const std::string label_role = path + "/label";
  const NodeId label_id = insert(id, label_role,
                                 NodeData{Text::styled(chrome_span(label, "Inter", 12.0F, palette.rgba(Token::Foreground)))});
  // insert registered the role path as the name; this registers the label text under the same id.
  register_role(label_id, label, RoleKind::Text);

  const std::string value_role = path + "/value";
  Text value_text = Text::styled(chrome_span(value, "JetBrains Mono", 12.0F, palette.rgba(Token::Foreground)));
  const NodeId value_id = insert(id, value_role, NodeData{value_text});
  register_role(value_id, value, RoleKind::Text);
  value_beside_label(id, label_id, value_id, most, chevron ? 24.0F : 9.0F);

  if (chevron) {
    const std::string glyph_role = path + "/glyph";
    domain::Path glyph;
    const std::array<base::Vec2, 3> points = {base::Vec2{0.0F, 0.0F}, base::Vec2{3.0F, 3.0F}, base::Vec2{6.0F, 0.0F}};
    glyph.subpaths = {domain::Subpath::polyline(points, false)};
    glyph.strokes = {domain::Stroke::solid(palette.rgba(Token::MutedForeground), 1.0F)};
    Node node = chrome_node(glyph_role, NodeData{glyph});
    // The glyph is 6 wide and 3 high, so it ends 9 from the right edge and spans 12.5 to 15.5,
    // centred in the height of 28.
    node.transform.translation = base::Vec3{width - 15.0F, 12.5F, 0.0F};
    // The glyph is added after value_beside_label has run, so it has to leave the row's flow by
    // itself.
    node.layout_position = domain::LayoutPosition::Absolute;
    insert_node(id, std::move(node), glyph_role);
    register_role(role_id(glyph_role), "chevron-down", RoleKind::Icon);
  }
  RoleEntry entry = RoleEntry::named(label, RoleKind::Text);
  // The value may be cut with an ellipsis, so the tooltip carries it in full.
  entry.tooltip = value;
  roles.insert(id, std::move(entry));
  return id;
}

void Builder::value_beside_label(const NodeId& field, const NodeId& label, const NodeId& value, float most,
                                 float right) {
  const Node* box = scene.node(field);
  if (box == nullptr) return;
  // The list is copied because the calls below change the scene and the field's own children.
  const std::vector<NodeId> children = box->children;
  AutoLayout layout;
  layout.padding = domain::Padding{6.0F, right, 6.0F, 9.0F};
  layout.gap = 6.0F;
  layout.cross = domain::CrossAlign::Center;
  (void)domain::set_auto_layout(scene, field, layout);
  // Children other than the label and value leave the flow, so the new row layout does not push
  // them around.
  for (const NodeId& child : children) {
    if (child == label || child == value) continue;
    (void)domain::set_layout_position(scene, child, domain::LayoutPosition::Absolute);
  }
  for (const NodeId& id : {label, value}) (void)domain::set_layout_position(scene, id, domain::LayoutPosition::Auto);
  (void)scene.reparent(label, field, 0);
  (void)scene.reparent(value, field, 1);
  (void)scene.edit_node(value, [most](Node& n) {
    Text* text = n.data.get_if<Text>();
    if (text == nullptr) return;
    // A fixed size, right alignment and an ellipsis make a long value end at the right padding
    // instead of running past it.
    text->resize = domain::TextResize::Fixed;
    text->size = base::Vec2{most, 16.0F};
    text->align = domain::TextAlign::Right;
    text->truncate = domain::TextTruncate::Ellipsis;
    n.sizing = text_box_sizing(most, 16.0F);
    // This must follow the line above, which pins both axes. It frees the width to fill between 0
    // and most, while the height stays at 16.
    n.sizing.width = domain::AxisSizing{domain::SizingMode::Fill, 0.0F, most};
  });
}

NodeId Builder::colour_chip(const NodeId& parent, std::string_view role, const domain::Paint& paint, float width,
                            const std::string& caption) {
  const std::string path(role);
  Frame box = Frame::with_size(width, 28.0F);
  box.fill = {palette.solid(Token::Card)};
  box.strokes = {field_border(palette, domain::StrokeAlignment::Inside)};
  const NodeId id = insert(parent, role, NodeData{box});
  register_role(id, "Colour", RoleKind::Button);

  constexpr std::string_view paint_suffix = "/paint";
  // A role "fill/paint" gives "fill/swatch" and "fill/kind"; a role "stroke" gives "stroke/swatch"
  // and "stroke/name".
  const bool trimmed = path.ends_with(paint_suffix);
  const std::string base_path = trimmed ? path.substr(0, path.size() - paint_suffix.size()) : path;

  domain::Paint shown = paint;
  // Works on a copy, so a disabled paint still shows its colour in the swatch and the caller's
  // paint is unchanged.
  std::visit([](auto& kind) { kind.enabled = true; }, shown.kind);
  Frame swatch = Frame::with_size(18.0F, 18.0F);
  swatch.fill = {shown};
  const NodeId swatch_id = insert(id, base_path + "/swatch", NodeData{swatch});
  // An 18-pixel swatch inset by 5 is centred in the height of 28.
  move_node(scene, swatch_id, 5.0F, 5.0F);

  Text caption_text = Text::styled(chrome_span(caption, "Inter", 12.0F, palette.rgba(Token::Foreground)));
  caption_text.resize = domain::TextResize::Fixed;
  // The caption starts at 31 and stops 5 short of the right edge, 36 in total: a width of 120
  // leaves 84.
  caption_text.size = base::Vec2{std::max(width - 36.0F, 0.0F), 16.0F};
  const NodeId caption_id = insert(id, trimmed ? base_path + "/kind" : path + "/name", NodeData{caption_text});
  move_node(scene, caption_id, 31.0F, 6.0F);
  hold_text_box(scene, caption_id, caption_text.size.x, 16.0F);
  return id;
}

NodeId Builder::row_icon_button(const NodeId& parent, std::string_view role, const std::string& name, float x,
                                const std::string& icon, Tri active, IconCache& cache, const Resources& resources) {
  Frame box = Frame::with_size(24.0F, 28.0F);
  box.fill.clear();
  const NodeId id = insert(parent, role, NodeData{box});
  move_node(scene, id, x, 0.0F);
  // Replaces the entry made by insert, which had the path as its name and no active state.
  RoleEntry entry = RoleEntry::named(name, RoleKind::Button);
  entry.active = active;
  roles.insert(id, std::move(entry));

  std::optional<domain::Path> geometry = cache.get(icon, resources);
  // An icon that cannot be found leaves a complete button without a glyph.
  if (!geometry) return id;
  domain::Stroke stroke = domain::Stroke::solid(palette.rgba(Token::MutedForeground), 7.0F / 6.0F);
  geometry->strokes = {stroke};
  const std::string glyph_role = std::string(role) + "/glyph";
  Node node = chrome_node(glyph_role, NodeData{std::move(*geometry)});
  // A 16-unit icon scaled by 0.75 covers 12 pixels, so offsets of 6 and 8 centre it in the 24 by
  // 28 box.
  node.transform.translation = base::Vec3{6.0F, 8.0F, 0.0F};
  node.transform.scale = base::Vec3{0.75F, 0.75F, 1.0F};
  insert_node(id, std::move(node), glyph_role);
  register_role(role_id(glyph_role), icon, RoleKind::Icon);
  return id;
}

void Builder::tool_glyph(const NodeId& button, const std::string& icon, IconCache& cache, const Resources& resources,
                         Rgb colour) {
  const Node* node = scene.node(button);
  if (node == nullptr) return;
  // The name is copied before the inserts below change the scene that holds the node.
  const std::string path = node->name;
  Frame slot = Frame::with_size(16.0F, 16.0F);
  slot.fill.clear();
  // The slot is inserted even when the icon is not found, so the button's content keeps its 16 by
  // 16 size.
  const NodeId slot_id = insert(button, path + "/glyph/slot", NodeData{slot});
  if (std::optional<domain::Path> geometry = cache.get(icon, resources)) {
    domain::Stroke stroke = domain::Stroke::solid(colour.rgba(), 1.1666666F);
    geometry->strokes = {stroke};
    insert(slot_id, path + "/glyph", NodeData{std::move(*geometry)});
  }
  // The button is looked up again because the inserts may have invalidated the earlier pointer.
  const Node* stored = scene.node(button);
  if (stored == nullptr) return;
  if (const Frame* frame = stored->data.get_if<Frame>(); frame != nullptr && frame->auto_layout) {
    // Editing a copy of the stored layout keeps its padding, gap and direction; a button without
    // auto layout is left as it is.
    AutoLayout layout = *frame->auto_layout;
    layout.primary = domain::PrimaryAlign::Center;
    (void)domain::set_auto_layout(scene, button, layout);
  }
}

}  // namespace florn::ui
