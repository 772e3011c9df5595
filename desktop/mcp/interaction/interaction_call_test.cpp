// The interaction and prototype settings tools end to end through the
// server's dispatcher: against a stand-in editor on a loopback port (the
// lines it receives, the replies it gives) and over an in-process link.

#include "mcp/interaction/interaction_call.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <functional>
#include <mutex>

#include "base/text/format.hpp"
#include "mcp/control/control_client.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/testing/json_text.hpp"
#include "mcp/testing/recording_link.hpp"
#include "mcp/testing/stand_in_editor.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::mcp::interaction {
namespace FLORN_UNIT {

using testing::json_of;
using testing::read_line;
using testing::send_all;
using testing::text_of;

const std::string kToken(64, 'a');
constexpr std::string_view kSession = "0190a0b0-0000-7000-8000-000000000001";
constexpr std::string_view kNode = "0190a0b0-0000-7000-8000-000000000002";

// One context for every call: a server's connection stays bound to it.
asio::io_context& context() {
  // A run that ends for lack of work leaves the context stopped, and a later run would then return
  // at once without doing anything. The restart here clears that, so take the context through this
  // function before each spawn and run, and not while a run is still going on.
  static asio::io_context io;
  io.restart();
  return io;
}

// Turns one coroutine into a blocking call: spawn it, run the context until no work is left, hand
// out what it returned. The lambda may hold body and out by reference because io.run() ends before
// this function does. The body has to finish with a value, since out is read without a check.
rpc::MethodResult run(std::function<asio::awaitable<rpc::MethodResult>()> body) {
  asio::io_context& io = context();
  std::optional<rpc::MethodResult> out;
  asio::co_spawn(io, [&]() -> asio::awaitable<void> { out.emplace(co_await body()); }, asio::detached);
  io.run();
  return std::move(*out);
}

// The same two ids as in kStamp, so change them together. The revision goes in as a number and
// shows up in an answer as a string: version(3) reads "revision":"3".
protocol::ProjectVersion version(std::uint64_t revision) {
  return {base::Uuid::parse("0190a000-0000-7000-8000-00000000000a").value(),
          domain::DocumentId::from_str("0190a000-0000-7000-8000-00000000000b").value(), revision};
}

constexpr std::string_view kStamp =
    R"({"document":"0190a000-0000-7000-8000-00000000000b","revision":"3","session":"0190a000-0000-7000-8000-00000000000a"})";

// The texts of a tool result's contents, each after "ok: " or "error: ".
std::string outcome_of(const rpc::MethodResult& result) {
  // A failure of the dispatch itself has no contents to read. It gets its own "rpc" prefix, so no
  // expectation of "ok: " or "error: " can match it by accident.
  if (!result) return fmt::format("rpc {} {}", result.error().code, result.error().message);
  std::string out = result->find("isError")->as_bool() ? "error:" : "ok:";
  // Contents are joined by one blank: two contents "A" and "B" of a success give "ok: A B". The
  // adopt_recovery check relies on this to see the note stand before the answer.
  for (const json::Value& item : result->find("content")->as_array()) {
    out += " " + std::string(item.find("text")->as_string());
  }
  return out;
}

// The "message" of a successful message answer, or the whole outcome.
std::string message_of(const std::string& outcome) {
  // An error comes back whole, so a failed comparison shows its text. The 4 below is the length of
  // "ok: ".
  if (!outcome.starts_with("ok: ")) return outcome;
  const json::Value answer = json_of(outcome.substr(4));
  const json::Value* message = answer.find("message");
  // Both members are required: an answer with a message but no version is returned whole and so
  // fails the comparison.
  return message != nullptr && answer.find("version") != nullptr ? std::string(message->as_string()) : outcome;
}

// The request of an envelope line as it was sent: after "observe", or after
// "mutate" and the three version fields.
std::string request_text(std::string_view envelope) {
  // The number of separators to pass. In an "observe" line the first one is at index 7, so the
  // request starts at 8; a "mutate" line has one after the word and one after each version field.
  // The line must hold that many, which is why serve passes only lines that decoded as an
  // envelope.
  const std::size_t skip = envelope.starts_with("mutate") ? 4 : 1;
  std::size_t at = 0;
  for (std::size_t i = 0; i < skip; ++i) at = envelope.find('\x1f', at) + 1;
  return std::string(envelope.substr(at));
}

// The editor's side: answers the project query with a project reply and
// every other request from `replies` in order (the acknowledgement once
// they run out), recording each request's text with US shown as "|".
struct Editor {
  // Held by serve while it takes a reply and records a line, and released before the reply is
  // sent.
  std::mutex mutex;
  std::vector<protocol::Reply> replies;
  std::vector<std::string> lines;
  testing::StandIn stand_in{[this](int fd) { serve(fd); }};

