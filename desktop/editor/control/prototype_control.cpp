// Prototype playback under control: the seven requests, each guarded by the
// playback token (session first, then revision), run against the window's
// runtime and answered with the snapshot. Playback never touches the
// document: the revision and the project version stay as they are.

#include <algorithm>
#include <limits>
#include <utility>
#include <variant>

#include "base/text/format.hpp"
#include "domain/scene/interaction.hpp"
#include "editor/editor_window.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"

namespace florn::renderer::window {
namespace {

using protocol::Reply;
namespace proto = renderer::prototype;

// The last value a revision can hold. Steps that pass `version.revision + 1` themselves check
// against it first, since one more would wrap the unsigned count to 0.
constexpr std::uint64_t kLastRevision = std::numeric_limits<std::uint64_t>::max();

// For the requests that carry no transition of their own: opening an overlay, scrolling and going
// back.
const domain::Transition kInstant{0, domain::Easing::Linear, domain::TransitionKind::Instant,
                                  domain::TransitionDirection::Left};

// The trigger's name as refusal texts spell it. A new `TriggerKind` needs a case here, because
// running past the switch is undefined behaviour.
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

// Null unless the runtime is in its running state. The pointer looks into the runtime's own
// variant, so callers fetch it again after a call that may change the state rather than keep it
// across one.
const proto::PrototypeRunning* running_of(const proto::PrototypeRuntime& runtime) {
  return std::get_if<proto::PrototypeRunning>(&runtime.state());
}

std::string id_text(const domain::NodeId& id) { return id.to_string(); }

}  // namespace

// ------------------------------------------------------------ shared steps

Reply EditorWindow::prototype_answer() {
  // The successful requests all end here, stop included, so a change to what is shown also asks
  // for a redraw. Refusals return earlier and ask for none.
  request_redraw();
  return Reply{Reply::Prototype{base::Shared<protocol::PrototypeSnapshot>(screens_.playback().snapshot())}};
}

// Builds the picture of a screen with its overlays and scroll offsets without touching the
// runtime, so callers can find out whether a step can be shown before they commit to it.
std::expected<proto::PrototypeScreenRender, std::string> EditorWindow::prepare_playback(
    const protocol::PrototypeScreen& screen, const std::vector<domain::NodeId>& overlays,
    const scroll::ScrollOffsets& scrolls) const {
  // The screen plays on the canvas the panels leave free, under the top
  // bar and between the layers and the inspector.
  const float scale = static_cast<float>(std::max(scale_factor_, 0.1));
  const float width = static_cast<float>(window_size_.width);
  const float height = static_cast<float>(window_size_.height);
  // Each band is cut to what the window has left, the left panel before the right one. Were the
  // scaled panel band 240 pixels in a window 300 wide, the left would take 240, the right 60 and
  // the canvas 0, never a negative width.
  const float top = std::min(height, Bands::kTopBarHeight * scale);
  const float left = left_panel_shown_ ? std::min(width, Bands::kPanelWidth * scale) : 0.0F;
  const float right = std::clamp(width - left, 0.0F, Bands::kPanelWidth * scale);
  const proto::ScreenArea canvas{{left, top}, {std::max(width - left - right, 0.0F), std::max(height - top, 0.0F)}};
  auto prepared = proto::PrototypeScreenRender::prepare_with_overlays(session_.document(), screen, overlays, scrolls, width,
                                                                      height, canvas);
  if (!prepared) return std::unexpected(prepared.error().message());
  return std::move(*prepared);
}

// The screen an action would lead to, worked out on copies of the open overlays and scroll
// offsets. The runtime stays as it is, whether this succeeds or not.
std::expected<proto::PrototypeScreenRender, std::string> EditorWindow::prepare_prototype_target(
    const domain::Action& action) const {
  const auto* running = running_of(screens_.playback().runtime);
  if (running == nullptr) return std::unexpected(std::string("prototype is not running"));
  std::vector<domain::NodeId> overlays = running->overlays;
  scroll::ScrollOffsets scrolls = running->scrolls;
  return std::visit(
      [&](const auto& kind) -> std::expected<proto::PrototypeScreenRender, std::string> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, domain::Action::Navigate>) {
          // Navigating to "back" follows the same rule as a back request: the top overlay closes
          // first.
          if (std::holds_alternative<domain::InteractionTarget::Back>(kind.to.kind)) return prepare_prototype_back();
          protocol::PrototypeScreen screen;
          if (const auto* artboard = std::get_if<domain::InteractionTarget::Artboard>(&kind.to.kind)) {
            // An artboard target names only its node, so the scene is taken from the screen now
            // playing, whichever of its alternatives that is.
            const domain::SceneId scene = std::visit([](const auto& s) { return s.scene; }, running->current.value);
            screen.value = protocol::PrototypeScreen::Artboard{scene, artboard->node};
          } else {
            screen.value = protocol::PrototypeScreen::Scene{std::get<domain::InteractionTarget::Scene>(kind.to.kind).scene};
          }
          // A new screen starts with no overlays and no scroll offsets. The overlay and scroll
          // branches below pass both on instead, because they stay on the current screen.
          return prepare_playback(screen, {}, {});
        } else if constexpr (std::is_same_v<K, domain::Action::OpenOverlay>) {
          overlays.push_back(kind.overlay);
          return prepare_playback(running->current, overlays, scrolls);
        } else if constexpr (std::is_same_v<K, domain::Action::CloseOverlay>) {
          if (overlays.empty()) return std::unexpected(std::string("no overlay is open"));
          overlays.pop_back();
          return prepare_playback(running->current, overlays, scrolls);
        } else {
          auto destination = screens_.playback().runtime.scroll_destination(session_.document(), kind.to);
          if (!destination) return std::unexpected(destination.error().message());
          // Replaces the offset of the one frame that scrolls; the offsets of other frames stay in
          // the copy.
          scrolls.set(destination->frame, destination->offset.x, destination->offset.y);
          return prepare_playback(running->current, overlays, scrolls);
        }
      },
      action.kind);
}

