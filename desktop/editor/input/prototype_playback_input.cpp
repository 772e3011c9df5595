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
#include "editor/editor_window.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kWheelLinePoints = 40.0F;

// What a screen shows for the click rule: the screen and the innermost
// overlay; none when playback is stopped.
struct Shown {
  prototype::PrototypeScreen screen;
  std::optional<domain::NodeId> overlay;

  friend bool operator==(const Shown&, const Shown&) = default;
};

std::optional<Shown> shown_of(const prototype::PrototypeRuntime& runtime) {
  std::optional<prototype::PrototypeShowing> showing = runtime.showing();
  if (!showing) return std::nullopt;
  std::optional<domain::NodeId> overlay;
  if (!showing->overlays.empty()) overlay = showing->overlays.back();
  return Shown{std::move(showing->current), overlay};
}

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

bool EditorWindow::fire_prototype_trigger(domain::TriggerKind kind, bool ended, const domain::NodeId& node) {
  const prototype::PrototypeVersion version = screens_.playback().runtime.version();
  protocol::PrototypeRequest::Trigger trigger;
  trigger.session = version.session;
  trigger.revision = version.revision;
  trigger.kind = kind;
  trigger.phase = ended ? domain::PointerPhase::End : domain::PointerPhase::Begin;
  trigger.target = protocol::TriggerTarget{protocol::TriggerTarget::Node{node}};
  const protocol::Reply reply = trigger_prototype_interaction(version, trigger);
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
    spdlog::debug("prototype trigger not taken reason={}", refused->message);
    return false;
  }
  return true;
}

void EditorWindow::track_prototype_hover(std::optional<base::Vec2> moved_to) {
  if (!screens_.playback().running) return;
  std::optional<domain::NodeId> found;
  if (moved_to && screens_.playback().screen) {
    if (auto hit = screens_.playback().screen->hit_at_screen_point(session_.document(), moved_to->x, moved_to->y))
      found = hit->target;
  }
  const std::optional<domain::NodeId> hovered = hovered_node(screens_.playback().runtime);
  if (found && hovered == found) return;
  if (hovered && !fire_prototype_trigger(domain::TriggerKind::Hover, true, *hovered)) {
    // Out of the hit test's reach: the pointer leaves it without its
    // hover-ended interaction, or it would stay over it for good.
    if (const auto* running = std::get_if<prototype::PrototypeRunning>(&screens_.playback().runtime.state())) {
      prototype::PointerState left = running->pointer;
      left.over.reset();
      (void)screens_.playback().runtime.move_pointer(screens_.playback().runtime.version(), left);
    }
  }
  if (found) (void)fire_prototype_trigger(domain::TriggerKind::Hover, false, *found);
}

// ------------------------------------------------------------ window events

