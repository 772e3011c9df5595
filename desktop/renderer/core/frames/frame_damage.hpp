#pragma once
// Frame damage: the rectangles of the window where a frame's picture may
// differ from the last finished picture, which the multisampled target still
// holds after its final resolve. A frame that keeps those samples restores
// the canvas and draws the overlays only inside the damage, and the pixels
// come out the same as a frame drawn whole: a scissor changes which pixels
// are written, never how a covered pixel is rasterised.
//
// The damage of two overlay stacks drawn with one camera (`overlay_damage`):
// per layer, the quads, paths and texts that differ between the common start
// and end of each sequence (quads and paths bounded with a margin for
// strokes and antialiasing, texts by the glyph quads they were drawn with),
// and each recorded list whose drawn state changed, in its old and new clip.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/shared/shared.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"

namespace florn::renderer {

// What decides the pixels of one recorded overlay list as the overlay layer
// draws it: the prepared list itself (by identity), the digest of what it
// samples as it was last prepared (scene textures' freshness, layers,
// images' residency), the layer it is drawn in, its camera and its scissor
// (none when it is not drawn). A list prepared again over an edit of the
// document with the same digest draws the same pixels.
struct RecordedListState {
  base::Shared<scene_draw::DrawList> processed;
  std::uint64_t digest = 0;
  std::size_t layer = 0;
  camera::Camera2d camera;
  std::optional<ScissorRect> scissor;
};

// The rectangles, inside `width` × `height`, where drawing `now` over the
// same canvas may give other pixels than `before` did, both drawn with
// `camera`; merged so that none overlap. `before_texts` and `now_texts` hold
// the pixels each text of the stack covered, in stack order (see
// `BeforeOverlays`). None when the change cannot be bounded: the whole
// target is damaged.
[[nodiscard]] std::optional<std::vector<ScissorRect>> overlay_damage(
    const selection::OverlayStack& before, std::span<const RecordedListState> before_lists,
    std::span<const std::optional<ScissorRect>> before_texts, const selection::OverlayStack& now,
    std::span<const RecordedListState> now_lists, std::span<const std::optional<ScissorRect>> now_texts,
    const camera::Camera2d& camera, std::uint32_t width, std::uint32_t height);

// The rectangles, inside `width` × `height`, where drawing `stack` may
// change a pixel (what `overlay_damage` gives against an empty stack), not
// merged, so that a few far apart stay apart. None when that cannot be
// bounded.
[[nodiscard]] std::optional<std::vector<ScissorRect>> overlay_pixels(
    const selection::OverlayStack& stack, std::span<const RecordedListState> lists,
    std::span<const std::optional<ScissorRect>> texts, const camera::Camera2d& camera, std::uint32_t width,
    std::uint32_t height);

// The pixels of the target where `list`, drawn with `camera` inside
// `scissor`, paints every sample opaquely with its first item, so that
// nothing drawn under it shows there: that item a solid, opaque,
// axis-aligned quad, taken in by its rounded corners and soft edge and
// snapped inward to whole pixels. None when the list starts otherwise, is
// not drawn (no scissor) or the rectangle is empty. Whatever the list draws
// later goes over that opaque ground, so a pixel of the cover depends only
// on the list and on what is drawn after it.
[[nodiscard]] std::optional<ScissorRect> opaque_cover(const scene_draw::DrawList& list, const camera::Camera2d& camera,
                                                      const std::optional<ScissorRect>& scissor);

// The pixels inside `within` that a quad of `list`, drawn with `camera`
// outside every clip, paints opaquely in every sample (as `opaque_cover`
// reads its first item), one rectangle a quad. Nothing drawn before the
// list shows there, whatever the list draws before that quad.
[[nodiscard]] std::vector<ScissorRect> opaque_quads(const scene_draw::DrawList& list, const camera::Camera2d& camera,
                                                    const ScissorRect& within);

// The damage of a frame that redrew the canvas only in `canvas` (every
// pixel outside the opaque covers of recorded lists that are unchanged
// since `before`), with its own camera each: `canvas`, and over those
// covers what the overlays draw after the lists: the quads, paths and texts
// of the layers above `cover_layer` (the lowest layer holding such a list)
// in both frames, and every recorded list that changed, in its old and new
// scissor. None when a text's pixels are not known.
[[nodiscard]] std::optional<std::vector<ScissorRect>> covered_damage(
    std::span<const ScissorRect> canvas, std::size_t cover_layer, const selection::OverlayStack& before,
    std::span<const RecordedListState> before_lists, std::span<const std::optional<ScissorRect>> before_texts,
    const camera::Camera2d& before_camera, const selection::OverlayStack& now,
    std::span<const RecordedListState> now_lists, std::span<const std::optional<ScissorRect>> now_texts,
    const camera::Camera2d& now_camera, std::uint32_t width, std::uint32_t height);

// The pixels of `damage` outside `fresh` (rectangles of the damage drawn
// this frame, whose samples hold the canvas as it was drawn), which take
// the retained canvas back before the overlays are drawn. The rectangles do
// not overlap.
[[nodiscard]] std::vector<ScissorRect> restored_damage(std::span<const ScissorRect> damage,
                                                       std::span<const ScissorRect> fresh);

// The pixels of `fresh` that `overlays` draw on (all of `fresh` when that is
// not known): the rectangles the overlays cover, not their bounds (an
// outline's four edges stay four strips), in pieces that do not overlap.
// A frame drawn whole draws its overlays over the resolved canvas copied
// back into every sample: over the fresh canvas these pixels take the
// retained canvas back too, once it was resolved from them.
[[nodiscard]] std::vector<ScissorRect> fresh_under_overlays(std::span<const ScissorRect> fresh,
                                                            const std::optional<std::vector<ScissorRect>>& overlays);

// Whether two recorded lists draw the same pixels.
[[nodiscard]] bool same_list_state(const RecordedListState& a, const RecordedListState& b);

// Which frame each frame target last received, so that a frame resolves
// only where its target may differ from its samples. Every frame says
// where it changed the samples since the frame before it (none: it cannot
// say, all of them). A target that last received one of the recent frames
// and that nothing wrote since (its content version is unchanged) takes only
// what changed after that frame; any other target takes everything.
class TargetHistory {
 public:
  // Starts the next frame with its change of the samples and answers the
  // rectangles of `target` (`width` × `height`, the samples' size) to
  // resolve: none for all of it, an empty list when it already holds the
  // frame's picture.
  [[nodiscard]] std::optional<std::vector<ScissorRect>> begin_frame(std::optional<std::vector<ScissorRect>> change,
                                                                    const gpu::Texture& target, std::uint32_t width,
                                                                    std::uint32_t height);
  // Once the frame that last began was submitted: `target` holds its
  // picture.
  void resolved(const gpu::Texture& target);