// What one step back would show. With overlays A and B open, the first step leaves A, the second
// leaves none, and only the third takes the screen on top of the back stack.
std::expected<proto::PrototypeScreenRender, std::string> EditorWindow::prepare_prototype_back() const {
  const auto* running = running_of(screens_.playback().runtime);
  if (running == nullptr) return std::unexpected(std::string("prototype is not running"));
  if (!running->overlays.empty()) {
    std::vector<domain::NodeId> overlays = running->overlays;
    overlays.pop_back();
    // Closing an overlay keeps the screen beneath at its scroll offsets; a screen from the back
    // stack, below, is prepared with none.
    return prepare_playback(running->current, overlays, running->scrolls);
  }
  if (running->back_stack.empty()) return std::unexpected(std::string("prototype back stack is empty"));
  return prepare_playback(running->back_stack.back(), {}, {});
}

// Runs one action in three steps: prepare the target, change the runtime, then swap in the
// prepared screen. A refusal in the first two returns before the swap, so the screen shown is
// still the old one. `pointer` is given only for hover and press triggers and is recorded after
// the action.
Reply EditorWindow::apply_prototype_action(const proto::PrototypeVersion& version, const domain::Action& action,
                                           const domain::Transition& transition,
                                           const std::optional<proto::PointerState>& pointer) {
  auto prepared = prepare_prototype_target(action);
  if (!prepared) return Reply::refused(prepared.error());
  const bool scroll = std::holds_alternative<domain::Action::ScrollTo>(action.kind);
  // A scroll stays on the same screen, so it has no transition to set up. For the other actions
  // this must come before the swap below, while the old screen still exists to move from.
  if (screens_.playback().screen && !scroll) {
    if (auto moved = prepared->transition_from(*screens_.playback().screen, session_.document(), transition); !moved) {
      return Reply::refused(moved.error().message());
    }
  }
  // A copy, as the action below may replace the current screen. The dereference relies on
  // `prepare_prototype_target` having succeeded, which it does only while the runtime is running.
  const protocol::PrototypeScreen before = running_of(screens_.playback().runtime)->current;
  auto applied = std::visit(
      [&](const auto& kind) -> std::expected<void, std::string> {
        using K = std::decay_t<decltype(kind)>;
        // Turns the runtime's results into one type, so that each branch of the visit returns the
        // same.
        const auto done = [](auto result) -> std::expected<void, std::string> {
          if (!result) return std::unexpected(result.error().message());
          return {};
        };
        if constexpr (std::is_same_v<K, domain::Action::Navigate>) {
          return done(screens_.playback().runtime.navigate(session_.document(), version, kind.to, transition));
        } else if constexpr (std::is_same_v<K, domain::Action::OpenOverlay>) {
          return done(screens_.playback().runtime.open_overlay(session_.document(), version, kind.overlay, transition));
        } else if constexpr (std::is_same_v<K, domain::Action::CloseOverlay>) {
          // `back` takes the new revision itself, where the other calls take the caller's version;
          // hence the check before adding 1.
          if (version.revision == kLastRevision) return std::unexpected(std::string("prototype revision exhausted"));
          return done(screens_.playback().runtime.back(version.revision + 1, transition));
        } else {
          auto destination = screens_.playback().runtime.scroll_destination(session_.document(), kind.to);
          if (!destination) return std::unexpected(destination.error().message());
          return done(screens_.playback().runtime.set_scroll(version, destination->frame, destination->offset.x,
                                                             destination->offset.y));
        }
      },
      action.kind);
  if (!applied) return Reply::refused(applied.error());
  screens_.playback().screen = std::make_unique<proto::PrototypeScreenRender>(std::move(*prepared));
  // A pointer state names nodes of the screen it was made on. Opening an overlay on hover leaves
  // the current screen the same, so the hovered node is kept; navigating to another artboard
  // clears both `over` and `pressed`. The runtime's version is read afresh, since the caller's was
  // spent on the action.
  if (pointer) {
    const auto* running = running_of(screens_.playback().runtime);
    if (running != nullptr) {
      const proto::PointerState kept = running->current == before ? *pointer : proto::PointerState{};
      (void)screens_.playback().runtime.move_pointer(screens_.playback().runtime.version(), kept);
    }
  }
  return prototype_answer();
}

