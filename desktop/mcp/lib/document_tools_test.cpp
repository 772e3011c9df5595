// The document and comment tools against a stand-in editor on loopback: the
// lines each sends (after the auth line), what it refuses before sending,
// and how the editor's replies become tool results.

#include "mcp/lib/document_tools.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/json/text_reader.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/testing/json_text.hpp"
#include "mcp/testing/stand_in_editor.hpp"
#include "protocol/capture/capture_report.hpp"
#include "protocol/control/envelope.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::mcp {
namespace FLORN_UNIT {

using testing::json_of;

// Separates the fields of a request line. Kept apart from the words around it because a hex escape
// takes in all hex digits that follow: "\x1fclient" would swallow the c.
const std::string US = "\x1f";
const std::string kToken(64, 'a');
// Already in the lower-case hyphenated form the tools send, so tests can pass another spelling and
// look for this one in the lines.
const std::string kNode = "0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5";
// A base id only: `scene_row` overwrites its last byte, so tag 2 gives an id ending in 02.
const std::string kScene = "0190a000-0000-7000-8000-00000000000b";

protocol::ProjectVersion version_of(std::uint64_t revision) {
  protocol::ProjectVersion version;
  version.session = *base::Uuid::parse("0190a000-0000-7000-8000-00000000000a");
  version.document = domain::DocumentId::from_uuid(*base::Uuid::parse("0190a000-0000-7000-8000-0000000000d0"));
  version.revision = revision;
  return version;
}

// Every reply carries revision 7, which is the "7" the activation test reads back. The line feed
// is added after escaping, so it ends the line instead of being part of the reply.
std::string result_line(const protocol::Reply& reply) {
  return protocol::escape_line(protocol::encode_control_result(version_of(7), reply)) + "\n";
}

// A stand-in that answers the auth line, then every request line with what
// `answer` gives it (the reply line, line feed included), recording each.
class Editor {
 public:
  using Answer = std::function<std::string(const std::string& line)>;
  // The callback holds `this`, so an Editor has to stay where it was built; its mutex already
  // rules out copying and moving.
  explicit Editor(Answer answer)
      : answer_(std::move(answer)), stand_in_([this](int fd) { serve(fd); }) {
    token_ = folder_.write("token", kToken + "\n");
  }
  // Each call gives a separate server with a connection of its own, so a test that counts
  // connections has to keep using one. Building a server does not connect yet: the tests that
  // refuse early still count zero connections.
  McpServer server() const {
    return McpServer(control::ControlConfig{stand_in_.port(), std::chrono::milliseconds(5000), token_.string()});
  }
  // Returns a copy taken under the lock, since the serving side can append while a test looks.
  // Take it once before using iterators; two calls give two different vectors.
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
  }

 private:
  void serve(int fd) {
    {
      // Counted before the auth line is read, so a count of zero means that no connection was
      // served, not merely that no request was made.
      std::lock_guard lock(mutex_);
      ++connections_;
    }
    // A connection that opens with anything else is dropped without an answer, and none of its
    // lines is recorded.
    if (testing::read_line(fd).rfind("auth" + US, 0) != 0) return;
    testing::send_all(fd, "ok\n");
    for (;;) {
      // Recorded in unescaped form, so tests compare with plain fields joined by US. An empty read
      // ends the loop.
      const std::string line = protocol::unescape_line(testing::read_line(fd));
      if (line.empty()) return;
      {
        // Recorded before the answer goes out: once a call has its reply, its request is sure to
        // be in `lines()`. The lock is released first, so the answer callback and the send run
        // without it.
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
      }
      testing::send_all(fd, answer_(line));
    }
  }

  Answer answer_;
  testing::Folder folder_;
  std::filesystem::path token_;
  // Guards `lines_` and `connections_`, which the serving callback writes and the test reads;
  // mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int connections_ = 0;
  // Declared last on purpose of order: it starts after the members its callback uses exist and is
  // destroyed before them. Moving it up would let a connection touch members not yet built.
  testing::StandIn stand_in_;
};

