#pragma once
// The prototype and comment records a node carries: its interactions (a
// trigger, an action and a transition), a frame's scroll behaviour, a node's
// position while its frame scrolls, and the messages of a comment thread.
// These are plain values; the scene edits that change them check their
// limits (`Interaction::max_delay_ms`, `Transition::max_duration_ms`,
// `ScrollPosition::Sticky::max_offset`).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "domain/scene/ids.hpp"

namespace florn::domain {

// ---------------------------------------------------------------------------
// Interactions

enum class PointerPhase : std::uint8_t { Begin, End };

enum class TriggerKind : std::uint8_t { Click, Hover, Press, AfterDelay };

struct Trigger {
  struct Click {
    friend bool operator==(const Click&, const Click&) = default;
  };
  // When the pointer's hover over the node begins or ends.
  struct Hover {
    PointerPhase phase = PointerPhase::Begin;

    friend bool operator==(const Hover&, const Hover&) = default;
  };
  // When a press on the node begins or ends.
  struct Press {
    PointerPhase phase = PointerPhase::Begin;

    friend bool operator==(const Press&, const Press&) = default;
  };
  // Fired by the prototype's clock, not by a pointer event.
  struct AfterDelay {
    std::uint32_t ms = 0;

    friend bool operator==(const AfterDelay&, const AfterDelay&) = default;
  };

  using Kind = std::variant<Click, Hover, Press, AfterDelay>;

  Kind kind;

  [[nodiscard]] TriggerKind trigger_kind() const;

  friend bool operator==(const Trigger&, const Trigger&) = default;
};

// Where a navigation goes.
struct InteractionTarget {
  // A top-level frame used as a screen.
  struct Artboard {
    NodeId node;

    friend bool operator==(const Artboard&, const Artboard&) = default;
  };
  // A 2D scene shown as a screen.
  struct Scene {
    SceneId scene;

    friend bool operator==(const Scene&, const Scene&) = default;
  };
  // The previous screen.
  struct Back {
    friend bool operator==(const Back&, const Back&) = default;
  };

  using Kind = std::variant<Artboard, Scene, Back>;

  Kind kind;

  // "Artboard { node: NodeId(…) }", "Scene { scene: SceneId(…) }" or "Back":
  // the form refusals print a target in.
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const InteractionTarget&, const InteractionTarget&) = default;
};

enum class ActionKind : std::uint8_t { Navigate, OpenOverlay, CloseOverlay, ScrollTo };

struct Action {
  struct Navigate {
    InteractionTarget to;

    friend bool operator==(const Navigate&, const Navigate&) = default;
  };
  // Shows the given frame over the current screen.
  struct OpenOverlay {
    NodeId overlay;

    friend bool operator==(const OpenOverlay&, const OpenOverlay&) = default;
  };
  // Closes the overlay that is showing.
  struct CloseOverlay {
    friend bool operator==(const CloseOverlay&, const CloseOverlay&) = default;
  };
  // Scrolls the screen to the given node.
  struct ScrollTo {
    NodeId to;

    friend bool operator==(const ScrollTo&, const ScrollTo&) = default;
  };

  using Kind = std::variant<Navigate, OpenOverlay, CloseOverlay, ScrollTo>;

  Kind kind;

  [[nodiscard]] ActionKind action_kind() const;

  friend bool operator==(const Action&, const Action&) = default;
};

enum class Easing : std::uint8_t { Linear, EaseIn, EaseOut, EaseInOut };

enum class TransitionKind : std::uint8_t { Instant, Dissolve, MoveIn, Push, SlideIn, SmartAnimate };

// The direction of the movement, for the kinds that move.
enum class TransitionDirection : std::uint8_t { Left, Right, Up, Down };

// How a change is animated. A default-constructed transition is the default
// one: 0 ms, linear, dissolve, left.
struct Transition {
  static constexpr std::uint32_t max_duration_ms = 10000;

  std::uint32_t duration_ms = 0;
  Easing easing = Easing::Linear;
  TransitionKind kind = TransitionKind::Dissolve;
  TransitionDirection direction = TransitionDirection::Left;

  friend bool operator==(const Transition&, const Transition&) = default;
};

struct Interaction {
  // The longest an after-delay trigger may wait: ten minutes.
  static constexpr std::uint32_t max_delay_ms = 600000;

  Trigger trigger;
  Action action;
  Transition transition;

  friend bool operator==(const Interaction&, const Interaction&) = default;
};

// ---------------------------------------------------------------------------
// Scrolling

// The axis a frame's content scrolls along; a frame that does not scroll
// holds none.
enum class ScrollAxis : std::uint8_t { Horizontal, Vertical, Both };

// Where scrolling comes to rest.
enum class ScrollSnap : std::uint8_t { Off, Children, Page };

// When scroll bars show.
enum class ScrollbarMode : std::uint8_t { WhileScrolling, Always, Never };

// Where a frame's scroll starts: at the top, or at a layer that must be a
// descendant of the frame.
struct ScrollStart {
  struct Top {
    friend bool operator==(const Top&, const Top&) = default;
  };
  struct Layer {
    NodeId node;

    friend bool operator==(const Layer&, const Layer&) = default;
  };

  using Kind = std::variant<Top, Layer>;

  Kind kind;

  friend bool operator==(const ScrollStart&, const ScrollStart&) = default;
};

// A default-constructed behaviour is the default one: snap off, scroll bars
// while scrolling, bounce on, scrolling from the top.
struct FrameScrollBehaviour {
  ScrollSnap snap = ScrollSnap::Off;
  ScrollbarMode scrollbars = ScrollbarMode::WhileScrolling;
  bool bounce = true;
  ScrollStart start;

  friend bool operator==(const FrameScrollBehaviour&, const FrameScrollBehaviour&) = default;
};

enum class StickyEdge : std::uint8_t { Top, Bottom, Left, Right };

// How long a sticky node stays put: until its parent, or the frame, has
// scrolled past.
enum class StickyUntil : std::uint8_t { ParentEnds, FrameEnds };

// How a node moves while the scrolling frame that holds it scrolls.
struct ScrollPosition {
  struct ScrollWithParent {
    friend bool operator==(const ScrollWithParent&, const ScrollWithParent&) = default;
  };
  struct Fixed {
    friend bool operator==(const Fixed&, const Fixed&) = default;
  };
  // Scrolls until `offset` from `edge`, then stays until `until` passes.
  struct Sticky {
    // A sticky offset is finite and within 0..=max_offset.
    static constexpr float max_offset = 10000.0F;

    StickyEdge edge = StickyEdge::Top;
    float offset = 0.0F;
    StickyUntil until = StickyUntil::ParentEnds;

    friend bool operator==(const Sticky&, const Sticky&) = default;
  };

  using Kind = std::variant<ScrollWithParent, Fixed, Sticky>;

  Kind kind;

  friend bool operator==(const ScrollPosition&, const ScrollPosition&) = default;
};

// ---------------------------------------------------------------------------
// Comments

enum class CommentState : std::uint8_t { Open, Resolved };

// One message of a comment thread.
struct CommentMessage {
  std::string author;
  std::string time;
  std::string text;
  std::vector<std::string> activity;  // lines shown with the message
  std::optional<std::string> turn;

  friend bool operator==(const CommentMessage&, const CommentMessage&) = default;
};

}  // namespace florn::domain