  // One connection from start to end: the authentication line, its "ok", then one reply per
  // request line. An empty read ends it, as does a first line that is not an authentication.
  void serve(int fd) {
    if (read_line(fd).rfind("auth\x1f", 0) != 0) return;
    send_all(fd, "ok\n");
    for (;;) {
      const std::string line = read_line(fd);
      if (line.empty()) return;
      // The line travels escaped, so it is unescaped before decoding and its reply is escaped
      // before sending. A line that does not decode is still answered, and is recorded as
      // "undecodable".
      const auto envelope = protocol::control::decode_request_envelope(protocol::unescape_line(line));
      protocol::Reply reply{protocol::Reply::Ok{}};
      {
        std::lock_guard lock(mutex);
        // The project query takes nothing from `replies` and leaves nothing in `lines`. The tests
        // can therefore queue replies and list lines for the tool's own requests alone, whenever
        // the query comes.
        const bool project_query = envelope && std::holds_alternative<protocol::ReadRequest>(envelope->request.value) &&
                                   std::holds_alternative<protocol::ReadRequest::ProjectInfo>(
                                       std::get<protocol::ReadRequest>(envelope->request.value).value);
        if (project_query) {
          reply = protocol::Reply{protocol::Reply::Project{}};
        } else {
          std::string shown = envelope ? request_text(protocol::unescape_line(line)) : "undecodable";
          for (char& c : shown) {
            if (c == '\x1f') c = '|';
          }
          // Recorded before the reply goes out, so once a call has its reply, its line is in the
          // list.
          lines.push_back(std::move(shown));
          if (!replies.empty()) {
            reply = std::move(replies.front());
            replies.erase(replies.begin());
          }
        }
      }
      // Refusals carry version(3) too. That is where the revision "3" in the expected answers
      // comes from, and the version a repeated request gets after a stale refusal.
      send_all(fd, protocol::escape_line(protocol::encode_control_result(version(3), reply)) + "\n");
    }
  }
};

// GoogleTest builds a new fixture for each test, so the queued replies and recorded lines start
// empty and the server has no connection yet.
class InteractionCall : public ::testing::Test {
 protected:
  std::string call(std::string_view tool, std::string_view arguments) {
    return outcome_of(run([&] { return server_.call_tool_by_name(std::string(tool), json_of(arguments)); }));
  }

  // Has to come before server_, whose initializer writes the token file into this folder and takes
  // the port from editor_.
  testing::Folder folder_;
  Editor editor_;
  McpServer server_{control::ControlConfig{editor_.stand_in.port(), std::chrono::milliseconds(5000),
                                           folder_.write("token", kToken + "\n").string()}};
};

TEST_F(InteractionCall, CanvasInputAnswersWithMessages) {
  // Compares the full text once, indentation and member order included; the other message answers
  // are checked through message_of. The doubled braces are fmt's way to write single ones.
  EXPECT_EQ(call("click", R"({"x": 10, "y": 20, "count": 2})"),
            fmt::format(R"(ok: {{
  "message": "Clicked at 10, 20.",
  "version": {{
    "document": "0190a000-0000-7000-8000-00000000000b",
    "revision": "3",
    "session": "0190a000-0000-7000-8000-00000000000a"
  }}
}})"));
  EXPECT_EQ(message_of(call("move_cursor", R"({"x": 5, "y": 6, "modifiers": {"shift": true}})")),
            "The pointer is at 5, 6.");
  // A reply of the wrong kind for this tool: scroll wants an acknowledgement and gets a project.
  // The request has been sent by then, so its line is still in the list below.
  editor_.replies.push_back(protocol::Reply{protocol::Reply::Project{}});
  EXPECT_EQ(call("scroll", R"({"x": 1, "y": 2, "dx": 0, "dy": -3})"),
            "error: Expected an acknowledgement from the editor");
  EXPECT_EQ(message_of(call("press_key", R"({"key": "enter"})")), "tap enter.");
  // Given modifiers become four 0/1 fields after the coordinates, with shift second. One key tap
  // is two lines, 1 for the press and 0 for the release. The count of 2 is the last field of the
  // click line.
  EXPECT_EQ(editor_.lines, (std::vector<std::string>{"click|10|20|2", "cursor|5|6|0|1|0|0", "scroll|1|2|0|-3",
                                                     "key|enter|1", "key|enter|0"}));
}

