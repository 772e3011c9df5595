// The MCP server as a client meets it: a C++ client on pipes times tools/list
// and a tools/call answered with a refusal (get_state with no editor) on
// `Florn mcp`, beside a minimal server on the official Node.js SDK that lists
// the same 136 tool records and answers every call with the same refusal.
// Each request is written and its whole answer line read before the next.
// Then the screenshot transcode of a 2880 x 1800 capture beside zlib's
// compress2 (level 6) of the same RGB rows, each with p50 and p99 over
// repetitions. Then, against a running editor, tool calls beside the same
// request lines sent raw on one control connection (p50 and p99 of the
// round trips), and a State reply of 1 000 node records read back as a
// tool's JSON beside decoding its line.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include <algorithm>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include "app/testing/live_editor.hpp"
#include "base/channel/channel.hpp"
#include "editor/requests/request_dispatcher.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/testing/window_rig.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "mcp/image/bmp_to_png.hpp"
#include "mcp/interaction/request_text.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/read_reply.hpp"
#include "mcp/lib/tool_result.hpp"
#include "mcp/nodes/node_call.hpp"
#include "mcp/nodes/node_requests.hpp"
#include "mcp/session/encode.hpp"
#include "mcp/session/schema_defaults.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/control/envelope.hpp"
#include "protocol/control/forward.hpp"
#include "protocol/control/line_io.hpp"
#include "protocol/testing/loopback.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/testing/node_records.hpp"
#include "bench_placement.hpp"
#include "smoke.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace florn;

const fs::path kScratch = fs::temp_directory_path() / fmt::format("florn-mcp-bench-{}", ::getpid());

// One server process on pipes.
class Peer {
 public:
  // Without `environment` the server gets this process's, pointed at no
  // editor (an absent token file).
  explicit Peer(std::vector<std::string> argv, const std::string& cwd = {},
                std::optional<std::vector<std::string>> environment = std::nullopt) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> env;
    if (environment) {
      env = std::move(*environment);
    } else {
      for (char** e = environ; *e != nullptr; ++e) {
        if (!std::string_view(*e).starts_with("FLORN_CONTROL_")) env.emplace_back(*e);
      }
      env.push_back("FLORN_CONTROL_TOKEN_FILE=" + (kScratch / "absent.token").string());
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
      throw std::runtime_error("cannot start " + argv[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    ask(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");
    tell(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  }
  ~Peer() {
    ::close(input_);
    ::close(output_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  void tell(std::string_view line) {
    std::string bytes = std::string(line) + "\n";
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const ssize_t sent = ::write(input_, rest.data(), rest.size());
      if (sent <= 0) throw std::runtime_error("write");
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
  }
  // Sends a request and returns its answer line.
  const std::string& ask(std::string_view line) {
    tell(line);
    answer_.clear();
    for (;;) {
      const auto feed = pending_.find('\n');
      if (feed != std::string::npos) {
        answer_.assign(pending_, 0, feed);
        pending_.erase(0, feed + 1);
        return answer_;
      }
      char chunk[65536];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got <= 0) throw std::runtime_error("the server closed its output");
      pending_.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  std::string answer_;
};

std::unique_ptr<Peer> florn_peer() { return std::make_unique<Peer>(std::vector<std::string>{FLORN_EXECUTABLE, "mcp"}); }

// The Node.js peer lists exactly the records `Florn mcp` lists.
std::unique_ptr<Peer> node_peer() {
  fs::create_directories(kScratch);
  const fs::path tools = kScratch / "tools.json";
  if (!fs::exists(tools)) {
    auto listed = json::parse(florn_peer()->ask(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"));
    if (!listed) throw std::runtime_error("tools/list did not parse");
    std::ofstream(tools) << json::to_text(*listed->find("result")->find("tools"));
  }
  return std::make_unique<Peer>(
      std::vector<std::string>{"node", std::string(FLORN_MCP_CLIENT_DIR) + "/bench_server.mjs", tools.string()},
      FLORN_MCP_CLIENT_DIR);
}

void run(benchmark::State& state, Peer& peer, std::string_view request) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string& answer = peer.ask(request);
    bytes = answer.size();
    benchmark::DoNotOptimize(answer.data());
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}

constexpr std::string_view kList = R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{"cursor":"x"}})";
constexpr std::string_view kRefusal =
    R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"get_state","arguments":{}}})";

void BM_ToolsList_Florn(benchmark::State& state) {
  auto peer = florn_peer();
  run(state, *peer, kList);
}
void BM_ToolsList_NodeSdk(benchmark::State& state) {
  auto peer = node_peer();
  run(state, *peer, kList);
}
void BM_GetStateRefusal_Florn(benchmark::State& state) {
  auto peer = florn_peer();
  run(state, *peer, kRefusal);
}
void BM_GetStateRefusal_NodeSdk(benchmark::State& state) {
  auto peer = node_peer();
  run(state, *peer, kRefusal);
}

BENCHMARK(BM_ToolsList_Florn)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ToolsList_NodeSdk)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GetStateRefusal_Florn)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GetStateRefusal_NodeSdk)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- the screenshot transcode

