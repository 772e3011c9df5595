// `PrototypeScreenRender::scroll_by`: one scroll delta during playback. The
// first delta on a frame prepares the screen at the shown offset and plans
// which recorded nodes move with it; later deltas while that settle runs
// only refresh its offsets, so the screen is not collected again.

#include <vector>

#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/prototype/playback/retransform.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"
#include "renderer/interaction/scroll/scroll_gestures.hpp"

namespace florn::renderer::prototype {

base::Result<ScrollOutcome, PrototypeError> PrototypeScreenRender::scroll_by(const domain::Document& document,
                                                                            base::Vec2 point, base::Vec2 delta) {
  const domain::SceneId& scene_id = screen_scene(screen);
  const domain::Scene* stored = document.scene(scene_id);
  if (stored == nullptr) return std::unexpected(PrototypeError::SceneMissing{scene_id});
  const auto drawn = document.drawn(*stored, domain::Overrides{});
  const domain::Scene& scene = *drawn;
  const auto layout = layout::of(scene);

  base::Vec2 at = scene_point(point);
  domain::NodeId layer_root = root;
  if (!overlays.empty()) {
    at = overlays.back().transform.inverse().transform_point(at);
    layer_root = overlays.back().root;
  }
  const auto found = scroll::scrollable_at(scene, *layout, scrolls, layer_root, at.x, at.y);
  if (!found) return ScrollOutcome{ScrollOutcome::NotScrolled{}};
  const domain::NodeId frame = *found;
  const domain::Node* frame_node = scene.node(frame);
  const auto* frame_data = frame_node != nullptr ? frame_node->data.get_if<domain::Frame>() : nullptr;
  if (frame_data == nullptr) return ScrollOutcome{ScrollOutcome::NotScrolled{}};

  // Quick successive deltas keep adding to the unclamped offset.
  const bool same_frame = scroll_animation && (*scroll_animation)->frame == frame;
  const base::Vec2 base = same_frame && clock_ms <= 80 ? (*scroll_animation)->raw : scrolls.of(frame);
  const base::Vec2 desired{base.x + delta.x, base.y + delta.y};
  const base::Vec2 shown = scroll::gesture_offset(scene, *layout, frame, desired);
  base::Vec2 size{1, 1};
  if (const auto resolved = layout->get(frame)) size = {resolved->width, resolved->height};
  const base::Vec2 max = scroll::max_offset(scene, *layout, frame, size.x, size.y);
  const base::Vec2 settle = scroll::settle_offset(scene, *layout, frame, shown, frame_data->snap);
  const base::Vec2 raw = frame_data->bounce ? desired : shown;

  if (same_frame && (*scroll_animation)->scene.stamp() == scene.stamp()) {
    ScrollSettle& record = scroll_animation->make_mut();
    record.start = shown;
    record.raw = raw;
    record.settle = settle;
    clock_ms = 0;
    quiet_ms = 0;
    playback::step_scroll_settle(*this, 0);
    playback::fade_scroll_indicators(list.make_mut(), false, 1.0F);
    return ScrollOutcome{ScrollOutcome::Scrolled{frame, shown}};
  }

  scroll::ScrollOffsets offsets = scrolls;
  offsets.set(frame, shown.x, shown.y);
  std::vector<domain::NodeId> overlay_roots;
  for (const OverlayPlacement& overlay : overlays) overlay_roots.push_back(overlay.root);
  FLORN_TRY(PrototypeScreenRender next,
            prepare_with_overlays(document, screen, overlay_roots, offsets, viewport.x, viewport.y, area));
  // Preparing faded the indicators of a fresh screen out; the settle copies
  // its thumbs from this list every step, so they must keep full strength.
  playback::fade_scroll_indicators(next.list.make_mut(), false, 1.0F);
  ScrollSettle record{scene,
                      playback::scroll_plan(scene, *layout, next.overlays, next.scrolls, *next.list),
                      layout,
                      next.list,
                      frame,
                      shown,
                      shown,
                      raw,
                      settle,
                      max,
                      size};
  scene_draw::DrawList shown_list = scene_draw::clone_display_list(*next.list);
  playback::unshare_nested_lists(shown_list);
  next.list = base::Shared<scene_draw::DrawList>(std::move(shown_list));
  next.scroll_animation = base::Shared<ScrollSettle>(std::move(record));
  next.quiet_ms = 0;
  next.clock_ms = 0;
  playback::fade_scroll_indicators(next.list.make_mut(), false, 1.0F);
  *this = std::move(next);
  return ScrollOutcome{ScrollOutcome::Scrolled{frame, shown}};
}

}  // namespace florn::renderer::prototype