// ------------------------------------------------------------- requests

Reply EditorWindow::prototype_request(const protocol::PrototypeRequest& request) {
  using P = protocol::PrototypeRequest;
  // Start is taken before the token check, as it carries neither session nor revision. The visit's
  // own branch for it below only serves to give the lambda a result for each alternative.
  if (const auto* start = std::get_if<P::Start>(&request.value)) return start_prototype(start->screen);
  const auto [session, revision] = std::visit(
      [](const auto& r) -> std::pair<base::Uuid, std::uint64_t> {
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, P::Start>) {
          return {base::Uuid{}, 0};
        } else {
          return {r.session, r.revision};
        }
      },
      request.value);
  if (auto refusal = screens_.playback().token_refusal(session, revision)) return Reply::refused(*refusal);
  const proto::PrototypeVersion version{session, revision};
  // Stop comes before the running check because it makes its own, on the saved authoring view.
  if (std::holds_alternative<P::Stop>(request.value)) return stop_prototype_request(version);
  if (running_of(screens_.playback().runtime) == nullptr) return Reply::refused("prototype is not running");
  if (const auto* trigger = std::get_if<P::Trigger>(&request.value)) return trigger_prototype_interaction(version, *trigger);
  if (const auto* advance = std::get_if<P::Advance>(&request.value)) {
    return advance_prototype_clock(version, advance->milliseconds);
  }
  if (const auto* overlay = std::get_if<P::OpenOverlay>(&request.value)) {
    return apply_prototype_action(version, domain::Action{domain::Action::OpenOverlay{overlay->overlay}}, kInstant,
                                  std::nullopt);
  }
  if (const auto* scroll = std::get_if<P::ScrollTo>(&request.value)) {
    return apply_prototype_action(version, domain::Action{domain::Action::ScrollTo{scroll->node}}, kInstant,
                                  std::nullopt);
  }
  // Back is the one request left at this point; a new kind of request must be handled above or it
  // would be run as a back.
  return prototype_back(version);
}

