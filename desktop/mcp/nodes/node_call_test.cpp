// The node and asset tools' roads to the editor over an in-process link
// that records what it is sent: which calls observe the project context
// first, the shapes of acknowledgements, the selection read after a
// selection change, import_zqv's note and the trimmed library name.

#include "mcp/nodes/node_call.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <limits>

#include "base/json/writer.hpp"
#include "mcp/assets/asset_call.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/testing/json_text.hpp"
#include "mcp/testing/recording_link.hpp"

namespace florn::mcp::nodes {
namespace FLORN_UNIT {

using control::VersionedReply;
using protocol::Reply;
using testing::json_of;
using testing::RecordingLink;

constexpr std::string_view kHandle = "0190a000-0000-7000-8000-0000000000c1";

// Session and document are fixed and only the revision varies, so a revision in a result tells
// which queued answer it came from.
protocol::ProjectVersion version(std::uint64_t revision) {
  return {base::Uuid::parse("0190a000-0000-7000-8000-00000000000a").value(),
          domain::DocumentId::from_str("0190a000-0000-7000-8000-00000000000b").value(), revision};
}

// One server joined to one recording link. The link is declared first because the server is built
// from it. Queue answers before the call that uses them, in the order the requests will go out;
// `sent` keeps growing over several calls on the same object.
struct Linked {
  std::shared_ptr<RecordingLink> link = std::make_shared<RecordingLink>();
  McpServer server = McpServer::with_link(link);
  void answer(Reply reply, std::uint64_t revision = 1) {
    link->answers.push_back(VersionedReply{std::move(reply), version(revision)});
  }
  // The request as text, by its place in the sending order from zero; at() throws if fewer were
  // sent.
  std::string line(std::size_t i) const { return link->sent.at(i).request.encode(); }
  // The whole MCP tool result of a call through the dispatcher.
  json::Value result(const std::string& tool, const std::string& arguments) {
    // Each call gets its own io_context and runs it until no work is left, so the references
    // captured by the coroutine stay valid throughout.
    asio::io_context io;
    std::optional<json::Value> out;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          auto answer = co_await server.call_tool_by_name(tool, json_of(arguments));
          out.emplace(answer ? std::move(*answer) : json::Value::string("rpc error"));
        },
        asio::detached);
    io.run();
    return std::move(*out);
  }
  // Reduces a tool result to its last content block, since import_zqv puts a note in front. An
  // error result becomes the unexpected text, a success is parsed back into JSON.
  ToolOutcome outcome(const std::string& tool, const std::string& arguments) {
    const json::Value out = result(tool, arguments);
    const json::Value& content = out.find("content")->as_array().back();
    const std::string text(content.find("text")->as_string());
    if (out.find("isError")->as_bool()) return std::unexpected(text);
    return json_of(text);
  }
};

Reply project() { return Reply{Reply::Project{}}; }
// What the editor answers a selection read with: the picked nodes.
Reply picked() { return Reply{Reply::State{{protocol::Event{protocol::Event::Picked{}}}}}; }

// The selection read sends one request and no project query. The move sends two, and the second
// carries revision 4, the one the project answer brought, not the 5 of its own reply.
TEST(NodeCall, GetSelectionAloneSkipsTheProjectContext) {
  Linked linked;
  linked.answer(picked());
  const auto selection = linked.outcome("get_selection", "{}");
  ASSERT_TRUE(selection.has_value()) << selection.error();
  EXPECT_EQ(json::to_text(*selection->find("nodes")), "[]");
  ASSERT_EQ(linked.link->sent.size(), 1U);
  EXPECT_EQ(linked.line(0), "selection");

  Linked moving;
  moving.answer(project(), 4);
  moving.answer(picked(), 5);
  moving.outcome("move_node", fmt::format(R"({{"node": "{}", "x": 10, "y": 20}})", kHandle));
  ASSERT_EQ(moving.link->sent.size(), 2U);
  // The decoded request travels, in the protocol's own text.
  EXPECT_EQ(moving.line(1), fmt::format("move\x1f{}\x1f" "10\x1f" "20", kHandle));
  EXPECT_EQ(moving.link->sent[1].version, version(4));
}

TEST(NodeCall, UndoAndRedoAnswerTheirMessage) {
  Linked linked;
  linked.answer(project());
  linked.answer(Reply{Reply::Ok{}}, 7);
  const auto undone = linked.outcome("undo", "{}");
  ASSERT_TRUE(undone.has_value()) << undone.error();
  EXPECT_EQ(json::to_text(undone->value()),
            R"({"message":"Undone.","version":{"document":"0190a000-0000-7000-8000-00000000000b","revision":"7",)"
            R"("session":"0190a000-0000-7000-8000-00000000000a"}})");
  linked.answer(Reply{Reply::Ok{}}, 8);
  EXPECT_EQ(json::to_text(*linked.outcome("redo", "{}")->find("message")), R"("Redone.")");
  // Any reply other than Ok will do here; an icon list stands in for the wrong kind.
  linked.answer(Reply{Reply::Icons{}}, 9);
  EXPECT_EQ(linked.outcome("undo", "{}").error(), "Expected an acknowledgement from the editor");
  EXPECT_EQ(linked.line(1), "undo");
  EXPECT_EQ(linked.line(2), "redo");
}

