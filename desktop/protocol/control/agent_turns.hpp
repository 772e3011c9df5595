#pragma once
// The conversation history the agent back end keeps for a document: its
// turns, each with the prompt, the output lines, the outcome and the tool
// approvals asked. `read_agent_turns` reads the reply body of the history
// request; any body that does not read is a failed exchange.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error/error.hpp"
#include "base/json/error.hpp"
#include "base/json/source.hpp"
#include "base/uuid/uuid.hpp"

namespace florn::protocol {

struct AgentApproval {
  std::string id;
  std::string tool;
  std::string reason;
  // "pending", "allow", "deny", "always" or "timed_out"; other words mean
  // denied.
  std::string state;
  bool operator==(const AgentApproval&) const = default;
};

struct AgentHistoryContextNode {
  base::Uuid handle;
  std::string name;
  bool operator==(const AgentHistoryContextNode&) const = default;
};

struct AgentHistoryContext {
  base::Uuid scene;
  std::vector<AgentHistoryContextNode> nodes;
  bool operator==(const AgentHistoryContext&) const = default;
};

struct AgentHistoryTurn {
  std::optional<std::string> agent;
  std::vector<AgentApproval> approvals;
  std::string id;
  std::optional<AgentHistoryContext> context;
  std::string prompt;
  std::vector<std::string> lines;
  // "running", "done", "failed" or "stopped"; other words mean running.
  std::string outcome;
  std::optional<std::string> result;
  std::optional<std::string> failure;
  bool operator==(const AgentHistoryTurn&) const = default;
};

struct AgentThreadHistory {
  std::vector<AgentHistoryTurn> turns;
  bool operator==(const AgentThreadHistory&) const = default;
};

// A JSON object with the required member "turns" (other members skipped),
// or the array of its members; arrays and objects nest at most 127 deep.
[[nodiscard]] base::Result<AgentThreadHistory, json::Error> read_agent_turns(std::string_view text);
// The same record as one value of a larger body ("struct AgentThreadHistory").
json::Read<AgentThreadHistory> read_thread_history_record(json::Source& in);

}  // namespace florn::protocol
