#pragma once
// `AgentPanelActions`: what the agent panel's intents and the panels'
// upkeep do to the agent: the prompt, the thread view and its keyboard,
// the model menu's choices, a turn stopped, a tool approval answered, the
// onboarding screen opened. The composition root answers it from
// `AgentState`, the omnibar, the agent menus and the onboarding screen.

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/agent/backend_threads.hpp"

namespace florn::renderer::window {

class AgentPanelActions {
 public:
  // The prompt the omnibar edits; a new one begins the omnibar's field
  // again from it.
  [[nodiscard]] virtual const std::string& prompt() const = 0;
  virtual void set_prompt(std::string text) = 0;
  // Whether the thread view is open; the panels closed it.
  [[nodiscard]] virtual bool thread_open() const = 0;
  virtual void close_thread() = 0;
  // Whether the thread view has the keyboard.
  virtual void set_thread_keyboard(bool held) = 0;
  // The agent menus follow the agent's state.
  virtual void sync_agent_menus() = 0;
  // The effort level the next runs take.
  [[nodiscard]] virtual std::uint8_t effort() const = 0;
  virtual void set_effort(std::uint8_t level) = 0;
  virtual void send_model_settings(workers::ModelChoice choice) = 0;
  virtual void cancel_turn(const std::string& turn) = 0;
  virtual void answer_approval(const std::string& approval, workers::ApprovalAnswer answer) = 0;
  // Whether the in-process agent runs; its rows of approval `approval`
  // show `state` at once.
  [[nodiscard]] virtual bool in_process_agent() const = 0;
  virtual void show_approval_state(const std::string& approval, std::string_view state) = 0;
  virtual void open_onboarding() = 0;

 protected:
  ~AgentPanelActions() = default;
};

}  // namespace florn::renderer::window
