// A control request's round trip through the window: a standard controller
// on real loopback sends "observe" "libraries" while the welcome screen
// shows; the listener posts it through the window's event-loop proxy, a
// window thread hands it to the window's intake, and the gate's refusal
// comes back as a "result" line. Reports p50 and p99 in microseconds, to be
// read beside control_bench's round trip through its bare test window.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/control/listener.hpp"
#include "editor/control/testing/window_loop.hpp"
#include "editor/editor_window.hpp"
#include "editor/testing/window_testing.hpp"
#include "protocol/control/line_io.hpp"

namespace {

using namespace florn;
using namespace florn::renderer;
using Clock = std::chrono::steady_clock;

const std::string kToken(64, 'a');
const std::string kRequest = "observe\x1flibraries\n";

int listening_socket(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, 16);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

// Reads as a control client does, a block at a time: the reply line of a
// refusal carries the project version and the refusal text, and taking it
// a byte per call would time the client's system calls, not the window.
class BlockLineReader {
 public:
  explicit BlockLineReader(int fd) : fd_(fd) {}
  std::string next() {
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      char block[4096];
      const ssize_t got = ::recv(fd_, block, sizeof block, 0);
      if (got <= 0) return std::exchange(buffer_, {});
      buffer_.append(block, static_cast<std::size_t>(got));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

void BM_WindowIntakeRoundTrip(benchmark::State& state) {
  window::testing::WindowLoop loop;
  std::atomic<bool> stop = false;
  // The window lives on its own thread, as on the main thread of the editor.
  std::thread main_thread([&loop, &stop] {
    auto editor = window::EditorWindow::create(window::WindowConfig{}, domain::Document::untitled());
    auto [jobs, receiver] = base::channel<window::WelcomeJob>();
    window::EditorWindow::Testing::welcome(*editor) = window::WelcomeScreen{std::move(jobs)};
    while (!stop) {
      auto event = loop.next(std::chrono::milliseconds(20));
      if (event) (void)editor->handle_user_event(std::move(*event));
    }
  });

  std::uint16_t port = 0;
  auto running = std::make_shared<std::atomic<bool>>(true);
  auto connections = std::make_shared<std::atomic<std::uint32_t>>(0);
  control::ListenerState listener{listening_socket(port),
                                  running,
                                  connections,
                                  std::make_shared<std::atomic<bool>>(false),
                                  std::make_shared<std::atomic<bool>>(false),
                                  window::control_proxy(loop.proxy()),
                                  window::control_proxy(loop.proxy()),
                                  std::make_shared<const std::string>(kToken)};
  if (!control::start_listener(std::move(listener))) {
    state.SkipWithError("the listener did not start");
    stop = true;
    main_thread.join();
    return;
  }

  const int fd = connect_to(port);
  BlockLineReader reader(fd);
  (void)protocol::control::write_all(fd, "auth\x1f" "1\x1f" + kToken + "\n");
  (void)reader.next();
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    (void)protocol::control::write_all(fd, kRequest);
    benchmark::DoNotOptimize(reader.next());
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];

  ::close(fd);
  running->store(false);
  ::close(connect_to(port));
  while (connections->load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop = true;
  main_thread.join();
}
BENCHMARK(BM_WindowIntakeRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
