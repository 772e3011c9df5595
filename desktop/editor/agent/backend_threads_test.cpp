/*
 * Drives the back-end jobs against a scripted loopback server that maps "METHOD path" to a reply
 * body and records the requests it receives. Most tests call the thread bodies directly on the
 * test's own thread, so the result is already in the channel when the helper looks for it; one
 * test starts a real thread. The expected request lists pin down the order of the steps and the
 * point where a failing job stops.
 */
#include "editor/agent/backend_threads.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "editor/control/testing/backend_server.hpp"
#include "protocol/control/line_io.hpp"
#include "protocol/testing/loopback.hpp"

namespace florn::renderer::workers {
namespace FLORN_UNIT {

using namespace std::chrono_literals;

// Long limits, so that a slow machine does not turn into a failed exchange; a healthy run never
// waits this long.
const protocol::control::BackendTimeouts kGenerous{30s, 30s};
const base::Uuid kScene = base::Uuid::parse("0191e5d2-7a4b-7c3d-8e9f-0123456789ab").value();
// Differs from kScene only in its last group, so a swap of the two echoed ids would show in the
// comparison.
const base::Uuid kOther = base::Uuid::parse("0191e5d2-7a4b-7c3d-8e9f-fedcba987654").value();

using testing::BackendServer;

const std::string kThreadsPath = "GET /v1/agent/threads/" + kScene.to_string();

// The replies of a back end where every step succeeds. A test makes one step fail by erasing or
// replacing its entry, or by asking for something not listed, such as the key of provider 4. The
// two registry replies carry different efforts, "high" and "low", so a test can tell which one was
// read.
std::map<std::string, std::string> healthy_backend() {
  return {
      {"PUT /v1/agent/approvals/0191e5d2-7a4b-7c3d-8e9f-0123456789ab", "{}"},
      {"PUT /v1/agent/approvals/{0191e5d2-7a4b-7c3d-8e9f-0123456789ab}", "{}"},
      {"DELETE /v1/agent/turns/12345678901234567890", "{}"},
      {"PUT /v1/agent/effort", "{}"},
      {"PUT /v1/agent/models/selected", R"({"effort":"high"})"},
      {"GET /v1/agent/models", R"({"effort":"low"})"},
      {kThreadsPath, R"({"turns":[]})"},
      {"GET /v1/agent/skills?workspace=%2Fhome%2Fme%2Fmy%20work~x", R"({"skills":[]})"},
      {"GET /v1/onboarding/state", R"({"providers":[],"plan":{"label":"Free","terms":"none"},"extra":1})"},
      {"POST /v1/onboarding/providers/3/key", "{}"},
  };
}

// Runs one models request to its end: the result, and the redraws seen.
struct ModelsRun {
  // Empty when the job failed. That nothing was sent at all is reported by run_models as a test
  // failure of its own.
  std::optional<ModelsResult> result;
  int redraws = 0;
};
// Overwrites the channel, redraw, port, token, ids and timeouts of the request; the steps,
// workspace and request key stay as the test set them.
ModelsRun run_models(std::uint16_t port, ModelsRequest request) {
  auto [sender, receiver] = base::channel<std::optional<ModelsResult>>();
  int redraws = 0;
  request.result = std::move(sender);
  request.redraw = [&redraws] { ++redraws; };
  request.port = port;
  request.token = "back-end-token";
  request.scene = kScene;
  request.other = kOther;
  request.timeouts = kGenerous;
  // Runs to its end on this thread, which is why the plain int captured by reference needs no lock
  // and try_recv needs no wait.
  models_thread(std::move(request));
  auto sent = receiver.try_recv();
  EXPECT_TRUE(sent.has_value()) << "no result was sent";
  // There are two layers of optional: the outer one says that a message arrived, the inner one
  // that the job succeeded.
  return ModelsRun{sent ? std::move(*sent) : std::nullopt, redraws};
}

// The receiver is gone when this returns, so the sender only fills its field until run_models puts
// a live one there.
ModelsRequest blank_models_request() {
  auto [sender, receiver] = base::channel<std::optional<ModelsResult>>();
  return ModelsRequest{std::move(sender)};
}

// Asks for every optional step at once, so the recorded list shows the full order. With a model
// choice the registry comes from the PUT, and no "GET /v1/agent/models" may appear.
TEST(ModelsThread, MakesEveryRequestInOrderAndEchoesTheJob) {
  BackendServer server(healthy_backend());
  ModelsRequest request = blank_models_request();
  request.approval = ApprovalReply{"0191e5d2-7a4b-7c3d-8e9f-0123456789ab", ApprovalAnswer::Always};
  request.turn = "12345678901234567890";
  request.effort = "high";
  request.model_choice = ModelChoice{"codex", "gpt-x"};
  request.workspace = "/home/me/my work~x";
  request.request_key = "key-7";
  const auto run = run_models(server.port(), std::move(request));

  EXPECT_EQ(server.requests(), (std::vector<std::string>{
                                   "PUT /v1/agent/approvals/0191e5d2-7a4b-7c3d-8e9f-0123456789ab {\"answer\":\"always\"}",
                                   "DELETE /v1/agent/turns/12345678901234567890",
                                   "PUT /v1/agent/effort {\"effort\":\"high\"}",
                                   "PUT /v1/agent/models/selected {\"providerId\":\"codex\",\"modelId\":\"gpt-x\"}",
                                   kThreadsPath,
                                   "GET /v1/agent/skills?workspace=%2Fhome%2Fme%2Fmy%20work~x",
                               }));
  // The head is that of the last request, the skills fetch, so the token is shown to reach the end
  // of the sequence.
  EXPECT_NE(server.last_head().find("Authorization: Bearer back-end-token\r\n"), std::string::npos);
  ASSERT_TRUE(run.result.has_value());
  EXPECT_EQ(run.redraws, 1);
  // Comes from the reply to the model choice; the plain registry reply would have given "low".
  EXPECT_EQ(run.result->registry.effort, "high");
  EXPECT_EQ(run.result->registry.request_key, "key-7");
  EXPECT_EQ(run.result->registry.echoed_ids, (std::pair{kScene, kOther}));
  EXPECT_TRUE(run.result->registry.received_at.has_value());
  EXPECT_TRUE(run.result->turns.empty());
  // Present but empty, which differs from the absent list of a job without a workspace.
  EXPECT_EQ(run.result->skills, std::vector<protocol::AgentSkill>{});
}

// An empty workspace leaves the skills absent rather than empty, and the registry is fetched with
// the plain GET.
TEST(ModelsThread, WithoutChoiceOrWorkspaceFetchesRegistryAndTurnsOnly) {
  BackendServer server(healthy_backend());
  const auto run = run_models(server.port(), blank_models_request());
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"GET /v1/agent/models", kThreadsPath}));
  ASSERT_TRUE(run.result.has_value());
  EXPECT_EQ(run.result->registry.effort, "low");
  EXPECT_FALSE(run.result->skills.has_value());
}

