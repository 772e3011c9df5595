#pragma once
// Line reading and reply writing on a control connection's socket. Reads
// are bounded (a line never grows past its limit + 2 bytes); every write
// uses MSG_NOSIGNAL so a vanished peer ends its connection, never the
// process.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "protocol/codec/reply.hpp"

namespace florn::protocol::control {

struct EndOfStream {};
struct TooLarge {};
struct NotUtf8 {};
struct IoError {
  int code = 0;  // errno; ETIMEDOUT when a deadline passed
};
using LineOutcome = std::variant<EndOfStream, std::string, TooLarge, NotUtf8, IoError>;

// A buffered reader over a connected socket it does not own.
class LineReader {
 public:
  using Clock = std::chrono::steady_clock;
  explicit LineReader(int fd) : fd_(fd) {}

  // Reads wait at most until `deadline` (in all, not per read); none: no limit.
  void set_deadline(std::optional<Clock::time_point> deadline) { deadline_ = deadline; }
  // Before a read sleeps, the socket is watched without sleeping for up to
  // `watch`: a client sending its next line right after the last answer
  // then finds the reader awake (waking a sleeping thread costs more than
  // the read itself). Zero (the default): reads sleep at once.
  void set_watch(std::chrono::nanoseconds watch) { watch_ = watch; }

  // One line of at most `limit` content bytes; its LF and one CR before it
  // are dropped. Reads the socket in chunks of up to 8192 bytes.
  LineOutcome read_line_limited(std::size_t limit);

 private:
  // Refills the buffer; 0 at end of stream, -1 with errno set on failure.
  long fill();

  int fd_;
  std::optional<Clock::time_point> deadline_;
  std::chrono::nanoseconds watch_{0};
  std::string buffer_;
  std::size_t start_ = 0;
};

// What the bytes read for one line come to: `ended` when they end with the
// LF (which is dropped, with one CR before it); `limit` counts the content.
LineOutcome finish_line(std::string line, bool ended, std::size_t limit);

// Writes every byte, retrying short and interrupted writes; false on failure.
bool write_all(int fd, std::string_view bytes);
// The reply's text, line-escaped, and LF, in one write.
bool write_reply_line(int fd, const Reply& reply);
// The refusal "no" with `message`.
bool write_refusal(int fd, std::string_view message);

}  // namespace florn::protocol::control
