// The MCP server as a client meets it: a C++ client on pipes times tools/list
// and a tools/call answered with a refusal (get_state with no editor) on
// `Florn mcp`, beside a minimal server on the official Node.js SDK that lists
// the same 136 tool records and answers every call with the same refusal.
// Each request is written and its whole answer line read before the next.
// Then the screenshot transcode of a 2880 x 1800 capture beside zlib's
// compress2 (level 6) of the same RGB rows, each with p50 and p99 over
// repetitions.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include <algorithm>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "mcp/image/bmp_to_png.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace florn;

const fs::path kScratch = fs::temp_directory_path() / fmt::format("florn-mcp-bench-{}", ::getpid());

// One server process on pipes.
class Peer {
 public:
  explicit Peer(std::vector<std::string> argv, const std::string& cwd = {}) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      if (!std::string_view(*e).starts_with("FLORN_CONTROL_")) env.emplace_back(*e);
    }
    env.push_back("FLORN_CONTROL_TOKEN_FILE=" + (kScratch / "absent.token").string());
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
    ->Repetitions(15)
    ->ComputeStatistics("p50", [](const std::vector<double>& v) { return percentile(v, 0.5); })
    ->ComputeStatistics("p99", [](const std::vector<double>& v) { return percentile(v, 0.99); });
BENCHMARK(BM_ScreenshotTranscode_Compress2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ComputeStatistics("p50", [](const std::vector<double>& v) { return percentile(v, 0.5); })
    ->ComputeStatistics("p99", [](const std::vector<double>& v) { return percentile(v, 0.99); });

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(kScratch);
  return 0;
}
