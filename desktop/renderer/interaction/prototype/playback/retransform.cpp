/*
 * Places already collected content under another affine by recomputing each item from its
 * counterpart in a source list. Because results come from the source and not from the
 * destination's earlier values, repeated calls do not accumulate. Nested lists are visited
 * recursively with the same transform, since their items are placed in the same space as the layer
 * or shadow that holds them. Shared nested lists are detached before they are written.
 */
#include "renderer/interaction/prototype/playback/retransform.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace florn::renderer::prototype::playback {
namespace retransform_detail {

using scene_draw::DrawList;
using scene_draw::QuadDraw;

void transform_quads(std::vector<QuadDraw>& destination, const std::vector<QuadDraw>& source,
                     const base::Affine2& transform) {
  // The shorter length bounds the loop, so neither list is read or written past its end.
  const std::size_t count = std::min(destination.size(), source.size());
  for (std::size_t i = 0; i < count; ++i) transform_quad(destination[i], source[i], transform);
}

// Each item's placement recomputed from its source item's.
template <typename Item>
void transform_placements(std::vector<Item>& destination, const std::vector<Item>& source,
                          const base::Affine2& transform) {
  const std::size_t count = std::min(destination.size(), source.size());
  // The new transform stands on the left, so it acts after the item's own placement; swapping the
  // operands would move the item within its own axes.
  for (std::size_t i = 0; i < count; ++i) destination[i].transform = transform * source[i].transform;
}

}  // namespace retransform_detail

scene_draw::Rect transform_rect(const base::Affine2& transform, const scene_draw::Rect& rect) {
  const base::Vec2 corners[] = {
      transform.transform_point({rect.min_x, rect.min_y}), transform.transform_point({rect.max_x, rect.min_y}),
      transform.transform_point({rect.min_x, rect.max_y}), transform.transform_point({rect.max_x, rect.max_y})};
  // The box starts at a mapped corner rather than at zero, which would wrongly pull the origin
  // into it. Under a quarter turn that maps (x, y) to (-y, x), the rect 0, 0, 40, 20 has corners
  // (0, 0), (0, 40), (-20, 0) and (-20, 40), which gives -20, 0, 0, 40.
  scene_draw::Rect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const base::Vec2 p : corners) {
    box.min_x = std::min(box.min_x, p.x);
    box.min_y = std::min(box.min_y, p.y);
    box.max_x = std::max(box.max_x, p.x);
    box.max_y = std::max(box.max_y, p.y);
  }
  return box;
}

void transform_quad(scene_draw::QuadDraw& quad, const scene_draw::QuadDraw& source, const base::Affine2& transform) {
  // The full copy brings over colour, size and the remaining fields; only the axes and the origin
  // are overwritten below.
  quad = source;
  // Axes are directions, so they are mapped without the translation, while the origin is mapped as
  // a point. The size in `place[2]` and `place[3]` stays as it was because the axes carry scale
  // and rotation.
  const base::Vec2 x_axis = transform.transform_vector({source.axes[0], source.axes[1]});
  const base::Vec2 y_axis = transform.transform_vector({source.axes[2], source.axes[3]});
  const base::Vec2 origin = transform.transform_point({source.place[0], source.place[1]});
  quad.axes = {x_axis.x, x_axis.y, y_axis.x, y_axis.y};
  quad.place[0] = origin.x;
  quad.place[1] = origin.y;
}

void transform_display_list(scene_draw::DrawList& destination, const scene_draw::DrawList& source,
                            const base::Affine2& transform) {
  using namespace retransform_detail;
  transform_quads(destination.quads, source.quads, transform);
  transform_quads(destination.clips, source.clips, transform);
  // Masks are matched by their clip key, not by position, and a mask whose key the source lacks is
  // left as it is.
  for (auto& [clip, mask] : destination.clip_masks) {
    const auto found = source.clip_masks.find(clip);
    if (found == source.clip_masks.end()) continue;
    transform_quads(mask.shapes, found->second.shapes, transform);
    transform_placements(mask.paths, found->second.paths, transform);
  }
  const std::size_t texts = std::min(destination.texts.size(), source.texts.size());
  for (std::size_t i = 0; i < texts; ++i) {
    destination.texts[i].position = transform.transform_point(source.texts[i].position);
  }
  transform_placements(destination.paths, source.paths, transform);
  transform_placements(destination.images, source.images, transform);
  transform_placements(destination.instances, source.instances, transform);

  const std::size_t layers = std::min(destination.layers.size(), source.layers.size());
  for (std::size_t i = 0; i < layers; ++i) {
    scene_draw::LayerDraw& layer = destination.layers[i];
    const scene_draw::LayerDraw& from = source.layers[i];
    layer.transform = transform * from.transform;
    layer.rect = transform_rect(transform, from.rect);
    // `make_mut` gives the destination its own copy if the list is still shared, so the source
    // content read alongside it does not change during the rewrite.
    transform_display_list(layer.content.make_mut(), *from.content, transform);
    // The mask is optional on both sides and is rewritten only when both have one.
    if (layer.backdrop_mask && from.backdrop_mask) {
      transform_display_list(layer.backdrop_mask->make_mut(), **from.backdrop_mask, transform);
    }
  }
  const std::size_t shadows = std::min(destination.shadows.size(), source.shadows.size());
  for (std::size_t i = 0; i < shadows; ++i) {
    scene_draw::ShadowDraw& shadow = destination.shadows[i];
    const scene_draw::ShadowDraw& from = source.shadows[i];
    shadow.transform = transform * from.transform;
    shadow.rect = transform_rect(transform, from.rect);
    transform_display_list(shadow.content.make_mut(), *from.content, transform);
  }
}

void unshare_nested_lists(scene_draw::DrawList& list) {
  for (scene_draw::LayerDraw& layer : list.layers) {
    // The outer list is detached before its children are visited. A fresh copy still shares its
    // own nested lists with the original, so descending first would leave those shared.
    unshare_nested_lists(layer.content.make_mut());
    if (layer.backdrop_mask) unshare_nested_lists(layer.backdrop_mask->make_mut());
  }
  for (scene_draw::ShadowDraw& shadow : list.shadows) unshare_nested_lists(shadow.content.make_mut());
}

}  // namespace florn::renderer::prototype::playback
