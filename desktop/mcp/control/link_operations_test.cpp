#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <functional>
#include <mutex>

#include "mcp/control/control_client.hpp"
#include "mcp/testing/recording_link.hpp"
#include "mcp/testing/stand_in_editor.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::mcp::control {
namespace FLORN_UNIT {

using testing::Folder;
using testing::read_line;
using testing::RecordingLink;
using testing::send_all;
using testing::StandIn;
using Answer = std::expected<VersionedReply, std::string>;
using Done = std::expected<void, std::string>;
const std::string kToken(64, 'a');

template <typename T>
T run(std::function<asio::awaitable<T>()> body) {
  // The context is shared by the calls with the same T. A finished run leaves it stopped, and
  // without restart the next io.run would return at once with `out` still empty.
  static asio::io_context io;
  io.restart();
  std::optional<T> out;
  asio::co_spawn(io, [&]() -> asio::awaitable<void> { out.emplace(co_await body()); }, asio::detached);
  io.run();
  return std::move(*out);
}

// The two ids are fixed, so versions made here differ in nothing but the revision.
protocol::ProjectVersion version(std::uint64_t revision) {
  return {base::Uuid::parse("0190a000-0000-7000-8000-00000000000a").value(),
          domain::DocumentId::from_str("0190a000-0000-7000-8000-00000000000b").value(), revision};
}

// The line break goes on after escaping, as it ends the line and is not part of the reply.
std::string result_line(std::uint64_t revision, const protocol::Reply& reply) {
  return protocol::escape_line(protocol::encode_control_result(version(revision), reply)) + "\n";
}

const protocol::Request kStatus{protocol::ReadRequest{protocol::ReadRequest::Status{}}};
const protocol::Request kResolve{protocol::Request::CommentResolve{}};
const protocol::Reply kOk{protocol::Reply::Ok{}};
const protocol::Reply kProject{protocol::Reply::Project{}};

// Records every line after the auth line, per connection, and answers from
// `replies` in order.
struct Script {
  // Guards the members below while `serve` records and answers; it is not held during socket reads
  // and writes.
  std::mutex mutex;
  std::vector<std::string> replies;
  // Runs on across connections, so a client that connects again gets the next reply, not the
  // first.
  std::size_t next = 0;
  int auths = 0;
  std::vector<std::string> lines;
};

StandIn::Serve serve(Script& script) {
  return [&script](int fd) {
    if (read_line(fd).rfind("auth\x1f", 0) != 0) return;
    {
      std::lock_guard lock(script.mutex);
      ++script.auths;
    }
    send_all(fd, "ok\n");
    for (;;) {
      std::string line = read_line(fd);
      // An empty line is taken as the end of the connection.
      if (line.empty()) return;
      std::string reply;
      {
        std::lock_guard lock(script.mutex);
        script.lines.push_back(protocol::unescape_line(line));
        // The line is recorded before this test, so a request beyond the last reply still shows up
        // in `lines`; serving of that connection then ends.
        if (script.next >= script.replies.size()) return;
        reply = script.replies[script.next++];
      }
      send_all(fd, reply);
    }
  };
}

ControlClient port_client(Folder& folder, std::uint16_t port) {
  const auto token = folder.write("token", kToken + "\n");
  return ControlClient(ControlConfig{port, std::chrono::milliseconds(5000), token.string()});
}

TEST(EditorLinkOperations, LinkSendsMutationsWithTheVersionAndLearnsItFirst) {
  auto link = std::make_shared<RecordingLink>();
  ControlClient client(ControlConfig{0, std::chrono::milliseconds(15000), ""}, link);

  // With a link, an encoded line is refused before anything reaches it, hence the empty `sent`.
  const Answer refused_line = run<Answer>([&] { return client.mutate("rename\x1fH\x1f"); });
  EXPECT_EQ(refused_line.error(), "The editor refused: invalid request envelope");
  EXPECT_TRUE(link->sent.empty());

  // The first answer serves the ProjectInfo query, the second the mutation: the query goes without
  // a version, the mutation with 4, and 5 is held afterwards.
  link->answers.push_back(VersionedReply{kProject, version(4)});
  link->answers.push_back(VersionedReply{kOk, version(5)});
  const Answer done = run<Answer>([&] { return client.observe(kResolve); });
  ASSERT_TRUE(done.has_value()) << done.error();
  EXPECT_EQ(done->version, version(5));
  ASSERT_EQ(link->sent.size(), 2U);
  EXPECT_EQ(link->sent[0].request, (protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}}));
  EXPECT_FALSE(link->sent[0].version.has_value());
  EXPECT_EQ(link->sent[1].version, version(4));
  EXPECT_EQ(client.version(), version(5));

  // A refusal still carries the version and replaces the one held.
  link->answers.push_back(VersionedReply{protocol::Reply::refused("stale"), version(9)});
  const Answer refused = run<Answer>([&] { return client.observe(kResolve); });
  EXPECT_EQ(refused.error(), "The editor refused: stale");
  EXPECT_EQ(client.version(), version(9));
  // Sent with 5, the version held before the refusal brought 9.
  EXPECT_EQ(link->sent.back().version, version(5));

  // A stale version says why and what to do: the version the refusal
  // carried is the current one, which a read gives too.
  link->answers.push_back(VersionedReply{protocol::Reply::refused("stale project version"), version(11)});
  const Answer stale = run<Answer>([&] { return client.observe(kResolve); });
  EXPECT_EQ(stale.error(),
            "The editor refused: stale project version: the document was changed in the window (or by another "
            "client) since it was last read; read the state again for the current version and send the request "
            "once more");
  EXPECT_EQ(client.version(), version(11));

  // Known version: no query; project_context sends nothing.
  const std::size_t before = link->sent.size();
  // The held version is looked at before a query is built, so asking for the roots makes no
  // difference.
  EXPECT_TRUE(run<Done>([&] { return client.project_context(true); }).has_value());
  EXPECT_EQ(link->sent.size(), before);
}