constexpr int kShotWidth = 2880;
constexpr int kShotHeight = 1800;

// A bottom-up 24-bit capture with a gradient and some texture, so the
// compressor meets neither flat nor random data.
const std::vector<std::uint8_t>& capture_bmp() {
  static const std::vector<std::uint8_t> bmp = [] {
    const std::size_t stride = (3 * kShotWidth + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> bytes(54 + stride * kShotHeight);
    const auto put = [&](std::size_t at, std::uint32_t value) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(10, 54);
    put(14, 40);
    put(18, kShotWidth);
    put(22, kShotHeight);
    bytes[28] = 24;
    for (int y = 0; y < kShotHeight; ++y) {
      for (int x = 0; x < kShotWidth; ++x) {
        std::uint8_t* p = bytes.data() + 54 + y * stride + 3 * x;
        p[0] = static_cast<std::uint8_t>(x / 12);
        p[1] = static_cast<std::uint8_t>(y / 8 + ((x / 40 + y / 40) % 2) * 30);
        p[2] = static_cast<std::uint8_t>((x * y) % 7 == 0 ? 255 : 40);
      }
    }
    return bytes;
  }();
  return bmp;
}

double percentile(const std::vector<double>& values, double at) {
  std::vector<double> sorted = values;
  std::ranges::sort(sorted);
  return sorted[static_cast<std::size_t>(at * static_cast<double>(sorted.size() - 1) + 0.5)];
}

void BM_ScreenshotTranscode_BmpToPng(benchmark::State& state) {
  const auto& bmp = capture_bmp();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = mcp::image::bmp_to_png(bmp, 1024);
    if (!png) throw std::runtime_error(png.error().message());
    bytes = png->size();
    benchmark::DoNotOptimize(png->data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}

// compress2 at level 6 of the capture's rows as RGB with filter bytes.
void BM_ScreenshotTranscode_Compress2(benchmark::State& state) {
  const auto& bmp = capture_bmp();
  const std::size_t stride = (3 * kShotWidth + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> rows;
  rows.reserve((1 + 3 * kShotWidth) * kShotHeight);
  for (int y = kShotHeight - 1; y >= 0; --y) {
    rows.push_back(0);
    const std::uint8_t* p = bmp.data() + 54 + y * stride;
    for (int x = 0; x < kShotWidth; ++x, p += 3) rows.insert(rows.end(), {p[2], p[1], p[0]});
  }
  std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(rows.size())));
  for (auto _ : state) {
    uLongf size = packed.size();
    if (compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 6) != Z_OK) {
      throw std::runtime_error("compress2");
    }
    benchmark::DoNotOptimize(packed.data());
  }
}

BENCHMARK(BM_ScreenshotTranscode_BmpToPng)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(florn::bench::repetitions(15))
    ->ComputeStatistics("p50", [](const std::vector<double>& v) { return percentile(v, 0.5); })
    ->ComputeStatistics("p99", [](const std::vector<double>& v) { return percentile(v, 0.99); });
