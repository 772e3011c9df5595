#pragma once
// Moving drawn content without collecting it again: `transform_display_list`
// rewrites a copy of a collected list placed under a further 2D affine,
// nested layer, mask and shadow lists included; `unshare_nested_lists`
// makes every nested list uniquely owned before items are rewritten in place.

#include "base/math/affine2.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"

namespace florn::renderer::prototype::playback {

// Rewrites `destination` (the same shape as `source`) from `source` with
// `transform` applied after each item's own placement. Each item array is
// rewritten up to the shorter of the two lengths; nothing grows. Layer and
// shadow bounds become the box of their mapped corners.
void transform_display_list(scene_draw::DrawList& destination, const scene_draw::DrawList& source,
                            const base::Affine2& transform);

// Makes every layer content and mask list and every shadow content list
// reachable from `list` uniquely owned, copying only lists still shared.
void unshare_nested_lists(scene_draw::DrawList& list);

// The axis-aligned box of `rect`'s four corners mapped by `transform`.
[[nodiscard]] scene_draw::Rect transform_rect(const base::Affine2& transform, const scene_draw::Rect& rect);

// `quad` copied from `source` and placed under `transform`.
void transform_quad(scene_draw::QuadDraw& quad, const scene_draw::QuadDraw& source, const base::Affine2& transform);

}  // namespace florn::renderer::prototype::playback
