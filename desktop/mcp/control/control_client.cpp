/*
 * Talks to the editor over a loopback TCP connection, one line out and one line back. connect()
 * signs in with a credential read from disk, and request() then encodes a request, sends it
 * through round_trip() and decodes the answer. The members share one optional socket and the last
 * editor version seen, which goes into later requests. connect() has to succeed before request(),
 * and exchanges must not overlap, because replies carry no mark here that would match them to a
 * request.
 */
#include "mcp/control/control_client.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <asio/experimental/as_tuple.hpp>
#include <asio/connect.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <cerrno>
#include <variant>

#include "base/text/format.hpp"
#include "base/text/utf8.hpp"
#include "protocol/control/conversation.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::mcp::control {
namespace {

using namespace asio::experimental::awaitable_operators;
// Errors come back as values instead of exceptions. The races below need this: || waits for a
// first success, so a connect that threw would leave the race waiting for the timer.
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

constexpr std::string_view kMissingCredential =
    "Florn is not running. The Florn control credential is missing. Restart Florn and this MCP server together.";
constexpr std::string_view kInvalidCredential =
    "The Florn control credential is invalid. Restart Florn and this MCP server together.";
constexpr std::string_view kRefusedCredential =
    "The editor refused the Florn control credential. Restart Florn and this MCP server together.";
constexpr std::string_view kBusyEditor =
    "another MCP client is controlling this editor; try again when it disconnects";
// connect() compares against this text to decide on a retry, so it must stay different from the
// other sign-in errors.
constexpr std::string_view kCrowdedEditor = "the editor is busy with other connections; try again in a moment";
// 64 hexadecimal digits and a line feed.
constexpr std::size_t kCredentialSize = 65;
// Longer than the editor keeps a newcomer's place against later ones.
constexpr std::chrono::milliseconds kCrowdedPause{150};

std::string error_text(const std::error_code& error) { return error.message(); }

// Whether the unescaped reply is the refusal for `reason`.
bool is_refusal(const std::string& answer, std::string_view reason) {
  // The separator and reason must match exactly; a refusal with further text after the reason does
  // not count.
  return answer == fmt::format("no{}{}", protocol::kUnitSeparator, reason);
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Closes the descriptor on every return path of read_credential().
struct FileCloser {
  int fd;
  ~FileCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// Returns the 64 digits without the line feed. The file has to be a regular one of exactly 65
// bytes, owned by the effective user, with no permission bits for group or others: mode 0600
// passes, 0640 does not.
std::expected<std::string, std::string> read_credential(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW makes a symbolic link as the
  // last path component fail with ELOOP.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A link in the credential's place is there but not acceptable.
    if (errno == ELOOP) return std::unexpected(std::string(kInvalidCredential));
    return std::unexpected(std::string(kMissingCredential));
  }
  const FileCloser closer{fd};
  struct stat info {};
  // Checked on the open descriptor rather than the path, so the file examined is the one read
  // below.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(kCredentialSize) ||
      info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return std::unexpected(std::string(kInvalidCredential));
  }
  // One byte more than expected, so a file that grew after fstat fills 66 bytes and fails the size
  // check.
  std::array<char, kCredentialSize + 1> buffer{};
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    // A signal interrupted the read before any data arrived; try again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(std::string(kInvalidCredential));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled != kCredentialSize || buffer[64] != '\n') return std::unexpected(std::string(kInvalidCredential));
  for (std::size_t i = 0; i < 64; ++i) {
    if (!is_lower_hex(buffer[i])) return std::unexpected(std::string(kInvalidCredential));
  }
  return std::string(buffer.data(), 64);
}

ControlClient::ControlClient(ControlConfig config, std::shared_ptr<EditorLink> link)
    : config_(std::move(config)), link_(std::move(link)) {}

std::string ControlClient::address() const { return fmt::format("127.0.0.1:{}", config_.port); }

// Does nothing when there is no connection, so it can be called repeatedly. The error_code
// overloads keep socket errors from throwing, which matters because a destructor calls this.
void ControlClient::drop_connection() {
  if (!connection_) return;
  std::error_code ignored;
  connection_->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  connection_->close(ignored);
  connection_.reset();
}

// An existing connection counts as signed in, since sign_in() drops the socket whenever it fails
// after storing it. The retry happens once; a second crowded answer goes to the caller.
asio::awaitable<std::expected<void, std::string>> ControlClient::connect() {
  if (connection_) co_return std::expected<void, std::string>{};
  auto signed_in = co_await sign_in();
  // Crowded out by connections that had not signed in: their places free
  // within a moment, so one more try after it.
  if (!signed_in && signed_in.error() == kCrowdedEditor) {
    asio::steady_timer pause(co_await asio::this_coro::executor, kCrowdedPause);
    co_await pause.async_wait(kTuple);
    signed_in = co_await sign_in();
  }
  co_return signed_in;
}

// Reads the credential afresh on each attempt, so one replaced on disk is picked up by the next
// connect.
asio::awaitable<std::expected<void, std::string>> ControlClient::sign_in() {
  auto token = read_credential(config_.credential_path());
  if (!token) co_return std::unexpected(std::move(token.error()));

  auto executor = co_await asio::this_coro::executor;
  asio::ip::tcp::socket socket(executor);
  // Limits the TCP connect only. The authentication exchange starts its own timer, so with a
  // timeout of 2000 ms one sign-in can take about 4000 ms.
  asio::steady_timer timer(executor, config_.timeout);
  const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), config_.port);
  // The index tells which side finished first: 0 for the connect, with its error still to be
  // checked, 1 for the timer.
  auto outcome = co_await (socket.async_connect(endpoint, kTuple) || timer.async_wait(kTuple));
  if (outcome.index() == 1) {
    co_return std::unexpected(fmt::format("The editor at {} did not accept a connection within {}ms.", address(),
                                          config_.timeout.count()));
  }
  const auto [error] = std::get<0>(outcome);
  if (error == asio::error::connection_refused) {
    co_return std::unexpected(
        fmt::format("Florn is not running. Nothing is listening on {}. Start Florn with FLORN_CONTROL_PORT={}.",
                    address(), config_.port));
  }
  if (error) co_return std::unexpected(fmt::format("Could not reach the editor at {}: {}", address(), error_text(error)));
  std::error_code option_error;
  // Sends short request lines at once instead of letting Nagle's algorithm hold them back.
  socket.set_option(asio::ip::tcp::no_delay(true), option_error);
  if (option_error) co_return std::unexpected(error_text(option_error));
  // Stored before authentication because round_trip() works on connection_.
  connection_.emplace(std::move(socket));

  std::string line = fmt::format("auth{}1{}{}", protocol::kUnitSeparator, protocol::kUnitSeparator, *token);
  auto reply = co_await round_trip(std::move(line), "authenticate");
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  const std::string answer = protocol::unescape_line(*reply);
  if (answer != "ok") {
    // The exchange itself finished, so its guard left the socket open. It has to be closed here,
    // or the next connect() would take it for a signed-in connection.
    drop_connection();
    // The editor holds one controller at a time, and only so many
    // connections that have not signed in: a refusal for either reason is
    // no fault of the credential.
    if (is_refusal(answer, protocol::control::kAnotherController)) co_return std::unexpected(std::string(kBusyEditor));
    if (is_refusal(answer, protocol::control::kBusy)) co_return std::unexpected(std::string(kCrowdedEditor));
    co_return std::unexpected(std::string(kRefusedCredential));
  }
  co_return std::expected<void, std::string>{};
}

