// The rows of the "Position", "Sizing", "Constraints" and "Shape" sections.

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "ui/bands/inspector/sections.hpp"

namespace florn::ui::inspector {

using domain::LayoutDirection;

namespace geometry_detail {

// The position in this table is the stored value, so the order matters: 0 is start, 1 is end and 2
// is center. constraints_rows builds its option list from the same positions and its picker uses
// the first three, so reordering the names would relabel stored values.
constexpr std::array<std::string_view, 5> kConstraintNames = {"start", "end", "center", "stretch", "scale"};
// Position equals the sizing mode value. Mode 0, fixed, is the one position_rows requires before
// it lets width or height be edited.
constexpr std::array<std::string_view, 3> kModeNames = {"fixed", "fill", "hug"};

// Falls back to a dash when the value lies past the end of the table, so an unknown mode such as 3
// with kModeNames shows a dash instead of reading out of bounds.
std::string_view name_at(std::span<const std::string_view> names, std::uint8_t value) {
  return value < names.size() ? names[value] : std::string_view("—");
}

// Runs `build` with the context's parent and width set, then restores them.
template <typename F>
void within(RowContext& context, const NodeId& parent, float width, F&& build) {
  // The parent and width are copied before being overwritten, which lets calls nest. A return
  // inside a lambda passed as build leaves just that lambda, so the restore below still runs;
  // sizing_rows relies on this for its early exits.
  const NodeId saved_parent = context.parent;
  const float saved_width = context.width;
  context.parent = parent;
  context.width = width;
  build();
  context.parent = saved_parent;
  context.width = saved_width;
}

}  // namespace geometry_detail

using namespace geometry_detail;

void alignment_row(Builder& builder, InspectorControls& controls, const NodeId& section, const SelectionModel& model,
                   Icons icons, RowPlan* plan) {
  const NodeId row =
      builder.frame(section, "inspector/position/alignment", LayoutDirection::Horizontal, kSectionWidth, 44.0F, 0.0F);
  edit_layout(builder, row, [](domain::AutoLayout& layout) {
    layout.padding = domain::Padding{8.0F, 0.0F, 8.0F, 0.0F};
    layout.gap = 8.0F;
    layout.primary = domain::PrimaryAlign::Start;
    layout.cross = domain::CrossAlign::Start;
    layout.wrap = false;
  });
  const CommonModel& c = model.common;
  // Two or more selected objects can align with each other. A single one needs something to align
  // to, so it must be nested or have constraints that apply. With a count of 0 both halves are
  // false, and align_blocked turns the six align buttons off in either case.
  const bool align = (c.count >= 2 && !c.align_blocked) ||
                     (c.count == 1 && (c.nested || c.constraints_apply) && !c.align_blocked);
  const bool distribute = c.count >= 3;
  struct Button {
    std::string_view name;
    std::string_view label;
    std::string_view icon;
    Intent intent;
    bool enabled;
  };
  // Align codes 0 to 2 work across and 3 to 5 work down, matching the order of the buttons. The
  // icon names use the opposite axis word to the labels, so Align left takes align-start-vertical.
  // Eight buttons of 24 with seven gaps of 8 need a width of 248.
  const std::array<Button, 8> buttons = {{
      {"left", "Align left", "align-start-vertical", Intent::Align{0}, align},
      {"center", "Align centre", "align-center-vertical", Intent::Align{1}, align},
      {"right", "Align right", "align-end-vertical", Intent::Align{2}, align},
      {"top", "Align top", "align-start-horizontal", Intent::Align{3}, align},
      {"middle", "Align middle", "align-center-horizontal", Intent::Align{4}, align},
      {"bottom", "Align bottom", "align-end-horizontal", Intent::Align{5}, align},
      {"horizontal", "Distribute horizontally", "columns-3", Intent::Distribute{0}, distribute},
      {"vertical", "Distribute vertically", "rows-3", Intent::Distribute{1}, distribute},
  }};
  // The lambda captures row and buttons by reference, so it may run only while this call is still
  // active. The array is const, which is why each button passes on a clone of its intent instead
  // of moving it out.
  plan_row(plan, "alignment", controls, [&] {
    for (const Button& button : buttons) {
      icon_button(builder, controls, row, fmt::format("inspector/position/alignment/{}", button.name),
                  std::string(button.label), 24.0F, std::string(button.icon), Tri::Unset, button.enabled,
                  button.intent.clone(), icons);
    }
  });
}

void position_rows(RowContext& context, const SelectionModel& model, Icons icons, RowPlan* plan) {
  Builder& b = context.builder;
  const CommonModel& c = model.common;
  const NodeId xy = stack(b, context.parent, "inspector/position/xy", kSectionWidth, 28.0F, 16.0F,
                          LayoutDirection::Horizontal);
  plan_row(plan, "xy", context.controls, [&] {
    // Two fields of 116 and the gap of 16 take 248. The number rows read their parent and width
    // from the context, so they have to be built inside this call to land in the xy stack.
    within(context, xy, 116.0F, [&] {
      number_field_row(context, model, "position/x", "X", c.x, NumericField{1, 0, {}});
      number_field_row(context, model, "position/y", "Y", c.y, NumericField{2, 0, {}});
    });
  });

  const NodeId wh = stack(b, context.parent, "inspector/position/wh", kSectionWidth, 28.0F, 16.0F,
                          LayoutDirection::Horizontal);
  plan_row(plan, "wh", context.controls, [&] {
    within(context, wh, 116.0F, [&] {
      for (const bool width_axis : {true, false}) {
        const std::string_view axis = width_axis ? "width" : "height";
        const std::string key = fmt::format("size/{}", axis);
        const std::optional<AxisSizing>& sizing = width_axis ? c.sizing.width : c.sizing.height;
        // A size can be edited when it is stored, its axis is in mode 0 and its key is not
        // omitted. An axis without sizing therefore ends up as a read-only field.
        bool editable = c.stored_size.has_value() && sizing && sizing->mode == 0 && !model.is_omitted(key);
        if (model.text) {
          // Text that sizes itself overrides the general rule. Resize 0 locks both axes, 1 leaves
          // the width editable but locks the height, and 2 allows both.
          editable = editable && (width_axis ? model.text->resize != 0 : model.text->resize == 2);
        }
        const float value = width_axis ? c.width : c.height;
        const std::string label = width_axis ? "W" : "H";
        if (editable) {
          // The lock button at the end of this function toggles the same flag, so an edit to one
          // axis carries the current proportional setting along with the axis index, 0 for width
          // and 1 for height.
          const std::uint8_t proportional = c.editor_flag ? 1 : 0;
          number_field_row(context, model, key, label, value, NumericField{5, proportional, {width_axis ? 0U : 1U}});
          continue;
        }
        // The read-only variant goes straight to the builder, so it names its parent and width
        // itself rather than taking them from the context. The chrome edit then fixes the width at
        // 116 to match the editable fields.
        const NodeId field = b.labelled_field(wh, "inspector/" + key, label, 116.0F, base::rounded_f32(value), false);
        edit_chrome(b, field, [](domain::Node& n) {
          n.sizing.width = domain::AxisSizing{domain::SizingMode::Fixed, 116.0F, 116.0F};
        });
      }
    });
  });

  const NodeId rotation_row = stack(b, context.parent, "inspector/position/rotation-flips", kSectionWidth, 28.0F,
                                    16.0F, LayoutDirection::Horizontal);
  plan_row(plan, "rotation-flips", context.controls, [&] {
    within(context, rotation_row, 116.0F, [&] {
      number_field_row(context, model, "position/rotation", "\u2220", c.rotation, NumericField{3, 0, {}});
      // The visible label is just an angle sign, so the role entry gets a readable name. This has
      // to follow the number row, since the entry is looked up by that row's id, and nothing is
      // renamed if the lookup finds none.
      if (RoleEntry* entry = b.roles.get_mut(role_id("inspector/position/rotation"))) entry->name = "Rotation";
      // The two flip buttons share the slot of one field: 54 + 8 + 54 = 116.
      const NodeId actions =
          stack(b, rotation_row, "inspector/position/actions", 116.0F, 28.0F, 8.0F, LayoutDirection::Horizontal);
      icon_button(b, context.controls, actions, "inspector/position/flip-horizontal", "Flip horizontal", 54.0F,
                  "move-horizontal", Tri::Unset, true, Intent::Flip{false}, icons);
      icon_button(b, context.controls, actions, "inspector/position/flip-vertical", "Flip vertical", 54.0F,
                  "move-vertical", Tri::Unset, true, Intent::Flip{true}, icons);
    });
  });

  // The button shows the present state through its icon and tri-state, but its intent carries the
  // opposite value, the one to set on a click. With the flag on, it shows the closed lock and
  // sends false.
  const bool on = c.editor_flag;
  icon_button(b, context.controls, context.parent, "inspector/position/proportional", "Proportional scale",
              (kSectionWidth - 16.0F) / 3.0F, on ? "lock" : "lock-open", tri(on), true, Intent::SetProportional{!on},
              icons);
}

void sizing_rows(RowContext& context, const SelectionModel& model) {
  Builder& b = context.builder;
  const CommonModel& c = model.common;
  const NodeId modes =
      stack(b, context.parent, "inspector/size/modes", kSectionWidth, 28.0F, 16.0F, LayoutDirection::Horizontal);
  // Holds pointers into the model rather than copies, so the lambda and the bounds loop below both
  // read the model's own optionals through the same axis index.
  const std::array<std::pair<std::string_view, const std::optional<AxisSizing>*>, 2> axes = {
      {{"width", &c.sizing.width}, {"height", &c.sizing.height}}};
  within(context, modes, 116.0F, [&] {
    // Without width sizing neither mode choice is built, even if height has one. The return ends
    // just the lambda, so the resolved sizes below still appear, with the modes stack left empty
    // above them.
    if (!c.sizing.width) return;
    for (std::uint8_t axis = 0; axis < 2; ++axis) {
      const auto& [name, sizing] = axes[axis];
      if (!sizing->has_value()) return;
      std::vector<ChoiceOption> options;
      for (std::uint8_t mode = 0; mode < 3; ++mode) {
        options.push_back({std::string(kModeNames[mode]), Intent::SetSizingMode{axis, mode}});
      }
      choice_row(context, model, fmt::format("size/{}/mode", name), axis == 0 ? "Width" : "Height",
                 std::string(name_at(kModeNames, (*sizing)->mode)), std::move(options));
    }
  });

  const NodeId resolved =
      stack(b, context.parent, "inspector/size/resolved", kSectionWidth, 28.0F, 16.0F, LayoutDirection::Horizontal);
  for (const bool width_axis : {true, false}) {
    const std::string_view axis = width_axis ? "width" : "height";
    const std::string key = fmt::format("size/{}/resolved", axis);
    const float value = width_axis ? c.resolved_size.width : c.resolved_size.height;
    // These fields are read-only whatever the mode is. When the selection disagrees on an axis, a
    // dash replaces the number, because one resolved value could not stand for all the objects.
    b.labelled_field(resolved, "inspector/" + key, "Resolved", 116.0F,
                     model.is_mixed(key) ? std::string("\u2014") : base::rounded_f32(value), false);
  }

  for (std::uint8_t axis = 0; axis < 2; ++axis) {
    const auto& [name, sizing] = axes[axis];
    // Uses the same condition as the mode choices, so bounds appear for the axes that have a mode
    // row. With width sizing but no height sizing, the width pair is built and the loop stops at
    // axis 1.
    if (!sizing->has_value() || !c.sizing.width) break;
    const std::vector<FieldSpec> specs = {
        {fmt::format("size/{}/min", name), "Minimum", (*sizing)->min, numeric(9, 0, axis)},
        {fmt::format("size/{}/max", name), "Maximum", (*sizing)->max, numeric(9, 1, axis)},
    };
    paired_number_row(context, model, fmt::format("size/{}/bounds", name), specs);
  }
}

void constraints_rows(RowContext& context, const SelectionModel& model) {
  Builder& b = context.builder;
  const CommonModel& c = model.common;
  // The picker of 104, the gap of 16 and the axis column of 128 add up to 248. Inside the picker,
  // three cells of 28 and two gaps of 4 make each row 92 wide, leaving 6 on either side.
  const NodeId controls = b.frame(context.parent, "inspector/constraints/controls", LayoutDirection::Horizontal,
                                  kSectionWidth, 104.0F, 0.0F);
  edit_layout(b, controls, [](domain::AutoLayout& layout) { layout.gap = 16.0F; });
  const NodeId picker =
      b.frame(controls, "inspector/constraints/picker", LayoutDirection::Vertical, 104.0F, 104.0F, 6.0F);
  edit_layout(b, picker, [](domain::AutoLayout& layout) { layout.gap = 4.0F; });
  edit_chrome(b, picker, [&b](domain::Node& n) {
    domain::Frame* frame = n.data.get_if<domain::Frame>();
    frame->fill = {b.palette.solid(Token::Card)};
    frame->strokes = {domain::Stroke::solid(b.palette.blend(Token::Input, Token::Card).rgba(), 1.0F)};
  });
  // If either axis is mixed, no cell is highlighted, since the model's single pair of values would
  // not describe the whole selection.
  const bool agreed = !model.is_mixed("constraints/horizontal") && !model.is_mixed("constraints/vertical");
  // Maps a grid position to a constraint value, because the table stores end before center while
  // the grid shows center in the middle. The cell in row 0, column 2 gives horizontal 1 (end) and
  // vertical 0 (start). Stretch and scale have no cell, so choosing either leaves the grid without
  // a highlight.
  static constexpr std::array<std::uint8_t, 3> kOrder = {0, 2, 1};
  for (std::size_t r = 0; r < 3; ++r) {
    const NodeId row = b.frame(picker, fmt::format("inspector/constraints/row/{}", r), LayoutDirection::Horizontal,
                               92.0F, 28.0F, 0.0F);
    edit_layout(b, row, [](domain::AutoLayout& layout) { layout.gap = 4.0F; });
    for (std::size_t col = 0; col < 3; ++col) {
      const std::uint8_t h = kOrder[col];
      const std::uint8_t v = kOrder[r];
      const bool selected = agreed && c.constraints.horizontal == h && c.constraints.vertical == v;
      picker_cell(b, context.controls, row, fmt::format("inspector/constraints/point/{}/{}", r, col), selected, 28.0F,
                  selected ? 10.0F : 6.0F, true, Intent::SetConstraints{h, v});
    }
  }
  const NodeId axes =
      b.frame(controls, "inspector/constraints/axes", LayoutDirection::Vertical, 128.0F, 0.0F, 0.0F);
  within(context, axes, 128.0F, [&] {
    for (const bool horizontal : {true, false}) {
      std::vector<ChoiceOption> options;
      for (std::uint8_t value = 0; value < 5; ++value) {
        // Each list changes one axis. The other slot gets 5, one past the last constraint name, so
        // it cannot be mistaken for one of the five listed values.
        const Intent intent = horizontal ? Intent::SetConstraints{value, 5} : Intent::SetConstraints{5, value};
        options.push_back({std::string(kConstraintNames[value]), intent});
      }
      const std::uint8_t current = horizontal ? c.constraints.horizontal : c.constraints.vertical;
      choice_row(context, model, horizontal ? "constraints/horizontal" : "constraints/vertical",
                 horizontal ? "Horizontal" : "Vertical", std::string(name_at(kConstraintNames, current)),
                 std::move(options));
    }
  });
}

void shape_rows(RowContext& context, const SelectionModel& model) {
  // Paths without a parametric shape get no rows, and the checks run in this order because the
  // shape is reached through the path.
  if (!model.path || !model.path->shape) return;
  const domain::Shape& shape = *model.path->shape;
  struct ShapeSpec {
    std::string_view key;
    std::string_view label;
    ShapeField field;
    float value;
  };
  std::vector<ShapeSpec> specs;
  float width = 0.0F;
  ShapeKind kind = ShapeKind::Line;
  if (const auto* e = std::get_if<domain::Shape::Ellipse>(&shape.kind)) {
    specs = {{"start", "Start", ShapeField::Start, e->start},
             {"sweep", "Sweep", ShapeField::Sweep, e->sweep},
             {"ratio", "Ratio", ShapeField::Ratio, e->ratio}};
    // The widths fill the same 248 in each case: three fields of 76 with two gaps of 10, or two
    // fields of 119 with one gap.
    width = 76.0F;
    kind = ShapeKind::Ellipse;
  } else if (const auto* p = std::get_if<domain::Shape::Polygon>(&shape.kind)) {
    specs = {{"count", "Count", ShapeField::Count, static_cast<float>(p->sides)},
             {"radius", "Radius", ShapeField::Radius, p->radius}};
    width = 119.0F;
    kind = ShapeKind::Polygon;
  } else if (const auto* s = std::get_if<domain::Shape::Star>(&shape.kind)) {
    specs = {{"count", "Count", ShapeField::Count, static_cast<float>(s->points)},
             {"ratio", "Ratio", ShapeField::Ratio, s->ratio}};
    width = 119.0F;
    kind = ShapeKind::Star;
  }
  // A line has no parameters, so it leaves the list empty and returns before the frame is created.
  // The initial Line kind is therefore not sent in any field.
  if (specs.empty()) return;
  Builder& b = context.builder;
  const NodeId row =
      b.frame(context.parent, "inspector/shape/fields", LayoutDirection::Horizontal, kSectionWidth, 28.0F, 0.0F);
  edit_layout(b, row, [](domain::AutoLayout& layout) { layout.gap = 10.0F; });
  within(context, row, width, [&] {
    for (const ShapeSpec& spec : specs) {
      // The field code says which parameter is edited and the extra argument says which kind of
      // shape it belongs to. Both are needed, as Ratio occurs for ellipses and stars and Count for
      // polygons and stars.
      number_field_row(context, model, fmt::format("shape/{}", spec.key), std::string(spec.label), spec.value,
                       NumericField{0, static_cast<std::uint8_t>(spec.field), {static_cast<std::uint64_t>(kind)}});
    }
  });
}

}  // namespace florn::ui::inspector
