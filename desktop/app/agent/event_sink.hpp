#pragma once
// `EventSink`: the one road of the agent's events to the window: a send on
// the unbounded event channel, then one call of the window's wake callback
// (also when nobody receives the event any more). Copies share both.

#include "base/channel/channel.hpp"
#include "editor/agent/agent_port.hpp"
#include "protocol/control/in_process_control.hpp"

namespace florn::app::agent {

using renderer::window::AgentEvent;

struct EventSink {
  base::Sender<AgentEvent> sender;
  protocol::AgentWake wake;

  void send(AgentEvent event) const {
    (void)sender.send(std::move(event));  // a window that is gone loses it
    wake.wake();
  }
};

}  // namespace florn::app::agent
