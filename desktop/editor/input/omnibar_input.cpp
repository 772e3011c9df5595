// The window's side of the omnibar's prompt field and of the floating
// widgets' pointer input: a press on the field focuses it and has the
// field place the caret; secondary presses open the context menu, which
// then takes the other buttons while its rows take the primary one.

#include <algorithm>
#include <chrono>

#include <spdlog/spdlog.h>

#include "editor/bands/agent_menus.hpp"
#include "editor/editor_window.hpp"
#include "editor/input/omnibar_field.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kOmnibarInspectorPoints = 280.0F;
constexpr float kOmnibarLeftPanelPoints = 280.0F;

}  // namespace

// ------------------------------------------------------------ the field

void EditorWindow::omnibar_typing() { space_held_ = false; }

void EditorWindow::omnibar_left() { caret_blink_epoch_.reset(); }

canvas_chrome::ChromeLayout EditorWindow::canvas_controls_layout() const {
  const float s = static_cast<float>(std::max(scale_factor_, 0.1));
  const auto width = static_cast<float>(window_size_.width);
  const float left = left_panel_shown_ ? std::min(width / s, kOmnibarLeftPanelPoints) : 0.0F;
  return canvas_chrome::ChromeLayout{width, static_cast<float>(window_size_.height), s, left, kOmnibarInspectorPoints};
}

std::string EditorWindow::prompt_chip_label() const {
  for (const protocol::AgentModel& model : bands_.agent_ui().models) {
    if (model.selected && model.available && !model.name.empty()) return model.name;
  }
  return "Agent";
}

canvas_chrome::PromptStripState EditorWindow::prompt_strip_state(Instant now) const {
  canvas_chrome::PromptStripState strip;
  strip.model_label = prompt_chip_label();
  strip.prompt = agent_desk_.composer().omnibar_text;
  // The caret in characters, from the field's byte offset.
  std::size_t caret_bytes = strip.prompt.size();
  const std::optional<omnibar::Field>& field = omnibar_.reached();
  if (field && field->session().text() == strip.prompt) {
    caret_bytes = std::min(field->session().caret(), strip.prompt.size());
  }
  for (std::size_t i = 0; i < caret_bytes; ++i) {
    if ((static_cast<unsigned char>(strip.prompt[i]) & 0xC0) != 0x80) ++strip.caret;
  }
  strip.has_text = !is_blank_prompt(strip.prompt);
  strip.focused = agent_desk_.composer().omnibar_focus;
  if (caret_blink_epoch_) {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - *caret_blink_epoch_).count();
    strip.caret_visible = since < 0 || (static_cast<std::uint64_t>(since) / kCaretBlinkMs) % 2 == 0;
  }
  strip.running = std::ranges::any_of(bands_.agent_ui().turns, [](const AgentTurnRecord& record) {
    return record.status.kind == TurnStatus::Kind::Running;
  });
  strip.chip_muted = !agent_desk_.composer().connected;
  strip.chip_open = bands_.agent_menus().model_open();
  strip.raised = agent_menu_desk_.omnibar_raised();
  return strip;
}

std::optional<OmnibarFieldGeometry> EditorWindow::omnibar_geometry() const {
  const float s = static_cast<float>(std::max(scale_factor_, 0.1));
  const auto width = static_cast<float>(window_size_.width);
  const auto height = static_cast<float>(window_size_.height);
  const float left = left_panel_shown_ ? std::min(width / s, kOmnibarLeftPanelPoints) * s : 0.0F;
  const float label = canvas_chrome::measure_text("Agent", "Inter", 12.0F * s);
  return omnibar_field_geometry(width, height, s, left, label);
}

