#include "mcp/rpc/stdio_session.hpp"

#include <unistd.h>

#include <array>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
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

// Output lines in order, written by their own thread. A failed write ends
// the session; `flush` waits a bounded time for what is queued.
class Output : public std::enable_shared_from_this<Output> {
 public:
  explicit Output(int fd) : fd_(fd) {}

  void start(std::function<void()> on_failure) {
    thread_ = std::thread([self = shared_from_this(), on_failure = std::move(on_failure)] { self->run(on_failure); });
  }
  void push(std::string line) {
    {
      const std::lock_guard lock(mutex_);
      if (closed_) return;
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
      line += '\n';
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
  std::thread thread_;
};

// One incoming line: a whole message or the marker of an over-long line.
struct InputLine {
  std::string text;
  bool too_long = false;
};

// Reads lines (CR LF taken, blank lines skipped) and hands each to `deliver`;
// `finished` once at end of input or a read failure.
void read_lines(int fd, std::size_t max_line, const std::function<void(InputLine)>& deliver,
                const std::function<void()>& finished) {
  std::string line;
  bool discarding = false;
  std::array<char, 65536> chunk{};
  const auto emit = [&] {
    if (discarding) {
      deliver(InputLine{{}, true});
    } else {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t\r") != std::string::npos) deliver(InputLine{std::move(line), false});
    }
    line.clear();
    discarding = false;
  };
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    std::string_view bytes(chunk.data(), static_cast<std::size_t>(got));
    while (!bytes.empty()) {
      const auto feed = bytes.find('\n');
      const auto part = bytes.substr(0, feed);
      if (!discarding) {
        if (line.size() + part.size() > max_line) {
          discarding = true;
          line.clear();
          line.shrink_to_fit();
        } else {
          line += part;
        }
      }
      if (feed == std::string_view::npos) break;
      emit();
      bytes.remove_prefix(feed + 1);
    }
  }
  if (discarding || !line.empty()) emit();
  finished();
}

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
    if (!id) return on_notification(method->as_string(), params);
    on_request(*id, method->as_string(), std::move(params));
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
      return finish(fmt::format("expected an initialize request, got {}", method));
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
  std::thread([input_fd, max_line = limits.max_line, post] {
    read_lines(
        input_fd, max_line,
        [&](InputLine line) {
          post([line = std::move(line)](Session& live) mutable { live.on_line(std::move(line)); });
        },
        [&] { post([](Session& live) { live.on_end(); }); });
  }).detach();
  io->run();
  if (on_stop) on_stop();
  output->close(limits.drain);
  auto failure = session->failure();
  session.reset();
  if (failure) return std::unexpected(std::move(*failure));
  return {};
}

}  // namespace florn::mcp::rpc
