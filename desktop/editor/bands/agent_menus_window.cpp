// The window's side of the canvas controls' floating menus: the omnibar's
// model button opens the model menu, and every frame the open menu follows
// the agent state, the theme and the window, placed above its control.

#include <algorithm>

#include "editor/bands/agent_menus.hpp"
#include "editor/editor_window.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"

namespace florn::renderer::window {

namespace {

// The omnibar strip rises by this much while a selection shows as context.
constexpr float kMenuRaisedStrip = 36.0F;

}  // namespace

void EditorWindow::leave_for_agent_menu() {
  end_text_entry();
  agent_.omnibar_focus = false;
  caret_blink_epoch_.reset();
  omnibar_last_edit_.reset();
  (void)bands_.close_floating();
  agent_.thread_open = false;
  agent_.thread_keyboard = false;
}

void EditorWindow::open_zoom_menu() {
  leave_for_agent_menu();
  bands_.agent_menus().open_zoom();
  sync_agent_menus();
  request_redraw();
}

void EditorWindow::open_model_menu() {
  leave_for_agent_menu();
  bands_.agent_menus().open_model();
  send_model_settings(std::nullopt);
  sync_agent_menus();
  request_redraw();
}

void EditorWindow::sync_agent_menus() {
  AgentMenus& menus = bands_.agent_menus();
  // Another document closes the menus of the last one.
  if (menus.follow_document(document_.id().uuid())) request_redraw();
  if (!menus.open()) return;
  const canvas_chrome::ChromeLayout layout = canvas_controls_layout();
  const float s = layout.scale;
  const float width = layout.width;
  const float height = layout.height;
  if (menus.zoom_open()) {
    const std::optional<canvas_chrome::ChromeRect> zoom = canvas_chrome::zoom_control(layout);
    if (!zoom) {
      if (menus.close()) request_redraw();
      return;
    }
    const ui::Rect control{zoom->x / s, zoom->y / s, zoom->w / s, zoom->h / s};
    if (menus.sync_zoom(palette_is_dark(), width / s, height / s, control)) request_redraw();
    return;
  }
  const std::optional<canvas_chrome::ChromeRect> strip = canvas_chrome::prompt_strip(layout);
  if (!strip) {
    // No omnibar, no button to hang the menu from.
    if (menus.close()) request_redraw();
    return;
  }
  const float label = canvas_chrome::measure_text(prompt_chip_label(), "Inter", 12.0F * s);
  const canvas_chrome::ChromeRect chip = canvas_chrome::model_chip(*strip, s, label);
  ui::model_menu::MenuPoint anchor{(chip.x + chip.w) / s, strip->y / s};
  if (!selection_.empty()) anchor.y -= kMenuRaisedStrip;
  AgentUi& ui = bands_.agent_ui();
  ui.menu.effort = static_cast<ui::model_menu::Effort>(std::min<std::uint8_t>(agent_effort_, 4));
  static const BandIcons icons;
  if (menus.sync_model(ui.menu, palette_is_dark(), icons, width / s, height / s, anchor)) request_redraw();
}

}  // namespace florn::renderer::window