// One runtime for every call: a server keeps its connection, which belongs
// to the runtime that opened it.
json::Value run(std::function<asio::awaitable<json::Value>()> body) {
  static asio::io_context io;
  // A run that is out of work leaves the context stopped. Without the restart the second call
  // would return at once with `out` still empty.
  io.restart();
  std::optional<json::Value> out;
  // Capturing `body` and `out` by reference works because this function does not return before
  // `io.run()` does.
  asio::co_spawn(io, [&]() -> asio::awaitable<void> { out.emplace(co_await body()); }, asio::detached);
  io.run();
  // Relies on the body having finished with a value, as `out` is filled nowhere else.
  return std::move(*out);
}

// "error: TEXT" or "ok: TEXT" of a tool result's first text item.
std::string outcome_of(const json::Value& result) {
  // Reads the first item only. Results whose first text is a note or a description are taken apart
  // by their own tests instead.
  const auto& content = result.find("content")->as_array();
  const bool error = result.find("isError")->as_bool();
  return fmt::format("{}: {}", error ? "error" : "ok", content.front().find("text")->as_string());
}

// Takes the path of a real call, decoding and then handling what the decoder wrote back, but skips
// schema validation. That is how a handle such as "nope" gets as far as the handler's own check.
std::string call(McpServer& server, std::string_view tool, std::string_view arguments) {
  const ToolSpec* spec = find_tool(tool);
  auto object = spec->decode(json_of(arguments));
  EXPECT_TRUE(object) << object.error().message();
  // The moved object and the captured references stay valid because `run` finishes the handler
  // before this statement ends. The body runs once, so moving out of `object` is fine.
  return outcome_of(run([&] { return spec->handler(server, std::move(*object)); }));
}

// The project query a mutation sends first gets the project; every other
// request an acknowledgement.
std::string ok_reply(const std::string& line) {
  // Reads get the bare acknowledgement too, which is not the reply they ask for. Tests that care
  // only about the lines sent therefore discard the outcome.
  if (line == "observe" + US + "project") return result_line(protocol::Reply{protocol::Reply::Project{}});
  return result_line(protocol::Reply{protocol::Reply::Ok{}});
}

// The same tag always gives the same id, so a test can rebuild an expected id from the tag alone,
// as in scene_row(2, "").id.
protocol::SceneHandleRow scene_row(std::uint8_t tag, std::string name, bool three_d = false) {
  base::Uuid uuid = *base::Uuid::parse(kScene);
  uuid.bytes[15] = tag;
  protocol::SceneHandleRow row;
  row.id = domain::SceneId::from_uuid(uuid);
  row.name = std::move(name);
  row.three_d = three_d;
  return row;
}

// `open` is a tag, not an index into the rows. With no value the list says that no scene is open.
std::string scenes_reply(std::optional<std::uint8_t> open, std::vector<protocol::SceneHandleRow> rows) {
  protocol::Reply::SceneList list;
  list.rows = std::move(rows);
  if (open) list.open = scene_row(*open, "").id;
  return result_line(protocol::Reply{std::move(list)});
}

