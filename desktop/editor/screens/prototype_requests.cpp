// Prototype playback under control: the seven requests, each guarded by the
// playback token (session first, then revision), run against the playback's
// runtime and answered with the snapshot; the starts and stops of Present and
// of the inspector's switch, and the clock's after-delay steps. Playback
// never touches the document: the revision and the project version stay as
// they are.

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "domain/scene/interaction.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/screens/prototype_player.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"

namespace florn::renderer::window {
namespace {

using protocol::Reply;
namespace proto = renderer::prototype;

// Past this value `revision + 1` would wrap round to 0, so the steps that work out the next
// revision themselves refuse here first.
constexpr std::uint64_t kLastRevision = std::numeric_limits<std::uint64_t>::max();

// Used for the requests that bring no transition of their own: back, open overlay and scroll.
// Triggers and after-delay steps use the one stored with their interaction.
const domain::Transition kInstant{0, domain::Easing::Linear, domain::TransitionKind::Instant,
                                  domain::TransitionDirection::Left};

// The words go into refusal messages. There is no default branch, and a kind without a case would
// run into `std::unreachable`, which is undefined behaviour, so a new trigger kind needs its word
// here.
std::string_view trigger_word(domain::TriggerKind kind) {
  switch (kind) {
    case domain::TriggerKind::Click:
      return "click";
    case domain::TriggerKind::Hover:
      return "hover";
    case domain::TriggerKind::Press:
      return "press";
    case domain::TriggerKind::AfterDelay:
      return "after delay";
  }
  std::unreachable();
}

std::string id_text(const domain::NodeId& id) { return id.to_string(); }

}  // namespace

// ------------------------------------------------------------ shared steps

Reply PrototypePlayer::answer() {
  // Comes last in a successful request: the snapshot is taken from the playback as it stands now,
  // so the runtime and the screen must already hold the new state.
  context_.redraw.request_redraw();
  return Reply{Reply::Prototype{base::Shared<protocol::PrototypeSnapshot>(playback_.snapshot())}};
}

std::expected<proto::PrototypeScreenRender, std::string> PrototypePlayer::prepare(
    const protocol::PrototypeScreen& screen, const std::vector<domain::NodeId>& overlays,
    const scroll::ScrollOffsets& scrolls) const {
  // The screen plays on the canvas the panels leave free, under the top
  // bar and between the layers and the inspector.
  const float scale = static_cast<float>(std::max(context_.view.scale, 0.1));
  // Nothing here changes the playback. The callers build the new screen first and touch the
  // runtime only once that has worked, so a screen that cannot be prepared leaves the current one
  // playing.
  const shell::PhysicalSize window = host_.window_size();
  const float width = static_cast<float>(window.width);
  const float height = static_cast<float>(window.height);
  // The bar and the panels are clamped to the window, so a small window gives an empty canvas and
  // never a negative one.
  const float top = std::min(height, Bands::kTopBarHeight * scale);
  const float left = host_.left_panel_shown() ? std::min(width, Bands::kPanelWidth * scale) : 0.0F;
  // The right side is reserved whether or not the left panel is shown, and gets at most what the
  // left one leaves. At scale 1 with panels of 280, a window 375 wide gives left 280, right 95 and
  // a canvas 0 wide.
  const float right = std::clamp(width - left, 0.0F, Bands::kPanelWidth * scale);
  const proto::ScreenArea canvas{{left, top}, {std::max(width - left - right, 0.0F), std::max(height - top, 0.0F)}};
  auto prepared = proto::PrototypeScreenRender::prepare_with_overlays(context_.session.document(), screen, overlays,
                                                                      scrolls, width, height, canvas);
  if (!prepared) return std::unexpected(prepared.error().message());
  return std::move(*prepared);
}

std::expected<proto::PrototypeScreenRender, std::string> PrototypePlayer::prepare_target(
    const domain::Action& action) const {
  // Works out the screen that an action would lead to, without running it. It has to agree with
  // what `apply_action` then asks of the runtime, or the picture and the runtime's state would
  // part.
  const auto* running = running_of(playback_.runtime);
  if (running == nullptr) return std::unexpected(std::string("prototype is not running"));
  // Copies, so that the branches below can change them while the runtime keeps its own until the
  // action is accepted.
  std::vector<domain::NodeId> overlays = running->overlays;
  scroll::ScrollOffsets scrolls = running->scrolls;
  return std::visit(
      [&](const auto& kind) -> std::expected<proto::PrototypeScreenRender, std::string> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, domain::Action::Navigate>) {
          // Going back depends on the overlays and the back stack and not on the target, so it
          // shares the rule of the Back request.
          if (std::holds_alternative<domain::InteractionTarget::Back>(kind.to.kind)) return prepare_back();
          protocol::PrototypeScreen screen;
          // An artboard target holds only a node, so its scene is the one now playing. A scene
          // target brings its own.
          if (const auto* artboard = std::get_if<domain::InteractionTarget::Artboard>(&kind.to.kind)) {
            const domain::SceneId scene = std::visit([](const auto& s) { return s.scene; }, running->current.value);
            screen.value = protocol::PrototypeScreen::Artboard{scene, artboard->node};
          } else {
            screen.value =
                protocol::PrototypeScreen::Scene{std::get<domain::InteractionTarget::Scene>(kind.to.kind).scene};
          }
          // A new screen opens with no overlays and unscrolled, unlike the overlay and scroll
          // actions below, which keep the current screen and its offsets.
          return prepare(screen, {}, {});
        } else if constexpr (std::is_same_v<K, domain::Action::OpenOverlay>) {
          overlays.push_back(kind.overlay);
          return prepare(running->current, overlays, scrolls);
        } else if constexpr (std::is_same_v<K, domain::Action::CloseOverlay>) {
          // Refused here, before the runtime is asked, because `pop_back` on an empty vector is
          // undefined behaviour.
          if (overlays.empty()) return std::unexpected(std::string("no overlay is open"));
          overlays.pop_back();
          return prepare(running->current, overlays, scrolls);
        } else {
          // The runtime decides which frame scrolls and how far; only that frame's offset changes
          // in the copy.
          auto destination = playback_.runtime.scroll_destination(context_.session.document(), kind.to);
          if (!destination) return std::unexpected(destination.error().message());
          scrolls.set(destination->frame, destination->offset.x, destination->offset.y);
          return prepare(running->current, overlays, scrolls);
        }
      },
      action.kind);
}

