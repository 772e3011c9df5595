// The widgets' side of the omnibar's prompt field and of the floating
// widgets' pointer input: a press on the field focuses it and has the
// field place the caret; secondary presses open the context menu, which
// then takes the other buttons while its rows take the primary one.

#include <algorithm>
#include <chrono>

#include <spdlog/spdlog.h>

#include "editor/input/canvas_pointer.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/input/prompt_strip.hpp"
#include "editor/input/text_menu_fields.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/panels/agent_shared_state.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/panels/agent_ui.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"

namespace florn::renderer::window {

namespace {

// In points, and the same 280 as `kFieldInspectorPoints` in omnibar_field.cpp. Hit tests go
// through this one and caret placement through the other, so changing one alone would part the
// area that takes a press from the text position it is measured against.
constexpr float kOmnibarInspectorPoints = 280.0F;
constexpr float kOmnibarLeftPanelPoints = 280.0F;

}  // namespace

// ------------------------------------------------------------ the field

void WidgetInput::omnibar_typing() { window_.pointer.release_pan_key(); }

// With no epoch, `prompt_strip_state` works out no blink phase and leaves `caret_visible` at its
// default.
void WidgetInput::omnibar_left() { window_.caret_blink_epoch.reset(); }

// Mixes units: width and height are pixels, while the left panel and the inspector are points. The
// panel is capped at the window's own width, so a 200 pixel window at scale 1 gives 200, not 280.
canvas_chrome::ChromeLayout WidgetInput::canvas_controls_layout() const {
  const float s = static_cast<float>(std::max(context_.view.scale, 0.1));
  const auto width = static_cast<float>(window_.size.width);
  const float left = pointer_state().left_panel_shown ? std::min(width / s, kOmnibarLeftPanelPoints) : 0.0F;
  return canvas_chrome::ChromeLayout{width, static_cast<float>(window_.size.height), s, left, kOmnibarInspectorPoints};
}

// The first model that is selected, available and named; a selected but unavailable one yields
// "Agent". The label's width enters both the hit tests and the field's text width, so they all
// have to take the label from here.
std::string WidgetInput::prompt_chip_label() const {
  for (const protocol::AgentModel& model : parts_.bands.agent_ui().models) {
    if (model.selected && model.available && !model.name.empty()) return model.name;
  }
  return "Agent";
}

canvas_chrome::PromptStripState WidgetInput::prompt_strip_state(Instant now) const {
  canvas_chrome::PromptStripState strip;
  strip.model_label = prompt_chip_label();
  strip.prompt = parts_.prompt.composer().omnibar_text;
  // The caret in characters, from the field's byte offset.
  std::size_t caret_bytes = strip.prompt.size();
  // The reached field can lag behind a prompt set by someone else. Its caret counts only while its
  // text equals the prompt; otherwise the caret is shown at the end.
  const std::optional<omnibar::Field>& field = parts_.prompt.reached_field();
  if (field && field->session().text() == strip.prompt) {
    caret_bytes = std::min(field->session().caret(), strip.prompt.size());
  }
  for (std::size_t i = 0; i < caret_bytes; ++i) {
    // Counts the bytes that are not UTF-8 continuation bytes. For "aé" with the caret at byte 3,
    // the "a" and the first byte of "é" count and the last is skipped, giving 2.
    if ((static_cast<unsigned char>(strip.prompt[i]) & 0xC0) != 0x80) ++strip.caret;
  }
  strip.has_text = !is_blank_prompt(strip.prompt);
  strip.focused = parts_.prompt.composer().omnibar_focus;
  if (window_.caret_blink_epoch) {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - *window_.caret_blink_epoch).count();
    // Shown for 0 to 529 ms, hidden for 530 to 1059, shown again from 1060. A `now` earlier than
    // the epoch counts as shown and never reaches the unsigned cast.
    strip.caret_visible = since < 0 || (static_cast<std::uint64_t>(since) / kCaretBlinkMs) % 2 == 0;
  }
  strip.running = std::ranges::any_of(parts_.bands.agent_ui().turns, [](const AgentTurnRecord& record) {
    return record.status.kind == TurnStatus::Kind::Running;
  });
  strip.chip_muted = !parts_.prompt.composer().connected;
  strip.chip_open = parts_.bands.agent_menus().model_open();
  strip.raised = parts_.prompt.raised();
  return strip;
}

std::optional<OmnibarFieldGeometry> WidgetInput::omnibar_geometry() const {
  const float s = static_cast<float>(std::max(context_.view.scale, 0.1));
  const auto width = static_cast<float>(window_.size.width);
  const auto height = static_cast<float>(window_.size.height);
  // Scaled back to pixels, which `omnibar_field_geometry` expects, whereas
  // `canvas_controls_layout` passes points. A 1600 pixel window at scale 2 gives 280 points, so
  // 560 pixels.
  const float left = pointer_state().left_panel_shown ? std::min(width / s, kOmnibarLeftPanelPoints) * s : 0.0F;
  const float label = model_label_width(prompt_chip_label(), s);
  return omnibar_field_geometry(width, height, s, left, label);
}

bool WidgetInput::omnibar_field_hit() const {
  const canvas_chrome::ChromeLayout layout = canvas_controls_layout();
  const base::Vec2 pointer{static_cast<float>(pointer_state().cursor.x), static_cast<float>(pointer_state().cursor.y)};
  const float label = model_label_width(prompt_chip_label(), layout.scale);
  return canvas_chrome::hit_model(pointer, layout, label) == canvas_chrome::ChromeHit::Strip;
}

