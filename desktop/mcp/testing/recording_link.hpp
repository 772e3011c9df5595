#pragma once
// `RecordingLink`: an in-process editor link for tests. It records every
// request with the version it carried and answers from a script (or with a
// refusal once the script runs out).

#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "mcp/control/editor_link.hpp"

namespace florn::mcp::testing {

class RecordingLink final : public control::EditorLink {
 public:
  using Answer = std::expected<control::VersionedReply, std::string>;
  struct Sent {
    protocol::Request request;
    std::optional<protocol::ProjectVersion> version;
  };

  std::string debug_description() const override { return "RecordingLink"; }
  asio::awaitable<Answer> send(protocol::Request request, std::optional<protocol::ProjectVersion> version) override {
    sent.push_back({std::move(request), version});
    if (answers.empty()) co_return std::unexpected(std::string("no scripted answer"));
    Answer next = std::move(answers.front());
    answers.pop_front();
    co_return next;
  }

  std::deque<Answer> answers;
  std::vector<Sent> sent;
};

}  // namespace florn::mcp::testing
