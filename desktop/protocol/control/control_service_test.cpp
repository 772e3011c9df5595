#include "protocol/control/control_service.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/control/line_io.hpp"
#include "protocol/testing/loopback.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::protocol::control {
namespace FLORN_UNIT {

using namespace std::chrono_literals;

const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kAuth = "auth\x1f" "1\x1f" + kToken;
const std::string US = "\x1f";

std::string refusal(std::string_view message) { return "no\x1f" + std::string(message) + "\n"; }

// The window's end of the event loop: events queue on a channel that a test
// thread drains as it likes.
struct TestWindow {
  base::Sender<UserEvent> sender;
  base::Receiver<UserEvent> events;

  static TestWindow make() {
    auto [tx, rx] = base::channel<UserEvent>();
    return TestWindow{std::move(tx), std::move(rx)};
  }
  EventLoopProxy proxy() const {
    return EventLoopProxy([sender = sender](UserEvent event) -> std::expected<void, UserEvent> {
      return sender.send(std::move(event));
    });
  }
  ControlRequestEvent next_request() {
    for (;;) {
      auto event = events.recv_until(base::Receiver<UserEvent>::Clock::now() + 30s);
      // A request that never arrives fails the test rather than hanging it.
      if (!event) std::abort();
      if (auto* request = std::get_if<ControlRequestEvent>(&*event)) return std::move(*request);
    }
  }
  // Claims the next request and answers it.
  void answer_next(ControlOutcome outcome) {
    auto request = next_request();
    ASSERT_TRUE(request.claim->move(ClaimState::Posted, ClaimState::Claimed));
    ASSERT_TRUE(request.reply.send(std::move(outcome)));
    request.claim->move(ClaimState::Claimed, ClaimState::Done);
  }
};

// A loopback client with a generous receive time-out, so a broken test
// fails instead of hanging.
class Client {
 public:
  explicit Client(std::uint16_t port) : fd_(connect_loopback(port, std::chrono::seconds(30))) { EXPECT_GE(fd_, 0); }
  ~Client() { ::close(fd_); }

  void send(std::string_view bytes) { ASSERT_TRUE(write_all(fd_, bytes)); }
  // For peers that may already have closed.
  void try_send(std::string_view bytes) { (void)write_all(fd_, bytes); }
  // One line with its LF; the empty text at end of stream.
  std::string line() {
    std::string out;
    char c = 0;
    while (::recv(fd_, &c, 1, 0) == 1) {
      out += c;
      if (c == '\n') break;
    }
    return out;
  }
  bool closed_by_peer() {
    char c = 0;
    return ::recv(fd_, &c, 1, 0) == 0;
  }
  std::string exchange(std::string_view request) {
    send(std::string(request) + "\n");
    return line();
  }

 private:
  int fd_;
};

struct Service {
  TestWindow window = TestWindow::make();
  ControlService service;
  std::uint16_t port = 0;

  explicit Service(ControlTimings timings = {30s, 30s, 30s}) : service(kToken, window.proxy(), timings) {
    port = service.start(0).value();
  }
};

TEST(ControlService, AuthenticatesAndAnswersOneLinePerRequest) {
  Service s;
  Client client(s.port);
  client.send(kAuth + "\r\n");
  EXPECT_EQ(client.line(), "ok\n");
  std::thread window([&] { s.window.answer_next(ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}}); });
  EXPECT_EQ(client.exchange("observe" + US + "status"), "ok\n");
  window.join();

  // A second controller is turned away; the first carries on.
  Client second(s.port);
  second.send(kAuth + "\n");
  EXPECT_EQ(second.line(), refusal("another controller is active"));
  EXPECT_TRUE(second.closed_by_peer());
  EXPECT_EQ(client.exchange("observe" + US + "nonsense"), refusal("invalid request envelope"));
  EXPECT_EQ(client.exchange("observe" + US + "agentpoll" + US + "codex" + US + "0"),
            refusal("request is not allowed for this connection"));
  EXPECT_EQ(client.exchange("observe" + US + "status" + US + "resolved=1"), refusal("invalid request envelope"));
  // Not UTF-8: refused, and the connection stays.
  EXPECT_EQ(client.exchange("observe" + US + "client" + US + "\xff"), refusal("unrecognised request"));

  // A versioned outcome is written as a result envelope; a request ending in
  // several CRs reads like one ending in CR LF.
  const ProjectVersion version{base::Uuid::parse("0190a000-0000-7000-8000-00000000000a").value(),
                               domain::DocumentId::from_str("0190a000-0000-7000-8000-00000000000b").value(), 9};
  std::thread versioned([&] {
    auto request = s.window.next_request();
    EXPECT_EQ(request.envelope.request, Request::decode("undo").value());
    ASSERT_TRUE(request.claim->move(ClaimState::Posted, ClaimState::Claimed));
    ASSERT_TRUE(request.reply.send(ControlOutcome{ControlOutcome::Versioned{Reply{Reply::Ok{}}, version}}));
    request.claim->move(ClaimState::Claimed, ClaimState::Done);
  });
  client.send("mutate" + US + "0190a000-0000-7000-8000-00000000000a" + US +
              "0190A000-0000-7000-8000-00000000000B" + US + "9" + US + "undo\r\r\r\n");
  EXPECT_EQ(client.line(), "result" + US + "0190a000-0000-7000-8000-00000000000a" + US +
                               "0190a000-0000-7000-8000-00000000000b" + US + "9" + US + "ok\n");
  versioned.join();
}

