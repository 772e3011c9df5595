#pragma once
// The ports through which the turn loop reaches everything outside it: the
// model client, the tools, the thread store, the approver, the clock, the
// sleeper, the compactor and the image resolver. Every asynchronous
// operation is a lazy `asio::awaitable` run on the agent's one-thread
// context: nothing happens before it is awaited, and dropping it (or
// cancelling the task awaiting it) abandons the work.

#include <asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "application/agent/model_error.hpp"
#include "application/agent/model_request.hpp"
#include "application/agent/thread_item.hpp"
#include "application/agent/tool_descriptor.hpp"
#include "application/agent/tool_result.hpp"
#include "application/agent/turn_event.hpp"
#include "base/json/value.hpp"

namespace florn::application::agent::ports {

// One model reply as it streams in. Each `next` gives the next event, or
// nothing at the end; it must not be called again after the end.
class ModelStream {
 public:
  virtual ~ModelStream() = default;
  [[nodiscard]] virtual asio::awaitable<std::optional<types::ModelEvent>> next() = 0;
};

using ModelReply = std::expected<std::unique_ptr<ModelStream>, types::ModelError>;

class ModelClient {
 public:
  virtual ~ModelClient() = default;
  [[nodiscard]] virtual std::string debug_description() const = 0;
  // One model step: the reply stream, or the refusal.
  [[nodiscard]] virtual asio::awaitable<ModelReply> request(ModelRequest request) const = 0;
};

class AgentTools {
 public:
  virtual ~AgentTools() = default;
  [[nodiscard]] virtual std::string debug_description() const = 0;
  // The tools, names unique.
  [[nodiscard]] virtual std::vector<ToolDescriptor> list() const = 0;
  // Never fails: a refusal is a result with `is_error`. `undo_group` is
  // given for edit tools only.
  [[nodiscard]] virtual asio::awaitable<ToolResult> call(std::string name, json::Value arguments,
                                                         std::optional<std::string> undo_group) const = 0;
};

using LoadedThread = std::expected<std::vector<ThreadItem>, std::string>;
using StoreResult = std::expected<void, std::string>;

class ThreadStore {
 public:
  virtual ~ThreadStore() = default;
  [[nodiscard]] virtual std::string debug_description() const = 0;
  // The items in stored order; empty for a thread never written.
  [[nodiscard]] virtual asio::awaitable<LoadedThread> load(std::string thread_id) const = 0;
  // Stores the item after all earlier ones. The item is read before the
  // first suspension only, so it may be a temporary of the caller.
  [[nodiscard]] virtual asio::awaitable<StoreResult> append(std::string thread_id, const ThreadItem& item) const = 0;
};

class Approver {
 public:
  virtual ~Approver() = default;
  [[nodiscard]] virtual std::string debug_description() const = 0;
  // True when the call may run; never fails.
  [[nodiscard]] virtual asio::awaitable<bool> approve(const ToolDescriptor& tool, const json::Value& arguments) const = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual std::string debug_description() const = 0;
  // Monotonic milliseconds since the clock's base instant.
  [[nodiscard]] virtual std::uint64_t now_ms() const = 0;
  // A value from 0 to 1000.
  [[nodiscard]] virtual std::uint64_t jitter() const = 0;
};

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  [[nodiscard]] virtual std::string debug_description() const = 0;
  [[nodiscard]] virtual asio::awaitable<void> sleep(std::uint64_t duration_ms) const = 0;
};

using Compacted = std::expected<std::string, std::string>;

class Compactor {
 public:
  virtual ~Compactor() = default;
  [[nodiscard]] virtual std::string debug_description() const = 0;
  // The summary that stands in for `items`, or an error text.
  [[nodiscard]] virtual asio::awaitable<Compacted> compact(std::vector<ThreadItem> items) const = 0;
};

class ImageResolver {
 public:
  virtual ~ImageResolver() = default;
  [[nodiscard]] virtual std::string debug_description() const = 0;
  // The stored image as standard base64; none when missing, unreadable or
  // larger than `allowance_pixels`.
  [[nodiscard]] virtual asio::awaitable<std::optional<std::string>> resolve(std::string source,
                                                                            std::uint64_t allowance_pixels) const = 0;
};

}  // namespace florn::application::agent::ports
