#pragma once
// `OnboardingScreen` without a window: the real agent state with its real
// pump as its host over a real document session (agent/testing/
// agent_pump_fixture.hpp, the host's clock pinned), the real screens' state,
// the document's road over the session, the panels answering nothing, the
// typing on the canvas logged (`TypingLog`), no native window, and the host
// and the screens' upkeep answered by a log of what the screen asked of
// them.

#include <chrono>
#include <memory>
#include <utility>

#include "editor/agent/testing/agent_pump_fixture.hpp"
#include "editor/edits/testing/edit_verbs_rig.hpp"
#include "editor/onboarding/onboarding_screen.hpp"
#include "editor/onboarding/testing/key_recording_port.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/upkeep_actions.hpp"
#include "editor/testing/interface_stubs.hpp"

namespace florn::renderer::window {

// What the screen asked of the window and of the screens' upkeep, counted;
// the appearance light unless the test makes it dark.
struct OnboardingHostLog final : OnboardingHost, UpkeepActions {
  bool dark = false;
  int fits = 0;
  int keyboards_taken = 0;
  int rebuilds = 0;
  int settings_keyboards = 0;
  int outbox_resets = 0;

  void fit_window_to_screen() override { ++fits; }
  [[nodiscard]] bool appearance_dark() const override { return dark; }
  void onboarding_takes_keyboard() override { ++keyboards_taken; }
  void rebuild_overlay_bands() override { ++rebuilds; }
  void settings_takes_keyboard() override { ++settings_keyboards; }
  void reset_outbox() override { ++outbox_resets; }
};

// The screen over the agent state given `port` (none: no agent port), the
// clock pinned at `now`.
struct OnboardingScreenFixture {
  explicit OnboardingScreenFixture(std::shared_ptr<const AgentPort> port = nullptr) {
    agent.host.pinned = now;
    agent.desk.put_port(std::move(port));
  }
  OnboardingScreenFixture(const OnboardingScreenFixture&) = delete;
  OnboardingScreenFixture& operator=(const OnboardingScreenFixture&) = delete;

  DocumentSession& session() { return agent.session(); }
  AgentState& agent_state() { return agent.desk; }
  // The clock moves on by `by`.
  void advance(std::chrono::milliseconds by) {
    now += by;
    agent.host.pinned = now;
  }

  Instant now = std::chrono::steady_clock::now();
  AgentPumpFixture agent;
  Screens screens;
  PanelRequestsStub panels;
  TypingLog typing{agent.session()};
  OnboardingHostLog host;
  std::shared_ptr<shell::Window> no_window;
  OnboardingScreen onboarding{agent.context(), agent.desk, panels, screens, typing, agent.document, host, host,
                              no_window};
};

}  // namespace florn::renderer::window
