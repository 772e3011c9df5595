#include "mcp/rpc/stdio_session.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <cerrno>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/json/text_reader.hpp"
#include "base/system/watch.hpp"
#include "base/json/writer.hpp"
#include "base/text/format.hpp"

namespace florn::mcp::rpc {
namespace {

constexpr std::string_view kLatestVersion = "2026-07-28";
constexpr std::array<std::string_view, 5> kKnownVersions = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25",
                                                            "2026-07-28"};
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;

// Reads or writes what `fd` takes without waiting: the count, 0 when it
// would wait (or cannot be asked not to), -1 on a failure or, for a read,
// -1 with errno 0 at the end of input. Never waits, whatever the
// descriptor's own mode, which is shared with the other processes holding
// it and so stays as it was.
enum class Nowait : std::uint8_t { supported, unsupported };

ssize_t transfer_nowait(int fd, void* data, std::size_t size, bool write, Nowait& support) {
  if (support == Nowait::unsupported) return 0;
  iovec part{data, size};
  for (;;) {
    const ssize_t done = write ? ::pwritev2(fd, &part, 1, -1, RWF_NOWAIT) : ::preadv2(fd, &part, 1, -1, RWF_NOWAIT);
    if (done > 0) return done;
    if (done == 0) {
      errno = 0;
      return write ? 0 : -1;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    if (errno == EOPNOTSUPP || errno == EINVAL) {
      support = Nowait::unsupported;
      return 0;
    }
    return -1;
  }
}

// Output lines in order. A line goes out at once from the caller's thread
// when the reader of our output has room for it; what would wait is
// queued for a thread of its own, so the session never blocks on a slow
// reader. A failed write ends the session; `close` waits a bounded time
// for what is queued.
class Output : public std::enable_shared_from_this<Output> {
 public:
  explicit Output(int fd) : fd_(fd) {}

  void start(std::function<void()> on_failure) {
    thread_ = std::thread([self = shared_from_this(), on_failure = std::move(on_failure)] { self->run(on_failure); });
  }
  void push(std::string line) {
    line += '\n';
    {
      const std::lock_guard lock(mutex_);
      if (closed_) return;
      if (queue_.empty() && !writing_) {
        // A failure is left to the thread's own write, which reports it.
        const ssize_t sent = transfer_nowait(fd_, line.data(), line.size(), true, nowait_);
        if (sent == static_cast<ssize_t>(line.size())) return;
        if (sent > 0) line.erase(0, static_cast<std::size_t>(sent));
      }
      queue_.push_back(std::move(line));
    }
    changed_.notify_all();
  }
  // Writes what is queued, then stops the thread (or leaves it when the
  // reader of our output does not take it in time).
  void close(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    closed_ = true;
    changed_.notify_all();
    const bool drained = changed_.wait_for(lock, wait, [this] { return queue_.empty() && !writing_; });
    lock.unlock();
    if (drained) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }

 private:
  void run(const std::function<void()>& on_failure) {
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || closed_; });
      if (queue_.empty()) return;
      std::string line = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      lock.unlock();
      const bool written = write_all(line);
      lock.lock();
      writing_ = false;
      if (!written) {
        queue_.clear();
        closed_ = true;
      }
      changed_.notify_all();
      lock.unlock();
      if (!written) {
        on_failure();
        return;
      }
    }
  }
  bool write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t sent = ::write(fd_, bytes.data(), bytes.size());
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  bool closed_ = false;
  bool writing_ = false;
  Nowait nowait_ = Nowait::supported;
  std::thread thread_;
};

// One incoming line: a whole message or the marker of an over-long line.
struct InputLine {
  std::string text;
  bool too_long = false;
};

// Cuts input into lines (CR LF taken, blank lines skipped) and hands each
// to `deliver`; a line over `max_line` bytes is discarded as it comes and
// handed on as its marker.
class LineCutter {
 public:
  LineCutter(std::size_t max_line, std::function<void(InputLine)> deliver)
      : max_line_(max_line), deliver_(std::move(deliver)) {}

