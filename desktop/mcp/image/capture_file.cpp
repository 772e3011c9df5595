/*
 * Opens the capture, checks the open descriptor, reads the header, and goes on to the rows only if
 * the header is accepted and the file is long enough for them. A refused header or a short file is
 * still returned as a success without rows, leaving `capture_to_png` to name the reason. The
 * target width is worked out separately, from its arguments alone.
 */
#include "mcp/image/capture_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

#include "base/text/format.hpp"

namespace florn::mcp::image {

namespace {

CaptureError unreadable(const std::string& path, int error) {
  return CaptureError::of(CaptureError::Kind::Unreadable, 0, 0, 0, 0,
                      fmt::format("{}: {}", path, std::system_category().message(error)));
}

// Owns the descriptor and closes it on every return path; copying is deleted because two owners
// would close it twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `wanted` bytes from `offset`; fewer at the end of the file.
std::expected<std::vector<std::uint8_t>, int> read_at(int fd, std::uint64_t offset, std::uint64_t wanted) {
  std::vector<std::uint8_t> out(wanted);
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = ::pread(fd, out.data() + got, wanted - got, static_cast<off_t>(offset + got));
    // A signal can interrupt the read before any byte arrives, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Drops the unread zeroed tail, so the size tells the caller how much was really read.
  out.resize(got);
  return out;
}

}  // namespace

std::expected<CaptureBytes, CaptureError> read_capture_file(const std::string& path) {
  // Non-blocking, so opening a FIFO without a writer returns at once.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(unreadable(path, errno));
  struct stat info {};
  // Asks about the open descriptor and not the path, so the answer holds for the very file read
  // below even if the path is replaced.
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(unreadable(path, errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(CaptureError::of(CaptureError::Kind::NotRegular));
  CaptureBytes capture;
  capture.length = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
  auto header = read_at(fd.get(), 0, kBmpHeaderBytes);
  if (!header) return std::unexpected(unreadable(path, header.error()));
  capture.header = std::move(*header);
  const auto layout = read_bmp_header(capture.header);
  // A 4x10 capture with rows from 54 promises 174 bytes; a length of 100 returns here with the
  // header and length alone.
  if (!layout || layout->promised() > capture.length) return capture;
  auto rows = read_at(fd.get(), layout->pixel_start, layout->promised() - layout->pixel_start);
  if (!rows) return std::unexpected(unreadable(path, rows.error()));
  capture.rows = std::move(*rows);
  return capture;
}

std::uint32_t screenshot_target_width(std::optional<std::uint32_t> max_width, bool framed, const char* env_value) {
  const auto at_least_one = [](std::uint32_t width) { return std::max<std::uint32_t>(width, 1); };
  if (max_width) return at_least_one(*max_width);
  if (framed) return 512;
  if (env_value == nullptr) return 1024;
  std::string_view text(env_value);
  // `from_chars` does not accept a plus sign. Only one is removed, so "++8" fails the digit check.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return 1024;
  std::uint32_t width = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
  // After the digit check, what can still fail is a number above 4294967295.
  if (error != std::errc() || end != text.data() + text.size()) return 1024;
  return at_least_one(width);
}

}  // namespace florn::mcp::image
