#pragma once
// The inspector's sections: `build_sections` appends one section (frame,
// spacers, header with disclosure, add button and chevron, and the rows
// when expanded) or the name block under the inspector column, and the
// builders of every section's rows. Rows read only the `SelectionModel`;
// edits leave as intents in the control list. Start at `build_sections`.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/bands/inspector/rows.hpp"

namespace florn::ui::inspector {

// Which of a section's rows (`SelectionModel::row_hashes`) a build keeps
// from the section as shown, and where the rows it went through lie in the
// control list. A kept row is built as its own node without children or
// controls, so that the section has the shape of the shown one.
struct RowPlan {
  struct Span {
    std::string_view row;
    std::size_t begin = 0;  // the row's controls: [begin, end)
    std::size_t end = 0;
  };
  std::vector<std::string_view> kept;
  std::vector<Span> spans;

  [[nodiscard]] bool keeps(std::string_view row) const { return std::ranges::find(kept, row) != kept.end(); }
};

// Runs `build` for `row` unless `plan` keeps it, noting the row's controls.
template <typename F>
void plan_row(RowPlan* plan, std::string_view row, const InspectorControls& controls, F&& build) {
  const std::size_t begin = controls.size();
  if (plan == nullptr || !plan->keeps(row)) build();
  if (plan != nullptr) plan->spans.push_back({row, begin, controls.size()});
}

// What every section of one rebuild reads.
struct SectionInputs {
  Builder& builder;
  NodeId column;
  const SelectionModel& model;
  const DisclosureMap& disclosures;
  InspectorControls& controls;
  Icons icons;
  const ListOffsets* offsets = nullptr;  // none: no list has been scrolled
  RowPlan* rows = nullptr;               // none: every row is built
};

// Appends the section of `key` (a name `SelectionModel::section_list`
// yields, or "name"). Unknown keys are a fault in panel code.
void build_sections(const SectionInputs& inputs, std::string_view key);

// The role path of a section key ("transform" → "inspector/position").
[[nodiscard]] std::string section_role(std::string_view key);

// Whether the disclosure of `role` is expanded (absent: expanded).
[[nodiscard]] bool is_expanded(const DisclosureMap& disclosures, std::string_view disclosure_role);

// ------------------------------------------------ geometry sections

// The eight align and distribute buttons above the "Position" section.
void alignment_row(Builder& builder, InspectorControls& controls, const NodeId& section, const SelectionModel& model,
                   Icons icons, RowPlan* plan = nullptr);
void position_rows(RowContext& context, const SelectionModel& model, Icons icons, RowPlan* plan = nullptr);
void sizing_rows(RowContext& context, const SelectionModel& model);
void constraints_rows(RowContext& context, const SelectionModel& model);
void shape_rows(RowContext& context, const SelectionModel& model);

// ------------------------------------------- auto layout and typography

void auto_layout_rows(RowContext& context, const SelectionModel& model);
void text_rows(RowContext& context, const SelectionModel& model);

// ---------------------------------------- paints, effects, styles, export

void export_rows(RowContext& context, const SelectionModel& model);
// One paint row per paint of `paints`; `stroke` gives the stroke's index.
void paint_stack_rows(RowContext& context, const SelectionModel& model, const std::vector<domain::Paint>& paints,
                      std::optional<std::size_t> stroke, const std::string& stack, Icons icons);
void style_rows(RowContext& context, const SelectionModel& model);
void fill_rows(RowContext& context, const SelectionModel& model, Icons icons);
void stroke_rows(RowContext& context, const SelectionModel& model, Icons icons);
void effect_rows(RowContext& context, const SelectionModel& model, const DisclosureMap& disclosures, Icons icons);
// The effect chip's text: "RRGGBB · NN%".
[[nodiscard]] std::string colour_caption(const domain::Rgba& colour);
// A document colour as the paint row's "RRGGBB": each channel × 255.
[[nodiscard]] std::string colour_hex(const domain::Rgba& colour);

// --------------------------------------------- appearance and component

void appearance_rows(RowContext& context, const SelectionModel& model);
void component_section(RowContext& context, const SelectionModel& model, const ListOffsets* offsets, Icons icons);

// ------------------------------------------------------------ prototype

struct SegmentItem {
  std::string icon;
  bool selected = false;
  Intent intent;
};

// The whole "inspector/prototype" section; answers whether the last
// sub-section is open.
bool prototype_section(RowContext& context, const SelectionModel& model, const DisclosureMap& disclosures,
                       Icons icons);
// A collapsible sub-section header; answers whether it is open.
bool disclosure(RowContext& context, const DisclosureMap& disclosures, std::string_view key, const std::string& title,
                std::optional<ChoiceOption> action, Icons icons);
// A read-only field opening a popup anchored at it.
void popup_row(RowContext& context, std::string_view key, const std::string& label, const std::string& value,
               Intent popup);
// A choice row in its own 36-high slot.
void pitched_choice_row(RowContext& context, const SelectionModel& model, std::string_view key,
                        const std::string& label, const std::string& value, std::vector<ChoiceOption> options);
// Icon segments in a slot; answers their number.
std::size_t icon_segments(RowContext& context, std::string_view key, const std::optional<std::string>& label,
                          const std::vector<SegmentItem>& items, Icons icons);
// A muted explanatory text under a small gap.
void note(RowContext& context, std::string_view key, const std::string& text);

}  // namespace florn::ui::inspector
