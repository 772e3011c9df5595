#pragma once
// How scrolling frames behave in playback: the offset shown during a
// gesture (clamped, or rubber-banded past the ends), where a released
// scroll rests (clamped, snapped to children or pages), which frame and
// offset bring a node into view, and the starting offsets of a screen.

#include <optional>
#include <string>
#include <variant>

#include "base/error/error_family.hpp"
#include "base/math/vec2.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/interaction.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"

namespace florn::renderer::scroll {

inline constexpr float rubber_band = 0.55F;

struct ScrollDestination {
  domain::NodeId frame;  // the scrolling frame that must move
  base::Vec2 offset;

  friend bool operator==(const ScrollDestination&, const ScrollDestination&) = default;
};

struct ScrollTargetErrorCases {
  struct NotOnScreen {
    domain::NodeId target;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const NotOnScreen&, const NotOnScreen&) = default;
  };
  struct NoScrollingFrame {
    domain::NodeId target;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const NoScrollingFrame&, const NoScrollingFrame&) = default;
  };
  struct NoBox {
    domain::NodeId target;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const NoBox&, const NoBox&) = default;
  };
  using Variant = std::variant<NotOnScreen, NoScrollingFrame, NoBox>;
};

class ScrollTargetError : public base::ErrorVariant<ScrollTargetErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

// The offset to show while a gesture asks for `requested`: clamped to the
// scroll room, or past it with a rubber band when the frame bounces; its
// axis mask applied. (0, 0) for a node that is not a scrolling frame.
[[nodiscard]] base::Vec2 gesture_offset(const domain::Scene& scene, const Resolved& layout,
                                        const domain::NodeId& frame, base::Vec2 requested);

// Where a released scroll rests under the frame's snap setting, clamped
// and masked. (0, 0) for a node that is not a scrolling frame.
[[nodiscard]] base::Vec2 settle_offset(const domain::Scene& scene, const Resolved& layout,
                                       const domain::NodeId& frame, base::Vec2 requested, domain::ScrollSnap snap);

// The nearest scrolling frame above `target` on the screen under `root`
// and the offset that brings the target's leading corner into view. In
// start mode only `designated` may be the frame.
[[nodiscard]] base::Result<ScrollDestination, ScrollTargetError> destination(
    const domain::Scene& scene, const domain::NodeId& root, const domain::NodeId& target,
    const ScrollOffsets& offsets, bool start_mode, const std::optional<domain::NodeId>& designated);

// Sets the start offset of every visible scrolling frame under `node`
// whose start is a layer, inner frames first; a start that cannot be
// reached leaves its frame at the top.
void apply_start_offsets(const domain::Scene& scene, const domain::NodeId& root, const domain::NodeId& node,
                         ScrollOffsets& offsets);

// The starting offsets of a playback screen: the scene as drawn, from the
// artboard when given, else from the scene's root. Empty for a scene the
// document does not hold.
[[nodiscard]] ScrollOffsets initial_scroll_offsets(const domain::Document& document, const domain::SceneId& scene,
                                                   const std::optional<domain::NodeId>& artboard);

}  // namespace florn::renderer::scroll