TEST(ControlService, BadAuthLinesAreRefused) {
  Service s;
  std::string upper = kAuth;
  upper.back() = 'F';
  for (const std::string& line : {kAuth + US, "auth" + US + "2" + US + kToken, upper, std::string(300, 'a')}) {
    Client client(s.port);
    client.send(line + "\n");
    EXPECT_EQ(client.line(), refusal("authentication failed"));
    EXPECT_TRUE(client.closed_by_peer());
  }
}

TEST(ControlService, TheAuthLineHasOneDeadlineInAll) {
  Service s({30s, 30s, 300ms});
  Client silent(s.port);
  Client trickle(s.port);
  const auto start = std::chrono::steady_clock::now();
  // One byte every 100 ms keeps every single read short of the deadline.
  for (std::size_t i = 0; i < 6; ++i) {
    trickle.try_send(kAuth.substr(i, 1));
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(silent.line(), refusal("authentication failed"));
  EXPECT_EQ(trickle.line(), refusal("authentication failed"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST(ControlService, RequestLinesAreBoundedToOneMebibyte) {
  Service s;
  Client client(s.port);
  EXPECT_EQ(client.exchange(kAuth), "ok\n");
  std::string exact = "observe" + US + "client" + US;
  exact.resize(kRequestLineLimit, 'x');
  client.send(exact + "\r\n");
  EXPECT_EQ(client.line(), refusal("invalid request envelope")) << "read whole and forwarded";
  client.send(exact + "x\r\n");
  EXPECT_EQ(client.line(), refusal("request too large"));
  EXPECT_TRUE(client.closed_by_peer());
}

TEST(ControlService, OmnibarConnectionsSendOnlyAgentRequests) {
  Service s;
  Client omnibar(s.port);
  EXPECT_EQ(omnibar.exchange(kAuth + US + "omnibar"), "ok\n");
  // A controller may connect beside it.
  Client controller(s.port);
  EXPECT_EQ(controller.exchange(kAuth), "ok\n");

  EXPECT_EQ(omnibar.exchange("observe" + US + "status"), refusal("request is not allowed for this connection"));
  EXPECT_EQ(omnibar.exchange("observe" + US + "nonsense"), refusal("request is not allowed for this connection"));
  std::thread window([&] {
    auto request = s.window.next_request();
    EXPECT_EQ(request.envelope.request, (Request{Request::AgentPoll{"codex", true}}));
    EXPECT_EQ(request.socket, nullptr) << "a poll's answer is the connection's to write";
    ASSERT_TRUE(request.claim->move(ClaimState::Posted, ClaimState::Claimed));
    ASSERT_TRUE(request.reply.send(ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}}));
    request.claim->move(ClaimState::Claimed, ClaimState::Done);
  });
  EXPECT_EQ(omnibar.exchange("observe" + US + "agentpoll" + US + "codex" + US + "1" + US + "resolved=1"), "ok\n");
  window.join();

  // The prompt's resolved context reaches only a poll marked resolved.
  Reply::AgentPrompt prompt{7, "make it blue", "", std::nullopt, ResolvedAgentContext{true, true, {}, {}},
                            std::nullopt, std::nullopt};
  Reply::AgentPrompt bare = prompt;
  bare.resolved.reset();
  for (const bool resolved : {true, false}) {
    std::thread answering([&] {
      auto request = s.window.next_request();
      ASSERT_TRUE(request.claim->move(ClaimState::Posted, ClaimState::Claimed));
      ASSERT_TRUE(request.reply.send(ControlOutcome{ControlOutcome::Plain{Reply{prompt}}}));
      request.claim->move(ClaimState::Claimed, ClaimState::Done);
    });
    const std::string line = omnibar.exchange("observe" + US + "agentpoll" + US + "codex" + US + "0" +
                                              (resolved ? US + "resolved=1" : std::string()));
    answering.join();
    EXPECT_EQ(line, escape_line(Reply{resolved ? prompt : bare}.encode()) + "\n");
  }
}

TEST(ControlService, LeavingConnectionsTellTheWindow) {
  Service s;
  {
    Client controller(s.port);
    EXPECT_EQ(controller.exchange(kAuth), "ok\n");
  }
  auto left = s.window.events.recv_until(base::Receiver<UserEvent>::Clock::now() + 30s);
  ASSERT_TRUE(left);
  EXPECT_TRUE(std::holds_alternative<ControllerLeft>(*left));
  {
    Client omnibar(s.port);
    EXPECT_EQ(omnibar.exchange(kAuth + US + "omnibar"), "ok\n");
  }
  auto release = s.window.next_request();
  EXPECT_EQ(release.envelope.request, (Request{Request::AgentPoll{"codex", false}}));
  EXPECT_EQ(release.envelope.version, std::nullopt);
  EXPECT_FALSE(release.reply.receiver_alive());
  // The slot is free again: the guard clears it just after its leave
  // notice, so a client that comes at once may still find it taken.
  std::string answer;
  for (const auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(10ms)) {
    Client again(s.port);
    answer = again.exchange(kAuth);
    if (answer == "ok\n") break;
  }
  EXPECT_EQ(answer, "ok\n");
}

TEST(ControlService, AnUnfinishedRequestClosesTheConnection) {
  // The window takes the request at once; the first wait only has to outlast that.
  Service s({500ms, 50ms, 30s});
  Client client(s.port);
  EXPECT_EQ(client.exchange(kAuth), "ok\n");
  std::thread window([&] {
    auto request = s.window.next_request();
    ASSERT_TRUE(request.claim->move(ClaimState::Posted, ClaimState::Claimed));
    // Holds the reply channel until the waiter has given up.
    while (request.claim->state() != ClaimState::Abandoned) std::this_thread::sleep_for(1ms);
  });
  EXPECT_EQ(client.exchange("observe" + US + "status"), refusal(kUnknownOutcome));
  EXPECT_TRUE(client.closed_by_peer());
  window.join();
}

TEST(ControlService, TheWindowWritesAnEditsAnswerStraightToTheClient) {
  Service s;
  Client client(s.port);
  EXPECT_EQ(client.exchange(kAuth), "ok\n");
  const ProjectVersion version{base::Uuid::parse("0190a000-0000-7000-8000-00000000000a").value(),
                               domain::DocumentId::from_str("0190a000-0000-7000-8000-00000000000b").value(), 12};
  const std::string undo = *encode_control_request(Request::decode("undo").value(), version);
  for (int k = 0; k < 3; ++k) {
    const ControlOutcome outcome{ControlOutcome::Versioned{Reply::refused("answer " + std::to_string(k)), version}};
    std::promise<void> read;
    std::thread window([&] {
      auto request = s.window.next_request();
      ASSERT_NE(request.socket, nullptr);
      ASSERT_TRUE(request.claim->move(ClaimState::Posted, ClaimState::Claimed));
      ASSERT_TRUE(request.claim->move(ClaimState::Claimed, ClaimState::Done));
      request.socket->write_at_once(outcome);
      // The client has its answer while the connection still waits for it.
      read.get_future().wait();
      ASSERT_TRUE(request.reply.send(outcome));
    });
    client.send(undo + "\n");
    EXPECT_EQ(client.line(), outcome_line(outcome));
    read.set_value();
    window.join();
  }
  // `answer_claimed` takes the same road, and the connection writes nothing
  // more: the next answer is the next line. A read's answer is the
  // connection's to write.
  std::thread window([&] {
    for (const bool edit : {true, true, false}) {
      auto request = s.window.next_request();
      EXPECT_EQ(request.socket != nullptr, edit);
      ASSERT_TRUE(request.claim->move(ClaimState::Posted, ClaimState::Claimed));
      EXPECT_TRUE(answer_claimed(request, ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}}));
      EXPECT_EQ(request.claim->state(), ClaimState::Done);
    }
  });
  EXPECT_EQ(client.exchange(undo), "ok\n");
  EXPECT_EQ(client.exchange(undo), "ok\n");
  EXPECT_EQ(client.exchange("observe" + US + "status"), "ok\n");
  window.join();
}

