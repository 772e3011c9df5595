#pragma once
// The two short-lived threads through which the editor talks to the local
// agent back end: "florn-models" (approval answers, turn cancellation,
// effort, model choice, the scene's agent turns, skills) and "florn-setup"
// (onboarding state, provider keys). Each runs a fixed sequence of loopback
// HTTP exchanges, stops at the first failure, sends exactly one result
// (none when any step failed) and then asks the window for a redraw so the
// main loop wakes and drains the channel. Start with `models_thread`.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel/channel.hpp"
#include "base/uuid/uuid.hpp"
#include "protocol/control/backend_client.hpp"
#include "protocol/json/backend_records.hpp"

namespace florn::renderer::workers {

enum class ApprovalAnswer { Allow, Deny, Always };

struct ApprovalReply {
  // Sent only when it reads as a UUID; the path carries it as given.
  std::string id;
  ApprovalAnswer answer = ApprovalAnswer::Allow;
};

struct ModelChoice {
  std::string provider_id;
  std::string model_id;
};

// What the window asks of the back end in one "florn-models" run. The
// registry of the result carries `request_key` and the two ids back.
struct ModelsResult {
  // With `request_key`, `echoed_ids` and `received_at` (the finish time) set.
  protocol::AgentRegistry registry;
  std::vector<protocol::AgentHistoryTurn> turns;
  // Present exactly when a workspace was given.
  std::optional<std::vector<protocol::AgentSkill>> skills;
};

struct ModelsRequest {
  base::Sender<std::optional<ModelsResult>> result;
  // Any wake of the main loop serves; none: nobody is woken.
  std::function<void()> redraw;
  std::uint16_t port = 0;
  // The bearer credential; never logged.
  std::string token;
  std::optional<ApprovalReply> approval;
  // 1 to 20 ASCII digits, else nothing is sent.
  std::optional<std::string> turn;
  std::optional<std::string> effort;
  std::optional<ModelChoice> model_choice;
  // The scene whose agent turns are fetched, and a second id; both echoed.
  base::Uuid scene;
  base::Uuid other;
  // Empty: no skills request.
  std::string workspace;
  std::string request_key;
  protocol::control::BackendTimeouts timeouts{};
};

struct SetupRequest {
  base::Sender<std::optional<protocol::OnboardingState>> result;
  std::function<void()> redraw;
  std::uint16_t port = 0;
  std::string token;
  // The key (never logged) and the index of the provider it belongs to.
  struct ProviderKey {
    std::string key;
    std::uint64_t index = 0;
  };
  std::optional<ProviderKey> provider_key;
  protocol::control::BackendTimeouts timeouts{};
};

// What a job does, for logs: its port and steps. The token and a provider
// key are never part of it.
[[nodiscard]] std::string debug_description(const ModelsRequest& request);
[[nodiscard]] std::string debug_description(const SetupRequest& request);

// Body of "florn-models": sends one result, then asks for the redraw.
void models_thread(ModelsRequest request);
// Body of "florn-setup": sends one result, then asks for the redraw.
void setup_thread(SetupRequest request);

// Start the thread named after the body, detached. False when the thread
// could not start; the request (and its sender) is then dropped, which the
// window reads as an unavailable back end.
bool spawn_models_thread(ModelsRequest request);
bool spawn_setup_thread(SetupRequest request);

}  // namespace florn::renderer::workers
