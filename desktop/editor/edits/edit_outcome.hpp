#pragma once
// `EditOutcome`: what the edit executor makes of one node edit: a subject
// node and one scene command for the caller to apply as one undo step, or a
// finished reply (a refusal, or an answer that needs no further change).
// `refuse` fills a refusal's template written once by each verb family.

#include <string>
#include <utility>
#include <variant>

#include "base/text/format.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::renderer::window {

struct EditCommand {
  domain::NodeId subject;
  domain::command::Command command;
};

struct EditOutcome {
  EditOutcome(EditCommand command) : value(std::move(command)) {}  // NOLINT(google-explicit-constructor)
  EditOutcome(protocol::Reply reply) : value(std::move(reply)) {}  // NOLINT(google-explicit-constructor)
  EditOutcome(domain::NodeId subject, domain::command::Command command)
      : value(EditCommand{subject, std::move(command)}) {}

  [[nodiscard]] const protocol::Reply* reply() const { return std::get_if<protocol::Reply>(&value); }
  [[nodiscard]] EditCommand* command() { return std::get_if<EditCommand>(&value); }

  std::variant<EditCommand, protocol::Reply> value;
};

// A "no" reply from one of the verbs' message templates.
template <typename... Args>
[[nodiscard]] protocol::Reply refuse(fmt::format_string<Args...> text, Args&&... args) {
  return protocol::Reply::refused(fmt::format(text, std::forward<Args>(args)...));
}

}  // namespace florn::renderer::window