BENCHMARK(BM_ScreenshotTranscode_Compress2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(florn::bench::repetitions(15))
    ->ComputeStatistics("p50", [](const std::vector<double>& v) { return percentile(v, 0.5); })
    ->ComputeStatistics("p99", [](const std::vector<double>& v) { return percentile(v, 0.99); });


// --- against the running editor
//
// One `Florn` under the live-editor fixture (a private Xvfb on lavapipe,
// its own control port and token) with a package of 1 000 frames open. The
// MCP side is `Florn mcp` on pipes reaching that editor (or, for the
// session call, the server in this process); the raw side is one
// authenticated control connection sending the line the tool sends, in its
// envelope, each reply read before the next request. The editor takes one
// standard controller at a time, so only one side is connected at once.
// Every figure is a round trip from the first byte sent to the last line
// read; p50 and p99 in microseconds.

constexpr int kLiveFrames = 1000;

// The last refusal a side met, for the benchmark's error.
std::string last_refusal;

// A bare control client: the auth line, then request lines in their
// envelope ("observe" or "mutate" with the last version the editor gave),
// each answer read whole before the next request.
class RawControl {
 public:
  // Connects and authenticates, trying again while the editor still holds
  // the previous controller; none when it never took this one.
  static std::unique_ptr<RawControl> connect(std::uint16_t port, const std::string& token) {
    const auto deadline = app::testing::Clock::now() + std::chrono::seconds(30);
    while (app::testing::Clock::now() < deadline) {
      const int fd = protocol::connect_loopback(port, std::chrono::seconds(30));
      if (fd >= 0) {
        auto raw = std::unique_ptr<RawControl>(new RawControl(fd));
        if (protocol::control::write_all(fd, "auth\x1f" "1\x1f" + token + "\n") && raw->line() == "ok") return raw;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
  }
  RawControl(const RawControl&) = delete;
  RawControl& operator=(const RawControl&) = delete;
  ~RawControl() { ::close(fd_); }

  // Sends `line` as a mutation when `mutate` (the version is read first
  // when none is known yet), else observed; true when the reply is no
  // refusal.
  bool send(const std::string& line, bool mutate) { return ask(line, mutate).has_value(); }
  // The reply to `line`, none when it was refused.
  std::optional<protocol::Reply> ask(const std::string& line, bool mutate) {
    if (mutate && !version_ && !send(project_info_, false)) return std::nullopt;
    std::string envelope;
    if (mutate) {
      envelope = fmt::format("mutate\x1f{}\x1f{}\x1f{}\x1f{}", version_->session.to_string(), version_->document,
                             version_->revision, line);
    } else {
      envelope = "observe\x1f" + line;
    }
    if (!protocol::control::write_all(fd_, protocol::escape_line(envelope) + "\n")) return std::nullopt;
    const std::string answer = protocol::unescape_line(this->line());
    protocol::ControlResult result = protocol::decode_control_result(answer);
    auto* versioned = std::get_if<protocol::ControlResult::Versioned>(&result.value);
    const bool served = versioned != nullptr && !std::holds_alternative<protocol::Reply::Refused>(versioned->reply.value);
    if (versioned != nullptr) version_ = versioned->version;
    if (!served) {
      last_refusal = answer;
      return std::nullopt;
    }
    return std::move(versioned->reply);
  }
  // Forgets the version, so the next mutation reads it again (the other
  // side's edits have moved it on).
  void forget_version() { version_.reset(); }

 private:
  // It looks for each answer without sleeping for as long as the MCP
  // server's own client does (its context thread's watch) before it sleeps.
  explicit RawControl(int fd) : fd_(fd), reader_(fd) { reader_.set_watch(protocol::control::ControlTimings{}.watch); }
  std::string line() {
    auto read = reader_.read_line_limited(std::size_t{1} << 26);
    if (auto* text = std::get_if<std::string>(&read)) return std::move(*text);
    return "<eof>";
  }

  int fd_;
  protocol::control::LineReader reader_;
  std::optional<protocol::ProjectVersion> version_;
  const std::string project_info_ = protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}}.encode();
};

class LiveRun : public app::testing::LiveEditor {
 public:
  void TestBody() override {}

  // The editor started and the package open, or why not.
  static LiveRun& get() {
    if (running_ == nullptr) {
      running_ = new LiveRun;
      running_->failure_ = running_->start();
    }
    return *running_;
  }
  // Ends the run, when one was started, and removes its folders.
  static void stop() {
    if (running_ == nullptr) return;
    running_->end();
    delete running_;
    running_ = nullptr;
  }
  [[nodiscard]] const std::string& failure() const { return failure_; }

  // Each side as the one connected controller.
  Peer& mcp() {
    raw_.reset();
    mcp_server_.reset();
    if (mcp_ == nullptr) {
      mcp_ = std::make_unique<Peer>(std::vector<std::string>{FLORN_EXECUTABLE, "mcp"}, std::string(), environment());
    }
    return *mcp_;
  }
  RawControl* raw() {
    mcp_.reset();
    mcp_server_.reset();
    if (raw_ == nullptr) raw_ = RawControl::connect(port(), token());
    return raw_.get();
  }
  mcp::McpServer& server() {
    mcp_.reset();
    raw_.reset();
    if (mcp_server_ == nullptr) {
      mcp_server_ = std::make_unique<mcp::McpServer>(
          mcp::control::ControlConfig{port(), std::chrono::milliseconds(30000), (folder_ / "control.token").string()});
    }
    return *mcp_server_;
  }
  asio::io_context& io() { return io_; }
  [[nodiscard]] const std::vector<std::string>& handles() const { return handles_; }
  // The document the editor opened, as saved.
  [[nodiscard]] const domain::Document& document() const { return document_; }

  // Whether the editor still runs; when it has ended, its status and the
  // end of its error output.
  std::string editor_state() {
    if (editor_ == nullptr) return "no editor";
    const std::optional<int> status = editor_->wait_exit(std::chrono::milliseconds(0));
    if (!status) return "the editor still runs";
    const std::string err = app::testing::slurp(folder_ / "bench.err");
    return fmt::format("the editor ended with status {}: {}", *status, err.substr(err.size() > 2000 ? err.size() - 2000 : 0));
  }

  static bool refused(const std::string& answer) {
    return answer.find(R"("isError":true)") != std::string::npos || answer.find(R"("error":)") != std::string::npos;
  }

 private:
  std::string start() {
    place(bench::bench_placement());
    SetUp();
    if (server_ == nullptr) return "no Xvfb";
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    for (int i = 0; i < kLiveFrames; ++i) {
      domain::Node node;
      node.id = domain::NodeId::fresh();
      node.name = fmt::format("F{}", i);
      domain::Frame frame = domain::Frame::with_size(40, 40);
      frame.fill = domain::Paint::one({0.5F, 0.5F, 0.5F, 1});
      node.data = domain::NodeData{frame};
      node.transform.translation = {static_cast<float>(i % 40) * 50.0F, static_cast<float>(i / 40) * 50.0F, 0};
      handles_.push_back(node.id.to_string());
      if (!scene.insert(scene.root(), std::move(node), std::numeric_limits<std::uint64_t>::max())) {
        return "the scene refused a frame";
      }
    }
    document.add_scene(std::move(scene));
    if (!store()->save(at("bench.florn"), document, nullptr)) return "the package was not saved";
    document_ = document;
    editor_ = launch("bench");
    if (!wait_for_token()) return "the editor published no token: " + editor_->output();
    const std::string open =
        R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"open_project","arguments":)"
        R"({"root":"1","path":"bench.florn","discard":true}}})";
    const auto deadline = app::testing::Clock::now() + app::testing::kPatience;
    std::string answer = mcp().ask(open);
    while (refused(answer) && app::testing::Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      answer = mcp().ask(open);
    }
    if (refused(answer)) return "open_project was refused: " + answer;
    return {};
  }

  void end() {
    mcp_.reset();
    raw_.reset();
    mcp_server_.reset();
    if (editor_ != nullptr) editor_->kill(SIGKILL);
    editor_.reset();
    TearDown();
    server_.reset();
  }

  static inline LiveRun* running_ = nullptr;
  std::string failure_;
  std::unique_ptr<app::testing::EditorProcess> editor_;
  std::unique_ptr<Peer> mcp_;
  std::unique_ptr<RawControl> raw_;
  std::unique_ptr<mcp::McpServer> mcp_server_;
  asio::io_context io_;
  std::vector<std::string> handles_;
  domain::Document document_ = domain::Document::untitled();
};

