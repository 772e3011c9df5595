#pragma once
// `PrototypeRuntime`: the state machine of prototype playback: the screen
// shown, open overlays, the back stack, the playback clock, the transition
// in progress, scroll offsets and the simulated pointer. Every change
// presents a `PrototypeVersion` token and bumps its revision on success, so
// a caller that acted on stale state is refused and nothing changes.

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/error/error.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/interaction.hpp"
#include "renderer/interaction/prototype/prototype_error.hpp"
#include "renderer/interaction/scroll/scroll_gestures.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"

namespace florn::renderer::prototype {

// The runtime token: the playback session and the revision last observed.
struct PrototypeVersion {
  base::Uuid session;
  std::uint64_t revision = 0;

  friend bool operator==(const PrototypeVersion&, const PrototypeVersion&) = default;
};

struct PointerState {
  std::optional<domain::NodeId> over;  // the node a hover has entered
  std::optional<domain::NodeId> pressed;  // the node a press is holding

  friend bool operator==(const PointerState&, const PointerState&) = default;
};

struct RunningTransition {
  domain::Transition transition;
  PrototypeScreen from;  // the screen being left

  friend bool operator==(const RunningTransition&, const RunningTransition&) = default;
};

struct PrototypeStopped {
  friend bool operator==(const PrototypeStopped&, const PrototypeStopped&) = default;
};

struct PrototypeRunning {
  PrototypeScreen current;
  std::vector<PrototypeScreen> back_stack;  // oldest first
  std::vector<domain::NodeId> overlays;     // innermost last
  std::uint64_t elapsed_ms = 0;             // since the screen, an overlay or a scroll last changed
  std::optional<RunningTransition> transition;
  scroll::ScrollOffsets scrolls;
  PointerState pointer;

  friend bool operator==(const PrototypeRunning&, const PrototypeRunning&) = default;
};

using PrototypeState = std::variant<PrototypeStopped, PrototypeRunning>;

struct PrototypeSnapshot {
  PrototypeVersion version;
  PrototypeState state;
};

struct PrototypeShowing {
  PrototypeScreen current;
  std::vector<domain::NodeId> overlays;
  scroll::ScrollOffsets scrolls;
};

// A due after-delay interaction and the node that carries it.
struct DueInteraction {
  domain::NodeId node;
  domain::Interaction interaction;
};

// Keyed SipHash-1-3 of a screen; each runtime picks its own random keys.
struct ScreenHash {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
  std::size_t operator()(const PrototypeScreen& screen) const;
};

template <typename T>
using PrototypeResult = base::Result<T, PrototypeError>;

class PrototypeRuntime {
 public:
  // Stopped, with a fresh version-7 session and revision 0.
  PrototypeRuntime();

  [[nodiscard]] const PrototypeVersion& version() const { return version_; }
  [[nodiscard]] const PrototypeState& state() const { return state_; }
  // Current, overlays and offsets of a running state; none when stopped.
  [[nodiscard]] std::optional<PrototypeShowing> showing() const;

  // The after-delay interaction due `advance_ms` from now within the
  // reachable part of the screen (the innermost overlay when one is open):
  // the smallest delay, the first met on ties. The clock is not advanced.
  [[nodiscard]] std::optional<DueInteraction> due_after_delay(const domain::Document& document,
                                                              std::uint64_t advance_ms) const;
  // The frame and offset that bring `target` into view; nothing changes.
  [[nodiscard]] PrototypeResult<scroll::ScrollDestination> scroll_destination(const domain::Document& document,
                                                                              const domain::NodeId& target) const;

  // Token-guarded operations: on refusal nothing changes.
  [[nodiscard]] PrototypeResult<PrototypeSnapshot> start(const domain::Document& document,
                                                         const PrototypeVersion& version,
                                                         const PrototypeScreen& target);
  [[nodiscard]] PrototypeResult<PrototypeSnapshot> stop(const PrototypeVersion& version);
  [[nodiscard]] PrototypeResult<PrototypeSnapshot> navigate(const domain::Document& document,
                                                            const PrototypeVersion& version,
                                                            const domain::InteractionTarget& destination,
                                                            const domain::Transition& transition);
  // The back step of `navigate`, without a token check of its own: closes
  // the innermost overlay, else returns to the previous screen with the
  // offsets it started with. Sets the revision to `revision`.
  [[nodiscard]] PrototypeResult<PrototypeSnapshot> back(std::uint64_t revision, const domain::Transition& transition);
  [[nodiscard]] PrototypeResult<PrototypeSnapshot> open_overlay(const domain::Document& document,
                                                                const PrototypeVersion& version,
                                                                const domain::NodeId& node,
                                                                const domain::Transition& transition);
  [[nodiscard]] PrototypeResult<PrototypeSnapshot> move_pointer(const PrototypeVersion& version,
                                                                const PointerState& pointer);
  [[nodiscard]] PrototypeResult<void> set_scroll(const PrototypeVersion& version, const domain::NodeId& frame,
                                                 float x, float y);
  // Moves the playback clock by `ms` under the token; a transition whose
  // length the clock has reached is finished. A sum past 2^64 - 1 is
  // refused and nothing moves.
  [[nodiscard]] PrototypeResult<PrototypeSnapshot> advance_clock(const PrototypeVersion& version, std::uint64_t ms);
  // Sets every entry of `offsets` while running; no token, no revision.
  void restore_scrolls(const scroll::ScrollOffsets& offsets);

 private:
  [[nodiscard]] PrototypeResult<void> check_token(const PrototypeVersion& version) const;
  [[nodiscard]] PrototypeSnapshot snapshot() const { return {version_, state_}; }

  PrototypeState state_;
  // The offsets each screen started with, to restore it on the way back.
  std::unordered_map<PrototypeScreen, scroll::ScrollOffsets, ScreenHash> screen_scrolls_;
  PrototypeVersion version_;
};

// The interaction of `interactions` that answers a trigger of `kind` in
// `phase`: the first click, hover or press of that phase; clicks and
// after-delay triggers answer only their begin phase.
[[nodiscard]] std::optional<domain::Interaction> interaction_for(std::span<const domain::Interaction> interactions,
                                                                 domain::TriggerKind kind,
                                                                 domain::PointerPhase phase);

// Checks a start target against the document: the scene exists and is 2D;
// an artboard exists, is a frame and is a child of the scene's root.
[[nodiscard]] PrototypeResult<PrototypeScreen> resolve_screen(const domain::Document& document,
                                                              const PrototypeScreen& target);

}  // namespace florn::renderer::prototype
