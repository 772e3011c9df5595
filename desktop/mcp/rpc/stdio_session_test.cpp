/*
 * Runs whole sessions of serve_stdio over real descriptors and checks the bytes that come out, the
 * returned result and, in one test, the time taken. Apart from the version check at the end, the
 * tests go through serve, which lays down all the input first, lets the session run until it
 * returns and then collects the output. Since the end of input follows right behind the last
 * request, the handler and the drain time decide which answers still get out.
 */
#include "mcp/rpc/stdio_session.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <asio/experimental/as_tuple.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace florn::mcp::rpc {
namespace FLORN_UNIT {

struct Served {
  std::expected<void, std::string> result;
  std::string out;
  std::chrono::steady_clock::duration took;
};

// Reads to end of file, which a pipe reports only once its write ends are all closed; a read error
// also ends the loop and leaves what came before it.
std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, got);
  return out;
}

// A closing line break adds no empty line and a last line without one still counts, so "b\na\n"
// and "b\na" both give a, b.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Where the session's input comes from: a pipe (read on the session's own
// context) or a file (read by a thread of its own).
enum class Input { pipe, file };

// Serves `input` with `handler`; the output pipe is read after, or, for an
// output larger than the pipe holds, meanwhile by a reader that starts late.
Served serve(const std::string& input, MethodHandler handler, SessionLimits limits = {}, Input from = Input::pipe,
             bool read_meanwhile = false) {
  int in[2] = {-1, -1};
  int out[2];
  if (from == Input::pipe) {
    EXPECT_EQ(::pipe(in), 0);
    // Nothing reads this pipe yet, so the input must fit in its buffer (64 KiB by default on
    // Linux); a longer one would block here. Closing the write end next is what gives the session
    // its end of input.
    EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(in[1]);
  } else {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(input.data(), 1, input.size(), file), input.size());
    EXPECT_EQ(std::fflush(file), 0);
    // The duplicate keeps the unnamed temporary file open past fclose. It shares the file offset,
    // which the write left at the end, hence the seek back to 0 below.
    in[0] = ::dup(::fileno(file));
    std::fclose(file);
    EXPECT_EQ(::lseek(in[0], 0, SEEK_SET), 0);
  }
  EXPECT_EQ(::pipe(out), 0);
  std::future<std::string> meanwhile;
  if (read_meanwhile) {
    // The late start lets the pipe fill up first, so the session meets an output that takes no
    // more for a while.
    meanwhile = std::async(std::launch::async, [fd = out[0]] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return read_all(fd);
    });
  }
  const auto start = std::chrono::steady_clock::now();
  Served served{serve_stdio(in[0], out[1], std::move(handler), limits), {}, {}};
  served.took = std::chrono::steady_clock::now() - start;
  ::close(out[1]);
  // The write end had to be closed before this: either way of reading waits for end of file and
  // would otherwise never return.
  served.out = read_meanwhile ? meanwhile.get() : read_all(out[0]);
  ::close(out[0]);
  ::close(in[0]);
  return served;
}

// tools/call waits until cancelled; tools/list answers at once.
asio::awaitable<MethodResult> waiting_handler(std::string method, json::Value, RequestContext) {
  if (method == "tools/list") co_return json::Value::object({{"tools", json::Value::array({})}});
  // as_tuple hands a cancellation back as an error code instead of an exception, so even a
  // cancelled call runs on and returns "late". The session has to drop that answer itself.
  asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::hours(1));
  (void)co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
  co_return json::Value::string("late");
}

const std::string kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})" "\n"
    R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n";