TEST(EditorLinkOperations, LinkObservesWithoutAVersionAndUsesRootsWhenAsked) {
  auto link = std::make_shared<RecordingLink>();
  ControlClient client(ControlConfig{0, std::chrono::milliseconds(15000), ""}, link);
  link->answers.push_back(VersionedReply{kOk, version(2)});
  ASSERT_TRUE(run<Answer>([&] { return client.observe(kStatus); }).has_value());
  ASSERT_EQ(link->sent.size(), 1U);
  // A read does not cause a version query, so it is the one request sent and goes without a
  // version.
  EXPECT_FALSE(link->sent[0].version.has_value());
  EXPECT_EQ(client.version(), version(2));

  auto fresh = std::make_shared<RecordingLink>();
  ControlClient second(ControlConfig{0, std::chrono::milliseconds(15000), ""}, fresh);
  // An error from the link is passed on word for word, without the refusal prefix.
  fresh->answers.push_back(std::unexpected(std::string("the editor is closing")));
  EXPECT_EQ(run<Done>([&] { return second.project_context(true); }).error(), "the editor is closing");
  EXPECT_EQ(fresh->sent[0].request, (protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Roots{}}}));
}

TEST(EditorLinkOperations, PortObserveKeepsTheConnectionAfterARefusalOnly) {
  Folder folder;
  Script script;
  script.replies = {result_line(1, protocol::Reply::refused("no scene")), result_line(2, kOk)};
  StandIn editor(serve(script));
  ControlClient client = port_client(folder, editor.port());
  EXPECT_EQ(run<Answer>([&] { return client.observe(kStatus); }).error(), "The editor refused: no scene");
  EXPECT_TRUE(client.connected());
  EXPECT_EQ(client.version(), version(1));
  ASSERT_TRUE(run<Answer>([&] { return client.observe(kStatus); }).has_value());
  // One auth line for two observes shows that the refusal left the connection open.
  EXPECT_EQ(script.auths, 1);
}

TEST(EditorLinkOperations, PortProjectContextNeedsTheRightReplyKind) {
  Folder folder;
  Script script;
  // Ok is a valid versioned reply but not the Project kind that the ProjectInfo query needs.
  script.replies = {result_line(1, kOk)};
  StandIn editor(serve(script));
  ControlClient client = port_client(folder, editor.port());
  EXPECT_EQ(run<Done>([&] { return client.project_context(false); }).error(),
            "The editor did not report its project context before a mutation.");
  EXPECT_FALSE(client.connected());
  ASSERT_EQ(script.lines.size(), 1U);
  EXPECT_EQ(script.lines[0], "observe\x1fproject");
}

TEST(EditorLinkOperations, PortOpenAndNewAskForTheRoots) {
  Folder folder;
  Script script;
  script.replies = {result_line(1, protocol::Reply{protocol::Reply::ProjectRoots{}}), result_line(2, kOk)};
  StandIn editor(serve(script));
  ControlClient client = port_client(folder, editor.port());
  // New is a mutation and no version is held, so the roots query goes first and takes the first
  // reply.
  const protocol::Request create{protocol::Project{protocol::Project::New{true, "Plan"}}};
  ASSERT_TRUE(run<Answer>([&] { return client.observe(create); }).has_value());
  ASSERT_EQ(script.lines.size(), 2U);
  EXPECT_EQ(script.lines[0], "observe\x1froots");
  EXPECT_TRUE(script.lines[1].starts_with("mutate\x1f"));
  // The literal is split because a hex escape takes in every hex digit that follows, so the
  // separator and the 1 written together would be read as one escape.
  EXPECT_TRUE(script.lines[1].ends_with("\x1fnew\x1f" "1\x1fPlan")) << script.lines[1];
}

TEST(EditorLinkOperations, PortMutateReadsOnlyVersionedResultsAndDropsOnFailure) {
  struct Case {
    std::string name;
    std::string reply;
    std::string error;
  };
  const Case cases[] = {
      {"bare refusal", "no\x1fx\n", "not a versioned result: \"no\\u001fx\""},
      {"broken result", "result\x1fnot-a-uuid\n", "Invalid Florn control reply."},
      {"refused", result_line(3, protocol::Reply::refused("locked")), "The editor refused: locked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    Script script;
    // The first reply answers the version query, which puts revision 1 into the envelope; the
    // second is the case under test.
    script.replies = {result_line(1, kProject), c.reply};
    StandIn editor(serve(script));
    ControlClient client = port_client(folder, editor.port());
    EXPECT_EQ(run<Answer>([&] { return client.mutate("rename\x1fH\x1fx"); }).error(), c.error);
    // Holds for the `refused` case too: mutate drops the connection where observe would keep it.
    EXPECT_FALSE(client.connected());
    ASSERT_EQ(script.lines.size(), 2U);
    EXPECT_EQ(script.lines[0], "observe\x1fproject");
    EXPECT_EQ(script.lines[1], "mutate\x1f" "0190a000-0000-7000-8000-00000000000a\x1f"
                               "0190a000-0000-7000-8000-00000000000b\x1f" "1\x1frename\x1fH\x1fx");
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::control
