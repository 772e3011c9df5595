/*
 * Keeps each thread as a file of lines, where the final line feed is what marks a record as
 * complete. load and append only gather values and pass a closure to the blocking pool; the static
 * load_file and append_line do the file work. Loads share the file's lock, while an append holds
 * it exclusively from the tail check to the flush, so these functions do not interleave across
 * processes. Bytes after the last line feed are skipped by a load and removed by the next append.
 */
#include "infrastructure/agent/jsonl/jsonl_thread_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <spdlog/spdlog.h>
#include <system_error>
#include <utility>
#include <vector>

#include "application/agent/ports/run_blocking.hpp"
#include "base/text/format.hpp"
#include "infrastructure/records/thread_item_reader.hpp"

namespace florn::infrastructure::agent::jsonl {

using application::agent::ThreadItem;
using application::agent::ports::LoadedThread;
using application::agent::ports::StoreResult;

namespace {

constexpr std::size_t kReadBuffer = 8192;
constexpr std::size_t kTailChunk = 4096;

// The cause, such as errno, is dropped here: a caller can tell failure from success but not one
// failure from another.
std::unexpected<std::string> failure() { return std::unexpected(std::string(kThreadAccessError)); }

// Closes on every path, which also releases the file's lock.
class Descriptor {
 public:
  // Takes ownership of fd. A negative value is accepted, so the result of open can be passed
  // straight in and tested with valid().
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool full_flush(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool read_exactly(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended before size bytes arrived, which counts as a failure just like an
    // error.
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// A single write may take only part of the bytes, hence the loop. On false a prefix may already be
// in the file, which append_line then cuts off.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Creates the folder and every missing one above it, private to the owner.
bool make_folders(const std::filesystem::path& root) {
  std::filesystem::path built;
  for (const auto& piece : root) {
    // The path grows piece by piece: "/a/b" tries "/", "/a" and "/a/b", and those that exist are
    // passed over.
    built /= piece;
    if (::mkdir(built.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return false;
  }
  // EEXIST is also given for a plain file of that name, so the result must still be checked to be
  // a folder.
  struct stat info {};
  return ::stat(root.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Flushing a file does not by itself put its name in the folder on disk; that takes a flush of the
// folder.
bool flush_folder(const std::filesystem::path& root) {
  Descriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.valid() && full_flush(folder.get());
}

// The offset just after the file's last line feed (0 without one).
std::optional<off_t> keep_length(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  off_t end = info.st_size;
  std::vector<char> chunk(kTailChunk);
  // Searches backwards, so the cost follows the length of the tail and not of the file. With 10000
  // bytes the chunks start at 5904, 1808 and 0.
  while (end > 0) {
    const off_t start = end > static_cast<off_t>(kTailChunk) ? end - static_cast<off_t>(kTailChunk) : 0;
    const auto size = static_cast<std::size_t>(end - start);
    if (::lseek(fd, start, SEEK_SET) != start) return std::nullopt;
    if (!read_exactly(fd, chunk.data(), size)) return std::nullopt;
    for (std::size_t i = size; i > 0; --i) {
      // i is one past the line feed's index: in "ab\ncd" the feed is at 2, i is 3, and 3 bytes are
      // kept.
      if (chunk[i - 1] == '\n') return start + static_cast<off_t>(i);
    }
    end = start;
  }
  return 0;
}

}  // namespace

// The counter is shared with the closures made by load, so it stays alive for work that outlasts
// the store.
JsonlThreadStore::JsonlThreadStore(std::filesystem::path root,
                                   std::shared_ptr<application::agent::ports::BlockingPool> pool)
    : root_(std::move(root)), torn_tails_(std::make_shared<std::atomic<std::uint64_t>>(0)), pool_(std::move(pool)) {}

std::filesystem::path JsonlThreadStore::thread_path(const std::filesystem::path& root, std::string_view thread_id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name;
  name.reserve(thread_id.size() * 2 + 6);
  for (const char c : thread_id) {
    // Without the cast a byte such as 0xff could be negative and index outside kDigits.
    const auto byte = static_cast<unsigned char>(c);
    name += kDigits[byte >> 4];
    name += kDigits[byte & 15];
  }
  name += ".jsonl";
  return root / name;
}

std::string JsonlThreadStore::debug_description() const {
  return fmt::format("JsonlThreadStore {{ root: \"{}\", torn_tails: {} }}", root_.string(), torn_tails_->load());
}

LoadedThread JsonlThreadStore::load_file(const std::filesystem::path& path, std::atomic<std::uint64_t>& torn_tails) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    // A thread that was never appended to has no file, so this is an empty thread and not a
    // failure.
    if (errno == ENOENT) return std::vector<ThreadItem>{};
    return failure();
  }
  // Waits for a running append to finish, so its half-written line is not taken for a torn one.
  if (::flock(file.get(), LOCK_SH) != 0) return failure();

  std::string text;
  struct stat info {};
  if (::fstat(file.get(), &info) == 0 && info.st_size > 0) text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[kReadBuffer];
  while (true) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure();
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }

  std::vector<ThreadItem> items;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      // The tail stays on disk, so each further load counts it again until an append removes it.
      torn_tails.fetch_add(1);
      spdlog::warn("Ignored a torn final line in a local agent thread");
      break;
    }
    auto item = records::read_thread_line(std::string_view(text).substr(start, end + 1 - start));
    // One unreadable complete line fails the load; skipping it would silently leave a gap in the
    // thread.
    if (!item) return failure();
    items.push_back(std::move(*item));
    start = end + 1;
  }
  return items;
}

// The line must bring its own final line feed, as none is added here; without it the next load
// would treat the record as torn.
StoreResult JsonlThreadStore::append_line(const std::filesystem::path& root, const std::filesystem::path& path,
                                          std::string_view line) {
  if (!make_folders(root)) return failure();
  Descriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!file.valid()) return failure();
  if (::flock(file.get(), LOCK_EX) != 0) return failure();
  if (!flush_folder(root)) return failure();
  const std::optional<off_t> keep = keep_length(file.get());
  if (!keep) return failure();
  // For "A\nhalf" this keeps 2 bytes. When the file already ends in a line feed, the length does
  // not change.
  if (::ftruncate(file.get(), *keep) != 0) return failure();
  // keep_length has moved the file offset and the file is not opened for appending, so the
  // position must be set before writing.
  const bool written = ::lseek(file.get(), *keep, SEEK_SET) == *keep && write_all(file.get(), line) &&
                       full_flush(file.get());
  if (!written) {
    // Cut back so that no partial line stays behind; the answer is the
    // failure whatever this gives.
    if (::ftruncate(file.get(), *keep) == 0) (void)full_flush(file.get());
    return failure();
  }
  return {};
}

// The work is built outside the awaited expression: GCC 12 mishandles
// lambdas with captures made inside a co_await's full expression.
asio::awaitable<LoadedThread> JsonlThreadStore::load(std::string thread_id) const {
  // Captures copies and not this, so the work does not depend on the store object.
  std::function<LoadedThread()> work = [path = thread_path(root_, thread_id), torn = torn_tails_] {
    return load_file(path, *torn);
  };
  LoadedThread dropped = failure();
  LoadedThread loaded = co_await application::agent::ports::run_blocking<LoadedThread>(*pool_, std::move(work),
                                                                                       std::move(dropped));
  co_return loaded;
}

asio::awaitable<StoreResult> JsonlThreadStore::append(std::string thread_id, const ThreadItem& item) const {
  // Encoded before the first suspension: the item is not read afterwards.
  std::function<StoreResult()> work = [root = root_, path = thread_path(root_, thread_id),
                                       line = application::agent::thread_line(item)] {
    return append_line(root, path, line);
  };
  StoreResult dropped = failure();
  StoreResult stored = co_await application::agent::ports::run_blocking<StoreResult>(*pool_, std::move(work),
                                                                                     std::move(dropped));
  co_return stored;
}

}  // namespace florn::infrastructure::agent::jsonl
