/*
 * Drives the Anthropic client end to end over TLS and checks both what the server received and
 * what the caller got back. A test scripts replies on the loopback server, builds a client through
 * the fixture, and calls ask(), which sends one request and drains its events before returning.
 * Replies must therefore be pushed before ask() is called, and they are answered in push order. A
 * refusal shows up as Answer::error, while a failure after a 200 is the last event of the stream.
 * The HTTP/2 test talks to a node child process instead, and the retry-after test uses no network
 * at all.
 */
#include "infrastructure/agent/anthropic/anthropic_messages.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "application/agent/ports/awaited_secret.hpp"
#include "application/agent/testing/memory_secret_store.hpp"
#include "application/agent/testing/run_awaitable.hpp"
#include "base/system/testing/checkout_folder.hpp"
#include "base/text/format.hpp"
#include "infrastructure/agent/testing/loopback_https_server.hpp"

namespace florn::infrastructure::agent::anthropic {
namespace FLORN_UNIT {

using namespace std::chrono_literals;
using application::agent::ModelRequest;
using application::agent::ThreadItem;
using application::agent::ToolDescriptor;
using application::agent::TurnInput;
using application::agent::testing::MemorySecretStore;
using application::agent::testing::run_awaitable;
using application::agent::types::ModelError;
using application::agent::types::ModelErrorKind;
using application::agent::types::ModelEvent;
using testing::LoopbackHttpsServer;
using testing::ScriptedResponse;
using testing::sse_event;

// Every call must build the same value: the header test sends one copy and computes the expected
// body from two others.
ModelRequest one_prompt() {
  ModelRequest request;
  ToolDescriptor tool;
  tool.name = "get_scene";
  tool.description = "Read";
  tool.schema = json::Value::object({{"type", json::Value::string("object")}});
  tool.core = true;
  request.prefix.tools = {tool};
  request.items = {ThreadItem{ThreadItem::User{TurnInput{"hi", "", ""}, "g"}}};
  request.capabilities = request::capabilities(request::Model::Opus);
  request.max_output_tokens = 128000;
  return request;
}

// A complete stream with one text block. The last two events matter most: message_delta carries
// the stop reason and message_stop closes the reply, and a stream without them is expected to
// count as ended early.
std::string text_reply_body() {
  return sse_event(R"({"type":"message_start","message":{"usage":{"input_tokens":3,"output_tokens":1}}})") +
         sse_event(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})") +
         sse_event(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hi"}})") +
         sse_event(R"({"type":"content_block_stop","index":0})") +
         sse_event(R"({"type":"message_delta","delta":{"stop_reason":"end_turn"},"usage":{"output_tokens":2}})") +
         sse_event(R"({"type":"message_stop"})");
}

// The answer of one model step: the refusal, or every event of its stream.
struct Answer {
  // Set only when request() itself is refused; events then stays empty.
  std::optional<ModelError> error;
  std::vector<ModelEvent> events;

  // Gives the refusal if there was one, otherwise the failure held by the last event. There must
  // be a last event, and std::get throws if it is not Failed, so a stream that ended well cannot
  // pass as a failure.
  const ModelError& failure() const {
    if (error) return *error;
    return std::get<ModelEvent::Failed>(events.back().kind).error;
  }
};

// A client runs on this io_context and talks to this server, so a test declares the fixture before
// its client; destruction in reverse order then drops the client first.
struct ClientFixture {
  LoopbackHttpsServer server;
  asio::io_context io;
  std::shared_ptr<application::agent::ports::AsioBlockingPool> pool =
      std::make_shared<application::agent::ports::AsioBlockingPool>(1);

