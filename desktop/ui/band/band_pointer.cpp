// Band pointer input: hover, press and release of controls, numeric
// scrubbing, scrolling, and in the inspector the stack rows, their drag
// reordering and their context menu.

#include <cmath>
#include <utility>

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "ui/band/band.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/field_intents.hpp"

namespace florn::ui {

namespace band_detail {

// Turns each pointer event into the intents it causes and keeps the band's hover, press, focus,
// scroll and drag state along the way. A press can arm a stack drag and a pressed control at once;
// the moves that follow decide which of them the release settles. Row positions come from the last
// resolved layout, so a step that changes the scene sets needs_layout instead of measuring anew.
// Row dragging and the context menu share one row lookup and build the same reorder intents, while
// number scrubbing runs inside a gesture that a release commits and a cancel aborts.
bool clip_chain_holds(const Band& band, const NodeId& id, float x, float y);

constexpr std::string_view kDropIndicator = "inspector/stack-drop-indicator";

Intent reorder(StackKind kind, std::size_t from, std::size_t to) {
  switch (kind) {
    case StackKind::Fill: return Intent::ReorderFills{from, to};
    case StackKind::Stroke: return Intent::ReorderStrokes{from, to};
    case StackKind::Effects: break;
  }
  return Intent::ReorderEffects{from, to};
}

// The value intent of a scrubbed or stepped number; none out of range.
std::optional<Intent> number_intent(const NumberProperty& property, float value) {
  // NaN compares false with the bound, so the finite test is what stops it. The bound itself is
  // already out of range.
  if (!std::isfinite(value) || std::fabs(value) >= Band::kValueBound) return std::nullopt;
  return field_intents::intent(property, value);
}

void remove_indicator(Band& band) {
  const NodeId id = role_id(kDropIndicator);
  if (band.scene.node(id) != nullptr) (void)band.scene.remove(id);
  band.roles.remove(id);
}

// The node's own entry is not enough: every ancestor up to the root needs one too, and a parent
// missing from the scene also gives false.
bool laid_out(const Band& band, const NodeId& id) {
  const domain::Node* node = band.scene.node(id);
  if (node == nullptr || !band.resolved.get(id)) return false;
  while (node->parent) {
    if (!band.resolved.get(*node->parent)) return false;
    node = band.scene.node(*node->parent);
    if (node == nullptr) return false;
  }
  return true;
}

}  // namespace band_detail

// stack_rows finds rows by ids made from these names, so they have to match the roles the rows are
// built with; a name that differs drops its row from dragging and from the menu. A stroke is
// represented by the row of its first paint.
std::string stack_row_role(StackKind kind, std::size_t index) {
  switch (kind) {
    case StackKind::Fill: return fmt::format("inspector/fill/{}/kind-row", index);
    case StackKind::Stroke: return fmt::format("inspector/stroke/{}/paints/0/kind-row", index);
    case StackKind::Effects: break;
  }
  return fmt::format("inspector/effects/{}/row", index);
}

// A missing list counts as length 0. Rows that are not laid out are skipped, yet index and count
// still refer to the whole stack, so there may be fewer rows than count says.
std::vector<StackRow> Band::stack_rows() const {
  std::vector<StackRow> rows;
  if (!model || !model->selection) return rows;
  const auto& common = model->selection->common;
  const std::array<std::pair<StackKind, std::size_t>, 3> stacks = {{
      {StackKind::Fill, common.fills ? common.fills->size() : 0},
      {StackKind::Stroke, common.strokes ? common.strokes->size() : 0},
      {StackKind::Effects, common.effects ? common.effects->size() : 0},
  }};
  for (const auto& [stack, length] : stacks) {
    for (std::size_t i = 0; i < length; ++i) {
      const NodeId id = role_id(stack_row_role(stack, i));
      if (band_detail::laid_out(*this, id)) rows.push_back({id, i, length, stack});
    }
  }
  return rows;
}

std::optional<StackRow> Band::stack_row_at(float x, float y) const {
  for (const StackRow& row : stack_rows()) {
    const auto box = bounds(row.node);
    if (!box || !box->contains(x, y)) continue;
    // A row scrolled out of view still has a box, so the box alone would match points where the
    // row is not shown.
    if (band_detail::clip_chain_holds(*this, row.node, x, y)) return row;
  }
  return std::nullopt;
}

std::optional<StackRow> drop_slot(const std::vector<StackRow>& rows, const Band& band, float y) {
  for (const StackRow& row : rows) {
    const auto box = band.bounds(row.node);
    // For a row at y 40 with height 20, a pointer at 49 drops before it and one at 50 goes on to
    // the next row. No match means a drop after the last row.
    if (box && box->y + 0.5F * box->height > y) return row;
  }
  return std::nullopt;
}

void Band::end_stack_drag() {
  // Clears the press only while the drag is still held. Release takes the drag out first, so its
  // pressed control survives this call; Cancel does not, and loses it.
  if (stack_drag) pressed.reset();
  stack_drag.reset();
  band_detail::remove_indicator(*this);
  needs_layout = true;
}

// Needs stack_drag to be set. Dropping the pressed control here keeps the later release from also
// being a click.
void Band::stack_drag_step(float x, float y) {
  StackDrag& drag = *stack_drag;
  pressed.reset();
  drag.moved = true;
  std::vector<StackRow> rows;
  for (const StackRow& row : stack_rows()) {
    if (row.kind == drag.kind) rows.push_back(row);
  }
  const auto first = rows.empty() ? std::nullopt : bounds(rows.front().node);
  needs_layout = true;
  // Beside the column there is no drop target, but moved stays true, so a release out here neither
  // reorders nor clicks.
  if (!first || x < first->x || x >= first->x + first->width) {
    band_detail::remove_indicator(*this);
    drag.dragging = false;
    return;
  }
  const auto slot = drop_slot(rows, *this, y);
  const std::size_t slot_index = slot ? slot->index : rows.size();
  // Taking the dragged row out shifts the later ones down by one. With three rows, dragging row 0
  // past the end gives slot 3 and target 2; over the upper half of row 1 it gives slot 1 and
  // target 0, which is no change.
  std::size_t target = drag.index < slot_index ? slot_index - 1 : slot_index;
  target = std::min(target, drag.count == 0 ? 0 : drag.count - 1);
  band_detail::remove_indicator(*this);
  const auto anchor = bounds(slot ? slot->node : rows.back().node);
  if (anchor) {
    const float line_y = slot ? anchor->y - 5.0F : anchor->y + anchor->height + 3.0F;
    Builder builder(scene, roles, palette());
    const NodeId line = Builder::placed_frame(scene, roles, scene.root(), band_detail::kDropIndicator, anchor->x,
                                              line_y, 248.0F, 2.0F);
    (void)domain::set_fill(scene, line, {builder.palette.solid(Token::Foreground)});
    (void)domain::set_layout_position(scene, line, domain::LayoutPosition::Absolute);
  }
  drag.dragging = true;
  drag.target = target;
}

std::vector<Intent> Band::pointer(const PointerEvent& event) {
  std::vector<Intent> out;
  const float x = event.x;
  const float y = event.y;
  switch (event.kind) {
    case PointerEvent::Kind::Move: {
      if (kind == BandKind::Inspector && stack_drag) {
        const float distance = std::hypot(x - stack_drag->press_x, y - stack_drag->press_y);
        // Once moved, the drag goes on even if the pointer returns to within the threshold. Before
        // that, the move falls through to plain hovering.
        if (distance >= kDragThreshold || stack_drag->moved) {
          stack_drag_step(x, y);
          break;
        }
      }
      hovered = control_at(x, y);
      if (!number_drag) break;
      // The unclamped sum is kept in the drag, so a value out of range sends no intent but still
      // counts. From 0, three pixels with shift give 30, and two more without it give 32.
      number_drag->value += (event.modifiers.shift ? 10.0F : 1.0F) * (x - number_drag->last_x);
      number_drag->last_x = x;
      if (auto intent = band_detail::number_intent(number_drag->property, number_drag->value)) {
        out.push_back(std::move(*intent));
      }
      break;
    }
    case PointerEvent::Kind::Press: {
      if (kind == BandKind::Inspector) {
        const auto row = stack_row_at(x, y);
        const auto box = row ? bounds(row->node) : std::nullopt;
        if (box && x < box->x + kRowGripWidth) {
          // The target starts as the row's own index, which means no reorder. The press still goes
          // on to the control under the pointer, so a press that stays put can end as a click.
          stack_drag = StackDrag{false, row->index, row->node, row->index, row->count, row->kind, x, y, false};
        }
      }
      const auto hit = control_at(x, y);
      // This replaces the list instead of appending to it, so it has to come before the gesture is
      // begun below. A press on the field being edited leaves the edit open.
      if (editing && hit != editing_id) out = finish_text_edit(false);
      // Assigned before the empty check, so a press on no control clears the focus as well.
      pressed = hit;
      focused = hit;
      pressed_focus = hit;
      if (!hit) break;
      const Control* control = find_control(*hit);
      if (const auto* scrub = std::get_if<ControlAction::ScrubNumber>(&control->action.kind)) {
        // The press lands on the scrubbed label, but the focus belongs to its field.
        focused = scrub->field;
        number_drag = NumberDrag{scrub->property, scrub->shown, x};
        out.emplace_back(Intent::BeginGesture{});
      }
      break;
    }
    case PointerEvent::Kind::Release: {
      if (kind == BandKind::Inspector && stack_drag) {
        // Taken before it ends, so that a press that never moved keeps its
        // control pressed and is a click on it.
        const StackDrag drag = *std::exchange(stack_drag, std::nullopt);
        end_stack_drag();
        if (drag.moved) {
          if (drag.dragging && drag.target != drag.index) out.push_back(band_detail::reorder(drag.kind, drag.index, drag.target));
          break;
        }
      }
      const auto was_pressed = std::exchange(pressed, std::nullopt);
      if (std::exchange(number_drag, std::nullopt)) {
        out.emplace_back(Intent::CommitGesture{});
        break;
      }
      // The first test matters: without it, a press and a release that both miss would compare
      // equal as two empty values.
      if (was_pressed && control_at(x, y) == was_pressed) out = activate(*was_pressed);
      break;
    }
    case PointerEvent::Kind::Scroll: {
      if (kind != BandKind::Inspector) {
        scroll_device_list(y, event.delta);
        break;
      }
      const NodeId list = role_id("inspector/component/overrides");
      const auto box = bounds(list);
      const auto* selection = model && model->selection ? &*model->selection : nullptr;
      const bool overrides = selection != nullptr && selection->instance && !selection->instance->overrides.empty();
      if (overrides && box && box->contains(x, y) && std::isfinite(event.delta)) {
        const auto stored = scroll_offsets.find(list);
        // An offset scrolled to in this band wins over the one in the model, which serves only
        // until the first is stored.
        const float current = stored != scroll_offsets.end() ? stored->second : selection->instance->scroll_offset;
        const auto rows = static_cast<float>(selection->instance->overrides.size());
        // A list shorter than its box would give a negative limit; the maximum with 0 pins it to
        // the top.
        const float limit = std::max(rows * kOverrideRowHeight - 8.0F - box->height, 0.0F);
        const float next = std::min(limit, std::max(current + event.delta, 0.0F));
        if (std::isfinite(next)) scroll_offsets.insert_or_assign(list, next);
        needs_rebuild = true;
        out.emplace_back(Intent::ScrollOverrides{list, next});
        break;
      }
      if (std::isfinite(event.delta) && viewport) {
        // Content 500 high in a viewport of 300 can travel 200, so scroll 150 plus a wheel of 100
        // stops at 200. Content that fits can only be at 0.
        const float next =
            std::min(std::max(content_height - viewport->second, 0.0F), std::max(scroll + event.delta, 0.0F));
        // A wheel at either end of the column's travel moves nothing, so the
        // band keeps its layout and the list drawn from it.
        if (next != scroll) {
          scroll = next;
          needs_layout = true;
        }
      }
      break;
    }
    case PointerEvent::Kind::Cancel: {
      if (kind == BandKind::Inspector) end_stack_drag();
      pressed.reset();
      hovered.reset();
      // A scrub and a text edit are ended by different means: the scrub has its gesture aborted
      // here, and the edit produces its own intents.
      if (std::exchange(number_drag, std::nullopt)) {
        out.emplace_back(Intent::AbortGesture{});
      } else {
        out = finish_text_edit(true);
      }
      break;
    }
  }
  apply_visual_states();
  return out;
}

std::optional<Intent> Band::stack_context(float x, float y) const {
  const auto row = stack_row_at(x, y);
  const auto box = row ? bounds(row->node) : std::nullopt;
  if (!box) return std::nullopt;
  // This strip of the row gives no menu. Its left edge belongs to it and its right edge does not:
  // 138 and 193.5 are refused, 194 is accepted.
  if (x >= box->x + 138.0F && x < box->x + 194.0F) return std::nullopt;
  Intent::ShowContextMenu menu;
  menu.anchor = row->node;
  const std::size_t i = row->index;
  // Up means a higher index: row 0 of three offers a reorder from 0 to 1, while the last row keeps
  // the entry but makes it inert.
  menu.items.push_back({"Move up", i + 1 < row->count ? band_detail::reorder(row->kind, i, i + 1)
                                                      : Intent{Intent::Unavailable{}}});
  menu.items.push_back({"Move down", i > 0 ? band_detail::reorder(row->kind, i, i - 1) : Intent{Intent::Unavailable{}}});
  if (row->kind != StackKind::Effects && model && model->selection) {
    // The same number is looked up among the bound styles and sent in the detach intent, so the
    // two have to agree. Effects never get this entry.
    const std::uint8_t style = row->kind == StackKind::Fill ? 0 : 3;
    if (model->selection->common.bound_styles.contains(style)) {
      menu.items.push_back({"Detach style", Intent::DetachStyle{style}});
    }
  }
  return Intent{std::move(menu)};
}

}  // namespace florn::ui
