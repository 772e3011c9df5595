// Input while a prototype plays: the window's pointer and wheel become the
// prototype's hover, press and click triggers and its scrolling, and the
// inspector's prototype-mode switch starts and stops playback of the open
// scene. The runtime itself decides what a trigger does.

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "base/variant/overloaded.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/screens/prototype_player.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"

namespace florn::renderer::window {

namespace {

// Points scrolled for one wheel line. The event handler negates the line count, so dy = 1 becomes
// -40 points, which `scroll` then divides by the screen's scale: -20 units at scale 2.
constexpr float kWheelLinePoints = 40.0F;

// What a screen shows for the click rule: the screen and the innermost
// overlay; none when playback is stopped.
struct Shown {
  prototype::PrototypeScreen screen;
  std::optional<domain::NodeId> overlay;

  // Both members count, so a release that opens an overlay over an unchanged screen compares {A,
  // none} with {A, overlay} and is no click.
  friend bool operator==(const Shown&, const Shown&) = default;
};

// Only the last overlay is kept, so a change further down the stack goes unnoticed as long as the
// last one and the screen stay the same.
std::optional<Shown> shown_of(const prototype::PrototypeRuntime& runtime) {
  std::optional<prototype::PrototypeShowing> showing = runtime.showing();
  if (!showing) return std::nullopt;
  std::optional<domain::NodeId> overlay;
  if (!showing->overlays.empty()) overlay = showing->overlays.back();
  return Shown{std::move(showing->current), overlay};
}

// The node the runtime itself holds as pressed, which is separate from
// `playback_.pointer.pressed`. It is returned by value, so a caller still has the id after a
// trigger has changed the state.
std::optional<domain::NodeId> pressed_node(const prototype::PrototypeRuntime& runtime) {
  const auto* running = std::get_if<prototype::PrototypeRunning>(&runtime.state());
  if (running == nullptr) return std::nullopt;
  return running->pointer.pressed;
}

std::optional<domain::NodeId> hovered_node(const prototype::PrototypeRuntime& runtime) {
  const auto* running = std::get_if<prototype::PrototypeRunning>(&runtime.state());
  if (running == nullptr) return std::nullopt;
  return running->pointer.over;
}

}  // namespace

// ---------------------------------------------------------------- triggers

bool PrototypePlayer::fire_trigger(domain::TriggerKind kind, bool ended, const domain::NodeId& node) {
  // Read anew on each call: when two triggers follow each other, as in a hover passing from one
  // node to the next, the second carries the revision left by the first.
  const prototype::PrototypeVersion version = playback_.runtime.version();
  protocol::PrototypeRequest::Trigger trigger;
  trigger.session = version.session;
  trigger.revision = version.revision;
  trigger.kind = kind;
  // A click has no end of its own; it is sent with `ended` false and so goes out as Begin.
  trigger.phase = ended ? domain::PointerPhase::End : domain::PointerPhase::Begin;
  trigger.target = protocol::TriggerTarget{protocol::TriggerTarget::Node{node}};
  const protocol::Reply reply = this->trigger(version, trigger);
  // A refusal is an ordinary outcome here, hence the debug level. Only the hover-ended path in
  // `track_hover` acts on the false; the other callers ignore it.
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
    spdlog::debug("prototype trigger not taken reason={}", refused->message);
    return false;
  }
  return true;
}

// Turns a pointer position into hover triggers by comparing the node hit now with the one the
// runtime holds as hovered. Moving from A to B ends the hover on A and then begins it on B; moving
// from A to bare canvas only ends A. No position means the pointer has left, so nothing can be
// found and a current hover ends.
void PrototypePlayer::track_hover(std::optional<base::Vec2> moved_to) {
  if (!playback_.running) return;
  std::optional<domain::NodeId> found;
  if (moved_to && playback_.screen) {
    if (auto hit = playback_.screen->hit_at_screen_point(context_.session.document(), moved_to->x, moved_to->y))
      found = hit->target;
  }
  const std::optional<domain::NodeId> hovered = hovered_node(playback_.runtime);
  // Staying on one node fires nothing. The test for `found` matters: with no hit the code must go
  // on, so that a remaining hover is ended below.
  if (found && hovered == found) return;
  if (hovered && !fire_trigger(domain::TriggerKind::Hover, true, *hovered)) {
    // Out of the hit test's reach: the pointer leaves it without its
    // hover-ended interaction, or it would stay over it for good.
    if (const auto* running = std::get_if<prototype::PrototypeRunning>(&playback_.runtime.state())) {
      // A copy with only `over` emptied, so a press in progress survives the pointer leaving the
      // node.
      prototype::PointerState left = running->pointer;
      left.over.reset();
      (void)playback_.runtime.move_pointer(playback_.runtime.version(), left);
    }
  }
  if (found) (void)fire_trigger(domain::TriggerKind::Hover, false, *found);
}

// ------------------------------------------------------------ window events