void PrototypePlayer::refit() {
  const auto* running = running_of(playback_.runtime);
  // Having nothing to fit is no error: a resize without playback returns quietly.
  if (!playback_.running || running == nullptr || !playback_.screen) return;
  auto prepared = prepare(running->current, running->overlays, running->scrolls);
  // If the new size cannot be prepared, the old screen stays and playback goes on with its earlier
  // fit.
  if (!prepared) {
    spdlog::warn("could not refit prototype screen after resize error={}", prepared.error());
    return;
  }
  // Only the rendered screen is replaced. The runtime is read and not changed, so the version
  // stays and the tokens already handed out remain good.
  playback_.screen = std::make_unique<proto::PrototypeScreenRender>(std::move(*prepared));
}

std::expected<proto::PrototypeScreenRender, std::string> PrototypePlayer::prepare_back() const {
  const auto* running = running_of(playback_.runtime);
  if (running == nullptr) return std::unexpected(std::string("prototype is not running"));
  // Back closes the topmost overlay before it leaves a screen. On "Details" with one sheet open
  // and "Home" on the stack, the first back shows "Details" without the sheet and the second shows
  // "Home".
  if (!running->overlays.empty()) {
    std::vector<domain::NodeId> overlays = running->overlays;
    overlays.pop_back();
    return prepare(running->current, overlays, running->scrolls);
  }
  if (running->back_stack.empty()) return std::unexpected(std::string("prototype back stack is empty"));
  // The earlier screen comes back without overlays and with its scroll offsets at the start.
  return prepare(running->back_stack.back(), {}, {});
}