  // The key is a whole lookup result, so a test can pass a value, a missing key or a store error.
  // With trust false the server's CA file is withheld and the TLS handshake cannot succeed.
  std::shared_ptr<AnthropicMessages> client(application::agent::ports::SecretLookup key = std::optional<std::string>("sk-test"),
                                            bool trust = true, std::chrono::milliseconds idle = 10s) {
    auto made = AnthropicMessages::create_for_tests(
        io.get_executor(), std::make_shared<MemorySecretStore>(std::move(key)), pool, request::Model::Opus,
        server.url(), trust ? std::optional<std::string>(server.ca_file().string()) : std::nullopt, idle);
    EXPECT_TRUE(made);
    return *made;
  }

  // Sends one request and collects its events until the stream ends. The coroutine reaches its
  // locals through the lambda object, a temporary that lives until the return statement is
  // finished; run_awaitable hands back the finished Answer within that time.
  Answer ask(const AnthropicMessages& client, ModelRequest request = one_prompt()) {
    return run_awaitable(io, [&]() -> asio::awaitable<Answer> {
      Answer answer;
      auto requesting = client.request(std::move(request));
      auto reply = co_await std::move(requesting);
      if (!reply) {
        answer.error = reply.error();
        co_return answer;
      }
      while (true) {
        auto next = (*reply)->next();
        auto event = co_await std::move(next);
        // An empty result means the stream is over. A failure is an event like the others and is
        // stored, which is why failure() looks at the last one.
        if (!event) break;
        answer.events.push_back(std::move(*event));
      }
      co_return answer;
    }());
  }
};

// Puts the whole body into one piece with no delay; tests that need pacing, stalls or a cut
// connection fill in ScriptedResponse themselves.
ScriptedResponse reply(std::uint16_t status, std::string body,
                       std::vector<std::pair<std::string, std::string>> headers = {}) {
  ScriptedResponse response;
  response.status = status;
  response.headers = std::move(headers);
  response.pieces.push_back({std::move(body), 0ms});
  return response;
}

TEST(AnthropicMessages, PostsTheHeadersInOrderAndStreamsTheReply) {
  ClientFixture f;
  f.server.push(reply(200, text_reply_body(), {{"content-type", "text/event-stream"}, {"Request-Id", "req_1"}}));
  auto client = f.client();
  const Answer answer = f.ask(*client);
  ASSERT_FALSE(answer.error) << answer.error->message();
  ASSERT_FALSE(answer.events.empty());
  EXPECT_EQ(answer.events.back(), ModelEvent{ModelEvent::Stop{application::agent::types::StopReason::Complete}});

  const auto requests = f.server.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v1/messages");
  // Collects only the headers the client is responsible for, in arrival order. Others, such as
  // Host or Content-Length, are left out so they cannot disturb the order check.
  std::vector<std::string> ours;
  for (const auto& [name, value] : requests[0].headers) {
    if (name == "x-api-key" || name.starts_with("anthropic-") || name == "content-type") ours.push_back(name);
    // Curl adds Accept to requests by default and Expect to some posts, so their absence shows
    // that the transport took them out.
    EXPECT_NE(name, "Expect");
    EXPECT_NE(name, "Accept");
    if (name == "x-api-key") {
      EXPECT_EQ(value, "sk-test");
    }
    if (name == "anthropic-version") {
      EXPECT_EQ(value, "2026-10-21");
    }
    if (name == "content-type") {
      EXPECT_EQ(value, "application/json");
    }
  }
  // Comparing the whole list checks the order and also that none of the four is missing or sent
  // twice.
  EXPECT_EQ(ours, (std::vector<std::string>{"x-api-key", "anthropic-version", "anthropic-beta", "content-type"}));
  // The expected body comes from the same builder functions rather than a fixed string, so this
  // checks that the client posts exactly what they produce for this model, effort and prompt.
  auto expected_body = request::build_resolved(request::Model::Opus, request::Effort::High,
                                               request::BlockBinding::DropBlock, one_prompt(), {});
  EXPECT_EQ(requests[0].body, *request::encode_body(expected_body->body, one_prompt().items));
}

TEST(AnthropicMessages, StatusesBecomeErrorsWithTheirKinds) {
  // Each row pairs a reply with the exact message, kind and delay expected. The delay is in
  // milliseconds, so the header value 7 becomes 7000. The rows also mix spellings: Request-ID and
  // Retry-After must be found whatever their case, and the phrases in a 400 body match with a
  // capital P or all in capitals, inside JSON or as plain text. An unreadable retry-after leaves
  // the delay empty but the error still transient. Not every 5xx is retried: 503 and 529 are
  // transient, 501 is fatal.
  const struct {
    std::string name;
    ScriptedResponse response;
    std::string message;
    ModelErrorKind kind;
    std::optional<std::uint64_t> retry_after;
  } cases[] = {
      {"rate limit", reply(429, "{}", {{"Retry-After", "7"}, {"Request-ID", "req_9"}}),
       "Anthropic rate limit reached; retrying (HTTP 429; request-id req_9)", ModelErrorKind::Transient, 7000},
      {"too long", reply(400, R"({"error":{"message":"Prompt is too long: 2000001 tokens"}})"),
       "This conversation exceeds the model's context window (HTTP 400)", ModelErrorKind::ContextOverflow,
       std::nullopt},
      {"retention", reply(400, "needs RETENTION"),
       "This Anthropic model requires an account with 30-day data retention (HTTP 400)", ModelErrorKind::Fatal,
       std::nullopt},
      {"redirect", reply(302, "", {{"location", "/elsewhere"}}), "Anthropic could not accept this request (HTTP 302)",
       ModelErrorKind::Fatal, std::nullopt},
      {"key", reply(401, ""), "Your Anthropic key was rejected (HTTP 401)", ModelErrorKind::Fatal, std::nullopt},
      {"unavailable", reply(503, "", {{"retry-after", "x"}}),
       "Anthropic is temporarily unavailable; retrying (HTTP 503)", ModelErrorKind::Transient, std::nullopt},
      {"overloaded", reply(529, ""), "Anthropic is overloaded; retrying (HTTP 529)", ModelErrorKind::Transient,
       std::nullopt},
      {"not implemented", reply(501, ""), "Anthropic could not accept this request (HTTP 501)",
       ModelErrorKind::Fatal, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server and client for each row keep the request count below at exactly one.
    ClientFixture f;
    f.server.push(c.response);
    auto client = f.client();
    const Answer answer = f.ask(*client);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->message(), c.message);
    EXPECT_EQ(answer.error->kind, c.kind);
    EXPECT_EQ(answer.error->retry_after_ms, c.retry_after);
    EXPECT_EQ(f.server.requests().size(), 1U);  // a redirect is not followed
  }
}

TEST(AnthropicMessages, ErrorBodiesAreReadUpTo65536Bytes) {
  // 70 pieces of 1000 bytes: "retention" in the 65th, the overflow phrase in
  // the 66th, which would pass the limit and is not read.
  std::vector<std::string> pieces(70, std::string(1000, '.'));
  // Both replacements keep the length, so the pieces stay 1000 bytes each. This phrase starts at
  // byte 64010 of the body and the next one at 65010. Both start below 65536, but the piece
  // holding the second ends at 66000.
  pieces[64].replace(10, 9, "retention");
  pieces[65].replace(10, 18, "prompt is too long");
  std::string whole;
  for (const auto& piece : pieces) whole += piece;

  ClientFixture f;
  // The same 70000 bytes give different results by how they arrive. Sent as one piece, neither
  // phrase is expected to be found; sent slowly, 65 pieces make 65000 bytes and include the first
  // phrase.
  f.server.push(reply(400, whole));
  ScriptedResponse slow;
  slow.status = 400;
  // The transport joins bytes that arrive before the reader takes them. The 15 ms gap lets each
  // piece be read by itself, which the count of 65 pieces depends on; the whole reply takes about
  // a second.
  for (const auto& piece : pieces) slow.pieces.push_back({piece, 15ms});
  f.server.push(slow);
  auto client = f.client();
  EXPECT_EQ(f.ask(*client).error->message_text, "Anthropic could not accept this request");
  EXPECT_EQ(f.ask(*client).error->message_text, "This Anthropic model requires an account with 30-day data retention");
}

TEST(AnthropicMessages, KeysAndTrustFailBeforeOrWithoutARequest) {
  // The first three rows fail on the key, before anything is sent. The last has a usable key but
  // no trusted CA, so it fails while connecting, and only that failure is worth retrying. A store
  // that cannot be read gets another message than a store without a key.
  const struct {
    std::string name;
    application::agent::ports::SecretLookup key;
    bool trust;
    std::string message;
    ModelErrorKind kind;
  } cases[] = {
      {"line feed", std::optional<std::string>("sk\n"), true, "Your Anthropic key was rejected", ModelErrorKind::Fatal},
      {"no key", std::optional<std::string>(), true, "Add your Anthropic API key in Settings", ModelErrorKind::Fatal},
      {"store failed", std::unexpected(std::string("locked")), true, "Could not read your Anthropic key",
       ModelErrorKind::Fatal},
      {"untrusted", std::optional<std::string>("sk"), false, "Could not connect to Anthropic; retrying",
       ModelErrorKind::Transient},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClientFixture f;
    auto client = f.client(c.key, c.trust);
    const Answer answer = f.ask(*client);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->message(), c.message);
    EXPECT_EQ(answer.error->kind, c.kind);
    // Without trust the connection itself fails, so an empty request list would say nothing about
    // the key checks.
    if (c.trust) {
      EXPECT_TRUE(f.server.requests().empty());
    }
  }
  ClientFixture f;
  f.server.push(reply(200, text_reply_body()));
  auto client = f.client(std::optional<std::string>(""));
  EXPECT_FALSE(f.ask(*client).error);
  const auto requests = f.server.requests();
  ASSERT_EQ(requests.size(), 1U);
  // Looks for a header that is present with an empty value. Curl reads a header line that ends at
  // its colon as a request to remove that header, so this also shows that the name was not dropped
  // on the way.
  bool empty_key = false;
  for (const auto& [name, value] : requests[0].headers) empty_key |= name == "x-api-key" && value.empty();
  EXPECT_TRUE(empty_key);
}

