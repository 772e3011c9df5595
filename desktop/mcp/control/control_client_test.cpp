#include "mcp/control/control_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "mcp/testing/stand_in_editor.hpp"
#include "protocol/control/envelope.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::mcp::control {
namespace FLORN_UNIT {

namespace fs = std::filesystem;
using testing::Folder;
using testing::read_line;
using testing::send_all;
using testing::StandIn;
// Parentheses matter here: braces would make a string of two characters instead of 64 copies of
// one hex digit.
const std::string kToken(64, 'a');

// Blocks until the coroutine made by `body` has finished, so the references captured on the way
// stay valid throughout. A static local of a template exists once for each T: calls with different
// result types run on different contexts. `exchange_now` connects inside its own body, which keeps
// the connect and the exchange on one context.
template <typename T>
T run(std::function<asio::awaitable<T>()> body) {
  // One context for the whole run: a client's socket outlives each call.
  static asio::io_context io;
  // A context that has run out of work stays stopped. Without the restart, the second `run` with
  // the same T would return at once and leave `out` empty.
  io.restart();
  std::optional<T> out;
  asio::co_spawn(io, [&]() -> asio::awaitable<void> { out.emplace(co_await body()); }, asio::detached);
  io.run();
  return std::move(*out);
}

using Done = std::expected<void, std::string>;
using Line = std::expected<std::string, std::string>;

// Checks the sign-in alone; its result carries no value, only success or the error text.
Done connect_now(ControlClient& client) {
  return run<Done>([&] { return client.connect(); });
}

// Connects when needed, then one exchange.
Line exchange_now(ControlClient& client, std::string line = "line") {
  // The text given as `what` comes back in the time-out message: "did not answer the request
  // within 100ms".
  return run<Line>([&]() -> asio::awaitable<Line> {
    auto connected = co_await client.connect();
    if (!connected) co_return std::unexpected(connected.error());
    co_return co_await client.round_trip(line, "answer the request");
  });
}

// Leaves `default_token_file` false, so `credential_path` returns this path as it is and never
// looks into the private temporary folder.
ControlConfig config_for(std::uint16_t port, const fs::path& token, int timeout_ms = 5000) {
  return ControlConfig{port, std::chrono::milliseconds(timeout_ms), token.string()};
}

// Answers "ok" to auth, then each request line with the next of `replies`
// (bytes sent as they stand, in one write).
StandIn::Serve scripted(std::vector<std::string> replies) {
  return [replies = std::move(replies)](int fd) {
    // The literal is split because a hex escape takes in every hex digit after it: "\x1f1" would
    // be read as one escape, not as a separator and a 1.
    if (read_line(fd).rfind("auth\x1f" "1\x1f", 0) != 0) return;
    send_all(fd, "ok\n");
    // A reply goes out only after a request line has come in, so the client never finds one
    // waiting early. The list starts from its first entry again on each new connection.
    for (const auto& reply : replies) {
      if (read_line(fd).empty()) return;
      send_all(fd, reply);
    }
    // Holds the connection open after the last reply. Returning at once would close it under a
    // client that may still be checked or used.
    read_line(fd);
  };
}

// Project and document are the same for each call, so two of these versions differ only by their
// revision.
protocol::ProjectVersion version(std::uint64_t revision) {
  return {base::Uuid::parse("0190a000-0000-7000-8000-00000000000a").value(),
          domain::DocumentId::from_str("0190a000-0000-7000-8000-00000000000b").value(), revision};
}

// Each refused file breaks one rule and keeps the others as far as it can, so a failure points at
// the rule that was lost.
TEST(ControlClient, AcceptsOnlyAPrivateRegularCredentialOf64LowerHexDigits) {
  Folder folder;
  const std::string invalid = "The Florn control credential is invalid. Restart Florn and this MCP server together.";
  const std::string missing =
      "Florn is not running. The Florn control credential is missing. Restart Florn and this MCP server together.";
  EXPECT_EQ(read_credential(folder.write("good", kToken + "\n").string()).value(), kToken);
  struct Case {
    std::string name;
    std::string content;
    mode_t mode = 0600;
  };
  // A good file has 65 bytes. "short" lacks the line feed, while "no-feed" has the right length
  // but an x in its place; "upper" also has the right length. "extra" starts with a complete valid
  // credential and goes on. "shared" has valid content and fails by its mode alone.
  const Case cases[] = {
      {"short", kToken},
      {"crlf", kToken + "\r\n"},
      {"upper", std::string(64, 'A') + "\n"},
      {"extra", kToken + "\nx\n"},
      {"no-feed", kToken + "x"},
      {"shared", kToken + "\n", 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_credential(folder.write(c.name, c.content, c.mode).string());
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), invalid);
  }
  fs::create_directory(folder.path / "dir");
  EXPECT_EQ(read_credential((folder.path / "dir").string()).error(), invalid);
  const auto fifo = folder.path / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(read_credential(fifo.string()).error(), invalid);  // and returns: no writer is waited for
  // The target is the file accepted at the top of the test, so the refusal comes from the link
  // itself. Only a path with nothing there gets the "missing" text.
  fs::create_symlink(folder.path / "good", folder.path / "link");
  EXPECT_EQ(read_credential((folder.path / "link").string()).error(), invalid);
  EXPECT_EQ(read_credential((folder.path / "absent").string()).error(), missing);
}

