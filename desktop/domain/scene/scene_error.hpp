#pragma once
// `SceneError`: why a scene edit or a value check before one was refused.
// One small struct per variant carries what its message prints (and, for a
// few, the node the refusal concerns without printing it); `message()` gives
// the exact text. Kind names, scene kinds, stroke alignments, paint kinds and
// phrases are passed as the words the message prints ("group", "TwoD",
// "Inside", "Solid", "an opacity").

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "domain/scene/ids.hpp"

namespace florn::domain {

class SceneError {
 public:
  // A parametric shape parameter ("start", "ratio", "sweep", "sides",
  // "radius" or "points").
  struct ShapeOutOfRange {
    std::string parameter;
    bool operator==(const ShapeOutOfRange&) const = default;
  };
  // Printed in the debug form NodeId(…).
  struct NodeNotFound {
    NodeId node;
    bool operator==(const NodeNotFound&) const = default;
  };
  // Printed in the debug form NodeId(…).
  struct DuplicateNode {
    NodeId node;
    bool operator==(const DuplicateNode&) const = default;
  };
  struct KindNotAllowed {
    std::string node_kind;
    std::string scene_kind;
    bool operator==(const KindNotAllowed&) const = default;
  };
  struct RootNode {
    bool operator==(const RootNode&) const = default;
  };
  // Both ids printed in the debug form NodeId(…).
  struct WouldCycle {
    NodeId moved;
    NodeId new_parent;
    bool operator==(const WouldCycle&) const = default;
  };
  struct NoOwnSize {
    std::string node_kind;
    NodeId node;  // not printed
    bool operator==(const NoOwnSize&) const = default;
  };
  struct NoOwnText {
    std::string node_kind;
    NodeId node;  // not printed
    bool operator==(const NoOwnText&) const = default;
  };
  struct PropertyNotStored {
    std::string node_kind;
    std::string property;
    NodeId node;  // not printed
    bool operator==(const PropertyNotStored&) const = default;
  };
  struct OpenContourStroke {
    std::string alignment;
    std::uint64_t subpath = 0;
    NodeId node;
    bool operator==(const OpenContourStroke&) const = default;
  };
  // `detail` is what the ring cannot draw ("caps", "joins", ...).
  struct RingStroke {
    std::string node_kind;
    std::string detail;
    bool operator==(const RingStroke&) const = default;
  };
  struct TooManyStrokes {
    NodeId node;
    std::uint64_t count = 0;
    std::uint64_t limit = 0;
    bool operator==(const TooManyStrokes&) const = default;
  };
  struct DashNeedsCenter {
    NodeId node;
    std::string alignment;
    bool operator==(const DashNeedsCenter&) const = default;
  };
  // `value` names the value, as in "an opacity".
  struct NotANumber {
    std::string value;
    bool operator==(const NotANumber&) const = default;
  };
  struct InvalidField {
    std::string field;
    std::string reason;
    bool operator==(const InvalidField&) const = default;
  };
  // The limits of export settings; the defaults are the only values used.
  struct InvalidExports {
    std::uint64_t max_settings = 8;
    float max_scale = 16.0F;
    std::uint64_t max_suffix = 32;
    bool operator==(const InvalidExports&) const = default;
  };
  struct UnresolvableGradient {
    std::uint64_t paint = 0;
    std::uint64_t stop_limit = 0;
    bool operator==(const UnresolvableGradient&) const = default;
  };
  // `role` is the phrase of what the paint would be, as in "a stroke".
  struct PaintNotDrawable {
    std::uint64_t paint = 0;
    std::string paint_kind;
    std::string node_kind;
    std::string role;
    bool operator==(const PaintNotDrawable&) const = default;
  };
  // `not_drawn`: what a 3D scene does not draw; `stored`: what would be
  // stored (composed by the refusing operation).
  struct NotDrawnIn3d {
    NodeId node;
    std::string not_drawn;
    std::string stored;
    bool operator==(const NotDrawnIn3d&) const = default;
  };
  struct NoInteractions {
    std::string scene_kind;
    bool operator==(const NoInteractions&) const = default;
  };
  struct NoInteractionAt {
    NodeId node;
    std::uint64_t index = 0;
    bool operator==(const NoInteractionAt&) const = default;
  };
  struct DelayTooLong {
    NodeId node;
    std::uint32_t delay_ms = 0;
    std::uint32_t limit_ms = 0;
    bool operator==(const DelayTooLong&) const = default;
  };
  struct TransitionTooLong {
    NodeId node;
    std::uint32_t duration_ms = 0;
    std::uint32_t limit_ms = 0;
    bool operator==(const TransitionTooLong&) const = default;
  };

  using Variant =
      std::variant<ShapeOutOfRange, NodeNotFound, DuplicateNode, KindNotAllowed, RootNode,
                   WouldCycle, NoOwnSize, NoOwnText, PropertyNotStored, OpenContourStroke,
                   RingStroke, TooManyStrokes, DashNeedsCenter, NotANumber, InvalidField,
                   InvalidExports, UnresolvableGradient, PaintNotDrawable, NotDrawnIn3d,
                   NoInteractions, NoInteractionAt, DelayTooLong, TransitionTooLong>;

  // Implicit from any variant, so `return std::unexpected(SceneError::RootNode{});`
  // reads as the refusal it is.
  template <typename V>
    requires std::is_constructible_v<Variant, V&&> &&
             (!std::is_same_v<std::remove_cvref_t<V>, SceneError>)
  SceneError(V&& value) : value_(std::forward<V>(value)) {}  // NOLINT(google-explicit-constructor)

  const Variant& variant() const { return value_; }
  // The variant if it is a `V`, else null.
  template <typename V>
  const V* get_if() const {
    return std::get_if<V>(&value_);
  }
  template <typename V>
  bool is() const {
    return std::holds_alternative<V>(value_);
  }

  std::string message() const;
  bool operator==(const SceneError&) const = default;

 private:
  Variant value_;
};

}  // namespace florn::domain
