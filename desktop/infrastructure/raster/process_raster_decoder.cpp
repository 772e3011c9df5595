#include "infrastructure/raster/process_raster_decoder.hpp"

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "application/raster/decode.hpp"
#include "application/raster/identify.hpp"
#include "base/text/format.hpp"
#include "base/text/quoted.hpp"
#include "infrastructure/raster/error_frame.hpp"
#include "infrastructure/raster/populate.hpp"
#include "infrastructure/raster/raster_worker.hpp"

extern char** environ;

namespace florn::infrastructure::raster_worker {

using application::images::DecodedImage;
using application::images::DecodeResource;
using application::images::ImageDecodeError;
using application::images::PixelBuffer;
using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC: stands still while the machine sleeps

namespace {

constexpr std::size_t kAnswerCap = 134221825;  // 128 MiB + 4097

ImageDecodeError failed() {
  return ImageDecodeError::invalid("image decoder failed or exceeded worker memory limit");
}

// --- owned resources ------------------------------------------------------------

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

// Pixels cross in far fewer wake-ups through a 1 MiB pipe (the most an
// unprivileged process may ask for); a refusal keeps the default size.
constexpr std::size_t kPipeSize = std::size_t{1} << 20;

std::optional<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  ::fcntl(fds[0], F_SETPIPE_SZ, static_cast<int>(kPipeSize));
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// The started worker. Killed (unless already reaped) and reaped on every
// road out of a call; the exit status is never looked at.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { kill_and_reap(); }

  void kill_and_reap() {
    if (reaped_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }

 private:
  pid_t pid_;
  bool reaped_ = false;
};

// Joins on destruction, so a thread never outlives the call that started it.
class JoiningThread {
 public:
  JoiningThread() = default;
  JoiningThread(const JoiningThread&) = delete;
  JoiningThread& operator=(const JoiningThread&) = delete;
  ~JoiningThread() { join(); }

  template <typename F>
  void start(F&& body) {
    thread_ = std::thread(std::forward<F>(body));
  }
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// --- the reader thread's channels ---------------------------------------------------

// The worker's answer after the ready byte: the tag and, for a success
// frame, the size fields (at most 9 bytes), then everything after them.
// Pixels arrive straight in `rest`, which becomes the image's buffer.
struct Answer {
  std::vector<std::uint8_t> head;
  PixelBuffer rest;
  bool read_failed = false;
};

// The ready channel and the answer channel: each carries one value or is
// closed without one.
struct Channels {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<Clock::time_point> ready;
  bool ready_closed = false;
  std::optional<Answer> answer;
  bool answer_closed = false;
  // Set by the caller when the input is not to be sent.
  bool cancelled = false;

  void close_all() {
    {
      std::lock_guard lock(mutex);
      ready_closed = true;
      answer_closed = true;
    }
    changed.notify_all();
  }
};

// Readies fresh pages for writing: the kernel fills the page table in one
// call where it can, which costs far less than a fault for every page;
// where it cannot, each page is touched.
void ready_pages(std::uint8_t* data, std::size_t size) {
  if (size == 0 || populate(data, size)) return;
  constexpr std::size_t kPage = 4096;
  volatile std::uint8_t* bytes = data;
  for (std::size_t at = 0; at < size; at += kPage) bytes[at] = 0;
  bytes[size - 1] = 0;
}

// True when a read on `fd` would not wait: bytes, the end of the stream or
// a failure are there.
bool readable(int fd) {
  pollfd probe{fd, POLLIN, 0};
  return ::poll(&probe, 1, 0) != 0;
}

// Readies the pages of the buffer the pixels will be read into, a huge
// page at a time, whenever the worker has sent nothing to read: first touch
// of fresh memory (zeroing, and on a busy machine compacting memory for
// huge pages) then fills the wait for the worker's decode instead of the
// way between its last pixels and the caller, both when the pixels come at
// the end and when they come as they are decoded.
//
// Not so on a single core when the pixels come only at the end (every
// format but JPEG): nothing decodes meanwhile, so readying early saves no
// time; it only has both processes hold a whole image of fresh pages at
// once, and on a machine short of free huge pages that peak is what stalls
// for compaction. Readied just before each read instead, the pages are the
// ones the worker gives back as the editor reads its image.
class PageReadier {
 public:
  PageReadier(std::span<std::uint8_t> pages, bool while_waiting) : pages_(pages), while_waiting_(while_waiting) {}

