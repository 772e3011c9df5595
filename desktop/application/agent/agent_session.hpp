#pragma once
// `AgentSession`: one conversation's turn runner: its thread, its texts, what
// its model accepts, its step limit and its ports. The agent host builds it
// and keeps it for the conversation's life; runner/turn_loop.hpp runs its
// turns, one at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/agent/model_request.hpp"
#include "application/agent/ports/ports.hpp"
#include "application/agent/tool_descriptor.hpp"

namespace florn::application::agent {

struct AgentSession {
  std::string thread_id;
  std::string system_prompt;
  std::string project_context;
  ModelCapabilities capabilities;
  std::uint64_t step_limit = 64;
  std::shared_ptr<const ports::ModelClient> model_client;
  std::shared_ptr<const ports::AgentTools> tools;  // replaced before each turn
  std::shared_ptr<const ports::ThreadStore> thread_store;
  std::shared_ptr<const ports::Approver> approver;  // replaced before each turn
  std::shared_ptr<const ports::Clock> clock;
  std::shared_ptr<const ports::Sleeper> sleeper;
  std::shared_ptr<const ports::Compactor> compactor;
  // Listed by the first turn that needs them, then kept.
  std::optional<std::vector<ToolDescriptor>> descriptors;
};

}  // namespace florn::application::agent