TEST(ReadTools, GetNodesSendsTheLowerCaseIdAndRefusesABadHandleBeforeTheLock) {
  Editor editor(ok_reply);
  McpServer server = editor.server();
  std::string upper = kNode;
  // The cast to unsigned char comes first because toupper is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  (void)call(server, "get_nodes", R"({"under": ")" + upper + R"("})");
  (void)call(server, "get_nodes", "{}");
  (void)call(server, "get_state", "{}");
  // A word, an empty string, and a well-formed id whose last character is no hex digit.
  for (const std::string bad : {"node-1", "", "0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4dg"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(call(server, "get_nodes", R"({"under": ")" + bad + R"("})"), "error: Invalid node handle.");
    EXPECT_FALSE(server.link_state()->lock.held());
  }
  // The whole list is compared, so it also proves that the three bad handles sent nothing.
  const std::vector<std::string> expected = {"observe" + US + "nodes" + US + kNode, "observe" + US + "nodes",
                                             "observe" + US + "status"};
  EXPECT_EQ(editor.lines(), expected);
  EXPECT_EQ(editor.connections(), 1);
}

// Two reads started together: the second line goes out only after the
// first reply came back, on the one connection.
TEST(ReadTools, ReadsStartedTogetherExchangeOneAfterTheOther) {
  testing::Folder folder;
  const auto token = folder.write("token", kToken + "\n");
  std::atomic<int> overlaps = 0;
  std::atomic<int> answered = 0;
  testing::StandIn editor([&](int fd) {
    if (testing::read_line(fd).rfind("auth" + US, 0) != 0) return;
    testing::send_all(fd, "ok\n");
    while (!testing::read_line(fd).empty()) {
      // Anything arriving before this reply is an interleaved request.
      pollfd more{fd, POLLIN, 0};
      // Leaves a second request 100 ms to show up while the first is still unanswered. A client
      // that holds the link until its reply sends nothing in that time.
      if (::poll(&more, 1, 100) > 0) ++overlaps;
      // Counted before it goes out: the client may read the last reply and
      // look at the count before this thread runs on.
      ++answered;
      testing::send_all(fd, result_line(protocol::Reply{protocol::Reply::Project{}}));
    }
  });
  McpServer server(control::ControlConfig{editor.port(), std::chrono::milliseconds(5000), token.string()});
  const ToolSpec* spec = find_tool("get_project");
  // The shared `run` helper drives one body to its end, so two calls through it could never
  // overlap. This context takes both before it starts.
  static asio::io_context io;
  io.restart();
  std::vector<std::string> outcomes;
  // Both coroutines are queued before `io.run()`, so the second begins while the first awaits its
  // reply. They run on one thread, which is why `outcomes` needs no lock.
  for (int i = 0; i < 2; ++i) {
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> { outcomes.push_back(outcome_of(co_await spec->handler(server, json_of("{}")))); },
        asio::detached);
  }
  io.run();
  ASSERT_EQ(outcomes.size(), 2U);
  for (const auto& outcome : outcomes) EXPECT_TRUE(outcome.starts_with("ok: ")) << outcome;
  // Shows that both reads reached the editor; otherwise zero overlaps would prove nothing.
  EXPECT_EQ(answered.load(), 2);
  EXPECT_EQ(overlaps.load(), 0);
}

TEST(SelectionTools, SelectNodesReadsEveryHandleBeforeSendingAny) {
  Editor editor(ok_reply);
  McpServer server = editor.server();
  // The valid handle comes first, so a tool that sent handles while parsing them would have
  // connected before meeting the bad one.
  EXPECT_EQ(call(server, "select_nodes", R"({"nodes": [")" + kNode + R"(", "nope"]})"), "error: Invalid node handle.");
  EXPECT_EQ(editor.connections(), 0);
  (void)call(server, "select_nodes", R"({"nodes": ["{)" + kNode + R"(}", "0c1d2e3f4a5b4c6d8e7f8091a2b3c4d5"]})");
  const auto lines = editor.lines();
  ASSERT_FALSE(lines.empty());
  // Both forms go out hyphenated in lower case, then the selection is read.
  const auto select = std::ranges::find_if(
      lines, [](const std::string& line) { return line.find("select" + US) != std::string::npos; });
  ASSERT_NE(select, lines.end()) << lines.front();
  // The braced and the unhyphenated spelling name the same node and come out as two equal fields:
  // repeated handles are passed on, not merged.
  EXPECT_TRUE(select->ends_with(US + kNode + US + kNode)) << *select;
  EXPECT_EQ(lines.back(), "observe" + US + "selection");
}