// All of these replies start with status 200, so request() succeeds and the failure has to arrive
// as the last event, still carrying the status and request id.
TEST(AnthropicMessages, StreamFailuresEndTheReply) {
  const std::string start = sse_event(R"({"type":"message_start","message":{}})");
  const std::string block = sse_event(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":"a"}})") +
                            sse_event(R"({"type":"content_block_stop","index":0})");
  // The text block is complete, but the body ends without message_delta and message_stop.
  ScriptedResponse early = reply(200, start + block);
  ScriptedResponse error = reply(200, start + sse_event(R"({"type":"error","error":{"type":"overloaded_error"}})"));
  ScriptedResponse trickle;
  trickle.pieces.push_back({start, 0ms});
  // Bytes keep coming, but no event completes within the idle limit.
  for (int i = 0; i < 12; ++i) trickle.pieces.push_back({i == 0 ? "data: {\"type\":" : " ", 50ms});
  trickle.stall = true;
  ScriptedResponse cut = reply(200, start);
  cut.close_before_last_chunk = true;
  // A body that ends in good order but too soon reads as ended early, while an error event or a
  // lost connection reads as interrupted.
  const struct {
    std::string name;
    ScriptedResponse response;
    std::string message;
    std::chrono::milliseconds idle;
  } cases[] = {
      {"ended early", early, "Anthropic stream ended early; retrying (HTTP 200; request-id r)", 10s},
      {"error event", error, "Anthropic stream interrupted; retrying (HTTP 200; request-id r)", 10s},
      {"idle", trickle, "Anthropic stream timed out; retrying (HTTP 200; request-id r)", 200ms},
      {"connection cut", cut, "Anthropic stream interrupted; retrying (HTTP 200; request-id r)", 10s},
  };
  // Copied, not referenced: the table is const and the request id is added to the response below.
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    ClientFixture f;
    // Whole replies first open the connection, so that a short idle limit
    // covers only the reply under test, not a slow TLS handshake on a busy
    // machine.
    auto client = f.client(std::optional<std::string>("k"), true, c.idle);
    // Tries up to 50 times. Clearing the server before each push keeps a reply left over from a
    // failed attempt from answering a later one.
    bool warm = false;
    for (int attempt = 0; attempt < 50 && !warm; ++attempt) {
      f.server.clear();
      f.server.push(reply(200, text_reply_body()));
      warm = !f.ask(*client).error;
    }
    ASSERT_TRUE(warm);
    f.server.clear();
    c.response.headers.emplace_back("request-id", "r");
    f.server.push(c.response);
    const Answer answer = f.ask(*client);
    // A refusal here would mean the failure came before the stream began, which is not what these
    // rows test.
    ASSERT_FALSE(answer.error);
    ASSERT_FALSE(answer.events.empty());
    EXPECT_EQ(answer.failure().message(), c.message);
    EXPECT_EQ(answer.failure().kind, ModelErrorKind::Transient);
  }
}

