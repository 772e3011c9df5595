// The agent panel's intents the band host carries out itself: the prompt's
// context and skill chips, the number and mode of parallel runs, the model
// menu's choices and effort, the conversation band's dismissal and Stop,
// and the answers to tool approvals of the in-process agent and of the
// back end. A `CloseMenu` with an agent menu open is the band host's
// (bands/band_intents.cpp).

#include <algorithm>

#include <spdlog/spdlog.h>

#include "editor/bands/agent_panel_actions.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/bands/panel_controller.hpp"
#include "editor/bands/band_intent_handlers.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/panels/agent_records.hpp"

namespace florn::renderer::window {

// An intent carried out is drawn: the desk moves the panels' stamp once the
// handlers have run (PanelController::apply_intents).

bool BandIntents::remove_context_item(PanelController& w, const I::RemoveContextItem& item) {
  w.bands_.remove_context_node(item.node);
  return true;
}

bool BandIntents::clear_skill(PanelController& w, const I::ClearSkill& /*clear*/) {
  w.bands_.drop_agent_skill();
  return true;
}

bool BandIntents::choose_skill(PanelController& w, const I::ChooseSkill& skill_pick) {
  const AgentUi& ui = w.bands_.agent_ui();
  // Only a choosable row of exactly that id; another leaves the menu open.
  const auto row = std::ranges::find_if(ui.skills, [&](const protocol::AgentSkill& skill) {
    return choosable_skill(skill) && skill.id == skill_pick.id;
  });
  if (row == ui.skills.end()) return true;
  w.bands_.choose_agent_skill(ChosenSkill{row->id, row->name});
  // The slash that opened the menu leaves the prompt; the rest stays.
  if (w.agent_.prompt().starts_with('/')) w.agent_.set_prompt(w.agent_.prompt().substr(1));
  (void)w.bands_.close_agent_menus();
  return true;
}

bool BandIntents::set_parallel_count(PanelController& w, const I::SetParallelCount& count) {
  w.bands_.set_parallel_count(std::clamp<std::uint32_t>(count.count, 1, kMostParallelRuns));
  return true;
}

bool BandIntents::set_parallel_mode(PanelController& w, const I::SetParallelMode& mode) {
  if (mode.mode > 1) return true;
  w.bands_.set_parallel_mode(static_cast<ui::model_menu::ParallelMode>(mode.mode));
  return true;
}

bool BandIntents::set_effort(PanelController& w, const I::SetEffort& effort) {
  w.agent_.set_effort(effort.level);
  w.bands_.set_menu_effort(static_cast<ui::model_menu::Effort>(w.agent_.effort()));
  return true;
}

bool BandIntents::choose_model(PanelController& w, const I::ChooseModel& picked) {
  const AgentUi& ui = w.bands_.agent_ui();
  // The row stands for the window's model list entry of the same index.
  if (picked.row >= ui.models.size() || !ui.models[picked.row].available) return true;
  workers::ModelChoice choice{ui.models[picked.row].provider_id, ui.models[picked.row].model_id};
  spdlog::info("agent model chosen provider={} model={}", choice.provider_id, choice.model_id);
  (void)w.bands_.close_agent_menus();
  w.agent_.send_model_settings(std::move(choice));
  return true;
}

bool BandIntents::choose_agent_model(PanelController& w, const I::ChooseAgentModel& agent) {
  const AgentUi& ui = w.bands_.agent_ui();
  if (agent.slot < 1 || agent.slot > 3 || agent.row >= ui.menu.rows.size() || !ui.menu.rows[agent.row].available) {
    return true;
  }
  w.bands_.set_run_model(agent.slot - 1U, agent.row);
  (void)w.bands_.close_agent_menus();
  return true;
}

bool BandIntents::add_providers(PanelController& w, const I::AddProviders& /*add*/) {
  (void)w.bands_.close_agent_menus();
  w.agent_.open_onboarding();
  return true;
}

bool BandIntents::count_drag(PanelController& /*w*/, const ui::Intent& /*intent*/) {
  return true;
}

bool BandIntents::dismiss_thread(PanelController& w, const I::DismissThread& dismiss) {
  // The same road as the command that closes the thread view.
  (void)command(w, I{dismiss});
  w.agent_.set_thread_keyboard(false);
  return true;
}

bool BandIntents::stop_turn(PanelController& w, const I::StopTurn& stop) {
  w.agent_.cancel_turn(stop.turn);
  return true;
}

bool BandIntents::answer_approval(PanelController& w, const I::AnswerApproval& answer) {
  if (answer.answer > 2) return true;
  const workers::ApprovalAnswer chosen = answer.answer == 0   ? workers::ApprovalAnswer::Allow
                                         : answer.answer == 1 ? workers::ApprovalAnswer::Deny
                                                              : workers::ApprovalAnswer::Always;
  w.agent_.answer_approval(answer.approval, chosen);
  // The in-process agent's rows show the answer at once.
  if (answer.approval.starts_with("native-approval-") && w.agent_.in_process_agent()) {
    const std::string_view state = chosen == workers::ApprovalAnswer::Allow  ? kApprovalAllowed
                                   : chosen == workers::ApprovalAnswer::Deny ? kApprovalDenied
                                                                             : kApprovalAlways;
    w.agent_.show_approval_state(answer.approval, state);
  }
  return true;
}

}  // namespace florn::renderer::window