  void feed(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto feed = bytes.find('\n');
      const auto part = bytes.substr(0, feed);
      if (!discarding_) {
        if (line_.size() + part.size() > max_line_) {
          discarding_ = true;
          line_.clear();
          line_.shrink_to_fit();
        } else {
          line_ += part;
        }
      }
      if (feed == std::string_view::npos) break;
      emit();
      bytes.remove_prefix(feed + 1);
    }
  }
  // The input ended: a last line without its LF still counts.
  void end() {
    if (discarding_ || !line_.empty()) emit();
  }

 private:
  void emit() {
    if (discarding_) {
      deliver_(InputLine{{}, true});
    } else {
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      if (line_.find_first_not_of(" \t\r") != std::string::npos) deliver_(InputLine{std::move(line_), false});
    }
    line_.clear();
    discarding_ = false;
  }

  std::size_t max_line_;
  std::function<void(InputLine)> deliver_;
  std::string line_;
  bool discarding_ = false;
};

constexpr std::size_t kInputChunk = 65536;

// How long the context thread looks for its next event without sleeping
// once its handlers are done: a client working through a plan sends its next
// request, and the editor answers a quick one, within this.
constexpr std::chrono::microseconds kWatch{250};

// Runs the context until it is stopped; whenever nothing is ready it looks
// again (timers and descriptors too) for `kWatch` before it sleeps, so an
// answer or a request that comes by then finds the thread awake.
void run_watched(asio::io_context& io) {
  while (!io.stopped()) {
    if (io.poll() > 0) continue;
    if (io.stopped()) return;
    if (base::watch_until(std::chrono::steady_clock::now() + kWatch, [&io] { return io.poll() > 0 || io.stopped(); })) {
      continue;
    }
    (void)io.run_one();
  }
}

// Reads lines on a thread of its own, blocked in read(), and hands each to
// `deliver`; `finished` once at end of input or a read failure.
void read_lines(int fd, std::size_t max_line, const std::function<void(InputLine)>& deliver,
                const std::function<void()>& finished) {
  LineCutter cutter(max_line, deliver);
  std::vector<char> chunk(kInputChunk);
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    cutter.feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
  }
  cutter.end();
  finished();
}

// Reads input on the session's own context where the descriptor can be
// waited on there (a pipe or a socket that reads without waiting on
// request): the thread that wakes for a line handles it, with no hand-over
// between threads. Elsewhere (a file, a terminal) `start` declines and the
// input keeps a thread of its own.
class ContextInput : public std::enable_shared_from_this<ContextInput> {
 public:
  ContextInput(asio::io_context& io, std::size_t max_line, std::function<void(InputLine)> deliver,
               std::function<void()> finished)
      : io_(io), descriptor_(io), cutter_(max_line, std::move(deliver)), finished_(std::move(finished)),
        chunk_(kInputChunk) {}

  // `fallback` takes the input over on a thread of its own when the
  // descriptor turns out not to read without waiting.
  bool start(int fd, std::function<void()> fallback) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || (!S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode))) return false;
    // A copy of our own for the context, so closing it leaves `fd` open.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    std::error_code error;
    descriptor_.assign(copy, error);
    if (error) {
      ::close(copy);
      return false;
    }
    fallback_ = std::move(fallback);
    asio::post(io_, [self = shared_from_this()] { self->pump(); });
    return true;
  }
  // Also lets go of the fallback, which holds the context.
  void close() {
    std::error_code ignored;
    descriptor_.close(ignored);
    fallback_ = nullptr;
  }

 private:
  // One chunk, then the other handlers get their turn before the next.
  void pump() {
    const ssize_t got = transfer_nowait(descriptor_.native_handle(), chunk_.data(), chunk_.size(), false, nowait_);
    if (got > 0) {
      cutter_.feed(std::string_view(chunk_.data(), static_cast<std::size_t>(got)));
      asio::post(io_, [self = shared_from_this()] { self->pump(); });
      return;
    }
    if (got == 0 && nowait_ == Nowait::unsupported) {
      const auto fallback = std::move(fallback_);
      close();
      return fallback();
    }
    if (got == 0) {
      descriptor_.async_wait(asio::posix::stream_descriptor::wait_read,
                             [self = shared_from_this()](std::error_code error) {
                               if (!error) self->pump();
                             });
      return;
    }
    cutter_.end();
    finished_();
  }

  asio::io_context& io_;
  asio::posix::stream_descriptor descriptor_;
  LineCutter cutter_;
  std::function<void()> finished_;
  std::function<void()> fallback_;
  std::vector<char> chunk_;
  Nowait nowait_ = Nowait::supported;
};

