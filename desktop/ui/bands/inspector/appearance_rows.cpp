// The "Appearance" section: opacity, blend, corner radii, visibility, lock,
// mask and content clipping.

#include "base/text/format.hpp"
#include "ui/bands/inspector/sections.hpp"

namespace florn::ui::inspector {

namespace appearance_detail {

// A menu label and the blend mode number that its option sets.
struct BlendChoice {
  std::string_view label;
  std::uint8_t mode;
};

// The numbers are matched with the model's blend and sent in SetBlendMode; they are not positions,
// so entries can be reordered but not renumbered.
constexpr std::array<BlendChoice, 5> kBlends = {{
    {"Normal", 0}, {"Multiply", 2}, {"Screen", 6}, {"Linear dodge", 7}, {"Exclusion", 13}}};

std::vector<ChoiceOption> on_off(Intent on, Intent off) { return {{"On", std::move(on)}, {"Off", std::move(off)}}; }

}  // namespace appearance_detail

using namespace appearance_detail;

void appearance_rows(RowContext& context, const SelectionModel& model) {
  const CommonModel& c = model.common;
  // The model holds a fraction while the row shows percent: 0.25 appears as 25.
  number_row(context, model, "appearance/opacity", "Opacity", numeric(4), c.opacity * 100.0F);

  // Stays in place when the model's blend matches none of the offered modes, for example 3.
  std::string blend = "Mixed";
  std::vector<ChoiceOption> blends;
  for (const BlendChoice& choice : kBlends) {
    if (choice.mode == c.blend) blend = std::string(choice.label);
    blends.push_back({std::string(choice.label), Intent::SetBlendMode{choice.mode}});
  }
  choice_row(context, model, "appearance/blend", "Blend", blend, std::move(blends));

  if (c.corner_radius) {
    const domain::CornerRadius& r = *c.corner_radius;
    // Exact comparison; one differing corner is enough to make the row mixed.
    const bool equal = r.top_left == r.top_right && r.top_left == r.bottom_right && r.top_left == r.bottom_left;
    // Unequal corners have no common value, so the row is built with 0 and then marked as mixed.
    // The mark follows the row because it refers to it by role, and is skipped when the row is
    // omitted.
    number_row(context, model, "position/radius", "Corner radius", numeric(6, 0, 0, 0), equal ? r.top_left : 0.0F);
    if (!equal && !model.is_omitted("position/radius")) {
      mark_mixed(context.builder, context.controls, "inspector/position/radius");
    }
    const std::array<std::pair<std::string_view, float>, 4> corners = {{{"Top left", r.top_left},
                                                                         {"Top right", r.top_right},
                                                                         {"Bottom right", r.bottom_right},
                                                                         {"Bottom left", r.bottom_left}}};
    std::vector<FieldSpec> specs;
    // The index serves as label position, role suffix and corner number for the edit, so it has to
    // keep the order of the table above.
    for (std::uint8_t i = 0; i < 4; ++i) {
      specs.push_back({fmt::format("position/corner/{}", i), std::string(corners[i].first), corners[i].second,
                       numeric(6, 0, 1, i)});
    }
    paired_number_row(context, model, "position/corners", specs);
  }

  choice_row(context, model, "appearance/visible", "Visible", c.visible ? "On" : "Off",
             on_off(Intent::SetVisible{true}, Intent::SetVisible{false}));
  choice_row(context, model, "appearance/locked", "Locked", c.locked ? "On" : "Off",
             on_off(Intent::SetLocked{true}, Intent::SetLocked{false}));
  if (c.all_flag && !model.is_omitted("appearance/mask")) {
    const bool mixed = model.is_mixed("appearance/mask");
    // A mixed selection always turns the mask on; otherwise a press flips the current value, so a
    // set mask sends false.
    mask_row(context, c.mask, Intent::SetMask{mixed || !c.mask});
    if (mixed) {
      Builder& b = context.builder;
      const NodeId field = role_id("inspector/appearance/mask");
      // Overwrites what mask_row just built, so it must come after it: neither on nor off, with
      // "Mixed" as tooltip and value.
      if (RoleEntry* entry = b.roles.get_mut(field)) {
        entry->active = Tri::Unset;
        entry->tooltip = "Mixed";
      }
      replace_text(b, role_id("inspector/appearance/mask/value"), "Mixed");
    }
  }
  if (model.clips_content) {
    choice_row(context, model, "appearance/clips-content", "Clips content", *model.clips_content ? "On" : "Off",
               on_off(Intent::SetClipsContent{true}, Intent::SetClipsContent{false}));
  }
  // Both pairings name rows by role, so they come last, after the rows they join have been built.
  pair_fields(context, "inspector/appearance/opacity-blend", "inspector/appearance/opacity",
              "inspector/appearance/blend");
  pair_fields(context, "inspector/appearance/visibility-lock", "inspector/appearance/visible",
              "inspector/appearance/locked");
}

}  // namespace florn::ui::inspector
