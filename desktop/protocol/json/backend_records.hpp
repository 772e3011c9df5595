#pragma once
// The records the agent back end answers with: the model registry (its
// providers, models, effort, history and skills), the skills of a
// workspace and the onboarding state; and the one body the editor
// composes, the model selection. Each reader takes a whole answer body and
// gives the record or the JSON reader's refusal, never part of a record.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error/error.hpp"
#include "base/json/error.hpp"
#include "base/uuid/uuid.hpp"
#include "protocol/control/agent_turns.hpp"

namespace florn::protocol {

struct AgentProvider {
  std::string id{};
  bool available = false;
  bool operator==(const AgentProvider&) const = default;
};

struct AgentModel {
  // Models of "anthropic" belong to the in-process agent.
  std::string provider_id{};
  std::string model_id{};
  std::string name{};
  std::string descriptor{};
  bool available = false;
  bool selected = false;
  bool operator==(const AgentModel&) const = default;
};

struct AgentSkill {
  std::string id{};
  std::string name{};
  std::string description{};
  bool readable = false;
  bool operator==(const AgentSkill&) const = default;
};

// Every member may be absent and takes its empty default.
struct AgentRegistry {
  std::vector<AgentProvider> providers{};
  std::optional<std::string> active_provider_id{};
  std::vector<AgentModel> models{};
  // "low", "medium", "high", "xhigh" or "max", as the back end stores it.
  std::string effort{};
  AgentThreadHistory history{};
  std::vector<AgentSkill> skills{};
  // Never read from JSON: the worker that fetched the registry sets them
  // from its job (the request key and the two identities it echoes) and the
  // monotonic clock (when the answer arrived).
  std::string request_key{};
  std::optional<std::pair<base::Uuid, base::Uuid>> echoed_ids{};
  std::optional<std::chrono::steady_clock::time_point> received_at{};
  bool operator==(const AgentRegistry&) const = default;
};

struct OnboardingProvider {
  // The index the key request names.
  std::uint64_t index = 0;
  std::string display_name{};
  bool connectable = false;
  bool connected = false;
  std::optional<std::string> reason{};
  bool operator==(const OnboardingProvider&) const = default;
};

struct OnboardingPlan {
  std::string label{};
  std::string terms{};
  bool operator==(const OnboardingPlan&) const = default;
};

struct OnboardingState {
  std::vector<OnboardingProvider> providers{};
  OnboardingPlan plan{};
  bool operator==(const OnboardingState&) const = default;
};

[[nodiscard]] base::Result<AgentRegistry, json::Error> read_agent_registry(std::string_view body);
// The "skills" of an answer ("skills" required).
[[nodiscard]] base::Result<std::vector<AgentSkill>, json::Error> read_agent_skills(std::string_view body);
// The turns of a thread answer ("turns" required).
[[nodiscard]] base::Result<std::vector<AgentHistoryTurn>, json::Error> read_thread_history(std::string_view body);
[[nodiscard]] base::Result<OnboardingState, json::Error> read_onboarding_state(std::string_view body);

// {"providerId":…,"modelId":…}, strings escaped, non-ASCII kept as it is.
std::string write_model_selection(std::string_view provider_id, std::string_view model_id);

}  // namespace florn::protocol