Reply PrototypePlayer::apply_action(const proto::PrototypeVersion& version, const domain::Action& action,
                                    const domain::Transition& transition,
                                    const std::optional<proto::PointerState>& pointer) {
  // The order is prepare, set up the transition, change the runtime, swap the screen. Each step
  // can refuse except the last, so after a refusal the old screen is still the one in place.
  auto prepared = prepare_target(action);
  if (!prepared) return Reply::refused(prepared.error());
  const bool scroll = std::holds_alternative<domain::Action::ScrollTo>(action.kind);
  // The transition starts from the screen still playing, so this has to happen before it is
  // replaced below. A scroll stays on the same screen and gets no such transition.
  if (playback_.screen && !scroll) {
    if (auto moved = prepared->transition_from(*playback_.screen, context_.session.document(), transition); !moved) {
      return Reply::refused(moved.error().message());
    }
  }
  // A copy, because the runtime call below may change the current screen. The pointer needs the
  // old value for its comparison. `prepare_target` has already refused a runtime that is not
  // running.
  const protocol::PrototypeScreen before = running_of(playback_.runtime)->current;
  auto applied = std::visit(
      [&](const auto& kind) -> std::expected<void, std::string> {
        using K = std::decay_t<decltype(kind)>;
        const auto done = [](auto result) -> std::expected<void, std::string> {
          if (!result) return std::unexpected(result.error().message());
          return {};
        };
        if constexpr (std::is_same_v<K, domain::Action::Navigate>) {
          return done(playback_.runtime.navigate(context_.session.document(), version, kind.to, transition));
        } else if constexpr (std::is_same_v<K, domain::Action::OpenOverlay>) {
          return done(playback_.runtime.open_overlay(context_.session.document(), version, kind.overlay, transition));
        } else if constexpr (std::is_same_v<K, domain::Action::CloseOverlay>) {
          // `back` is given the next revision and not the version, so the overflow is checked
          // here. An empty overlay list was refused by `prepare_target`, so there is an overlay
          // for it to close.
          if (version.revision == kLastRevision) return std::unexpected(std::string("prototype revision exhausted"));
          return done(playback_.runtime.back(version.revision + 1, transition));
        } else {
          auto destination = playback_.runtime.scroll_destination(context_.session.document(), kind.to);
          if (!destination) return std::unexpected(destination.error().message());
          return done(playback_.runtime.set_scroll(version, destination->frame, destination->offset.x,
                                                             destination->offset.y));
        }
      },
      action.kind);
  if (!applied) return Reply::refused(applied.error());
  playback_.screen = std::make_unique<proto::PrototypeScreenRender>(std::move(*prepared));
  if (pointer) {
    const auto* running = running_of(playback_.runtime);
    if (running != nullptr) {
      // The pointer survives only if the same screen is still playing. A hover on the card that
      // opens a sheet keeps the card as hovered; one that navigates starts with an empty pointer,
      // as the hovered node belongs to the screen that was left.
      const proto::PointerState kept = running->current == before ? *pointer : proto::PointerState{};
      (void)playback_.runtime.move_pointer(playback_.runtime.version(), kept);
    }
  }
  return answer();
}

// ------------------------------------------------------------- requests

