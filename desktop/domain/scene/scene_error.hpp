#pragma once
// `SceneError`: why a scene edit or a value check before one was refused.
// One small struct per alternative carries what its message prints (and, for
// a few, the node the refusal concerns without printing it) and gives its
// exact text with `message()`. Kind names, scene kinds, stroke alignments,
// paint kinds and phrases are passed as the words the message prints
// ("group", "TwoD", "Inside", "Solid", "an opacity").

#include <cstdint>
#include <string>
#include <variant>

#include "base/error/error_family.hpp"
#include "domain/scene/ids.hpp"

namespace florn::domain {

struct SceneErrorCases {
  // A parametric shape parameter ("start", "ratio", "sweep", "sides",
  // "radius" or "points").
  struct ShapeOutOfRange {
    std::string parameter;
    std::string message() const;
    bool operator==(const ShapeOutOfRange&) const = default;
  };
  // Printed in the debug form NodeId(…).
  struct NodeNotFound {
    NodeId node;
    std::string message() const;
    bool operator==(const NodeNotFound&) const = default;
  };
  // Printed in the debug form NodeId(…).
  struct DuplicateNode {
    NodeId node;
    std::string message() const;
    bool operator==(const DuplicateNode&) const = default;
  };
  struct KindNotAllowed {
    std::string node_kind;
    std::string scene_kind;
    std::string message() const;
    bool operator==(const KindNotAllowed&) const = default;
  };
  struct RootNode {
    std::string message() const;
    bool operator==(const RootNode&) const = default;
  };
  // Both ids printed in the debug form NodeId(…).
  struct WouldCycle {
    NodeId moved;
    NodeId new_parent;
    std::string message() const;
    bool operator==(const WouldCycle&) const = default;
  };
  struct NoOwnSize {
    std::string node_kind;
    NodeId node;  // not printed
    std::string message() const;
    bool operator==(const NoOwnSize&) const = default;
  };
  struct NoOwnText {
    std::string node_kind;
    NodeId node;  // not printed
    std::string message() const;
    bool operator==(const NoOwnText&) const = default;
  };
  struct PropertyNotStored {
    std::string node_kind;
    std::string property;
    NodeId node;  // not printed
    std::string message() const;
    bool operator==(const PropertyNotStored&) const = default;
  };
  struct OpenContourStroke {
    std::string alignment;
    std::uint64_t subpath = 0;
    NodeId node;
    std::string message() const;
    bool operator==(const OpenContourStroke&) const = default;
  };
  // `detail` is what the ring cannot draw ("caps", "joins", ...).
  struct RingStroke {
    std::string node_kind;
    std::string detail;
    std::string message() const;
    bool operator==(const RingStroke&) const = default;
  };
  struct TooManyStrokes {
    NodeId node;
    std::uint64_t count = 0;
    std::uint64_t limit = 0;
    std::string message() const;
    bool operator==(const TooManyStrokes&) const = default;
  };
  struct DashNeedsCenter {
    NodeId node;
    std::string alignment;
    std::string message() const;
    bool operator==(const DashNeedsCenter&) const = default;
  };
  // `value` names the value, as in "an opacity".
  struct NotANumber {
    std::string value;
    std::string message() const;
    bool operator==(const NotANumber&) const = default;
  };
  struct InvalidField {
    std::string field;
    std::string reason;
    std::string message() const;
    bool operator==(const InvalidField&) const = default;
  };
  // The limits of export settings; the defaults are the only values used.
  struct InvalidExports {
    std::uint64_t max_settings = 8;
    float max_scale = 16.0F;
    std::uint64_t max_suffix = 32;
    std::string message() const;
    bool operator==(const InvalidExports&) const = default;
  };
  struct UnresolvableGradient {
    std::uint64_t paint = 0;
    std::uint64_t stop_limit = 0;
    std::string message() const;
    bool operator==(const UnresolvableGradient&) const = default;
  };
  // `role` is the phrase of what the paint would be, as in "a stroke".
  struct PaintNotDrawable {
    std::uint64_t paint = 0;
    std::string paint_kind;
    std::string node_kind;
    std::string role;
    std::string message() const;
    bool operator==(const PaintNotDrawable&) const = default;
  };
  // `not_drawn`: what a 3D scene does not draw; `stored`: what would be
  // stored (composed by the refusing operation).
  struct NotDrawnIn3d {
    NodeId node;
    std::string not_drawn;
    std::string stored;
    std::string message() const;
    bool operator==(const NotDrawnIn3d&) const = default;
  };
  struct NoInteractions {
    std::string scene_kind;
    std::string message() const;
    bool operator==(const NoInteractions&) const = default;
  };
  struct NoInteractionAt {
    NodeId node;
    std::uint64_t index = 0;
    std::string message() const;
    bool operator==(const NoInteractionAt&) const = default;
  };
  struct DelayTooLong {
    NodeId node;
    std::uint32_t delay_ms = 0;
    std::uint32_t limit_ms = 0;
    std::string message() const;
    bool operator==(const DelayTooLong&) const = default;
  };
  struct TransitionTooLong {
    NodeId node;
    std::uint32_t duration_ms = 0;
    std::uint32_t limit_ms = 0;
    std::string message() const;
    bool operator==(const TransitionTooLong&) const = default;
  };

  using Variant =
      std::variant<ShapeOutOfRange, NodeNotFound, DuplicateNode, KindNotAllowed, RootNode,
                   WouldCycle, NoOwnSize, NoOwnText, PropertyNotStored, OpenContourStroke,
                   RingStroke, TooManyStrokes, DashNeedsCenter, NotANumber, InvalidField,
                   InvalidExports, UnresolvableGradient, PaintNotDrawable, NotDrawnIn3d,
                   NoInteractions, NoInteractionAt, DelayTooLong, TransitionTooLong>;
};

class SceneError : public base::ErrorVariant<SceneErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::domain
