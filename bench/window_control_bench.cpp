// A control request's round trip through the window: a standard controller
// on real loopback sends "observe" "libraries" while the welcome screen
// shows; the listener posts it through the window's event-loop proxy, a
// window thread hands it to the window's intake, and the gate's refusal
// comes back as a "result" line. Reports p50 and p99 in microseconds, to be
// read beside control_bench's round trip through its bare test window.
// Then "status" with 1 and 10 000 nodes open: over the port, the window's
// share in process, and the codec alone. Last, the window's share of a
// one-node edit with 1 000 and 40 000 nodes open.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/control/listener.hpp"
#include "editor/control/testing/window_loop.hpp"
#include "editor/requests/request_dispatcher.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/screens/screens.hpp"
#include "editor/testing/window_rig.hpp"
#include "editor/screens/welcome_state.hpp"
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

// One 2D scene with `count` plain nodes below its root.
domain::Document document_with(std::int64_t count) {
  domain::Scene scene = domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  for (std::int64_t i = 0; i < count; ++i) {
    domain::Node node;
    node.id = domain::NodeId::fresh();
    (void)scene.insert(scene.root(), std::move(node), std::numeric_limits<std::uint64_t>::max());
  }
  domain::Document document = domain::Document::untitled();
  document.add_scene(std::move(scene));
  return document;
}

// `request` sent over a standard controller's connection and its reply
// line read back, timed per round trip; the window runs on its own thread
// over `document`, behind the welcome screen when `welcome` is set.
void round_trip(benchmark::State& state, const std::string& request, domain::Document document, bool welcome) {
  window::testing::WindowLoop loop;
  std::atomic<bool> stop = false;
  // The window lives on its own thread, as on the main thread of the editor.
  std::thread main_thread([&loop, &stop, &document, welcome] {
    auto editor = std::make_unique<window::WindowRig>(std::move(document));
    auto [jobs, receiver] = base::channel<window::WelcomeJob>();
    if (welcome) editor->screens().put_welcome(window::WelcomeScreen{std::move(jobs)});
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
                                  std::make_shared<protocol::control::ControllerSlot>(),
                                  std::make_shared<protocol::control::ControllerSlot>(),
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
    (void)protocol::control::write_all(fd, request);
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

void BM_WindowIntakeRoundTrip(benchmark::State& state) {
  round_trip(state, kRequest, domain::Document::untitled(), true);
}
BENCHMARK(BM_WindowIntakeRoundTrip)->UseRealTime();

// "observe" "status" over the port with the given number of nodes open.
void BM_StatusRoundTrip(benchmark::State& state) {
  round_trip(state, "observe\x1fstatus\n", document_with(state.range(0)), false);
}
BENCHMARK(BM_StatusRoundTrip)->Arg(1)->Arg(10000)->UseRealTime();

// The window's share of "status": from the posted request to the reply on
// its channel, in process, with the given number of nodes open.
void BM_StatusWindowShare(benchmark::State& state) {
  auto editor = std::make_unique<window::WindowRig>(document_with(state.range(0)));
  const protocol::Request status{protocol::ReadRequest{protocol::ReadRequest::Status{}}};
  for (auto _ : state) {
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    editor->request_dispatcher().handle_control_event(
        window::ControlEvent{protocol::RequestEnvelope{status, std::nullopt}, std::move(sender),
                             protocol::ControlClaim::posted()});
    benchmark::DoNotOptimize(receiver.try_recv());
  }
}
BENCHMARK(BM_StatusWindowShare)->Arg(1)->Arg(10000);

// The codec alone for the same exchange: the request line decoded, and the
// reply of a window with the given number of nodes open encoded and decoded
// again.
void BM_StatusCodec(benchmark::State& state) {
  auto editor = std::make_unique<window::WindowRig>(document_with(state.range(0)));
  const protocol::Reply reply = editor->request_dispatcher().control(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Status{}}});
  for (auto _ : state) {
    benchmark::DoNotOptimize(protocol::Request::decode("status"));
    const std::string text = reply.encode();
    benchmark::DoNotOptimize(protocol::Reply::decode(text));
  }
}
BENCHMARK(BM_StatusCodec)->Arg(1)->Arg(10000);

// A one-node edit's window share in a small and a large scene, in one run:
// the opacity of the next node, posted as a client's edit and answered on
// its channel, with 1 000 and with 40 000 nodes open. Each side is timed
// per edit after one untimed edit has resolved its layout; the counters
// give each p50 in microseconds and the large over the small, which stays
// near 1 when nothing an edit does walks the whole scene.
class OpacityEdits {
 public:
  explicit OpacityEdits(std::int64_t count) {
    domain::Document document = document_with(count);
    const domain::Scene& scene = document.scenes().front();
    for (const auto& [id, node] : scene.nodes()) {
      if (id != scene.root()) ids_.push_back(id);
    }
    editor_ = std::make_unique<window::WindowRig>(std::move(document));
    (void)edit();
  }

  // One edit, in microseconds.
  double edit() {
    const float opacity = 0.3F + 0.1F * static_cast<float>((n_ / ids_.size()) % 5);
    const protocol::Request request{protocol::Edit{protocol::Edit::Opacity{ids_[n_++ % ids_.size()], opacity}}};
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    const auto start = Clock::now();
    editor_->request_dispatcher().handle_control_event(
        window::ControlEvent{protocol::RequestEnvelope{request, editor_->context().session.project_version()},
                             std::move(sender), protocol::ControlClaim::posted()});
    const auto outcome = receiver.try_recv();
    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    const auto* versioned = outcome ? std::get_if<protocol::ControlOutcome::Versioned>(&outcome->value) : nullptr;
    if (versioned == nullptr || std::holds_alternative<protocol::Reply::Refused>(versioned->reply.value)) {
      throw std::runtime_error("the opacity edit was refused");
    }
    return micros;
  }

 private:
  std::vector<domain::NodeId> ids_;
  std::unique_ptr<window::WindowRig> editor_;
  std::size_t n_ = 0;
};

double median_of(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

void BM_OpacityEditByNodeCount(benchmark::State& state) {
  OpacityEdits small(1000);
  OpacityEdits large(40000);
  std::vector<double> small_micros;
  std::vector<double> large_micros;
  for (auto _ : state) {
    small_micros.push_back(small.edit());
    large_micros.push_back(large.edit());
  }
  const double small_p50 = median_of(small_micros);
  const double large_p50 = median_of(large_micros);
  state.counters["p50_us_1000"] = small_p50;
  state.counters["p50_us_40000"] = large_p50;
  state.counters["ratio"] = large_p50 / small_p50;
}
BENCHMARK(BM_OpacityEditByNodeCount)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