Reply PrototypePlayer::request(const protocol::PrototypeRequest& request) {
  using P = protocol::PrototypeRequest;
  // A start has no token to check, as it is what creates the session, so it is handled before the
  // guard.
  if (const auto* starting = std::get_if<P::Start>(&request.value)) return start(starting->screen);
  // The Start branch never runs here, because a start has returned above. It is needed only
  // because the visitor must compile for every alternative.
  const auto [session, revision] = std::visit(
      [](const auto& r) -> std::pair<base::Uuid, std::uint64_t> {
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, P::Start>) {
          return {base::Uuid{}, 0};
        } else {
          return {r.session, r.revision};
        }
      },
      request.value);
  if (auto refusal = playback_.token_refusal(session, revision)) return Reply::refused(*refusal);
  const proto::PrototypeVersion version{session, revision};
  // Stop comes before the check for a running runtime, as `stop_request` decides by the saved view
  // whether there is anything to stop.
  if (std::holds_alternative<P::Stop>(request.value)) return stop_request(version);
  if (running_of(playback_.runtime) == nullptr) return Reply::refused("prototype is not running");
  if (const auto* fired = std::get_if<P::Trigger>(&request.value)) return trigger(version, *fired);
  if (const auto* advance = std::get_if<P::Advance>(&request.value)) {
    return advance_clock(version, advance->milliseconds);
  }
  if (const auto* overlay = std::get_if<P::OpenOverlay>(&request.value)) {
    return apply_action(version, domain::Action{domain::Action::OpenOverlay{overlay->overlay}}, kInstant,
                                  std::nullopt);
  }
  if (const auto* scroll = std::get_if<P::ScrollTo>(&request.value)) {
    return apply_action(version, domain::Action{domain::Action::ScrollTo{scroll->node}}, kInstant,
                                  std::nullopt);
  }
  // Back is what is left once the requests above are ruled out. A new kind of request needs its
  // own branch before this line, or it would act as a back.
  return back(version);
}

Reply PrototypePlayer::start(const protocol::PrototypeScreen& screen) {
  // All the refusals come before anything is changed, and the first that applies is the one
  // reported.
  if (context_.session.gesture()) return Reply::refused("a gesture is already open");
  if (running_of(playback_.runtime) != nullptr || playback_.running) {
    return Reply::refused("prototype is already running");
  }
  if (host_.authoring_gesture()) {
    return Reply::refused("an authoring gesture is in progress");
  }
  if (work_.pending_persistence() || work_.pending_image_store()) {
    return Reply::refused("a project replacement or workspace adoption is in progress");
  }
  if (work_.pending_image_import()) return Reply::refused("a image import is in progress");
  auto prepared = prepare(screen, {}, {});
  if (!prepared) return Reply::refused(prepared.error());
  // The start is tried on a separate runtime, so a refusal leaves the player's own runtime as it
  // was.
  proto::PrototypeRuntime fresh;
  auto started = fresh.start(context_.session.document(), fresh.version(), screen);
  if (!started) return Reply::refused(started.error().message());

  // The authoring view is given up only here, when nothing can refuse any more. Asking the host
  // earlier would take the view away for a start that then fails.
  playback_.begin(std::move(fresh), std::move(*prepared), host_.leave_authoring());
  return answer();
}

Reply PrototypePlayer::stop_request(const proto::PrototypeVersion& version) {
  // The saved view is what the host gets back, so without one there is nothing to end.
  if (!playback_.saved_view) return Reply::refused("prototype is not running");
  // The runtime stops first. If it refuses, the host has not been told and playback still holds
  // the saved view.
  auto stopped = playback_.runtime.stop(version);
  if (!stopped) return Reply::refused(stopped.error().message());
  host_.return_to_authoring(playback_.end());
  return answer();
}

Reply PrototypePlayer::back(const proto::PrototypeVersion& version) {
  // The screen is prepared while the overlays and the back stack still describe the step; after
  // the runtime's `back` they have already moved on.
  auto prepared = prepare_back();
  if (!prepared) return Reply::refused(prepared.error());
  if (version.revision == kLastRevision) return Reply::refused("prototype revision exhausted");
  // The runtime gets the next revision, so a back from revision 4 gives 5. The session needs no
  // second look, since `request` compared it with the token.
  auto back = playback_.runtime.back(version.revision + 1, kInstant);
  if (!back) return Reply::refused(back.error().message());
  playback_.screen = std::make_unique<proto::PrototypeScreenRender>(std::move(*prepared));
  return answer();
}