// Over a socket pair with a small send buffer: what the window could not
// write at once the connection writes after it, and the line arrives whole.
TEST(ReplySocket, TheConnectionWritesWhatTheWindowLeft) {
  const ControlOutcome small{ControlOutcome::Plain{Reply{Reply::Ok{}}}};
  const ControlOutcome large{ControlOutcome::Final{Reply::refused(std::string(4 << 20, 'x'))}};
  struct Case {
    const char* what;
    const ControlOutcome& outcome;
    bool window_writes;
  };
  for (const Case& c : {Case{"small, by the window", small, true}, Case{"large, by the window", large, true},
                        Case{"small, by the connection", small, false}}) {
    SCOPED_TRACE(c.what);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const int buffer = 4096;
    ASSERT_EQ(::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer), 0);
    ReplySocket socket(pair[0]);
    if (c.window_writes) socket.write_at_once(c.outcome);
    std::string received;
    std::thread reader([&] {
      char chunk[65536];
      for (;;) {
        const ssize_t got = ::recv(pair[1], chunk, sizeof chunk, 0);
        if (got <= 0) break;
        received.append(chunk, static_cast<std::size_t>(got));
      }
    });
    EXPECT_TRUE(socket.finish(c.outcome));
    ::close(pair[0]);
    reader.join();
    ::close(pair[1]);
    EXPECT_TRUE(received == outcome_line(c.outcome)) << received.size() << " bytes";
  }

  // A client that has gone ends the connection, whoever wrote first.
  for (const bool window_writes : {true, false}) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]);
    ReplySocket socket(pair[0]);
    if (window_writes) socket.write_at_once(small);
    EXPECT_FALSE(socket.finish(small)) << window_writes;
    ::close(pair[0]);
  }
}