// Starts playback only from a quiet editor: no gesture, no playback, and no save, image store or
// import pending. Both the screen and a fresh runtime are made in locals first, so a refusal
// leaves the playback state and the authoring view untouched.
Reply EditorWindow::start_prototype(const protocol::PrototypeScreen& screen) {
  if (session_.gesture()) return Reply::refused("a gesture is already open");
  if (running_of(screens_.playback().runtime) != nullptr || screens_.playback().running) {
    return Reply::refused("prototype is already running");
  }
  if (gizmo_drag_ || tools_.transform().active() || tools_.marquee().active() || tools_.create().active() ||
      canvas_panning()) {
    return Reply::refused("an authoring gesture is in progress");
  }
  if (work_.pending_persistence() || work_.pending_image_store()) {
    return Reply::refused("a project replacement or workspace adoption is in progress");
  }
  if (work_.pending_image_import()) return Reply::refused("a image import is in progress");
  auto prepared = prepare_playback(screen, {}, {});
  if (!prepared) return Reply::refused(prepared.error());
  proto::PrototypeRuntime fresh;
  auto started = fresh.start(session_.document(), fresh.version(), screen);
  if (!started) return Reply::refused(started.error().message());

  // The open scene, camera, orbit, selection and entered container are handed over here, and
  // `stop_prototype_request` puts the same five back. A field added to `AuthoringView` has to be
  // dealt with in both places.
  screens_.playback().begin(
      std::move(fresh), std::move(*prepared),
      AuthoringView{session_.open_scene(), camera_, orbit_, session_.selection(), entered_container_});
  hover_.reset();
  tools_.repeat_click() = RepeatClick{};
  return prototype_answer();
}

Reply EditorWindow::stop_prototype_request(const proto::PrototypeVersion& version) {
  if (!screens_.playback().saved_view) return Reply::refused("prototype is not running");
  auto stopped = screens_.playback().runtime.stop(version);
  if (!stopped) return Reply::refused(stopped.error().message());
  // Taken only once the runtime has agreed to stop: a refused stop leaves playback and its saved
  // view in place.
  AuthoringView view = screens_.playback().end();
  session_.put_open_scene(view.open_scene);
  camera_ = view.camera;
  orbit_ = view.orbit;
  session_.put_selection(std::move(view.selection));
  entered_container_ = view.entered_container;
  tools_.repeat_click() = RepeatClick{};
  // Worked out last, when the scene, camera and selection are those of the editor again.
  hover_ = hover_target();
  return prototype_answer();
}

// The step is prepared before the runtime moves, so a screen that cannot be shown refuses the
// request with the back stack and overlays unchanged.
Reply EditorWindow::prototype_back(const proto::PrototypeVersion& version) {
  auto prepared = prepare_prototype_back();
  if (!prepared) return Reply::refused(prepared.error());
  if (version.revision == kLastRevision) return Reply::refused("prototype revision exhausted");
  auto back = screens_.playback().runtime.back(version.revision + 1, kInstant);
  if (!back) return Reply::refused(back.error().message());
  screens_.playback().screen = std::make_unique<proto::PrototypeScreenRender>(std::move(*prepared));
  return prototype_answer();
}

// Moves the clock by `ms` and then runs the after-delay interaction that falls due within it, if
// there is one. What is due is asked before the clock moves.
Reply EditorWindow::advance_prototype_clock(const proto::PrototypeVersion& version, std::uint64_t ms) {
  const auto due = screens_.playback().runtime.due_after_delay(session_.document(), ms);
  std::optional<proto::PrototypeScreenRender> prepared;
  if (due) {
    // Tries the due action's target first: if it cannot be prepared, the request is refused with
    // the clock still where it was.
    auto target = prepare_prototype_target(due->interaction.action);
    if (!target) return Reply::refused(target.error());
    if (auto refusal = screens_.playback().token_refusal(version.session, version.revision))
      return Reply::refused(*refusal);
  }
  if (version.revision == kLastRevision) return Reply::refused("prototype revision exhausted");
  auto advanced = screens_.playback().runtime.advance_clock(version, ms);
  if (!advanced) return Reply::refused(advanced.error().message());
  if (screens_.playback().screen) {
    // Time goes from the runtime to the screen, then scroll offsets come back from the screen to
    // the runtime. Later steps copy the runtime's offsets, so without the second half they would
    // start from stale ones.
    const auto* running = running_of(screens_.playback().runtime);
    screens_.playback().screen->advance_playback(running->elapsed_ms);
    screens_.playback().runtime.restore_scrolls(screens_.playback().screen->scrolls);
  }
  if (!due) return prototype_answer();
  // The caller's version was spent on advancing the clock, so the action runs under the runtime's
  // present one.
  return apply_prototype_action(screens_.playback().runtime.version(), due->interaction.action,
                                due->interaction.transition, std::nullopt);
}

