#pragma once
// `NativeTools`: the agent's tools inside the editor process: the MCP
// server's tools, listed as descriptors and called through a fresh server
// bound to the window's in-process control channel (`Link`). A call's
// arguments pass the server's own validation; its images are kept through
// the turn's `ImageBlobs` (at most four, within one pixel budget); every
// failure becomes a result, never an error.

#include <asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/agent/image_blobs.hpp"
#include "application/agent/ports/ports.hpp"
#include "mcp/control/editor_link.hpp"
#include "protocol/control/in_process_control.hpp"

namespace florn::mcp {
class McpServer;
}

namespace florn::app::agent {

inline constexpr std::chrono::milliseconds kLinkPoll{2};
inline constexpr std::string_view kToolArgumentsUnusable = "The tool arguments could not be used";
inline constexpr std::string_view kImageOmitted = "[image omitted: image resolver unavailable]";
inline constexpr std::string_view kUnsupportedContent = "[unsupported tool content omitted]";
inline constexpr std::size_t kImagesPerCall = 4;

// Whether the agent offers the tool with every request; and whether the
// person must allow each call.
[[nodiscard]] bool is_core_tool(std::string_view name);
[[nodiscard]] bool tool_requires_approval(std::string_view name);

// One server's road to the window: each request is posted on the control
// channel with the link's undo group, then its reply is polled for.
class Link final : public mcp::control::EditorLink {
 public:
  Link(protocol::InProcessControl control, std::optional<std::string> group,
       std::chrono::milliseconds poll = kLinkPoll)
      : control_(std::move(control)), group_(std::move(group)), poll_(poll) {}

  [[nodiscard]] std::string debug_description() const override;
  [[nodiscard]] asio::awaitable<std::expected<mcp::control::VersionedReply, std::string>> send(
      protocol::Request request, std::optional<protocol::ProjectVersion> version) override;

 private:
  protocol::InProcessControl control_;
  std::optional<std::string> group_;
  std::chrono::milliseconds poll_;
};

class NativeTools final : public application::agent::ports::AgentTools {
 public:
  NativeTools(protocol::InProcessControl control, std::shared_ptr<const ImageBlobs> images,
              std::chrono::milliseconds poll = kLinkPoll)
      : control_(std::move(control)), images_(std::move(images)), poll_(poll) {}

  [[nodiscard]] std::string debug_description() const override;
  [[nodiscard]] std::vector<application::agent::ToolDescriptor> list() const override;
  [[nodiscard]] asio::awaitable<application::agent::ToolResult> call(
      std::string name, json::Value arguments, std::optional<std::string> undo_group) const override;

  // An MCP tool result as the agent keeps it: texts unchanged, the first
  // four PNG images stored within one pixel budget, the rest omitted.
  [[nodiscard]] asio::awaitable<application::agent::ToolResult> convert(json::Value outcome) const;
  // A new server whose link carries `group`.
  [[nodiscard]] mcp::McpServer server(std::optional<std::string> group) const;

 private:
  protocol::InProcessControl control_;
  std::shared_ptr<const ImageBlobs> images_;
  std::chrono::milliseconds poll_;
};

}  // namespace florn::app::agent