TEST(ControlService, StoppingEndsBlockedReads) {
  auto s = std::make_unique<Service>();
  Client client(s->port);
  EXPECT_EQ(client.exchange(kAuth), "ok\n");
  s->service.stop();
  EXPECT_TRUE(client.closed_by_peer());
}

TEST(ForwardRequestLine, AWindowThatNeverTakesTheRequestDropsItLater) {
  TestWindow window = TestWindow::make();
  const ControlOutcome outcome =
      forward_request_line("observe\x1fstatus", window.proxy(), {.claim_wait = 50ms, .claimed_wait = 30s});
  EXPECT_EQ(outcome, (ControlOutcome{ControlOutcome::Plain{Reply::refused(std::string(kNoAnswer))}}));
  auto late = window.next_request();
  EXPECT_FALSE(late.claim->move(ClaimState::Posted, ClaimState::Claimed)) << "withdrawn requests never run";
}

TEST(ForwardRequestLine, ATakenRequestWithoutAnAnswerHasAnUnknownOutcome) {
  const ControlOutcome unknown{ControlOutcome::Final{Reply::refused(std::string(kUnknownOutcome))}};
  TestWindow window = TestWindow::make();
  std::thread claims([&] {
    auto request = window.next_request();
    request.claim->move(ClaimState::Posted, ClaimState::Claimed);
    std::this_thread::sleep_for(200ms);
    // Too late: the waiter has given up and the reply is lost.
    EXPECT_FALSE(request.claim->move(ClaimState::Claimed, ClaimState::Done));
  });
  EXPECT_EQ(forward_request_line("observe\x1fstatus", window.proxy(), {.claim_wait = 20ms, .claimed_wait = 20ms}),
            unknown);
  claims.join();

  // Dropping a claimed request unanswered ends the wait at once.
  std::thread drops([&] {
    auto request = window.next_request();
    request.claim->move(ClaimState::Posted, ClaimState::Claimed);
  });
  EXPECT_EQ(forward_request_line("observe\x1fstatus", window.proxy(), {30s, 30s}), unknown);
  drops.join();

  // A window whose loop has ended.
  auto [gone_sender, gone_receiver] = base::channel<UserEvent>();
  { auto closed = std::move(gone_receiver); }
  EventLoopProxy ended([sender = gone_sender](UserEvent event) { return sender.send(std::move(event)); });
  EXPECT_EQ(forward_request_line("observe\x1fstatus", ended, {30s, 30s}),
            (ControlOutcome{ControlOutcome::Plain{Reply::refused(std::string(kNoAnswer))}}));
}

