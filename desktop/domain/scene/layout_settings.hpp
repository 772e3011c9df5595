#pragma once
// The per-node settings that steer layout: a frame's `AutoLayout` with its
// `Padding`, a node's `Sizing` per axis, its `LayoutPosition` inside an
// auto-layout parent and its `Constraints`, with the validity checks the
// layout edits, decoders and panels run. How a layout is resolved from them
// lives with the layout module.

#include <optional>

namespace florn::domain {

enum class LayoutDirection { Horizontal, Vertical };
// Where the slack along the primary axis goes.
enum class PrimaryAlign { Start, Center, End, SpaceBetween };
// Placement across the primary axis.
enum class CrossAlign { Start, Center, End, Stretch };
// `Fixed` keeps the stored size, `Fill` takes what the parent offers, `Hug`
// takes what the children need.
enum class SizingMode { Fixed, Fill, Hug };
// `Absolute` keeps its own translation, takes no part in the flow or in `Hug`
// sizing, and answers its constraints.
enum class LayoutPosition { Auto, Absolute };
// How a child answers its parent's resizing on one axis: pinned to the
// leading or trailing edge, centred proportionally, stretched with both
// edges pinned, or scaled in position and size.
enum class Anchor { Start, End, Center, Stretch, Scale };

// The largest gap, padding side and sizing bound.
inline constexpr float max_layout_length = 100000.0F;

struct Padding {
  float top = 0.0F;
  float right = 0.0F;
  float bottom = 0.0F;
  float left = 0.0F;

  friend bool operator==(const Padding&, const Padding&) = default;
};

// A frame's automatic layout of its children.
struct AutoLayout {
  LayoutDirection direction = LayoutDirection::Horizontal;
  float gap = 0.0F;  // between consecutive children along the primary axis
  Padding padding;
  PrimaryAlign primary = PrimaryAlign::Start;
  CrossAlign cross = CrossAlign::Start;
  bool wrap = false;  // a child that does not fit starts a new line

  // A gap and padding sides finite and within 0..=100000; the enumerations
  // and `wrap` play no part.
  [[nodiscard]] bool is_valid() const;

  friend bool operator==(const AutoLayout&, const AutoLayout&) = default;
};

struct AxisSizing {
  SizingMode mode = SizingMode::Fixed;
  // Bounds that clamp the size whatever the mode; absent is no bound, which
  // differs from 0.
  std::optional<float> min;
  std::optional<float> max;

  friend bool operator==(const AxisSizing&, const AxisSizing&) = default;
};

struct Sizing {
  AxisSizing width;
  AxisSizing height;

  // Every present bound finite and within 0..=100000, and `max` not below
  // `min` where both are present, on both axes. The mode plays no part.
  [[nodiscard]] bool is_valid() const;

  friend bool operator==(const Sizing&, const Sizing&) = default;
};

struct Constraints {
  Anchor horizontal = Anchor::Start;
  Anchor vertical = Anchor::Start;

  friend bool operator==(const Constraints&, const Constraints&) = default;
};

}  // namespace florn::domain