namespace internal {

// An exchange that does not finish (failure, time-out, or the calling task
// dropped) leaves the connection mid-reply: it is closed so the next exchange
// never reads this one's answer.
struct DropUnlessFinished {
  ControlClient& client;
  bool finished = false;
  ~DropUnlessFinished() {
    if (!finished) client.drop_connection();
  }
};

}  // namespace internal

// Sends one line and returns the reply without its line ending. The text in `what` completes "did
// not ... within" and is viewed, not copied, so it must outlive the coroutine; the callers pass
// literals.
asio::awaitable<std::expected<std::string, std::string>> ControlClient::round_trip(std::string line,
                                                                                   std::string_view what) {
  if (!connection_) co_return std::unexpected(std::string("The editor connection was closed."));
  internal::DropUnlessFinished guard{*this};
  auto executor = co_await asio::this_coro::executor;
  asio::steady_timer timer(executor, config_.timeout);
  // The whole exchange runs under one deadline.
  auto outcome = co_await (exchange(std::move(line)) || timer.async_wait(kTuple));
  if (outcome.index() == 1) {
    co_return std::unexpected(
        fmt::format("The editor at {} did not {} within {}ms.", address(), what, config_.timeout.count()));
  }
  // An exchange that ended with an error also won the race, so the value decides. A refusal from
  // the editor is still a complete reply here and keeps the connection.
  guard.finished = std::get<0>(outcome).has_value();
  co_return std::move(std::get<0>(outcome));
}