TEST(ForwardRequestLine, ARequestIsRunOnceAndAnsweredOrReportedUnansweredNeverBoth) {
  TestWindow window = TestWindow::make();
  std::atomic<bool> stop = false;
  std::atomic<int> ran = 0;
  std::thread racing([&] {
    std::mt19937 random(1);
    while (!stop) {
      auto event = window.events.recv_until(base::Receiver<UserEvent>::Clock::now() + 10ms);
      if (!event) continue;
      auto& request = std::get<ControlRequestEvent>(*event);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
      if (!request.claim->move(ClaimState::Posted, ClaimState::Claimed)) continue;
      ++ran;
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
      (void)request.reply.send(ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}});
      request.claim->move(ClaimState::Claimed, ClaimState::Done);
    }
  });
  int answered = 0, unanswered = 0, unknown = 0;
  for (int i = 0; i < 200; ++i) {
    const auto outcome = forward_request_line("observe\x1fstatus", window.proxy(), {1ms, 1ms});
    if (outcome == ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}}) {
      ++answered;
    } else if (outcome == ControlOutcome{ControlOutcome::Plain{Reply::refused(std::string(kNoAnswer))}}) {
      ++unanswered;
    } else {
      ++unknown;
    }
  }
  stop = true;
  racing.join();
  // Every request the window ran was answered or reported of unknown
  // outcome; none of those it ran was reported unanswered.
  EXPECT_EQ(ran, answered + unknown);
  EXPECT_EQ(answered + unanswered + unknown, 200);
}

// A window writing the answer itself marks its claim done first: a waiter
// that gives up meanwhile finds it done and waits for the outcome, so the
// client is answered once. (The claim itself is waited for as long as it
// takes: a busy machine may start the window's thread late.)
TEST(ForwardRequestLine, AWindowDoneBeforeItsOutcomeIsWaitedFor) {
  TestWindow window = TestWindow::make();
  std::thread answers([&] {
    auto request = window.next_request();
    ASSERT_TRUE(request.claim->move(ClaimState::Posted, ClaimState::Claimed));
    ASSERT_TRUE(request.claim->move(ClaimState::Claimed, ClaimState::Done));
    // Ten times the claimed wait: the waiter gives up before the answer.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(request.reply.send(ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}}));
  });
  EXPECT_EQ(forward_request_line("observe\x1fstatus", window.proxy(), {.claim_wait = 30s, .claimed_wait = 50ms}),
            (ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}}));
  answers.join();
}

