/*
 * Turns a section key into nodes under the inspector column. A fixed table resolves the key to a
 * title and a role path; "name" and "prototype" then go to builders of their own, while the others
 * share one skeleton of spacers, header and rows. The builders work from one SectionInputs: nodes
 * and roles go into its builder, actions are appended to its control list, and the selection model
 * is only read. The role path ties it together, since it prefixes the node names of a shared
 * section and also finds the stored open or closed state.
 */
#include "ui/bands/inspector/sections.hpp"

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/widgets/menu.hpp"

namespace florn::ui::inspector {

using domain::Frame;
using domain::LayoutDirection;
using domain::NodeData;

namespace section_detail {

// One row of the section table. The views point at string literals, so they stay valid for the
// whole run.
struct SectionInfo {
  // The canonical key, which build_sections and section_rows compare against.
  std::string_view key;
  // Header text; empty for the two sections that return before a header is built.
  std::string_view title;
  // Prefix for the section's node paths: "inspector/fill" gives "inspector/fill/header",
  // "inspector/fill/content" and so on.
  std::string_view role;
};

// The array size must match the number of rows: a larger one would leave blank entries whose empty
// key could be matched. A new key also needs a branch in section_rows, or its section opens with
// no rows.
constexpr std::array<SectionInfo, 15> kSections = {{
    {"transform", "Position", "inspector/position"},
    {"sizing", "Sizing", "inspector/size"},
    {"constraints", "Constraints", "inspector/constraints"},
    {"shape", "Shape", "inspector/shape"},
    {"auto-layout", "Layout", "inspector/auto-layout"},
    {"text", "Typography", "inspector/text"},
    {"fill", "Fill", "inspector/fill"},
    {"stroke", "Stroke", "inspector/stroke"},
    {"effects", "Effects", "inspector/effects"},
    {"styles", "Styles", "inspector/styles"},
    {"export", "Export", "inspector/export"},
    {"appearance", "Appearance", "inspector/appearance"},
    {"component", "Component", "inspector/component"},
    {"prototype", "", "inspector/prototype"},
    {"name", "", "inspector/name"},
}};

// Also accepts the last part of the role path for the two sections where it differs from the key:
// "size" finds "sizing", whose role is "inspector/size". Callers should go on with the returned
// key, because later comparisons know only the canonical one.
const SectionInfo& info_of(std::string_view key) {
  if (key == "size") key = "sizing";
  if (key == "position") key = "transform";
  for (const SectionInfo& info : kSections) {
    if (info.key == key) return info;
  }
  // There is no entry to refer to here, so this call must not return.
  chrome_fault("internal error: entered unreachable code: unknown inspector section");
}

// The "plus" button of a header. A disabled button is still drawn and keeps its place; a section
// without one gets nullopt from add_button instead.
struct AddButton {
  std::string label;
  bool enabled = false;
  Intent intent;
};

// Builds the button from the current selection; the fill and stroke intents carry the present list
// length.
std::optional<AddButton> add_button(std::string_view key, const SelectionModel& model) {
  const CommonModel& c = model.common;
  if (key == "fill") {
    // An absent list and an empty one both count 0, but only the empty one enables the button:
    // absent gives a disabled AddFill{0}, empty an enabled AddFill{0}. A text selection disables
    // it in either case.
    const std::uint64_t count = c.fills ? c.fills->size() : 0;
    return AddButton{"Add fill", c.fills.has_value() && !model.text, Intent::AddFill{count}};
  }
  if (key == "stroke") {
    const std::uint64_t count = c.strokes ? c.strokes->size() : 0;
    // At most 8 strokes: with 7 the button is enabled and sends AddStroke{7}, with 8 it is
    // disabled.
    return AddButton{"Add stroke", c.strokes.has_value() && count < 8, Intent::AddStroke{count}};
  }
  if (key == "effects") {
    // has_value() has to come first, as it guards the size() call. The sixteenth effect can still
    // be added, a seventeenth cannot.
    return AddButton{"Add effect", c.effects.has_value() && c.effects->size() < 16,
                     Intent::AddEffect{default_drop_shadow()}};
  }
  if (key == "export") return AddButton{"Add export", c.exports.size() < 8, Intent::AddExport{}};
  return std::nullopt;
}

// The switch has no default and ends in std::unreachable, so a new SelectionKind needs its own
// case; falling past the switch is undefined behaviour.
std::string_view kind_icon(const SelectionModel& model) {
  switch (model.kind) {
    case SelectionKind::Frame:
      return "frame";
    case SelectionKind::Text:
      return "type";
    case SelectionKind::Path:
      return "pen-tool";
    case SelectionKind::Image:
      return "image";
    case SelectionKind::Instance:
      return "diamond";
    case SelectionKind::Group:
    case SelectionKind::Other:
      return "group";
  }
  std::unreachable();
}

// With nothing selected the block is a plain label without controls; otherwise it is an editable
// field with a kind icon, plus a caption and detach button for a single instance.
void name_block(const SectionInputs& in) {
  Builder& b = in.builder;
  const SelectionModel& model = in.model;
  const domain::Rgba foreground = b.palette.rgba(Token::Foreground);
  if (model.common.count == 0) {
    const NodeId frame = b.frame(in.column, "inspector/name", LayoutDirection::Vertical, kSectionWidth, 56.0F, 0.0F);
    domain::Node label =
        chrome_node("inspector/name/value",
                    NodeData{domain::Text::styled(chrome_span(model.common.name, "Inter", 13.0F, foreground))});
    // Taken out of the frame's flow so that the translation below sets its place, 20 down in the
    // 56-high frame.
    label.layout_position = domain::LayoutPosition::Absolute;
    label.transform.translation = base::Vec3{0.0F, 20.0F, 0.0F};
    // Registered before the insert, because the node is moved from there and its id should not be
    // read afterwards.
    b.register_role(label.id, model.common.name, RoleKind::Text);
    b.insert_node(frame, std::move(label), "inspector/name/value");
    return;
  }
  FieldPartCache cache;
  const FieldParts& parts = Builder::field_part_ids(cache, "inspector/name");
  const NodeId field = b.input_field(in.column, parts, model.common.name, kSectionWidth);
  (void)domain::set_size(b.scene, field, base::Vec2{kSectionWidth, 56.0F});
  // Strips the field's box so the name reads as plain text; this counts on input_field returning a
  // Frame node.
  edit_chrome(b, field, [](domain::Node& n) {
    Frame* frame = n.data.get_if<Frame>();
    frame->fill.clear();
    frame->strokes.clear();
  });
  move_node(b.scene, parts.value(), 26.0F, 13.0F);
  (void)domain::set_text_spans(b.scene, parts.value(), {chrome_span(model.common.name, "Inter", 13.0F, foreground)});
  // The role entry keeps a fixed name whatever the selection is called; the selection's own name
  // stays as the field's text.
  if (RoleEntry* entry = b.roles.get_mut(field)) entry->name = "Name";
  // The field opens for typing; its commit renames the selection.
  in.controls.push_back({ControlAction{ControlAction::NameField{model.common.name}}, field, true});

  Frame slot = Frame::with_size(13.34F, 13.34F);
  slot.fill.clear();
  const NodeId slot_id = b.insert(field, "inspector/name/kind-slot", NodeData{slot});
  const std::string icon(kind_icon(model));
  // Without geometry for the icon the slot stays empty, and the rest of the block is built as
  // usual.
  if (std::optional<domain::Path> geometry = in.icons.cache.get(icon, in.icons.resources)) {
    geometry->strokes = {domain::Stroke::solid(b.palette.rgba(Token::MutedForeground), 1.0F)};
    domain::Node node = chrome_node("inspector/name/kind", NodeData{std::move(*geometry)});
    // Scales a 16-unit drawing to the slot's side: 16 × 0.83375 = 13.34.
    node.transform.scale = base::Vec3{0.83375F, 0.83375F, 1.0F};
    b.register_role(node.id, icon, RoleKind::Icon);
    b.insert_node(slot_id, std::move(node), "inspector/name/kind");
  }
  // Several selected instances stop here too, so the caption's "1 INSTANCE" holds whenever it is
  // shown.
  if (model.common.count != 1 || model.kind != SelectionKind::Instance) return;
  const NodeId caption = b.insert(
      field, "inspector/name/caption",
      NodeData{domain::Text::styled(
          chrome_span("COMPONENT \u00b7 1 INSTANCE", "Inter", 11.0F, b.palette.rgba(Token::MutedForeground)))});
  move_node(b.scene, caption, 26.0F, 32.0F);
  const NodeId unlink = icon_button(b, in.controls, field, "inspector/name/unlink", "Detach instance", 24.0F, "unlink",
                                    Tri::Unset, false, Intent::DetachInstance{}, in.icons);
  move_node(b.scene, unlink, 232.0F, 10.0F);
}

// Lays out, left to right, the disclosure with its title, the optional add button and the chevron.
void header(const SectionInputs& in, const NodeId& section, const std::string& role, std::string_view key,
            std::string_view title, bool expanded) {
  Builder& b = in.builder;
  const NodeId head = stack(b, section, role + "/header", kSectionWidth, 16.0F, 0.0F, LayoutDirection::Horizontal);
  std::optional<AddButton> add = add_button(key, in.model);
  // build_sections looks up the open state under this same path, so the two strings must change
  // together.
  const std::string disclosure_role = role + "/disclosure";
  // The chevron starts at 236 either way: with a button, 200 + 8 + 24 + 4 fill the same width as
  // the lone disclosure.
  const NodeId disclosure_id = stack(b, head, disclosure_role, add ? 200.0F : 236.0F, 16.0F, 0.0F,
                                     LayoutDirection::Horizontal);
  Label::build(b, disclosure_id, disclosure_role + "/label", Label{std::string(title), false});
  RoleEntry entry = RoleEntry::named(std::string(title), RoleKind::Disclosure);
  entry.open = tri(expanded);
  b.roles.insert(disclosure_id, std::move(entry));
  RowContext context{b, in.controls, head, kSectionWidth};
  // Title and chevron slot send the same toggle; the add button lies between them with its own
  // control, so adding does not fold the section.
  context.add(Intent::ToggleDisclosure{disclosure_id}, disclosure_id);
  if (add) {
    b.frame(head, role + "/plus-space", LayoutDirection::Horizontal, 8.0F, 16.0F, 0.0F);
    icon_button(b, in.controls, head, role + "/add", add->label, 24.0F, "plus", Tri::Unset, add->enabled,
                std::move(add->intent), in.icons);
    b.frame(head, role + "/chevron-space", LayoutDirection::Horizontal, 4.0F, 16.0F, 0.0F);
  }
  const NodeId chevron_slot = b.frame(head, role + "/chevron-slot", LayoutDirection::Horizontal, 12.0F, 16.0F, 0.0F);
  const std::string icon = expanded ? "chevron-down" : "chevron-right";
  if (std::optional<domain::Path> geometry = in.icons.cache.get(icon, in.icons.resources)) {
    // Only the paint is replaced, so the strokes keep their other properties, unlike the kind icon
    // in name_block, whose strokes are set anew.
    for (domain::Stroke& stroke : geometry->strokes) stroke.paints = {b.palette.solid(Token::MutedForeground)};
    const NodeId chevron = b.insert(chevron_slot, role + "/chevron", NodeData{std::move(*geometry)});
    b.register_role(chevron, icon, RoleKind::Icon);
  }
  context.add(Intent::ToggleDisclosure{disclosure_id}, chevron_slot);
}

// Expects a canonical key, and does nothing for one it does not list. Only the position rows
// receive the row plan here.
void section_rows(const SectionInputs& in, RowContext& context, std::string_view key) {
  const SelectionModel& model = in.model;
  if (key == "transform") return position_rows(context, model, in.icons, in.rows);
  if (key == "sizing") return sizing_rows(context, model);
  if (key == "constraints") return constraints_rows(context, model);
  if (key == "shape") return shape_rows(context, model);
  if (key == "auto-layout") return auto_layout_rows(context, model);
  if (key == "text") return text_rows(context, model);
  if (key == "fill") return fill_rows(context, model, in.icons);
  if (key == "stroke") return stroke_rows(context, model, in.icons);
  if (key == "effects") return effect_rows(context, model, in.disclosures, in.icons);
  if (key == "styles") return style_rows(context, model);
  if (key == "export") return export_rows(context, model);
  if (key == "appearance") return appearance_rows(context, model);
  if (key == "component") return component_section(context, model, in.offsets, in.icons);
}

}  // namespace section_detail

using namespace section_detail;

std::string section_role(std::string_view key) { return std::string(info_of(key).role); }

// Only a stored false collapses a section; the end() test must come first, as it guards the
// dereference.
bool is_expanded(const DisclosureMap& disclosures, std::string_view disclosure_role) {
  const auto found = disclosures.find(role_id(disclosure_role));
  return found == disclosures.end() || found->second;
}

void build_sections(const SectionInputs& in, std::string_view key) {
  const SectionInfo& info = info_of(key);
  Builder& b = in.builder;
  // Done before any branch, so it applies to every key; spacing in the column then comes from
  // explicit spacer frames, not from a gap.
  edit_layout(b, in.column, [](domain::AutoLayout& layout) {
    layout.gap = 0.0F;
    layout.padding.top = 0.0F;
  });
  if (info.key == "name") return name_block(in);
  if (info.key == "prototype") {
    RowContext context{b, in.controls, in.column, kSectionWidth};
    prototype_section(context, in.model, in.disclosures, in.icons);
    return;
  }
  const std::string role(info.role);
  const NodeId section = stack(b, in.column, role, kSectionWidth, 0.0F, 0.0F, LayoutDirection::Vertical);
  // Placed ahead of the expanded check, so the align buttons stay visible when the section is
  // collapsed.
  if (info.key == "transform") alignment_row(b, in.controls, section, in.model, in.icons, in.rows);
  stack(b, section, role + "/section-space", kSectionWidth, 1.0F, 0.0F, LayoutDirection::Horizontal);
  const bool expanded = is_expanded(in.disclosures, role + "/disclosure");
  // Fixed heights add up to 1 + 9 + 16 + 18 = 44 when collapsed and 1 + 33 + 16 + 10 + 16 = 76
  // plus the rows when expanded; "transform" adds its alignment row to both.
  b.frame(section, role + "/header-space", LayoutDirection::Vertical, kSectionWidth, expanded ? 33.0F : 9.0F, 0.0F);
  header(in, section, role, info.key, info.title, expanded);
  if (!expanded) {
    b.frame(section, role + "/bottom-space", LayoutDirection::Vertical, kSectionWidth, 18.0F, 0.0F);
    return;
  }
  b.frame(section, role + "/control-space", LayoutDirection::Vertical, kSectionWidth, 10.0F, 0.0F);
  const NodeId content = b.frame(section, role + "/content", LayoutDirection::Vertical, kSectionWidth, 0.0F, 0.0F);
  // A context of its own on the content frame, so rows land there and not in the header.
  RowContext context{b, in.controls, content, kSectionWidth};
  section_rows(in, context, info.key);
  b.frame(section, role + "/bottom-space", LayoutDirection::Vertical, kSectionWidth, 16.0F, 0.0F);
}

}  // namespace florn::ui::inspector