// Times `step` once per iteration (it answers false on a refusal, which
// stops the benchmark with `what`) and reports p50 and p99. `prepare`
// connects the side; its first exchanges, until one is served, are not
// timed (the editor may still hold the other side's connection, and a side
// learns the version again after the other side's edits).
template <typename Prepare, typename Step>
void live_timed(benchmark::State& state, const std::string& what, Prepare prepare, Step step) {
  LiveRun& live = LiveRun::get();
  if (!live.failure().empty()) {
    state.SkipWithError(live.failure().c_str());
    return;
  }
  if (!prepare()) {
    state.SkipWithError(("no connection for " + what).c_str());
    return;
  }
  std::size_t n = 0;
  bool warm = false;
  for (int attempt = 0; attempt < 50 && !warm; ++attempt) {
    warm = step(n++);
    if (!warm) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!warm) {
    state.SkipWithError((what + " was never served: " + last_refusal + "; " + live.editor_state()).c_str());
    return;
  }
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool served = step(n++);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (!served) {
      state.SkipWithError((what + " was refused: " + last_refusal + "; " + live.editor_state()).c_str());
      return;
    }
  }
  std::ranges::sort(micros);
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

json::Value arguments_of(const std::string& text) {
  auto parsed = json::parse(text);
  if (!parsed) throw std::runtime_error("bad arguments: " + text);
  return std::move(*parsed);
}

std::string tools_call(const std::string& tool, const std::string& arguments) {
  return fmt::format(R"({{"jsonrpc":"2.0","id":7,"method":"tools/call","params":{{"name":"{}","arguments":{}}}}})", tool,
                     arguments);
}