asio::awaitable<std::expected<std::string, std::string>> ControlClient::exchange(std::string line) {
  auto& socket = *connection_;
  // The line feed ends the message, so the caller's text must contain none; request() escapes its
  // envelope for that reason.
  line += '\n';
  const auto [write_error, written] = co_await asio::async_write(socket, asio::buffer(line), kTuple);
  if (write_error) co_return std::unexpected(error_text(write_error));
  if (written != line.size()) co_return std::unexpected(error_text(asio::error::broken_pipe));
  std::string reply;
  std::array<char, kReadChunk> chunk{};
  for (;;) {
    const auto [read_error, got] = co_await socket.async_read_some(asio::buffer(chunk), kTuple);
    if (read_error == asio::error::eof || (!read_error && got == 0)) {
      co_return std::unexpected(fmt::format("The editor at {} closed the control connection.", address()));
    }
    if (read_error) {
      co_return std::unexpected(fmt::format("Could not reach the editor at {}: {}", address(), error_text(read_error)));
    }
    const std::string_view bytes(chunk.data(), got);
    // Without a line feed, feed is npos and substr keeps the whole chunk. For "ok\n", feed is 2
    // and "ok" is kept.
    const auto feed = bytes.find('\n');
    const auto keep = bytes.substr(0, feed);
    // Tested before appending, so the reply never grows past the limit; exactly kReplyLimit bytes
    // still pass. A closing carriage return counts, as it is removed later.
    if (reply.size() + keep.size() > kReplyLimit) {
      co_return std::unexpected(
          fmt::format("The editor at {} sent a reply larger than {} bytes.", address(), kReplyLimit));
    }
    reply += keep;
    if (feed == std::string_view::npos) continue;
    // Bytes after the line feed would otherwise be lost with this chunk. For "ok\nx", feed + 1 is
    // 3 and the size is 4, so the exchange fails and the connection is closed.
    if (feed + 1 < bytes.size()) {
      co_return std::unexpected(fmt::format("The editor at {} sent more than one reply.", address()));
    }
    if (!reply.empty() && reply.back() == '\r') reply.pop_back();
    // Checked on the whole reply, because a character may be split between two chunks.
    if (!base::is_valid_utf8(reply)) co_return std::unexpected(std::string("The editor sent invalid UTF-8."));
    co_return reply;
  }
}

// Returns the reply together with the version it came with. Refusals, undecodable replies and
// replies without a version become error text.
asio::awaitable<std::expected<VersionedReply, std::string>> ControlClient::request(const protocol::Request& request) {
  // Encoding fails when the request needs a version and none has been recorded; nothing is sent
  // then and the connection stays open.
  auto envelope = protocol::encode_control_request(request, version_);
  if (!envelope) co_return std::unexpected(std::string("The editor version was not observed before a mutation."));
  auto line = co_await round_trip(protocol::escape_line(*envelope), "answer the request");
  if (!line) co_return std::unexpected(std::move(line.error()));
  auto result = protocol::decode_control_result(protocol::unescape_line(*line));
  if (std::holds_alternative<protocol::ControlResult::Invalid>(result.value)) {
    co_return std::unexpected(std::string("Invalid Florn control reply."));
  }
  const bool identifies_client = std::holds_alternative<protocol::Request::Client>(request.value);
  auto* versioned = std::get_if<protocol::ControlResult::Versioned>(&result.value);
  // Recorded before the refusal check, so a refused request that reports a version still updates
  // it. A client identification leaves version_ as it was.
  if (versioned != nullptr && !identifies_client) version_ = versioned->version;
  const auto& reply = versioned != nullptr ? versioned->reply : std::get<protocol::ControlResult::Plain>(result.value).reply;
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
    co_return std::unexpected(refusal_text(refused->message));
  }
  // Comes after the refusal check, so an unversioned refusal keeps its own message.
  if (versioned == nullptr) co_return std::unexpected(std::string("The editor did not report its project context."));
  co_return VersionedReply{versioned->reply, versioned->version};
}

}  // namespace florn::mcp::control