TEST(SelectionTools, ActivateSceneChecksTheIndexAndTheSceneThatOpened) {
  // The tool counts scenes from 0 while the tags start at 1: index 1 is Detail with tag 2.
  const std::vector<protocol::SceneHandleRow> two = {scene_row(1, "Home"), scene_row(2, "Detail", true)};
  const struct {
    std::string label;
    std::vector<protocol::SceneHandleRow> rows;
    // The tag reported open from the second scene list on; the first list always has tag 1 open.
    std::optional<std::uint8_t> open_after;
    std::string arguments;
    std::string outcome;
    // Whether the activation command is expected among the lines sent.
    bool commands;
  } cases[] = {
      {"past the end", two, 1, R"({"index": 2})",
       "error: There is no scene 2. The document has 2 scenes: 0 Home, 1 Detail", false},
      {"one scene", {scene_row(1, "Home")}, 1, R"({"index": 1})",
       "error: There is no scene 1. The document has 1 scenes: 0 Home", false},
      {"stayed", two, 1, R"({"index": 1})",
       "error: The editor refused: Scene 1 (Detail) did not open; scene 0 is open.", true},
      {"none open", two, std::nullopt, R"({"index": 1})",
       "error: The editor refused: Scene 1 (Detail) did not open; no scene is open.", true},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.label);
    // Declared before the editor that captures it, so it outlives the serving callback.
    int scene_lists = 0;
    Editor editor([&](const std::string& line) {
      if (line.ends_with("scenes")) {
        // In the row "stayed" the first list has scene 0 open, the command goes out, and the
        // second list still has scene 0 open. The acknowledgement alone is thus not taken as
        // success.
        return scenes_reply(scene_lists++ == 0 ? std::optional<std::uint8_t>(1) : item.open_after, item.rows);
      }
      return ok_reply(line);
    });
    McpServer server = editor.server();
    EXPECT_EQ(call(server, "activate_scene", item.arguments), item.outcome);
    const auto lines = editor.lines();
    const bool commanded = std::ranges::any_of(lines, [](const std::string& l) { return l.ends_with("scene" + US + "1"); });
    EXPECT_EQ(commanded, item.commands);
  }
  int scene_lists = 0;
  Editor editor([&](const std::string& line) {
    // The success run: tag 1 is open at first, and tag 2, the scene at index 1, once the command
    // was sent.
    if (line.ends_with("scenes")) return scenes_reply(scene_lists++ == 0 ? 1 : 2, two);
    return ok_reply(line);
  });
  McpServer server = editor.server();
  const std::string answer = call(server, "activate_scene", R"({"index": 1})");
  ASSERT_TRUE(answer.starts_with("ok: ")) << answer;
  // Drops the four characters of "ok: " to leave the JSON text.
  const json::Value value = json_of(answer.substr(4));
  EXPECT_EQ(value.find("active")->as_unsigned(), 1u);
  EXPECT_EQ(value.find("handle")->as_string(), scene_row(2, "").id.uuid().to_string());
  EXPECT_EQ(value.find("name")->as_string(), "Detail");
  EXPECT_TRUE(value.find("threeD")->as_bool());
  EXPECT_EQ(value.find("version")->find("revision")->as_string(), "7");
  // Together with the five lookups above this pins the exact member set, so an added member fails
  // here.
  EXPECT_EQ(value.as_object().size(), 5u);
}

