// The panel host's keys: the surface that holds the keyboard takes them;
// Tab and Shift+Tab walk the keyboard focus through the top bar, the left
// panel, the inspector and the omnibar's context row (while it shows) and
// on from one band's last stop to the next band; a tool's letter typed on
// a focused tool button picks that tool; and `blur` takes the keyboard
// from every band.

#include <algorithm>
#include <utility>

#include "editor/panels/agent_menus.hpp"
#include "editor/panels/bands_host.hpp"
#include "protocol/codec/tool.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

namespace {

using ui::Intent;
using ui::KeyName;

// A band with keyboard focus, an open in-band menu, a dragged number field
// or a text edit.
bool band_has_keys(const ui::Band& band) {
  return band.focused.has_value() || band.menu_owner.has_value() || band.number_drag.has_value() || band.editing;
}

// Whether Tab (Shift+Tab when `backward`) leaves `band`: its focus is on
// its last stop (first going back), or it has neither focus nor stops.
bool at_band_boundary(const ui::Band& band, bool backward) {
  if (!band.focused) return band.focus_order.empty();
  if (band.focus_order.empty()) return true;
  return *band.focused == (backward ? band.focus_order.front() : band.focus_order.back());
}

void append_intents(std::vector<Intent>& out, std::vector<Intent> more) {
  for (Intent& intent : more) out.push_back(std::move(intent));
}

// The tool a one-letter key picks, as the intent the top bar's own button
// gives; none for other keys.
std::optional<Intent> tool_shortcut(const ui::KeyEvent& event) {
  if (event.key != KeyName::Typed || event.modifiers.command || event.modifiers.control || event.modifiers.option) {
    return std::nullopt;
  }
  const std::optional<protocol::Tool> tool = protocol::Tool::from_key(event.text);
  if (!tool) return std::nullopt;
  using T = protocol::Tool;
  switch (tool->value()) {
    case T::Select: return Intent{Intent::SetTool{0}};
    case T::Scale: return Intent{Intent::ChooseScaleTool{}};
    case T::Frame: return Intent{Intent::SetTool{4}};
    case T::Rectangle: return Intent{Intent::SetShapeTool{0}};
    case T::Ellipse: return Intent{Intent::SetShapeTool{1}};
    case T::Line: return Intent{Intent::SetShapeTool{4}};
    case T::Pen: return Intent{Intent::SetTool{6}};
    case T::Text: return Intent{Intent::SetTool{5}};
    case T::Comment: return Intent{Intent::SetTool{2}};
    case T::Polygon:
    case T::Star:
    case T::Image:
    case T::Agent: return std::nullopt;
  }
  std::unreachable();
}

}  // namespace

bool Bands::left_panel_active() const {
  return left_.focus.has_value() || left_.rename.has_value() || left_.search_focused || left_.drag.has_value();
}

bool Bands::holds_keyboard() const {
  if (keyboard_taken()) return true;
  // A tool button held for its list takes Escape, which ends the hold.
  if (flyout_hold_) return true;
  // A control a press or Tab focused takes the keys a person types next.
  return top_bar_.focused.has_value() || inspector_.focused.has_value() || (left_shown_ && left_panel_active());
}

bool Bands::keyboard_taken() const {
  if (thread_holds_keyboard()) return true;
  if (agent_menus_->row_focused()) return true;
  if (floating_rect_ || project_menu_rect_ || agent_menus_->open()) return true;
  if (shape_flyout_.open || move_flyout_.open) return true;
  if (inspector_.editing || top_bar_.editing || left_.rename.has_value() || left_.search_focused) return true;
  if (inspector_.number_drag || top_bar_.number_drag || left_.drag) return true;
  return inspector_.menu_owner.has_value() || top_bar_.menu_owner.has_value();
}

bool Bands::inspector_focused_without_text() const { return inspector_.focused.has_value() && !inspector_.editing; }

std::vector<Intent> Bands::top_bar_key(const ui::KeyEvent& event) {
  if (top_bar_.focused) {
    const domain::Node* node = top_bar_.scene.node(*top_bar_.focused);
    if (node != nullptr && node->name.starts_with("top-bar/tool-")) {
      if (std::optional<Intent> tool = tool_shortcut(event)) return {std::move(*tool)};
    }
  }
  std::vector<Intent> out = top_bar_.key(event);
  top_bar_.apply_visual_states();
  layout::Shaper measure;
  top_bar_.layout(measure);
  return out;
}

