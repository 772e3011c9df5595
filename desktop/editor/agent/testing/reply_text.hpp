#pragma once
// A control reply as the agent tests compare it: "refused " and the
// message for a refusal, "answered" for any other reply.

#include <string>
#include <variant>

#include "protocol/control/control_claim.hpp"

namespace florn::renderer::window::testing {

inline std::string reply_text(const protocol::ControlOutcome& outcome) {
  return std::visit(
      [](const auto& o) -> std::string {
        if (const auto* refused = std::get_if<protocol::Reply::Refused>(&o.reply.value)) {
          return "refused " + refused->message;
        }
        return "answered";
      },
      outcome.value);
}

inline std::string reply_text(const protocol::Reply& reply) {
  return reply_text(protocol::ControlOutcome{protocol::ControlOutcome::Plain{reply}});
}

}  // namespace florn::renderer::window::testing