void EditorWindow::prototype_window_event(const shell::WindowEvent& event) {
  if (!screens_.playback().running) return;
  const base::Vec2 pointer{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  const auto scroll = [&](base::Vec2 points) {
    if (!screens_.playback().screen) return;
    const float zoom = screens_.playback().screen->scale > 0.0F ? screens_.playback().screen->scale : 1.0F;
    auto outcome = screens_.playback().screen->scroll_by(session_.document(), pointer, points / zoom);
    if (!outcome) {
      spdlog::warn("could not scroll prototype error={}", outcome.error().message());
      return;
    }
    const auto* scrolled = std::get_if<prototype::ScrollOutcome::Scrolled>(&outcome->value);
    if (scrolled == nullptr) return;
    auto recorded = screens_.playback().runtime.set_scroll(screens_.playback().runtime.version(), scrolled->frame,
                                                           scrolled->offset.x, scrolled->offset.y);
    if (!recorded) spdlog::warn("could not scroll prototype error={}", recorded.error().message());
    request_redraw();
  };
  std::visit(base::Overloaded{
                 [&](const shell::events::Focused& focused) {
                   if (focused.gained) return;
                   if (auto pressed = pressed_node(screens_.playback().runtime)) {
                     fire_prototype_trigger(domain::TriggerKind::Press, true, *pressed);
                   }
                   screens_.playback().pointer.pressed = false;
                   track_prototype_hover(std::nullopt);
                 },
                 [&](const shell::events::ModifiersChanged& changed) { modifiers_ = changed.modifiers; },
                 [&](const shell::events::CursorMoved& moved) {
                   const base::Vec2 at{static_cast<float>(moved.x), static_cast<float>(moved.y)};
                   cursor_position_ = {moved.x, moved.y};
                   screens_.playback().pointer.position = at;
                   track_prototype_hover(at);
                 },
                 [&](const shell::events::CursorLeft&) { track_prototype_hover(std::nullopt); },
                 [&](const shell::events::MouseWheelLines& lines) {
                   scroll({lines.dx * -kWheelLinePoints, lines.dy * -kWheelLinePoints});
                 },
                 [&](const shell::events::MouseWheelPixels& pixels) {
                   const double s = std::max(scale_factor_, 0.1);
                   scroll({static_cast<float>(-pixels.dx / s), static_cast<float>(-pixels.dy / s)});
                 },
                 [&](const shell::events::MouseInput& input) {
                   if (input.button != shell::MouseButton::left) return;
                   screens_.playback().pointer.position = pointer;
                   screens_.playback().pointer.pressed = input.pressed;
                   std::optional<domain::NodeId> hit;
                   if (screens_.playback().screen) {
                     if (auto found = screens_.playback().screen->hit_at_screen_point(session_.document(), pointer.x,
                                                                                      pointer.y)) {
                       hit = found->target;
                     }
                   }
                   if (input.pressed) {
                     if (hit) fire_prototype_trigger(domain::TriggerKind::Press, false, *hit);
                     return;
                   }
                   const std::optional<domain::NodeId> pressed = pressed_node(screens_.playback().runtime);
                   if (!pressed) return;
                   // A release that changes the screen (or lands elsewhere)
                   // is no click.
                   const std::optional<Shown> before = shown_of(screens_.playback().runtime);
                   fire_prototype_trigger(domain::TriggerKind::Press, true, *pressed);
                   if (hit != pressed || shown_of(screens_.playback().runtime) != before) return;
                   fire_prototype_trigger(domain::TriggerKind::Click, false, *pressed);
                 },
                 [](const auto&) {},
             },
             event);
}

// ------------------------------------------------------------ prototype mode

protocol::Reply EditorWindow::set_prototype_mode(std::uint64_t fingerprint, std::uint64_t scene_index, bool on) {
  const protocol::Event::PrototypeMode current = std::get<protocol::Event::PrototypeMode>(inspector_key().value);
  if (current.view != fingerprint || current.index != scene_index) {
    return protocol::Reply::refused("prototype mode view is stale");
  }
  if (on == screens_.playback().running) return prototype_answer();
  if (on) {
    if (!session_.open_scene()) return protocol::Reply::refused("no active scene");
    const protocol::Reply started =
        start_prototype(protocol::PrototypeScreen{protocol::PrototypeScreen::Scene{*session_.open_scene()}});
    outbox_.post(inspector_key());
    if (std::holds_alternative<protocol::Reply::Refused>(started.value)) return started;
    // The chrome started it: the window's clock drives it from now on.
    screens_.playback().clock_anchor = window_now();
    screens_.playback().last_tick = screens_.playback().clock_anchor;
    restore_keyboard_focus();
    return started;
  }
  const protocol::Reply stopped = stop_prototype_request(screens_.playback().runtime.version());
  outbox_.post(inspector_key());
  if (std::holds_alternative<protocol::Reply::Refused>(stopped.value)) return stopped;
  screens_.playback().last_tick.reset();
  restore_keyboard_focus();
  return stopped;
}

}  // namespace florn::renderer::window