TEST(AnthropicMessages, ALongReplyArrivesWholeThoughTheReaderLags) {
  // Far more than the client buffers before it pauses the transfer.
  std::string body = sse_event(R"({"type":"message_start","message":{}})") +
                     sse_event(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})");
  std::string expected;
  for (int i = 0; i < 800; ++i) {
    // Five digits and 8000 letters make 8005 bytes, so 800 pieces hold 6404000 bytes of text, over
    // six times the transport's pause limit of 1048576. The number in front makes a lost, repeated
    // or swapped piece visible: piece 27 is 00027 followed by 8000 times b.
    const std::string piece = fmt::format("{:05d}", i) + std::string(8000, static_cast<char>('a' + i % 26));
    expected += piece;
    body += sse_event(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":")" + piece +
                      "\"}}");
  }
  body += sse_event(R"({"type":"content_block_stop","index":0})") +
          sse_event(R"({"type":"message_delta","delta":{"stop_reason":"end_turn"}})") +
          sse_event(R"({"type":"message_stop"})");
  ClientFixture f;
  ScriptedResponse response;
  // Slices of 65536 bytes cut events at arbitrary places, so the client also has to join events
  // that span slices.
  for (std::size_t at = 0; at < body.size(); at += 65536) response.pieces.push_back({body.substr(at, 65536), 0ms});
  f.server.push(response);
  auto client = f.client();
  // The reader waits a moment after every event, so the body runs ahead.
  const Answer answer = run_awaitable(f.io, [&]() -> asio::awaitable<Answer> {
    Answer out;
    auto requesting = client->request(one_prompt());
    auto reply = co_await std::move(requesting);
    if (!reply) {
      out.error = reply.error();
      co_return out;
    }
    // The timer runs on the coroutine's own executor. While it waits, the io_context is free to
    // run the transfer's handlers, which go on filling the buffer.
    asio::steady_timer lag(co_await asio::this_coro::executor);
    while (true) {
      auto next = (*reply)->next();
      auto event = co_await std::move(next);
      if (!event) break;
      out.events.push_back(std::move(*event));
      lag.expires_after(1ms);
      co_await lag.async_wait(asio::use_awaitable);
    }
    co_return out;
  }());
  ASSERT_FALSE(answer.error);
  ASSERT_GE(answer.events.size(), 2U);
  // The event before the last one must hold the finished content; std::get throws if it is of
  // another kind.
  const auto& content = std::get<ModelEvent::Content>(answer.events[answer.events.size() - 2].kind);
  ASSERT_EQ(content.parts.size(), 1U);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of six megabytes each.
  EXPECT_TRUE(std::get<application::agent::AssistantPart::Text>(content.parts[0].kind).text == expected);
}