// The tool over `Florn mcp`, its arguments alternating between two texts.
void mcp_tool(benchmark::State& state, const std::string& tool, const std::array<std::string, 2>& arguments) {
  const std::array<std::string, 2> calls{tools_call(tool, arguments[0]), tools_call(tool, arguments[1])};
  live_timed(
      state, tool, [] { return &LiveRun::get().mcp() != nullptr; },
      [&](std::size_t n) {
        const std::string& answer = LiveRun::get().mcp().ask(calls[n % 2]);
        if (!LiveRun::refused(answer)) return true;
        last_refusal = answer;
        return false;
      });
}

// The same lines on the raw connection, each awaited: a line the
// protocol's request reader takes is sent as its kind says (observed or
// mutating), any other as a mutation, as the MCP server sends them.
void raw_lines(benchmark::State& state, const std::string& what, const std::array<std::vector<std::string>, 2>& lines) {
  std::array<std::vector<std::pair<std::string, bool>>, 2> sent;
  for (std::size_t k = 0; k < 2; ++k) {
    for (const std::string& line : lines[k]) {
      const auto request = protocol::Request::decode(line);
      sent[k].emplace_back(line, !request || request->is_mutation());
    }
  }
  live_timed(
      state, what,
      [] {
        RawControl* raw = LiveRun::get().raw();
        if (raw != nullptr) raw->forget_version();
        return raw != nullptr;
      },
      [&](std::size_t n) {
        RawControl* raw = LiveRun::get().raw();
        for (const auto& [line, mutate] : sent[n % 2]) {
          if (!raw->send(line, mutate)) return false;
        }
        return true;
      });
}

std::string line_of(std::expected<std::string, std::string> line) {
  if (!line) throw std::runtime_error(line.error());
  return std::move(*line);
}

const std::string& first_handle() {
  static const std::string none;
  const auto& handles = LiveRun::get().handles();
  return handles.empty() ? none : handles.front();
}

// A tool's line as its call writes it: schema defaults filled in, then
// encoded by the tool family's encoder (`mcp::nodes::encode` or
// `mcp::session::encode`).
template <auto encode = &mcp::nodes::encode>
std::string tool_line(const std::string& tool, const std::string& text) {
  static const mcp::McpServer records(mcp::control::ControlConfig{});
  json::Value arguments = arguments_of(text);
  const mcp::ToolRecord* record = records.tool(tool);
  if (record == nullptr) throw std::runtime_error("no such tool: " + tool);
  if (record->input_schema != nullptr) mcp::session::defaults(*record->input_schema, arguments);
  return line_of(encode(tool, arguments));
}

// --- 65: the tool's call path in process beside the raw mutate

std::array<std::string, 2> opacity_arguments() {
  return {fmt::format(R"({{"node":"{}","opacity":0.5}})", first_handle()),
          fmt::format(R"({{"node":"{}","opacity":0.75}})", first_handle())};
}

// `call` is the road the tool's handler takes: `mcp::session::call` for the
// document and session tools, `mcp::nodes::call` (its twin, which
// set_node_opacity takes) for the node tools.
template <auto call>
void in_process_call(benchmark::State& state, const std::string& tool, const std::array<std::string, 2>& texts) {
  const std::array<json::Value, 2> arguments{arguments_of(texts[0]), arguments_of(texts[1])};
  live_timed(state, tool, [] { return &LiveRun::get().server() != nullptr; }, [&](std::size_t n) {
    asio::io_context& io = LiveRun::get().io();
    io.restart();
    std::optional<mcp::ToolOutcome> out;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> { out.emplace(co_await call(LiveRun::get().server(), tool, arguments[n % 2])); },
        asio::detached);
    io.run();
    if (out && out->has_value()) return true;
    last_refusal = out ? out->error() : "no outcome";
    return false;
  });
}

void BM_Live_NodeCallSetNodeOpacity(benchmark::State& state) {
  in_process_call<&mcp::nodes::call>(state, "set_node_opacity", opacity_arguments());
}
void BM_Live_RawSetNodeOpacity(benchmark::State& state) {
  const auto texts = opacity_arguments();
  raw_lines(state, "opacity",
            {{{tool_line("set_node_opacity", texts[0])}, {tool_line("set_node_opacity", texts[1])}}});
}

// --- 66: get_state and set_node_fill through `Florn mcp` beside raw

void BM_Live_McpGetState(benchmark::State& state) { mcp_tool(state, "get_state", {"{}", "{}"}); }
void BM_Live_RawStatus(benchmark::State& state) { raw_lines(state, "status", {{{"status"}, {"status"}}}); }