// Each case breaks one id check, which comes before the exchange that would use the id, so the
// server sees no request across the whole loop. The redraw is still expected once per run, since
// the window has to learn of the failure too.
TEST(ModelsThread, BadIdsSendNothingAndYieldNone) {
  struct Case {
    const char* what;
    std::optional<std::string> approval;
    std::optional<std::string> turn;
  } cases[] = {
      {"21-digit turn", std::nullopt, "123456789012345678901"},
      {"turn with a letter", std::nullopt, "12a"},
      {"empty turn", std::nullopt, ""},
      {"approval not a UUID", "native-12", std::nullopt},
      {"approval with a path", "0191e5d2-7a4b-7c3d-8e9f-0123456789ab/../x", std::nullopt},
  };
  BackendServer server(healthy_backend());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModelsRequest request = blank_models_request();
    if (c.approval) request.approval = ApprovalReply{*c.approval, ApprovalAnswer::Deny};
    request.turn = c.turn;
    const auto run = run_models(server.port(), std::move(request));
    EXPECT_FALSE(run.result.has_value());
    EXPECT_EQ(run.redraws, 1);
  }
  EXPECT_TRUE(server.requests().empty());
}

// The approval has already gone out when the registry fetch fails. The workspace is set so that a
// job running on would show up as a threads or skills request in the list.
TEST(ModelsThread, StopsAtTheFirstFailedExchange) {
  auto bodies = healthy_backend();
  bodies.erase("GET /v1/agent/models");
  BackendServer server(bodies);
  ModelsRequest request = blank_models_request();
  // Braced ids are accepted and sent as given.
  request.approval = ApprovalReply{"{0191e5d2-7a4b-7c3d-8e9f-0123456789ab}", ApprovalAnswer::Allow};
  request.workspace = "w";
  const auto run = run_models(server.port(), std::move(request));
  EXPECT_FALSE(run.result.has_value());
  EXPECT_EQ(server.requests(),
            (std::vector<std::string>{
                "PUT /v1/agent/approvals/{0191e5d2-7a4b-7c3d-8e9f-0123456789ab} {\"answer\":\"allow\"}",
                "GET /v1/agent/models"}));
}

