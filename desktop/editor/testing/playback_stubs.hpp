#pragma once
// Prototype playback for components tested without a window: a player over
// the test's own `Playback`, started and stopped as the program does it.

#include <chrono>

#include "domain/scene/ids.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/prototype_player.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/workers/pending_jobs.hpp"

namespace florn::renderer::window {

// The window as playback sees it: 1200 × 800 pixels with the left panel
// shown and no drag under way; the authoring view it leaves is empty and
// the one handed back is dropped; the keys go nowhere.
struct PlaybackWindowStub final : PlaybackHost, PanelRequestsStub, KeyboardFocus {
  [[nodiscard]] shell::PhysicalSize window_size() const override { return {1200, 800}; }
  [[nodiscard]] bool left_panel_shown() const override { return true; }
  [[nodiscard]] bool authoring_gesture() const override { return false; }
  AuthoringView leave_authoring() override { return {}; }
  void return_to_authoring(AuthoringView /*view*/) override {}
  [[nodiscard]] Instant window_now() const override { return Instant{std::chrono::seconds(1)}; }
  void focus_omnibar() override {}
  void restore_keyboard_focus() override {}
  protocol::Reply unbound_key(const shell::LogicalKey& /*key*/) override { return protocol::Reply::refused("unbound"); }
};

// A prototype player over `playback` in that window, with no work pending.
struct PlayerStub {
  PlayerStub(Playback& playback, const EditorContext& context)
      : playback(playback), player(playback, context, work, window, window, window) {}
  PlayerStub(const PlayerStub&) = delete;
  PlayerStub& operator=(const PlayerStub&) = delete;

  // Playback of `frame`, a top-level frame of the 2D scene `scene`: true
  // once it runs.
  bool start(const domain::SceneId& scene, const domain::NodeId& frame) {
    return player.start(scene, frame).has_value();
  }
  bool stop() { return player.stop(playback.runtime_token()).has_value(); }

  Playback& playback;
  PendingJobs work;
  PlaybackWindowStub window;
  PrototypePlayer player;
};

}  // namespace florn::renderer::window
