// WindowSurface: hit testing, pointer and key handling, caret placement and
// the live looks of the controls.

#include <unordered_set>

#include "domain/scene/frame.hpp"
#include "ui/widgets/text_field.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui {

using domain::Node;

// Bounds come from the last layout pass, so a hit is only as fresh as that pass. Anchored texts
// are tested first and block the controls beneath them. Controls are then tried from last
// registered to first, so where two overlap the later one wins.
std::optional<NodeId> WindowSurface::control_at(float x, float y) const {
  for (const AnchoredText& entry : anchored) {
    const auto box = bounds_of(entry.text);
    if (box && box->contains(x, y)) return std::nullopt;
  }
  for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
    const auto box = bounds_of(control->first);
    if (!box || !box->contains(x, y)) continue;
    bool visible = true;
    const Node* node = scene.node(control->first);
    std::optional<NodeId> walk = node != nullptr ? node->parent : std::nullopt;
    // A point inside the control's own box can still lie in a part cut off by an ancestor. The
    // walk goes up through the parents, and a clipping frame that has no bounds or doesn't contain
    // the point hides the control. The search then goes on with earlier controls.
    while (walk && visible) {
      const Node* above = scene.node(*walk);
      if (above == nullptr) break;
      const auto* frame = above->data.get_if<domain::Frame>();
      if (frame != nullptr && frame->clips_content) {
        const auto clip = bounds_of(*walk);
        visible = clip && clip->contains(x, y);
      }
      walk = above->parent;
    }
    if (visible) return control->first;
  }
  return std::nullopt;
}

std::optional<SurfaceAction> WindowSurface::pointer(const PointerEvent& event) {
  switch (event.kind) {
    case PointerEvent::Kind::Move:
      hovered = control_at(event.x, event.y);
      apply_visual_states();
      return std::nullopt;
    case PointerEvent::Kind::Press:
      pressed = control_at(event.x, event.y);
      // A press on empty space clears the focus too, because control_at returns nothing there.
      focused = pressed;
      dirty = true;
      apply_visual_states();
      return std::nullopt;
    case PointerEvent::Kind::Release: {
      // pressed is emptied before the looks are applied, so the control is drawn released, while
      // the old id is kept for the click test below.
      const std::optional<NodeId> was = std::exchange(pressed, std::nullopt);
      apply_visual_states();
      if (!was || control_at(event.x, event.y) != was) return std::nullopt;
      const SurfaceAction* action = action_of(*was);
      if (action == nullptr) return std::nullopt;
      return *action;
    }
    case PointerEvent::Kind::Scroll:
      apply_visual_states();
      return std::nullopt;
    case PointerEvent::Kind::Cancel:
      pressed.reset();
      apply_visual_states();
      return std::nullopt;
  }
  std::unreachable();
}

std::optional<SurfaceAction> WindowSurface::key(const KeyEvent& event) {
  if (event.key == KeyName::Tab) {
    const std::size_t n = controls.size();
    if (n == 0) return std::nullopt;
    std::optional<std::size_t> current;
    // If the focused id is not among the controls, current stays empty and Tab starts from an end
    // as if nothing had focus.
    for (std::size_t i = 0; i < n && focused; ++i) {
      if (controls[i].first == *focused) current = i;
    }
    std::size_t next = 0;
    if (!current) {
      next = event.modifiers.shift ? n - 1 : 0;
    } else if (event.modifiers.shift) {
      // Adding n first keeps the unsigned index from going below zero: with three controls and
      // current 0, (0 + 3 - 1) % 3 gives 2.
      next = (*current + n - 1) % n;
    } else {
      next = *current + 1 == n ? 0 : *current + 1;
    }
    focused = controls[next].first;
    dirty = true;
    apply_visual_states();
    return std::nullopt;
  }
  if (event.key == KeyName::Enter || event.key == KeyName::Space) {
    if (!focused) return std::nullopt;
    const SurfaceAction* action = action_of(*focused);
    if (action == nullptr) return std::nullopt;
    return *action;
  }
  return std::nullopt;
}

// Returns false and leaves the editing session untouched when the point is outside the field or
// the value has no text span or bounds. The x handed to hit_index is measured from the value's
// left edge, not the window's.
bool WindowSurface::place_text(std::string_view role, TextEditing& editing, bool masked, float x, float y,
                               bool extend, bool word, domain::layout::Measure& measure) {
  const std::string path(role);
  const auto field = bounds_of(role_id(path));
  if (!field || !field->contains(x, y)) return false;
  const NodeId value = role_id(path + "/value");
  const Node* node = scene.node(value);
  const auto* text = node == nullptr ? nullptr : node->data.get_if<domain::Text>();
  const auto box = bounds_of(value);
  if (text == nullptr || text->spans.empty() || !box) return false;
  const std::size_t index =
      TextField::hit_index(editing.text(), text->spans.front(), measure, masked, x - box->x);
  editing.place_caret(index, extend, word);
  return true;
}

void WindowSurface::apply_visual_states() {
  std::unordered_set<NodeId> control_ids;
  control_ids.reserve(controls.size());
  for (const auto& control : controls) control_ids.insert(control.first);
  for (const auto& [id, visual] : visuals) {
    const RoleEntry* entry = roles.get(id);
    // Disabled and loading roles take part although a disabled button is not in controls; leaving
    // them out would skip their looks.
    const bool takes_part = control_ids.contains(id) || (entry != nullptr && (entry->disabled || entry->loading));
    if (!takes_part || entry == nullptr || entry->kind == RoleKind::Clip) continue;
    Visual::apply(visual, scene, roles, id, palette,
                  VisualState{hovered == id, pressed == id, focused == id});
  }
}

}  // namespace florn::ui
