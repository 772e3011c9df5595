#pragma once
// `Playback`: prototype playback's own state, an area of the window beside
// the screens, which the prototype player changes and the Present window
// and the areas that refuse work while a prototype plays read: the
// runtime, the playing screen, the simulated pointer, the clock and the
// authoring view a start saved.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/math/vec2.hpp"
#include "base/uuid/uuid.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/codec/reply.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/interaction/prototype/prototype_runtime.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"

namespace florn::renderer::window {

// The prototype runtime token: the playback session and its clock
// generation. What is built for one token is rebuilt once it moves on.
struct PrototypeToken {
  base::Uuid session;
  std::uint64_t generation = 0;

  friend bool operator==(const PrototypeToken&, const PrototypeToken&) = default;
};

// The simulated pointer of the playing prototype, in the playback screen's
// own view (physical pixels).
struct PrototypePointer {
  std::optional<base::Vec2> position;
  bool pressed = false;

  friend bool operator==(const PrototypePointer&, const PrototypePointer&) = default;
};

// What a start of playback saved of the authoring view and its stop writes
// back.
struct AuthoringView {
  std::optional<domain::SceneId> open_scene;
  camera::Camera2d camera;
  std::optional<camera::Camera3d> orbit;
  std::vector<domain::NodeId> selection;
  std::optional<domain::NodeId> entered_container;
};

// The runtime's running state; null while it is stopped.
[[nodiscard]] const prototype::PrototypeRunning* running_of(const prototype::PrototypeRuntime& runtime);

// Prototype playback: the runtime the requests and the pointer act on, the
// prepared playing screen, the simulated pointer, the clock (the last tick,
// total time, generation and the pending timed step) and the authoring view
// saved at the start.
struct Playback {
  prototype::PrototypeRuntime runtime;
  // Set while a session runs, from its start to its stop.
  bool running = false;
  std::unique_ptr<prototype::PrototypeScreenRender> screen;
  PrototypePointer pointer;
  base::Uuid token = base::new_v7();
  std::uint64_t generation = 0;
  std::uint64_t total_ms = 0;
  // The pending timed step: its end (total playback ms) and whether it ran.
  std::optional<std::uint64_t> step_end_ms;
  bool step_finished = false;
  // None while the clock stands still.
  std::optional<std::chrono::steady_clock::time_point> last_tick;
  // Set for playback the chrome started; request-started playback moves
  // its clock only by "prototypeadvance".
  std::optional<std::chrono::steady_clock::time_point> clock_anchor;
  std::optional<AuthoringView> saved_view;

  [[nodiscard]] PrototypeToken runtime_token() const { return {token, generation}; }
  // The session, then the revision, against the runtime's version.
  [[nodiscard]] std::optional<std::string> token_refusal(const base::Uuid& session, std::uint64_t revision) const;
  // The runtime's state as control replies carry it.
  [[nodiscard]] protocol::PrototypeSnapshot snapshot() const;
  // Whether an after-delay interaction is due `elapsed_ms` from now.
  [[nodiscard]] bool due_after_delay(const domain::Document& document, std::uint64_t elapsed_ms) const;

  // A started runtime takes over: the view it leaves is saved, its screen
  // plays, and the clock stands until the chrome anchors it.
  void begin(prototype::PrototypeRuntime started, prototype::PrototypeScreenRender shown, AuthoringView leaving);
  // The session stopped: the saved view is handed back and the screen and
  // clock go. Only while a view is saved.
  [[nodiscard]] AuthoringView end();
  // A new session of the chrome: its own token, a clock from zero, the
  // pointer released.
  void restart_clock();
  // One clock step of `elapsed_ms` with nothing due: the total and the
  // generation move on and the screen follows; false when the clock cannot
  // move (stopped, or its generation exhausted).
  bool advance_clock(std::uint64_t elapsed_ms);
};

}  // namespace florn::renderer::window