TEST(CommentTools, SendTheirRequestsAndAnswerTheVersion) {
  Editor editor(ok_reply);
  McpServer server = editor.server();
  // The text is a space and a line feed, which counts as blank even though it is not empty.
  EXPECT_EQ(call(server, "reply_to_comment", R"({"comment": ")" + kNode + R"(", "text": " \n"})"),
            "error: Reply text is empty; provide non-empty text.");
  EXPECT_EQ(editor.connections(), 0);
  (void)call(server, "list_comments", "{}");
  // `resolved` is left out and defaults to true, which goes out as 1; the explicit false in the
  // next call goes out as 0.
  const std::string resolved = call(server, "resolve_comment", R"({"comment": ")" + kNode + R"("})");
  EXPECT_TRUE(resolved.starts_with("ok: {\n  \"version\": {")) << resolved;
  (void)call(server, "resolve_comment", R"({"comment": ")" + kNode + R"(", "resolved": false})");
  // An empty name still counts as recorded, as the handler tests only whether the optional has a
  // value. The client line is sent with an empty field.
  server.session_state()->client = "";
  (void)call(server, "reply_to_comment", R"({"comment": ")" + kNode + R"(", "text": " hi "})");
  const auto lines = editor.lines();
  // Compares line ends only, since a request can have other fields in front of its own.
  const auto holds = [&](const std::string& tail) {
    return std::ranges::any_of(lines, [&](const std::string& line) { return line.ends_with(tail); });
  };
  // Being the first line, it also shows that the blank reply sent nothing. The state defaults to
  // open, and with no scene given the line ends in an empty field.
  EXPECT_EQ(lines.front(), "observe" + US + "comments" + US + "open" + US);
  EXPECT_TRUE(holds("commentresolve" + US + kNode + US + "1"));
  EXPECT_TRUE(holds("commentresolve" + US + kNode + US + "0"));
  const auto client = std::ranges::find_if(lines, [](const std::string& l) { return l.ends_with("client" + US); });
  // The reply keeps its surrounding spaces: the blank check looks at the text but does not trim
  // it. Activity was not given and goes out as an empty list.
  const auto reply = std::ranges::find_if(
      lines, [](const std::string& l) { return l.ends_with("commentreply" + US + kNode + US + R"([" hi ",[]])"); });
  ASSERT_NE(client, lines.end());
  ASSERT_NE(reply, lines.end());
  // The name has to reach the editor before the reply it belongs to. Both iterators point into the
  // one copy in `lines`, which makes comparing them meaningful.
  EXPECT_LT(client, reply);
}

TEST(CommentTools, ARefusedClientEndsTheReply) {
  Editor editor([](const std::string& line) {
    // Refuses the naming line only; a reply that went out in spite of it would be acknowledged and
    // recorded.
    if (line.ends_with("client" + US + "bot")) return std::string("no" + US + "Not you\n");
    return ok_reply(line);
  });
  McpServer server = editor.server();
  server.session_state()->client = "bot";
  EXPECT_EQ(call(server, "reply_to_comment", R"({"comment": ")" + kNode + R"(", "text": "x"})"),
            "error: The editor refused: Not you");
  // The outcome alone could not tell a reply that was held back from one sent and then reported as
  // refused.
  for (const std::string& line : editor.lines()) EXPECT_EQ(line.find("commentreply"), std::string::npos) << line;
}

// The edit tools write their records back, get their schema defaults and go
// out as one mutation line each; what the line carries is what a record's
// written arguments decide.
TEST(EditHandlers, WrittenArgumentsBecomeTheirRequestLines) {
  // One editor and one server serve all rows, so the current row's request is the last line
  // recorded, not the only one.
  Editor editor(ok_reply);
  McpServer server = editor.server();
  const std::string node = R"("node": ")" + kNode + R"(")";
  const struct {
    std::string tool;
    std::string arguments;
    // Fields expected in the line. The corner radius row shows the expansion: a single 8 becomes
    // four fields of 8.
    std::string part;
  } cases[] = {
      {"set_frame_scroll", "{" + node + R"(, "scroll": null})", "framescroll" + US + kNode + US},
      {"set_node_strokes", "{" + node + R"(, "strokes": []})", "strokes" + US + kNode + US + "0"},
      {"set_node_corner_radius", "{" + node + R"(, "radius": 8})", kNode + US + "8" + US + "8" + US + "8" + US + "8"},
      // Only the gap was given; the rest are the schema's defaults.
      {"set_auto_layout", "{" + node + R"(, "autoLayout": {"gap": 8}})",
       "autolayout" + US + kNode + US + "horizontal" + US + "8" + US + "0" + US + "0" + US + "0" + US + "0" + US +
           "start" + US + "start" + US + "0"},
      {"set_node_exports", "{" + node + R"(, "exports": [{"format": "webp", "scale": 2}]})",
       "exports" + US + kNode + US + "1" + US + "webp" + US + "2" + US},
      // A hover without its phase begins.
      {"add_interaction",
       "{" + node + R"(, "index": 0, "trigger": {"type": "hover"}, "action": {"type": "closeOverlay"}, )" +
           R"("transition": {"kind": "instant", "direction": "left", "durationMs": 0, "easing": "linear"}})",
       "hover" + US + "begin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    (void)call(server, c.tool, c.arguments);
    const auto lines = editor.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("mutate" + US)) << lines.back();
    // A part has to stop at the line's end or at a separator, so one ending in 0 is not satisfied
    // by a field such as 05. A part that itself ends in US, as for the null scroll, matches an
    // empty field.
    const bool carried = lines.back().ends_with(c.part) || lines.back().find(c.part + US) != std::string::npos;
    EXPECT_TRUE(carried) << protocol::escape_line(lines.back());
  }
}