  // Readies at least the first `needed` bytes, and more while `fd` has
  // nothing to read if it readies while waiting.
  void ahead(int fd, std::size_t needed) {
    constexpr std::size_t kStep = std::size_t{2} << 20;
    while (ready_ < pages_.size() && (ready_ < needed || (while_waiting_ && !readable(fd)))) {
      const std::size_t until = std::min(pages_.size(), ready_ + kStep);
      ready_pages(pages_.data() + ready_, until - ready_);
      ready_ = until;
    }
  }

 private:
  std::span<std::uint8_t> pages_;
  bool while_waiting_;
  std::size_t ready_ = 0;  // bytes from the start readied for writing
};

// Reads into `out` from `length` on until it is full or the stream ends;
// false on a read failure. A read takes at most `piece_limit` bytes
// (on_several_cores says how much). With a `readier` for `out`, its pages
// are readied ahead of the reads.
bool read_into(int fd, std::span<std::uint8_t> out, std::size_t& length, std::size_t piece_limit,
               PageReadier* readier = nullptr) {
  while (length < out.size()) {
    const std::size_t piece = std::min(out.size() - length, piece_limit);
    if (readier != nullptr) readier->ahead(fd, length + piece);
    const ssize_t got = ::read(fd, out.data() + length, piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    length += static_cast<std::size_t>(got);
  }
  return true;
}

// Reads the rest of the stream, at most kAnswerCap bytes in all, `piece`
// bytes a read at most. A success frame's pixels go to `prepared` when it
// has the frame's size (the size the encoded bytes announce, and one byte
// more to see the end).
bool read_answer(int fd, Answer& answer, PixelBuffer prepared, bool ready_while_waiting, std::size_t piece) {
  PageReadier readier(prepared.bytes(), ready_while_waiting);
  readier.ahead(fd, 0);
  answer.head.resize(9);
  std::size_t head_length = 0;
  if (!read_into(fd, answer.head, head_length, piece)) return false;
  answer.head.resize(head_length);
  if (head_length < 9) return true;  // the stream has ended

  std::size_t expected = std::size_t{1} << 16;
  if (answer.head[0] == kSuccessTag) {
    // A success frame announces its size: room for all of it, and one byte
    // more to see whether anything follows.
    const std::uint64_t width = answer.head[1] | (answer.head[2] << 8) | (answer.head[3] << 16) |
                                (std::uint64_t{answer.head[4]} << 24);
    const std::uint64_t height = answer.head[5] | (answer.head[6] << 8) | (answer.head[7] << 16) |
                                 (std::uint64_t{answer.head[8]} << 24);
    expected = static_cast<std::size_t>(std::min<std::uint64_t>(width * height * 4 + 1, kAnswerCap - 9));
  }
  const bool use_prepared = prepared.size() == expected && answer.head[0] == kSuccessTag;
  PixelBuffer rest = use_prepared ? std::move(prepared)
                                  : PixelBuffer::uninitialized(std::max<std::size_t>(expected, 1));
  std::size_t rest_length = 0;
  if (!read_into(fd, rest.bytes(), rest_length, piece, use_prepared ? &readier : nullptr)) return false;
  if (rest_length == rest.size() && rest.size() < kAnswerCap - 9) {
    // More than expected: the rest goes to one buffer of the largest size,
    // of which only the part read is ever touched, so nothing is copied
    // twice however long the answer.
    PixelBuffer larger = PixelBuffer::uninitialized(kAnswerCap - 9);
    std::memcpy(larger.data(), rest.data(), rest_length);
    rest = std::move(larger);
    if (!read_into(fd, rest.bytes(), rest_length, piece)) return false;
  }
  rest.truncate(rest_length);
  answer.rest = std::move(rest);
  return true;
}

// `expected_answer` is the success frame's length after its header as the
// encoded bytes announce it, 0 when unknown; `streamed` whether its rows
// come while the worker decodes.
void run_reader(UniqueFd output, Channels& channels, std::size_t expected_answer, bool streamed) {
  std::uint8_t first = 0;
  ssize_t got = 0;
  do {
    got = ::read(output.get(), &first, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1 || first != kReadyByte) {
    output.reset();
    channels.close_all();
    return;
  }
  {
    std::lock_guard lock(channels.mutex);
    channels.ready = Clock::now();
  }
  channels.changed.notify_all();

  const bool several_cores = on_several_cores();
  Answer answer;
  answer.read_failed = !read_answer(output.get(), answer,
                                    expected_answer == 0 ? PixelBuffer{} : PixelBuffer::uninitialized(expected_answer),
                                    streamed || several_cores, several_cores ? kPipeSize / 4 : kPipeSize);
  if (answer.read_failed) answer = Answer{{}, {}, true};
  output.reset();
  {
    std::lock_guard lock(channels.mutex);
    channels.answer = std::move(answer);
  }
  channels.changed.notify_all();
}

// Hands `bytes` to the pipe: by reference where the kernel allows (the
// pipe holds the caller's pages, which the worker's reads copy once), by
// copy otherwise. The caller's bytes stay unchanged and alive until the
// worker is reaped, and the pipe dies with the worker, so no reference
// outlives the call. SIGPIPE is blocked on this thread so a worker that has
// gone shows up as a failed write, never as the end of the editor.
void send_input(int fd, std::span<const std::uint8_t> bytes) {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

  bool by_reference = true;
  std::span<const std::uint8_t> rest = bytes;
  while (!rest.empty()) {
    const std::size_t piece = std::min<std::size_t>(rest.size(), INT_MAX);
    ssize_t written = -1;
    if (by_reference) {
      iovec part{const_cast<std::uint8_t*>(rest.data()), piece};
      written = ::vmsplice(fd, &part, 1, 0);
      if (written < 0 && (errno == EINVAL || errno == EBADF || errno == ENOSYS)) {
        by_reference = false;
        continue;
      }
    } else {
      written = ::write(fd, rest.data(), piece);
    }
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (errno == EPIPE) {
        // Take the pending signal so it is not left behind for this thread.
        const timespec no_wait{};
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
      }
      break;
    }
    rest = rest.subspan(static_cast<std::size_t>(written));
  }
}

// Started with the worker and waits for its ready byte, so the input
// follows the byte without another thread's start in between; sends
// nothing when the call gives up first. Closes the input either way.
void run_writer(UniqueFd input, Channels& channels, std::span<const std::uint8_t> bytes) {
  bool go = false;
  {
    std::unique_lock lock(channels.mutex);
    channels.changed.wait(
        lock, [&] { return channels.ready.has_value() || channels.ready_closed || channels.cancelled; });
    go = channels.ready.has_value() && !channels.cancelled;
  }
  if (go) send_input(input.get(), bytes);
  input.reset();
}

// --- starting the worker ------------------------------------------------------------

// The null device, opened once for the process and shared by every
// worker's standard error, so no start looks the path up again; -1 when it
// cannot be opened, and each start then opens it by name. It is kept above
// the standard descriptors, which the start replaces before it.
int null_device() {
  static const int device = [] {
    const int opened = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (opened < 0 || opened > STDERR_FILENO) return opened;
    const int moved = ::fcntl(opened, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(opened);
    return moved;
  }();
  return device;
}

struct Started {
  pid_t pid;
  UniqueFd input;   // the worker's standard input, our write end
  UniqueFd output;  // the worker's standard output, our read end
};

std::optional<Started> start_worker(const std::filesystem::path& executable) {
  auto to_worker = make_pipe();
  auto from_worker = make_pipe();
  if (!to_worker || !from_worker) return std::nullopt;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return std::nullopt;
  }
  posix_spawn_file_actions_adddup2(&actions, to_worker->read_end.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_worker->write_end.get(), STDOUT_FILENO);
  if (null_device() >= 0) {
    posix_spawn_file_actions_adddup2(&actions, null_device(), STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // Nothing else of ours reaches the worker, whatever other threads opened.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  // Every signal starts at its default action. Naming them all also spares
  // the child, while this thread waits for its exec, from first asking for
  // each signal's action before it sets it.
  sigset_t all_signals;
  sigfillset(&all_signals);
  posix_spawnattr_setsigdefault(&attributes, &all_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const std::string path = executable.string();
  char argument[] = "--florn-raster-worker";
  char* const argv[] = {const_cast<char*>(path.c_str()), argument, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return std::nullopt;
  return Started{pid, std::move(to_worker->write_end), std::move(from_worker->read_end)};
}

// --- judging the answer ---------------------------------------------------------------

std::uint32_t read_le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

std::expected<DecodedImage, ImageDecodeError> judge(Answer answer) {
  const std::vector<std::uint8_t>& head = answer.head;
  if (head.empty()) return std::unexpected(failed());
  if (head[0] == kSuccessTag) {
    if (head.size() < 9) return std::unexpected(failed());
    const std::uint32_t width = read_le32(head.data() + 1);
    const std::uint32_t height = read_le32(head.data() + 5);
    const auto count = application::images::decoded_byte_count(width, height);
    if (!count) return std::unexpected(count.error());
    if (answer.rest.size() != *count) {
      return std::unexpected(ImageDecodeError::invalid("invalid decoder pixel length"));
    }
    return DecodedImage::new_rgba8_srgb(width, height, std::move(answer.rest));
  }
  if (head[0] == kErrorTag) {
    std::string text(head.begin() + 1, head.end());
    text.append(reinterpret_cast<const char*>(answer.rest.data()), answer.rest.size());
    auto error = read_error_frame_json(text);
    if (!error) return std::unexpected(ImageDecodeError::invalid("image decoder refused malformed input"));
    return std::unexpected(std::move(*error));
  }
  return std::unexpected(failed());
}

}  // namespace

std::string ProcessRasterDecoder::debug_description() const {
  return fmt::format("ProcessRasterDecoder {{ executable: {} }}", base::quoted_path(executable_.native()));
}

std::expected<DecodedImage, ImageDecodeError> ProcessRasterDecoder::decode(
    std::span<const std::uint8_t> bytes) const {
  const auto format = application::raster::identify(bytes);
  if (!format) return std::unexpected(format.error());

  const Clock::time_point start_deadline = Clock::now() + deadlines_.start;
  auto started = start_worker(executable_);
  if (!started) return std::unexpected(ImageDecodeError::invalid("image decoder worker unavailable"));

  // Destroyed in reverse order: the worker is killed and reaped first, which
  // closes its pipe ends, so both threads can finish and be joined.
  Channels channels;
  JoiningThread reader;
  JoiningThread writer;
  Child child(started->pid);
  // The success frame's length after its header as the encoded bytes
  // announce it, and the one byte more read to see the stream end; only a
  // forecast: the frame is judged on its own.
  const auto announced = application::raster::announced_byte_count(bytes);
  const std::size_t expected_answer = announced ? *announced + 1 : 0;
  const bool streamed = *format == domain::ExportFormat::Jpeg;
  reader.start([output = std::move(started->output), &channels, expected_answer, streamed]() mutable {
    run_reader(std::move(output), channels, expected_answer, streamed);
  });
  // The writer reads the caller's bytes in place: it is joined on every
  // road out of this call, so they outlive it without a copy.
  writer.start([input = std::move(started->input), &channels, bytes]() mutable {
    run_writer(std::move(input), channels, bytes);
  });

  std::unique_lock lock(channels.mutex);
  channels.changed.wait_until(lock, start_deadline,
                              [&] { return channels.ready.has_value() || channels.ready_closed; });
  if (!channels.ready) {
    channels.cancelled = true;
    lock.unlock();
    channels.changed.notify_all();
    child.kill_and_reap();
    writer.join();
    reader.join();
    return std::unexpected(ImageDecodeError::invalid("image decoder worker did not start"));
  }
  const Clock::time_point answer_deadline = *channels.ready + deadlines_.answer;
  lock.unlock();

  lock.lock();
  channels.changed.wait_until(lock, answer_deadline,
                              [&] { return channels.answer.has_value() || channels.answer_closed; });
  const bool answered = channels.answer.has_value() || channels.answer_closed;
  lock.unlock();

  child.kill_and_reap();
  writer.join();
  reader.join();

  if (!answered) return std::unexpected(ImageDecodeError::limit(DecodeResource::DecodeTime, 2000, 2001));
  if (!channels.answer || channels.answer->read_failed) return std::unexpected(failed());
  return judge(std::move(*channels.answer));
}

std::expected<DecodedImage, ImageDecodeError> ProcessRasterDecoder::decode_named(
    std::span<const std::uint8_t> bytes, std::string_view name) const {
  const auto valid = application::raster::validate_import(bytes, name);
  if (!valid) return std::unexpected(valid.error());
  return decode(bytes);
}

}  // namespace florn::infrastructure::raster_worker