 private:
  // How many frames back a target may have been left.
  static constexpr std::size_t kFrames = 8;
  // How many targets are remembered (a swapchain has two or three).
  static constexpr std::size_t kTargets = 4;
  // Rectangles beyond this many resolve as their bounds.
  static constexpr std::size_t kMostPieces = 6;

  struct Change {
    std::uint64_t frame = 0;
    std::optional<std::vector<ScissorRect>> rects;
  };
  struct Held {
    std::weak_ptr<gpu::internal::TextureShared> texture;
    std::uint64_t version = 0;
    std::uint64_t frame = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };

  std::uint64_t frame_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::deque<Change> changes_;
  std::vector<Held> held_;
};

// The pixels both rectangles cover; none when they do not meet.
[[nodiscard]] std::optional<ScissorRect> intersect(const ScissorRect& a, const ScissorRect& b);

// Whether `covers` together cover every pixel of `rect`.
[[nodiscard]] bool covered(const ScissorRect& rect, std::span<const ScissorRect> covers);

// The pixels of `rect` that no rectangle of `covers` holds, as rectangles
// that do not overlap.
[[nodiscard]] std::vector<ScissorRect> uncovered(const ScissorRect& rect, std::span<const ScissorRect> covers);

// The pixels of a `width` × `height` image moved by (dx, dy) whole pixels
// (`RetainedCanvas::shift`) that hold no picture afterwards: those whose
// source lies outside the image or inside `hidden` (pixels that held none
// before). The rectangles do not overlap.
[[nodiscard]] std::vector<ScissorRect> left_by_shift(std::uint32_t width, std::uint32_t height, std::int32_t dx,
                                                     std::int32_t dy, std::span<const ScissorRect> hidden);

// Drops empty rectangles and merges overlapping ones into their bounds until
// none overlap: a blended pass drawn once per rectangle must not cover a
// pixel twice.
void merge_overlapping(std::vector<ScissorRect>& rects);

// As `merge_overlapping`, and rectangles that share an edge or a corner
// merge too, until every two are at least a pixel apart. A scissored
// multisampled pass may also reach some samples of the pixels just left of
// and above its scissor (the software rasteriser does): drawn per rectangle,
// one rectangle's pass must not reach pixels another one paints.
void merge_touching(std::vector<ScissorRect>& rects);

// The bounds of `rects` (all zero when there are none).
[[nodiscard]] ScissorRect bounds_of(std::span<const ScissorRect> rects);

// The pixels `rects` cover, counting overlaps twice.
[[nodiscard]] std::uint64_t area_of(std::span<const ScissorRect> rects);

}  // namespace florn::renderer
