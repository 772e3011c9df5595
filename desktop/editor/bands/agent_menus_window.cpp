// The window's side of the canvas controls' floating menus: the omnibar's
// model button opens the model menu, a leading "/" in the prompt the skill
// menu, and every frame the open menu follows the agent state, the theme
// and the window, placed above its control; the context row follows the
// selection and the chosen skill.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/bands/agent_menus.hpp"
#include "editor/editor_window.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"

namespace florn::renderer::window {

namespace {

// The omnibar strip rises by this much while a selection shows as context.
constexpr float kMenuRaisedStrip = 36.0F;

// A chip's icon for the kind of node it stands for.
std::string_view chip_icon(const domain::Node* node) {
  if (node == nullptr) return "frame";
  switch (node->data.node_kind()) {
    case domain::NodeKind::Group: return "folder";
    case domain::NodeKind::Text: return "type";
    case domain::NodeKind::Note: return "message-square";
    case domain::NodeKind::Path: return "pen-tool";
    case domain::NodeKind::Image: return "image";
    case domain::NodeKind::SceneInstance: return "diamond";
    case domain::NodeKind::Unknown:
    case domain::NodeKind::Frame:
    case domain::NodeKind::Mesh:
    case domain::NodeKind::Light:
    case domain::NodeKind::Camera:
    case domain::NodeKind::Environment: return "frame";
  }
  std::unreachable();
}

// The skill menu's rows: a skill whose id no prompt could carry is shown
// but cannot be chosen.
std::vector<ui::omnibar::MenuSkill> menu_skills(const std::vector<protocol::AgentSkill>& skills) {
  std::vector<ui::omnibar::MenuSkill> rows;
  rows.reserve(skills.size());
  for (const protocol::AgentSkill& skill : skills) {
    rows.push_back({skill.id, skill.name, skill.description, choosable_skill(skill)});
  }
  return rows;
}

}  // namespace

void EditorWindow::leave_for_agent_menu() {
  text_entry_.end();
  omnibar_.blur();
  (void)bands_.close_floating();
  agent_desk_.composer().thread_open = false;
  agent_desk_.composer().thread_keyboard = false;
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
  agent_desk_.send_model_settings(std::nullopt);
  sync_agent_menus();
  request_redraw();
}

void EditorWindow::open_skill_menu() {
  close_floating_widgets();
  if (bands_.agent_ui().skills.empty()) return;
  // The prompt keeps its focus: typing goes on there once a skill is
  // chosen or the menu is closed.
  bands_.agent_menus().open_skill();
  sync_agent_menus();
  request_redraw();
}

bool EditorWindow::omnibar_raised() const {
  return !session_.selection().empty() || bands_.agent_ui().selected_skill.has_value();
}

void EditorWindow::sync_agent_menus() {
  AgentMenus& menus = bands_.agent_menus();
  // Another document closes the menus of the last one and drops the skill
  // chosen for its prompt.
  if (menus.follow_document(session_.document().id().uuid())) {
    bands_.agent_ui().selected_skill.reset();
    request_redraw();
  }
  const canvas_chrome::ChromeLayout layout = canvas_controls_layout();
  const float s = layout.scale;
  const float width = layout.width;
  const float height = layout.height;
  static const BandIcons icons;
  const std::optional<canvas_chrome::ChromeRect> strip = canvas_chrome::prompt_strip(layout);
  // The strip's top as drawn, raised over its context row.
  const float strip_top = strip ? strip->y / s - (omnibar_raised() ? kMenuRaisedStrip : 0.0F) : 0.0F;

  std::vector<ui::omnibar::OmnibarContextItem> items;
  if (const std::optional<AgentContext> context = agent_pump_.prompt_context()) {
    const domain::Scene* scene = session_.document().scene(context->scene);
    for (const auto& [id, name] : context->nodes) {
      items.push_back({name, std::string(chip_icon(scene != nullptr ? scene->node(id) : nullptr)), id});
    }
  }
  std::optional<std::string> skill_label;
  if (const auto& chosen = bands_.agent_ui().selected_skill) skill_label = chosen->label;
  std::optional<ui::Rect> row;
  if (strip && omnibar_raised()) {
    row = ui::Rect{strip->x / s, strip_top, strip->w / s, ui::omnibar::ContextRow::kHeight};
  }
  if (menus.sync_context_row(items, skill_label, palette_is_dark(), icons, row)) request_redraw();

  if (!menus.open()) return;
  if (menus.skill_open()) {
    if (!strip) {
      if (menus.close()) request_redraw();
      return;
    }
    const ui::model_menu::MenuPoint anchor{strip->x / s, strip_top};
    if (menus.sync_skill(menu_skills(bands_.agent_ui().skills), palette_is_dark(), width / s, height / s, anchor)) {
      request_redraw();
    }
    return;
  }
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
  if (!strip) {
    // No omnibar, no button to hang the menu from.
    if (menus.close()) request_redraw();
    return;
  }
  const float label = canvas_chrome::measure_text(prompt_chip_label(), "Inter", 12.0F * s);
  const canvas_chrome::ChromeRect chip = canvas_chrome::model_chip(*strip, s, label);
  const ui::model_menu::MenuPoint anchor{(chip.x + chip.w) / s, strip_top};
  AgentUi& ui = bands_.agent_ui();
  ui.menu.effort = static_cast<ui::model_menu::Effort>(std::min<std::uint8_t>(agent_desk_.effort(), 4));
  if (menus.sync_model(ui.menu, palette_is_dark(), icons, width / s, height / s, anchor)) request_redraw();
}

}  // namespace florn::renderer::window
