// The built-in agent as a person meets it: the whole editor (the test
// program that aims the provider client at a loopback Messages server)
// under Xvfb, with a private keyring, driven with the mouse and keys only.
// The key typed on the onboarding screen lands in the keyring, where
// another program finds it, and never in the editor's log.

#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/agent/host.hpp"
#include "app/agent/testing/private_keyring.hpp"
#include "app/testing/built_paths.hpp"
#include "app/testing/live_editor.hpp"
#include "editor/control/testing/backend_server.hpp"
#include "infrastructure/agent/testing/loopback_https_server.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/bands/onboarding/onboarding.hpp"
#include "ui/bands/welcome/welcome.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;
using infrastructure::agent::testing::LoopbackHttpsServer;
namespace onboarding = ui::onboarding;

constexpr std::uint64_t kNativeRow = 10000;

// The onboarding screen as a live agent port without a back end shows it:
// the built-in agent's provider, then the back end's offline row.
onboarding::OnboardingModel native_rows() {
  onboarding::OnboardingModel model;
  model.providers = {onboarding::Provider{kNativeRow, "Anthropic", true, false, std::nullopt},
                     onboarding::Provider{0, "Codex", false, false, std::string(onboarding::kOffline)}};
  model.plan = onboarding::Plan{"Local — no account", "The editor works offline."};
  model.rows_known = true;
  return model;
}

// Where the onboarding band showing `model` puts `role`, with the key form
// of `editing` open or not.
ui::Rect onboarding_box(const onboarding::OnboardingModel& model, std::string_view role,
                        std::optional<std::uint64_t> editing = std::nullopt) {
  onboarding::Onboarding band;
  renderer::layout::Shaper measure;
  band.editing = editing;
  band.key_focused = editing.has_value();
  band.rebuild(model, measure);
  return role_box(band.surface, role);
}

ui::Rect onboarding_box(std::string_view role, std::optional<std::uint64_t> editing = std::nullopt) {
  return onboarding_box(native_rows(), role, editing);
}

ui::Rect welcome_connect() {
  ui::Welcome welcome;
  welcome.rebuild(ui::WelcomeModel{});
  return role_box(welcome.surface, "welcome/connect");
}

class NativeAgentEndToEnd : public LiveEditor {
 protected:
  static void SetUpTestSuite() { keyring_ = new app::agent::testing::PrivateKeyring(); }
  static void TearDownTestSuite() {
    delete keyring_;
    keyring_ = nullptr;
  }
  void SetUp() override {
    LiveEditor::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!keyring_->skip().empty()) GTEST_SKIP() << keyring_->skip();
    keyring_->clear(app::agent::kProviderService, "anthropic");
  }

  // A run of the whole editor against `provider`, on the private keyring's
  // session bus.
  std::unique_ptr<EditorProcess> launch_against(const LoopbackHttpsServer& provider, const std::string& tag) const {
    std::vector<std::string> env = environment();
    for (std::string& entry : env) {
      if (entry.starts_with("DBUS_SESSION_BUS_ADDRESS=")) {
        entry = std::string("DBUS_SESSION_BUS_ADDRESS=") + std::getenv("DBUS_SESSION_BUS_ADDRESS");
      }
    }
    return std::make_unique<EditorProcess>(
        folder_, env, tag,
        std::vector<std::string>{loopback_editor_executable(), provider.url(), provider.ca_file().string()});
  }

  // The provider key as another program reads it from the keyring, once it
  // is there (empty when it never came).
  static std::string stored_key(const std::string& expected) {
    const auto deadline = Clock::now() + kPatience;
    std::string found;
    while (Clock::now() < deadline) {
      found = keyring_->lookup(app::agent::kProviderService, "anthropic");
      if (found == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return found;
  }

  // From the welcome screen, "Connect an agent", the built-in provider's
  // row, `key` typed and entered, then "Skip" into an untitled document;
  // whether the window grew into the editor.
  bool connect_with_key(EditorProcess& editor, std::uint64_t window, const std::string& key) const {
    const ui::Rect connect = welcome_connect();
    const ui::Rect row = onboarding_box(fmt::format("onboarding/provider/{}/connect", kNativeRow));
    EXPECT_TRUE(click_until_changed(window, mid_x(connect), mid_y(connect), row)) << "no onboarding screen";
    const ui::Rect field = onboarding_box("onboarding/key", kNativeRow);
    EXPECT_TRUE(click_until_changed(window, mid_x(row), mid_y(row), field)) << "no key form";
    type(window, key);
    keys(window, {"Return"});
    EXPECT_EQ(stored_key(key), key) << editor.output();
    const ui::Rect skip = onboarding_box("onboarding/skip");
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      click(window, mid_x(skip), mid_y(skip));
      for (int i = 0; i < 15; ++i) {
        if (window_size(window).first > 720) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
    return false;
  }

  static inline app::agent::testing::PrivateKeyring* keyring_ = nullptr;
};

TEST_F(NativeAgentEndToEnd, AKeyTypedOnTheOnboardingScreenIsKeptInTheKeyringAndNeverLogged) {
  LoopbackHttpsServer provider;
  auto editor = launch_against(provider, "onboarding");
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u) << editor->output();
  const std::string key = "sk-native-e2e-4b1d";
  ASSERT_TRUE(connect_with_key(*editor, window, key)) << editor->output();
  // The editor window has the untitled document's first scene.
  ASSERT_TRUE(wait_for_token());
  Control control(port(), token());
  const protocol::Reply reply = control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Status{}}}, false);
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::State>(reply.value)) << refusal_of(reply);
  editor->kill(SIGTERM);
  EXPECT_EQ(editor->output().find(key), std::string::npos);
  EXPECT_EQ(slurp(folder_ / "onboarding.err").find(key), std::string::npos);
  // Nothing reached the provider: saving a key asks it nothing.
  EXPECT_TRUE(provider.requests().empty());
}

