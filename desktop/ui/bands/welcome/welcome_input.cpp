// Welcome: keys, pointer events, the project-name field and the recent
// rows' keyboard navigation.

#include <charconv>
#include <cmath>

#include "base/text/format.hpp"
#include "ui/bands/welcome/recent_rows.hpp"
#include "ui/bands/welcome/welcome.hpp"

namespace florn::ui {

namespace welcome_input_detail {

// The trailing slash keeps sibling roles such as "welcome/recents" and "welcome/recent-rows" from
// matching.
constexpr std::string_view kRecentPrefix = "welcome/recent/";
constexpr std::string_view kNameField = "welcome/name";

// The row index of a "welcome/recent/{k}" role; none for any other text.
std::optional<std::size_t> recent_index(std::string_view role) {
  if (!role.starts_with(kRecentPrefix)) return std::nullopt;
  const std::string_view digits = role.substr(kRecentPrefix.size());
  if (digits.empty()) return std::nullopt;
  std::size_t index = 0;
  // The whole rest must be digits: "welcome/recent/12" gives 12, while "welcome/recent/1/lines"
  // stops at the slash and gives none. A number too large for `std::size_t` sets `error` and gives
  // none as well.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return index;
}

}  // namespace welcome_input_detail

void Welcome::begin_edit() {
  if (session_ == nullptr) return;
  // Beginning again during an edit would restart the session from `name_text` and lose its caret
  // and selection.
  if (!editing) session_->begin(name_text);
  editing = true;
}

std::vector<Intent> Welcome::route_outcome(const SurfaceOutcome& outcome) {
  if (!outcome) return {};
  if (const auto* use = std::get_if<SurfaceAction::UseIntent>(&outcome->kind)) return {use->intent};
  if (const auto* local = std::get_if<SurfaceAction::Local>(&outcome->kind)) {
    // Both local actions carry `name_text`, the text as typed so far, not the model's
    // `project_name`, which may lag behind it.
    if (local->code == kChooseFolder) return {Intent::ChooseFolder{name_text}};
    if (local->code == kCreate) return {Intent::CreateProject{name_text}};
    return {};
  }
  begin_edit();
  return {};
}

std::vector<Intent> Welcome::key(const KeyEvent& key) {
  using welcome_input_detail::recent_index;
  const bool recovery = model_ && model_->recovery;
  const bool grant = model_ && model_->grant_path;
  // Tested before everything else, so Escape cannot dismiss the recovery question, even when a
  // grant is pending too.
  if (key.key == KeyName::Escape && recovery) return {};

  // Up and down among the recent rows, built or not.
  const bool step = key.key == KeyName::Tab || key.key == KeyName::ArrowUp || key.key == KeyName::ArrowDown;
  if (step && !recovery && !grant && surface.focused) {
    const domain::Node* node = surface.scene.node(*surface.focused);
    const std::optional<std::size_t> k = node != nullptr ? recent_index(node->name) : std::nullopt;
    if (k) {
      const bool back = key.key == KeyName::ArrowUp || (key.key == KeyName::Tab && key.modifiers.shift);
      // `*k` is unsigned, so row 0 must be ruled out before subtracting. At either end of the list
      // the key falls through to the handling below.
      const bool exists = back ? *k >= 1 : *k + 1 < recent_count();
      if (exists) {
        const std::size_t target = back ? *k - 1 : *k + 1;
        surface.focused = surface.record_role_name(fmt::format("welcome/recent/{}", target));
        const float top = static_cast<float>(target) * kRowHeight;
        // Scrolls just far enough to show the whole target row. From scroll 0, row 12 spans 576 to
        // 624, so scroll becomes 624 - 432 = 192; a row above the view is put at its top.
        if (scroll > top) {
          scroll = top;
        } else if (scroll + kListHeight < top + kRowHeight) {
          scroll = top + kRowHeight - kListHeight;
        }
        dirty = true;
        return {};
      }
    }
  }

  const NodeId name_field = surface.record_role_name(welcome_input_detail::kNameField);
  // This only opens the edit; the same key goes on to `apply` below, so the first typed letter is
  // not lost.
  if (key.key == KeyName::Typed && !editing && surface.focused == name_field) begin_edit();

  if (key.key == KeyName::Tab) {
    // Nothing needs saving here, because `name_text` is updated after each key the session
    // handles.
    editing = false;
    const SurfaceOutcome outcome = surface.key(key);
    welcome::paint_recent_rows(surface);
    const float delta = surface.focus_scroll_delta(surface.record_role_name("welcome/recents"));
    if (delta != 0.0F) {
      // Only the lower bound is kept here; a scroll past the last row is pulled back by `rebuild`.
      scroll = std::max(0.0F, scroll + delta);
      dirty = true;
    }
    if (surface.focused == name_field) {
      begin_edit();
      return {};
    }
    return route_outcome(outcome);
  }
  if (!editing) {
    // Reached only outside an edit. While the name is edited, Escape goes to the session instead.
    if (key.key == KeyName::Escape && grant) return {Intent::CancelWelcome{}};
    const SurfaceOutcome outcome = surface.key(key);
    welcome::paint_recent_rows(surface);
    return route_outcome(outcome);
  }
  if (session_ == nullptr) return {};
  switch (session_->apply(key)) {
    // The edit is reported for each handled key, without comparing the old and new text.
    case TextOutcome::Handled:
      name_text = session_->text();
      dirty = true;
      return {Intent::ProjectNameEdited{name_text}};
    // Both endings keep `name_text` as it stands; Cancel does not bring back the earlier name.
    case TextOutcome::Commit:
    case TextOutcome::Cancel:
      editing = false;
      return {};
    case TextOutcome::Ignored:
      return {};
  }
  return {};
}

std::vector<Intent> Welcome::pointer(const PointerEvent& event) {
  // An infinite delta would stay in `scroll` for good, since adding finite deltas to it changes
  // nothing.
  if (event.kind == PointerEvent::Kind::Scroll && !in_dialog() && std::isfinite(event.delta)) {
    const std::optional<Rect> list = surface.bounds_of(surface.record_role_name("welcome/recents"));
    if (list && list->contains(event.x, event.y)) {
      scroll = std::max(0.0F, scroll + event.delta);
      dirty = true;
    }
  }
  const SurfaceOutcome outcome = surface.pointer(event);
  welcome::paint_recent_rows(surface);
  return route_outcome(outcome);
}

bool Welcome::place_text(float x, float y, bool extend, bool word, domain::layout::Measure& measure) {
  // A click alone does not open an edit here; one must already be running for the caret to move.
  if (!editing || session_ == nullptr) return false;
  if (!surface.place_text(welcome_input_detail::kNameField, *session_, false, x, y, extend, word, measure)) {
    return false;
  }
  surface.focused = surface.record_role_name(welcome_input_detail::kNameField);
  dirty = true;
  return true;
}

std::optional<bool> Welcome::text_context(float x, float y) {
  const NodeId field = surface.record_role_name(welcome_input_detail::kNameField);
  const std::optional<Rect> box = surface.bounds_of(field);
  if (!box || !box->contains(x, y)) return std::nullopt;
  if (!editing && session_ != nullptr) session_->begin(name_text);
  editing = true;
  surface.focused = field;
  if (session_ == nullptr) return std::nullopt;
  return session_->can_copy();
}

}  // namespace florn::ui