TEST_F(InteractionCall, ARefusedKeyEndsTheSequenceAndTheDeliveredOnesStay) {
  // One reply per key line: the press and release of "a" are acknowledged, the press of the emoji
  // is refused.
  editor_.replies = {protocol::Reply{protocol::Reply::Ok{}}, protocol::Reply{protocol::Reply::Ok{}},
                     protocol::Reply::refused("no focus")};
  EXPECT_EQ(call("type_text", R"({"text": "a😀"})"), "error: The editor refused: no focus");
  // No release follows the refused press, and nothing is sent to take back the "a".
  EXPECT_EQ(editor_.lines, (std::vector<std::string>{"key|a|1", "key|a|0", "key|😀|1"}));
  editor_.lines.clear();
  // With the queue empty everything is acknowledged. The emoji is four bytes but one character, so
  // the message says 2 and the lines number 2 x 2 = 4.
  EXPECT_EQ(message_of(call("type_text", R"({"text": "a😀"})")), "Typed 2 characters.");
  EXPECT_EQ(editor_.lines.size(), 4u);
}

TEST_F(InteractionCall, InputRefusedForAStaleVersionGoesOnceMoreAndOtherRequestsDoNot) {
  // The refusal is recognised by its text, so this wording has to stay the one the control client
  // looks for.
  const auto stale = [] { return protocol::Reply::refused("stale project version"); };
  // The editor moved its revision on by itself (a typing run committed
  // after its pause): the refused key goes again with the version the
  // refusal carried, and the sequence goes on.
  editor_.replies = {stale()};
  EXPECT_EQ(message_of(call("press_key", R"({"key": "escape"})")), "tap escape.");
  EXPECT_EQ(editor_.lines, (std::vector<std::string>{"key|escape|1", "key|escape|1", "key|escape|0"}));
  editor_.lines.clear();
  // This time the release is refused, not the press. Only the refused line goes again: one press,
  // two releases, and the character still counts once.
  editor_.replies = {protocol::Reply{protocol::Reply::Ok{}}, stale()};
  EXPECT_EQ(message_of(call("type_text", R"({"text": "a"})")), "Typed 1 characters.");
  EXPECT_EQ(editor_.lines, (std::vector<std::string>{"key|a|1", "key|a|0", "key|a|0"}));
  editor_.lines.clear();
  editor_.replies = {stale()};
  EXPECT_EQ(message_of(call("click", R"({"x": 10, "y": 20})")), "Clicked at 10, 20.");
  // Without a count the click line ends after the coordinates; no default is written into it.
  EXPECT_EQ(editor_.lines, (std::vector<std::string>{"click|10|20", "click|10|20"}));
  // Refused twice: the refusal stands.
  editor_.lines.clear();
  editor_.replies = {stale(), stale()};
  // The text is the control client's own constant, without the "The editor refused: " that other
  // refusals get. The two lines below show that the repeat itself is not repeated.
  EXPECT_EQ(call("scroll", R"({"x": 1, "y": 2, "dx": 0, "dy": -3})"), fmt::format("error: {}", control::kStaleVersionRefusal));
  EXPECT_EQ(editor_.lines.size(), 2u);
  // A request that is not a person's input is refused at once.
  editor_.lines.clear();
  editor_.replies = {stale()};
  EXPECT_EQ(call("discard_recovery", fmt::format(R"({{"recovery": "{}"}})", kSession)),
            fmt::format("error: {}", control::kStaleVersionRefusal));
  EXPECT_EQ(editor_.lines.size(), 1u);
}