// A replaced document is announced before its reply, a refusal alone.
TEST(CoreTools, NewProjectPutsTheNoteBeforeASuccessOnly) {
  for (const bool accepts : {true, false}) {
    SCOPED_TRACE(accepts);
    Editor editor([&](const std::string& line) {
      // The roots query is answered in both runs, so the refusal falls on the command that makes
      // the project and not on the lookup before it.
      if (line == "observe" + US + "roots") return result_line(protocol::Reply{protocol::Reply::ProjectRoots{}});
      if (!accepts) return "no" + US + "Not now\n";
      return result_line(protocol::Reply{protocol::Reply::Project{}});
    });
    McpServer server = editor.server();
    const ToolSpec* spec = find_tool("new_project");
    // Calls the handler directly because `call` keeps just the first text, which on success is the
    // note and not the reply.
    const json::Value result = run([&] { return spec->handler(server, json_of(R"({"discard": true})")); });
    const auto& content = result.find("content")->as_array();
    EXPECT_EQ(result.find("isError")->as_bool(), !accepts);
    // The note and the reply on success; the refusal alone otherwise, since the old document and
    // its handles are then still there.
    ASSERT_EQ(content.size(), accepts ? 2u : 1u);
    if (accepts) {
      EXPECT_EQ(content[0].find("text")->as_string(), kDocumentReplacedNote);
      // Pins the note's length in bytes, so rewording the shared constant also needs a change
      // here.
      EXPECT_EQ(kDocumentReplacedNote.size(), 129u);
      EXPECT_TRUE(content[1].find("text")->as_string().starts_with("{")) << content[1].find("text")->as_string();
    } else {
      EXPECT_EQ(content[0].find("text")->as_string(), "The editor refused: Not now");
    }
    const auto lines = editor.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().ends_with("new" + US + "1" + US)) << lines.back();
  }
}