std::array<std::string, 2> fill_arguments() {
  return {fmt::format(R"({{"node":"{}","colors":[{{"red":1.0,"green":0.0,"blue":0.0,"alpha":1.0}}]}})", first_handle()),
          fmt::format(R"({{"node":"{}","colors":[{{"red":0.0,"green":0.5,"blue":1.0,"alpha":1.0}}]}})", first_handle())};
}
void BM_Live_McpSetNodeFill(benchmark::State& state) { mcp_tool(state, "set_node_fill", fill_arguments()); }
void BM_Live_RawSetNodeFill(benchmark::State& state) {
  const auto texts = fill_arguments();
  raw_lines(state, "fill",
            {{{tool_line<&mcp::session::encode>("set_node_fill", texts[0])},
              {tool_line<&mcp::session::encode>("set_node_fill", texts[1])}}});
}

// --- 67: move_node and set_node_paints (one solid paint)

std::array<std::string, 2> move_arguments() {
  return {fmt::format(R"({{"node":"{}","x":10.0,"y":20.0}})", first_handle()),
          fmt::format(R"({{"node":"{}","x":30.0,"y":40.0}})", first_handle())};
}
std::array<std::string, 2> paints_arguments() {
  return {fmt::format(R"({{"node":"{}","paints":[{{"type":"solid","color":{{"red":1.0,"green":0.0,"blue":0.0,"alpha":1.0}}}}]}})",
                      first_handle()),
          fmt::format(R"({{"node":"{}","paints":[{{"type":"solid","color":{{"red":0.0,"green":0.0,"blue":1.0,"alpha":1.0}}}}]}})",
                      first_handle())};
}
void node_tool_raw(benchmark::State& state, const std::string& tool, const std::array<std::string, 2>& texts) {
  raw_lines(state, tool, {{{tool_line(tool, texts[0])}, {tool_line(tool, texts[1])}}});
}
void BM_Live_McpMoveNode(benchmark::State& state) { mcp_tool(state, "move_node", move_arguments()); }
void BM_Live_RawMoveNode(benchmark::State& state) { node_tool_raw(state, "move_node", move_arguments()); }
void BM_Live_McpSetNodePaints(benchmark::State& state) { mcp_tool(state, "set_node_paints", paints_arguments()); }
void BM_Live_RawSetNodePaints(benchmark::State& state) { node_tool_raw(state, "set_node_paints", paints_arguments()); }

// --- 68: type_text of 64 characters (128 key lines) and click

// "v" chooses the move tool, the one already chosen: the keys reach the
// canvas and change no document (an unbound key is refused).
std::array<std::string, 2> type_arguments() {
  const std::string text(64, 'v');
  return {fmt::format(R"({{"text":"{}"}})", text), fmt::format(R"({{"text":"{}"}})", text)};
}
// Empty canvas beside the frames, so a click selects nothing new.
std::array<std::string, 2> click_arguments() { return {R"({"x":1200.0,"y":600.0})", R"({"x":1201.0,"y":600.0})"}; }

std::array<std::vector<std::string>, 2> planned_lines(const std::string& tool, const std::array<std::string, 2>& texts) {
  std::array<std::vector<std::string>, 2> lines;
  for (std::size_t k = 0; k < 2; ++k) {
    json::Value arguments = arguments_of(texts[k]);
    auto plan = mcp::interaction::plan_call(tool, arguments);
    if (!plan) throw std::runtime_error(plan.error());
    lines[k] = plan->lines;
  }
  return lines;
}

void BM_Live_McpTypeText64(benchmark::State& state) { mcp_tool(state, "type_text", type_arguments()); }
void BM_Live_RawKeyLines128(benchmark::State& state) {
  const auto lines = planned_lines("type_text", type_arguments());
  if (lines[0].size() != 128) throw std::runtime_error("type_text did not plan 128 key lines");
  raw_lines(state, "key lines", lines);
}
void BM_Live_McpClick(benchmark::State& state) { mcp_tool(state, "click", click_arguments()); }
void BM_Live_RawClick(benchmark::State& state) { raw_lines(state, "click", planned_lines("click", click_arguments())); }

BENCHMARK(BM_Live_NodeCallSetNodeOpacity)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));
BENCHMARK(BM_Live_RawSetNodeOpacity)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));
BENCHMARK(BM_Live_McpGetState)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));
BENCHMARK(BM_Live_RawStatus)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));
BENCHMARK(BM_Live_McpSetNodeFill)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));
BENCHMARK(BM_Live_RawSetNodeFill)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));
BENCHMARK(BM_Live_McpMoveNode)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));
BENCHMARK(BM_Live_RawMoveNode)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));
BENCHMARK(BM_Live_McpSetNodePaints)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));
BENCHMARK(BM_Live_RawSetNodePaints)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));
BENCHMARK(BM_Live_McpTypeText64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(20));
BENCHMARK(BM_Live_RawKeyLines128)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(20));
BENCHMARK(BM_Live_McpClick)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));
BENCHMARK(BM_Live_RawClick)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(florn::bench::min_time(3));

