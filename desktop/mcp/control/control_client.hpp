#pragma once
// `ControlClient`: the MCP server's side of the editor's loopback control
// port. `connect` reads the credential file afresh and authenticates,
// `round_trip` carries one escaped line out and one reply line back under the
// configured time-out, `request` wraps a typed request in its envelope and
// keeps the editor's project version up to date. Callers serialise the calls
// (the link lock) and drop the connection after any failed exchange.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/control/control_config.hpp"
#include "mcp/control/editor_link.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::mcp::control {

// What a client is told of a stale-version refusal: the editor's own text,
// then why it came and the way on. The version moves with every change made
// in the window (a person's edit, a typing run that commits by itself), and
// the refusal applied nothing.
inline constexpr std::string_view kStaleVersionRefusal =
    "The editor refused: stale project version: the document was changed in the window (or by another client) "
    "since it was last read; read the state again for the current version and send the request once more";

// "The editor refused: {}" with the editor's refusal text; a stale-version
// refusal becomes `kStaleVersionRefusal`.
[[nodiscard]] std::string refusal_text(std::string_view message);

class ControlClient {
 public:
  static constexpr std::size_t kReplyLimit = 1048576;
  static constexpr std::size_t kReadChunk = 8192;

  explicit ControlClient(ControlConfig config, std::shared_ptr<EditorLink> link = nullptr);

  const ControlConfig& config() const { return config_; }
  const std::optional<protocol::ProjectVersion>& version() const { return version_; }
  const std::shared_ptr<EditorLink>& link() const { return link_; }
  bool connected() const { return connection_.has_value(); }

  // Succeeds at once when a connection is open. Otherwise reads the
  // credential, connects under the time-out and authenticates; the new
  // connection stays even when authentication fails (drop it then). An
  // editor too busy with other connections is tried once more after a
  // moment.
  [[nodiscard]] asio::awaitable<std::expected<void, std::string>> connect();
  // `line` is one escaped wire line without its line feed; `what` names the
  // exchange in the time-out text. Returns the reply line, not unescaped,
  // without its line ending.
  [[nodiscard]] asio::awaitable<std::expected<std::string, std::string>> round_trip(std::string line,
                                                                                    std::string_view what);
  // The request in its envelope; a versioned reply updates `version()`
  // (never for the "client" request), a refusal fails with its text.
  [[nodiscard]] asio::awaitable<std::expected<VersionedReply, std::string>> request(
      const protocol::Request& request);

  // --- link operations (the caller holds the link lock throughout)

  // Makes sure the project version is known: over the link, one project
  // query when it is not; over the port, connects first. `use_roots` asks
  // with the roots query, which answers while no project is open. A failure
  // over the port drops the connection.
  [[nodiscard]] asio::awaitable<std::expected<void, std::string>> project_context(bool use_roots);
  // Sends any typed request; a mutating one learns the version first. Every
  // versioned reply replaces `version()`; a refusal fails with "The editor
  // refused: {}" and keeps the connection, other failures drop it.
  [[nodiscard]] asio::awaitable<std::expected<VersionedReply, std::string>> observe(protocol::Request request);
  // Sends a line the caller encoded (verb and escaped fields) in a "mutate"
  // envelope, for lines the protocol's decoder does not take; over the link
  // it is refused without sending. Any failure drops the connection.
  [[nodiscard]] asio::awaitable<std::expected<VersionedReply, std::string>> mutate(std::string line);

  // Closes the connection (after a failed, timed-out or abandoned exchange,
  // so the next call never reads an old reply).
  void drop_connection();

 private:
  std::string address() const;
  // One try of `connect`: credential, connection, auth line.
  asio::awaitable<std::expected<void, std::string>> sign_in();
  asio::awaitable<std::expected<VersionedReply, std::string>> observe_over_port(const protocol::Request& sent);
  asio::awaitable<std::expected<VersionedReply, std::string>> mutate_over_port(std::string line);
  // Writes the line and its line feed, then reads one reply line.
  asio::awaitable<std::expected<std::string, std::string>> exchange(std::string line);

  std::optional<protocol::ProjectVersion> version_;
  std::optional<asio::ip::tcp::socket> connection_;
  ControlConfig config_;
  std::shared_ptr<EditorLink> link_;
};

// The credential file: a regular file of this user, no group or other
// access, exactly 64 lower-case hex digits and a line feed. Returns the 64
// digits or the error text. Never blocks (a FIFO in its place is refused).
[[nodiscard]] std::expected<std::string, std::string> read_credential(const std::string& path);

}  // namespace florn::mcp::control