// The back end's onboarding rows, announced as the agent panel does (every
// second): a key typed into its row goes to the back end exactly, and to
// nothing else.
class OnboardingEndToEnd : public LiveEditor {};

const std::string kBackendToken(64, 'b');

TEST_F(OnboardingEndToEnd, AKeyTypedForABackEndRowOnTheOnboardingScreenGoesToTheBackEndExactly) {
  using renderer::workers::testing::BackendServer;
  BackendServer backend({{"GET /v1/onboarding/state",
                          R"({"providers":[{"index":3,"displayName":"Other","connectable":true,"connected":false}],)"
                          R"("plan":{"label":"Team","terms":"Paid"}})"},
                         {"POST /v1/onboarding/providers/3/key", "{}"}});
  auto editor = launch("onboarding-backend");
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u) << editor->output();
  ASSERT_TRUE(wait_for_token());
  std::atomic<bool> done{false};
  std::thread announcer([&] {
    Control agent(port(), token(), true);
    while (!done.load()) {
      const protocol::Reply reply =
          agent.ask(protocol::Request{protocol::Request::OnboardingEndpoint{backend.port(), kBackendToken}}, false);
      EXPECT_EQ(refusal_of(reply), "<not refused>") << editor->output();
      for (int i = 0; i < 10 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  onboarding::OnboardingModel rows;
  rows.providers = {onboarding::Provider{kNativeRow, "Anthropic", true, false, std::nullopt},
                    onboarding::Provider{3, "Other", true, false, std::nullopt}};
  rows.plan = onboarding::Plan{"Team", "Paid"};
  rows.rows_known = true;
  const ui::Rect connect = welcome_connect();
  const ui::Rect row = onboarding_box(rows, "onboarding/provider/3/connect");
  EXPECT_TRUE(click_until_changed(window, mid_x(connect), mid_y(connect), row)) << "no onboarding screen";
  // The back end's row shows once its rows are fetched.
  const ui::Rect field = onboarding_box(rows, "onboarding/key", 3);
  EXPECT_TRUE(click_until_changed(window, mid_x(row), mid_y(row), field)) << "no key form";
  type(window, "sk-other-3");
  keys(window, {"Return"});
  const auto deadline = Clock::now() + kPatience;
  const std::string sent = "POST /v1/onboarding/providers/3/key sk-other-3";
  auto has_key = [&] {
    const auto requests = backend.requests();
    return std::ranges::find(requests, sent) != requests.end();
  };
  while (Clock::now() < deadline && !has_key()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  done = true;
  announcer.join();
  EXPECT_TRUE(has_key()) << ::testing::PrintToString(backend.requests());
  editor->kill(SIGTERM);
  EXPECT_EQ(editor->output().find("sk-other-3"), std::string::npos);
  EXPECT_EQ(editor->output().find(kBackendToken), std::string::npos);
}

}  // namespace
}  // namespace FLORN_UNIT
