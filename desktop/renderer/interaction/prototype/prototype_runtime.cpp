/*
 * Plays prototypes by holding one state that is either stopped or running, and by reading the
 * document passed to each call instead of keeping one. A token-guarded operation runs
 * `check_token`, tests the state, makes its own checks and only then writes, so an early return
 * leaves the state as it was. `resolve_screen` vets a destination before it becomes the current
 * screen or an overlay. Scroll offsets live in two places: the running state holds the live ones,
 * while `screen_scrolls_` holds what a screen started with, for `back` to copy from. The delay and
 * scroll queries share `reachable_root`, which narrows them to the innermost overlay while one is
 * open.
 */
#include "renderer/interaction/prototype/prototype_runtime.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "base/hash/siphash.hpp"
#include "base/random/random.hpp"
#include "base/uuid/uuid_generator.hpp"

namespace florn::renderer::prototype {
namespace runtime_detail {

using domain::NodeId;
using domain::SceneId;

// The transition to play, when it animates at all.
std::optional<RunningTransition> transition_by_rule(const domain::Transition& transition,
                                                    const PrototypeScreen& from) {
  // With nothing to play, the caller stores an empty optional, which also drops a transition still
  // in progress from an earlier step.
  if (transition.kind == domain::TransitionKind::Instant || transition.duration_ms == 0) return std::nullopt;
  return RunningTransition{transition, from};
}

// Whether `node` is `root` or lies under it, walking up at most as many
// steps as the scene has nodes (a cycle or a missing node excludes it).
bool reachable(const domain::Scene& scene, const NodeId& root, const NodeId& node) {
  // The walk starts at the node itself, so the root counts as reachable from itself.
  std::optional<NodeId> at = node;
  // The bound ends a walk round a parent cycle: two nodes naming each other as parent, with
  // neither being `root`, give up after three steps. A sound chain holds at most as many nodes as
  // the scene, so the bound never cuts one short.
  for (std::size_t steps = 0; at && steps <= scene.nodes().size(); ++steps) {
    if (*at == root) return true;
    const domain::Node* current = scene.node(*at);
    if (current == nullptr) return false;
    at = current->parent;
  }
  return false;
}

// An empty result means the trigger is of another kind. A delay of 0 is a real value and is due at
// once, so callers must test the optional and not the number.
std::optional<std::uint32_t> after_delay_ms(const domain::Interaction& interaction) {
  const auto* delay = std::get_if<domain::Trigger::AfterDelay>(&interaction.trigger.kind);
  if (delay == nullptr) return std::nullopt;
  return delay->ms;
}

// The offsets a screen starts with.
scroll::ScrollOffsets starting_offsets(const domain::Document& document, const PrototypeScreen& screen) {
  // A whole-scene screen has no artboard, and the scroll code is then given no frame to start
  // from.
  const auto* artboard = std::get_if<PrototypeScreen::Artboard>(&screen.value);
  return scroll::initial_scroll_offsets(document, screen_scene(screen),
                                        artboard != nullptr ? std::optional(artboard->frame) : std::nullopt);
}

// What playback can reach: the innermost overlay, else the artboard, else
// the scene's root.
NodeId reachable_root(const PrototypeRunning& running, const NodeId& scene_root) {
  // Overlays are kept innermost last, so with A and then B open the root is B, and neither A nor
  // the screen beneath can be reached.
  if (!running.overlays.empty()) return running.overlays.back();
  if (const auto* artboard = std::get_if<PrototypeScreen::Artboard>(&running.current.value)) return artboard->frame;
  return scene_root;
}

}  // namespace runtime_detail

// Hashes a fixed 33-byte key: 16 bytes of scene id, one tag byte and 16 bytes of frame id. The tag
// is 1 for an artboard and 0 for a whole scene, so the two kinds never give the same key, even
// within one scene. The zeroed array matters, because a whole scene leaves the last 17 bytes
// unwritten and equal screens must hash alike.
std::size_t ScreenHash::operator()(const PrototypeScreen& screen) const {
  std::array<std::uint8_t, 33> bytes{};
  const auto& scene = screen_scene(screen).bytes();
  std::memcpy(bytes.data(), scene.data(), 16);
  if (const auto* artboard = std::get_if<PrototypeScreen::Artboard>(&screen.value)) {
    bytes[16] = 1;
    std::memcpy(bytes.data() + 17, artboard->frame.bytes().data(), 16);
  }
  return static_cast<std::size_t>(base::siphash13(k0, k1, bytes));
}

// The state starts as stopped because that is the first alternative of the variant.
PrototypeRuntime::PrototypeRuntime() : version_{base::new_v7(), 0} {
  std::array<std::uint64_t, 2> keys{};
  base::fill_random(std::as_writable_bytes(std::span(keys)));
  // A map's hasher is fixed when the map is built, so the map is replaced with one carrying the
  // random keys. This has to happen before the first insert, since the assignment discards the
  // entries.
  screen_scrolls_ = decltype(screen_scrolls_)(0, ScreenHash{keys[0], keys[1]});
}

// The session is compared first, so a token from another runtime is reported as a session mismatch
// even when its revision happens to match.
PrototypeResult<void> PrototypeRuntime::check_token(const PrototypeVersion& version) const {
  if (version.session != version_.session) {
    return std::unexpected(PrototypeError::SessionMismatch{version_.session, version.session});
  }
  if (version.revision != version_.revision) {
    return std::unexpected(PrototypeError::StaleRevision{version_.revision, version.revision});
  }
  // Refusing at the largest revision means the increments after a passed check cannot wrap to 0
  // and make an old token look current. `navigate` relies on the same rule when it computes
  // `revision + 1`.
  if (version_.revision == std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(PrototypeError::RevisionExhausted{});
  }
  return {};
}

// Returns copies, so the result keeps its values when the runtime moves on.
std::optional<PrototypeShowing> PrototypeRuntime::showing() const {
  const auto* running = std::get_if<PrototypeRunning>(&state_);
  if (running == nullptr) return std::nullopt;
  return PrototypeShowing{running->current, running->overlays, running->scrolls};
}

PrototypeResult<PrototypeSnapshot> PrototypeRuntime::start(const domain::Document& document,
                                                           const PrototypeVersion& version,
                                                           const PrototypeScreen& target) {
  FLORN_TRY_VOID(check_token(version));
  if (std::holds_alternative<PrototypeRunning>(state_)) return std::unexpected(PrototypeError::AlreadyRunning{});
  // The last step that can refuse. The offsets, the state and the revision are touched only below
  // it.
  FLORN_TRY(const PrototypeScreen screen, resolve_screen(document, target));
  scroll::ScrollOffsets initial = runtime_detail::starting_offsets(document, screen);
  // The map gets a copy and the state takes the original by move, so later scrolling leaves the
  // recorded start alone.
  screen_scrolls_.insert_or_assign(screen, initial);
  state_ = PrototypeRunning{screen, {}, {}, 0, std::nullopt, std::move(initial), {}};
  ++version_.revision;
  return snapshot();
}

PrototypeResult<PrototypeSnapshot> PrototypeRuntime::stop(const PrototypeVersion& version) {
  FLORN_TRY_VOID(check_token(version));
  if (!std::holds_alternative<PrototypeRunning>(state_)) return std::unexpected(PrototypeError::NotRunning{});
  state_ = PrototypeStopped{};
  // Recorded offsets belong to one playback and go with it. The session is kept, so the next
  // `start` continues the same revision count.
  screen_scrolls_.clear();
  ++version_.revision;
  return snapshot();
}

PrototypeResult<PrototypeSnapshot> PrototypeRuntime::advance_clock(const PrototypeVersion& version, std::uint64_t ms) {
  FLORN_TRY_VOID(check_token(version));
  auto* running = std::get_if<PrototypeRunning>(&state_);
  if (running == nullptr) return std::unexpected(PrototypeError::NotRunning{});
  // Compares by subtraction, because adding first could wrap and slip past the test.
  if (ms > std::numeric_limits<std::uint64_t>::max() - running->elapsed_ms) {
    return std::unexpected(PrototypeError::ClockExhausted{});
  }
  running->elapsed_ms += ms;
  // Reaching the length exactly counts as finished: a 300 ms transition survives an advance of 200
  // and ends with a further 100.
  if (running->transition && running->elapsed_ms >= running->transition->transition.duration_ms) {
    running->transition.reset();
  }
  ++version_.revision;
  return snapshot();
}

PrototypeResult<PrototypeSnapshot> PrototypeRuntime::navigate(const domain::Document& document,
                                                              const PrototypeVersion& version,
                                                              const domain::InteractionTarget& destination,
                                                              const domain::Transition& transition) {
  FLORN_TRY_VOID(check_token(version));
  auto* running = std::get_if<PrototypeRunning>(&state_);
  if (running == nullptr) return std::unexpected(PrototypeError::NotRunning{});
  // Going back is handled before the stack limit is tested, so a full back stack can still be
  // unwound. `back` puts the given revision in place itself, which is why it is handed the next
  // one.
  if (std::holds_alternative<domain::InteractionTarget::Back>(destination.kind)) {
    return back(version_.revision + 1, transition);
  }
  if (running->back_stack.size() >= max_back_stack) return std::unexpected(PrototypeError::BackStackFull{});
  PrototypeScreen target;
  if (const auto* scene = std::get_if<domain::InteractionTarget::Scene>(&destination.kind)) {
    target.value = PrototypeScreen::Scene{scene->scene};
  } else {
    const auto& artboard = std::get<domain::InteractionTarget::Artboard>(destination.kind);
    // An artboard destination names only a node, so it is looked up in the scene now showing.
    // Reaching another scene takes a scene destination.
    target.value = PrototypeScreen::Artboard{screen_scene(running->current), artboard.node};
  }
  FLORN_TRY(const PrototypeScreen screen, resolve_screen(document, target));
  scroll::ScrollOffsets initial = runtime_detail::starting_offsets(document, screen);
  // There is one entry per distinct screen, so navigating to a screen again replaces what was
  // recorded for it.
  screen_scrolls_.insert_or_assign(screen, initial);
  // This line and the next read the screen being left, so both must run before `current` is
  // overwritten below.
  running->transition = runtime_detail::transition_by_rule(transition, running->current);
  running->back_stack.push_back(running->current);
  running->scrolls = std::move(initial);
  // The hovered and pressed nodes belong to the old screen and must not carry over.
  running->pointer = {};
  running->overlays.clear();
  running->current = screen;
  // After-delay triggers and the transition are both timed from this clock, so a new screen has to
  // start at zero.
  running->elapsed_ms = 0;
  ++version_.revision;
  return snapshot();
}

PrototypeResult<PrototypeSnapshot> PrototypeRuntime::back(std::uint64_t revision,
                                                          const domain::Transition& transition) {
  auto* running = std::get_if<PrototypeRunning>(&state_);
  if (running == nullptr) return std::unexpected(PrototypeError::NotRunning{});
  // An open overlay takes the step: with A and B open, B closes, while the screen, its offsets and
  // the back stack stay as they are. The screen changes only once no overlay is left.
  if (!running->overlays.empty()) {
    running->overlays.pop_back();
    running->elapsed_ms = 0;
    running->transition = runtime_detail::transition_by_rule(transition, running->current);
  } else {
    // Tested before anything is popped, so the refusal leaves the state and the revision
    // unchanged.
    if (running->back_stack.empty()) return std::unexpected(PrototypeError::BackStackEmpty{});
    PrototypeScreen previous = std::move(running->back_stack.back());
    running->back_stack.pop_back();
    const auto found = screen_scrolls_.find(previous);
    // Copies the recorded offsets and leaves the entry in place for a later return. A screen
    // without an entry gets empty offsets.
    running->scrolls = found != screen_scrolls_.end() ? found->second : scroll::ScrollOffsets{};
    running->pointer = {};
    // Must come before `current` is replaced, since the transition records the screen being left.
    running->transition = runtime_detail::transition_by_rule(transition, running->current);
    running->current = std::move(previous);
    running->elapsed_ms = 0;
  }
  // Taken as given, without comparison to the present revision, so a direct caller must pass a
  // value that moves the count forward.
  version_.revision = revision;
  return snapshot();
}

// An overlay must pass the same checks as an artboard screen, so it has to be a top-level frame of
// the scene now showing. The current screen and the back stack stay as they are.
PrototypeResult<PrototypeSnapshot> PrototypeRuntime::open_overlay(const domain::Document& document,
                                                                  const PrototypeVersion& version,
                                                                  const domain::NodeId& node,
                                                                  const domain::Transition& transition) {
  FLORN_TRY_VOID(check_token(version));
  auto* running = std::get_if<PrototypeRunning>(&state_);
  if (running == nullptr) return std::unexpected(PrototypeError::NotRunning{});
  if (std::ranges::find(running->overlays, node) != running->overlays.end()) {
    return std::unexpected(PrototypeError::OverlayAlreadyOpen{node});
  }
  if (running->overlays.size() >= max_overlays) return std::unexpected(PrototypeError::OverlayStackFull{});
  const domain::SceneId scene = screen_scene(running->current);
  FLORN_TRY_VOID(resolve_screen(document, PrototypeScreen{PrototypeScreen::Artboard{scene, node}}));
  const scroll::ScrollOffsets initial = scroll::initial_scroll_offsets(document, scene, node);
  // Closing an overlay leaves its offsets among the live ones, so those under `node` are dropped
  // before the starting ones are written. In the reverse order the removal would hit the new
  // entries too. Offsets elsewhere on the screen are kept.
  if (const domain::Scene* stored = document.scene(scene)) {
    const auto drawn = document.drawn(*stored, domain::Overrides{});
    running->scrolls.remove_under(*drawn, node);
  }
  for (const auto& [frame, offset] : initial.entries()) running->scrolls.set(frame, offset.x, offset.y);
  running->overlays.push_back(node);
  running->elapsed_ms = 0;
  running->transition = runtime_detail::transition_by_rule(transition, running->current);
  ++version_.revision;
  return snapshot();
}

PrototypeResult<PrototypeSnapshot> PrototypeRuntime::move_pointer(const PrototypeVersion& version,
                                                                  const PointerState& pointer) {
  FLORN_TRY_VOID(check_token(version));
  auto* running = std::get_if<PrototypeRunning>(&state_);
  if (running == nullptr) return std::unexpected(PrototypeError::NotRunning{});
  // Replaces both the hovered and the pressed node, so a caller changing one must pass the other
  // along. The clock and any transition run on.
  running->pointer = pointer;
  ++version_.revision;
  return snapshot();
}

PrototypeResult<void> PrototypeRuntime::set_scroll(const PrototypeVersion& version, const domain::NodeId& frame,
                                                   float x, float y) {
  FLORN_TRY_VOID(check_token(version));
  auto* running = std::get_if<PrototypeRunning>(&state_);
  if (running == nullptr) return std::unexpected(PrototypeError::NotRunning{});
  running->scrolls.set(frame, x, y);
  // Scrolling restarts the wait of after-delay triggers and cuts short a transition in progress.
  // Only the live offsets change, so `back` still restores the starting ones.
  running->elapsed_ms = 0;
  running->transition.reset();
  ++version_.revision;
  return {};
}

void PrototypeRuntime::restore_scrolls(const scroll::ScrollOffsets& offsets) {
  auto* running = std::get_if<PrototypeRunning>(&state_);
  if (running == nullptr) return;
  // Entries are merged in: a frame that `offsets` does not mention keeps its present offset.
  for (const auto& [frame, offset] : offsets.entries()) running->scrolls.set(frame, offset.x, offset.y);
}

std::optional<DueInteraction> PrototypeRuntime::due_after_delay(const domain::Document& document,
                                                                std::uint64_t advance_ms) const {
  const auto* running = std::get_if<PrototypeRunning>(&state_);
  if (running == nullptr) return std::nullopt;
  std::uint64_t now = 0;
  // A sum that does not fit in 64 bits yields nothing due, where a wrapped one would be a small,
  // wrong time.
  if (__builtin_add_overflow(running->elapsed_ms, advance_ms, &now)) return std::nullopt;
  const domain::Scene* scene = document.scene(screen_scene(running->current));
  if (scene == nullptr) return std::nullopt;
  const domain::NodeId root = runtime_detail::reachable_root(*running, scene->root());
  std::optional<DueInteraction> due;
  std::uint32_t best = 0;
  for (const auto& entry : scene->nodes()) {
    const domain::Node& node = *entry.node;
    for (const domain::Interaction& interaction : node.interactions) {
      const auto delay = runtime_detail::after_delay_ms(interaction);
      // `now` is inclusive: with 100 ms elapsed and an advance of 200, a 300 ms delay is due.
      // Using `>=` against `best` keeps the first of equal delays, and `best` is read only once
      // `due` is set. These cheap tests run before the walk up the tree.
      if (!delay || *delay > now || (due && *delay >= best)) continue;
      // Reachability depends on the node alone, so the remaining interactions of an unreachable
      // node are skipped as well.
      if (!runtime_detail::reachable(*scene, root, node.id)) break;
      due = DueInteraction{node.id, interaction};
      best = *delay;
    }
  }
  return due;
}

PrototypeResult<scroll::ScrollDestination> PrototypeRuntime::scroll_destination(const domain::Document& document,
                                                                                const domain::NodeId& target) const {
  const auto* running = std::get_if<PrototypeRunning>(&state_);
  if (running == nullptr) return std::unexpected(PrototypeError::NotRunning{});
  const domain::SceneId& scene_id = screen_scene(running->current);
  const domain::Scene* scene = document.scene(scene_id);
  if (scene == nullptr) return std::unexpected(PrototypeError::SceneMissing{scene_id});
  const auto drawn = document.drawn(*scene, domain::Overrides{});
  const domain::NodeId root = runtime_detail::reachable_root(*running, drawn->root());
  // The search starts from what playback can reach and from the live offsets, so the answer fits
  // what is on display now. A failure is wrapped to keep its own cause.
  auto found = scroll::destination(*drawn, root, target, running->scrolls, false, std::nullopt);
  if (!found) return std::unexpected(PrototypeError::ScrollTarget{found.error()});
  return *found;
}

std::optional<domain::Interaction> interaction_for(std::span<const domain::Interaction> interactions,
                                                   domain::TriggerKind kind, domain::PointerPhase phase) {
  using domain::PointerPhase;
  using domain::Trigger;
  for (const domain::Interaction& interaction : interactions) {
    const Trigger::Kind& trigger = interaction.trigger.kind;
    switch (kind) {
      case domain::TriggerKind::Click:
        // A click trigger carries no phase of its own, so the phase asked for is tested instead.
        // Hover and press triggers store one, which has to match.
        if (phase == PointerPhase::Begin && std::holds_alternative<Trigger::Click>(trigger)) return interaction;
        break;
      case domain::TriggerKind::Hover:
        if (const auto* hover = std::get_if<Trigger::Hover>(&trigger); hover != nullptr && hover->phase == phase) {
          return interaction;
        }
        break;
      case domain::TriggerKind::Press:
        if (const auto* press = std::get_if<Trigger::Press>(&trigger); press != nullptr && press->phase == phase) {
          return interaction;
        }
        break;
      case domain::TriggerKind::AfterDelay:
        if (phase == PointerPhase::Begin && std::holds_alternative<Trigger::AfterDelay>(trigger)) return interaction;
        break;
    }
  }
  return std::nullopt;
}

// Checks run from the scene inwards and stop at the first failure, so the error names the
// outermost problem. On success the target comes back unchanged.
PrototypeResult<PrototypeScreen> resolve_screen(const domain::Document& document, const PrototypeScreen& target) {
  const domain::SceneId& scene_id = screen_scene(target);
  const domain::Scene* scene = document.scene(scene_id);
  if (scene == nullptr) return std::unexpected(PrototypeError::SceneMissing{scene_id});
  if (scene->kind() == domain::SceneKind::ThreeD) return std::unexpected(PrototypeError::Scene3d{scene_id});
  const auto* artboard = std::get_if<PrototypeScreen::Artboard>(&target.value);
  // A whole-scene target is complete here, as the remaining checks concern the artboard frame.
  if (artboard == nullptr) return target;
  const domain::Node* node = scene->node(artboard->frame);
  if (node == nullptr) return std::unexpected(PrototypeError::ArtboardMissing{scene_id, artboard->frame});
  if (!std::holds_alternative<domain::Frame>(node->data.kind)) {
    return std::unexpected(PrototypeError::NotArtboardFrame{scene_id, artboard->frame});
  }
  if (node->parent != scene->root()) {
    return std::unexpected(PrototypeError::ArtboardNotTopLevel{scene_id, artboard->frame});
  }
  return target;
}

}  // namespace florn::renderer::prototype