// The call with id 5 would wait an hour, yet the ping sent after it is answered. Comparing the
// whole output also shows that neither notification gets an answer. The bound of 4 s lies below
// the default drain of 5 s, so a session that sat out the drain would fail it.
TEST(StdioSession, ACancelledCallIsNeverAnsweredAndPingGoesOnMeanwhile) {
  const auto served = serve(kInitialize +
                                R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"x"}})" "\n"
                                R"({"jsonrpc":"2.0","id":6,"method":"ping"})" "\n"
                                R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":5}})" "\n"
                                R"({"jsonrpc":"2.0","id":7,"method":"tools/list","params":{"cursor":"x"}})" "\n",
                            waiting_handler);
  ASSERT_TRUE(served.result.has_value()) << served.result.error();
  EXPECT_EQ(served.out,
            R"({"jsonrpc":"2.0","id":0,"result":{"capabilities":{"tools":{}},"protocolVersion":"2025-11-25","serverInfo":{"name":"florn","version":"0.1.0"}}})" "\n"
            R"({"jsonrpc":"2.0","id":6,"result":{}})" "\n"
            R"({"jsonrpc":"2.0","id":7,"result":{"tools":[]}})" "\n");
  // No drain wait: the cancelled call ended at once.
  EXPECT_LT(served.took, std::chrono::seconds(4));
}

TEST(StdioSession, GivesUpOnCallsStillRunningAfterTheDrainTime) {
  // The handler waits an hour and the drain allows 50 ms. Giving up on the call is still a success
  // of the session; only the answer to id 5 is absent.
  const auto served = serve(kInitialize + R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{}})" "\n",
                            waiting_handler, {.max_line = 1024, .drain = std::chrono::milliseconds(50)});
  ASSERT_TRUE(served.result.has_value());
  EXPECT_EQ(served.out.find("\"id\":5"), std::string::npos);
}

TEST(StdioSession, DiscardsAnOverLongLineAndServesOn) {
  // The second line has 2001 bytes against a limit of 1024. Its id is never read, so the parse
  // error carries a null id, and the line break ends the discarding so that the ping is read
  // afresh.
  const auto served = serve(kInitialize + std::string(2000, ' ') + "x\n" + R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n",
                            waiting_handler, {.max_line = 1024});
  ASSERT_TRUE(served.result.has_value());
  EXPECT_NE(served.out.find(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,)"), std::string::npos) << served.out;
  EXPECT_TRUE(served.out.ends_with(R"({"jsonrpc":"2.0","id":1,"result":{}})" "\n")) << served.out;
}

// Before initialize only ping is served; any other request is answered
// with an error naming what was expected, and the session ends.
TEST(StdioSession, OnlyPingIsServedBeforeInitialize) {
  const auto served = serve(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n"
                            R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" "\n"
                            R"({"jsonrpc":"2.0","id":3,"method":"ping"})" "\n",
                            waiting_handler);
  // The returned text is the tail of the message sent to the client, after "Invalid Request: ".
  // The exact output below also shows that the ping with id 3, already waiting in the pipe, goes
  // unanswered.
  ASSERT_FALSE(served.result.has_value());
  EXPECT_EQ(served.result.error(), "expected an initialize request, got tools/list");
  EXPECT_EQ(served.out, R"({"jsonrpc":"2.0","id":1,"result":{}})" "\n"
                        R"({"jsonrpc":"2.0","id":2,"error":{"code":-32600,"message":"Invalid Request: expected an )"
                        R"(initialize request, got tools/list"}})" "\n");
}