std::vector<Intent> Bands::inspector_key(const ui::KeyEvent& event) {
  std::vector<Intent> out = inspector_.key(event);
  layout::Shaper measure;
  inspector_.layout(measure);
  return out;
}

std::vector<Intent> Bands::left_panel_key(const ui::KeyEvent& event) {
  std::vector<Intent> out = left_.key(event);
  layout::Shaper measure;
  left_.layout(measure);
  return out;
}

std::optional<Bands::Routed> Bands::docked_key(const ui::KeyEvent& event) {
  const bool tab = event.key == KeyName::Tab;
  const bool shift = event.modifiers.shift;
  Routed routed;
  routed.consumed = true;
  if (band_has_keys(inspector_)) {
    if (!tab || !at_band_boundary(inspector_, shift)) {
      const bool committing = event.key == KeyName::Enter && inspector_.editing;
      const ui::NodeId edited = inspector_.editing_id;
      routed.intents = inspector_key(event);
      // Enter puts what a field holds into the document and gives the keys
      // back to the canvas, where the next letter picks a tool again, also
      // when the value did not change; a value the field cannot take shows
      // its error and keeps the field for another try.
      const ui::RoleEntry* entry = inspector_.roles.get(edited);
      const bool refused = entry != nullptr && entry->error.has_value();
      if (committing && !inspector_.editing && !refused) {
        append_intents(routed.intents, inspector_.blur_for_host());
        inspector_.apply_visual_states();
        inspector_.needs_layout = true;
        if (keyboard_holder_ == BandSlot::Inspector) keyboard_holder_.reset();
        tab_focus_ = false;
      }
      return routed;
    }
    // Leaving the inspector keeps what its field holds; forward, the
    // context row comes next while it shows.
    routed.intents = inspector_.commit_for_host();
    if (shift) {
      append_intents(routed.intents, left_panel_present() ? left_panel_key(event) : top_bar_key(event));
    } else {
      append_intents(routed.intents, agent_menus_->row_active() ? agent_menus_->row_key(event) : top_bar_key(event));
    }
    return routed;
  }
  if (left_shown_ && left_panel_active() && tab && left_.at_tab_boundary(shift)) {
    routed.intents = left_.blur();
    append_intents(routed.intents, shift ? top_bar_key(event) : inspector_key(event));
    return routed;
  }
  if (tab && shift && at_band_boundary(top_bar_, true) &&
      (top_bar_.focused.has_value() || top_bar_.focus_order.empty())) {
    routed.intents = top_bar_.blur_for_host();
    top_bar_.apply_visual_states();
    append_intents(routed.intents, agent_menus_->row_active() ? agent_menus_->row_key(event) : inspector_key(event));
    return routed;
  }
  if (left_shown_) {
    if (left_panel_active()) {
      routed.intents = left_panel_key(event);
      return routed;
    }
    if (tab && !shift && left_model_ && at_band_boundary(top_bar_, false) &&
        (top_bar_.focused.has_value() || top_bar_.focus_order.empty())) {
      // The top bar's field is given up; the left panel takes the focus.
      (void)top_bar_.blur_for_host();
      top_bar_.apply_visual_states();
      routed.intents = left_panel_key(event);
      return routed;
    }
  }
  routed.intents = top_bar_key(event);
  return routed;
}

