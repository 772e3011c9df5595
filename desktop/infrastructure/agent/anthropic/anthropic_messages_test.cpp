#include "infrastructure/agent/anthropic/anthropic_messages.hpp"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "application/agent/ports/awaited_secret.hpp"
#include "application/agent/testing/memory_secret_store.hpp"
#include "application/agent/testing/run_awaitable.hpp"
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
  std::optional<ModelError> error;
  std::vector<ModelEvent> events;

  const ModelError& failure() const {
    if (error) return *error;
    return std::get<ModelEvent::Failed>(events.back().kind).error;
  }
};

struct ClientFixture {
  LoopbackHttpsServer server;
  asio::io_context io;
  std::shared_ptr<application::agent::ports::AsioBlockingPool> pool =
      std::make_shared<application::agent::ports::AsioBlockingPool>(1);

  std::shared_ptr<AnthropicMessages> client(application::agent::ports::SecretLookup key = std::optional<std::string>("sk-test"),
                                            bool trust = true, std::chrono::milliseconds idle = 10s) {
    auto made = AnthropicMessages::create_for_tests(
        io.get_executor(), std::make_shared<MemorySecretStore>(std::move(key)), pool, request::Model::Opus,
        server.url(), trust ? std::optional<std::string>(server.ca_file().string()) : std::nullopt, idle);
    EXPECT_TRUE(made);
    return *made;
  }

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
        if (!event) break;
        answer.events.push_back(std::move(*event));
      }
      co_return answer;
    }());
  }
};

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
  std::vector<std::string> ours;
  for (const auto& [name, value] : requests[0].headers) {
    if (name == "x-api-key" || name.starts_with("anthropic-") || name == "content-type") ours.push_back(name);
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
  EXPECT_EQ(ours, (std::vector<std::string>{"x-api-key", "anthropic-version", "anthropic-beta", "content-type"}));
  auto expected_body = request::build_resolved(request::Model::Opus, request::Effort::High,
                                               request::BlockBinding::DropBlock, one_prompt(), {});
  EXPECT_EQ(requests[0].body, *request::encode_body(expected_body->body, one_prompt().items));
}

TEST(AnthropicMessages, StatusesBecomeErrorsWithTheirKinds) {
  const struct {
    std::string name;
    ScriptedResponse response;
    std::string message;
    ModelErrorKind kind;
    std::optional<std::uint64_t> retry_after;
  } cases[] = {
      {"rate limit", reply(429, "{}", {{"retry-after", "7"}, {"request-id", "req_9"}}),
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
  pieces[64].replace(10, 9, "retention");
  pieces[65].replace(10, 18, "prompt is too long");
  std::string whole;
  for (const auto& piece : pieces) whole += piece;

  ClientFixture f;
  f.server.push(reply(400, whole));
  ScriptedResponse slow;
  slow.status = 400;
  for (const auto& piece : pieces) slow.pieces.push_back({piece, 3ms});
  f.server.push(slow);
  auto client = f.client();
  EXPECT_EQ(f.ask(*client).error->message_text, "Anthropic could not accept this request");
  EXPECT_EQ(f.ask(*client).error->message_text, "This Anthropic model requires an account with 30-day data retention");
}

TEST(AnthropicMessages, KeysAndTrustFailBeforeOrWithoutARequest) {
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
  bool empty_key = false;
  for (const auto& [name, value] : requests[0].headers) empty_key |= name == "x-api-key" && value.empty();
  EXPECT_TRUE(empty_key);
}

TEST(AnthropicMessages, StreamFailuresEndTheReply) {
  const std::string start = sse_event(R"({"type":"message_start","message":{}})");
  const std::string block = sse_event(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":"a"}})") +
                            sse_event(R"({"type":"content_block_stop","index":0})");
  ScriptedResponse early = reply(200, start + block);
  ScriptedResponse error = reply(200, start + sse_event(R"({"type":"error","error":{"type":"overloaded_error"}})"));
  ScriptedResponse trickle;
  trickle.pieces.push_back({start, 0ms});
  // Bytes keep coming, but no event completes within the idle limit.
  for (int i = 0; i < 12; ++i) trickle.pieces.push_back({i == 0 ? "data: {\"type\":" : " ", 50ms});
  trickle.stall = true;
  ScriptedResponse cut = reply(200, start);
  cut.close_before_last_chunk = true;
  const struct {
    std::string name;
    ScriptedResponse response;
    std::string message;
  } cases[] = {
      {"ended early", early, "Anthropic stream ended early; retrying (HTTP 200; request-id r)"},
      {"error event", error, "Anthropic stream interrupted; retrying (HTTP 200; request-id r)"},
      {"idle", trickle, "Anthropic stream timed out; retrying (HTTP 200; request-id r)"},
      {"connection cut", cut, "Anthropic stream interrupted; retrying (HTTP 200; request-id r)"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    ClientFixture f;
    c.response.headers.emplace_back("request-id", "r");
    f.server.push(c.response);
    auto client = f.client(std::optional<std::string>("k"), true, 200ms);
    const Answer answer = f.ask(*client);
    ASSERT_FALSE(answer.error);
    ASSERT_FALSE(answer.events.empty());
    EXPECT_EQ(answer.failure().message(), c.message);
    EXPECT_EQ(answer.failure().kind, ModelErrorKind::Transient);
  }
}

TEST(AnthropicMessages, RetryAfterReadsSecondsOrDates) {
  const auto now = std::chrono::system_clock::from_time_t(1700000000);  // Tue, 14 Nov 2023 22:13:20 GMT
  EXPECT_EQ(retry_after_ms(" 7 ", now), 7000U);
  EXPECT_EQ(retry_after_ms("+2", now), 2000U);
  EXPECT_EQ(retry_after_ms("18446744073709551615", now), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(retry_after_ms("18446744073709551616", now), std::nullopt);
  EXPECT_EQ(retry_after_ms("-1", now), std::nullopt);
  EXPECT_EQ(retry_after_ms("+", now), std::nullopt);
  EXPECT_EQ(retry_after_ms("", now), std::nullopt);
  EXPECT_EQ(retry_after_ms("Tue, 14 Nov 2023 22:13:30 GMT", now), 10000U);
  EXPECT_EQ(retry_after_ms("Tue, 14 Nov 2023 22:13:00 GMT", now), 0U);
  EXPECT_EQ(retry_after_ms("soon", now), std::nullopt);
}

}  // namespace
}  // namespace florn::infrastructure::agent::anthropic