Reply PrototypePlayer::advance_clock(const proto::PrototypeVersion& version, std::uint64_t ms) {
  // Asked before the clock moves, because the step is judged from the present time: with a delay
  // of 500 ms and the clock at 0, a step of 499 finds nothing and one of 500 finds the
  // interaction.
  const auto due = playback_.runtime.due_after_delay(context_.session.document(), ms);
  std::optional<proto::PrototypeScreenRender> prepared;
  if (due) {
    // A due action that cannot be shown refuses the whole step while the clock still stands where
    // it was.
    auto target = prepare_target(due->interaction.action);
    if (!target) return Reply::refused(target.error());
    if (auto refusal = playback_.token_refusal(version.session, version.revision))
      return Reply::refused(*refusal);
  }
  if (version.revision == kLastRevision) return Reply::refused("prototype revision exhausted");
  auto advanced = playback_.runtime.advance_clock(version, ms);
  if (!advanced) return Reply::refused(advanced.error().message());
  if (playback_.screen) {
    const auto* running = running_of(playback_.runtime);
    // The screen follows the runtime's elapsed time, and its scroll offsets are then copied back,
    // so that both agree before a due action reads them.
    playback_.screen->advance_playback(running->elapsed_ms);
    playback_.runtime.restore_scrolls(playback_.screen->scrolls);
  }
  if (!due) return answer();
  // The version is read afresh, because the clock step has just been applied and the caller's
  // token may no longer be current.
  return apply_action(playback_.runtime.version(), due->interaction.action,
                                due->interaction.transition, std::nullopt);
}

Reply PrototypePlayer::trigger(const proto::PrototypeVersion& version,
                               const protocol::PrototypeRequest::Trigger& trigger) {
  if (!playback_.screen) return Reply::refused("prototype is not running");
  std::optional<hit::PrototypeHit> hit;
  // A node is looked up by its id and a point by what lies under it. Both give a hit in the
  // playing screen, and everything after this works on the hit's target.
  if (const auto* node = std::get_if<protocol::TriggerTarget::Node>(&trigger.target.value)) {
    hit = playback_.screen->hit_node(context_.session.document(), node->node);
  } else {
    const auto& point = std::get<protocol::TriggerTarget::Point>(trigger.target.value);
    hit = playback_.screen->hit_at_screen_point(context_.session.document(), point.x, point.y);
  }
  if (!hit) return Reply::refused("no wired visual node in the current prototype screen");
  const auto* running = running_of(playback_.runtime);
  if (running == nullptr) return Reply::refused("prototype is not running");
  const domain::SceneId scene = std::visit([](const auto& s) { return s.scene; }, running->current.value);
  const domain::Scene* shown = context_.session.document().scene(scene);
  if (shown == nullptr) return Reply::refused("prototype scene no longer exists");

  const domain::NodeId target = hit->target;
  // A copy: the changes below reach the runtime only if the trigger is accepted, so a refusal
  // leaves the hover and press state alone.
  proto::PointerState pointer = running->pointer;
  const bool begin = trigger.phase == domain::PointerPhase::Begin;
  switch (trigger.kind) {
    case domain::TriggerKind::Hover:
      // One node at most is hovered. Entering the same node again is accepted, but entering
      // another needs a hover end on the first, so that its end trigger is not skipped.
      if (!begin) {
        if (pointer.over != target) {
          return Reply::refused(fmt::format("the pointer is not over {}, so it cannot leave it", id_text(target)));
        }
        pointer.over.reset();
      } else if (pointer.over && *pointer.over != target) {
        return Reply::refused(
            fmt::format("the pointer is already over {}; deliver a hover end there before entering {}",
                        id_text(*pointer.over), id_text(target)));
      } else {
        pointer.over = target;
      }
      break;
    case domain::TriggerKind::Press:
      // The press follows the same rule as the hover: it ends on the node where it began, and a
      // second node cannot be pressed before the first is released.
      if (!begin) {
        if (pointer.pressed != target) {
          return Reply::refused(
              fmt::format("the pointer is not down on {}, so it cannot be released there", id_text(target)));
        }
        pointer.pressed.reset();
      } else if (pointer.pressed && *pointer.pressed != target) {
        return Reply::refused(fmt::format("the pointer is already down on {}; release it before pressing {}",
                                          id_text(*pointer.pressed), id_text(target)));
      } else {
        pointer.pressed = target;
      }
      break;
    case domain::TriggerKind::Click:
    case domain::TriggerKind::AfterDelay:
      if (!begin) {
        return Reply::refused(
            fmt::format("a {} trigger has no end phase; it happens once", trigger_word(trigger.kind)));
      }
      break;
  }

  const domain::Node* node = shown->node(target);
  std::optional<domain::Interaction> row;
  // Looked up by kind and phase together, so the begin and the end of a press can lead to
  // different actions.
  if (node != nullptr) row = proto::interaction_for(node->interactions, trigger.kind, trigger.phase);
  const bool moves_pointer = trigger.kind == domain::TriggerKind::Hover || trigger.kind == domain::TriggerKind::Press;
  if (row) {
    if (trigger.kind == domain::TriggerKind::AfterDelay) {
      return Reply::refused("an after-delay interaction fires from the runtime clock, not from a hit");
    }
    // Hover and press hand their new pointer state along, to be stored after the action. A click
    // passes none and leaves the state to the runtime.
    return apply_action(version, row->action, row->transition,
                                  moves_pointer ? std::optional<proto::PointerState>(pointer) : std::nullopt);
  }
  // A click without a matching interaction is refused, but a hover or a press still counts: on a
  // card that has only a click, pressing records the card as pressed and runs no action.
  if (!moves_pointer) {
    return Reply::refused(fmt::format("the wired node has no {} interaction", trigger_word(trigger.kind)));
  }
  auto moved = playback_.runtime.move_pointer(version, pointer);
  if (!moved) return Reply::refused(moved.error().message());
  return answer();
}

