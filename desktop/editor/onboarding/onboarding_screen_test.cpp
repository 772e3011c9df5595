// The onboarding screen without a window (onboarding/testing/
// onboarding_screen_fixture.hpp): its rows with and without an agent port
// and a live back end, the endpoint's lease, keys for the in-process
// provider and for the back end, and leaving the screen from the welcome
// screen. The back end is a loopback server thread recording requests; the
// clock is pinned. Opening the screen by each road, the key field's text
// menu and paste and its caret placed by a press cross the window's input,
// the pickers and the panels, so they keep the window
// (window_screens_test.cpp).

#include "editor/onboarding/onboarding_screen.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/control/testing/backend_server.hpp"
#include "editor/onboarding/testing/onboarding_screen_fixture.hpp"
#include "editor/screens/welcome_state.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace std::chrono_literals;
using workers::testing::BackendServer;

const std::string kToken(64, 'b');
const std::string kOffline = "Agent backend unavailable. The editor works offline.";

std::string state_with(const std::string& providers) {
  return R"({"providers":[)" + providers + R"(],"plan":{"label":"Team","terms":"Paid"}})";
}

std::string provider(int index, const std::string& name) {
  return R"({"index":)" + std::to_string(index) + R"(,"displayName":")" + name +
         R"(","connectable":true,"connected":false})";
}

// The screen over the agent state; a back end's endpoint announced as the
// request dispatcher hands a client's "onboardingendpoint" on (its answer,
// "ok", is the window's: control/agent_backend_test.cpp).
struct Fixture : OnboardingScreenFixture {
  using OnboardingScreenFixture::OnboardingScreenFixture;
  void announce(std::uint16_t port_number, const std::string& token = kToken) {
    agent_state().set_onboarding_endpoint(port_number, token);
  }
  // Pumps until the awaited setup job has answered.
  void settle() {
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (agent_state().setup_request_in_flight() && std::chrono::steady_clock::now() < give_up) {
      onboarding.pump();
      std::this_thread::sleep_for(2ms);
    }
    ASSERT_FALSE(agent_state().setup_request_in_flight());
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& row : agent_state().onboarding().model.providers) out.push_back(row.display_name);
    return out;
  }
};

TEST(OnboardingScreen, RowsWithoutAPortWithTheOfflinePortAndWithALivePort) {
  {
    Fixture f;
    f.onboarding.open();
    ASSERT_TRUE(f.agent_state().onboarding().band);
    EXPECT_TRUE(f.agent_state().onboarding().model.providers.empty());
    EXPECT_FALSE(f.agent_state().onboarding().model.rows_known);
    EXPECT_EQ(f.agent_state().onboarding().model.plan.label, "Plan service unavailable");
  }
  {
    Fixture f(std::make_shared<UnavailableAgent>());
    f.onboarding.open();
    const auto& rows = f.agent_state().onboarding().model.providers;
    ASSERT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Codex"}));
    EXPECT_EQ(rows[0].index, 10000U);
    EXPECT_FALSE(rows[0].connectable);
    EXPECT_EQ(rows[0].reason, std::optional<std::string>("Native agent unavailable. The editor works offline."));
  }
  {
    Fixture f(std::make_shared<KeyRecordingPort>());
    f.onboarding.open();
    const auto& model = f.agent_state().onboarding().model;
    ASSERT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Codex"}));
    EXPECT_TRUE(model.providers[0].connectable);
    EXPECT_TRUE(model.providers[0].connected);
    EXPECT_FALSE(model.providers[1].connectable);
    EXPECT_EQ(model.providers[1].reason, std::optional<std::string>(kOffline));
    EXPECT_EQ(model.plan.label, "Local — no account");
    EXPECT_TRUE(model.rows_known);
  }
}

TEST(OnboardingScreen, BackEndRowsFollowTheNativeRowWhileTheEndpointIsRenewed) {
  Fixture f(std::make_shared<KeyRecordingPort>());
  BackendServer server({{"GET /v1/onboarding/state",
                         state_with(provider(1, "Claude") + "," + provider(2, "Anthropic") + "," + provider(3, "Other"))}});
  f.onboarding.open();
  f.announce(server.port());
  ASSERT_TRUE(f.agent_state().setup_request_in_flight());
  f.settle();
  EXPECT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Other"}));
  EXPECT_EQ(f.agent_state().onboarding().model.providers[0].index, 10000U);
  EXPECT_EQ(f.agent_state().onboarding().model.plan.label, "Team");

  // Renewed every second, nothing is fetched again and the rows stay.
  for (int i = 0; i < 3; ++i) {
    f.advance(1000ms);
    f.announce(server.port());
    f.onboarding.pump();
    EXPECT_FALSE(f.agent_state().setup_request_in_flight());
  }
  EXPECT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Other"}));
  EXPECT_EQ(server.requests().size(), 1U);

  // A new token refetches at once.
  f.announce(server.port(), std::string(64, 'c'));
  EXPECT_TRUE(f.agent_state().setup_request_in_flight());
  f.settle();
  EXPECT_EQ(server.requests().size(), 2U);

  // Three seconds of silence: the offline rows again.
  f.advance(3000ms);
  f.onboarding.pump();
  EXPECT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Codex"}));
  EXPECT_EQ(f.agent_state().onboarding().model.plan.label, "Local — no account");
}