// Finds the wired node, checks that the event fits the pointer's state, then runs the matching
// interaction. The checks work on a copy of the pointer, so a refused event leaves the runtime's
// pointer alone.
Reply EditorWindow::trigger_prototype_interaction(const proto::PrototypeVersion& version,
                                                  const protocol::PrototypeRequest::Trigger& trigger) {
  if (!screens_.playback().screen) return Reply::refused("prototype is not running");
  std::optional<hit::PrototypeHit> hit;
  if (const auto* node = std::get_if<protocol::TriggerTarget::Node>(&trigger.target.value)) {
    hit = screens_.playback().screen->hit_node(session_.document(), node->node);
  } else {
    const auto& point = std::get<protocol::TriggerTarget::Point>(trigger.target.value);
    hit = screens_.playback().screen->hit_at_screen_point(session_.document(), point.x, point.y);
  }
  if (!hit) return Reply::refused("no wired visual node in the current prototype screen");
  const auto* running = running_of(screens_.playback().runtime);
  if (running == nullptr) return Reply::refused("prototype is not running");
  const domain::SceneId scene = std::visit([](const auto& s) { return s.scene; }, running->current.value);
  const domain::Scene* shown = session_.document().scene(scene);
  if (shown == nullptr) return Reply::refused("prototype scene no longer exists");

  const domain::NodeId target = hit->target;
  proto::PointerState pointer = running->pointer;
  const bool begin = trigger.phase == domain::PointerPhase::Begin;
  switch (trigger.kind) {
    case domain::TriggerKind::Hover:
      if (!begin) {
        // An empty `over` is also unequal to the target, so ending a hover that never began is
        // refused too.
        if (pointer.over != target) {
          return Reply::refused(fmt::format("the pointer is not over {}, so it cannot leave it", id_text(target)));
        }
        pointer.over.reset();
      } else if (pointer.over && *pointer.over != target) {
        // With the pointer over A, beginning a hover on B is refused until the one on A ends;
        // beginning again on A passes and changes nothing in the pointer. Press follows the same
        // pattern with `pressed`.
        return Reply::refused(fmt::format("the pointer is already over {}; deliver a hover end there before entering {}",
                                          id_text(*pointer.over), id_text(target)));
      } else {
        pointer.over = target;
      }
      break;
    case domain::TriggerKind::Press:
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
  // Looked up by kind and phase together, so the begin and the end of a hover or press can have
  // different interactions. A node missing from the scene leaves `row` empty.
  if (node != nullptr) row = proto::interaction_for(node->interactions, trigger.kind, trigger.phase);
  const bool moves_pointer = trigger.kind == domain::TriggerKind::Hover || trigger.kind == domain::TriggerKind::Press;
  if (row) {
    if (trigger.kind == domain::TriggerKind::AfterDelay) {
      return Reply::refused("an after-delay interaction fires from the runtime clock, not from a hit");
    }
    return apply_prototype_action(version, row->action, row->transition,
                                  moves_pointer ? std::optional<proto::PointerState>(pointer) : std::nullopt);
  }
  if (!moves_pointer) {
    return Reply::refused(fmt::format("the wired node has no {} interaction", trigger_word(trigger.kind)));
  }
  // A hover or press with no interaction still succeeds and is recorded; otherwise the matching
  // end, which may have an interaction of its own, would be refused as never begun.
  auto moved = screens_.playback().runtime.move_pointer(version, pointer);
  if (!moved) return Reply::refused(moved.error().message());
  return prototype_answer();
}

}  // namespace florn::renderer::window