void PrototypePlayer::window_event(const shell::WindowEvent& event, base::Vec2 pointer) {
  if (!playback_.running) return;
  const auto scroll = [&](base::Vec2 points) {
    if (!playback_.screen) return;
    // Scale divides the distance, so a zero, negative or NaN scale falls back to 1.
    const float zoom = playback_.screen->scale > 0.0F ? playback_.screen->scale : 1.0F;
    auto outcome = playback_.screen->scroll_by(context_.session.document(), pointer, points / zoom);
    if (!outcome) {
      spdlog::warn("could not scroll prototype error={}", outcome.error().message());
      return;
    }
    // Any other outcome moved no frame, so there is nothing to record and no redraw to ask for.
    const auto* scrolled = std::get_if<prototype::ScrollOutcome::Scrolled>(&outcome->value);
    if (scrolled == nullptr) return;
    // The screen only works out which frame scrolls and to what offset; the runtime is told here
    // so that its own state holds the new offset.
    auto recorded = playback_.runtime.set_scroll(playback_.runtime.version(), scrolled->frame,
                                                           scrolled->offset.x, scrolled->offset.y);
    if (!recorded) spdlog::warn("could not scroll prototype error={}", recorded.error().message());
    context_.redraw.request_redraw();
  };
  std::visit(base::Overloaded{
                 [&](const shell::events::Focused& focused) {
                   if (focused.gained) return;
                   // Losing focus means the release may never arrive here, so the press is ended
                   // now. No click follows, and the hover is ended after it.
                   if (auto pressed = pressed_node(playback_.runtime)) {
                     fire_trigger(domain::TriggerKind::Press, true, *pressed);
                   }
                   playback_.pointer.pressed = false;
                   track_hover(std::nullopt);
                 },
                 [&](const shell::events::CursorMoved& moved) {
                   const base::Vec2 at{static_cast<float>(moved.x), static_cast<float>(moved.y)};
                   playback_.pointer.position = at;
                   track_hover(at);
                 },
                 [&](const shell::events::CursorLeft&) { track_hover(std::nullopt); },
                 [&](const shell::events::MouseWheelLines& lines) {
                   scroll({lines.dx * -kWheelLinePoints, lines.dy * -kWheelLinePoints});
                 },
                 [&](const shell::events::MouseWheelPixels& pixels) {
                   // Pixels become points first, with the floor of 0.1 keeping the division
                   // bounded: 30 pixels at view scale 2 give -15 points. The sign is flipped as
                   // for lines.
                   const double s = std::max(context_.view.scale, 0.1);
                   scroll({static_cast<float>(-pixels.dx / s), static_cast<float>(-pixels.dy / s)});
                 },
                 [&](const shell::events::MouseInput& input) {
                   if (input.button != shell::MouseButton::left) return;
                   playback_.pointer.position = pointer;
                   playback_.pointer.pressed = input.pressed;
                   // Tested for press and release alike: a press needs the node to trigger, a
                   // release needs it to compare with the node pressed earlier.
                   std::optional<domain::NodeId> hit;
                   if (playback_.screen) {
                     if (auto found = playback_.screen->hit_at_screen_point(context_.session.document(), pointer.x,
                                                                                      pointer.y)) {
                       hit = found->target;
                     }
                   }
                   if (input.pressed) {
                     if (hit) fire_trigger(domain::TriggerKind::Press, false, *hit);
                     return;
                   }
                   const std::optional<domain::NodeId> pressed = pressed_node(playback_.runtime);
                   // The press hit no node or was not taken, so this release has nothing to end
                   // and cannot be a click.
                   if (!pressed) return;
                   // A release that changes the screen (or lands elsewhere)
                   // is no click.
                   const std::optional<Shown> before = shown_of(playback_.runtime);
                   // The press ends on the node where it began, even if the pointer is now
                   // elsewhere: pressed on A and released over B, A gets the end and neither gets
                   // a click. What is shown must be read before this call, since the trigger may
                   // change it.
                   fire_trigger(domain::TriggerKind::Press, true, *pressed);
                   if (hit != pressed || shown_of(playback_.runtime) != before) return;
                   fire_trigger(domain::TriggerKind::Click, false, *pressed);
                 },
                 [](const auto&) {},
             },
             event);
}

// ------------------------------------------------------------ prototype mode

protocol::Reply PrototypePlayer::set_mode(std::uint64_t fingerprint, std::uint64_t scene_index, bool on) {
  const protocol::Event::PrototypeMode current = std::get<protocol::Event::PrototypeMode>(panel_controller_.inspector_key().value);
  // The request names the view and scene its switch was drawn for. Both must match what the
  // inspector shows now, or an outdated switch could start or stop playback for another scene.
  if (current.view != fingerprint || current.index != scene_index) {
    return protocol::Reply::refused("prototype mode view is stale");
  }
  // Asking for the mode already in force neither restarts nor stops anything.
  if (on == playback_.running) return answer();
  if (on) {
    if (!context_.session.open_scene()) return protocol::Reply::refused("no active scene");
    const protocol::Reply started =
        start(protocol::PrototypeScreen{protocol::PrototypeScreen::Scene{*context_.session.open_scene()}});
    // Posted before the refusal check, so the inspector gets its current state even when the start
    // failed and its switch must fall back. Stopping below does the same.
    context_.outbox.post(panel_controller_.inspector_key());
    if (std::holds_alternative<protocol::Reply::Refused>(started.value)) return started;
    // The chrome started it: the window's clock drives it from now on.
    playback_.clock_anchor = host_.window_now();
    // The same instant as the anchor, so the first tick measures its step from the start of
    // playback and not from an earlier run.
    playback_.last_tick = playback_.clock_anchor;
    keys_.restore_keyboard_focus();
    return started;
  }
  const protocol::Reply stopped = stop_request(playback_.runtime.version());
  context_.outbox.post(panel_controller_.inspector_key());
  if (std::holds_alternative<protocol::Reply::Refused>(stopped.value)) return stopped;
  // Reached only after an accepted stop; a refused one returns above and leaves the tick time of
  // the running playback alone.
  playback_.last_tick.reset();
  keys_.restore_keyboard_focus();
  return stopped;
}

}  // namespace florn::renderer::window