// Members written beforehand join the value's own in name order, also
// beside the "resultType" of the latest revision.
TEST(StdioSession, WrittenMembersJoinTheAnswerInNameOrder) {
  const auto handler = [](std::string, json::Value, RequestContext) -> asio::awaitable<MethodResult> {
    MethodAnswer answer(json::Value::object({{"b", json::Value::boolean(true)}, {"z", json::Value::null()}}));
    // Added out of order on purpose of the check: "tools" and "a" must be merged with the value's
    // "b" and "z" into a, b, tools, z.
    answer.written.emplace_back("tools", R"([{"name":"x"}])");
    answer.written.emplace_back("a", "1");
    co_return answer;
  };
  const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})" "\n";
  auto served = serve(kInitialize + call, handler);
  ASSERT_TRUE(served.result.has_value());
  EXPECT_TRUE(served.out.ends_with(R"({"jsonrpc":"2.0","id":1,"result":{"a":1,"b":true,"tools":[{"name":"x"}],"z":null}})" "\n"))
      << served.out;
  // Under this revision the session adds a member of its own, which sorts between "b" and "tools".
  // No initialized notification is sent here, and the request is served all the same.
  served = serve(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2026-07-28"}})" "\n" + call,
                 handler);
  ASSERT_TRUE(served.result.has_value());
  EXPECT_TRUE(served.out.ends_with(
      R"({"jsonrpc":"2.0","id":1,"result":{"a":1,"b":true,"resultType":"complete","tools":[{"name":"x"}],"z":null}})" "\n"))
      << served.out;
}

// What the server does not offer is named by its method alone.
TEST(StdioSession, AnUnofferedMethodIsNotFoundUnderItsOwnName) {
  // waiting_handler would hold any of these methods for an hour, so getting an answer shows that
  // the session refuses them without asking the handler.
  for (const std::string method : {"completion/complete", "logging/setLevel", "no/such method"}) {
    SCOPED_TRACE(method);
    const auto served = serve(kInitialize + R"({"jsonrpc":"2.0","id":3,"method":")" + method + R"("})" "\n",
                              waiting_handler);
    ASSERT_TRUE(served.result.has_value()) << served.result.error();
    EXPECT_TRUE(served.out.ends_with(R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":")" + method +
                                     R"("}})" "\n"))
        << served.out;
  }
}

// The same answers whichever thread reads the input, and an answer the
// output pipe cannot take at once still arrives whole, never cut by the
// next (a call's task and a ping answer in the order they finish).
TEST(StdioSession, AnswersInOrderFromAPipeOrAFileAndWhateverTheOutputTakesAtOnce) {
  const std::string big(300000, 'x');
  const auto handler = [&](std::string, json::Value, RequestContext) -> asio::awaitable<MethodResult> {
    co_return json::Value::object({{"text", json::Value::string(big)}});
  };
  // The last request has no line break: the end of input must complete it just as well.
  const std::string calls = R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n"
                            R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" "\n"
                            R"({"jsonrpc":"2.0","id":3,"method":"ping"})";
  const std::string expected =
      R"({"jsonrpc":"2.0","id":0,"result":{"capabilities":{"tools":{}},"protocolVersion":"2025-11-25","serverInfo":{"name":"florn","version":"0.1.0"}}})" "\n"
      R"({"jsonrpc":"2.0","id":1,"result":{}})" "\n"
      R"({"jsonrpc":"2.0","id":2,"result":{"text":")" + big + R"("}})" "\n"
      R"({"jsonrpc":"2.0","id":3,"result":{}})" "\n";
  for (const Input from : {Input::pipe, Input::file}) {
    SCOPED_TRACE(from == Input::pipe ? "pipe" : "file");
    const auto served = serve(kInitialize + calls, handler, {}, from, true);
    ASSERT_TRUE(served.result.has_value()) << served.result.error();
    EXPECT_EQ(served.out.size(), expected.size());
    // Lines are compared sorted because the big answer and the last ping may finish in either
    // order; an answer cut by another would still differ. EXPECT_TRUE keeps the 300000-character
    // text out of a failure message.
    EXPECT_TRUE(sorted_lines(served.out) == sorted_lines(expected));
  }
}

TEST(StdioSession, NegotiatesKnownRevisionsOnly) {
  EXPECT_EQ(negotiate_version("2025-06-18"), "2025-06-18");
  // An unknown revision is no error: it is answered with 2026-07-28, not with the nearest older
  // one the server knows.
  EXPECT_EQ(negotiate_version("2024-10-07"), "2026-07-28");
  EXPECT_EQ(negotiate_version(""), "2026-07-28");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::rpc