bool EditorWindow::omnibar_field_hit() const {
  const canvas_chrome::ChromeLayout layout = canvas_controls_layout();
  const base::Vec2 pointer{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  const float label = canvas_chrome::measure_text(prompt_chip_label(), "Inter", 12.0F * layout.scale);
  return canvas_chrome::hit_model(pointer, layout, label) == canvas_chrome::ChromeHit::Strip;
}

bool EditorWindow::omnibar_click(bool extend, bool double_press) {
  if (!omnibar_field_hit()) return false;
  focus_omnibar();
  const std::optional<OmnibarFieldGeometry> field = omnibar_geometry();
  if (!field) return false;
  const float s = static_cast<float>(std::max(scale_factor_, 0.1));
  omnibar_.place_caret(static_cast<float>(cursor_position_.x) - field->text_left, s, extend, double_press);
  return true;
}

// ----------------------------------------------- floating widgets' input

bool EditorWindow::route_widget_input(const shell::WindowEvent& event) {
  // A press elsewhere closed the menu's floating band: the menu went with it.
  if (context_menu_.session() && !bands_.floating_open()) context_menu_.forget();
  const double scale = std::max(scale_factor_, 0.1);
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    if (context_menu_.session()) {
      context_menu_.hover(static_cast<float>(moved->x / scale), static_cast<float>(moved->y / scale));
    }
    // The panels still see the move.
    return false;
  }
  const auto* button = std::get_if<shell::events::MouseInput>(&event);
  if (button == nullptr) return false;
  const bool primary = button->button == shell::MouseButton::left;
  const base::Vec2 point{static_cast<float>(cursor_position_.x / scale), static_cast<float>(cursor_position_.y / scale)};
  if (context_menu_.session()) {
    // Its rows (the floating band) take the primary button; a primary
    // release also marks the menu closing, so the next move closes it.
    if (primary) {
      if (!button->pressed) context_menu_.pointer(false, true, point);
      return false;
    }
    context_menu_.pointer(button->pressed, false, point);
    return true;
  }
  // An open agent menu takes the pointer through the panels.
  if (bands_.agent_menus().open()) return false;
  const auto on_model_button = [&] {
    const canvas_chrome::ChromeLayout layout = canvas_controls_layout();
    const base::Vec2 pixel{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
    const float label = canvas_chrome::measure_text(prompt_chip_label(), "Inter", 12.0F * layout.scale);
    return canvas_chrome::hit_model(pixel, layout, label) == canvas_chrome::ChromeHit::ModelChip;
  };
  if (primary && button->pressed && !canvas_busy() && !pickers_.colour_picker() && !bands_.floating_open() &&
      on_model_button()) {
    agent_menu_desk_.open_model_menu();
    return true;
  }
  const auto on_zoom_percentage = [&] {
    const base::Vec2 pixel{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
    return canvas_chrome::hit(pixel, canvas_controls_layout()) == canvas_chrome::ChromeHit::ZoomPercentage;
  };
  if (primary && button->pressed && !canvas_busy() && !pickers_.colour_picker() && !bands_.floating_open() &&
      on_zoom_percentage()) {
    // The zoom control's percentage opens the zoom menu in place of every
    // other floating menu.
    agent_menu_desk_.open_zoom_menu();
    return true;
  }
  if (button->button == shell::MouseButton::right && button->pressed && !bands_.floating_open() &&
      !bands_.keyboard_taken() && !pickers_.colour_picker()) {
    context_menu_.open({static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)}, window_size_);
    return context_menu_.session().has_value();
  }
  // The send button sends the prompt, or stops the running work.
  if (primary && button->pressed && !canvas_busy() && !pickers_.colour_picker() &&
      agent_pump_.omnibar_button_hit(static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y))) {
    agent_pump_.dispatch_agent_prompt();
    request_redraw();
    return true;
  }
  if (primary && button->pressed && !canvas_busy() && !pickers_.colour_picker() && !bands_.floating_open() &&
      omnibar_field_hit()) {
    const base::Vec2 pixel{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
    const bool double_press = panel_press_.press(button_at_, pixel);
    return omnibar_click((modifiers_ & shell::Modifier::shift) != 0, double_press);
  }
  return false;
}

}  // namespace florn::renderer::window