TEST(OnboardingScreen, KeysGoToThePortOrTheBackEndAndARefusedOneKeepsTheRows) {
  auto port = std::make_shared<KeyRecordingPort>();
  Fixture f(port);
  // No key route is open to the back end: "/key" answers 404.
  BackendServer server({{"GET /v1/onboarding/state", state_with(provider(3, "Other"))}});
  f.onboarding.open();
  f.announce(server.port());
  f.settle();

  // The native row's key reaches the port alone.
  f.onboarding.apply_intents(
      {ui::Intent{ui::Intent::SaveProviderKey{10000, "sk-native"}}});
  EXPECT_TRUE(f.agent_state().onboarding().model.busy);
  EXPECT_EQ(port->keys(), (std::vector<std::string>{"sk-native"}));
  EXPECT_FALSE(f.agent_state().setup_request_in_flight());
  EXPECT_EQ(server.requests().size(), 1U);

  // A back-end row's key goes out exactly; the refusal keeps the rows.
  f.onboarding.apply_intents({ui::Intent{ui::Intent::SaveProviderKey{3, "sk-1"}}});
  ASSERT_TRUE(f.agent_state().setup_request_in_flight());
  f.settle();
  ASSERT_EQ(server.requests().size(), 2U);
  EXPECT_EQ(server.requests()[1], "POST /v1/onboarding/providers/3/key sk-1");
  const auto& model = f.agent_state().onboarding().model;
  EXPECT_EQ(model.status, "AgentApiKeyRefused: the key could not be saved. " + kOffline);
  EXPECT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Other"}));
  EXPECT_FALSE(model.busy);
}

TEST(OnboardingScreen, AFailedStateFetchShowsTheOfflineStatus) {
  Fixture f(std::make_shared<KeyRecordingPort>());
  BackendServer server({});
  f.onboarding.open();
  f.announce(server.port());
  f.settle();
  EXPECT_EQ(f.agent_state().onboarding().model.status, kOffline);
  EXPECT_EQ(f.agent_state().onboarding().model.plan.label, "Plan service unavailable");
}

TEST(OnboardingScreen, SkipFromTheWelcomeScreenOpensAnUntitledDocumentWithOneScene) {
  Fixture f;
  // Nothing open yet, as under the welcome screen.
  ASSERT_TRUE(f.session().replace_document(domain::Document::untitled(), std::nullopt, SessionLocks{}));
  f.screens.put_welcome(WelcomeScreen{base::channel<WelcomeJob>().first});
  ASSERT_TRUE(f.session().document().scenes().empty());
  f.onboarding.open();
  f.onboarding.apply_intents({ui::Intent{ui::Intent::FinishOnboarding{}}});
  EXPECT_FALSE(f.agent_state().onboarding().band);
  ASSERT_EQ(f.session().document().scenes().size(), 1U);
  EXPECT_EQ(f.session().document().scenes().front().name(), "Scene 1");
  EXPECT_EQ(f.host.fits, 1) << "the window is asked to fit the editor's screen";

  // With a document open, leaving keeps it.
  f.onboarding.open();
  f.onboarding.finish();
  EXPECT_FALSE(f.agent_state().onboarding().band);
  EXPECT_EQ(f.session().document().scenes().size(), 1U);
}

// The window draws the screen's change only when its stamp moved: opening
// it, its band's intents and the leaving move it; pumping, rebuilding or
// leaving a screen that is not up leave it.
TEST(OnboardingScreen, OpeningAnIntentAndLeavingMoveTheStampAndIdleStepsDoNot) {
  Fixture f;
  struct Step {
    const char* what;
    std::function<void()> run;
    bool moves;
  };
  const std::vector<Step> steps{
      {"a rebuild while the screen is not up", [&] { f.onboarding.rebuild(); }, false},
      {"a pump while the screen is not up", [&] { f.onboarding.pump(); }, false},
      {"leaving a screen that is not up", [&] { f.onboarding.finish(); }, false},
      {"the screen opens", [&] { f.onboarding.open(); }, true},
      {"an event its band took, without intents", [&] { f.onboarding.apply_intents({}); }, true},
      {"the screen is left", [&] { f.onboarding.finish(); }, true},
      {"leaving it again", [&] { f.onboarding.finish(); }, false},
  };
  for (const Step& step : steps) {
    const std::uint64_t before = f.onboarding.shown_stamp();
    step.run();
    EXPECT_EQ(f.onboarding.shown_stamp() != before, step.moves) << step.what;
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
