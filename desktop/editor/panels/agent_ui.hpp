#pragma once
// `AgentUi`: the omnibar's agent state that the panel host keeps for the
// agent's bands: the window's model list and the model menu's view model,
// the conversation band's turn list, and the prompt's context and skill
// choices, which a send clears.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/scene/ids.hpp"
#include "editor/panels/agent_records.hpp"
#include "protocol/json/backend_records.hpp"
#include "ui/bands/model_menu/model_menu_model.hpp"

namespace florn::renderer::window {

// The most agent runs one prompt starts side by side or split.
inline constexpr std::uint32_t kMostParallelRuns = 4;

// The skill chosen in the skill menu for the next prompt: its id goes with
// the prompt, its name shows on the context row's chip.
struct ChosenSkill {
  std::string id;
  std::string label;

  friend bool operator==(const ChosenSkill&, const ChosenSkill&) = default;
};

// Whether the skill can be chosen for a prompt: readable, and with an id
// the prompt's control line can carry (ASCII letters, digits, "-" and "_").
[[nodiscard]] inline bool choosable_skill(const protocol::AgentSkill& skill) {
  return skill.readable && !skill.id.empty() && std::ranges::all_of(skill.id, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

struct AgentUi;

// `list` becomes the turns `sources` point at, in order; only the entries
// that differ are copied, so a pump that changed one turn copies one turn.
inline void sync_turns(std::vector<AgentTurnRecord>& list, const std::vector<const AgentTurnRecord*>& sources) {
  std::size_t at = 0;
  for (const AgentTurnRecord* source : sources) {
    if (at == list.size()) {
      list.push_back(*source);
    } else if (list[at] != *source) {
      list[at] = *source;
    }
    ++at;
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at), list.end());
}

struct AgentUi {
  // Native models (provider "anthropic") first, then the back end's.
  std::vector<protocol::AgentModel> models;
  ui::model_menu::ModelMenuModel menu;
  // The conversation band's turns, in display order.
  std::vector<AgentTurnRecord> turns;
  bool context_dismissed = false;
  std::set<domain::NodeId> removed_context;
  // The skill menu's rows: the back end's skills as its last registry
  // answer gave them.
  std::vector<protocol::AgentSkill> skills;
  std::optional<ChosenSkill> selected_skill;
  // The comments panel takes the right panel's place (the comment tool is
  // active and no floating menu is open).
  bool comments_panel = false;
  // Comment pins show over the canvas (no floating menu is open and the
  // open scene, if any, is 2D).
  bool comment_pins = false;
};

}  // namespace florn::renderer::window
