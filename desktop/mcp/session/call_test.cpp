#include "mcp/session/call.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <atomic>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include "base/json/writer.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/testing/json_text.hpp"
#include "mcp/testing/recording_link.hpp"
#include "mcp/testing/stand_in_editor.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::mcp::session {
namespace FLORN_UNIT {

using control::VersionedReply;
using protocol::Reply;
using testing::json_of;
using testing::RecordingLink;

// The session and document ids are fixed, so two of these versions differ only by their revision.
protocol::ProjectVersion version(std::uint64_t revision) {
  return {base::Uuid::parse("0190a000-0000-7000-8000-00000000000a").value(),
          domain::DocumentId::from_str("0190a000-0000-7000-8000-00000000000b").value(), revision};
}

// Runs one call to its end on a context of its own. The coroutine may capture locals by reference
// because io.run() returns only when it is done.
ToolOutcome call_now(McpServer& server, const std::string& tool, const std::string& arguments) {
  asio::io_context io;
  std::optional<ToolOutcome> out;
  asio::co_spawn(
      io, [&]() -> asio::awaitable<void> { out.emplace(co_await call(server, tool, json_of(arguments))); },
      asio::detached);
  io.run();
  return std::move(*out);
}

Reply scene_list(std::size_t scenes) {
  Reply::SceneList list;
  for (std::size_t i = 0; i < scenes; ++i) list.rows.push_back({});
  return Reply{list};
}

// link must stay declared before server, which is built from it; both live across several calls,
// so a version learned by one call is there for the next.
struct Linked {
  std::shared_ptr<RecordingLink> link = std::make_shared<RecordingLink>();
  McpServer server = McpServer::with_link(link);
  void answer(Reply reply, std::uint64_t revision) { link->answers.push_back(VersionedReply{std::move(reply), version(revision)}); }
  std::string line(std::size_t i) const { return link->sent.at(i).request.encode(); }
};

TEST(SessionCall, CreateSceneAppendsAfterTheListedScenes) {
  Linked linked;
  linked.answer(scene_list(3), 1);
  linked.answer(scene_list(4), 2);
  const auto out = call_now(linked.server, "create_scene", R"({"name":"S"})");
  ASSERT_TRUE(out.has_value()) << out.error();
  ASSERT_EQ(linked.link->sent.size(), 2U) << "the version came with the scene list";
  EXPECT_EQ(linked.line(0), "scenes");
  // The literal is split because a hex escape takes in every hex digit that follows: "\x1f3" would
  // be read as one character.
  EXPECT_EQ(linked.line(1), "newscene2d\x1f" "3\x1fS");
  EXPECT_EQ(linked.link->sent[1].version, version(1));

  // A refused listing ends the call before any scene is created, so just one line was sent.
  Linked refused;
  refused.answer(Reply::refused("no project"), 1);
  EXPECT_EQ(call_now(refused.server, "create_scene", R"({"name":"S"})").error(), "The editor refused: no project");
  EXPECT_EQ(refused.link->sent.size(), 1U);
}

TEST(SessionCall, GetStylesSendsNoProjectQuery) {
  Linked linked;
  // A single reply is queued: a project query would show up as a second sent line.
  linked.answer(Reply{Reply::Styles{}}, 5);
  const auto out = call_now(linked.server, "get_styles", "{}");
  ASSERT_TRUE(out.has_value()) << out.error();
  ASSERT_EQ(linked.link->sent.size(), 1U);
  EXPECT_EQ(linked.line(0), "styles");
  EXPECT_EQ(json::to_text(*out->find("styles")), "[]");
}

TEST(SessionCall, DeleteNodeWantsAnAcknowledgement) {
  Linked linked;
  linked.answer(Reply{Reply::Project{}}, 1);
  linked.answer(Reply{Reply::Ok{}}, 2);
  const std::string node = R"({"node":"0190a000-0000-7000-8000-00000000000c"})";
  const auto out = call_now(linked.server, "delete_node", node);
  ASSERT_TRUE(out.has_value()) << out.error();
  EXPECT_EQ(json::to_text(out->value()),
            R"({"message":"Deleted 0190a000-0000-7000-8000-00000000000c.","version":{"document":"0190a000-0000-7000-8000-00000000000b",)"
            R"("revision":"2","session":"0190a000-0000-7000-8000-00000000000a"}})");
  // One reply is enough now, since the client still has the version from the first call; the
  // delete itself receives the Batched reply and rejects it.
  linked.answer(Reply{Reply::Batched{}}, 3);
  EXPECT_EQ(call_now(linked.server, "delete_node", node).error(),
            "Expected an acknowledgement from the editor");
}

TEST(SessionCall, RefusesUndecodableLinesOverTheLinkWithoutSending) {
  Linked linked;
  linked.answer(Reply{Reply::Project{}}, 1);
  // Not a node id: the protocol's decoder refuses the line.
  EXPECT_EQ(call_now(linked.server, "delete_node", R"({"node":"H"})").error(),
            "The editor refused: invalid request envelope");
  // The one line sent is the project query; the delete was refused before it reached the link.
  EXPECT_EQ(linked.link->sent.size(), 1U);
  // The JSON escape becomes a real U+001F, the character that separates the fields of a line, so
  // encoding already fails and the decoder is not reached.
  EXPECT_EQ(call_now(linked.server, "rename_node", R"({"node":"a","name":"x\u001fy"})").error(),
            R"(The text "x\u001fy" holds a control separator (U+001E or U+001F) and cannot be sent.)");
}

TEST(SessionCall, EncodingRefusalClosesThePortConnection) {
  using testing::read_line;
  using testing::send_all;
  testing::Folder folder;
  const auto token = folder.write("token", std::string(64, 'a') + "\n");
  std::atomic<int> auths = 0;
  const std::string project = protocol::escape_line(protocol::encode_control_result(version(1), Reply{Reply::Project{}}));
  testing::StandIn editor([&](int fd) {
    if (read_line(fd).rfind("auth\x1f", 0) != 0) return;
    ++auths;
    send_all(fd, "ok\n");
    while (!read_line(fd).empty()) send_all(fd, project + "\n");
  });
  McpServer server(control::ControlConfig{editor.port(), std::chrono::milliseconds(5000), token.string()});
  const std::string bad = R"({"node":"H","exports":[{"format":"png","scale":1,"suffix":"a/b"}]})";
  EXPECT_EQ(call_now(server, "set_node_exports", bad).error(),
            R"(export suffix "a/b" is not usable in a file name: "request:setNodeExports")");
  EXPECT_FALSE(server.link_state()->client.connected());
  EXPECT_EQ(call_now(server, "set_node_exports", bad).error(),
            R"(export suffix "a/b" is not usable in a file name: "request:setNodeExports")");
  // The second call had to authenticate again, which shows that the first refusal really closed
  // the connection.
  EXPECT_EQ(auths.load(), 2);
}

TEST(SessionCall, CallsStartedTogetherRunOneAfterTheOther) {
  Linked linked;
  linked.answer(Reply{Reply::Project{}}, 1);
  linked.answer(Reply{Reply::Ok{}}, 2);
  linked.answer(Reply{Reply::Ok{}}, 3);
  const std::string node = R"({"node":"0190a000-0000-7000-8000-00000000000c"})";
  asio::io_context io;
  std::vector<ToolOutcome> outcomes;
  // Both calls are spawned before the context runs, so the second finds the lock taken and waits
  // for it.
  for (int i = 0; i < 2; ++i) {
    asio::co_spawn(
        io, [&]() -> asio::awaitable<void> { outcomes.push_back(co_await call(linked.server, "delete_node", json_of(node))); },
        asio::detached);
  }
  io.run();
  ASSERT_EQ(outcomes.size(), 2U);
  // Three lines, not four: one project query and two deletes, as the second call needs no query of
  // its own.
  ASSERT_EQ(linked.link->sent.size(), 3U);
  EXPECT_EQ(linked.link->sent[1].version, version(1));
  EXPECT_EQ(linked.link->sent[2].version, version(2)) << "the second call sees the version the first left";
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session