// The exact source text of a top-level "id" member (the last one wins).
std::optional<std::string> id_text(std::string_view message) {
  json::TextReader reader(message);
  if (reader.peek_after_whitespace() != '{') return std::nullopt;
  if (!reader.enter()) return std::nullopt;
  reader.bump();
  std::optional<std::string> found;
  bool first = true;
  for (;;) {
    auto key = reader.next_key(first);
    if (!key || !*key) return found;
    const bool is_id = **key == "id";
    if (!reader.parse_colon()) return found;
    if (is_id) {
      auto text = reader.capture_value();
      if (!text) return found;
      found = std::string(*text);
    } else if (!reader.skip_value()) {
      return found;
    }
  }
}

std::string error_line(std::string_view id, const RpcError& error) {
  json::Writer writer;
  writer.begin_object();
  writer.key("code");
  writer.integer(error.code);
  writer.key("message");
  writer.string(error.message);
  writer.end_object();
  return fmt::format(R"({{"jsonrpc":"2.0","id":{},"error":{}}})", id, writer.text());
}

// The answer's text: the value's members and the written ones, merged in
// byte order of their names.
std::string answer_text(const MethodAnswer& result) {
  if (result.written.empty() || result.kind() != json::Value::Kind::Object) return json::to_text(result);
  std::vector<std::pair<std::string_view, std::string>> members;
  for (const auto& member : result.as_object()) members.emplace_back(member.name, json::to_text(member.value));
  std::vector<std::pair<std::string_view, std::string_view>> all;
  for (const auto& [name, text] : members) all.emplace_back(name, text);
  for (const auto& [name, text] : result.written) all.emplace_back(name, text);
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Written members can be long (the tool list): one allocation for all.
  std::size_t size = 2;
  for (const auto& [name, text] : all) size += name.size() + text.size() + 8;
  std::string out;
  out.reserve(size);
  out += '{';
  for (const auto& [name, text] : all) {
    if (out.size() > 1) out += ',';
    out += json::to_text(json::Value::string(std::string(name)));
    out += ':';
    out += text;
  }
  out += '}';
  return out;
}

