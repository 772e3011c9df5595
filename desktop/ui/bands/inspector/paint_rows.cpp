// The rows of the "Fill", "Stroke", "Effects", "Styles" and "Export"
// sections: paint stacks, stroke details, effect rows, style choices and
// export settings.

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"
#include "domain/scene/layout_setters.hpp"
#include "ui/bands/inspector/sections.hpp"
#include "ui/widgets/menu.hpp"
#include "ui/widgets/paint_row.hpp"

namespace florn::ui::inspector {

using domain::LayoutDirection;
using domain::NodeData;

namespace paint_detail {

// Indexed by the numeric value of the setting's format, and the menu sends the same index back, so
// the order has to follow the enum.
constexpr std::array<std::string_view, 4> kFormats = {"PNG", "JPEG", "WEBP", "PDF"};
// Alignment, cap and join names are likewise looked up by enum value. The strokes code also relies
// on "center" being entry 1.
constexpr std::array<std::string_view, 3> kAlignments = {"inside", "center", "outside"};
constexpr std::array<std::string_view, 3> kCaps = {"butt", "round", "square"};
constexpr std::array<std::string_view, 3> kJoins = {"miter", "round", "bevel"};
// In the order of the alternatives in the effect variant, because rows index this table with
// kind.index().
constexpr std::array<std::string_view, 4> kEffectNames = {"Drop shadow", "Inner shadow", "Layer blur",
                                                          "Background blur"};

// Effect row actions besides the number parameters.
constexpr std::uint32_t kReplaceEffect = 0;
// Sent with the wanted state as its value, 1 to enable and 0 to disable, rather than as a blind
// flip.
constexpr std::uint32_t kToggleEffect = 1;
constexpr std::uint32_t kRemoveEffect = 2;
constexpr std::uint32_t kEffectColour = 3;
// Stroke edits besides width (11) and dash offset (16).
constexpr std::uint8_t kStrokeAlignment = 12;
constexpr std::uint8_t kStrokeCap = 13;
constexpr std::uint8_t kStrokeJoin = 14;

// 100 × the paint's first alpha; 100 for images and empty gradients.
float paint_alpha(const domain::Paint& paint) {
  if (const auto* solid = std::get_if<domain::Paint::Solid>(&paint.kind)) return solid->color.alpha * 100.0F;
  // The test for stops guards front(); a gradient without any falls through to the 100 at the end.
  if (const auto* g = std::get_if<domain::Paint::Gradient>(&paint.kind); g != nullptr && !g->gradient.stops.empty()) {
    return g->gradient.stops.front().color.alpha * 100.0F;
  }
  if (const auto* m = std::get_if<domain::Paint::MeshGradient>(&paint.kind); m != nullptr && !m->points.empty()) {
    return m->points.front().color.alpha * 100.0F;
  }
  return 100.0F;
}

// True for paints that have no alpha to edit, which are the ones paint_alpha reports as a plain
// 100. The two functions have to agree, or a row would offer an opacity field with nothing behind
// it.
bool opacity_fixed(const domain::Paint& paint) {
  // Matched by position in the variant, so reordering the paint kinds would silently change which
  // one this catches.
  if (paint.kind.index() == 3) return true;
  if (const auto* g = std::get_if<domain::Paint::Gradient>(&paint.kind)) return g->gradient.stops.empty();
  if (const auto* m = std::get_if<domain::Paint::MeshGradient>(&paint.kind)) return m->points.empty();
  return false;
}

// Takes the same numbering as kEffectNames; any kind above 2 ends up as a background blur.
domain::Effect default_effect(std::size_t kind) {
  if (kind == 0) return default_drop_shadow();
  if (kind == 1) {
    // The inner shadow takes its geometry and colour from the default drop shadow, so the two
    // defaults cannot drift apart.
    const domain::Effect shadow = default_drop_shadow();
    const auto& drop = std::get<domain::Effect::DropShadow>(shadow.kind);
    return domain::Effect{domain::Effect::InnerShadow{drop.offset, drop.blur, drop.spread, drop.color, true}};
  }
  if (kind == 2) return domain::Effect{domain::Effect::LayerBlur{4.0F, true}};
  return domain::Effect{domain::Effect::BackgroundBlur{4.0F, true}};
}

// A value beyond the table gives a dash instead of reading past its end: with three names, 2 picks
// the last and 3 gives the dash.
std::string pick_name(std::span<const std::string_view> names, std::uint8_t value) {
  return value < names.size() ? std::string(names[value]) : std::string("\u2014");
}

}  // namespace paint_detail

using namespace paint_detail;

std::string colour_hex(const domain::Rgba& colour) {
  // The paint row's caption gives the six digits of an opaque solid colour.
  return PaintRow{{0, 0}, std::nullopt, solid_paint(colour), 0}.caption();
}

std::string colour_caption(const domain::Rgba& colour) {
  // Rounds to whole percents, so an alpha of 0.456 becomes 46. A tiny negative alpha rounds to -0,
  // which compares equal to 0 and is swapped for a plain 0 on the next line, keeping a minus sign
  // out of the caption.
  const float percent = std::round(colour.alpha * 100.0F);
  return fmt::format("{} \u00b7 {}%", colour_hex(colour), short_float(percent == 0.0F ? 0.0F : percent));
}

// ---------------------------------------------------------------------------
// Export

namespace {

// The status line says all of what the last export answered (a refusal
// names the path and the rule it broke): its caption over its text, which
// wraps onto as many lines as it takes, the field growing with it.
void whole_status(Builder& b, const NodeId& field, float width) {
  // Turns the finished field into a column, with the caption above the value. The field must
  // already exist, since its node is read below without a check.
  domain::AutoLayout column;
  column.direction = LayoutDirection::Vertical;
  column.padding = domain::Padding{6.0F, 9.0F, 6.0F, 9.0F};
  column.gap = 2.0F;
  column.cross = domain::CrossAlign::Start;
  (void)domain::set_auto_layout(b.scene, field, column);
  (void)b.scene.edit_node(field, [](domain::Node& n) {
    // Hugging the content is what lets the field grow; with a fixed height the wrapped lines would
    // run out of it.
    n.sizing.height = domain::AxisSizing{domain::SizingMode::Hug, std::nullopt, std::nullopt};
  });
  // Takes off the 9-point padding on both sides, so a field 240 wide leaves 222 for the text. A
  // field narrower than the padding gives 0 and not a negative width.
  const float lines = std::max(width - 18.0F, 0.0F);
  (void)b.scene.edit_node(role_id(b.scene.node(field)->name + "/value"), [lines](domain::Node& n) {
    // The value node is found by the field's own name plus "/value". If it is not a text node, it
    // is left as it is.
    domain::Text* text = n.data.get_if<domain::Text>();
    if (text == nullptr) return;
    text->resize = domain::TextResize::AutoHeight;
    text->size.x = lines;
    text->align = domain::TextAlign::Left;
    text->truncate = domain::TextTruncate::None;
    // The width is pinned so that the text has an edge to wrap at, while the height is left open
    // for the lines to decide.
    n.sizing = text_box_sizing(lines, std::nullopt);
  });
}

}  // namespace

// Draws one group of rows per export setting, then the destination, path and replace rows shared
// by all of them, and last the status if there is one. The setting's index goes into both the role
// names and the intents, so an edit reaches the setting whose row was used.
void export_rows(RowContext& context, const SelectionModel& model) {
  Builder& b = context.builder;
  const CommonModel& c = model.common;
  const float width = context.width;
  for (std::size_t i = 0; i < c.exports.size(); ++i) {
    const domain::ExportSetting& setting = c.exports[i];
    std::vector<ChoiceOption> formats;
    for (std::uint8_t f = 0; f < 4; ++f) {
      // The format travels as its index in kFormats, cast to float because the intent carries a
      // number.
      formats.push_back({std::string(kFormats[f]), Intent::EditExport{2, static_cast<float>(f), std::nullopt, i}});
    }
    choice_row(context, model, fmt::format("export/{}/format", i), "Format",
               pick_name(kFormats, static_cast<std::uint8_t>(setting.format)), std::move(formats));
    number_row(context, model, fmt::format("export/{}/scale", i), "Scale", numeric(18, 0, i), setting.scale);
    drop_controls(context.controls, role_id(fmt::format("inspector/export/{}/scale/label", i)));
    text_input_row(context, fmt::format("inspector/export/{}/suffix", i), "Suffix", setting.suffix, 3, i);
    const NodeId actions = b.frame(context.parent, fmt::format("inspector/export/{}/actions", i),
                                   LayoutDirection::Horizontal, width, 28.0F, 0.0F);
    edit_layout(b, actions, [](domain::AutoLayout& layout) { layout.gap = 16.0F; });
    // The two buttons go inside the actions frame, so the context is pointed there for a moment.
    // Both parent and width have to be put back, or the next setting's rows would nest in this
    // frame at button width.
    const NodeId parent = context.parent;
    context.parent = actions;
    // Two buttons of 116 and the 16-point gap take 248 points.
    context.width = 116.0F;
    button_row(context, fmt::format("inspector/export/{}/remove", i), "Remove",
               Intent::EditExport{1, 0.0F, std::nullopt, i}, true);
    // The flag is true only when there is at least one destination to export to.
    button_row(context, fmt::format("inspector/export/{}/publish", i), "Export", Intent::RunExport{i},
               !c.destinations.empty());
    context.parent = parent;
    context.width = width;
  }
  // A placeholder takes the place of the rows, so the section does not look broken when there are
  // no settings.
  if (c.exports.empty()) {
    b.labelled_field(context.parent, "inspector/export/empty", "Export settings", width, "No export settings", false);
  }
  std::vector<ChoiceOption> destinations;
  for (std::size_t k = 0; k < c.destinations.size(); ++k) {
    destinations.push_back({c.destinations[k], Intent::ChooseExportDestination{k}});
  }
  // The chosen index is checked against the list before use. With an empty list even index 0 fails
  // the test, and the fallback text is shown.
  const std::string destination =
      c.destination < c.destinations.size() ? c.destinations[c.destination] : std::string("No approved destination");
  choice_row(context, model, "export/destination", "Destination", destination, std::move(destinations));
  text_input_row(context, "inspector/export/path", "Path", c.export_path, 4, 0);
  choice_row(context, model, "export/replace", "Replace existing", c.replace ? "On" : "Off",
             {{"Off", Intent::SetReplaceExisting{false}}, {"On", Intent::SetReplaceExisting{true}}});
  // An empty status draws no field at all. whole_status has to come after labelled_field, because
  // it reshapes the nodes made there.
  if (!c.export_status.empty()) {
    const NodeId status =
        b.labelled_field(context.parent, "inspector/export/status", "Status", width, c.export_status, false);
    whole_status(b, status, width);
  }
}

// ---------------------------------------------------------------------------
// Paint stacks

void paint_stack_rows(RowContext& context, const SelectionModel& model, const std::vector<domain::Paint>& paints,
                      std::optional<std::size_t> stroke, const std::string& stack, Icons icons) {
  // Serves fills and strokes alike: stroke is empty for fills and holds the stroke's index
  // otherwise, which decides the style slot, the row's target and whether the number beside the
  // paint is an opacity or a weight.
  Builder& b = context.builder;
  const CommonModel& c = model.common;
  const NodeId parent = context.parent;
  const float width = context.width;
  // Slot 3 holds the stroke style and slot 0 the fill style, matching the keys of bound_styles.
  const std::uint8_t style_kind = stroke ? 3 : 0;
  const auto style = c.bound_styles.find(style_kind);
  const domain::Stroke* owner = nullptr;
  // Stays null when the index is outside the model's strokes; the weight then shows 0 and the
  // enabled state is taken from the paint itself.
  if (stroke && c.strokes && *stroke < c.strokes->size()) owner = &(*c.strokes)[*stroke];

  for (std::size_t i = 0; i < paints.size(); ++i) {
    const std::string prefix = fmt::format("inspector/{}/{}", stack, i);
    // A copy, because the enabled flag may be overwritten below for display and the model must not
    // change.
    domain::Paint shown = paints[i];
    if (owner != nullptr) {
      // A stroke gets one row for all its paints, so the row counts as enabled if any of them is.
      // With a disabled first paint and an enabled second, the row still shows as enabled.
      const bool any = std::any_of(owner->paints.begin(), owner->paints.end(),
                                   [](const domain::Paint& p) { return p.enabled(); });
      std::visit([any](auto& kind) { kind.enabled = any; }, shown.kind);
    }
    PaintRow row{{stroke ? 1U : 0U, stroke.value_or(0)}, std::nullopt, shown, i};
    // The style is bound to the whole stack, so every row in it shows the same style name.
    if (style != c.bound_styles.end()) row.style = style->second;
    for (auto& [node, intent] : row.build(b, context.parent, prefix, width, icons.cache, icons.resources)) {
      context.add(std::move(intent), node);
    }
    // The kind row is a node named under this prefix, so the number field can be placed in it only
    // after the row has been built.
    context.parent = role_id(prefix + "/kind-row");
    context.width = 56.0F;
    // The 56-point field has room for its value only: its caption is the
    // field's name, as the effect rows' main value has.
    std::string key;
    std::string label;
    if (stroke) {
      // The key has no paint index, since the weight belongs to the stroke. Two paints in one call
      // would produce the same role twice, which is why stroke_rows passes at most one.
      key = fmt::format("stroke/{}/width", *stroke);
      label = "Weight";
      number_row(context, model, key, "", numeric(10, 0, *stroke), owner != nullptr ? owner->width : 0.0F);
    } else {
      key = fmt::format("{}/{}/alpha", stack, i);
      label = "Opacity";
      // Reads the original paint and not the copy; the copy differs only in its enabled flag.
      number_row(context, model, key, "", numeric(12, 0, 0, 0, i), paint_alpha(paints[i]));
    }
    const NodeId field = role_id("inspector/" + key);
    // Starts at 138 and is 56 wide, so it ends at 194.
    move_node(b.scene, field, 138.0F, 0.0F);
    if (RoleEntry* entry = b.roles.get_mut(field)) entry->name = label;
    // With no alpha to edit, the field is disabled and the controls of both the field and its
    // label are dropped, so that neither can start an edit. A stroke's weight is not affected by
    // this.
    if (!stroke && opacity_fixed(paints[i])) {
      if (b.scene.node(field) != nullptr) b.disabled(field);
      drop_controls(context.controls, field);
      drop_controls(context.controls, role_id(fmt::format("inspector/{}/label", key)));
    }
    // When the selected items have different kinds of paint here, one paint cannot speak for all.
    // The paint and swatch controls go and the kind reads "Mixed", while the row's other controls
    // stay.
    if (model.is_mixed(fmt::format("{}/{}/kind", stack, i))) {
      drop_controls(context.controls, role_id(prefix + "/paint"));
      drop_controls(context.controls, role_id(prefix + "/swatch"));
      replace_text(b, role_id(prefix + "/kind"), "Mixed");
    }
    // Restored for every paint, so the next row starts at the section's level and the caller gets
    // its context back unchanged.
    context.parent = parent;
    context.width = width;
  }
}

void fill_rows(RowContext& context, const SelectionModel& model, Icons icons) {
  Builder& b = context.builder;
  const CommonModel& c = model.common;
  // A text selection has a single colour and no paint stack. It gets a swatch row and returns
  // early, so its fills are not drawn even if the model has them.
  if (model.text) {
    const NodeId row = b.frame(context.parent, "inspector/fill/text-color-row", LayoutDirection::Horizontal,
                               kSectionWidth, 28.0F, 0.0F);
    const NodeId swatch = Swatch::build(b, row, "inspector/fill/text-color", model.text->color);
    if (RoleEntry* entry = b.roles.get_mut(swatch)) entry->name = "Colour";
    // Slot 4 is the text colour's style, and the Detach button sends the same number.
    const auto style = c.bound_styles.find(4);
    if (style != c.bound_styles.end()) {
      Label::build(b, row, "inspector/fill/text-style", Label{style->second, false});
      button_row(context, "inspector/fill/text-detach", "Detach", Intent::DetachStyle{4}, true);
    }
    context.add(Intent::OpenColourPicker{}, swatch);
    return;
  }
  // Absent fills draw nothing.
  if (c.fills) paint_stack_rows(context, model, *c.fills, std::nullopt, "fill", icons);
}

// ---------------------------------------------------------------------------
// Strokes

void stroke_rows(RowContext& context, const SelectionModel& model, Icons icons) {
  const CommonModel& c = model.common;
  // Absent and empty stroke lists are treated alike: the section gets no rows.
  if (!c.strokes || c.strokes->empty()) return;
  // True when there is no path at all or when the path is closed; only an open path makes it
  // false.
  const bool open_capable = !model.path || model.path->closed;
  // Works out to true for every selection of kind Path, and for other kinds only when they carry
  // an open path. A frame without a path therefore gets no cap, join or dash rows.
  const bool caps = model.path ? (model.kind == SelectionKind::Path || !model.path->closed)
                               : model.kind == SelectionKind::Path;
  for (std::size_t n = 0; n < c.strokes->size(); ++n) {
    const domain::Stroke& stroke = (*c.strokes)[n];
    std::vector<domain::Paint> first;
    // Only the first paint gets a row, and a stroke without paints passes an empty list and gets
    // none. The index n goes along so that the weight and the enabled state still come from the
    // whole stroke.
    if (!stroke.paints.empty()) first.push_back(stroke.paints.front());
    paint_stack_rows(context, model, first, n, fmt::format("stroke/{}/paints", n), icons);

    const auto alignment = static_cast<std::uint8_t>(stroke.alignment);
    const std::string alignment_key = fmt::format("stroke/{}/alignment", n);
    // Inside and outside are offered only for an undashed stroke on a closed outline. If the
    // dashes differ within the selection, some item may be dashed, so that case takes the other
    // branch too.
    if (open_capable && stroke.dashes.empty() && !model.is_mixed(fmt::format("stroke/{}/dashes", n))) {
      std::vector<SegmentOption> options;
      for (std::uint8_t a = 0; a < 3; ++a) {
        options.push_back({display_label(kAlignments[a]),
                           Intent::EditStroke{kStrokeAlignment, static_cast<float>(a), {}, n}});
      }
      segmented_control(context, "inspector/" + alignment_key, "Alignment", options,
                        !model.is_mixed(alignment_key), alignment);
    } else {
      // The current alignment is still shown, even if it is inside or outside, but the only value
      // on offer is center, sent as index 1.
      choice_row(context, model, alignment_key, "Alignment", pick_name(kAlignments, alignment),
                 {{"center", Intent::EditStroke{kStrokeAlignment, 1.0F, {}, n}}});
    }
    // Skips only the cap, join and dash rows; the paint and alignment rows of this stroke are
    // already in place.
    if (!caps) continue;
    std::vector<ChoiceOption> cap_options;
    std::vector<ChoiceOption> join_options;
    // One loop fills both menus because caps and joins have three names each.
    for (std::uint8_t v = 0; v < 3; ++v) {
      cap_options.push_back({std::string(kCaps[v]), Intent::EditStroke{kStrokeCap, static_cast<float>(v), {}, n}});
      join_options.push_back({std::string(kJoins[v]), Intent::EditStroke{kStrokeJoin, static_cast<float>(v), {}, n}});
    }
    choice_row(context, model, fmt::format("stroke/{}/cap", n), "Cap",
               pick_name(kCaps, static_cast<std::uint8_t>(stroke.cap)), std::move(cap_options));
    choice_row(context, model, fmt::format("stroke/{}/join", n), "Join",
               pick_name(kJoins, static_cast<std::uint8_t>(stroke.join)), std::move(join_options));
    std::string dashes;
    for (std::size_t d = 0; d < stroke.dashes.size(); ++d) {
      // The separator goes before each entry but the first, so two dashes give one semicolon and
      // an empty list gives an empty field.
      if (d > 0) dashes += ';';
      dashes += short_float(stroke.dashes[d]);
    }
    text_input_row(context, fmt::format("inspector/stroke/{}/dashes", n), "Dashes", dashes, 2, n);
    number_field_row(context, model, fmt::format("stroke/{}/dash-offset", n), "Dash offset", stroke.dash_offset,
                     NumericField{11, 0, {n, 0, 0}});
  }
}

// ---------------------------------------------------------------------------
// Effects

void effect_rows(RowContext& context, const SelectionModel& model, const DisclosureMap& disclosures, Icons icons) {
  // Each effect gets a main row with its kind, a disclosure button, one number, an eye and a
  // remove button. A shadow that is expanded gets two more lines of details under it.
  const CommonModel& c = model.common;
  if (!c.effects) return;
  Builder& b = context.builder;
  const NodeId content = context.parent;
  const float width = context.width;
  for (std::size_t n = 0; n < c.effects->size(); ++n) {
    const domain::Effect& effect = (*c.effects)[n];
    // The variant index doubles as the kind's number in kEffectNames and in the replace intent.
    const std::size_t kind = effect.kind.index();
    const std::string base = fmt::format("inspector/effects/{}", n);
    // A bare frame with no fill, in which the parts sit at fixed offsets: the kind field takes 0
    // to 132, the number 138 to 194, the eye starts at 200 and the remove button at 224.
    domain::Frame row_frame = domain::Frame::with_size(kSectionWidth, 28.0F);
    row_frame.fill.clear();
    const NodeId row = b.insert(content, base + "/row", NodeData{row_frame});

    context.parent = row;
    context.width = 132.0F;
    std::vector<ChoiceOption> kinds;
    for (std::size_t k = 0; k < 4; ++k) {
      kinds.push_back({std::string(kEffectNames[k]),
                       Intent::EditEffect{kReplaceEffect, static_cast<float>(k), n}});
    }
    const std::string kind_key = fmt::format("effects/{}/kind", n);
    const bool kind_mixed = model.is_mixed(kind_key);
    choice_row(context, model, kind_key, "", std::string(kEffectNames[kind]), std::move(kinds));
    const NodeId kind_field = role_id(base + "/kind");
    // The field built by choice_row is reworked here: its glyph is hidden, its layout removed and
    // its value text replaced. If the field was not created, the row goes on without these
    // changes.
    if (b.scene.node(kind_field) != nullptr) {
      if (RoleEntry* entry = b.roles.get_mut(kind_field)) entry->name = "Effect kind";
      edit_chrome(b, role_id(base + "/kind/glyph"), [](domain::Node& node) { node.visible = false; });
      // Without this the auto layout would place the children itself and the fixed position of the
      // new value would not hold. The field has to be a frame, as the pointer is used unchecked.
      edit_chrome(b, kind_field, [](domain::Node& node) { node.data.get_if<domain::Frame>()->auto_layout.reset(); });
      const std::string value_role = base + "/kind/value";
      (void)b.scene.remove(role_id(value_role));
      // Inserted under the role name of the old value, which is why that node is removed first.
      domain::Text value = domain::Text::styled(chrome_span(kind_mixed ? std::string("Mixed") : std::string(kEffectNames[kind]),
                                                            "Inter", 12.0F, b.palette.rgba(Token::Foreground)));
      value.resize = domain::TextResize::Fixed;
      value.size = base::Vec2{102.0F, 16.0F};
      const NodeId value_id = b.insert(kind_field, value_role, NodeData{value});
      hold_text_box(b.scene, value_id, 102.0F, 16.0F);
      // Starting at 26 leaves room for the disclosure button at 3, and the 102-point text ends at
      // 128, inside the 132-point field.
      move_node(b.scene, value_id, 26.0F, 6.0F);
    }

    const bool shadow = kind < 2;
    // If the kinds differ, the selection has no common set of shadow details to open, even when
    // the first effect is a shadow.
    const bool usable = shadow && !kind_mixed;
    const std::string disclosure_role = base + "/disclosure";
    // The state is looked up by role name, which contains the effect's index, so it belongs to the
    // position in the list and not to the effect.
    const bool expanded = is_expanded(disclosures, disclosure_role);
    const NodeId toggle = b.row_icon_button(row, disclosure_role, "Shadow details", 3.0F,
                                            usable && expanded ? "chevron-down" : "chevron-right", Tri::Unset,
                                            icons.cache, icons.resources);
    if (usable) {
      context.add(Intent::ToggleDisclosure{toggle}, toggle);
    } else {
      // Without details to open, the chevron gets no intent and is registered as a plain icon, so
      // it is not presented as a button.
      b.roles.insert(toggle, RoleEntry::named("chevron-right", RoleKind::Icon));
    }

    context.width = 56.0F;
    // Shadows are edited by blur and the two blur effects by radius; the key, the parameter number
    // and the accessible name all follow this one choice.
    const std::string main_key = fmt::format("effects/{}/{}", n, shadow ? "blur" : "radius");
    // The variant holds one alternative at a time, so exactly one of the four tests below sets the
    // value.
    float main_value = 0.0F;
    if (const auto* s = std::get_if<domain::Effect::DropShadow>(&effect.kind)) main_value = s->blur;
    if (const auto* s = std::get_if<domain::Effect::InnerShadow>(&effect.kind)) main_value = s->blur;
    if (const auto* s = std::get_if<domain::Effect::LayerBlur>(&effect.kind)) main_value = s->radius;
    if (const auto* s = std::get_if<domain::Effect::BackgroundBlur>(&effect.kind)) main_value = s->radius;
    number_field_row(context, model, main_key, "", main_value,
                     NumericField{13, static_cast<std::uint8_t>(shadow ? 2 : 8), {n, 0, 0}});
    const NodeId main_field = role_id("inspector/" + main_key);
    move_node(b.scene, main_field, 138.0F, 0.0F);
    if (RoleEntry* entry = b.roles.get_mut(main_field)) entry->name = shadow ? "Blur" : "Radius";

    const bool enabled = effect.enabled();
    const NodeId eye = b.row_icon_button(row, base + "/enabled", "Enabled", 200.0F, enabled ? "eye" : "eye-off",
                                         tri(enabled), icons.cache, icons.resources);
    // Carries the opposite of the current state, so clicking the eye of an enabled effect sends 0.
    context.add(Intent::EditEffect{kToggleEffect, enabled ? 0.0F : 1.0F, n}, eye);
    const NodeId remove =
        b.row_icon_button(row, base + "/remove", "Remove", 224.0F, "x", Tri::Unset, icons.cache, icons.resources);
    context.add(Intent::EditEffect{kRemoveEffect, 0.0F, n}, remove);

    // Has to come before the continue; otherwise a collapsed last effect would hand the caller a
    // context still pointing into its row.
    context.parent = content;
    context.width = width;
    if (!usable || !expanded) continue;
    // Both shadow kinds have the same fields, so an inner shadow is copied into a drop shadow and
    // the rows below need only one form.
    domain::Effect::DropShadow values;
    if (const auto* s = std::get_if<domain::Effect::DropShadow>(&effect.kind)) values = *s;
    if (const auto* s = std::get_if<domain::Effect::InnerShadow>(&effect.kind)) {
      values = domain::Effect::DropShadow{s->offset, s->blur, s->spread, s->color, s->enabled};
    }
    // Two lines of two cells, each cell 116 wide with a gap of 16: X and Y first, then spread and
    // colour.
    const NodeId details0 =
        stack(b, content, base + "/details/0", kSectionWidth, 28.0F, 16.0F, LayoutDirection::Horizontal);
    const NodeId details1 =
        stack(b, content, base + "/details/1", kSectionWidth, 28.0F, 16.0F, LayoutDirection::Horizontal);
    context.width = 116.0F;
    context.parent = details0;
    number_field_row(context, model, fmt::format("effects/{}/offset-x", n), "X", values.offset.x,
                     NumericField{13, 0, {n, 0, 0}});
    number_field_row(context, model, fmt::format("effects/{}/offset-y", n), "Y", values.offset.y,
                     NumericField{13, 1, {n, 0, 0}});
    context.parent = details1;
    number_field_row(context, model, fmt::format("effects/{}/spread", n), "Spread", values.spread,
                     NumericField{13, 3, {n, 0, 0}});
    // The chip shows the hex digits and the percentage together, since the colour here has no
    // opacity field of its own.
    const NodeId chip = b.colour_chip(details1, base + "/color", solid_paint(values.color), 116.0F,
                                      colour_caption(values.color));
    context.add(Intent::EditEffect{kEffectColour, 0.0F, n}, chip);
    context.parent = content;
    context.width = width;
  }
}

// ---------------------------------------------------------------------------
// Styles

void style_rows(RowContext& context, const SelectionModel& model) {
  // Offers apply, detach and create for each kind of style that fits the selection. All the create
  // buttons use the one style name typed at the top.
  const CommonModel& c = model.common;
  text_input_row(context, "inspector/styles/name", "Style name", c.style_name, 1, 0);
  struct Kind {
    // Must match the kind stored with the styles, since it filters the list and is sent with the
    // detach and create intents. The word serves as both label and part of the role names.
    std::uint8_t kind;
    std::string_view word;
    bool applies;
  };
  // Colour styles go by the kind of the selection, while text and effect styles go by whether the
  // model carries such data.
  const std::array<Kind, 3> kinds = {{
      {0, "color", model.kind == SelectionKind::Frame || model.kind == SelectionKind::Path},
      {1, "text", model.text.has_value()},
      {2, "effect", c.effects.has_value()},
  }};
  for (const Kind& k : kinds) {
    if (!k.applies) continue;
    std::vector<ChoiceOption> options;
    bool applied = false;
    for (std::size_t i = 0; i < c.styles.size(); ++i) {
      if (c.styles[i].kind != k.kind) continue;
      // Sends the index in the full list, not the place in the filtered menu. With styles of kinds
      // 0, 1 and 0, the colour menu offers indexes 0 and 2.
      options.push_back({c.styles[i].name, Intent::ApplyStyle{i}});
      // One bound style of this kind is enough to show "Applied" and to set the flag for Detach.
      applied = applied || c.styles[i].bound;
    }
    choice_row(context, model, fmt::format("styles/{}/apply", k.word), std::string(k.word),
               applied ? "Applied" : "\u2014", std::move(options));
    button_row(context, fmt::format("inspector/styles/{}/detach", k.word), "Detach", Intent::DetachStyle{k.kind},
               applied);
    // The flag needs a name and exactly one selected item, so that it is clear where the new style
    // takes its values from.
    button_row(context, fmt::format("inspector/styles/{}/create", k.word), "From selection",
               Intent::CreateStyle{c.style_name, k.kind}, !c.style_name.empty() && c.count == 1);
  }
}

}  // namespace florn::ui::inspector
