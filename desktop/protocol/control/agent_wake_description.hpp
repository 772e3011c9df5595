#pragma once
// The debug description of an `AgentWake`: its name alone, in either
// layout; whether a callback is installed is not shown.

#include "base/text/description.hpp"
#include "protocol/control/in_process_control.hpp"

namespace florn::protocol {

inline void describe(base::Description& out, const AgentWake& /*wake*/) { out.record("AgentWake").end(); }

}  // namespace florn::protocol