TEST_F(InteractionCall, TwoCallsOfOneServerNeverInterleave) {
  asio::io_context& io = context();
  std::vector<std::string> outcomes;
  // A coroutine lambda reads its captures from the lambda object, so `type` has to live until
  // io.run() is done. The text is a by-value parameter and is kept in each coroutine's own frame.
  const auto type = [&](std::string text) -> asio::awaitable<void> {
    json::Value arguments = json::Value::object({{"text", json::Value::string(std::move(text))}});
    auto result = co_await server_.call_tool_by_name("type_text", std::move(arguments));
    // The first three characters are enough to tell "ok:" from "err".
    outcomes.push_back(outcome_of(result).substr(0, 3));
  };
  // Both calls are spawned before the context runs, so the second one starts while the first still
  // waits for the editor. Running them one after the other would prove nothing about the lock.
  asio::co_spawn(io, type("ab"), asio::detached);
  asio::co_spawn(io, type("cd"), asio::detached);
  io.run();
  EXPECT_EQ(outcomes, (std::vector<std::string>{"ok:", "ok:"}));
  // Two characters make four key lines, and all four of "ab" come before the first of "cd". A lock
  // taken per key rather than per call would mix them.
  EXPECT_EQ(editor_.lines, (std::vector<std::string>{"key|a|1", "key|a|0", "key|b|1", "key|b|0", "key|c|1", "key|c|0",
                                                     "key|d|1", "key|d|0"}));
}

TEST_F(InteractionCall, PlaybackRecoveryAndRowAnswers) {
  // The playback state is left at its default, which is written as "stopped". Revision 7 comes out
  // as the string "7".
  protocol::PrototypeSnapshot stopped;
  stopped.session = base::Uuid::parse(kSession).value();
  stopped.revision = 7;
  editor_.replies.push_back(protocol::Reply{protocol::Reply::Prototype{base::Shared<protocol::PrototypeSnapshot>(stopped)}});
  EXPECT_EQ(call("get_prototype", "{}"),
            fmt::format(R"(ok: {{
  "prototypeRevision": "7",
  "prototypeSession": "{}",
  "state": {{
    "type": "stopped"
  }},
  "version": {{
    "document": "0190a000-0000-7000-8000-00000000000b",
    "revision": "3",
    "session": "0190a000-0000-7000-8000-00000000000a"
  }}
}})",
                        kSession));
  // Nothing is queued here, so the default acknowledgement answers.
  EXPECT_EQ(message_of(call("discard_recovery", fmt::format(R"({{"recovery": "{}"}})", kSession))),
            "Recovery state discarded.");
  editor_.replies.push_back(protocol::Reply{protocol::Reply::Recovery{}});
  const std::string recovered = call("get_recovery", "{}");
  ASSERT_TRUE(recovered.starts_with("ok: ")) << recovered;
  // The answer is indented text; parsing it and writing it again gives the compact form that
  // kStamp has.
  EXPECT_EQ(text_of(json_of(recovered.substr(4))), fmt::format(R"({{"states":[],"version":{}}})", kStamp));
  // Adopting a recovery succeeds with a project reply, where discarding one above took an
  // acknowledgement.
  editor_.replies.push_back(protocol::Reply{protocol::Reply::Project{}});
  const std::string adopted = call("adopt_recovery", fmt::format(R"({{"recovery": "{}", "detached": true}})", kSession));
  EXPECT_TRUE(adopted.starts_with(fmt::format("ok: {} ", kDocumentReplacedNote))) << adopted;
  const std::string refused_adopt = [&] {
    editor_.replies.push_back(protocol::Reply::refused("newer save"));
    return call("adopt_recovery", fmt::format(R"({{"recovery": "{}"}})", kSession));
  }();
  // The replaced document's note is put in front of a success only, so the refusal stands alone.
  EXPECT_EQ(refused_adopt, "error: The editor refused: newer save");
  // The two members that name a playback state, without outer braces so that they can be placed
  // inside a larger object.
  const std::string token = fmt::format(R"("prototypeSession": "{}", "prototypeRevision": "7")", kSession);
  editor_.replies.push_back(protocol::Reply::refused("stale revision"));
  EXPECT_EQ(call("trigger_prototype",
                 fmt::format(R"({{{}, "trigger": "click", "activation": {{"type": "point", "x": 4, "y": 5}}}})", token)),
            "error: The editor refused: stale revision");
  // All six requests in order, the refused ones included. The detached flag is the second one
  // after "adoptrecovery", and both are 0 when the arguments leave them out. A trigger without a
  // phase is sent as "begin".
  EXPECT_EQ(editor_.lines,
            (std::vector<std::string>{"prototypeget", fmt::format("discardrecovery|{}", kSession), "recovery",
                                      fmt::format("adoptrecovery|0|1|{}", kSession),
                                      fmt::format("adoptrecovery|0|0|{}", kSession),
                                      fmt::format("prototypetrigger|{}|7|click|begin|point|4|5", kSession)}));
}

