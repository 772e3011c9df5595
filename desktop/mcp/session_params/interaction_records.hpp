#pragma once
// The parameter record of add_interaction. Its published form is the
// prototype tools' own; here it only decodes and writes back.

#include <cstdint>

#include "mcp/interaction/interaction_arguments.hpp"
#include "mcp/params/shared_records.hpp"

namespace florn::mcp::session_params {

// add_interaction: one trigger, action and transition wired into `node`'s
// interactions at `index`.
struct AddInteraction {
  params::Handle node;
  std::int64_t index = 0;
  interaction::AddInteractionTrigger trigger;
  interaction::AddInteractionAction action;
  interaction::AddInteractionTransition transition;
  static const params::RecordSpec<AddInteraction>& spec();
  bool operator==(const AddInteraction&) const = default;
};

}  // namespace florn::mcp::session_params
