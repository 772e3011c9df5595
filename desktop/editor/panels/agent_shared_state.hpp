#pragma once
// The agent's state (agent_state.hpp) that the other areas read and
// set: the omnibar's composer with the comment replies mirrored into the
// agent panel, and the onboarding screen's state.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/channel/channel.hpp"
#include "editor/panels/agent_records.hpp"
#include "protocol/json/backend_records.hpp"
#include "ui/bands/onboarding/onboarding.hpp"

namespace florn::renderer::window {

using Instant = std::chrono::steady_clock::time_point;

// One comment reply of a control client mirrored into the agent panel.
struct MirroredComment {
  std::string id;  // the message's turn
  std::string prompt;
  std::vector<std::string> context;
  std::vector<std::string> lines;
  bool operator==(const MirroredComment&) const = default;
};

// The omnibar's composer: the agent that owns the prompt (its provider
// word, connected flag, liveness deadline and label table), the label shown,
// and the omnibar's and thread view's focus and open flags.
struct AgentComposer {
  std::string agent = "codex";
  std::string status = "Codex · Offline";
  ComposerLabels labels = ComposerLabels::codex();
  bool connected = false;
  // The outside agent's liveness deadline; none while no outside agent
  // polled lately.
  std::optional<Instant> liveness_deadline;
  bool omnibar_focus = false;
  bool native_keyboard = false;
  bool thread_open = false;
  bool thread_keyboard = false;
  bool turn_running = false;
  bool item_pending = false;
  std::string omnibar_text;
  std::optional<Instant> next_deadline;
  std::optional<Instant> onboarding_poll_deadline;
  // Comment replies written by control clients (every one done), after the
  // panel's own items.
  std::vector<MirroredComment> mirrored_comments;
};

// The composer as the omnibar's field and the keyboard's other holders
// change it: the prompt as typed, and whether the field holds the keyboard.
class ComposerPrompt {
 public:
  [[nodiscard]] virtual const AgentComposer& composer() const = 0;
  virtual void set_omnibar_text(std::string text) = 0;
  virtual void set_omnibar_focus(bool focused) = 0;

 protected:
  ~ComposerPrompt() = default;
};

// The onboarding screen's state: its band (present while shown), model, the one
// awaited setup job and whether that job carries a key; the window's size
// and place when the screen opened.
struct OnboardingScreenState {
  std::optional<ui::onboarding::Onboarding> band;
  ui::onboarding::OnboardingModel model;
  std::optional<base::Receiver<std::optional<protocol::OnboardingState>>> setup_request;
  bool key_pending = false;
  bool had_window = false;
  std::optional<std::pair<double, double>> saved_size;
  std::optional<std::pair<std::int32_t, std::int32_t>> saved_position;
};

}  // namespace florn::renderer::window
