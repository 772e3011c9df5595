#pragma once
// `serve_stdio`: JSON-RPC 2.0 and the MCP session rules over two file
// descriptors, one message a line. One Asio context thread runs the session
// and a task per request; it reads input itself when the input is a pipe or
// a socket (a plain thread reads any other input) and writes each answer
// itself when the reader has room for it (a thread of its own writes what
// would wait). Once its handlers are done the context thread looks for the
// next event a moment (250 µs) before it sleeps. The program supplies the
// answers to tools/list and tools/call.

#include <asio/awaitable.hpp>
#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/value.hpp"

namespace florn::mcp::rpc {

struct RpcError {
  int code = 0;
  std::string message;
};

// A method's answer: a value, and members given as compact JSON text written
// beforehand (a long list written straight from shared data, without a tree
// of its own). On the wire the written members join the value's own in byte
// order of their names; the value must then be an object without them.
struct MethodAnswer : json::Value {
  MethodAnswer() = default;
  MethodAnswer(json::Value value) : json::Value(std::move(value)) {}  // NOLINT: implicit by design
  std::vector<std::pair<std::string, std::string>> written;
};

using MethodResult = std::expected<MethodAnswer, RpcError>;

// What the session knows of the request's client.
struct RequestContext {
  // clientInfo.name from the client's initialize request; empty when it
  // sent none.
  std::string client_name;
};

// Answers one request of a method the session does not answer itself; runs
// as its own task and may be cancelled by the client.
using MethodHandler =
    std::function<asio::awaitable<MethodResult>(std::string method, json::Value params, RequestContext context)>;

struct SessionLimits {
  // Longer input lines are discarded while read and answered as a parse error.
  std::size_t max_line = std::size_t{16} << 20;
  // How long answers still running at the end of input may take.
  std::chrono::milliseconds drain{5000};
};

// Serves until the input ends (success once initialized), output fails
// (success) or initialization fails (the error text).
// `on_stop` runs once the session has ended, while its Asio context still
// exists: what the handler opened on that context (a socket) must be closed
// there, since nothing may outlive the context.
[[nodiscard]] std::expected<void, std::string> serve_stdio(int input_fd, int output_fd, MethodHandler handler,
                                                           SessionLimits limits = {},
                                                           std::function<void()> on_stop = {});

// The protocol revision answered to a client that asks for `requested`.
std::string negotiate_version(std::string_view requested);

}  // namespace florn::mcp::rpc
