// The left panel's answers to the pointer and the keyboard: activation,
// row selection, renaming, dragging rows with their drop position, the
// component search field and keyboard focus.

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/text/format.hpp"
#include "ui/bands/left_panel/left_panel.hpp"

namespace florn::ui::left_panel {

namespace input_detail {

constexpr std::uint32_t kShift = 0x1U;
// Either bit is enough, since users of this mask test the result against zero, not against the
// whole mask.
constexpr std::uint32_t kToggle = 0x100U | 0x10000U;  // command or control

// The nearest earlier row with a smaller depth.
std::optional<std::size_t> parent_row(const std::vector<LayerRow>& rows, std::size_t row) {
  // Needs row < rows.size(). With depths 0, 1, 1, 2, 0, row 3 yields row 2, the first smaller
  // depth going back, and row 4 yields nothing because no depth is below 0.
  const std::uint64_t depth = rows[row].depth;
  // Testing before decrementing lets the unsigned index reach 0 without wrapping, and row 0 runs
  // no iteration at all.
  for (std::size_t j = row; j-- > 0;) {
    if (rows[j].depth < depth) return j;
  }
  return std::nullopt;
}

// `row` itself or one of its ancestors satisfies `test`.
template <typename Test>
bool self_or_ancestor(const std::vector<LayerRow>& rows, std::size_t row, Test test) {
  // Each step moves to a strictly smaller index, so the walk ends even on uneven depths.
  std::optional<std::size_t> walk = row;
  while (walk) {
    if (test(*walk)) return true;
    walk = parent_row(rows, *walk);
  }
  return false;
}

}  // namespace input_detail

// ---------------------------------------------------------------------------
// Activation, selection, renaming

std::vector<Intent> LeftPanel::activate(const LeftPanelTarget& target, std::uint32_t modifiers) {
  using Kind = LeftPanelTarget::Kind;
  if (!model) return {};
  const LeftPanelModel& current = *model;
  if (const auto row_index = target.row()) {
    // The target may have been recorded before a rebuild shortened the rows, so the index is
    // checked before use.
    if (*row_index >= current.rows.size()) return {};
    const LayerRow& row = current.rows[*row_index];
    switch (target.kind) {
      case Kind::Row:
        // The panel updates its own selection at once; the intent carries the raw modifiers along
        // with the node.
        select_rows(*row_index, modifiers);
        return {Intent::SelectLayer{current.scene_key, row.node, modifiers}};
      case Kind::Eye: return {Intent::SetLayerVisible{current.scene_key, row.node, !row.visible}};
      case Kind::Lock: return {Intent::SetLayerLocked{current.scene_key, row.node, !row.locked}};
      case Kind::Disclosure: {
        if (!row.has_children) return {};
        const auto found = expanded.find(*row_index);
        // An override stored by an earlier toggle wins over the model's default. A row that is
        // open by default and has no override gets false here, and the next toggle finds that
        // false and stores true.
        const bool open = !(found != expanded.end() ? found->second : row.expanded);
        expanded[*row_index] = open;
        needs_rebuild = true;
        return {Intent::ExpandLayer{current.scene_key, row.node, open}};
      }
      case Kind::Scene:
      case Kind::Tab:
      case Kind::CatalogStop: break;
    }
  }
  switch (target.kind) {
    case Kind::Scene:
      if (target.index >= current.scenes.size()) return {};
      // The target's index counts the scenes shown, while the intent needs the position in the
      // document's full list, so it is read from the scene row.
      return {Intent::SelectScene{current.scene_key, current.scenes[target.index].index}};
    case Kind::Tab: return {Intent::SwitchLeftPanelTab{static_cast<std::uint8_t>(target.index)}};
    case Kind::CatalogStop: {
      if (target.index >= stops.size()) return {};
      const Intent& intent = stops[target.index].intent;
      // The search stop yields no intent of its own. It loads the model's search text into the
      // session, and the keys handled from then on send the text. Without a session the stop does
      // nothing.
      if (intent.is<Intent::SearchComponents>()) {
        if (session) {
          session->begin(current.search);
          search_focused = true;
          needs_rebuild = true;
        }
        return {};
      }
      if (const auto* place = intent.get_if<Intent::PlaceComponent>()) {
        // The component is remembered in the panel as well as reported, so a rebuild is due even
        // before the host answers.
        pending_component = static_cast<std::size_t>(place->index);
        needs_rebuild = true;
      }
      return {intent.clone()};
    }
    // These kinds return from the switch above whenever row() has a value; they are listed to keep
    // the switch complete without a default.
    case Kind::Row:
    case Kind::Eye:
    case Kind::Lock:
    case Kind::Disclosure: return {};
  }
  std::unreachable();
}

// A plain click replaces the selection, toggle flips one row, shift selects a range, and shift
// with toggle adds the range to what is there.
void LeftPanel::select_rows(std::size_t row, std::uint32_t modifiers) {
  const bool toggle = (modifiers & input_detail::kToggle) != 0;
  if ((modifiers & input_detail::kShift) != 0) {
    // Shift reads the anchor but leaves it in place, so repeated shift-clicks all extend from the
    // same row. With no anchor the range is the clicked row alone.
    const std::size_t from = anchor.value_or(row);
    // The range runs over visible positions, so rows hidden in closed parents are not picked up.
    // An anchor that is no longer visible counts as position 0; a clicked row that is not visible
    // falls back to the anchor's position.
    const std::size_t pa = visible_position(from).value_or(0);
    const std::size_t pr = visible_position(row).value_or(pa);
    if (!toggle) selected_rows.clear();
    // The empty case is handled apart because size() - 1 would wrap around to a huge value.
    const std::size_t last = std::min(std::max(pa, pr), visible_rows.empty() ? 0 : visible_rows.size() - 1);
    for (std::size_t p = std::min(pa, pr); p <= last && p < visible_rows.size(); ++p) {
      selected_rows.push_back(visible_rows[p]);
    }
  } else {
    anchor = row;
    if (!toggle) {
      selected_rows = {row};
    } else if (const auto found = std::find(selected_rows.begin(), selected_rows.end(), row);
               found != selected_rows.end()) {
      selected_rows.erase(found);
    } else {
      selected_rows.push_back(row);
    }
  }
  // Sorting is required, as drop_target_at looks rows up here by binary search. Duplicates arise
  // when a range is added over an existing one: 2 to 5 plus 2 to 8 must end as 2 to 8 once each.
  std::sort(selected_rows.begin(), selected_rows.end());
  selected_rows.erase(std::unique(selected_rows.begin(), selected_rows.end()), selected_rows.end());
  needs_rebuild = true;
}

void LeftPanel::begin_rename(std::size_t row) {
  if (!model || row >= model->rows.size() || !session) return;
  // Renaming and searching share this one session, so beginning either replaces the text being
  // edited.
  session->begin(model->rows[row].name);
  // The scene key and node are held with the index so that the commit names the layer the rename
  // began on, even if the rows have changed meanwhile.
  rename = HeldRow{row, model->scene_key, model->rows[row].node};
  needs_rebuild = true;
}

std::vector<Intent> LeftPanel::commit_rename() {
  if (!rename) return {};
  // The rename is cleared as it is taken, so a second call returns nothing. blur relies on that
  // empty answer when no rename is open.
  const HeldRow held = *std::exchange(rename, std::nullopt);
  needs_rebuild = true;
  if (!session) return {};
  return {Intent::RenameLayer{session->text(), held.scene_key, held.node}};
}

// The edited text is left unsent; the host is told just that the gesture is over.
std::vector<Intent> LeftPanel::cancel_rename() {
  rename.reset();
  needs_rebuild = true;
  return {Intent::AbortGesture{}};
}

// ---------------------------------------------------------------------------
// Drop position

std::optional<DropTarget> LeftPanel::drop_target_at(float x, float y) const {
  if (x < 0.0F || x >= kPanelWidth || y < kTabStripHeight || y >= height || !model) return std::nullopt;
  const std::vector<LayerRow>& rows = model->rows;
  const float top = first_row_top();
  // Converts panel y to a distance below the first row's top: the tab strip is taken off and the
  // scrolled amount added back. A negative result lies above the layer rows and is no drop
  // position.
  const float c = y - kTabStripHeight + scroll - top;
  if (c < 0.0F) return std::nullopt;
  const std::size_t n = visible_rows.size();
  const auto p = static_cast<std::size_t>(std::max(std::floor(c / kRowPitch), 0.0F));
  if (p >= n) {
    // Below the last row the default target stands: append, with no parent. With five rows of
    // pitch 28 the mark sits at top + 140.
    DropTarget end;
    end.y = top + kRowPitch * static_cast<float>(n);
    return end;
  }
  const std::size_t i = visible_rows[p];
  const std::uint64_t d = rows[i].depth;
  const float row_y = top + kRowPitch * static_cast<float>(p);
  // How far down the row the pointer is, from 0 at its top to just under 1 at its bottom.
  const float f = (c - kRowPitch * static_cast<float>(p)) / kRowPitch;

  if (drag) {
    const std::size_t g = drag->row;
    const bool dragging_selection = std::binary_search(selected_rows.begin(), selected_rows.end(), g);
    // A layer must not land in itself or its own subtree, so the hovered row and its ancestors are
    // checked. If the dragged row is selected, the whole selection is barred: with rows 1 and 2
    // selected, hovering a child of row 2 is refused.
    const bool refused =
        dragging_selection
            ? input_detail::self_or_ancestor(rows, i, [&](std::size_t r) {
                return std::binary_search(selected_rows.begin(), selected_rows.end(), r);
              })
            : input_detail::self_or_ancestor(rows, i, [&](std::size_t r) { return r == g; });
    if (refused) return std::nullopt;
  }

  DropTarget target;
  target.depth = d;
  if (const auto parent = input_detail::parent_row(rows, i)) {
    target.has_parent = true;
    target.parent = rows[*parent].node;
  }
  const LayerKind kind = rows[i].kind;
  const bool container = kind == LayerKind::Frame || kind == LayerKind::Group || kind == LayerKind::Diamond;
  // The middle half of a container means inside it. Its outer quarters fall through to the before
  // and after cases, so a drop beside a container stays possible. The depth remains the
  // container's own.
  if (f >= 0.25F && f < 0.75F && container) {
    target.has_parent = true;
    target.parent = rows[i].node;
    target.y = row_y;
    target.inside = true;
    return target;
  }
  if (f < 0.5F) {
    target.placement = DropTarget::Placement::Before;
    target.sibling = rows[i].node;
    target.y = row_y;
    return target;
  }
  // After row i: before the next row outside its subtree, when a sibling.
  std::optional<std::size_t> next;
  // Searches all rows, hidden ones too, for the first that is not a descendant of row i. It is
  // either the next sibling or a shallower row that closes the parent.
  for (std::size_t j = i + 1; j < rows.size(); ++j) {
    if (rows[j].depth <= d) {
      next = j;
      break;
    }
  }
  // The mark goes below row i's whole visible subtree. For an open frame at row 0 whose next
  // sibling is row 4, q becomes 4 and the mark lies at top + 111 with pitch 28.
  std::size_t q = n;
  if (next) {
    for (std::size_t v = p + 1; v < n; ++v) {
      if (visible_rows[v] >= *next) {
        q = v;
        break;
      }
    }
  }
  // A shallower next row means row i is the last child, so the default placement stays and the
  // layer is appended to the parent set above.
  if (next && rows[*next].depth == d) {
    target.placement = DropTarget::Placement::Before;
    target.sibling = rows[*next].node;
  }
  target.y = top + kRowPitch * static_cast<float>(q) - 1.0F;
  return target;
}

// ---------------------------------------------------------------------------
// Pointer

void LeftPanel::move(float x, float y, std::vector<Intent>& out) {
  pointer_at = PanelPoint{x, y};
  needs_layout = true;
  // There is no distance threshold: any change from the press position starts a drag. An open
  // rename blocks it.
  if (pressed && pressed->target.kind == LeftPanelTarget::Kind::Row && (x != pressed->x || y != pressed->y) &&
      !rename) {
    if (!drag) {
      // A press recorded before a rebuild that removed its row starts nothing.
      const std::size_t row = pressed->target.index;
      if (!model || row >= model->rows.size()) return;
      // The drag must be set before the drop position is computed, because drop_target_at reads it
      // to refuse the dragged rows.
      drag = HeldRow{row, model->scene_key, model->rows[row].node};
      drop = drop_target_at(x, y);
      needs_rebuild = true;
      // Sent once per drag; later moves take the path below and just update the drop position.
      out.emplace_back(Intent::BeginGesture{});
      return;
    }
    drop = drop_target_at(x, y);
    needs_rebuild = true;
    return;
  }
  const auto target = target_at(x, y);
  const std::optional<std::size_t> row = target ? target->row() : std::nullopt;
  // Hover changes trigger a rebuild only when the row differs, so moving within one row costs no
  // rebuild.
  if (row != hovered_row) {
    hovered_row = row;
    needs_rebuild = true;
  }
}

std::vector<Intent> LeftPanel::press(float x, float y) {
  std::vector<Intent> out;
  const auto target = target_at(x, y);
  // A press anywhere on the renamed row, its eye included, keeps the rename open; a press
  // elsewhere commits it, and that intent precedes whatever the release causes.
  if (rename && !(target && target->row() == rename->row)) out = commit_rename();
  // Compares with the old focus, so it has to run before focus is overwritten. Pressing the
  // focused search stop again keeps the field active.
  if (search_focused && target != focus) search_focused = false;
  focus = target;
  pressed.reset();
  if (target) pressed = PressedTarget{*target, x, y};
  needs_rebuild = true;
  return out;
}

std::vector<Intent> LeftPanel::release(float x, float y, std::uint32_t modifiers) {
  if (drag) {
    // Computed while the drag is still set, since the refusal of the dragged rows depends on it.
    const auto target = drop_target_at(x, y);
    const HeldRow held = *drag;
    drag.reset();
    pressed.reset();
    drop.reset();
    needs_rebuild = true;
    if (!target) return {Intent::AbortGesture{}};
    // The scene key and node come from the start of the drag, not from the rows as they are now.
    // The move comes before the commit that closes the gesture.
    return {Intent::MoveLayer{static_cast<std::uint8_t>(target->placement), target->sibling, target->has_parent,
                              target->parent, held.scene_key, held.node},
            Intent::CommitGesture{}};
  }
  const auto pressed_target = std::exchange(pressed, std::nullopt);
  // A click needs press and release on the same target, so sliding from the eye to the lock of one
  // row does nothing. The press is forgotten either way.
  if (!pressed_target || target_at(x, y) != pressed_target->target) return {};
  return activate(pressed_target->target, modifiers);
}

void LeftPanel::scroll_by(float delta, float x, float y) {
  const auto panel = bounds("left-panel");
  if (!panel || !(panel->x <= x && x < panel->x + panel->width && panel->y <= y && y < panel->y + panel->height)) {
    return;
  }
  if (!model || model->tab == 0) {
    const float next = scroll + delta;
    // A NaN would pass through std::max and stick in the scroll value, so non-finite results are
    // dropped.
    if (std::isfinite(next) && next != scroll) {
      scroll = std::max(next, 0.0F);
      needs_rebuild = true;
    }
    return;
  }
  float& shift = active_catalog_scroll();
  const float next = shift + delta;
  if (!std::isfinite(next)) return;
  // Keeps the catalogue within its content: 900 high in a panel of 600 scrolls from 0 to 300, and
  // content shorter than the panel stays at 0.
  shift = std::min(std::max(next, 0.0F), std::max(catalog_height - height, 0.0F));
  needs_rebuild = true;
}

std::vector<Intent> LeftPanel::pointer(const PointerEvent& event) {
  // Intents queued earlier go out first, ahead of those this event produces.
  std::vector<Intent> out = std::exchange(pending_intents, {});
  const auto append = [&out](std::vector<Intent> more) {
    for (Intent& intent : more) out.push_back(std::move(intent));
  };
  switch (event.kind) {
    case PointerEvent::Kind::Move: move(event.x, event.y, out); break;
    case PointerEvent::Kind::Press: append(press(event.x, event.y)); break;
    case PointerEvent::Kind::Release: append(release(event.x, event.y, event.modifiers.word())); break;
    case PointerEvent::Kind::Scroll: scroll_by(event.delta, event.x, event.y); break;
    case PointerEvent::Kind::Cancel:
      search_focused = false;
      pressed.reset();
      drop.reset();
      needs_rebuild = true;
      // A drag takes precedence over a rename, so a cancel sends at most one abort.
      if (drag) {
        drag.reset();
        out.emplace_back(Intent::AbortGesture{});
      } else if (rename) {
        rename.reset();
        out.emplace_back(Intent::AbortGesture{});
      }
      break;
  }
  apply_visuals();
  return out;
}

// ---------------------------------------------------------------------------
// Keys

void LeftPanel::tab_focus(bool backward) {
  using Kind = LeftPanelTarget::Kind;
  // The stops in walking order. With one scene, three rows and is_focus_row true for row 1 alone:
  // the scene, row 0, row 1, its eye and lock, row 2, then the three tabs.
  std::vector<LeftPanelTarget> order;
  if (model && model->tab == 0) {
    for (std::size_t k = 0; k < model->scenes.size(); ++k) order.push_back({Kind::Scene, k});
  }
  for (const std::size_t r : visible_rows) {
    order.push_back({Kind::Row, r});
    if (!is_focus_row(r)) continue;
    if (model && r < model->rows.size() && model->rows[r].has_children) order.push_back({Kind::Disclosure, r});
    order.push_back({Kind::Eye, r});
    order.push_back({Kind::Lock, r});
  }
  // On the catalogue tabs the layer rows gathered above are not on show, so their stops are
  // replaced.
  if (model && model->tab != 0) {
    order.clear();
    for (std::size_t j = 0; j < stops.size(); ++j) order.push_back({Kind::CatalogStop, j});
  }
  for (std::size_t t = 0; t < 3; ++t) order.push_back({Kind::Tab, t});
  const std::size_t n = order.size();
  const auto at = focus ? std::find(order.begin(), order.end(), *focus) : order.end();
  // An unset focus, or one whose stop has gone, enters at the near end. The tabs are in the list
  // in every case, so front and back exist.
  if (at == order.end()) {
    focus = backward ? order.back() : order.front();
  } else {
    const auto k = static_cast<std::size_t>(at - order.begin());
    // Adding n before subtracting keeps the unsigned index from wrapping: from 0 of 9 stops,
    // backward gives 8.
    focus = order[backward ? (k + n - 1) % n : (k + 1) % n];
  }
  reveal_focus();
  needs_rebuild = true;
}

std::vector<Intent> LeftPanel::key(const KeyEvent& event) {
  std::vector<Intent> out = std::exchange(pending_intents, {});
  // Ends the handling of a key and moves the result out, so it may run once per event, as the last
  // step.
  const auto finish = [&](std::vector<Intent> more) {
    for (Intent& intent : more) out.push_back(std::move(intent));
    apply_visuals();
    return std::move(out);
  };
  const std::uint32_t modifiers = event.modifiers.word();

  // The search field takes keys ahead of the rest. Tab alone leaves it and falls through to the
  // code below, which can then move the focus.
  if (search_focused) {
    if (event.key == KeyName::Tab) {
      search_focused = false;
    } else {
      needs_rebuild = true;
      if (!session) return finish({});
      switch (session->apply(event)) {
        case TextOutcome::Handled: return finish({Intent::SearchComponents{session->text()}});
        case TextOutcome::Commit:
        // Both outcomes merely leave the field, because the text was already sent as it was
        // edited.
        case TextOutcome::Cancel: search_focused = false; return finish({});
        case TextOutcome::Ignored: return finish({});
      }
      std::unreachable();
    }
  }
  // Checked before the rename and focus cases so that Escape during a drag ends just the drag.
  if (event.key == KeyName::Escape && drag) {
    drag.reset();
    pressed.reset();
    drop.reset();
    needs_rebuild = true;
    return finish({Intent::AbortGesture{}});
  }
  if (rename) {
    // Tab commits the name and stops there; the focus does not move with this key.
    if (event.key == KeyName::Tab) return finish(commit_rename());
    if (!session) return finish({});
    switch (session->apply(event)) {
      case TextOutcome::Handled: needs_rebuild = true; return finish({});
      case TextOutcome::Commit: return finish(commit_rename());
      case TextOutcome::Cancel: return finish(cancel_rename());
      case TextOutcome::Ignored: return finish({});
    }
    std::unreachable();
  }
  switch (event.key) {
    case KeyName::Tab: tab_focus(event.modifiers.shift); return finish({});
    case KeyName::Escape:
      focus.reset();
      pressed.reset();
      needs_rebuild = true;
      return finish({});
    case KeyName::Enter:
      if (!focus) return finish({});
      // Enter renames a focused row, whereas Space selects it. On the other stops both keys
      // activate.
      if (focus->kind == LeftPanelTarget::Kind::Row) {
        begin_rename(focus->index);
        return finish({});
      }
      return finish(activate(*focus, modifiers));
    case KeyName::Space:
      if (!focus) return finish({});
      return finish(activate(*focus, modifiers));
    case KeyName::ArrowUp:
    case KeyName::ArrowDown: {
      if (!model || model->tab != 0 || visible_rows.empty()) return finish({});
      std::size_t p = 0;
      // Without a focused visible row the walk starts from position 0, so the down arrow lands on
      // position 1 if there are two rows or more.
      if (const auto row = focus ? focus->row() : std::nullopt) p = visible_position(*row).value_or(0);
      const std::size_t n = visible_rows.size();
      p = event.key == KeyName::ArrowUp ? (p == 0 ? 0 : p - 1) : std::min(p + 1, n - 1);
      focus = LeftPanelTarget{LeftPanelTarget::Kind::Row, visible_rows[p]};
      reveal_focus();
      needs_rebuild = true;
      // Passing the modifiers on makes Shift with an arrow extend the selection from the anchor,
      // as a shift-click does.
      return finish(activate(*focus, modifiers));
    }
    case KeyName::ArrowLeft:
    case KeyName::ArrowRight:
    case KeyName::Backspace:
    case KeyName::Delete:
    case KeyName::SelectAll:
    case KeyName::Typed: return finish({});
  }
  std::unreachable();
}

std::vector<Intent> LeftPanel::blur() {
  search_focused = false;
  focus.reset();
  pressed.reset();
  drop.reset();
  needs_rebuild = true;
  // Losing the focus keeps an edited name, unlike a cancel, but aborts a drag. The rename intent
  // comes first.
  std::vector<Intent> out = commit_rename();
  if (drag) {
    drag.reset();
    out.emplace_back(Intent::AbortGesture{});
  }
  return out;
}

bool LeftPanel::at_tab_boundary(bool backward) const {
  using Kind = LeftPanelTarget::Kind;
  // While text is being edited, Tab commits the rename or leaves the field, so the focus is not at
  // the edge.
  if (rename || search_focused) return false;
  // The third tab is the last stop tab_focus lists.
  if (!backward) return focus == LeftPanelTarget{Kind::Tab, 2};
  LeftPanelTarget first{Kind::Tab, 0};
  if (model && !model->scenes.empty()) {
    first = {Kind::Scene, 0};
  } else if (!visible_rows.empty()) {
    first = {Kind::Row, visible_rows.front()};
  }
  return focus == first;
}

}  // namespace florn::ui::left_panel
