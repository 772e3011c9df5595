#pragma once
// `EditorLink`: the editor's side of a server built for the in-process link
// (the agent host implements it). Requests reach the editor's main thread
// without a socket or credential; the reply comes back with the project
// version the editor reported.

#include <asio/awaitable.hpp>
#include <expected>
#include <optional>
#include <string>

#include "protocol/control/envelope.hpp"

namespace florn::mcp::control {

struct VersionedReply {
  protocol::Reply reply;
  protocol::ProjectVersion version;
};

class EditorLink {
 public:
  virtual ~EditorLink() = default;
  // One line naming the link for logs; never holds a secret.
  virtual std::string debug_description() const = 0;
  // Delivers `request` with the version the client holds (none before the
  // first one is learned), as a "mutate" envelope would carry it. A success
  // always carries the editor's version; an editor refusal arrives as a
  // `Refused` reply, never as an error; an error text is shown to the tool's
  // caller unchanged.
  [[nodiscard]] virtual asio::awaitable<std::expected<VersionedReply, std::string>> send(
      protocol::Request request, std::optional<protocol::ProjectVersion> version) = 0;
};

}  // namespace florn::mcp::control
