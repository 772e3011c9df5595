/*
 * Reads lines from a socket under a size limit and an optional deadline, and writes replies back
 * in full. `read_line_limited` consumes the reader's buffer and calls `fill` when it runs out,
 * then `finish_line` judges the collected bytes. Bytes after a line's LF stay buffered for the
 * next call, so one reader must serve the connection throughout.
 */
#include "protocol/control/line_io.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "base/system/watch.hpp"
#include "base/text/utf8.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::protocol::control {
namespace {

constexpr std::size_t kChunk = 8192;
constexpr std::size_t kInitialLineCapacity = 4096;

}  // namespace

long LineReader::fill() {
  // Watched only without a deadline: the deadline alone bounds a read.
  if (!deadline_ && watch_.count() > 0) {
    // A zero timeout makes each poll return at once. A poll error also ends the watch, and the
    // `recv` below then reports what is wrong.
    pollfd waiting{fd_, POLLIN, 0};
    (void)base::watch_until(Clock::now() + watch_, [&] { return ::poll(&waiting, 1, 0) != 0; });
  }
  for (;;) {
    if (deadline_) {
      // The cast truncates, so 0.7 ms left becomes 0 and counts as expired.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - Clock::now());
      if (left.count() <= 0) {
        errno = ETIMEDOUT;
        return -1;
      }
      pollfd waiting{fd_, POLLIN, 0};
      // The extra millisecond makes up for the truncation: with 5.4 ms left the poll lasts 6 ms,
      // not 5, and does not wake just short of the deadline. The cap keeps the value within `int`;
      // longer waits go round the loop.
      const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left.count() + 1, 60'000)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return -1;
      if (ready == 0) continue;  // the loop re-checks the deadline
    }
    // Overwriting is allowed because `read_line_limited` refills only after consuming the whole
    // buffer.
    buffer_.resize(kChunk);
    start_ = 0;
    const long got = ::recv(fd_, buffer_.data(), kChunk, 0);
    if (got < 0) {
      // With `start_` at 0, clearing restores the "nothing unread" state, so a later read does not
      // take the filler bytes for input.
      buffer_.clear();
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) errno = ETIMEDOUT;
      return -1;
    }
    buffer_.resize(static_cast<std::size_t>(got));
    return got;
  }
}

LineOutcome LineReader::read_line_limited(std::size_t limit) {
  // Leaves room for CR and LF: with a limit of 4, "abcd\r\n" fits in exactly 6 bytes. A longer
  // line stops the loop there without being read to its end.
  const std::size_t bound = limit + 2;
  std::string line;
  // Capped so that a large limit does not reserve its full size for a short line.
  line.reserve(std::min(limit, kInitialLineCapacity));
  bool ended = false;
  while (line.size() < bound) {
    if (start_ == buffer_.size()) {
      const long got = fill();
      if (got < 0) return IoError{errno};
      if (got == 0) break;
    }
    const std::string_view pending(buffer_.data() + start_, buffer_.size() - start_);
    const std::size_t room = bound - line.size();
    const std::size_t lf = pending.substr(0, room).find('\n');
    const std::size_t take = lf == std::string_view::npos ? std::min(room, pending.size()) : lf + 1;
    line.append(pending.substr(0, take));
    start_ += take;
    if (lf != std::string_view::npos) {
      ended = true;
      break;
    }
  }
  return finish_line(std::move(line), ended, limit);
}

LineOutcome finish_line(std::string line, bool ended, std::size_t limit) {
  // No bytes at all means the stream ended. A blank line arrives as "\n" and gives an empty string
  // instead.
  if (line.empty()) return EndOfStream{};
  if (ended) {
    line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
  } else if (line.size() > limit) {
    return TooLarge{};
  }
  if (line.size() > limit) return TooLarge{};
  // Checked after the size, so a long line cut in the middle of a character is reported as too
  // large, not as bad UTF-8.
  if (!base::is_valid_utf8(line)) return NotUtf8{};
  return line;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop forever.
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool write_reply_line(int fd, const Reply& reply) {
  std::string line = escape_line(reply.encode());
  line += '\n';
  return write_all(fd, line);
}

bool write_refusal(int fd, std::string_view message) { return write_reply_line(fd, Reply::refused(std::string(message))); }

}  // namespace florn::protocol::control