Bands::Routed Bands::key(const ui::KeyEvent& event) {
  Routed routed;
  // Escape while a tool button is held ends the hold before its list opens
  // and closes whatever floats.
  if (flyout_hold_ && event.key == KeyName::Escape) {
    flyout_hold_ = false;
    close_floating();
    routed.consumed = true;
    routed.intents.emplace_back(Intent::CloseMenu{});
    return routed;
  }
  if (shape_flyout_.open || move_flyout_.open) {
    routed.consumed = true;
    routed.intents = (move_flyout_.open ? move_flyout_ : shape_flyout_).key(event);
    rebuild_tool_flyouts();
    return routed;
  }
  if (project_menu_rect_) {
    routed.consumed = true;
    routed.intents = project_menu_.key(event);
    layout::Shaper measure;
    project_menu_.surface.layout(measure);
    if (routed.intents.empty()) return routed;
    close_floating();
    // Escape only closes the menu.
    if (routed.intents.front().is<Intent::CloseMenu>()) routed.intents.clear();
    return routed;
  }
  if (agent_menus_->open()) {
    routed.intents = agent_menus_->key(event);
    routed.consumed = true;
    return routed;
  }
  if (agent_menus_->row_focused()) {
    routed.consumed = true;
    if (event.key != KeyName::Tab) {
      routed.intents = agent_menus_->row_key(event);
      return routed;
    }
    // Tab leaves the row for the top bar, Shift+Tab for the inspector.
    agent_menus_->blur_row();
    routed.intents = event.modifiers.shift ? inspector_key(event) : top_bar_key(event);
    follow_keyboard();
    return routed;
  }
  if (floating_rect_) {
    routed.consumed = true;
    if (event.key == KeyName::Escape) {
      close_floating();
      return routed;
    }
    // The arrows walk the menu's items as Tab does.
    ui::KeyEvent step = event;
    if (event.key == KeyName::ArrowUp || event.key == KeyName::ArrowDown) {
      step.key = KeyName::Tab;
      step.modifiers.shift = event.key == KeyName::ArrowUp;
    }
    routed.intents = floating_.key(step);
    if (std::ranges::any_of(routed.intents, [](const Intent& intent) {
          return !intent.is<Intent::BeginGesture>() && !intent.is<Intent::CommitGesture>();
        })) {
      close_floating();
    } else {
      lay_out_floating();
    }
    return routed;
  }
  if (thread_holds_keyboard()) {
    routed.intents = thread_.key(event);
    layout::Shaper measure;
    thread_.layout(measure);
    routed.consumed = true;
    return routed;
  }
  const bool tab = event.key == KeyName::Tab;
  if (!tab && !holds_keyboard()) return routed;
  // A control a click focused takes what is typed, and leaves the
  // document's shortcuts to the canvas.
  const bool shortcut = event.modifiers.command || event.modifiers.control || event.modifiers.option;
  if (shortcut && !tab_focus_ && !keyboard_taken()) return routed;
  std::optional<Routed> docked = docked_key(event);
  if (!docked) return routed;
  if (tab) tab_focus_ = true;
  follow_keyboard();
  return std::move(*docked);
}

void Bands::follow_keyboard() {
  // The band that now has the focus lets go of it when a press lands
  // elsewhere.
  if (top_bar_.focused) {
    keyboard_holder_ = BandSlot::TopBar;
  } else if (inspector_.focused) {
    keyboard_holder_ = BandSlot::Inspector;
  } else if (left_.focus || left_.rename || left_.search_focused) {
    keyboard_holder_ = BandSlot::LeftPanel;
  }
}

std::vector<Intent> Bands::release_keyboard() {
  std::vector<Intent> out;
  tab_focus_ = false;
  agent_menus_->blur_row();
  if (!keyboard_holder_) return out;
  switch (*keyboard_holder_) {
    case BandSlot::TopBar: out = top_bar_.blur_for_host(); break;
    case BandSlot::LeftPanel: out = left_.blur(); break;
    case BandSlot::Inspector: out = inspector_.blur_for_host(); break;
    case BandSlot::Floating: close_floating(); break;
  }
  keyboard_holder_.reset();
  return out;
}

void Bands::blur() {
  close_floating();
  (void)agent_menus_->close();
  agent_menus_->blur_row();
  // A band's text edit ends as a blur; a dragged field's gesture is
  // aborted.
  append_intents(pending_, top_bar_.blur_for_host());
  top_bar_.apply_visual_states();
  append_intents(pending_, left_.blur());
  append_intents(pending_, inspector_.blur_for_host());
  inspector_.apply_visual_states();
  keyboard_holder_.reset();
  tab_focus_ = false;
  top_bar_.needs_layout = true;
  inspector_.needs_layout = true;
}

}  // namespace florn::renderer::window
