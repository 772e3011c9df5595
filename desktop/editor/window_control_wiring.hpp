#pragma once
// What the control road's requests reach in the other areas: each class
// answers one of the road's interfaces (requests/) from the few areas that
// hold the answer, and `EditorWindow::Areas` hands the road one of each.

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/agent/agent_desk.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/agent/comment_threads.hpp"
#include "editor/events/band_road.hpp"
#include "editor/panels/agent_desk_state.hpp"
#include "editor/requests/agent_requests.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"

namespace florn::renderer::window {

// The agent's and the comments' requests: the agent pump and desk, the
// comment threads, the composer and the panels (who has the keyboard), and
// the toast.
class WindowAgentRequests final : public AgentRequests {
 public:
  WindowAgentRequests(AgentPump& pump, AgentDesk& desk, CommentThreads& comments, const AgentComposer& composer,
                      const BandRoad& panels, canvas_chrome::Toast& toast)
      : pump_(pump), desk_(desk), comments_(comments), composer_(composer), panels_(panels), toast_(toast) {}

  [[nodiscard]] bool on_send_button(float x, float y) const override { return pump_.omnibar_button_hit(x, y); }
  void press_send_button() override { pump_.dispatch_agent_prompt(); }
  void send_prompt() override { pump_.send_agent_prompt(); }
  [[nodiscard]] bool omnibar_takes_enter() const override {
    return composer_.omnibar_focus && !panels_.holds_keyboard() && !composer_.thread_keyboard;
  }
  [[nodiscard]] protocol::Reply answer_agent_poll(const std::string& agent, bool connected) override {
    return pump_.answer_agent_poll(agent, connected);
  }
  [[nodiscard]] protocol::Reply finish_agent_run(std::uint64_t turn, bool success) override {
    return pump_.finish_agent_run(turn, success);
  }
  void refresh_backend() override { desk_.refresh_backend(); }
  void set_onboarding_endpoint(std::uint16_t port, std::string token) override {
    desk_.set_onboarding_endpoint(port, std::move(token));
  }
  [[nodiscard]] protocol::Reply append_comment_reply(const base::Uuid& comment, const std::string& text,
                                                     const std::vector<std::string>& activity) override {
    return comments_.append_comment_reply(comment, text, activity);
  }
  [[nodiscard]] protocol::Reply set_comment_resolved(const base::Uuid& comment, bool resolved) override {
    return comments_.set_comment_resolved(comment, resolved);
  }
  void show_agent_activity(bool active, std::string message) override {
    toast_.show(active, std::move(message), false, std::chrono::steady_clock::now());
  }

 private:
  AgentPump& pump_;
  AgentDesk& desk_;
  CommentThreads& comments_;
  const AgentComposer& composer_;
  const BandRoad& panels_;
  canvas_chrome::Toast& toast_;
};

}  // namespace florn::renderer::window
