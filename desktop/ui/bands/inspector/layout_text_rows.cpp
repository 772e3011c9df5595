// The rows of the "Layout" (auto layout) and "Typography" sections.

#include <cmath>

#include "base/text/format.hpp"
#include "ui/bands/inspector/sections.hpp"

namespace florn::ui::inspector {

using domain::LayoutDirection;

namespace layout_text_detail {

// The option list of `names`, option i carrying `make(i)`.
template <typename F>
std::vector<ChoiceOption> options_of(std::span<const std::string_view> names, F&& make) {
  // The index handed to make is the value stored in the model, so the order of each name table
  // below is part of its meaning. Moving a name would make its option send a different value.
  std::vector<ChoiceOption> options;
  for (std::size_t i = 0; i < names.size(); ++i) {
    options.push_back({std::string(names[i]), make(static_cast<std::uint8_t>(i))});
  }
  return options;
}

// Reads a value back through the same table that options_of lists, giving a dash when the value is
// out of range. Weight 3 gives "regular", while 9 gives a dash.
std::string pick(std::span<const std::string_view> names, std::uint8_t value) {
  return value < names.size() ? std::string(names[value]) : std::string("\u2014");
}

constexpr std::array<std::string_view, 2> kDirections = {"horizontal", "vertical"};
constexpr std::array<std::string_view, 4> kPrimary = {"start", "center", "end", "space between"};
constexpr std::array<std::string_view, 4> kCross = {"start", "center", "end", "stretch"};
constexpr std::array<std::string_view, 9> kWeights = {"thin",   "extra light", "light",      "regular", "medium",
                                                      "semi bold", "bold",     "extra bold", "black"};
constexpr std::array<std::string_view, 2> kStyles = {"normal", "italic"};
constexpr std::array<std::string_view, 3> kLineModes = {"auto", "multiple", "absolute"};
constexpr std::array<std::string_view, 4> kAligns = {"left", "center", "right", "justify"};
constexpr std::array<std::string_view, 3> kVerticals = {"top", "middle", "bottom"};
constexpr std::array<std::string_view, 3> kResizes = {"auto width", "auto height", "fixed"};
constexpr std::array<std::string_view, 3> kTruncates = {"none", "clip", "ellipsis"};

}  // namespace layout_text_detail

using namespace layout_text_detail;

void auto_layout_rows(RowContext& context, const SelectionModel& model) {
  // Tests clips_content, so a selection without it gets no section at all, not even the switch
  // between Freeform and Flex.
  if (!model.clips_content) return;
  Builder& b = context.builder;
  const bool flex = model.auto_layout.has_value();
  // The first number of SetAutoLayout picks the property and the second is its new value. In this
  // function 2 switches the layout on or off, 3 is direction, 4 wrap, 7 primary and 8 cross
  // alignment.
  const std::vector<SegmentOption> modes = {{"Freeform", Intent::SetAutoLayout{2, 0, 0.0F}},
                                            {"Flex", Intent::SetAutoLayout{2, 1, 0.0F}}};
  segmented_control(context, "inspector/auto-layout/enabled", "Auto layout", modes,
                    !model.is_mixed("auto-layout/enabled"), flex ? 1 : 0);
  // The switch is built before this return so that a freeform frame can still be turned into a
  // flex one. Past this point the auto layout model is known to exist.
  if (!flex) return;
  const AutoLayoutModel& a = *model.auto_layout;

  // With "space between" the primary axis is already settled, so the grid sets just the cross
  // alignment. For the other primary values the two choice rows further down do the work alone.
  if (a.primary == 3) {
    const NodeId picker =
        b.frame(context.parent, "inspector/auto-layout/picker", LayoutDirection::Vertical, 76.0F, 76.0F, 2.0F);
    edit_layout(b, picker, [](domain::AutoLayout& layout) { layout.gap = 0.0F; });
    const bool vertical = a.direction == 1;
    for (std::uint8_t r = 0; r < 3; ++r) {
      const NodeId row = b.frame(picker, fmt::format("inspector/auto-layout/row/{}", r), LayoutDirection::Horizontal,
                                 72.0F, 24.0F, 0.0F);
      edit_layout(b, row, [](domain::AutoLayout& layout) { layout.gap = 0.0F; });
      for (std::uint8_t c = 0; c < 3; ++c) {
        // The cross axis runs across the columns when the direction is vertical and down the rows
        // otherwise. Only the middle line of cells is live: with vertical direction and cross 2,
        // the cell at row 1, column 2 is selected. Cross 3, stretch, matches no cell.
        const std::uint8_t value = vertical ? c : r;
        const bool enabled = vertical ? r == 1 : c == 1;
        // The enabled test comes first because value repeats along the other axis; without it,
        // three cells in a line would light up together.
        const bool selected = enabled && value == a.cross;
        picker_cell(b, context.controls, row, fmt::format("inspector/auto-layout/point/{}/{}", r, c), selected, 24.0F,
                    selected ? 8.0F : 4.0F, enabled, Intent::SetAutoLayout{8, value, 0.0F});
      }
    }
  }
  choice_row(context, model, "auto-layout/direction", "Direction", pick(kDirections, a.direction),
             options_of(kDirections, [](std::uint8_t v) { return Intent::SetAutoLayout{3, v, 0.0F}; }));
  choice_row(context, model, "auto-layout/wrap", "Wrap", a.wrap ? "On" : "Off",
             {{"On", Intent::SetAutoLayout{4, 1, 0.0F}}, {"Off", Intent::SetAutoLayout{4, 0, 0.0F}}});
  number_field_row(context, model, "auto-layout/gap", "Gap", a.gap, NumericField{7, 0, {}});
  number_field_row(context, model, "auto-layout/padding", "Padding", a.padding[0], NumericField{8, 0, {6, 4, 0}});
  // The combined field shows side 0, which is right just when all four sides agree. With 8, 8, 8
  // and 12 it would read 8, so it is marked mixed. The mark goes by id and so follows the row, and
  // it is skipped when the field is omitted.
  const bool equal = a.padding[0] == a.padding[1] && a.padding[0] == a.padding[2] && a.padding[0] == a.padding[3];
  if (!equal && !model.is_omitted("auto-layout/padding")) {
    mark_mixed(b, context.controls, "inspector/auto-layout/padding");
  }
  // The order matches the indices of a.padding. The same index ends both the key and the numeric
  // arguments, so each of the four fields edits its own side.
  static constexpr std::array<std::string_view, 4> kSides = {"Top", "Right", "Bottom", "Left"};
  std::vector<FieldSpec> sides;
  for (std::uint8_t side = 0; side < 4; ++side) {
    sides.push_back({fmt::format("auto-layout/padding/{}", side), std::string(kSides[side]), a.padding[side],
                     numeric(8, 0, 6, side)});
  }
  paired_number_row(context, model, "auto-layout/sides", sides);
  choice_row(context, model, "auto-layout/primary", "Primary alignment", pick(kPrimary, a.primary),
             options_of(kPrimary, [](std::uint8_t v) { return Intent::SetAutoLayout{7, v, 0.0F}; }));
  choice_row(context, model, "auto-layout/cross", "Cross alignment", pick(kCross, a.cross),
             options_of(kCross, [](std::uint8_t v) { return Intent::SetAutoLayout{8, v, 0.0F}; }));
}

void text_rows(RowContext& context, const SelectionModel& model) {
  if (!model.text) return;
  Builder& b = context.builder;
  const TextModel& t = *model.text;
  const std::string family = model.is_mixed("text/family") ? std::string("\u2014") : t.family;
  const NodeId field = b.labelled_field(context.parent, "inspector/text/family", "Font", kSectionWidth, family, true);
  // The font opens a picker instead of a list or a number editor, so its popup role and its intent
  // are attached by hand. The tooltip repeats the displayed family, including the dash for a mixed
  // selection.
  RoleEntry entry = RoleEntry::named("Family", RoleKind::Popup);
  entry.tooltip = family;
  entry.open = Tri::Off;
  b.roles.insert(field, std::move(entry));
  context.add(Intent::OpenFontPicker{}, field);

  // Returns a maker for one property code. The inner lambda copies the code, because the parameter
  // is gone once the outer call returns. Code 2 is missing from the uses below, as line height
  // mode builds its own intents.
  auto option = [](std::uint8_t property) {
    return [property](std::uint8_t v) { return Intent::SetTextOption{property, "", v}; };
  };
  display_choice_row(context, model, "text/weight", "Weight", pick(kWeights, t.weight), options_of(kWeights, option(0)));
  display_choice_row(context, model, "text/style", "Style", pick(kStyles, t.style), options_of(kStyles, option(1)));
  number_row(context, model, "text/size", "Size", numeric(14), t.size);
  display_choice_row(context, model, "text/line-height-mode", "Line height mode", pick(kLineModes, t.line_height_mode),
                     options_of(kLineModes, [](std::uint8_t v) {
                       // Unlike the other choices, this one sends the name along with the index.
                       // options_of counts over the same table, so v stays within its bounds.
                       return Intent::SetTextOption{2, std::string(kLineModes[v]), v};
                     }));
  // In mode 0, auto, there is no number to edit, so the line height row is left out.
  if (t.line_height_mode != 0) number_row(context, model, "text/line-height", "Line height", numeric(15), t.line_height);
  number_row(context, model, "text/letter-spacing", "Letter spacing", numeric(16), t.letter_spacing);
  number_row(context, model, "text/paragraph-spacing", "Paragraph spacing", numeric(17), t.paragraph_spacing);
  display_choice_row(context, model, "text/align", "Horizontal alignment", pick(kAligns, t.align),
                     options_of(kAligns, option(3)));
  display_choice_row(context, model, "text/vertical", "Vertical alignment", pick(kVerticals, t.vertical),
                     options_of(kVerticals, option(4)));
  display_choice_row(context, model, "text/resize", "Resize", pick(kResizes, t.resize), options_of(kResizes, option(5)));
  display_choice_row(context, model, "text/truncate", "Truncation", pick(kTruncates, t.truncate),
                     options_of(kTruncates, option(6)));
  // Pairing refers to fields by id, so it runs after the rows have been built. The line height row
  // takes no part in it, since it can be absent.
  pair_fields(context, "inspector/text/weight-size", "inspector/text/weight", "inspector/text/size");
  pair_fields(context, "inspector/text/line-letter", "inspector/text/line-height-mode", "inspector/text/letter-spacing");
}

}  // namespace florn::ui::inspector