// The exchange itself succeeds here and the parsing fails: "[1" is cut-off JSON. The job must stop
// just as it does for a failed exchange, before the turns are fetched.
TEST(ModelsThread, AnUnreadableRegistryYieldsNone) {
  auto bodies = healthy_backend();
  bodies["GET /v1/agent/models"] = "[1";
  BackendServer server(bodies);
  EXPECT_FALSE(run_models(server.port(), blank_models_request()).result.has_value());
  EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /v1/agent/models"});
}

// Counterpart of run_models for the setup job. The redraw count goes out through the reference,
// and an empty return means a failed job, because a missing message is already reported by the
// expectation.
std::optional<protocol::OnboardingState> run_setup(std::uint16_t port, std::optional<SetupRequest::ProviderKey> key,
                                                   int& redraws) {
  auto [sender, receiver] = base::channel<std::optional<protocol::OnboardingState>>();
  setup_thread(SetupRequest{std::move(sender), [&redraws] { ++redraws; }, port, "t", std::move(key), kGenerous});
  auto sent = receiver.try_recv();
  EXPECT_TRUE(sent.has_value()) << "no result was sent";
  return sent ? std::move(*sent) : std::nullopt;
}

// The key travels as the bare request body, not wrapped in JSON. The scripted state has an
// additional member, "extra", which the reader has to tolerate.
TEST(SetupThread, SubmitsTheKeyThenReadsTheState) {
  BackendServer server(healthy_backend());
  int redraws = 0;
  const auto state = run_setup(server.port(), SetupRequest::ProviderKey{"sk-secret", 3}, redraws);
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"POST /v1/onboarding/providers/3/key sk-secret",
                                                         "GET /v1/onboarding/state"}));
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->plan.label, "Free");
  EXPECT_EQ(redraws, 1);
}

TEST(SetupThread, StateWithoutPlanOrAFailedKeyYieldsNone) {
  {
    auto bodies = healthy_backend();
    // Valid JSON without the "plan" member, so the request is made and only the reading fails.
    bodies["GET /v1/onboarding/state"] = R"({"providers":[]})";
    BackendServer server(bodies);
    int redraws = 0;
    EXPECT_FALSE(run_setup(server.port(), std::nullopt, redraws).has_value());
    EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /v1/onboarding/state"});
    EXPECT_EQ(redraws, 1);
  }
  {
    BackendServer server(healthy_backend());
    int redraws = 0;
    // No reply is scripted for provider 4, so the key is not accepted and the state must not be
    // requested.
    EXPECT_FALSE(run_setup(server.port(), SetupRequest::ProviderKey{"k", 4}, redraws).has_value());
    EXPECT_EQ(server.requests(), std::vector<std::string>{"POST /v1/onboarding/providers/4/key k"});
  }
}

// The one test that goes through a real detached thread, so it waits with a deadline instead of
// polling once. The empty redraw also covers the check that skips a missing callback. Receiving
// the result before the test ends keeps the server alive for both exchanges.
TEST(BackendThreads, SpawnedThreadAnswersOnItsChannel) {
  BackendServer server(healthy_backend());
  auto [sender, receiver] = base::channel<std::optional<protocol::OnboardingState>>();
  ASSERT_TRUE(spawn_setup_thread(SetupRequest{std::move(sender), {}, server.port(), "t", std::nullopt, kGenerous}));
  auto sent = receiver.recv_until(base::Receiver<std::optional<protocol::OnboardingState>>::Clock::now() + 30s);
  ASSERT_TRUE(sent.has_value());
  EXPECT_TRUE(sent->has_value());
}

TEST(BackendThreads, DebugDescriptionsNeverShowTheTokenOrTheKey) {
  // A long run of one letter, which could not turn up in the description by chance.
  const std::string token(64, 'f');
  ModelsRequest models = blank_models_request();
  models.port = 4100;
  models.token = token;
  models.turn = "12";
  models.approval = ApprovalReply{"0191e5d2-7a4b-7c3d-8e9f-0123456789ab", ApprovalAnswer::Always};
  const std::string described = debug_description(models);
  EXPECT_EQ(described.find(token), std::string::npos) << described;
  // The steps must still be readable, so an empty description would not pass.
  EXPECT_NE(described.find("cancel=12"), std::string::npos) << described;
  EXPECT_NE(described.find("answer=always"), std::string::npos) << described;

  auto [sender, receiver] = base::channel<std::optional<protocol::OnboardingState>>();
  SetupRequest setup{std::move(sender), {}, 4100, token, SetupRequest::ProviderKey{"sk-secret-1", 3}, kGenerous};
  const std::string setup_text = debug_description(setup);
  EXPECT_EQ(setup_text.find(token), std::string::npos) << setup_text;
  EXPECT_EQ(setup_text.find("sk-secret-1"), std::string::npos) << setup_text;
  EXPECT_NE(setup_text.find("provider: 3"), std::string::npos) << setup_text;
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::workers
