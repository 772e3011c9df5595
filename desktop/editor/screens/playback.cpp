// Prototype playback's own state: its token and the requests' guard, the
// snapshot control replies carry, the start that saves the authoring view
// and the stop that hands it back, and the clock of the chrome's sessions.

#include <algorithm>
#include <limits>
#include <utility>

#include "base/text/format.hpp"
#include "editor/screens/playback.hpp"

namespace florn::renderer::window {

// The pointer reaches into the runtime's own state, so it must not be kept across a change of that
// state.
const prototype::PrototypeRunning* running_of(const prototype::PrototypeRuntime& runtime) {
  return std::get_if<prototype::PrototypeRunning>(&runtime.state());
}

std::optional<std::string> Playback::token_refusal(const base::Uuid& session, std::uint64_t revision) const {
  const auto& version = runtime.version();
  if (session != version.session) {
    return fmt::format("prototype session mismatch: expected {}, found {}", version.session.to_string(),
                       session.to_string());
  }
  // Only an exact match passes: at revision 5, both 4 and 6 are refused.
  if (revision != version.revision) {
    return fmt::format("stale prototype revision: expected {}, found {}", version.revision, revision);
  }
  return std::nullopt;
}

protocol::PrototypeSnapshot Playback::snapshot() const {
  protocol::PrototypeSnapshot snapshot;
  snapshot.session = runtime.version().session;
  snapshot.revision = runtime.version().revision;
  // This local hides the member flag of the same name; the snapshot goes by the runtime's state,
  // not by the flag.
  const auto* running = running_of(runtime);
  if (running == nullptr) return snapshot;
  protocol::PrototypeRunning wire;
  wire.current = running->current;
  wire.back_stack = running->back_stack;
  wire.overlays = running->overlays;
  for (const auto& [frame, offset] : running->scrolls.entries()) {
    wire.scrolls.emplace_back(frame, std::array<float, 2>{offset.x, offset.y});
  }
  // Sorted by frame, so the reply's order does not depend on how the offsets are stored.
  std::ranges::sort(wire.scrolls, [](const auto& a, const auto& b) { return a.first < b.first; });
  wire.elapsed_ms = running->elapsed_ms;
  wire.hovered = running->pointer.over;
  wire.pressed = running->pointer.pressed;
  if (running->transition)
    wire.transition = protocol::ActiveTransition{running->transition->transition, running->transition->from};
  snapshot.running = std::move(wire);
  return snapshot;
}

bool Playback::due_after_delay(const domain::Document& document, std::uint64_t elapsed_ms) const {
  if (running_of(runtime) == nullptr) return false;
  return runtime.due_after_delay(document, elapsed_ms).has_value();
}

void Playback::begin(prototype::PrototypeRuntime started, prototype::PrototypeScreenRender shown,
                     AuthoringView leaving) {
  // The pointer, token and totals are left alone here; restart_clock() resets them.
  saved_view = std::move(leaving);
  clock_anchor.reset();
  runtime = std::move(started);
  screen = std::make_unique<prototype::PrototypeScreenRender>(std::move(shown));
  running = true;
}

AuthoringView Playback::end() {
  // Needs a saved view. Moving from the optional leaves it engaged, so the reset below is what
  // marks the view as handed back.
  AuthoringView view = std::move(*saved_view);
  saved_view.reset();
  clock_anchor.reset();
  last_tick.reset();
  screen.reset();
  running = false;
  return view;
}

void Playback::restart_clock() {
  // Read from the runtime, so a new session must already be in place. Its new id keeps tokens
  // distinct although the generation restarts at 0.
  token = runtime.version().session;
  generation = 0;
  total_ms = 0;
  step_end_ms.reset();
  step_finished = false;
  pointer = PrototypePointer{};
}

bool Playback::advance_clock(std::uint64_t elapsed_ms) {
  // Stopping at the maximum keeps the generation from wrapping to 0 and repeating an earlier
  // token.
  if (generation == std::numeric_limits<std::uint64_t>::max() || !running) return false;
  // A step that would overflow the total leaves it unchanged, while the generation still moves on.
  if (total_ms <= std::numeric_limits<std::uint64_t>::max() - elapsed_ms) total_ms += elapsed_ms;
  // Reaching the end exactly is enough: with an end of 300, a total of 280 and a step of 20 finish
  // it.
  if (step_end_ms && !step_finished && total_ms >= *step_end_ms) step_finished = true;
  // Moves even for a step of 0 ms, so whatever was built for the previous token is out of date.
  ++generation;
  if (screen) screen->advance_playback(total_ms);
  return true;
}

}  // namespace florn::renderer::window
