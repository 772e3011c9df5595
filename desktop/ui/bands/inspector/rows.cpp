/*
 * Builds the inspector's fields, buttons and segmented controls as scene nodes, and records for
 * them a role entry and the control that runs when they are used. Row builders place their nodes
 * under the context's parent at the context's width. Node ids are derived from role strings, so
 * later steps find a field's parts by adding "/value", "/label" or "/glyph" to its role. Rows that
 * take the model build nothing for an omitted key and show a mixed value in a form of its own. For
 * number fields that marking edits nodes and controls already made, so it must come after the
 * field.
 */
#include "ui/bands/inspector/rows.hpp"

#include <algorithm>
#include <cmath>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/widgets/field_intents.hpp"
#include "ui/widgets/menu.hpp"

namespace florn::ui::inspector {

using domain::Frame;
using domain::LayoutDirection;
using domain::NodeData;
using domain::Text;

namespace row_detail {

constexpr std::string_view kDash = "\u2014";

std::string role_of(std::string_view key) { return fmt::format("inspector/{}", key); }

// Keys whose option labels and value are shown as given.
bool shown_as_given(std::string_view key) {
  // Matches options that are names rather than keywords, so display_label must not touch them. For
  // "prototype/0/target" a frame called "home" stays "home" instead of becoming "Home".
  return key.starts_with("styles/") || key == "export/destination" || key == "component/swap" ||
         key.ends_with("/target");
}

domain::Stroke border_stroke(const Palette& palette, Token over) {
  domain::Stroke stroke = domain::Stroke::solid(palette.blend(over, Token::Card).rgba(), 1.0F);
  stroke.miter_limit = 4.0F;
  return stroke;
}

}  // namespace row_detail

using namespace row_detail;

// Leaves the mixed and none flags at their defaults; number_row and paired_number_row fill in what
// they need from the model and the value.
NumberProperty numeric(std::uint8_t kind, std::uint8_t second, std::uint64_t w0, std::uint64_t w1, std::uint64_t w2) {
  NumberProperty property;
  property.kind = NumberProperty::Kind::Field;
  property.field = NumericField{kind, second, {w0, w1, w2}};
  return property;
}

std::string short_float(float value) { return base::display_f32(value); }

// ---------------------------------------------------------------------------
// Scene helpers

void edit_chrome(Builder& builder, const NodeId& node, const std::function<void(domain::Node&)>& change) {
  (void)builder.scene.edit_node(node, [&change](domain::Node& n) { change(n); });
}

// Works on a copy and writes it back only if the change made a difference, so asking for a gap
// that is already set causes no scene edit. A node that is not a frame, or has no auto layout, is
// left alone.
void edit_layout(Builder& builder, const NodeId& node, const std::function<void(domain::AutoLayout&)>& change) {
  const Frame* frame = payload_of<Frame>(builder.scene, node);
  if (frame == nullptr || !frame->auto_layout) return;
  domain::AutoLayout layout = *frame->auto_layout;
  change(layout);
  if (layout == *frame->auto_layout) return;
  (void)domain::set_auto_layout(builder.scene, node, layout);
}

// Keeps the look of the first span and folds the whole text into that one span. A text without
// spans gets the default 12-point style. The span is copied out before the scene is changed.
void replace_text(Builder& builder, const NodeId& node, std::string text) {
  const Text* payload = payload_of<Text>(builder.scene, node);
  if (payload == nullptr) return;
  domain::TextSpan span = payload->spans.empty() ? chrome_span("", "Inter", 12.0F, builder.palette.rgba(Token::Foreground))
                                                 : payload->spans.front();
  span.text = std::move(text);
  (void)domain::set_text_spans(builder.scene, node, {std::move(span)});
}

// Unlike replace_text, this discards the present style and sets the monospaced one.
void set_mono_text(Builder& builder, const NodeId& node, std::string text) {
  if (payload_of<Text>(builder.scene, node) == nullptr) return;
  (void)domain::set_text_spans(builder.scene, node,
                               {chrome_span(std::move(text), "JetBrains Mono", 12.0F,
                                            builder.palette.rgba(Token::Foreground))});
}

// Takes away what the node does, not the node itself: it stays in the scene and keeps its role
// entry.
void drop_controls(InspectorControls& controls, const NodeId& node) {
  std::erase_if(controls, [&node](const InspectorControl& c) { return c.node == node; });
}

// ---------------------------------------------------------------------------
// Small widgets

NodeId stack(Builder& builder, const NodeId& parent, std::string_view role, float width, float height, float gap,
             LayoutDirection direction) {
  if (!chrome_length_is_valid(gap)) chrome_fault(fmt::format("invalid chrome auto layout: {}", role));
  Frame payload = Frame::with_size(width, height);
  payload.fill.clear();
  domain::AutoLayout layout;
  layout.direction = direction;
  layout.gap = gap;
  payload.auto_layout = layout;
  domain::Node node = chrome_node(role, NodeData{payload});
  // A height of zero asks for a stack that grows with its content; the fixed height would
  // otherwise leave it at nothing.
  if (height == 0.0F) node.sizing.height.mode = domain::SizingMode::Hug;
  builder.register_role(node.id, std::string(role), RoleKind::Plain);
  const NodeId id = node.id;
  builder.insert_node(parent, std::move(node), role);
  return id;
}

// A disabled button is still drawn, but no control is pushed for it, so its intent is dropped. Its
// tooltip reads "Disabled" and its glyph is drawn at half strength. Tri::Off and Tri::Unset look
// alike here; the role entry keeps them apart.
NodeId icon_button(Builder& builder, InspectorControls& controls, const NodeId& parent, std::string_view role,
                   const std::string& label, float width, const std::string& icon, Tri active, bool enabled,
                   Intent intent, Icons icons) {
  Frame box = Frame::with_size(width, 28.0F);
  box.fill.clear();
  if (active == Tri::On) box.fill.push_back(builder.palette.solid(Token::Accent));
  const NodeId id = builder.insert(parent, role, NodeData{box});
  if (enabled) controls.push_back({ControlAction{ControlAction::UseIntent{std::move(intent)}}, id, true});
  RoleEntry entry = RoleEntry::named(label, RoleKind::Button);
  if (!enabled) entry.tooltip = "Disabled";
  entry.disabled = !enabled;
  entry.active = active;
  builder.roles.insert(id, std::move(entry));

  const std::string path(role);
  const NodeId slot = builder.frame(id, path + "/slot", LayoutDirection::Horizontal, 16.0F, 16.0F, 0.0F);
  std::optional<domain::Path> geometry = icons.cache.get(icon, icons.resources);
  // An icon without geometry leaves an empty slot. The button works all the same, as its control
  // and role entry are already in place.
  if (!geometry) return id;
  const Token colour = active == Tri::On ? Token::Foreground : Token::MutedForeground;
  domain::Stroke stroke = domain::Stroke::solid(builder.palette.rgba(colour, enabled ? 1.0F : 0.5F), 7.0F / 6.0F);
  stroke.miter_limit = 4.0F;
  geometry->strokes = {stroke};
  const NodeId glyph = builder.insert(slot, path + "/glyph", NodeData{std::move(*geometry)});
  builder.register_role(glyph, icon, RoleKind::Icon);
  return id;
}

// The tooltip is worked out from the intent, which must therefore be read before it is moved into
// the control. Constraints 2 and 0 give "Constraint: center / start"; a number outside the name
// tables keeps the role as the tooltip.
NodeId picker_cell(Builder& builder, InspectorControls& controls, const NodeId& parent, std::string_view role,
                   bool selected, float side, float dot, bool enabled, Intent intent) {
  Frame cell = Frame::with_size(side, side);
  cell.fill.clear();
  const NodeId id = builder.insert(parent, role, NodeData{cell});

  static constexpr std::array<std::string_view, 5> kConstraintNames = {"start", "end", "center", "stretch", "scale"};
  static constexpr std::array<std::string_view, 4> kCrossNames = {"start", "center", "end", "stretch"};
  std::string tooltip(role);
  if (const auto* c = intent.get_if<Intent::SetConstraints>()) {
    if (c->horizontal < 5 && c->vertical < 5) {
      tooltip = fmt::format("Constraint: {} / {}", kConstraintNames[c->horizontal], kConstraintNames[c->vertical]);
    }
  } else if (const auto* a = intent.get_if<Intent::SetAutoLayout>(); a != nullptr && a->selector == 8 && a->data < 4) {
    tooltip = fmt::format("Align {}", kCrossNames[a->data]);
  }
  if (enabled) {
    controls.push_back({ControlAction{ControlAction::UseIntent{std::move(intent)}}, id, true});
  }
  RoleEntry entry = RoleEntry::named(tooltip, RoleKind::Button);
  if (!enabled) entry.tooltip = "Disabled";
  entry.disabled = !enabled;
  entry.active = tri(selected);
  builder.roles.insert(id, std::move(entry));

  Frame circle = Frame::with_size(dot, dot);
  circle.corner_radius = domain::CornerRadius{dot / 2.0F, dot / 2.0F, dot / 2.0F, dot / 2.0F};
  const float alpha = selected || !enabled ? 1.0F : 0.5F;
  circle.fill = {builder.palette.solid(selected ? Token::Foreground : Token::MutedForeground, alpha)};
  const NodeId dot_id = builder.insert(id, std::string(role) + "/dot", NodeData{circle});
  // Centres the dot: with a side of 20 and a dot of 4 it is moved by 8 both ways.
  move_node(builder.scene, dot_id, (side - dot) / 2.0F, (side - dot) / 2.0F);
  return id;
}

// Turns a camel-case key into words: "spaceBetween" keeps its first letter as "S", then the
// capital B becomes a space and "b", which gives "Space between". Text that already starts with a
// capital comes back unchanged, so a second pass over a finished label does no harm. Decoding by
// character keeps multi-byte text whole.
std::string display_label(std::string_view key) {
  if (key.empty()) return {};
  const base::DecodedChar first = base::decode_at(key, 0);
  if (base::is_upper_case(first.value)) return std::string(key);
  if (key == "fill") return "Fill container";
  if (key == "color") return "Colour";
  if (key == "hug") return "Hug contents";
  std::string out = base::to_upper(key.substr(0, first.length));
  for (std::size_t at = first.length; at < key.size();) {
    const base::DecodedChar c = base::decode_at(key, at);
    const std::string_view piece = key.substr(at, c.length);
    if (base::is_upper_case(c.value)) {
      out += ' ';
      out += base::to_lower(piece);
    } else {
      out += piece;
    }
    at += c.length;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Row builders

void choice_row(RowContext& context, const SelectionModel& model, std::string_view key, const std::string& label,
                const std::string& value, std::vector<ChoiceOption> options) {
  if (model.is_omitted(key)) return;
  const bool as_given = shown_as_given(key);
  std::string shown;
  if (model.is_mixed(key)) {
    shown = "Mixed";
  } else if (key.starts_with("size/") && key.ends_with("/mode")) {
    // The field shows the short words for a size mode, whereas the menu's options still pass
    // through display_label: "hug" reads "Hug" in the field and "Hug contents" in the menu. Any
    // other value reads "Fixed".
    shown = value == "hug" ? "Hug" : value == "fill" ? "Fill" : "Fixed";
  } else {
    shown = as_given ? value : display_label(value);
  }
  Builder& b = context.builder;
  const NodeId field = b.labelled_field(context.parent, role_of(key), label, context.width, shown, true);
  RoleEntry entry = RoleEntry::named(label, RoleKind::Popup);
  entry.tooltip = shown;
  entry.open = Tri::Off;
  b.roles.insert(field, std::move(entry));
  // Without options the field still shows its value, but no control is added and no menu can open.
  if (options.empty()) return;
  if (!as_given) {
    for (ChoiceOption& option : options) option.label = display_label(option.label);
  }
  context.add(Intent::OpenChoiceMenu{std::move(options), field}, field);
}

void display_choice_row(RowContext& context, const SelectionModel& model, std::string_view key,
                        const std::string& label, const std::string& value, std::vector<ChoiceOption> options) {
  choice_row(context, model, key, label, value, std::move(options));
  // choice_row built no field for an omitted key, so there is no value text to restyle.
  if (model.is_omitted(key)) return;
  set_mono_text(context.builder, role_id(fmt::format("inspector/{}/value", key)),
                model.is_mixed(key) ? std::string("Mixed") : display_label(value));
}

// Fits the label and value into a field of the given width. The value's room is the width less 9
// at each end, or less 9 and 24 when there is a glyph: at 116 that leaves 98 or 83. A field
// lacking its value text or its label gets no new placing for them.
void fit_field(Builder& builder, std::string_view role, float width) {
  const std::string path(role);
  const NodeId glyph = role_id(path + "/glyph");
  const bool has_glyph = builder.scene.node(glyph) != nullptr;
  const float inset = has_glyph ? 33.0F : 18.0F;
  if (has_glyph) {
    edit_chrome(builder, glyph, [width](domain::Node& n) {
      n.transform.translation = base::Vec3{width - 15.0F, 12.5F, 0.0F};
    });
  }
  const NodeId value = role_id(path + "/value");
  const NodeId label = role_id(path + "/label");
  if (payload_of<Text>(builder.scene, value) == nullptr || builder.scene.node(label) == nullptr) return;
  builder.value_beside_label(role_id(path), label, value, std::max(width - inset, 0.0F), has_glyph ? 24.0F : 9.0F);
}

// The order matters: input_field makes the value text, set_mono_text restyles it, and the label is
// added next, because fit_field does nothing until both exist. The control carries the value it
// was built with.
void text_input_row(RowContext& context, std::string_view role, const std::string& label, const std::string& value,
                    std::uint8_t text_kind, std::uint64_t target) {
  Builder& b = context.builder;
  FieldPartCache cache;
  const FieldParts& parts = Builder::field_part_ids(cache, role);
  const NodeId field = b.input_field(context.parent, parts, value, context.width);
  edit_chrome(b, field, [&b](domain::Node& n) {
    Frame* frame = n.data.get_if<Frame>();
    frame->fill = {b.palette.solid(Token::Card)};
    frame->strokes = {border_stroke(b.palette, Token::Input)};
  });
  set_mono_text(b, parts.value(), value);
  (void)Label::build(b, field, std::string(role) + "/label", Label{label, false});
  fit_field(b, role, context.width);
  if (RoleEntry* entry = b.roles.get_mut(field)) entry->tooltip = value;
  context.controls.push_back(
      {ControlAction{ControlAction::EditText{TextProperty{text_kind, target}, 0, value}}, field, true});
}

// A disabled button is marked as such and gets no control, so its intent is dropped.
void button_row(RowContext& context, std::string_view role, const std::string& label, Intent intent, bool enabled) {
  const NodeId id = Button::build(context.builder, context.parent, role, label, context.width);
  if (!enabled) {
    context.builder.disabled(id);
    return;
  }
  context.add(std::move(intent), id);
}

void number_row(RowContext& context, const SelectionModel& model, std::string_view key, const std::string& label,
                NumberProperty property, float value) {
  if (model.is_omitted(key)) return;
  const bool mixed = model.is_mixed(key);
  // The property has to carry the flag before number_field runs, since the shown text and both
  // controls are made from it. mark_mixed then corrects the finished field.
  if (property.kind == NumberProperty::Kind::Field) property.mixed = mixed;
  const std::string role = role_of(key);
  number_field(context, role, label, property, value);
  if (mixed) mark_mixed(context.builder, context.controls, role);
}

// Lays the specs out two to a row, so three specs give a full row and a second one with a single
// field. An omitted spec is skipped without closing up the pairs: its neighbour keeps its row and
// its half width, which is (248 - 16) / 2 = 116 at a width of 248.
void paired_number_row(RowContext& context, const SelectionModel& model, std::string_view key,
                       const std::vector<FieldSpec>& specs) {
  const NodeId parent = context.parent;
  const float width = context.width;
  Builder& b = context.builder;
  for (std::size_t n = 0; n * 2 < specs.size(); ++n) {
    const NodeId row = b.frame(parent, fmt::format("inspector/{}/row/{}", key, n), LayoutDirection::Horizontal,
                               width, 0.0F, 0.0F);
    edit_layout(b, row, [](domain::AutoLayout& layout) { layout.gap = 16.0F; });
    for (std::size_t i = n * 2; i < std::min(specs.size(), n * 2 + 2); ++i) {
      const FieldSpec& spec = specs[i];
      if (model.is_omitted(spec.key)) continue;
      const float slot_width = (width - 16.0F) * 0.5F;
      context.parent = b.frame(row, fmt::format("inspector/{}/slot", spec.key), LayoutDirection::Vertical,
                               slot_width, 0.0F, 0.0F);
      context.width = slot_width;
      NumberProperty property = spec.property;
      const bool mixed = model.is_mixed(spec.key);
      if (property.kind == NumberProperty::Kind::Field) {
        property.mixed = mixed;
        // A missing value is passed on as 0 below, so this flag is what tells it apart from a real
        // zero.
        property.none = !spec.value.has_value();
      }
      const std::string role = role_of(spec.key);
      number_field(context, role, spec.label, property, spec.value.value_or(0.0F));
      if (mixed) mark_mixed(b, context.controls, role);
      context.parent = parent;
      context.width = width;
    }
  }
}

// Moves two finished fields into one new row: 116 + 16 + 116 makes 248. Both must exist under the
// same parent, otherwise nothing is changed. The roles passed in are full ones, as they are turned
// into ids directly.
void pair_fields(RowContext& context, std::string_view row_role, std::string_view first, std::string_view second) {
  Builder& b = context.builder;
  const NodeId a = role_id(first);
  const NodeId c = role_id(second);
  const domain::Node* node_a = b.scene.node(a);
  const domain::Node* node_c = b.scene.node(c);
  if (node_a == nullptr || node_c == nullptr || !node_a->parent || !node_c->parent) return;
  if (*node_a->parent != *node_c->parent) return;
  const NodeId parent = *node_a->parent;
  const domain::Node* parent_node = b.scene.node(parent);
  // The first field's position is noted before the moves change the list of children. With the
  // fields at 3 and 4, the row ends up at 3, where the first one stood.
  const auto at = static_cast<std::uint64_t>(
      std::find(parent_node->children.begin(), parent_node->children.end(), a) - parent_node->children.begin());

  const NodeId row = stack(b, context.parent, row_role, context.width, 28.0F, 16.0F, LayoutDirection::Horizontal);
  for (const auto& [id, role] : {std::pair{a, first}, std::pair{c, second}}) {
    (void)domain::set_size(b.scene, id, base::Vec2{116.0F, 28.0F});
    (void)b.scene.reparent(id, row, UINT64_MAX);
    const RoleEntry* entry = b.roles.get(id);
    // A popup field keeps its inner layout; the others have label and value fitted anew to 116.
    if (entry == nullptr || entry->kind != RoleKind::Popup) fit_field(b, role, 116.0F);
  }
  (void)b.scene.reparent(row, parent, at);
}

// Expects a field that number_field has already built. It puts a dash in the value and the
// tooltip, removes dragging and keeps typing, with the property flagged as mixed.
void mark_mixed(Builder& builder, InspectorControls& controls, std::string_view role) {
  const std::string path(role);
  const NodeId field = role_id(path);
  replace_text(builder, role_id(path + "/value"), std::string(kDash));
  if (RoleEntry* entry = builder.roles.get_mut(field)) entry->tooltip = std::string(kDash);
  // The scrub control sits on the label node, so comparing its node with the field would miss it;
  // the field id it carries is compared instead.
  std::erase_if(controls, [&field](const InspectorControl& c) {
    const auto* scrub = std::get_if<ControlAction::ScrubNumber>(&c.action.kind);
    return scrub != nullptr && scrub->field == field;
  });
  for (InspectorControl& control : controls) {
    auto* type = std::get_if<ControlAction::TypeNumber>(&control.action.kind);
    if (type == nullptr || control.node != field) continue;
    if (type->property.kind == NumberProperty::Kind::Field) type->property.mixed = true;
  }
}

std::size_t segmented_control(RowContext& context, std::string_view role, const std::string& label,
                              const std::vector<SegmentOption>& options, bool has_selection, std::size_t selected) {
  Builder& b = context.builder;
  const float width = context.width;
  const NodeId control = b.frame(context.parent, role, LayoutDirection::Horizontal, width, 28.0F, 2.0F);
  edit_layout(b, control, [](domain::AutoLayout& layout) { layout.gap = 2.0F; });
  edit_chrome(b, control, [&b](domain::Node& n) {
    Frame* frame = n.data.get_if<Frame>();
    frame->fill = {b.palette.solid(Token::Muted)};
    frame->strokes = {border_stroke(b.palette, Token::Border)};
  });
  // A selected index past the options counts as no selection: no tab is lit and the tooltip reads
  // "Mixed".
  const bool chosen = has_selection && selected < options.size();
  RoleEntry entry = RoleEntry::named(label, RoleKind::TabList);
  entry.tooltip = chosen ? options[selected].label : std::string("Mixed");
  b.roles.insert(control, std::move(entry));

  const auto n = static_cast<float>(options.size());
  // Takes off 2 at each end and a gap of 2 between tabs, then shares out the rest. At width 248
  // with three options this is (248 - 4 - 4) / 3 = 80. Without options it avoids a division by
  // zero.
  const float segment = options.empty() ? 0.0F : (width - 4.0F - (2.0F * n - 2.0F)) / n;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const bool on = chosen && i == selected;
    const std::string path = fmt::format("{}/tab/{}", role, i);
    Frame tab = Frame::with_size(segment, 24.0F);
    tab.fill.clear();
    if (on) tab.fill.push_back(b.palette.solid(Token::Card));
    const NodeId tab_id = b.insert(control, path, NodeData{tab});
    b.insert(tab_id, path + "/label",
             NodeData{Text::styled(chrome_span(options[i].label, "Inter", 11.0F, b.palette.rgba(Token::Foreground)))});
    RoleEntry tab_entry = RoleEntry::named(options[i].label, RoleKind::TabButton);
    tab_entry.active = tri(on);
    b.roles.insert(tab_id, std::move(tab_entry));
    context.add(options[i].intent.clone(), tab_id);
  }
  return options.size();
}

// ---------------------------------------------------------------------------
// Number fields and the mask row

void number_field(RowContext& context, std::string_view role, const std::string& label,
                  const NumberProperty& property, float value) {
  Builder& b = context.builder;
  const std::string path(role);
  const float width = context.width;
  // The inside leaves 9 at each end. A width that is not finite, under 18 or far too large is
  // reported before any node of the field is made.
  const float inner = width - 18.0F;
  if (!std::isfinite(inner) || inner < 0.0F || inner > 100000.0F) {
    chrome_fault(fmt::format("invalid chrome sizing: {}/value", path));
  }
  const std::string shown = field_intents::display(property, value);

  Frame box = Frame::with_size(width, 28.0F);
  box.fill = {b.palette.solid(Token::Card)};
  box.strokes = {border_stroke(b.palette, Token::Input)};
  const NodeId id = b.insert(context.parent, role, NodeData{box});

  Text value_text = Text::styled(chrome_span(shown, "JetBrains Mono", 12.0F, b.palette.rgba(Token::Foreground)));
  const NodeId value_id = b.insert(id, path + "/value", NodeData{value_text});

  // Selection and caret are made hidden and 1 wide, under fixed roles by which they can be found
  // later.
  for (const bool selection : {true, false}) {
    Frame part = Frame::with_size(1.0F, 16.0F);
    part.fill = {selection ? b.palette.solid(Token::Selection, 0.2F) : b.palette.solid(Token::Foreground)};
    const std::string part_role = path + (selection ? "/selection" : "/caret");
    domain::Node node = chrome_node(part_role, NodeData{part});
    node.visible = false;
    b.register_role(node.id, part_role, RoleKind::FieldPart);
    b.insert_node(id, std::move(node), part_role);
  }

  domain::Node label_node = chrome_node(
      path + "/label", NodeData{Text::styled(chrome_span(label, "Inter", 12.0F, b.palette.rgba(Token::Foreground)))});
  const NodeId label_id = label_node.id;
  b.insert_node(id, std::move(label_node), path + "/label");
  b.register_role(label_id, label, RoleKind::Text);
  // Placing the two side by side needs both texts in the scene, so this follows the label's
  // insertion.
  b.value_beside_label(id, label_id, value_id, inner, 9.0F);

  RoleEntry entry = RoleEntry::named(label, RoleKind::NumberField);
  entry.tooltip = shown;
  b.roles.insert(id, std::move(entry));
  // Typing belongs to the box and dragging to its label. The scrub control names the box as its
  // field, and mark_mixed relies on that to find it.
  context.controls.push_back({ControlAction{ControlAction::TypeNumber{property, value}}, id, true});
  context.controls.push_back({ControlAction{ControlAction::ScrubNumber{property, id, value}}, label_id, false});
}

// Mixed values are shown in two ways. Kinds 1, 2 and 5 keep their number, typing and dragging, and
// the label carries the sign: "W" becomes "W" with a dash after it. For these kinds the property
// is not flagged as mixed. Other kinds go through mark_mixed, which puts the dash in place of the
// number.
void number_field_row(RowContext& context, const SelectionModel& model, std::string_view key,
                      const std::string& label, float value, const NumericField& field) {
  if (model.is_omitted(key)) return;
  const bool mixed = model.is_mixed(key);
  const bool box_field = field.kind == 1 || field.kind == 2 || field.kind == 5;
  NumberProperty property;
  property.kind = NumberProperty::Kind::Field;
  property.mixed = mixed && !box_field;
  property.field = field;
  const std::string role = role_of(key);
  number_field(context, role, label, property, value);
  if (!mixed) return;
  if (!box_field) {
    mark_mixed(context.builder, context.controls, role);
    return;
  }
  const NodeId label_id = role_id(role + "/label");
  replace_text(context.builder, label_id, fmt::format("{} {}", label, kDash));
  if (RoleEntry* entry = context.builder.roles.get_mut(label_id)) entry->tooltip = "Mixed";
}

// The whole field acts as the button and shows its state both as text and in the role entry. The
// caller supplies the intent, so it decides what a click does in either state.
void mask_row(RowContext& context, bool on, Intent intent) {
  Builder& b = context.builder;
  const NodeId field =
      b.labelled_field(context.parent, "inspector/appearance/mask", "Mask", context.width, on ? "On" : "Off", false);
  RoleEntry entry = RoleEntry::named("Mask", RoleKind::Button);
  entry.active = tri(on);
  b.roles.insert(field, std::move(entry));
  context.add(std::move(intent), field);
}

}  // namespace florn::ui::inspector
