// The agent panel's intents the band host carries out itself: the prompt's
// context and skill chips, the number and mode of parallel runs, the model
// menu's choices and effort, the conversation band's dismissal and Stop,
// and the answers to tool approvals of the in-process agent and of the
// back end.

#include <algorithm>

#include <spdlog/spdlog.h>

#include "editor/bands/agent_menus.hpp"
#include "editor/bands/command_for.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {

bool EditorWindow::apply_agent_intent(const ui::Intent& intent) {
  using I = ui::Intent;
  AgentUi& ui = bands_.agent_ui();
  if (const auto* item = intent.get_if<I::RemoveContextItem>()) {
    ui.removed_context.insert(item->node);
  } else if (intent.is<I::ClearSkill>()) {
    ui.selected_skill.reset();
  } else if (const auto* skill_pick = intent.get_if<I::ChooseSkill>()) {
    // Only a choosable row of exactly that id; another leaves the menu open.
    const auto row = std::ranges::find_if(ui.skills, [&](const protocol::AgentSkill& skill) {
      return choosable_skill(skill) && skill.id == skill_pick->id;
    });
    if (row == ui.skills.end()) return true;
    ui.selected_skill = ChosenSkill{row->id, row->name};
    // The slash that opened the menu leaves the prompt; the rest stays.
    if (agent_desk_.composer().omnibar_text.starts_with('/')) {
      agent_desk_.composer().omnibar_text.erase(0, 1);
      omnibar_field().session().begin(agent_desk_.composer().omnibar_text);
    }
    (void)bands_.agent_menus().close();
  } else if (const auto* count = intent.get_if<I::SetParallelCount>()) {
    ui.menu.parallel_count = std::clamp<std::uint32_t>(count->count, 1, kMostParallelRuns);
  } else if (const auto* mode = intent.get_if<I::SetParallelMode>()) {
    if (mode->mode > 1) return true;
    ui.menu.parallel_mode = static_cast<ui::model_menu::ParallelMode>(mode->mode);
  } else if (const auto* effort = intent.get_if<I::SetEffort>()) {
    agent_desk_.set_effort(effort->level);
    ui.menu.effort = static_cast<ui::model_menu::Effort>(agent_desk_.effort());
  } else if (const auto* picked = intent.get_if<I::ChooseModel>()) {
    // The row stands for the window's model list entry of the same index.
    if (picked->row >= ui.models.size() || !ui.models[picked->row].available) return true;
    workers::ModelChoice choice{ui.models[picked->row].provider_id, ui.models[picked->row].model_id};
    spdlog::info("agent model chosen provider={} model={}", choice.provider_id, choice.model_id);
    (void)bands_.agent_menus().close();
    agent_desk_.send_model_settings(std::move(choice));
  } else if (const auto* agent = intent.get_if<I::ChooseAgentModel>()) {
    if (agent->slot < 1 || agent->slot > 3 || agent->row >= ui.menu.rows.size() ||
        !ui.menu.rows[agent->row].available) {
      return true;
    }
    ui.menu.agent_models[agent->slot - 1U] = agent->row;
    (void)bands_.agent_menus().close();
  } else if (intent.is<I::AddProviders>()) {
    (void)bands_.agent_menus().close();
    open_onboarding();
  } else if (intent.is<I::CloseMenu>() && bands_.agent_menus().open()) {
    (void)bands_.agent_menus().close();
  } else if (intent.is<I::BeginDrag>() || intent.is<I::EndDrag>() || intent.is<I::CancelDrag>()) {
    // The count drag's own steps come as run counts.
  } else if (intent.is<I::DismissThread>()) {
    // The same road as the command that closes the thread view.
    if (std::optional<protocol::Command> command = bands::command_for(intent)) execute_command(std::move(*command));
    agent_desk_.composer().thread_keyboard = false;
  } else if (const auto* stop = intent.get_if<I::StopTurn>()) {
    agent_desk_.cancel_turn(stop->turn);
  } else if (const auto* answer = intent.get_if<I::AnswerApproval>()) {
    if (answer->answer > 2) return true;
    const workers::ApprovalAnswer chosen = answer->answer == 0   ? workers::ApprovalAnswer::Allow
                                           : answer->answer == 1 ? workers::ApprovalAnswer::Deny
                                                                 : workers::ApprovalAnswer::Always;
    agent_desk_.answer_approval(answer->approval, chosen);
    // The in-process agent's rows show the answer at once.
    if (answer->approval.starts_with("native-approval-") && agent_desk_.panel()) {
      const std::string_view state = chosen == workers::ApprovalAnswer::Allow  ? kApprovalAllowed
                                     : chosen == workers::ApprovalAnswer::Deny ? kApprovalDenied
                                                                               : kApprovalAlways;
      for (AgentTurnRecord& record : agent_desk_.panel()->turns) {
        for (protocol::AgentApproval& row : record.approvals) {
          if (row.id == answer->approval) row.state = std::string(state);
        }
      }
    }
  } else {
    return false;
  }
  request_redraw();
  return true;
}

}  // namespace florn::renderer::window
