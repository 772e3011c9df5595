// The window's side of the agent back end against a loopback server: the
// model request's order of exchanges, one request in flight with the later
// choice sent after its answer, and turn ids that never reach the back end.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/control/testing/backend_server.hpp"
#include "editor/editor_window.hpp"
#include "editor/testing/window_testing.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace std::chrono_literals;
using protocol::Request;

const std::string kToken(64, 'a');

std::map<std::string, std::string> backend_for(const EditorWindow& window) {
  return {
      {"GET /v1/agent/models", R"({"effort":"high"})"},
      {"PUT /v1/agent/models/selected", R"({"effort":"high"})"},
      {"GET /v1/agent/threads/" + window.document().id().to_string(), R"({"turns":[]})"},
      {"DELETE /v1/agent/turns/123", "{}"},
  };
}

// Polls the window until its model request has answered.
void settle(EditorWindow& window) {
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (window.model_request_in_flight() && std::chrono::steady_clock::now() < give_up) {
    window.poll_agent_backend();
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_FALSE(window.model_request_in_flight());
}

// The requests seen so far, waiting until there are at least `count`.
std::vector<std::string> requests_of(workers::testing::BackendServer& server, std::size_t count) {
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (server.requests().size() < count && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(5ms);
  }
  return server.requests();
}

TEST(AgentBackend, FirstRequestFetchesModelsThenTheDocumentsThreadsWithoutSkills) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  workers::testing::BackendServer server(backend_for(*window));
  // Nothing without an endpoint.
  window->refresh_agent_backend();
  EXPECT_FALSE(window->model_request_in_flight());
  ASSERT_EQ(window->control(Request{Request::OnboardingEndpoint{server.port(), kToken}}).encode(), "ok");
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::AgentPrompt>(
      window->control(Request{Request::AgentPoll{"codex", true}}).value));
  ASSERT_TRUE(window->model_request_in_flight());
  settle(*window);
  EXPECT_EQ(server.requests(), (std::vector<std::string>{
                                   "GET /v1/agent/models",
                                   "GET /v1/agent/threads/" + window->document().id().to_string(),
                               }));
  EXPECT_EQ(server.last_head().find(kToken) != std::string::npos, true);
}

TEST(AgentBackend, AChoiceMadeDuringARequestIsSentOnceAfterIt) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  workers::testing::BackendServer server(backend_for(*window));
  (void)window->control(Request{Request::OnboardingEndpoint{server.port(), kToken}});
  window->send_model_settings(workers::ModelChoice{"codex", "first"});
  window->send_model_settings(workers::ModelChoice{"codex", "second"});
  // The second choice goes out as soon as the first has answered.
  settle(*window);
  const auto seen = server.requests();
  std::vector<std::string> choices;
  for (const auto& request : seen) {
    if (request.starts_with("PUT /v1/agent/models/selected")) choices.push_back(request);
  }
  ASSERT_EQ(choices.size(), 2U) << ::testing::PrintToString(seen);
  EXPECT_NE(choices[0].find(R"("modelId":"first")"), std::string::npos) << choices[0];
  EXPECT_NE(choices[1].find(R"("modelId":"second")"), std::string::npos) << choices[1];
}

TEST(AgentBackend, OnlyARunningBackendTurnIsCancelled) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  workers::testing::BackendServer server(backend_for(*window));
  (void)window->control(Request{Request::OnboardingEndpoint{server.port(), kToken}});
  const std::string long_id(21, '1');
  EditorWindow::Testing::agent_turns(*window) = {{"native-1", AgentTurnState::Running},
                                                 {"abc", AgentTurnState::Running},
                                                 {long_id, AgentTurnState::Running},
                                                 {"77", AgentTurnState::Done},
                                                 {"123", AgentTurnState::Running}};
  for (const std::string turn : {"native-1", "abc", long_id.c_str(), "77", "123"}) window->cancel_agent_turn(turn);
  // The one valid cancellation arrives with its scene's threads; nothing else.
  const auto seen = requests_of(server, 1);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "DELETE /v1/agent/turns/123");
  for (const auto& request : seen) EXPECT_EQ(request.find("/turns/") == std::string::npos || request == seen[0], true);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