// --------------------------------------------------------------- Present

std::expected<void, std::string> PrototypePlayer::start(const domain::SceneId& scene, const domain::NodeId& frame) {
  // The runtime plays it, so the pointer's triggers and the clock act on
  // the same session a control client sees.
  const protocol::Reply started = start(protocol::PrototypeScreen{protocol::PrototypeScreen::Artboard{scene, frame}});
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&started.value)) {
    return std::unexpected(refused->message);
  }
  // Only after the start has been accepted, because the clock has to run under the session that
  // the start created.
  playback_.restart_clock();
  context_.redraw.request_redraw();
  return {};
}

std::expected<void, std::string> PrototypePlayer::stop(const PrototypeToken& token) {
  // Checked before the token, so a stop without playback is told that nothing is running and not
  // that its token is stale.
  if (!playback_.running) return std::unexpected(std::string("prototype playback is not running"));
  if (token != playback_.runtime_token()) return std::unexpected(std::string("stale prototype runtime token"));
  const protocol::Reply stopped = stop_request(playback_.runtime.version());
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&stopped.value)) {
    return std::unexpected(refused->message);
  }
  // Cleared only once the stop has succeeded; after a refusal playback goes on and still needs its
  // step end and its pointer.
  playback_.step_end_ms.reset();
  playback_.pointer = PrototypePointer{};
  context_.redraw.request_redraw();
  return {};
}

// ------------------------------------------------------------ the clock

bool PrototypePlayer::tick_clock(std::uint64_t elapsed_ms) {
  // No last tick means that no clock is running, and there is nothing to advance. Otherwise it
  // moves on by the milliseconds counted and is not set to the present time, so a fraction the
  // caller rounded off is left for the next tick.
  if (!playback_.last_tick) return false;
  *playback_.last_tick += std::chrono::milliseconds(elapsed_ms);
  // When an interaction is due, the whole step goes through the runtime's clock and must not be
  // added again below. A step that succeeds there has already asked for the redraw, so the result
  // is false.
  if (playback_.due_after_delay(context_.session.document(), elapsed_ms)) {
    fire_after_delay(elapsed_ms);
    return false;
  }
  return playback_.advance_clock(elapsed_ms);
}

void PrototypePlayer::fire_after_delay(std::uint64_t elapsed_ms) {
  // The clock moves under the runtime's own token and fires what is due.
  const protocol::Reply fired = advance_clock(playback_.runtime.version(), elapsed_ms);
  // No client waits for this reply, so a refusal goes only to the debug log.
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&fired.value)) {
    spdlog::debug("an after-delay interaction did not fire reason={}", refused->message);
  }
}

}  // namespace florn::renderer::window
