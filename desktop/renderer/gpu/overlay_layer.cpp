/*
 * Draws the layers of an overlay stack in order, each with its loose quads, paths and texts first
 * and its recorded display lists on top. The loose items of all layers are joined and uploaded
 * together, and each layer then draws its own range of them. Recorded lists arrive already
 * prepared and are matched to the stack by position. Everything goes onto the frame's encoder,
 * optionally cut to a set of damage rectangles.
 */
#include "renderer/gpu/overlay_layer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace florn::renderer {

namespace overlay_layer_detail {

// Converting a float outside the target's range is undefined, so both ends are handled first. The
// negated test also sends NaN to 0. 4294967040 is the largest float below 2^32.
std::uint32_t saturate(float value) {
  if (!(value > 0.0F)) return 0;
  if (value >= 4294967040.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

// Half-open index ranges of one layer's items within the joined vectors.
struct LayerRanges {
  std::size_t quad_first = 0, quad_end = 0;
  std::size_t path_first = 0, path_end = 0;
  std::size_t text_first = 0, text_end = 0;
};

}  // namespace overlay_layer_detail

// Rounds inwards, so a pixel the clip only partly covers is left out: x from 1.2 to 5.7 becomes 2
// to 5, a width of 3. An empty result is `nullopt`, because nothing is to be drawn.
std::optional<ScissorRect> overlay_scissor(const scene_draw::Rect& clip, base::Vec2 viewport) {
  if (!std::isfinite(clip.min_x) || !std::isfinite(clip.min_y) || !std::isfinite(clip.max_x) ||
      !std::isfinite(clip.max_y)) {
    return std::nullopt;
  }
  const float low_x = std::clamp(std::ceil(clip.min_x), 0.0F, std::max(viewport.x, 0.0F));
  const float low_y = std::clamp(std::ceil(clip.min_y), 0.0F, std::max(viewport.y, 0.0F));
  // Using the low edge as the lower limit keeps the width from going negative. A clip from 70 to
  // 80 in a view 64 wide gives 64 for both edges and is dropped as empty.
  const float high_x = std::clamp(std::floor(clip.max_x), low_x, std::max(viewport.x, low_x));
  const float high_y = std::clamp(std::floor(clip.max_y), low_y, std::max(viewport.y, low_y));
  if (!(low_x < high_x) || !(low_y < high_y)) return std::nullopt;
  using overlay_layer_detail::saturate;
  return ScissorRect{saturate(low_x), saturate(low_y), saturate(high_x - low_x), saturate(high_y - low_y)};
}

std::optional<ScissorRect> intersect(const ScissorRect& a, const ScissorRect& b) {
  // The far edges are summed in 64 bits, since x plus width can pass the 32-bit limit. Rectangles
  // that merely touch, such as 0 to 10 and 10 to 15, do not intersect.
  const std::uint64_t x0 = std::max(a.x, b.x);
  const std::uint64_t y0 = std::max(a.y, b.y);
  const std::uint64_t x1 = std::min(std::uint64_t{a.x} + a.width, std::uint64_t{b.x} + b.width);
  const std::uint64_t y1 = std::min(std::uint64_t{a.y} + a.height, std::uint64_t{b.y} + b.height);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return ScissorRect{std::uint32_t(x0), std::uint32_t(y0), std::uint32_t(x1 - x0), std::uint32_t(y1 - y0)};
}

// `lists` must hold one prepared entry per recorded overlay, layer by layer in stack order. A null
// drawer skips its kind of loose item. The returned counts cover the recorded lists, not the loose
// items.
OverlayCounts draw_overlay_layer(PassSet& frame, const gpu::TextureView& colour, const gpu::Texture& stencil,
                                 const camera::Camera2d& canvas, const OverlayDrawers& drawers,
                                 std::span<const PreparedOverlayList> lists, const selection::OverlayStack& stack,
                                 const std::vector<ScissorRect>* within) {
  using overlay_layer_detail::LayerRanges;
  std::vector<scene_draw::QuadDraw> quads;
  std::vector<scene_draw::PathDraw> paths;
  std::vector<scene_draw::TextDraw> texts;
  // Indexed by layer, so it needs at least as many entries as `stack.layers`.
  std::array<LayerRanges, 8> ranges;
  for (std::size_t i = 0; i < stack.layers.size(); ++i) {
    const selection::Overlay& layer = stack.layers[i];
    // Taken before the items are appended, while the sizes still give the start: layers with 2 and
    // 3 quads get the ranges 0 to 2 and 2 to 5.
    ranges[i] = {quads.size(), quads.size() + layer.quads.size(), paths.size(), paths.size() + layer.paths.size(),
                 texts.size(), texts.size() + layer.texts.size()};
    quads.insert(quads.end(), layer.quads.begin(), layer.quads.end());
    paths.insert(paths.end(), layer.paths.begin(), layer.paths.end());
    texts.insert(texts.end(), layer.texts.begin(), layer.texts.end());
  }
  const gpu::Device& device = frame.device();
  const UploadTarget upload = frame.upload();
  if (drawers.quads != nullptr) drawers.quads->prepare_into(device, upload, canvas, quads, {});
  if (drawers.paths != nullptr) {
    drawers.paths->prepare(canvas, paths);
    drawers.paths->upload_into(device, upload, canvas);
  }
  if (drawers.texts != nullptr) {
    drawers.texts->prepare(canvas, texts, upload);
    drawers.texts->upload_into(device, upload, canvas);
  }
  static const ImageTextureStore no_images;
  const ImageTextureStore& images = drawers.images != nullptr ? drawers.images->textures() : no_images;

  OverlayCounts counts;
  std::size_t next_list = 0;
  std::optional<gpu::TextureView> stencil_view;
  for (std::size_t i = 0; i < stack.layers.size(); ++i) {
    const LayerRanges& r = ranges[i];
    std::span<const PathRange> records;
    if (drawers.paths != nullptr && r.path_first < r.path_end) {
      // A path item maps to a run of records, so the layer's items are turned into one span from
      // the first item's start to the last item's end. An index past the table leaves the span
      // empty.
      const auto& items = drawers.paths->item_ranges();
      const std::size_t first = r.path_first < items.size() ? items[r.path_first].first : 0;
      const std::size_t end = r.path_end - 1 < items.size() ? items[r.path_end - 1].second : first;
      const auto& all = drawers.paths->ranges();
      if (first < end && end <= all.size()) records = std::span(all).subspan(first, end - first);
    }
    const bool any_path = std::any_of(records.begin(), records.end(), [](const PathRange& p) { return p.start < p.end; });
    std::uint32_t glyph_first = 0;
    std::uint32_t glyph_end = 0;
    if (drawers.texts != nullptr && r.text_first < r.text_end) {
      const auto& items = drawers.texts->cache().item_ranges();
      // Checking the last index is enough, as the first one is smaller.
      if (r.text_end - 1 < items.size()) {
        glyph_first = items[r.text_first].first;
        glyph_end = items[r.text_end - 1].second;
      }
    }
    // Without `within` the layer is drawn once and uncut; an empty `within` means no damage, so no
    // pass is opened.
    const std::size_t cuts = within == nullptr ? 1 : within->size();
    if ((r.quad_first < r.quad_end || any_path || glyph_first < glyph_end) && cuts > 0) {
      gpu::RenderPassDescriptor d;
      d.label = "overlay layer";
      // `load` keeps what the layers below have drawn.
      d.color_attachments.push_back({colour, std::nullopt, gpu::LoadOp::load, gpu::StoreOp::store});
      gpu::RenderPass pass = frame.encoder().begin_render_pass(d);
      for (std::size_t k = 0; k < cuts; ++k) {
        if (within != nullptr) {
          const ScissorRect& cut = (*within)[k];
          pass.set_scissor_rect(cut.x, cut.y, cut.width, cut.height);
        }
        if (drawers.quads != nullptr && r.quad_first < r.quad_end) {
          drawers.quads->draw_prepared_in_pass(pass, static_cast<std::uint32_t>(r.quad_first),
                                               static_cast<std::uint32_t>(r.quad_end));
        }
        if (!records.empty()) {
          pass.set_pipeline(drawers.paths->plain_pipeline());
          drawers.paths->draw_range(pass, records, images);
        }
        if (glyph_first < glyph_end) drawers.texts->draw_prepared_in_pass(pass, r.text_first, r.text_end);
      }
      pass.end();
    }
    for (const selection::RecordedOverlay& recorded : stack.layers[i].recorded) {
      if (next_list >= lists.size()) break;
      // The index advances before any `continue` below, so a skipped overlay does not shift the
      // pairing of those after it.
      const PreparedOverlayList& prepared = lists[next_list++];
      const auto scissor = overlay_scissor(recorded.clip, recorded.camera.viewport);
      if (!scissor) continue;
      // Created when the first visible list needs it, then reused. After a failure the next list
      // tries again.
      if (!stencil_view) {
        auto view = stencil.create_view();
        if (!view) {
          device.report_error(view.error());
          continue;
        }
        stencil_view = std::move(*view);
      }
      const scene_draw::DrawList& list = *prepared.processed;
      if (!list.ops.empty()) {
        PassSet set(device, frame.queue(), frame.staging(), prepared.renderers);
        // Lends the frame's encoder to the temporary set, so its passes follow those recorded so
        // far. The swap after drawing must give it back, or later layers would record into the
        // wrong encoder.
        std::swap(set.encoder(), frame.encoder());
        // Placeholders come after the list's own quads: with 5 quads, the first image's
        // placeholder is number 5.
        set.placeholder_quad_base = list.quads.size();
        set.image_base = prepared.image_base;
        set.composite_base = list.instances.size();
        set.adopt_prepared(list);
        if (within == nullptr) {
          set.draw_display_list(colour, *stencil_view, list, *scissor, std::nullopt);
        } else {
          for (const ScissorRect& damage : *within) {
            if (const auto cut = intersect(*scissor, damage)) {
              set.draw_display_list(colour, *stencil_view, list, *cut, std::nullopt);
            }
          }
        }
        std::swap(set.encoder(), frame.encoder());
      }
      if (prepared.renderers.texts != nullptr) counts.glyphs += prepared.renderers.texts->cache().instances().size();
      if (prepared.renderers.paths != nullptr) {
        std::uint64_t indices = 0;
        // The comparison keeps the unsigned subtraction from wrapping on an inverted range.
        for (const PathRange& p : prepared.renderers.paths->ranges()) indices += p.end > p.start ? p.end - p.start : 0;
        counts.path_triangles += indices / 3;
      }
    }
  }
  return counts;
}

}  // namespace florn::renderer