TEST(ControlClient, NamesThePortWhenNothingListens) {
  Folder folder;
  const auto token = folder.write("token", kToken + "\n");
  std::uint16_t port = 0;
  {
    StandIn closed([](int) {});
    port = closed.port();
  }
  ControlClient client(config_for(port, token));
  const auto outcome = connect_now(client);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), fmt::format("Florn is not running. Nothing is listening on 127.0.0.1:{}. Start Florn "
                                         "with FLORN_CONTROL_PORT={}.",
                                         port, port));
}

TEST(ControlClient, AuthenticatesWithTheTokenAndRefusesOtherAnswers) {
  Folder folder;
  const auto token = folder.write("token", kToken + "\n");
  std::string seen;
  // `seen` is stored before the "ok" is sent, so it is complete once the client has reported
  // success. The answer ends in CR LF here, while other tests end it in a bare line feed; both
  // must be accepted.
  StandIn ok([&](int fd) {
    seen = read_line(fd);
    send_all(fd, "ok\r\n");
  });
  ControlClient client(config_for(ok.port(), token));
  EXPECT_TRUE(connect_now(client).has_value());
  EXPECT_EQ(seen, "auth\x1f" "1\x1f" + kToken);
  EXPECT_TRUE(client.connected());

  // Only a refusal of the credential blames it; an editor that already has
  // a controller, or too many connections that have not signed in, says so.
  const std::string credential =
      "The editor refused the Florn control credential. Restart Florn and this MCP server together.";
  const std::string busy = "another MCP client is controlling this editor; try again when it disconnects";
  // The reason is matched as a whole: "another controller is active, twice" begins like a known
  // reason but gets the credential text, as does a "no" without a reason.
  const std::pair<std::string, std::string> refusals[] = {
      {"no\n", credential},
      {"no\x1f" "authentication failed\n", credential},
      {"no\x1f" "another controller is active\n", busy},
      {"no\x1f" "another controller is active, twice\n", credential},
      {"no\x1f" "the editor is busy with other connections; try again\n",
       "the editor is busy with other connections; try again in a moment"},
  };
  for (const auto& [answer, text] : refusals) {
    SCOPED_TRACE(answer);
    StandIn refusing([&answer](int fd) {
      read_line(fd);
      send_all(fd, answer);
    });
    ControlClient refused(config_for(refusing.port(), token));
    EXPECT_EQ(connect_now(refused).error(), text);
    EXPECT_FALSE(refused.connected());
  }

  // Crowded out once, it tries once more, and only once.
  for (const int crowded : {1, 2}) {
    SCOPED_TRACE(crowded);
    std::atomic<int> greetings = 0;
    StandIn crowding([&](int fd) {
      read_line(fd);
      // With `crowded` 1 the first greeting is refused (1 <= 1) and the second accepted (2 > 1).
      // With 2 both are refused, and a third would get "ok", so a client that tried too often
      // would show up as a success.
      send_all(fd, ++greetings <= crowded ? "no\x1f" "the editor is busy with other connections; try again\n" : "ok\n");
    });
    ControlClient crowded_out(config_for(crowding.port(), token));
    const auto outcome = connect_now(crowded_out);
    if (crowded == 1) {
      EXPECT_TRUE(outcome.has_value()) << outcome.error();
      EXPECT_TRUE(crowded_out.connected());
    } else {
      EXPECT_EQ(outcome.error(), "the editor is busy with other connections; try again in a moment");
    }
    EXPECT_EQ(greetings, 2);
  }

  // Takes the auth line and returns without an answer, so the client meets the end of the stream
  // where the reply should be.
  StandIn closing([](int fd) { read_line(fd); });
  ControlClient closed(config_for(closing.port(), token));
  EXPECT_EQ(connect_now(closed).error(),
            fmt::format("The editor at 127.0.0.1:{} closed the control connection.", closing.port()));
}

TEST(ControlClient, ReadsExactlyOneReplyLine) {
  Folder folder;
  const auto token = folder.write("token", kToken + "\n");
  const std::string limit(ControlClient::kReplyLimit, 'r');
  struct Case {
    std::string sent;
    std::expected<std::string, std::string> expected;
  };
  // The limit counts the reply without its line ending: 1048576 bytes and a line feed pass, one
  // byte more fails. Only one CR is taken off with the line feed, so "two\r\r\n" keeps the other.
  // The byte 0xff occurs nowhere in valid UTF-8.
  const std::vector<Case> cases = {
      {"one\r\n", "one"},
      {"two\r\r\n", "two\r"},
      {limit + "\n", limit},
      {limit + "r\n", std::unexpected("sent a reply larger than 1048576 bytes.")},
      {"a\nb\n", std::unexpected("sent more than one reply.")},
      {"\xff\n", std::unexpected("The editor sent invalid UTF-8.")},
  };
  for (const auto& c : cases) {
    // Cut to eight bytes to keep the rows of a megabyte out of the failure output.
    SCOPED_TRACE(c.sent.substr(0, 8));
    StandIn editor(scripted({c.sent}));
    ControlClient client(config_for(editor.port(), token));
    const auto reply = exchange_now(client);
    if (c.expected) {
      EXPECT_EQ(reply, c.expected);
      continue;
    }
    ASSERT_FALSE(reply.has_value());
    EXPECT_TRUE(reply.error().ends_with(c.expected.error())) << reply.error();
    EXPECT_FALSE(client.connected());
  }
}

