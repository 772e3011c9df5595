#pragma once
// `AgentRequests`: what a client's requests ask of the agent's side of the
// window: the omnibar's send button and Enter, the agent's polls and
// finished runs, the onboarding endpoint, the replies to and resolving of
// comments, and the toast the agent's activity shows in. The window answers
// it from the agent pump and desk, the comment threads, the composer and
// the panels (window_control_wiring.hpp).

#include <cstdint>
#include <string>
#include <vector>

#include "base/uuid/uuid.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::renderer::window {

class AgentRequests {
 public:
  // Whether the window point lies on the omnibar's send button.
  [[nodiscard]] virtual bool on_send_button(float x, float y) const = 0;
  // The send button's action: stops running work, else sends the prompt.
  virtual void press_send_button() = 0;
  // Sends the omnibar's prompt, as Enter does.
  virtual void send_prompt() = 0;
  // Whether Enter goes to the omnibar's prompt now: it has the focus and
  // neither a panel nor a thread holds the keyboard.
  [[nodiscard]] virtual bool omnibar_takes_enter() const = 0;
  // "agentpoll" and "agentfinish".
  [[nodiscard]] virtual protocol::Reply answer_agent_poll(const std::string& agent, bool connected) = 0;
  [[nodiscard]] virtual protocol::Reply finish_agent_run(std::uint64_t turn, bool success) = 0;
  // Takes the back end's answers and the composer's label from its turns.
  virtual void refresh_backend() = 0;
  // "onboardingendpoint".
  virtual void set_onboarding_endpoint(std::uint16_t port, std::string token) = 0;
  // A client's reply to a comment, and a comment resolved or reopened.
  [[nodiscard]] virtual protocol::Reply append_comment_reply(const base::Uuid& comment, const std::string& text,
                                                             const std::vector<std::string>& activity) = 0;
  [[nodiscard]] virtual protocol::Reply set_comment_resolved(const base::Uuid& comment, bool resolved) = 0;
  // The agent's activity shown in the toast from now on.
  virtual void show_agent_activity(bool active, std::string message) = 0;

 protected:
  ~AgentRequests() = default;
};

}  // namespace florn::renderer::window
