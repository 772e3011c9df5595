// The "Component" section of one selected scene instance: the swap menu, the
// button to its main component, the overrides list (only the rows in view
// are built) with their reset buttons, and the status line.

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"
#include "ui/bands/inspector/sections.hpp"
#include "ui/widgets/menu.hpp"

namespace florn::ui::inspector {

using domain::LayoutDirection;
using domain::NodeData;

// Adds nothing without an instance. The context's parent and width are redirected for the main row
// and put back afterwards, so the caller gets its context unchanged.
void component_section(RowContext& context, const SelectionModel& model, const ListOffsets* offsets, Icons icons) {
  if (!model.instance) return;
  const InstanceModel& instance = *model.instance;
  Builder& b = context.builder;
  const NodeId p0 = context.parent;
  const float w0 = context.width;

  const NodeId main_row =
      stack(b, p0, "inspector/component/main-row", kSectionWidth, 28.0F, 6.0F, LayoutDirection::Horizontal);
  context.parent = main_row;
  // The 214 wide menu, the gap of 6 and the 28 wide button fill 248.
  context.width = 214.0F;
  std::vector<ChoiceOption> choices;
  for (std::size_t i = 0; i < instance.choices.size(); ++i) {
    // The option carries its position in instance.choices, so the options must stay in that order.
    choices.push_back({instance.choices[i], Intent::SwapComponent{i}});
  }
  choice_row(context, model, "component/swap", "Main", instance.main, std::move(choices));
  // A spatial instance gets the swap menu without the button to its main component.
  if (!instance.spatial) {
    const NodeId button = icon_button(b, context.controls, main_row, "inspector/component/edit-scene", "Go to main",
                                      28.0F, "arrow-up-right", Tri::Unset, true, Intent::OpenMainComponent{}, icons);
    edit_chrome(b, button, [&b](domain::Node& n) {
      domain::Frame* frame = n.data.get_if<domain::Frame>();
      frame->fill = {b.palette.solid(Token::Card)};
      domain::Stroke stroke = domain::Stroke::solid(b.palette.blend(Token::Input, Token::Card).rgba(), 1.0F);
      stroke.miter_limit = 4.0F;
      frame->strokes = {stroke};
    });
  }
  // Restored before the remaining rows, which belong to the section itself and not to the main
  // row.
  context.parent = p0;
  context.width = w0;

  b.frame(p0, "inspector/component/overrides-space", LayoutDirection::Vertical, kSectionWidth, 0.0F, 0.0F);
  const NodeId header = stack(b, p0, "inspector/component/overrides-header", kSectionWidth, 16.0F, 0.0F,
                              LayoutDirection::Horizontal);
  Label::build(b, header, "inspector/component/overrides-label", Label{"Overrides", false});

  const std::size_t n = instance.overrides.size();
  const domain::Rgba muted = b.palette.rgba(Token::MutedForeground);
  // The header above is built in both cases; "Reset all" exists only when there is something to
  // reset.
  if (n == 0) {
    domain::Text empty = domain::Text::styled(chrome_span("No overrides", "Inter", 12.0F, muted));
    empty.resize = domain::TextResize::Fixed;
    empty.size = base::Vec2{kSectionWidth, 16.0F};
    const NodeId id = b.insert(p0, "inspector/component/empty", NodeData{empty});
    hold_text_box(b.scene, id, kSectionWidth, 16.0F);
  } else {
    domain::Frame reset = domain::Frame::with_size(64.0F, 16.0F);
    reset.fill.clear();
    domain::Node reset_node = chrome_node("inspector/component/reset-all", NodeData{reset});
    // Absolute, so the header's row doesn't place it after the label; x 184 plus its width of 64
    // ends at 248.
    reset_node.layout_position = domain::LayoutPosition::Absolute;
    reset_node.transform.translation = base::Vec3{184.0F, 0.0F, 0.0F};
    // The id is copied out before the node is moved, since the role, the label and the control
    // need it.
    const NodeId reset_id = reset_node.id;
    b.insert_node(header, std::move(reset_node), "inspector/component/reset-all");
    b.register_role(reset_id, "Reset all", RoleKind::Button);
    domain::Text reset_label = domain::Text::styled(chrome_span("Reset all", "Inter", 12.0F, muted));
    reset_label.resize = domain::TextResize::Fixed;
    reset_label.size = base::Vec2{64.0F, 16.0F};
    const NodeId label_id = b.insert(reset_id, "inspector/component/reset-all/label", NodeData{reset_label});
    hold_text_box(b.scene, label_id, 64.0F, std::nullopt);
    context.add(Intent::ResetAllOverrides{}, reset_id);

    // Rows are 28 high with 8 between them, and the last has no gap after it: 3 overrides take
    // 100.
    const float content = 36.0F * static_cast<float>(n) - 8.0F;
    // One row gives 28; five rows would need 172 and are cut to 160, and the rest is reached by
    // scrolling.
    const float height = std::min(160.0F, std::max(28.0F, content));
    domain::Frame list = domain::Frame::with_size(kSectionWidth, height);
    list.fill.clear();
    const NodeId list_id = b.insert(p0, "inspector/component/overrides", NodeData{list});
    b.register_role(list_id, "Overrides", RoleKind::Clip);

    // An offset stored under the list's id takes precedence over the one in the model.
    float stored = instance.scroll_offset;
    if (offsets != nullptr) {
      if (const auto found = offsets->find(list_id); found != offsets->end()) stored = found->second;
    }
    // A NaN offset counts as 0, like a negative one.
    const float offset = std::min(std::max(content - height, 0.0F), std::isnan(stored) ? 0.0F : std::max(stored, 0.0F));
    // With 10 rows and an offset of 100, content is 352 and height 160, so first is 2 and rows 0
    // to 8 are built: two spare rows before, and five in view plus two after.
    const auto first = static_cast<std::size_t>(std::max(std::floor(offset / 36.0F), 0.0F));
    // The test avoids wrapping below zero, as the index is unsigned.
    const std::size_t from = first >= 2 ? first - 2 : 0;
    const std::size_t to = std::min(n, first + static_cast<std::size_t>(std::ceil(height / 36.0F)) + 2);
    for (std::size_t j = from; j < to; ++j) {
      const OverrideModel& item = instance.overrides[j];
      const std::string row_role = fmt::format("inspector/component/overrides/row/{}", j);
      const NodeId row = stack(b, list_id, row_role, kSectionWidth, 28.0F, 8.0F, LayoutDirection::Horizontal);
      // Placed by its index in the whole list, not among the built rows: at offset 100, row 3 sits
      // at y 8 and row 0 at -100.
      move_node(b.scene, row, 0.0F, 36.0F * static_cast<float>(j) - offset);
      b.labelled_field(row, row_role + "/field", fmt::format("{} \u00b7 {}", item.path, item.property), 216.0F,
                       item.value, false);
      // Carries the override's index in the full list, so it stays right however far the list is
      // scrolled.
      icon_button(b, context.controls, row, row_role + "/reset", "Reset override", 24.0F, "rotate-ccw", Tri::Unset,
                  true, Intent::ResetOverride{j}, icons);
      (void)b.scene.edit_node(role_id(row_role + "/reset/slot"), [](domain::Node& node) {
        if (auto* frame = node.data.get_if<domain::Frame>()) frame->size = base::Vec2{12.0F, 12.0F};
      });
      edit_chrome(b, role_id(row_role + "/reset/glyph"), [](domain::Node& node) {
        // Starts again from the identity, so only the scale of 0.75 remains of the glyph's
        // transform.
        node.transform = domain::Transform3{};
        node.transform.scale = base::Vec3{0.75F, 0.75F, 0.75F};
      });
    }
  }
  // Uses the saved section width. An empty status adds no row, and an instance without overrides
  // can still show one.
  if (!model.common.export_status.empty()) {
    b.labelled_field(p0, "inspector/component/status", "Status", w0, model.common.export_status, false);
  }
}

}  // namespace florn::ui::inspector
