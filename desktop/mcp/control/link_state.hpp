#pragma once
// `LinkState` and `SessionState`: what every tool call of one server shares.
// The control client sits behind the link lock, the MCP client's label
// behind its own lock; a call never holds both.

#include <memory>
#include <optional>
#include <string>

#include "mcp/control/control_client.hpp"
#include "mcp/control/fair_lock.hpp"

namespace florn::mcp::control {

struct LinkState {
  explicit LinkState(ControlConfig config, std::shared_ptr<EditorLink> link = nullptr)
      : client(std::move(config), std::move(link)) {}
  FairLock lock;
  ControlClient client;
};

struct SessionState {
  FairLock lock;
  // Absent until a call records the client's name (possibly empty).
  std::optional<std::string> client;
};

}  // namespace florn::mcp::control