// A reader that watches its socket before sleeping reads the same lines as
// one that sleeps at once: a line sent within the watch or long after it,
// the end of the stream, and under a deadline (the auth line's) the
// deadline alone bounds the read.
TEST(LineReader, AWatchChangesWhenALineIsSeenNotWhatIsRead) {
  struct Case {
    const char* name;
    std::chrono::nanoseconds watch;
    std::optional<std::chrono::milliseconds> deadline;
    std::chrono::milliseconds send_after;
    std::string sent;  // nothing sent: the peer closes instead
    LineOutcome expected;
  };
  const std::vector<Case> cases = {
      {"a line within the watch", 30s, std::nullopt, 5ms, "observe\x1fstatus\r\n", std::string("observe\x1fstatus")},
      {"a line after the watch", 1ms, std::nullopt, 100ms, "observe\x1fstatus\n", std::string("observe\x1fstatus")},
      {"the end within the watch", 30s, std::nullopt, 5ms, "", EndOfStream{}},
      {"two lines in one chunk", 30s, std::nullopt, 0ms, "a\nb\n", std::string("a")},
      {"a deadline passed", 30s, 50ms, 30s, "late\n", IoError{ETIMEDOUT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    LineReader reader(fds[0]);
    reader.set_watch(c.watch);
    if (c.deadline) reader.set_deadline(LineReader::Clock::now() + *c.deadline);
    std::promise<void> read;
    std::thread peer([&, done = read.get_future()] {
      if (done.wait_for(c.send_after) == std::future_status::ready) return;
      if (c.sent.empty()) {
        ::shutdown(fds[1], SHUT_WR);
      } else {
        (void)write_all(fds[1], c.sent);
      }
    });
    const auto start = LineReader::Clock::now();
    const LineOutcome got = reader.read_line_limited(kRequestLineLimit);
    const auto took = LineReader::Clock::now() - start;
    read.set_value();
    peer.join();
    if (const auto* error = std::get_if<IoError>(&c.expected)) {
      ASSERT_TRUE(std::holds_alternative<IoError>(got));
      EXPECT_EQ(std::get<IoError>(got).code, error->code);
      EXPECT_LT(took, 10s) << "the deadline, not the watch, ends the read";
    } else if (const auto* line = std::get_if<std::string>(&c.expected)) {
      ASSERT_TRUE(std::holds_alternative<std::string>(got));
      EXPECT_EQ(std::get<std::string>(got), *line);
    } else {
      EXPECT_TRUE(std::holds_alternative<EndOfStream>(got));
    }
    if (c.sent == "a\nb\n") {
      const LineOutcome second = reader.read_line_limited(kRequestLineLimit);
      ASSERT_TRUE(std::holds_alternative<std::string>(second));
      EXPECT_EQ(std::get<std::string>(second), "b");
    }
    ::close(fds[0]);
    ::close(fds[1]);
  }
}

// Watching for the window's answer before sleeping for it shortens no wait
// and lengthens none: an answer after the watch still comes through, and a
// watch longer than the wait ends with the wait.
TEST(ForwardRequestLine, AWatchForTheAnswerKeepsTheWaits) {
  TestWindow window = TestWindow::make();
  std::thread late([&] {
    auto request = window.next_request();
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(request.claim->move(ClaimState::Posted, ClaimState::Claimed));
    ASSERT_TRUE(request.reply.send(ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}}));
    request.claim->move(ClaimState::Claimed, ClaimState::Done);
  });
  EXPECT_EQ(forward_request_line("observe\x1fstatus", window.proxy(), {.claim_wait = 30s, .watch = 1ms}),
            (ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}}));
  late.join();

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(forward_request_line("observe\x1fstatus", window.proxy(),
                                 {.claim_wait = 20ms, .claimed_wait = 20ms, .watch = 60s}),
            (ControlOutcome{ControlOutcome::Plain{Reply::refused(std::string(kNoAnswer))}}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "the claim wait bounds the watch";
  auto untaken = window.next_request();
  EXPECT_FALSE(untaken.claim->move(ClaimState::Posted, ClaimState::Claimed)) << "withdrawn requests never run";
}

TEST(ControlService, KeepsTheRealWaits) {
  // The defaults: 1 s for the auth line, 10 s for the window to take a
  // request, 1 s more once taken.
  TestWindow window = TestWindow::make();
  ControlService service(kToken, window.proxy());
  const std::uint16_t port = service.start(0).value();
  Client silent(port);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(silent.line(), refusal("authentication failed"));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 10s);

  Client client(port);
  EXPECT_EQ(client.exchange(kAuth), "ok\n");
  std::thread answers([&] { window.answer_next(ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}}); });
  EXPECT_EQ(client.exchange("observe" + US + "status"), "ok\n");
  answers.join();
}

}  // namespace
}  // namespace florn::protocol::control
