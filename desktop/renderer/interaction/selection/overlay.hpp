#pragma once
// `Overlay`: one world-space draw list laid over the 2D canvas (quads,
// texts, chrome paths and recorded lists drawn with their own camera), and
// `OverlayStack`, the eight overlays of one frame. The selection outline,
// marquee, measurements, snap guides, the gizmo and recorded floating
// surfaces all arrive as overlays.

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

#include "base/shared/shared.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer::selection {

// A recorded draw list, the camera it is drawn with and the rectangle of
// target pixels it is clipped to (all of the target unless set).
struct RecordedOverlay {
  base::Shared<scene_draw::DrawList> list;
  camera::Camera2d camera;
  scene_draw::Rect clip{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                        std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};

  friend bool operator==(const RecordedOverlay&, const RecordedOverlay&) = default;
};

struct Overlay {
  std::vector<scene_draw::QuadDraw> quads;
  std::vector<scene_draw::TextDraw> texts;
  std::vector<scene_draw::PathDraw> paths;
  std::vector<RecordedOverlay> recorded;

  [[nodiscard]] bool empty() const { return quads.empty() && texts.empty() && paths.empty() && recorded.empty(); }
  // Appends the four lists of `other` after this overlay's own, list by list.
  void merge(Overlay&& other);

  friend bool operator==(const Overlay&, const Overlay&) = default;
};

struct OverlayStack {
  std::array<Overlay, 8> layers;

  // Quads over the eight overlays, those of their recorded lists included.
  [[nodiscard]] std::size_t quad_count() const;
};

}  // namespace florn::renderer::selection
