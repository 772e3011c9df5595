// Band keys and text focus: Tab order, activation, Escape, arrow steps of
// number fields, and the text edit of the focused field with its commit
// into an intent or its refusal with "Invalid value".

#include <charconv>
#include <cmath>

#include "domain/scene/node_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/band/band.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/field_intents.hpp"
#include "ui/widgets/text_field.hpp"

namespace florn::ui {

namespace band_detail {

// arrow_step relies on the empty result: a number that yields no intent for the new value is not
// stepped.
std::optional<Intent> number_intent(const NumberProperty& property, float value);

// Wraps one edit so that it forms a whole gesture by itself: begin, the intent, commit. Code that
// ends without an edit sends AbortGesture instead.
std::vector<Intent> gesture(Intent intent) {
  std::vector<Intent> out;
  out.emplace_back(Intent::BeginGesture{});
  out.push_back(std::move(intent));
  out.emplace_back(Intent::CommitGesture{});
  return out;
}

// The text an edit of `action` starts with; none when no edit starts.
std::optional<std::string> starting_text(const ControlAction& action) {
  if (const auto* number = std::get_if<ControlAction::TypeNumber>(&action.kind)) {
    const NumberProperty& property = number->property;
    // A field without one common value starts empty. finish_text_edit compares against this same
    // text, so leaving such a field empty counts as no change.
    if (property.kind == NumberProperty::Kind::Field && (property.mixed || property.none)) return std::string();
    return inspector::short_float(number->shown);
  }
  if (const auto* text = std::get_if<ControlAction::EditText>(&action.kind)) return text->text;
  if (const auto* name = std::get_if<ControlAction::NameField>(&action.kind)) return name->text;
  return std::nullopt;
}

// The edited number with its unit suffix removed; none when it does not read.
std::optional<float> edited_number(const NumberProperty& property, std::string text) {
  // The suffix is optional, and removing it does not scale the number: "45°" in a rotation reads
  // as 45, and "50%" in a percent field as 50, not 0.5.
  const bool degrees = property.kind == NumberProperty::Kind::Rotation ||
                       (property.kind == NumberProperty::Kind::Field && property.field.kind == 3);
  const bool percent = property.kind == NumberProperty::Kind::Field && property.field.kind == 12;
  const std::string_view suffix = degrees ? "\u00b0" : percent ? "%" : "";
  if (!suffix.empty() && text.ends_with(suffix)) text.resize(text.size() - suffix.size());
  float value = 0.0F;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number has to take up the whole text, so "12px" is refused even though from_chars reads
  // its 12.
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace band_detail

// Looks at editing_id and not at the editing flag, because finish_text_edit asks after it has
// cleared that flag.
bool Band::is_edited_search_field() const {
  if (kind != BandKind::Floating) return false;
  const Control* control = find_control(editing_id);
  const auto* text = control == nullptr ? nullptr : std::get_if<ControlAction::EditText>(&control->action.kind);
  return text != nullptr && text->sub_kind == 0;
}

// An empty result means that nothing was stepped, and key() then offers the arrow to the text
// edit.
std::vector<Intent> Band::arrow_step(const Control& control, bool up, bool shift) const {
  const auto* number = std::get_if<ControlAction::TypeNumber>(&control.action.kind);
  if (number == nullptr) return {};
  const float step = (shift ? 10.0F : 1.0F) * (up ? 1.0F : -1.0F);
  float base = number->shown;
  // While this very field is edited, the step counts from the typed text: with 10 shown and "25"
  // typed, Shift+Down gives 25 - 10 = 15. Text that does not read as a number falls back to the
  // shown value.
  if (editing && editing_id == control.node && text_editing != nullptr) {
    base = band_detail::edited_number(number->property, text_editing->text()).value_or(number->shown);
  }
  auto intent = band_detail::number_intent(number->property, base + step);
  if (!intent) return {};
  return band_detail::gesture(std::move(*intent));
}

std::vector<Intent> Band::key(const KeyEvent& event) {
  // The branches return from a lambda so that each way out still passes through
  // apply_visual_states below.
  std::vector<Intent> out = [&]() -> std::vector<Intent> {
    const bool tab = event.key == KeyName::Tab;
    // Set before the focus moves; the next layout scrolls to whatever is focused by then.
    // needs_layout goes with it because layout() returns at once without it.
    if (kind == BandKind::Inspector && tab) {
      reveal_focus = true;
      needs_layout = true;
    }
    // A stack drag takes Escape before the menu, the number drag and the edit, which all stay as
    // they are.
    if (event.key == KeyName::Escape && stack_drag) {
      end_stack_drag();
      pressed.reset();
      return {};
    }
    bool skip_to_text = false;
    if (event.key == KeyName::Enter && event.modifiers.control && focused) {
      // The menu opens at the centre of the focused control, as there is no pointer position to
      // use. Without a menu the key goes on to the running edit or, if there is none, to
      // activation.
      if (const auto box = bounds(*focused)) {
        if (auto menu = stack_context(box->x + box->width / 2.0F, box->y + box->height / 2.0F)) return {*menu};
      }
      skip_to_text = true;
    }
    // Escape undoes one layer per press: an open menu, then a number drag, then the text edit, and
    // last the focus itself.
    if (!skip_to_text && event.key == KeyName::Escape) {
      if (menu_owner) {
        menu_owner.reset();
        return {Intent::CloseMenu{}};
      }
      if (number_drag) {
        number_drag.reset();
        pressed.reset();
        return {Intent::AbortGesture{}};
      }
      skip_to_text = true;
    }
    const Control* current = focused ? find_control(*focused) : nullptr;
    const bool arrow = event.key == KeyName::ArrowUp || event.key == KeyName::ArrowDown;
    // Comes before the edit sees the key, so that arrows step a number even while its text is
    // being typed.
    if (!skip_to_text && arrow && current != nullptr) {
      auto stepped = arrow_step(*current, event.key == KeyName::ArrowUp, event.modifiers.shift);
      if (!stepped.empty()) return stepped;
    }
    // Typing on a focused field opens its edit, and the same event then reaches apply() below, so
    // the first character is not lost.
    if (!skip_to_text && event.key == KeyName::Typed && !editing && focused) begin_text_edit(*focused);
    // Tab is kept from the edit because it has to finish it and move the focus, which the switch
    // below does.
    if (editing && !tab) {
      if (text_editing == nullptr) return {};
      switch (text_editing->apply(event)) {
        case TextOutcome::Handled:
          sync_field_text(editing_id);
          // The device search follows the text with each key the edit handles, not just on commit.
          if (is_edited_search_field()) search_devices(text_editing->text());
          return {};
        case TextOutcome::Commit: return finish_text_edit(false);
        case TextOutcome::Cancel: return finish_text_edit(true);
        case TextOutcome::Ignored: return {};
      }
      return {};
    }
    switch (event.key) {
      case KeyName::Tab: {
        if (focus_order.empty()) return {};
        // Has to run before begin_text_edit below, which overwrites editing_id and the session
        // text that the commit reads.
        std::vector<Intent> result = finish_text_edit(false);
        const std::size_t n = focus_order.size();
        const auto at = focused ? std::ranges::find(focus_order, *focused) : focus_order.end();
        // Used when the focus is not in the order: Tab enters at the first control, Shift+Tab at
        // the last.
        std::size_t next = event.modifiers.shift ? n - 1 : 0;
        if (at != focus_order.end()) {
          const auto k = static_cast<std::size_t>(at - focus_order.begin());
          // Wraps at both ends: with n = 4, Shift+Tab from 0 gives (0 + 3) % 4 = 3, and Tab from 3
          // gives 0. Adding n first keeps the unsigned index from going below zero.
          next = event.modifiers.shift ? (k + n - 1) % n : (k + 1) % n;
        }
        focused = focus_order[next];
        pressed_focus.reset();
        begin_text_edit(*focused);
        return result;
      }
      case KeyName::Escape:
        if (menu_owner) {
          menu_owner.reset();
          return {Intent::CloseMenu{}};
        }
        focused.reset();
        return {};
      case KeyName::Enter:
      case KeyName::Space:
        if (focused) return activate(*focused);
        return {};
      case KeyName::ArrowUp:
      case KeyName::ArrowDown:
        if (current != nullptr) return arrow_step(*current, event.key == KeyName::ArrowUp, event.modifiers.shift);
        return {};
      default: return {};
    }
  }();
  apply_visual_states();
  return out;
}

void Band::begin_text_edit(const NodeId& id) {
  // Beginning again on the same field keeps its typed text and caret.
  if (editing && editing_id == id) return;
  const Control* control = find_control(id);
  if (control == nullptr) return;
  auto text = band_detail::starting_text(control->action);
  // Controls without editable text end here, so callers may pass any focused control.
  if (!text || text_editing == nullptr) return;
  text_editing->begin(std::move(*text));
  editing = true;
  editing_id = id;
  needs_layout = true;
}

std::vector<Intent> Band::finish_text_edit(bool cancel) {
  if (!editing) return {};
  // Cleared first, while editing_id stays valid for the rest of the function.
  editing = false;
  const NodeId id = editing_id;
  // The caret and selection are hidden here because layout places them only during an edit and
  // would leave them visible.
  if (const domain::Node* node = scene.node(id)) {
    const std::string name = node->name;
    (void)domain::set_visible(scene, role_id(name + "/caret"), false);
    (void)domain::set_visible(scene, role_id(name + "/selection"), false);
  }
  const std::string text = text_editing != nullptr ? text_editing->text() : std::string();
  // A search field changes no document value: its text stays, even on cancel, and no intent is
  // sent.
  if (is_edited_search_field()) {
    search_devices(text);
    return {};
  }
  if (cancel) {
    show_field_value(id);
    return {Intent::AbortGesture{}};
  }
  const Control* control = find_control(id);
  // Passing through a field without changing it edits nothing.
  if (control != nullptr && band_detail::starting_text(control->action) == text) {
    show_field_value(id);
    return {Intent::AbortGesture{}};
  }
  // Stays empty when the control is gone or its text is refused; both end in the error below.
  std::optional<Intent> intent;
  if (control != nullptr) {
    if (const auto* number = std::get_if<ControlAction::TypeNumber>(&control->action.kind)) {
      intent = field_intents::parse(number->property, text);
    } else if (const auto* edit = std::get_if<ControlAction::EditText>(&control->action.kind)) {
      intent = field_intents::text_intent(edit->property, text);
    } else if (std::holds_alternative<ControlAction::NameField>(control->action.kind)) {
      intent = Intent::RenameSelection{text};
    }
  }
  if (!intent) {
    // The last valid value is put back before the message is added; the next handled key removes
    // the message through sync_field_text.
    show_field_value(id);
    Builder builder(scene, roles, palette());
    builder.error(id, "Invalid value");
    needs_layout = true;
    return {Intent::AbortGesture{}};
  }
  // An export edit is sent alone, with no gesture around it.
  if (intent->is<Intent::EditExport>()) return {std::move(*intent)};
  return band_detail::gesture(std::move(*intent));
}

void Band::sync_field_text(const NodeId& id) {
  const domain::Node* node = scene.node(id);
  if (RoleEntry* entry = roles.get_mut(id)) entry->error.reset();
  if (node == nullptr) return;
  const std::string name = node->name;
  const NodeId error = role_id(name + "/error");
  // The message leaves both the scene and the roles, so that no role remains for a removed node.
  if (scene.node(error) != nullptr) {
    (void)scene.remove(error);
    roles.remove(error);
  }
  if (text_editing == nullptr) return;
  const std::string& text = text_editing->text();
  (void)domain::set_text(scene, role_id(name + "/value"), text);
  needs_layout = true;
  // Looked up afresh, so that no entry pointer is held across roles.remove.
  if (RoleEntry* entry = roles.get_mut(id)) entry->tooltip = text;
}

void Band::show_field_value(const NodeId& id) {
  const Control* control = find_control(id);
  const domain::Node* node = scene.node(id);
  if (control == nullptr || node == nullptr) return;
  std::string text;
  if (const auto* number = std::get_if<ControlAction::TypeNumber>(&control->action.kind)) {
    // Formatted with the property and not by starting_text, which would leave a mixed field blank.
    text = field_intents::display(number->property, number->shown);
  } else if (const auto* edit = std::get_if<ControlAction::EditText>(&control->action.kind)) {
    text = edit->text;
  } else if (const auto* name = std::get_if<ControlAction::NameField>(&control->action.kind)) {
    text = name->text;
  } else {
    return;
  }
  (void)domain::set_text(scene, role_id(node->name + "/value"), text);
  if (RoleEntry* entry = roles.get_mut(id)) entry->tooltip = text;
  needs_layout = true;
}

// No value means there is no text to edit at the point; otherwise the flag tells whether something
// can be copied. A field already in edit keeps its session, so the answer is for its present
// selection.
std::optional<bool> Band::text_context(float x, float y) {
  const auto hit = control_at(x, y);
  if (!hit) return std::nullopt;
  const Control* control = find_control(*hit);
  if (!band_detail::starting_text(control->action)) return std::nullopt;
  begin_text_edit(*hit);
  focused = hit;
  if (text_editing == nullptr) return std::nullopt;
  return text_editing->can_copy();
}

std::optional<bool> Band::place_text(bool extend, bool word, domain::layout::Measure& measure, float x, float y) {
  if (!editing || control_at(x, y) != editing_id || text_editing == nullptr) return std::nullopt;
  const domain::Node* node = scene.node(editing_id);
  if (node == nullptr) return std::nullopt;
  const NodeId value = role_id(node->name + "/value");
  const auto box = bounds(value);
  const domain::Node* value_node = scene.node(value);
  const auto* text = value_node == nullptr ? nullptr : value_node->data.get_if<domain::Text>();
  // The first span supplies the style for measuring, so there has to be at least one.
  if (!box || text == nullptr || text->spans.empty()) return std::nullopt;
  // hit_index gets x relative to the value's box: a press at 130 on a value starting at 100 is
  // measured as 30.
  const std::size_t index =
      TextField::hit_index(text_editing->text(), text->spans.front(), measure, false, x - box->x);
  text_editing->place_caret(index, extend, word);
  needs_layout = true;
  return true;
}

std::vector<Intent> Band::release_focus(bool cancel) {
  std::vector<Intent> out = finish_text_edit(cancel);
  // The exchange clears the drag as it tests it, so a second call does not abort it again.
  if (std::exchange(number_drag, std::nullopt)) out.emplace_back(Intent::AbortGesture{});
  focused.reset();
  pressed.reset();
  hovered.reset();
  return out;
}

std::vector<Intent> Band::blur_for_host() { return release_focus(true); }

// Unlike blur_for_host, this keeps a valid typed value; a running number drag is aborted in both
// cases.
std::vector<Intent> Band::commit_for_host() { return release_focus(false); }

}  // namespace florn::ui