// Answers each lookup with the same data, or with nothing for sources listed in missing, and
// records what was asked and in which order.
class RecordingResolver final : public application::agent::ports::ImageResolver {
 public:
  std::set<std::string> missing;
  // Mutable because resolve() is const in the interface but has to record the call.
  mutable std::vector<std::pair<std::string, std::uint64_t>> asked;
  std::string debug_description() const override { return "RecordingResolver"; }
  asio::awaitable<std::optional<std::string>> resolve(std::string source, std::uint64_t allowance) const override {
    asked.emplace_back(source, allowance);
    if (missing.contains(source)) co_return std::nullopt;
    co_return std::optional<std::string>("QUJD");
  }
};

TEST(AnthropicMessages, ResolvesAtMostFourFittingImagesAndReportsMissingOnesOnce) {
  using application::agent::ToolPart;
  using application::agent::ToolResult;
  ClientFixture f;
  f.server.push(reply(200, text_reply_body()));
  f.server.push(reply(200, text_reply_body()));
  auto client = f.client();
  auto resolver = std::make_shared<RecordingResolver>();
  resolver->missing = {"img2"};
  client->set_image_resolver(resolver);
  ToolResult result;
  // Six images go in and only img1 and img2 are expected to be looked up. img0 is left out for its
  // 2577 and img3 for its 50, yet both still count towards the four, so img4 and img5 are never
  // reached.
  result.parts.push_back(ToolPart{ToolPart::Image{"img0", 2577, 10, std::nullopt}});
  for (int i = 1; i < 6; ++i) result.parts.push_back(ToolPart{ToolPart::Image{fmt::format("img{}", i), 10, 10, std::nullopt}});
  // Index 3 is img3, since img0 sits at index 0.
  result.parts[3] = ToolPart{ToolPart::Image{"img3", 10, 10, 50}};
  ModelRequest request = one_prompt();
  request.items.push_back(ThreadItem{ThreadItem::ToolResult{"c", result, std::nullopt}});

  const Answer first = f.ask(*client, request);
  ASSERT_FALSE(first.error);
  EXPECT_EQ(resolver->asked, (std::vector<std::pair<std::string, std::uint64_t>>{{"img1", 3750000}, {"img2", 3750000}}));
  ASSERT_FALSE(first.events.empty());
  // The notice about img2 has to come before any event of the model's own reply.
  EXPECT_EQ(first.events.front(),
            (ModelEvent{ModelEvent::Diagnostic{
                "anthropic",
                R"({"kind":"image_unavailable","message":"A saved image is missing or unreadable; it could not be verified visually."})"}}));
  // The same client sends the same request again. img2 is still missing, but the client must
  // remember that it has already reported it.
  const Answer second = f.ask(*client, request);
  ASSERT_FALSE(second.events.empty());
  EXPECT_FALSE(std::holds_alternative<ModelEvent::Diagnostic>(second.events.front().kind));
  const auto requests = f.server.requests();
  ASSERT_EQ(requests.size(), 2U);
  std::size_t images = 0;
  // Moving on by one after each match keeps find from returning the same place forever. One hit is
  // expected: img1 was resolved and img2 was not.
  for (std::size_t at = 0; (at = requests[0].body.find(R"("type":"base64")", at)) != std::string::npos; ++at) ++images;
  EXPECT_EQ(images, 1U);
}