TEST(ControlClient, JoinsAReplySplitOverReads) {
  Folder folder;
  const auto token = folder.write("token", kToken + "\n");
  StandIn editor([](int fd) {
    read_line(fd);
    send_all(fd, "ok\n");
    read_line(fd);
    send_all(fd, "first ");
    // The pause makes it likely that the two parts arrive in separate reads. The line feed comes
    // only with the second, so the client must keep the first part until then.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    send_all(fd, "second\n");
    read_line(fd);
  });
  ControlClient client(config_for(editor.port(), token));
  const auto reply = exchange_now(client);
  EXPECT_EQ(reply, "first second");
}

TEST(ControlClient, TimesOutEachExchangeAndClosesTheConnection) {
  Folder folder;
  const auto token = folder.write("token", kToken + "\n");
  // The second read waits for the client to give up; returning after the first would produce the
  // "closed the control connection" error instead of a time-out.
  StandIn silent([](int fd) { read_line(fd); read_line(fd); });
  ControlClient client(config_for(silent.port(), token, 100));
  EXPECT_EQ(connect_now(client).error(),
            fmt::format("The editor at 127.0.0.1:{} did not authenticate within 100ms.", silent.port()));
  EXPECT_FALSE(client.connected());

  StandIn answers_auth_only([](int fd) {
    read_line(fd);
    send_all(fd, "ok\n");
    read_line(fd);
    read_line(fd);  // until the client closes
  });
  ControlClient waiting(config_for(answers_auth_only.port(), token, 100));
  const auto reply = exchange_now(waiting);
  EXPECT_EQ(reply.error(),
            fmt::format("The editor at 127.0.0.1:{} did not answer the request within 100ms.", answers_auth_only.port()));
  EXPECT_FALSE(waiting.connected());
  // `round_trip` does not connect by itself: on a dropped connection it fails at once, with a text
  // that does not use `what`.
  const auto closed = run<Line>([&] { return waiting.round_trip("x", "answer the request"); });
  EXPECT_EQ(closed.error(), "The editor connection was closed.");
}

TEST(ControlClient, RequestKeepsTheReportedVersionButNotForTheClientRequest) {
  Folder folder;
  const auto token = folder.write("token", kToken + "\n");
  // Builds a reply line as the editor sends it: result and version encoded together, escaped, then
  // the line feed that ends it.
  const auto line = [](const protocol::ProjectVersion& v, const protocol::Reply& reply) {
    return protocol::escape_line(protocol::encode_control_result(v, reply)) + "\n";
  };
  StandIn editor(scripted({
      line(version(3), protocol::Reply{protocol::Reply::Ok{}}),
      line(version(5), protocol::Reply::refused("stale")),
      line(version(9), protocol::Reply{protocol::Reply::Ok{}}),
      "not a reply\n",
      protocol::escape_line(protocol::Reply::refused("plain refusal").encode()) + "\n",
  }));
  ControlClient client(config_for(editor.port(), token));
  using Outcome = std::expected<VersionedReply, std::string>;
  const protocol::Request observe{protocol::ReadRequest{}};
  const protocol::Request identify{protocol::Request::Client{"agent"}};
  const auto call = [&](const protocol::Request& request) {
    return run<Outcome>([&]() -> asio::awaitable<Outcome> {
      auto connected = co_await client.connect();
      if (!connected) co_return std::unexpected(connected.error());
      co_return co_await client.request(request);
    });
  };
  const auto mutation = protocol::Request{protocol::Request::CommentResolve{}};
  // Fails before anything is sent. Had a line gone out, it would have used up the version(3) reply
  // and shifted each expectation below by one.
  EXPECT_EQ(call(mutation).error(), "The editor version was not observed before a mutation.");
  ASSERT_TRUE(call(observe).has_value());
  EXPECT_EQ(client.version(), version(3));
  // The refusal carries a version too, and the client takes it over although the request failed.
  EXPECT_EQ(call(observe).error(), "The editor refused: stale");
  EXPECT_EQ(client.version(), version(5));
  // The caller sees version 9 in the result, while the client itself stays at 5.
  const auto identified = call(identify);
  ASSERT_TRUE(identified.has_value());
  EXPECT_EQ(identified->version, version(9));
  EXPECT_EQ(client.version(), version(5));
  // The connection survives an unreadable reply. The next call gets the fifth reply, whereas a new
  // connection would have started the list again with the version(3) success. That fifth reply is
  // a refusal without a version, and its text is still reported.
  EXPECT_EQ(call(observe).error(), "Invalid Florn control reply.");
  EXPECT_EQ(call(observe).error(), "The editor refused: plain refusal");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::control