TEST_F(InteractionCall, SettingsSendOneEditAndPassRefusalsOn) {
  // No retry happens for this refusal: the assertion below wants exactly one line, and it also
  // guards the index that follows.
  editor_.replies.push_back(protocol::Reply::refused("no such node"));
  EXPECT_EQ(call("set_scroll_position", fmt::format(R"({{"node": "{}", "position": {{"type": "fixed"}}}})", kNode)),
            "error: The editor refused: no such node");
  ASSERT_EQ(editor_.lines.size(), 1u);
  // The edit travels as compact JSON in one field, members in alphabetical order, with the edit's
  // own type added to what the caller gave.
  EXPECT_EQ(editor_.lines[0],
            fmt::format(R"(prototypesettings|{{"node":"{}","position":{{"type":"fixed"}},"type":"scrollPosition"}})",
                        kNode));
}

TEST(InteractionCallWithoutEditor, LinkRefusalsAndRawKeyLines) {
  const testing::Folder folder;
  // Nothing listens on this port, so connecting fails and the refusal has to name the port twice,
  // as address and as setting.
  const std::uint16_t port = testing::unused_port();
  McpServer server(control::ControlConfig{port, std::chrono::milliseconds(5000),
                                          folder.write("token", kToken + "\n").string()});
  const std::string missing = fmt::format(
      "error: Florn is not running. Nothing is listening on 127.0.0.1:{}. Start Florn with FLORN_CONTROL_PORT={}.",
      port, port);
  // One tool that reads and one that changes settings, on the same server: both must report the
  // missing editor in the same words.
  for (const std::string_view tool : {"get_recovery", "set_prototype_device"}) {
    SCOPED_TRACE(tool);
    const std::string arguments =
        tool == "get_recovery" ? "{}"
                               : R"({"device": {"finish": "black", "orientation": "portrait", "show": "deviceFrame",
                                    "statusBar": "simulated"}})";
    EXPECT_EQ(outcome_of(run([&] { return server.call_tool_by_name(std::string(tool), json_of(arguments)); })),
              missing);
    // The link's lock is free again after a refused call; if it stayed held, the next call on this
    // server would wait for it.
    EXPECT_FALSE(server.link_state()->lock.held());
  }
  // In process, a key line the protocol's decoder refuses (a key that is
  // the field separator itself) travels raw, which the link refuses without
  // sending anything.
  auto link = std::make_shared<testing::RecordingLink>();
  McpServer in_process = McpServer::with_link(link);
  EXPECT_EQ(outcome_of(run([&] { return in_process.call_tool_by_name("press_key", json_of(R"({"key": "\u001f"})")); })),
            "error: The editor refused: invalid request envelope");
  EXPECT_TRUE(link->sent.empty());
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::interaction