// A node HTTP/2 server as a child process, killed at the end.
class NodeH2Server {
 public:
  // Writes the reply to a file, starts node with the certificate, key and reply paths, and waits
  // for the child to print its port as the first line of its output. If the pipe or the start
  // fails, or nothing is printed, the port stays 0, which the test checks for.
  NodeH2Server(const LoopbackHttpsServer& certificates, const std::string& reply) {
    reply_file_ = certificates.ca_file().parent_path() / "reply.sse";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child can open it.
    std::ofstream(reply_file_, std::ios::binary) << reply;
    const std::string script =
        florn::base_testing::checkout_folder() + "/desktop/infrastructure/agent/testing/h2_messages_server.js";
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe; it has no use for the read
    // end.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string cert = certificates.ca_file().string();
    const std::string key = certificates.key_file().string();
    const std::string body = reply_file_.string();
    // These pointers refer to the strings above, which must stay alive until the spawn call
    // returns.
    const char* argv[] = {"node", script.c_str(), cert.c_str(), key.c_str(), body.c_str(), nullptr};
    if (::posix_spawnp(&pid_, "node", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has closed its own write end by now. If the child exits without printing, read
    // returns 0 and the loop ends instead of waiting forever.
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    if (!line.empty()) port_ = std::stoi(line);
  }
  ~NodeH2Server() {
    // Needed before kill: a pid of 0 or -1 would signal a whole group of processes rather than one
    // child.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Waiting after the kill collects the child, which would otherwise remain as a zombie.
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  int port() const { return port_; }

 private:
  std::filesystem::path reply_file_;
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST(AnthropicMessages, SpeaksHttp2WhenTheServerOffersIt) {
  ClientFixture f;
  NodeH2Server h2(f.server, text_reply_body());
  ASSERT_GT(h2.port(), 0);
  // The fixture's client() is tied to the loopback server's address, so this client is built by
  // hand with the child's port. It trusts the same CA file, which the child was given as its
  // certificate.
  auto client = AnthropicMessages::create_for_tests(
      f.io.get_executor(), std::make_shared<MemorySecretStore>(std::optional<std::string>("sk-h2")), f.pool,
      request::Model::Opus, fmt::format("https://127.0.0.1:{}/v1/messages", h2.port()), f.server.ca_file().string(),
      10s);
  ASSERT_TRUE(client);
  const Answer answer = f.ask(**client);
  ASSERT_FALSE(answer.error) << answer.error->message();
  EXPECT_EQ(answer.events.back(), ModelEvent{ModelEvent::Stop{application::agent::types::StopReason::Complete}});
}

TEST(AnthropicMessages, RetryAfterReadsSecondsOrDates) {
  // A fixed present makes the results for dates independent of the real clock.
  const auto now = std::chrono::system_clock::from_time_t(1700000000);  // Tue, 14 Nov 2023 22:13:20 GMT
  // Spaces around the number and a leading plus are accepted, but a sign alone or a negative
  // number is not.
  EXPECT_EQ(retry_after_ms(" 7 ", now), 7000U);
  EXPECT_EQ(retry_after_ms("+2", now), 2000U);
  // This is the largest 64-bit value. Turning it into milliseconds would overflow, so the result
  // is expected to stop at the maximum; one more does not fit the type at all and gives nothing.
  EXPECT_EQ(retry_after_ms("18446744073709551615", now), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(retry_after_ms("18446744073709551616", now), std::nullopt);
  EXPECT_EQ(retry_after_ms("-1", now), std::nullopt);
  EXPECT_EQ(retry_after_ms("+", now), std::nullopt);
  EXPECT_EQ(retry_after_ms("", now), std::nullopt);
  // Ten seconds after now gives 10000. A date already past gives 0, which still counts as an
  // answer, unlike text that cannot be read.
  EXPECT_EQ(retry_after_ms("Tue, 14 Nov 2023 22:13:30 GMT", now), 10000U);
  EXPECT_EQ(retry_after_ms("Tue, 14 Nov 2023 22:13:00 GMT", now), 0U);
  EXPECT_EQ(retry_after_ms("soon", now), std::nullopt);
}

}  // namespace
}  // namespace florn::infrastructure::agent::anthropic