// A 24-bit bottom-up capture of `width` × `height` in one grey.
std::vector<std::uint8_t> grey_bmp(int width, int height) {
  // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets (15 + 3)
  // & ~3 = 16; a width of 2880 needs 8640 and gets no padding.
  const std::size_t stride = (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> bytes(54 + stride * height, 0x80);
  // The vector was filled with the grey value throughout, so the 54 header bytes are cleared
  // before any field is set.
  std::fill(bytes.begin(), bytes.begin() + 54, 0);
  const auto put = [&](std::size_t at, std::uint32_t value) {
    // Writes the low byte first, as BMP requires, whatever the byte order of the host.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  // The offset of the pixel data, directly after the header.
  put(10, 54);
  put(18, static_cast<std::uint32_t>(width));
  // A positive height means that the rows are stored bottom-up.
  put(22, static_cast<std::uint32_t>(height));
  // Bits per pixel. The field has two bytes, and the upper one stays 0 from the clearing above.
  bytes[28] = 24;
  return bytes;
}

// The reply names a file and states its size without reading it, so callers have to pass the
// dimensions the file was made with.
std::string shot_reply(const std::string& path, std::uint32_t width, std::uint32_t height) {
  protocol::Reply::Shot shot;
  shot.path = path;
  shot.width = width;
  shot.height = height;
  shot.capture = protocol::CaptureReport::framed();
  return result_line(protocol::Reply{std::move(shot)});
}

TEST(ScreenshotTool, FramedCallsSettleTheSceneBeforeTheCapture) {
  {
    Editor editor(ok_reply);
    McpServer server = editor.server();
    EXPECT_EQ(call(server, "screenshot", R"({"frame": {"scene": "nope"}})"), "error: Invalid scene handle.");
    EXPECT_EQ(editor.connections(), 0);
  }
  {
    Editor editor([](const std::string& line) {
      // A scene exists but none is open; the tool refuses instead of picking the one listed.
      if (line.ends_with("scenes")) return scenes_reply(std::nullopt, {scene_row(1, "Home")});
      return ok_reply(line);
    });
    McpServer server = editor.server();
    EXPECT_EQ(call(server, "screenshot", R"({"frame": {}})"),
              "error: framed screenshot requires an active scene or frame.scene");
  }
  Editor editor([](const std::string& line) {
    if (line.ends_with("scenes")) return scenes_reply(1, {scene_row(1, "Home")});
    return ok_reply(line);
  });
  McpServer server = editor.server();
  EXPECT_EQ(call(server, "screenshot", R"({"frame": {}})"), "error: Expected a screenshot from the editor");
  const auto lines = editor.lines();
  ASSERT_EQ(lines.size(), 2u);
  // The scene id comes from the first reply, as the empty frame named none. The empty field and
  // the 512 are likewise sent without being asked for.
  EXPECT_EQ(lines[1], "observe" + US + "screenshotframe" + US + scene_row(1, "").id.uuid().to_string() + US + US +
                          "512");
}

TEST(ScreenshotTool, AnswersTheDescriptionThenTheShrunkPng) {
  testing::Folder folder;
  const std::string bmp = folder.path / "shot.bmp";
  {
    const auto bytes = grey_bmp(2880, 6);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the tool opens it.
    std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  }
  Editor editor([&](const std::string&) { return shot_reply(bmp, 2880, 6); });
  McpServer server = editor.server();
  const ToolSpec* spec = find_tool("screenshot");
  const json::Value result = run([&] { return spec->handler(server, json_of("{}")); });
  EXPECT_FALSE(result.find("isError")->as_bool());
  const auto& content = result.find("content")->as_array();
  ASSERT_EQ(content.size(), 2u);
  const json::Value description = json_of(content[0].find("text")->as_string());
  std::vector<std::string> names;
  for (const auto& member : description.as_object()) names.emplace_back(member.name);
  // Members come in name order, so this comparison fixes the exact set.
  EXPECT_EQ(names, (std::vector<std::string>{"capture", "height", "note", "path", "version", "width"}));
  // The description keeps the size of the capture, 2880, although the image sent along is only 960
  // wide.
  EXPECT_EQ(description.find("width")->as_unsigned(), 2880u);
  EXPECT_EQ(description.find("path")->as_string(), bmp);
  EXPECT_EQ(content[1].find("mimeType")->as_string(), "image/png");
  // 960 wide (factor 3) and 2 high: the IHDR's size, after base64.
  EXPECT_TRUE(content[1].find("data")->as_string().starts_with("iVBORw0KGgoAAAANSUhEUgAAA8AAAAAC")) 
      << content[1].find("data")->as_string().substr(0, 40);
  // Without a frame no scene list is asked for, unlike in the framed calls above.
  EXPECT_EQ(editor.lines(), (std::vector<std::string>{"observe" + US + "screenshot"}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp
