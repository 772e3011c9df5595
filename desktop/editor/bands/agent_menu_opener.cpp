// The canvas controls' floating menus opened and placed: the omnibar's
// model button opens the model menu, a leading "/" in the prompt the skill
// menu, and every frame the open menu follows the agent state, the theme
// and the window, placed above its control; the context row follows the
// selection and the chosen skill.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/agent/agent_state.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/panels/agent_ui.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "editor/documents/text_typing.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"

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

AgentMenuOpener::AgentMenuOpener(EditorContext& context, Bands& bands, PanelRequests& panel_controller, AgentState& agent,
                             AgentPump& pump, TextTyping& typing, OmnibarInput& omnibar, const WidgetInput& widgets,
                             const ui::Palette& palette)
    : context_(context),
      bands_(bands),
      panel_controller_(panel_controller),
      agent_(agent),
      pump_(pump),
      typing_(typing),
      omnibar_(omnibar),
      widgets_(widgets),
      palette_(palette) {}

void AgentMenuOpener::leave_for_agent_menu() {
  typing_.end();
  omnibar_.blur();
  (void)bands_.close_floating();
  agent_.set_thread_open(false);
  agent_.set_thread_keyboard(false);
}

void AgentMenuOpener::open_zoom_menu() {
  leave_for_agent_menu();
  bands_.open_agent_menu(AgentMenu::Zoom);
  sync_agent_menus();
}

void AgentMenuOpener::open_model_menu() {
  leave_for_agent_menu();
  bands_.open_agent_menu(AgentMenu::Model);
  agent_.send_model_settings(std::nullopt);
  sync_agent_menus();
}

void AgentMenuOpener::open_skill_menu() {
  panel_controller_.close_floating();
  if (bands_.agent_ui().skills.empty()) return;
  // The prompt keeps its focus: typing goes on there once a skill is
  // chosen or the menu is closed.
  bands_.open_agent_menu(AgentMenu::Skill);
  sync_agent_menus();
}

bool AgentMenuOpener::omnibar_raised() const {
  return !context_.session.selection().empty() || bands_.agent_ui().selected_skill.has_value();
}

void AgentMenuOpener::sync_agent_menus() {
  bands_.follow_agent_document(context_.session.document().id().uuid());
  const canvas_chrome::ChromeLayout layout = widgets_.canvas_controls_layout();
  const float s = layout.scale;
  static const BandIcons icons;
  const std::optional<canvas_chrome::ChromeRect> strip = canvas_chrome::prompt_strip(layout);
  // The strip's top as drawn, raised over its context row.
  const float strip_top = strip ? strip->y / s - (omnibar_raised() ? kMenuRaisedStrip : 0.0F) : 0.0F;

  AgentMenuPlaces places;
  places.dark = is_dark(palette_);
  places.width = layout.width / s;
  places.height = layout.height / s;
  places.icons = &icons;
  if (const std::optional<AgentContext> context = pump_.prompt_context()) {
    const domain::Scene* scene = context_.session.document().scene(context->scene);
    for (const auto& [id, name] : context->nodes) {
      places.context_items.push_back({name, std::string(chip_icon(scene != nullptr ? scene->node(id) : nullptr)), id});
    }
  }
  if (const auto& chosen = bands_.agent_ui().selected_skill) places.skill_label = chosen->label;
  if (strip && omnibar_raised()) {
    places.context_row = ui::Rect{strip->x / s, strip_top, strip->w / s, ui::omnibar::ContextRow::kHeight};
  }
  const AgentMenus& menus = bands_.agent_menus();
  if (strip) {
    places.strip = ui::model_menu::MenuPoint{strip->x / s, strip_top};
    if (menus.skill_open()) places.skills = menu_skills(bands_.agent_ui().skills);
    if (menus.model_open()) {
      const float label = model_label_width(widgets_.prompt_chip_label(), s);
      const canvas_chrome::ChromeRect chip = canvas_chrome::model_chip(*strip, s, label);
      places.model_anchor = ui::model_menu::MenuPoint{(chip.x + chip.w) / s, strip_top};
      bands_.set_menu_effort(static_cast<ui::model_menu::Effort>(std::min<std::uint8_t>(agent_.effort(), 4)));
    }
  }
  if (menus.zoom_open()) {
    if (const std::optional<canvas_chrome::ChromeRect> zoom = canvas_chrome::zoom_control(layout)) {
      places.zoom_control = ui::Rect{zoom->x / s, zoom->y / s, zoom->w / s, zoom->h / s};
    }
  }
  bands_.sync_agent_menus(places);
}

}  // namespace florn::renderer::window