std::string result_line(std::string_view id, const MethodAnswer& result) {
  const std::string answer = answer_text(result);
  std::string line;
  line.reserve(answer.size() + id.size() + 32);
  line += R"({"jsonrpc":"2.0","id":)";
  line += id;
  line += R"(,"result":)";
  line += answer;
  line += '}';
  return line;
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(asio::io_context& io, std::shared_ptr<Output> output, MethodHandler handler, SessionLimits limits)
      : io_(io), output_(std::move(output)), handler_(std::move(handler)), limits_(limits), drain_timer_(io) {}

  void on_line(InputLine line) {
    if (done_) return;
    if (line.too_long) return output_->push(error_line("null", {kParseError, "Parse error: line too long"}));
    auto parsed = json::parse(line.text);
    if (!parsed) return output_->push(error_line("null", {kParseError, "Parse error"}));
    if (parsed->kind() == json::Value::Kind::Array) {
      return output_->push(error_line("null", {kInvalidRequest, "Invalid Request: batches are not supported"}));
    }
    const auto id = id_text(line.text);
    const auto* version = parsed->find("jsonrpc");
    const auto* method = parsed->find("method");
    const bool valid_id = !id || id_text_is_valid(*parsed->find("id"));
    if (parsed->kind() != json::Value::Kind::Object || version == nullptr ||
        *version != json::Value::string("2.0") || method == nullptr ||
        method->kind() != json::Value::Kind::String || !valid_id) {
      // Answers carry nothing of the client's; a response message is no request.
      if (method == nullptr && parsed->kind() == json::Value::Kind::Object &&
          (parsed->find("result") != nullptr || parsed->find("error") != nullptr)) {
        return;
      }
      return output_->push(error_line(id && valid_id ? *id : "null", {kInvalidRequest, "Invalid Request"}));
    }
    json::Value params = parsed->remove("params");
    if (!id) return on_notification(std::string(method->as_string()), params);
    on_request(*id, std::string(method->as_string()), std::move(params));
  }

  void on_end() {
    if (done_) return;
    if (!initialized_) return finish("the client closed its input before initialization");
    ended_ = true;
    if (tasks_.empty()) return finish({});
    drain_timer_.expires_after(limits_.drain);
    drain_timer_.async_wait([self = shared_from_this()](std::error_code error) {
      if (!error) self->finish({});
    });
  }

  void finish(std::optional<std::string> failure) {
    if (done_) return;
    done_ = true;
    failure_ = std::move(failure);
    for (auto& [key, task] : tasks_) task->signal.emit(asio::cancellation_type::terminal);
    io_.stop();
  }

  const std::optional<std::string>& failure() const { return failure_; }

 private:
  struct Task {
    asio::cancellation_signal signal;
    bool cancelled = false;
  };

  static bool id_text_is_valid(const json::Value& id) {
    return id.kind() == json::Value::Kind::String || id.is_number();
  }

  void on_notification(const std::string& method, const json::Value& params) {
    if (!initialized_) {
      if (method == "notifications/initialized" || method == "notifications/cancelled") return;
      return finish(fmt::format("expected an initialize request, got {}", method));
    }
    if (method != "notifications/cancelled" || params.kind() != json::Value::Kind::Object) return;
    const auto* request_id = params.find("requestId");
    if (request_id == nullptr) return;
    const auto found = tasks_.find(json::to_text(*request_id));
    if (found == tasks_.end()) return;
    found->second->cancelled = true;
    found->second->signal.emit(asio::cancellation_type::terminal);
  }

  void on_request(const std::string& id, const std::string& method, json::Value params) {
    if (method == "ping") return answer(id, json::Value::object({}));
    if (!initialized_) {
      if (method == "initialize") return initialize(id, params);
      // The request is answered, as every request is, before the session
      // ends: a client learns why rather than only seeing its input close.
      std::string failure = fmt::format("expected an initialize request, got {}", method);
      output_->push(error_line(id, {kInvalidRequest, fmt::format("Invalid Request: {}", failure)}));
      return finish(std::move(failure));
    }
    if (method == "initialize") return output_->push(error_line(id, {kInvalidRequest, "Already initialized"}));
    if (method == "resources/list") return answer(id, empty_list("resources"));
    if (method == "resources/templates/list") return answer(id, empty_list("resourceTemplates"));
    if (method == "prompts/list") return answer(id, empty_list("prompts"));
    if (method != "tools/list" && method != "tools/call") {
      // The message is the method name alone, as clients match on it.
      return output_->push(error_line(id, {kMethodNotFound, method}));
    }
    spawn(id, method, std::move(params));
  }

  static json::Value empty_list(std::string name) {
    return json::Value::object({{std::move(name), json::Value::array({})}});
  }

  void initialize(const std::string& id, const json::Value& params) {
    std::string requested;
    if (params.kind() == json::Value::Kind::Object) {
      if (const auto* wanted = params.find("protocolVersion"); wanted && wanted->kind() == json::Value::Kind::String) {
        requested = wanted->as_string();
      }
    }
    version_ = negotiate_version(requested);
    initialized_ = true;
    if (const auto* info = params.find("clientInfo"); info != nullptr) {
      if (const auto* name = info->find("name"); name != nullptr && name->kind() == json::Value::Kind::String) {
        client_name_ = name->as_string();
      }
    }
    answer(id, json::Value::object({
                   {"capabilities", json::Value::object({{"tools", json::Value::object({})}})},
                   {"protocolVersion", json::Value::string(version_)},
                   {"serverInfo", json::Value::object({{"name", json::Value::string("florn")},
                                                       {"version", json::Value::string("0.1.0")}})},
               }));
  }

  void answer(const std::string& id, MethodAnswer result) {
    if (version_ == kLatestVersion && result.kind() == json::Value::Kind::Object) {
      result.set("resultType", json::Value::string("complete"));
    }
    output_->push(result_line(id, result));
  }

  void spawn(const std::string& id, const std::string& method, json::Value params) {
    // Keyed by the id's value so a cancellation may write it either way.
    auto parsed_id = json::parse(id);
    const std::string key = parsed_id ? json::to_text(*parsed_id) : id;
    if (tasks_.contains(key)) {
      return output_->push(error_line(id, {kInvalidRequest, "Invalid Request: the id is already in use"}));
    }
    auto task = std::make_shared<Task>();
    tasks_.emplace(key, task);
    asio::co_spawn(io_, handler_(method, std::move(params), RequestContext{client_name_}),
                   asio::bind_cancellation_slot(
                       task->signal.slot(),
                       [self = shared_from_this(), task, id, key](std::exception_ptr error, MethodResult result) {
                         self->tasks_.erase(key);
                         if (!task->cancelled && !self->done_) {
                           if (error) {
                             self->output_->push(error_line(id, {-32603, "Internal error"}));
                           } else if (result) {
                             self->answer(id, std::move(*result));
                           } else {
                             self->output_->push(error_line(id, result.error()));
                           }
                         }
                         if (self->ended_ && self->tasks_.empty()) self->finish({});
                       }));
  }

  asio::io_context& io_;
  std::shared_ptr<Output> output_;
  MethodHandler handler_;
  SessionLimits limits_;
  asio::steady_timer drain_timer_;
  std::map<std::string, std::shared_ptr<Task>> tasks_;
  std::string version_;
  std::string client_name_;
  bool initialized_ = false;
  bool ended_ = false;
  bool done_ = false;
  std::optional<std::string> failure_;
};

}  // namespace

std::string negotiate_version(std::string_view requested) {
  for (const auto known : kKnownVersions) {
    if (known == requested) return std::string(known);
  }
  return std::string(kLatestVersion);
}

std::expected<void, std::string> serve_stdio(int input_fd, int output_fd, MethodHandler handler,
                                             SessionLimits limits, std::function<void()> on_stop) {
  // Shared with the reader thread, which may stay blocked in read() after
  // the session ends: what it posts then is dropped with the context.
  auto io = std::make_shared<asio::io_context>(1);
  auto work = asio::make_work_guard(*io);
  auto output = std::make_shared<Output>(output_fd);
  auto session = std::make_shared<Session>(*io, output, std::move(handler), limits);
  const std::weak_ptr<Session> weak = session;
  const auto post = [io, weak](auto action) {
    asio::post(*io, [weak, action = std::move(action)]() mutable {
      if (auto live = weak.lock()) action(*live);
    });
  };
  output->start([post] { post([](Session& live) { live.finish({}); }); });
  auto input = std::make_shared<ContextInput>(
      *io, limits.max_line,
      [weak](InputLine line) {
        if (auto live = weak.lock()) live->on_line(std::move(line));
      },
      [weak] {
        if (auto live = weak.lock()) live->on_end();
      });
  const auto read_on_thread = [input_fd, max_line = limits.max_line, post] {
    std::thread([input_fd, max_line, post] {
      read_lines(
          input_fd, max_line,
          [&](InputLine line) {
            post([line = std::move(line)](Session& live) mutable { live.on_line(std::move(line)); });
          },
          [&] { post([](Session& live) { live.on_end(); }); });
    }).detach();
  };
  if (!input->start(input_fd, read_on_thread)) read_on_thread();
  run_watched(*io);
  input->close();
  if (on_stop) on_stop();
  output->close(limits.drain);
  auto failure = session->failure();
  session.reset();
  if (failure) return std::unexpected(std::move(*failure));
  return {};
}

}  // namespace florn::mcp::rpc