// Success takes three requests: project, change, selection read. When the change is answered with
// something other than Ok, the call stops after two.
TEST(NodeCall, SelectionChangesAnswerTheSelectionReadAfterwards) {
  Linked linked;
  linked.answer(project());
  linked.answer(Reply{Reply::Ok{}}, 2);
  linked.answer(picked(), 2);
  const auto cleared = linked.outcome("clear_selection", "{}");
  ASSERT_TRUE(cleared.has_value()) << cleared.error();
  ASSERT_EQ(linked.link->sent.size(), 3U);
  EXPECT_EQ(linked.line(1), "selectnone");
  EXPECT_EQ(linked.line(2), "selection");

  Linked refused;
  refused.answer(project());
  refused.answer(Reply{Reply::State{}});
  EXPECT_EQ(refused.outcome("add_to_selection", fmt::format(R"({{"nodes": ["{}"]}})", kHandle)).error(),
            "Expected an acknowledgement from the editor");
  EXPECT_EQ(refused.link->sent.size(), 2U) << "no selection read after a refusal";
}

// Two asset reads on one link, with no project query before either: the count goes from 1 to 2.
TEST(AssetCall, ReadsSkipTheProjectContextAndShapeTheirReplies) {
  Linked linked;
  linked.answer(Reply{Reply::Icons{3, {"a", "b"}}}, 6);
  const auto icons = linked.outcome("list_icons", "{}");
  ASSERT_TRUE(icons.has_value()) << icons.error();
  ASSERT_EQ(linked.link->sent.size(), 1U);
  // An empty argument object still gives a full line: an empty field, then 0 and 100.
  EXPECT_EQ(linked.line(0), "icons\x1f\x1f" "0\x1f" "100");
  EXPECT_EQ(json::to_text(*icons->find("names")), R"(["a","b"])");
  EXPECT_EQ(json::to_text(*icons->find("version")->find("revision")), R"("6")");

  protocol::PathView path;
  // JSON has no infinity, so maxX has to come out as null while the finite bounds stay numbers.
  path.local_bounds = protocol::LocalBounds{0, 0, std::numeric_limits<float>::infinity(), 2};
  linked.answer(Reply{Reply::State{{protocol::Event{protocol::Event::Path{base::Shared<protocol::PathView>(path)}}}}});
  const auto geometry = linked.outcome("get_path", fmt::format(R"({{"node": "{}"}})", kHandle));
  ASSERT_TRUE(geometry.has_value()) << geometry.error();
  EXPECT_EQ(json::to_text(*geometry->find("localBounds")), R"({"maxX":null,"maxY":2,"minX":0,"minY":0})");
  EXPECT_EQ(linked.link->sent.size(), 2U);
}

// Covers a success and a failure of the same import, then the clean-up of a library name.
TEST(AssetCall, ImportZqvOpensWithTheNoteAndAttachLibraryTrimsTheName) {
  Linked linked;
  // Answers the roots query that opens the import; the project reply queued next answers the
  // request after it.
  linked.answer(Reply{Reply::ProjectRoots{}});
  linked.answer(project(), 1);
  const json::Value result = linked.result("import_zqv", R"({"root": "1", "path": "designs/home.zqv"})");
  const auto& content = result.find("content")->as_array();
  ASSERT_EQ(content.size(), 2U) << json::to_text(result);
  EXPECT_EQ(content[0].find("text")->as_string(), kDocumentReplacedNote);
  EXPECT_EQ(content[0].find("text")->as_string().size(), 129U);
  EXPECT_EQ(linked.line(0), "roots") << "the replacing tool observes with the roots query";

  linked.answer(Reply::refused("no such file"));
  const json::Value failed = linked.result("import_zqv", R"({"root": "1", "path": "designs/home.zqv"})");
  // One block only: the note that the document was replaced must not accompany an import that
  // failed.
  EXPECT_EQ(failed.find("content")->as_array().size(), 1U);

  // The name starts with a no-break space and ends with an ideographic space. Both go, though
  // neither is ASCII, while the double space inside "My  Icons" stays.
  linked.answer(Reply{Reply::Ok{}});
  linked.outcome("attach_library",
                 R"({"name": "\u00a0My  Icons\u3000", "source": {"type": "builtIn", "value": "lucide"}})");
  // Looks at the last request, so the check does not depend on how many queries came before it.
  EXPECT_EQ(linked.line(linked.link->sent.size() - 1), "attachlibrary\x1fMy  Icons\x1f" "builtIn\x1flucide");
}

// A name of one ideographic space trims to nothing and is refused by the encoder. By then the
// project query has gone out, so one request is recorded, and no detach follows.
TEST(AssetCall, EncoderRefusalsSendNothing) {
  Linked linked;
  linked.answer(project());
  EXPECT_EQ(linked.outcome("detach_library", R"({"name": "\u3000"})").error(),
            R"(invalid library name: "detachlibrary")");
  EXPECT_EQ(linked.link->sent.size(), 1U) << "only the project query";
}

}  // namespace
}  // namespace florn::mcp::nodes
