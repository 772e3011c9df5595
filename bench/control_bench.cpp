// The control port: one "observe" "status" request answered "ok" by a window
// thread over real loopback, beside a raw socket echo of the same bytes
// (each reports p50 and p99 in microseconds), and the auth check with the
// first or the last token byte wrong.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "protocol/control/control_service.hpp"
#include "protocol/control/line_io.hpp"

namespace {

using namespace florn;
using Clock = std::chrono::steady_clock;

const std::string kToken(64, 'a');
const std::string kRequest = "observe\x1fstatus\n";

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

void read_line(int fd) {
  char c = 0;
  while (::recv(fd, &c, 1, 0) == 1 && c != '\n') {
  }
}

// Sends the request and waits for one line back, once per iteration, and
// reports the percentiles of those round trips.
void time_round_trips(benchmark::State& state, int fd) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    (void)protocol::control::write_all(fd, kRequest);
    read_line(fd);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

void BM_ControlRoundTrip(benchmark::State& state) {
  auto [sender, events] = base::channel<protocol::UserEvent>();
  std::thread window([&events] {
    for (;;) {
      auto event = events.recv();
      if (!event) return;
      auto* request = std::get_if<protocol::ControlRequestEvent>(&*event);
      if (!request || !request->claim->move(protocol::ClaimState::Posted, protocol::ClaimState::Claimed)) continue;
      (void)request->reply.send(protocol::ControlOutcome{protocol::ControlOutcome::Plain{protocol::Reply{protocol::Reply::Ok{}}}});
      request->claim->move(protocol::ClaimState::Claimed, protocol::ClaimState::Done);
    }
  });
  {
    // The service holds the only sender: once it is gone the window ends.
    protocol::EventLoopProxy proxy(
        [sender = std::move(sender)](protocol::UserEvent event) { return sender.send(std::move(event)); });
    protocol::control::ControlService service(kToken, std::move(proxy));
    const int fd = connect_to(service.start(0).value());
    (void)protocol::control::write_all(fd, "auth\x1f" "1\x1f" + kToken + "\n");
    read_line(fd);
    time_round_trips(state, fd);
    ::close(fd);
  }
  window.join();
}
BENCHMARK(BM_ControlRoundTrip)->UseRealTime();

void BM_RawEcho(benchmark::State& state) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::thread echo([listener] {
    const int fd = ::accept(listener, nullptr, nullptr);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    char buffer[256];
    for (long got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
      (void)protocol::control::write_all(fd, std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    ::close(fd);
  });
  const int fd = connect_to(ntohs(address.sin_port));
  time_round_trips(state, fd);
  ::close(fd);
  echo.join();
  ::close(listener);
}
BENCHMARK(BM_RawEcho)->UseRealTime();

void BM_Authenticates(benchmark::State& state) {
  std::string wrong = kToken;
  wrong[state.range(0) == 0 ? 0 : 63] = 'b';
  const std::string line = "auth\x1f" "1\x1f" + wrong;
  for (auto _ : state) benchmark::DoNotOptimize(protocol::control::authenticates(line, kToken));
}
BENCHMARK(BM_Authenticates)->Arg(0)->Arg(63);

}  // namespace

BENCHMARK_MAIN();
