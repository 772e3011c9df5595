/*
 * Runs both clients against a scripted server on a real loopback socket. Each server takes one
 * connection on its own thread, so a test creates one per request and compares the result with the
 * canned answer, or the recorded request with the expected bytes. The cases cover the request
 * text, the answers that are refused, the size limits, line breaks in header parts, a closed port
 * and a server that stays silent.
 */
#include "protocol/control/backend_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "protocol/control/line_io.hpp"
#include "protocol/testing/loopback.hpp"

namespace florn::protocol::control {
namespace FLORN_UNIT {

using namespace std::chrono_literals;

// Long enough that a slow machine does not turn an expected answer into a time-out.
const BackendTimeouts kGenerous{30s, 30s};

// A one-shot HTTP server on loopback: accepts one connection, records the
// request (head and Content-Length body), sends the scripted answer and
// closes.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::string answer, bool silent = false) {
    EXPECT_GE(fd_, 0);
    // Started in the constructor's body, when all members, including the `request_` it appends to,
    // have been built.
    thread_ = std::thread([this, answer = std::move(answer), silent] {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      char buffer[4096];
      // Reads the whole request before answering, because closing a socket with unread bytes can
      // reset the connection and cost the client its answer.
      for (;;) {
        const std::size_t blank = request_.find("\r\n\r\n");
        if (blank != std::string::npos) {
          const std::size_t length_at = request_.find("Content-Length: ");
          // 16 is the length of "Content-Length: ". This relies on both clients sending that
          // header in this spelling, even without a body; `stoul` stops at the carriage return.
          const std::size_t body_length = std::stoul(request_.substr(length_at + 16));
          if (request_.size() >= blank + 4 + body_length) break;
        }
        const long got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request_.append(buffer, static_cast<std::size_t>(got));
      }
      // In silent mode `recv` returns 0 once the client has given up and closed its end, which
      // lets the thread finish.
      if (silent) {
        // Holds the connection open without a word until the client leaves.
        while (::recv(client, buffer, sizeof buffer, 0) > 0) {
        }
      } else {
        (void)write_all(client, answer);
      }
      ::close(client);
    });
  }
  ~ScriptedServer() {
    ::shutdown(fd_, SHUT_RDWR);
    // If no client ever came, the thread is still waiting in `accept`; the shutdown before this
    // wakes it, so the join returns. The descriptor is closed after the join because the thread
    // uses it until then.
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }

  std::uint16_t port() const { return port_; }
  // The request as received; complete once the client has its answer.
  const std::string& request() {
    // Joining first makes it valid to read `request_`, which the server thread writes. Call this
    // after the client function has been called: with no connection, the thread would still be in
    // `accept` and the join would wait for it.
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  // `fd_` and `port_` are initialised from `socket_`, so it must stay declared before them.
  protocol::LoopbackListener socket_ = protocol::listen_loopback(1);
  int fd_ = socket_.fd;
  std::uint16_t port_ = socket_.port;
  std::thread thread_;
  std::string request_;
};

const std::string kToken = "secret-token";

TEST(BackendClient, SendsExactlyTheseBytes) {
  {
    ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_EQ(onboarding_request(server.port(), kToken, "/providers/2/key", "sk-1", kGenerous), "{}");
    EXPECT_EQ(server.request(),
              "POST /v1/onboarding/providers/2/key HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                  "\r\nAuthorization: Bearer secret-token\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n"
                  "Connection: close\r\n\r\nsk-1");
  }
  {
    // The lower-case name, the extra spaces and the plus sign must all be accepted: the value
    // reads as 3, the size of "abc".
    ScriptedServer server("HTTP/1.1 200 OK\r\ncontent-length:  +3 \r\n\r\nabc");
    EXPECT_EQ(onboarding_request(server.port(), kToken, "/state", std::nullopt, kGenerous), "abc");
    EXPECT_EQ(server.request(),
              "GET /v1/onboarding/state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                  "\r\nAuthorization: Bearer secret-token\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
                  "Connection: close\r\n\r\n");
  }
  {
    ScriptedServer server("HTTP/1.1 200 OK\r\n\r\n[1]");
    EXPECT_EQ(backend_request(server.port(), kToken, "GET", "/v1/agent/models", "", kGenerous), "[1]");
    EXPECT_EQ(server.request(), "GET /v1/agent/models HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                                    "\r\nAuthorization: Bearer secret-token\r\nContent-Length: 0\r\n"
                                    "Connection: close\r\n\r\n");
  }
  {
    // An empty reason phrase and no body: the result is an empty string, which is a success and
    // not nullopt.
    ScriptedServer server("HTTP/1.1 200 \r\n\r\n");
    EXPECT_EQ(backend_request(server.port(), kToken, "PUT", "/v1/agent/effort", R"({"effort":"high"})", kGenerous),
              "");
    EXPECT_EQ(server.request(), "PUT /v1/agent/effort HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                                    "\r\nAuthorization: Bearer secret-token\r\nContent-Type: application/json\r\n"
                                    "Content-Length: 17\r\nConnection: close\r\n\r\n{\"effort\":\"high\"}");
  }
}

TEST(BackendClient, RefusesEveryAnswerButAWellFormedStatus200) {
  // Each answer goes to both clients. The two flags differ where the status is fine but the length
  // is missing, unreadable or wrong, because the onboarding client alone insists on a matching
  // Content-Length.
  struct Case {
    std::string answer;
    bool onboarding_reads;
    bool general_reads;
  } cases[] = {
      {"HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n", false, false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", false, false},
      {"HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n", false, false},
      {"HTTP/1.1 200 OK\r\n\r\nabcd", false, true},
      {"HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nabcd", false, true},
      {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd", true, true},
      // The length is the first field of that name whose value is a number.
      {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH: \t+4 \r\n\r\nabcd", true, true},
      {"HTTP/1.1 200 OK\r\nContent-Length: four\r\nContent-Length: 4\r\n\r\nabcd", true, true},
      {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 9\r\n\r\nabcd", true, true},
      {"HTTP/1.1 200 OK\r\nContent-Length: 4x\r\n\r\nabcd", false, true},
      {"HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\nabcd", false, true},
      {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n", false, false},
      {"HTTP/1.1 200 OK\xff\r\n\r\n", false, false},
      {"abc", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    // Prints the answer with its control characters escaped, so a failing case can be recognised
    // in the output.
    SCOPED_TRACE(testing::PrintToString(c.answer));
    {
      ScriptedServer server(c.answer);
      EXPECT_EQ(onboarding_request(server.port(), kToken, "/state", std::nullopt, kGenerous).has_value(),
                c.onboarding_reads);
    }
    {
      ScriptedServer server(c.answer);
      EXPECT_EQ(backend_request(server.port(), kToken, "GET", "/v1/x", "", kGenerous).has_value(), c.general_reads);
    }
  }
}

TEST(BackendClient, ResponsesAreBounded) {
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  {
    // The 30 spare bytes make room for the Content-Length header. `head` has 19 bytes, so the body
    // has 65536 - 19 - 30 = 65487; the header adds 23, which brings the full answer to 65529,
    // within the limit.
    const std::string body(kOnboardingResponseLimit - head.size() - 30, 'x');
    const std::string fits = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // Padded to 65537 bytes, one over the limit.
    const std::string over = fits + std::string(kOnboardingResponseLimit + 1 - fits.size(), 'x');
    ScriptedServer ok_server(fits);
    EXPECT_TRUE(onboarding_request(ok_server.port(), kToken, "/state", std::nullopt, kGenerous));
    ScriptedServer over_server(over);
    EXPECT_FALSE(onboarding_request(over_server.port(), kToken, "/state", std::nullopt, kGenerous));
  }
  {
    // Exactly at the limit, head included, so the body that comes back is shorter than the limit
    // by the size of the head.
    const std::string at_limit = head + std::string(kBackendResponseLimit - head.size(), 'x');
    ScriptedServer ok_server(at_limit);
    EXPECT_EQ(backend_request(ok_server.port(), kToken, "GET", "/v1/x", "", kGenerous)->size(),
              kBackendResponseLimit - head.size());
    ScriptedServer over_server(at_limit + "x");
    EXPECT_FALSE(backend_request(over_server.port(), kToken, "GET", "/v1/x", "", kGenerous));
  }
}

TEST(BackendClient, RefusesLineBreaksInItsOwnWordsAndClosedPorts) {
  // A live server with an acceptable answer: if the line break in the path were let through, the
  // first request would succeed and the check would fail. Both calls are refused before they
  // connect.
  ScriptedServer server("HTTP/1.1 200 OK\r\n\r\n");
  EXPECT_FALSE(backend_request(server.port(), kToken, "GET", "/v1/x\r\nX-Injected: 1", "", kGenerous));
  EXPECT_FALSE(onboarding_request(server.port(), "a\nb", "/state", std::nullopt, kGenerous));
  // Nothing listens on a port just released.
  std::uint16_t closed = 0;
  {
    ScriptedServer gone("");
    // Read while the server still exists; its destructor closes the listener at the end of this
    // block.
    closed = gone.port();
  }
  EXPECT_FALSE(backend_request(closed, kToken, "GET", "/v1/x", "", kGenerous));
}

TEST(BackendClient, ASilentServerTimesOutAfterThreeSeconds) {
  ScriptedServer server("", true);
  const auto start = std::chrono::steady_clock::now();
  // No time-outs are passed, so the defaults of three seconds apply. The server accepts the
  // connection, so the wait is spent in the receive.
  EXPECT_FALSE(backend_request(server.port(), kToken, "GET", "/v1/x", ""));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound shows that the client really waited instead of failing at once, with some
  // slack for timers; the upper bound is loose to allow for a busy machine.
  EXPECT_GE(waited, 2500ms);
  EXPECT_LT(waited, 30s);
}

}  // namespace
}  // namespace florn::protocol::control