// --- a hundred one-node edits back to back
//
// Each edit sets the opacity of the next frame, sent as soon as the reply
// to the one before is read, as a client carrying out a plan does; an
// iteration is one burst of 100, and the editor is left to settle between
// bursts. Beside them the same edits applied in process: the window's
// synchronous road (`handle_control_event`) over the same document in a
// window without a native window, so with no frame to draw; 100 of them
// before each burst, once the editor has settled, so that both sides of the
// ratio meet the machine as it is then. Each side reports p50, p90 and p99
// of an edit, its p50 over the in-process p50 of the same run (and over
// the warm one of `BM_InProcessEdit`), and the frames the editor drew per
// burst (its status before and after).

constexpr std::size_t kBurst = 100;

// Edit `n`: frame n mod 1 000, its opacity moved on with every pass over
// the frames, so each edit changes what is drawn.
std::string burst_arguments(std::size_t n) {
  const auto& handles = LiveRun::get().handles();
  const std::size_t pass = n / handles.size();
  return fmt::format(R"({{"node":"{}","opacity":{}}})", handles[n % handles.size()], 0.3 + 0.1 * double(pass % 5));
}

double percentile_of(std::vector<double> values, double rank) {
  std::ranges::sort(values);
  return values[std::min(values.size() - 1, static_cast<std::size_t>(double(values.size()) * rank))];
}

// The same edits applied in process, edit `n` as the bursts' edit `n`, in
// one window without a native window for the whole run; each timed one is
// appended to `micros`, in microseconds.
void time_in_process_edits(std::size_t count, std::vector<double>& micros) {
  static const std::unique_ptr<renderer::window::WindowRig> editor =
      std::make_unique<renderer::window::WindowRig>(LiveRun::get().document());
  static std::size_t n = 0;
  for (std::size_t k = 0; k < count; ++k, ++n) {
    auto request = protocol::Request::decode(tool_line("set_node_opacity", burst_arguments(n)));
    if (!request) throw std::runtime_error("the opacity line does not decode");
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    const auto start = std::chrono::steady_clock::now();
    editor->request_dispatcher().handle_control_event(renderer::window::ControlEvent{
        protocol::RequestEnvelope{std::move(*request), editor->context().session.project_version()}, std::move(sender),
        protocol::ControlClaim::posted()});
    auto outcome = receiver.try_recv();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    const auto* versioned = outcome ? std::get_if<protocol::ControlOutcome::Versioned>(&outcome->value) : nullptr;
    if (versioned == nullptr || std::holds_alternative<protocol::Reply::Refused>(versioned->reply.value)) {
      throw std::runtime_error("the in-process edit was refused");
    }
  }
}

// p50 of 500 in-process edits, in microseconds; measured once, with the
// live editor settled after opening its document (its first frames take
// the same cores).
double in_process_edit_p50_us() {
  static const double p50 = [] {
    (void)LiveRun::get();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::vector<double> micros;
    time_in_process_edits(5 * kBurst, micros);
    return percentile_of(micros, 0.5);
  }();
  return p50;
}

void BM_InProcessEdit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(in_process_edit_p50_us());
  state.counters["p50_us"] = in_process_edit_p50_us();
}

// The frames the editor has drawn, read over the raw side; none when the
// status did not come.
std::optional<std::uint64_t> frames_drawn() {
  RawControl* raw = LiveRun::get().raw();
  if (raw == nullptr) return std::nullopt;
  const auto reply = raw->ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Status{}}}.encode(), false);
  if (!reply) return std::nullopt;
  if (const auto* state = std::get_if<protocol::Reply::State>(&reply->value)) {
    for (const protocol::Event& event : state->events) {
      if (const auto* changed = std::get_if<protocol::Event::StatusChanged>(&event.value)) return changed->status->frames;
    }
  }
  return std::nullopt;
}

