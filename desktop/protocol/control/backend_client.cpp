/*
 * Sends one HTTP/1.1 request to a loopback port and returns the body of a status-200 answer. The
 * two public request functions refuse line breaks in their header parts, format the complete
 * request text and hand it to `exchange`, which connects, sends, reads until the peer closes, and
 * then checks size, head, status and, for onboarding, the declared length. The requests ask for
 * "Connection: close" because the end of the stream is what marks the end of the answer. Any
 * failure on the way gives nullopt.
 */
#include "protocol/control/backend_client.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/text/format.hpp"
#include "base/text/utf8.hpp"
#include "protocol/control/line_io.hpp"
#include "protocol/wire/numbers.hpp"

namespace florn::protocol::control {
namespace {

// Closes the socket however the request ends.
class Socket {
 public:
  // On failure the descriptor is -1, which `exchange` checks before use and the destructor skips.
  // Copying is deleted because two owners would close the same descriptor twice.
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

timeval to_timeval(std::chrono::milliseconds duration) {
  // Splits into whole seconds and the remaining microseconds: 2500 ms gives 2 s and 500 * 1000 =
  // 500000 us.
  return timeval{static_cast<time_t>(duration.count() / 1000), static_cast<suseconds_t>(duration.count() % 1000 * 1000)};
}

// Connects with a time limit by making the socket non-blocking for the duration of the connect and
// waiting for it in `poll`.
bool connect_loopback(int fd, std::uint16_t port, std::chrono::milliseconds timeout) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // EINPROGRESS means the connect is still under way; any other error is final.
    if (errno != EINPROGRESS) return false;
    pollfd waiting{fd, POLLOUT, 0};
    int ready = 0;
    do {
      ready = ::poll(&waiting, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    int error = 0;
    socklen_t length = sizeof error;
    // A socket also becomes writable when the connect has failed, so the outcome has to be fetched
    // from SO_ERROR.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
  }
  // Back to blocking mode: the send and receive time-outs set later work on blocking calls, and a
  // non-blocking `recv` would fail at once while the answer is still on its way.
  return ::fcntl(fd, F_SETFL, flags) == 0;
}

std::string_view trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// The value of the first Content-Length field whose value reads as a
// number; a field of that name whose value does not read is passed over.
std::optional<std::uint64_t> content_length(std::string_view head) {
  // Starting after the first line break skips the status line.
  std::size_t at = head.find('\n');
  while (at != std::string_view::npos) {
    const std::size_t start = at + 1;
    // `at` moves on before the line is examined, so the `continue` below cannot loop on the same
    // line. The last header has no line break after it, because the head is cut before the blank
    // line; it then runs to the end.
    at = head.find('\n', start);
    const std::string_view line = head.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !equals_folded(line.substr(0, colon), "content-length")) continue;
    if (const auto length = parse_u64(trim(line.substr(colon + 1)))) return length;
  }
  return std::nullopt;
}

// Sends `request` and returns the body of a well-formed status-200 answer.
std::optional<std::string> exchange(std::uint16_t port, const std::string& request, std::size_t limit,
                                    bool require_length, BackendTimeouts timeouts) {
  Socket socket;
  if (socket.fd() < 0 || !connect_loopback(socket.fd(), port, timeouts.connect)) return std::nullopt;
  const timeval io = to_timeval(timeouts.io);
  if (::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &io, sizeof io) != 0 ||
      ::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &io, sizeof io) != 0) {
    return std::nullopt;
  }
  if (!write_all(socket.fd(), request)) return std::nullopt;
  // Asks for one byte more than allowed, so that an answer of exactly `limit` bytes can be told
  // from a longer one. The limit covers head and body together.
  auto response = read_to_end_tcp(socket.fd(), limit + 1);
  if (!response || response->size() > limit || response->size() < 4) return std::nullopt;
  const std::size_t blank = response->find("\r\n\r\n");
  if (blank == std::string::npos) return std::nullopt;
  // A view into `response`, which must stay unchanged while the head is in use; the body is copied
  // out.
  const std::string_view head(response->data(), blank);
  if (!base::is_valid_utf8(head)) return std::nullopt;
  std::string_view status = head.substr(0, head.find('\n'));
  if (status.ends_with('\r')) status.remove_suffix(1);
  // The space after 200 is required, the reason phrase is not: "HTTP/1.1 200 " passes with its 13
  // characters and "HTTP/1.1 200" is refused.
  if (status.size() < 13 || !status.starts_with("HTTP/1.1 200 ")) return std::nullopt;
  std::string body = response->substr(blank + 4);
  if (require_length) {
    const auto length = content_length(head);
    if (!length || *length != body.size()) return std::nullopt;
  }
  return body;
}

// A line break in a request's own words would let them add header lines.
bool holds_line_break(std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [](std::string_view part) { return part.find_first_of("\r\n") != std::string_view::npos; });
}

}  // namespace

std::optional<std::string> read_to_end_tcp(int fd, std::size_t limit) {
  std::string out;
  std::size_t chunk = 32;
  while (out.size() < limit) {
    const std::size_t want = std::min(chunk, limit - out.size());
    const std::size_t at = out.size();
    // The buffer grows before the read and is cut back to what arrived, so no filler bytes remain
    // after a short, interrupted or final read.
    out.resize(at + want);
    const long got = ::recv(fd, out.data() + at, want, 0);
    if (got < 0 && errno == EINTR) {
      out.resize(at);
      continue;
    }
    if (got < 0) return std::nullopt;
    out.resize(at + static_cast<std::size_t>(got));
    if (got == 0) break;
    chunk = 8192;
  }
  return out;
}

std::optional<std::string> onboarding_request(std::uint16_t port, std::string_view token, std::string_view suffix,
                                              std::optional<std::string_view> body, BackendTimeouts timeouts) {
  // The body is not checked, since it comes after the blank line and its length is declared.
  if (holds_line_break({token, suffix})) return std::nullopt;
  // No body and an empty body differ: nullopt sends a GET, while "" sends a POST with
  // Content-Length 0.
  const std::string_view content = body.value_or("");
  const std::string request = fmt::format(
      "{} /v1/onboarding{} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nAuthorization: Bearer {}\r\n"
      "Content-Type: text/plain\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
      body ? "POST" : "GET", suffix, port, token, content.size(), content);
  return exchange(port, request, kOnboardingResponseLimit, true, timeouts);
}

std::optional<std::string> backend_request(std::uint16_t port, std::string_view token, std::string_view method,
                                           std::string_view path, std::string_view body, BackendTimeouts timeouts) {
  // Here an empty body means none: Content-Type is left out, but "Content-Length: 0" is still
  // sent.
  if (holds_line_break({token, method, path})) return std::nullopt;
  const std::string request =
      fmt::format("{} {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nAuthorization: Bearer {}\r\n{}Content-Length: {}\r\n"
                  "Connection: close\r\n\r\n{}",
                  method, path, port, token, body.empty() ? "" : "Content-Type: application/json\r\n", body.size(),
                  body);
  return exchange(port, request, kBackendResponseLimit, false, timeouts);
}

}  // namespace florn::protocol::control
