#pragma once
// `AgentUi`: the omnibar's agent state that the panel host keeps for the
// agent's bands: the window's model list and the model menu's view model,
// the conversation band's turn list, and the prompt's context and skill
// choices, which a send clears.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/scene/ids.hpp"
#include "editor/agent/agent_records.hpp"
#include "protocol/json/backend_records.hpp"
#include "ui/bands/model_menu/model_menu_model.hpp"

namespace florn::renderer::window {

// The most agent runs one prompt starts side by side or split.
inline constexpr std::uint32_t kMostParallelRuns = 4;

struct AgentUi {
  // Native models (provider "anthropic") first, then the back end's.
  std::vector<protocol::AgentModel> models;
  ui::model_menu::ModelMenuModel menu;
  // The conversation band's turns, in display order.
  std::vector<AgentTurnRecord> turns;
  bool context_dismissed = false;
  std::set<domain::NodeId> removed_context;
  std::optional<std::string> selected_skill;
  // The comments panel takes the right panel's place (the comment tool is
  // active and no floating menu is open).
  bool comments_panel = false;
  // Comment pins show over the canvas (no floating menu is open and the
  // open scene, if any, is 2D).
  bool comment_pins = false;
};

}  // namespace florn::renderer::window