// Bursts of `edit` (true when served), after `connect` has made its side
// the connected one and one edit was served untimed. `prepare(n)` is the
// text edit `n` sends, made before its burst as in the other live figures
// and as the in-process side decodes its requests before it times them:
// what is timed is the exchange, not the client composing its lines.
template <typename Connect, typename Prepare, typename Edit>
void edit_burst(benchmark::State& state, const std::string& what, Connect connect, Prepare prepare, Edit edit) {
  LiveRun& live = LiveRun::get();
  if (!live.failure().empty()) {
    state.SkipWithError(live.failure().c_str());
    return;
  }
  static std::size_t n = 0;
  std::vector<double> micros;
  std::vector<double> in_process_micros;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A quiet editor at the start of every burst, as between a client's plans.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    time_in_process_edits(kBurst, in_process_micros);
    const std::optional<std::uint64_t> before = frames_drawn();
    bool warm = connect();
    for (int attempt = 0; attempt < 50 && warm && !edit(prepare(n++)); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::vector<std::string> texts;
    texts.reserve(kBurst);
    for (std::size_t k = 0; k < kBurst; ++k) texts.push_back(prepare(n++));
    state.ResumeTiming();
    for (std::size_t k = 0; k < kBurst && warm; ++k) {
      const auto start = std::chrono::steady_clock::now();
      warm = edit(texts[k]);
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.PauseTiming();
    if (!warm) {
      state.SkipWithError((what + " was refused: " + last_refusal + "; " + live.editor_state()).c_str());
      return;
    }
    // The frames of the burst, its last one included.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::optional<std::uint64_t> after = frames_drawn();
    if (before && after) frames += *after - *before;
    state.ResumeTiming();
  }
  const double p50 = percentile_of(micros, 0.5);
  const double floor_us = percentile_of(in_process_micros, 0.5);
  state.counters["p50_us"] = p50;
  state.counters["p90_us"] = percentile_of(micros, 0.9);
  state.counters["p99_us"] = percentile_of(micros, 0.99);
  state.counters["in_process_p50_us"] = floor_us;
  state.counters["ratio_p50"] = p50 / floor_us;
  // Beside the in-process edits timed warm, 500 in a row.
  const double warm_us = in_process_edit_p50_us();
  state.counters["in_process_warm_p50_us"] = warm_us;
  state.counters["ratio_p50_warm"] = p50 / warm_us;
  state.counters["frames_per_burst"] = double(frames) / double(state.iterations());
}

void BM_Live_RawEditBurst100(benchmark::State& state) {
  edit_burst(
      state, "opacity",
      [] {
        RawControl* raw = LiveRun::get().raw();
        if (raw != nullptr) raw->forget_version();
        return raw != nullptr;
      },
      [](std::size_t n) { return tool_line("set_node_opacity", burst_arguments(n)); },
      [](const std::string& line) { return LiveRun::get().raw()->send(line, true); });
}
void BM_Live_McpEditBurst100(benchmark::State& state) {
  edit_burst(
      state, "set_node_opacity", [] { return &LiveRun::get().mcp() != nullptr; },
      [](std::size_t n) { return tools_call("set_node_opacity", burst_arguments(n)); },
      [](const std::string& call) {
        const std::string& answer = LiveRun::get().mcp().ask(call);
        if (!LiveRun::refused(answer)) return true;
        last_refusal = answer;
        return false;
      });
}
BENCHMARK(BM_InProcessEdit)->Unit(benchmark::kMicrosecond)->Iterations(florn::bench::iterations(1));
BENCHMARK(BM_Live_RawEditBurst100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(5));
BENCHMARK(BM_Live_McpEditBurst100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(5));

// --- 65: a State reply of 1 000 node records read back as the tool's JSON
// (`read_reply`, then shortened and pretty-printed) beside decoding its line

const std::string& state_line() {
  static const std::string text = [] {
    protocol::Event::Nodes nodes;
    for (unsigned i = 0; i < 1000; ++i) nodes.rows.push_back(protocol::testing_records::full_frame(i));
    return protocol::Reply{protocol::Reply::State{{protocol::Event{std::move(nodes)}}}}.encode();
  }();
  return text;
}

void BM_StateReplyDecode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(protocol::Reply::decode(state_line()));
}
void BM_StateReplyReadBack(benchmark::State& state) {
  const protocol::ProjectVersion version{};
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto reply = protocol::Reply::decode(state_line());
    if (!reply) throw std::runtime_error("the state line does not decode");
    // Shortened and pretty-printed as every tool result is.
    const json::Value result = mcp::tool_result(mcp::read_reply(std::move(*reply), version));
    const json::Value* error = result.find("isError");
    if (error == nullptr || error->as_bool()) throw std::runtime_error("the state reply did not read back");
    bytes = result.find("content")->as_array().at(0).find("text")->as_string().size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StateReplyDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StateReplyReadBack)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  LiveRun::stop();
  fs::remove_all(kScratch);
  return 0;
}