bool WidgetInput::omnibar_click(bool extend, bool double_press) {
  if (!omnibar_field_hit()) return false;
  parts_.keys.focus_omnibar();
  const std::optional<OmnibarFieldGeometry> field = omnibar_geometry();
  if (!field) return false;
  const float s = static_cast<float>(std::max(context_.view.scale, 0.1));
  // Both values are physical pixels. With the text starting at 464 and the cursor at 500 the
  // offset is 36; a press left of the text gives a negative one.
  parts_.prompt.place_caret(static_cast<float>(pointer_state().cursor.x) - field->text_left, s, extend, double_press);
  return true;
}

// ----------------------------------------------- floating widgets' input

bool WidgetInput::route_widget_input(const shell::WindowEvent& event) {
  // A press elsewhere closed the menu's floating band: the menu went with it.
  if (parts_.context_menu.session() && !parts_.bands.floating_open()) parts_.context_menu.forget();
  // The context menu's `hover` and `pointer` take the cursor divided by this scale, the chrome hit
  // tests take it in raw pixels: 300 pixels at scale 2 is 150 for the menu.
  const double scale = std::max(context_.view.scale, 0.1);
  const CursorPosition& cursor = pointer_state().cursor;
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    if (parts_.context_menu.session()) {
      parts_.context_menu.hover(static_cast<float>(moved->x / scale), static_cast<float>(moved->y / scale));
    }
    // The panels still see the move.
    return false;
  }
  const auto* button = std::get_if<shell::events::MouseInput>(&event);
  if (button == nullptr) return false;
  const bool primary = button->button == shell::MouseButton::left;
  const base::Vec2 point{static_cast<float>(cursor.x / scale), static_cast<float>(cursor.y / scale)};
  // Checked before the other widgets, so while the menu has a session no button event reaches the
  // model button, the send button or the field below.
  if (parts_.context_menu.session()) {
    // Its rows (the floating band) take the primary button; a primary
    // release also marks the menu closing, so the next move closes it.
    if (primary) {
      if (!button->pressed) parts_.context_menu.pointer(false, true, point);
      return false;
    }
    // Presses and releases of the other buttons are both consumed here.
    parts_.context_menu.pointer(button->pressed, false, point);
    return true;
  }
  // An open agent menu takes the pointer through the panels.
  if (parts_.bands.agent_menus().open()) return false;
  // A shown colour picker holds back every branch below, the context menu included.
  const bool colour_picker = parts_.fields.field_shown(TextFocus::ColourPicker);
  // A lambda, called last in its condition, so the label is measured only for a primary press that
  // has passed the other checks.
  const auto on_model_button = [&] {
    const canvas_chrome::ChromeLayout layout = canvas_controls_layout();
    const base::Vec2 pixel{static_cast<float>(cursor.x), static_cast<float>(cursor.y)};
    const float label = model_label_width(prompt_chip_label(), layout.scale);
    return canvas_chrome::hit_model(pixel, layout, label) == canvas_chrome::ChromeHit::ModelChip;
  };
  if (primary && button->pressed && !window_.canvas.canvas_busy() && !colour_picker &&
      !parts_.bands.floating_open() && on_model_button()) {
    parts_.prompt.open_model_menu();
    return true;
  }
  const auto on_zoom_percentage = [&] {
    const base::Vec2 pixel{static_cast<float>(cursor.x), static_cast<float>(cursor.y)};
    return canvas_chrome::hit(pixel, canvas_controls_layout()) == canvas_chrome::ChromeHit::ZoomPercentage;
  };
  if (primary && button->pressed && !window_.canvas.canvas_busy() && !colour_picker &&
      !parts_.bands.floating_open() && on_zoom_percentage()) {
    // The zoom control's percentage opens the zoom menu in place of every
    // other floating menu.
    parts_.prompt.open_zoom_menu();
    return true;
  }
  // Unlike the primary branches this does not ask whether the canvas is busy, but it does give way
  // when a band has taken the keyboard.
  if (button->button == shell::MouseButton::right && button->pressed && !parts_.bands.floating_open() &&
      !parts_.bands.keyboard_taken() && !colour_picker) {
    parts_.context_menu.open({static_cast<float>(cursor.x), static_cast<float>(cursor.y)}, window_.size);
    // Opening may leave no session; the press then counts as unhandled and goes on.
    return parts_.context_menu.session().has_value();
  }
  // The send button sends the prompt, or stops the running work.
  if (primary && button->pressed && !window_.canvas.canvas_busy() && !colour_picker &&
      parts_.prompt.send_button_hit(static_cast<float>(cursor.x), static_cast<float>(cursor.y))) {
    // This branch does not test `floating_open`, so the button also works under a floating band
    // that is neither the context menu nor an agent menu. It precedes the field's test, so a press
    // that hits both sends the prompt instead of placing the caret.
    parts_.prompt.send_prompt();
    context_.redraw.request_redraw();
    return true;
  }
  if (primary && button->pressed && !window_.canvas.canvas_busy() && !colour_picker &&
      !parts_.bands.floating_open() && omnibar_field_hit()) {
    const base::Vec2 pixel{static_cast<float>(cursor.x), static_cast<float>(cursor.y)};
    // Each call records a press, so it must run once per press, and only after the field was hit;
    // a press that misses the field is not recorded here.
    const bool double_press = panel_press_.press(pointer_state().button_at, pixel);
    return omnibar_click((pointer_state().modifiers & shell::Modifier::shift) != 0, double_press);
  }
  // With no context menu, releases end up unhandled, since every branch above asks for a press.
  return false;
}

}  // namespace florn::renderer::window
