/*
 * Draws a stack of overlays over an already rendered colour target, from the first layer to the
 * last. The direct quads, paths and texts of all layers are gathered and prepared together, and
 * each layer then draws its own index range. Glyph bounds go to the optional callback, whose
 * returned rectangles limit the drawing that follows. A layer's recorded lists come after its
 * direct content, each with its own camera, clip and renderers. The prepared lists must be in the
 * order in which the layers hold their recordings, since one running index pairs them.
 */
#include "renderer/canvas/overlays/overlay_layer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace florn::renderer {

namespace overlay_layer_detail {

// Converting a float outside the integer's range is undefined, so both ends are tested first. NaN
// fails the first comparison and gives 0; the upper limit is the largest float below 2^32.
std::uint32_t saturate(float value) {
  if (!(value > 0.0F)) return 0;
  if (value >= 4294967040.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

// The target pixels glyph quads may touch (the shader's one-pixel guard
// included); empty for none, none when a placement is not finite.
std::optional<ScissorRect> glyph_bounds(std::span<const text::GlyphInstance> glyphs, base::Vec2 viewport) {
  if (glyphs.empty()) return ScissorRect{};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool first = true;
  for (const text::GlyphInstance& g : glyphs) {
    const double c = g.shape[2];
    const double s = g.shape[3];
    for (int corner = 0; corner < 4; ++corner) {
      // Bit 0 of the corner picks the far x side and bit 1 the far y side. The box grows by one
      // pixel on each side: an offset of 5 and a width of 10 give 4 and 16.
      const double ax = double(g.placement[2]) - 1.0 + ((corner & 1) != 0 ? double(g.shape[0]) + 2.0 : 0.0);
      const double ay = double(g.placement[3]) - 1.0 + ((corner & 2) != 0 ? double(g.shape[1]) + 2.0 : 0.0);
      const double x = double(g.placement[0]) + ax * c - ay * s;
      const double y = double(g.placement[1]) + ax * s + ay * c;
      // One bad corner gives up the whole item, because min and max could silently lose a NaN and
      // report bounds that are too small.
      if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
      x0 = first ? x : std::min(x0, x);
      y0 = first ? y : std::min(y0, y);
      x1 = first ? x : std::max(x1, x);
      y1 = first ? y : std::max(y1, y);
      first = false;
    }
  }
  const double w = std::max(double(viewport.x), 0.0);
  const double h = std::max(double(viewport.y), 0.0);
  // Rounds outward and adds a pixel before clamping to the viewport: 10.4 to 20.2 becomes 9 to 22,
  // a width of 13. The clamp also keeps the casts below from seeing negative values.
  const double lx = std::clamp(std::floor(x0) - 1.0, 0.0, w);
  const double ly = std::clamp(std::floor(y0) - 1.0, 0.0, h);
  const double hx = std::clamp(std::ceil(x1) + 1.0, 0.0, w);
  const double hy = std::clamp(std::ceil(y1) + 1.0, 0.0, h);
  // Glyphs wholly outside the viewport give an empty rectangle, unlike nullopt, which means the
  // bounds are unknown.
  if (!(hx > lx) || !(hy > ly)) return ScissorRect{};
  return ScissorRect{std::uint32_t(lx), std::uint32_t(ly), std::uint32_t(hx - lx), std::uint32_t(hy - ly)};
}

// Half-open ranges of one layer's items in the vectors shared by all layers.
struct LayerRanges {
  std::size_t quad_first = 0, quad_end = 0;
  std::size_t path_first = 0, path_end = 0;
  std::size_t text_first = 0, text_end = 0;
};

}  // namespace overlay_layer_detail

// Rounds inward, so edge pixels the clip covers only in part are left out: 10.2 to 20.8 becomes 11
// to 20. Nullopt means there is nothing to draw.
std::optional<ScissorRect> overlay_scissor(const scene_draw::Rect& clip, base::Vec2 viewport) {
  if (!std::isfinite(clip.min_x) || !std::isfinite(clip.min_y) || !std::isfinite(clip.max_x) ||
      !std::isfinite(clip.max_y)) {
    return std::nullopt;
  }
  const float low_x = std::clamp(std::ceil(clip.min_x), 0.0F, std::max(viewport.x, 0.0F));
  const float low_y = std::clamp(std::ceil(clip.min_y), 0.0F, std::max(viewport.y, 0.0F));
  // The low side is worked out first because it is the floor for the high one. An inverted clip
  // therefore collapses to zero width and is refused below, and the clamp limits stay in order.
  const float high_x = std::clamp(std::floor(clip.max_x), low_x, std::max(viewport.x, low_x));
  const float high_y = std::clamp(std::floor(clip.max_y), low_y, std::max(viewport.y, low_y));
  if (!(low_x < high_x) || !(low_y < high_y)) return std::nullopt;
  using overlay_layer_detail::saturate;
  return ScissorRect{saturate(low_x), saturate(low_y), saturate(high_x - low_x), saturate(high_y - low_y)};
}

OverlayCounts draw_overlay_layer(PassSet& frame, const gpu::TextureView& colour, const gpu::Texture& stencil,
                                 const camera::Camera2d& canvas, const OverlayDrawers& drawers,
                                 std::span<const PreparedOverlayList> lists, const selection::OverlayStack& stack,
                                 const BeforeOverlays& before) {
  using overlay_layer_detail::LayerRanges;
  std::vector<scene_draw::QuadDraw> quads;
  std::vector<scene_draw::PathDraw> paths;
  std::vector<scene_draw::TextDraw> texts;
  // One slot a layer, so the stack must not hold more than eight.
  std::array<LayerRanges, 8> ranges;
  for (std::size_t i = 0; i < stack.layers.size(); ++i) {
    const selection::Overlay& layer = stack.layers[i];
    // Taken before the items are appended, while the vector sizes are still this layer's first
    // indices.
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
  const std::vector<ScissorRect>* within = nullptr;
  // Runs after the texts are prepared, because the bounds are read from their glyph instances. The
  // callback gets one entry per text, in stack order across all layers.
  if (before) {
    std::vector<std::optional<ScissorRect>> bounds;
    bounds.reserve(texts.size());
    for (std::size_t k = 0; k < texts.size(); ++k) {
      std::span<const text::GlyphInstance> glyphs;
      if (drawers.texts != nullptr) {
        const auto& items = drawers.texts->cache().item_ranges();
        const auto& all = drawers.texts->cache().instances();
        if (k >= items.size() || items[k].second > all.size() || items[k].first > items[k].second) {
          // A text without a valid glyph range still adds an entry, of unknown bounds, so that the
          // indices keep matching the texts.
          bounds.emplace_back();
          continue;
        }
        glyphs = std::span(all).subspan(items[k].first, items[k].second - items[k].first);
      }
      bounds.push_back(overlay_layer_detail::glyph_bounds(glyphs, canvas.viewport));
    }
    within = before(bounds);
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
      const auto& items = drawers.paths->item_ranges();
      // A path item can own several records, so the layer's span runs from the start of its first
      // item to the end of its last. Items with ranges 4 to 6 and 6 to 9 give the five records 4
      // to 8.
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
      if (r.text_end - 1 < items.size()) {
        glyph_first = items[r.text_first].first;
        glyph_end = items[r.text_end - 1].second;
      }
    }
    // No callback result means one pass over the whole target; an empty list of rectangles means
    // that no direct content is drawn.
    const std::size_t cuts = within == nullptr ? 1 : within->size();
    if ((r.quad_first < r.quad_end || any_path || glyph_first < glyph_end) && cuts > 0) {
      gpu::RenderPassDescriptor d;
      d.label = "overlay layer";
      // Loads the existing pixels, since the scene and the lower layers are already in them.
      d.color_attachments.push_back({colour, std::nullopt, gpu::LoadOp::load, gpu::StoreOp::store});
      gpu::RenderPass pass = frame.encoder().begin_render_pass(d);
      // The layer's draws are repeated for each rectangle, so where two rectangles overlap the
      // content is drawn twice.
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
      // The pass has to end before the recorded lists below use the same encoder.
      pass.end();
    }
    for (const selection::RecordedOverlay& recorded : stack.layers[i].recorded) {
      if (next_list >= lists.size()) break;
      // The index moves on before the clip and stencil checks, so a skipped recording still uses
      // up its entry and later ones stay paired.
      const PreparedOverlayList& prepared = lists[next_list++];
      const auto scissor = overlay_scissor(recorded.clip, recorded.camera.viewport);
      if (!scissor) continue;
      // Made for the first list that needs it and then shared by the rest. After a failure the
      // next list tries again.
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
        // Lends the frame's encoder to the set, so the list's commands follow what is already
        // recorded. It must be swapped back before the next list or layer draws.
        std::swap(set.encoder(), frame.encoder());
        set.placeholder_quad_base = list.quads.size();
        set.image_base = prepared.image_base;
        set.composite_base = list.instances.size();
        set.adopt_prepared(list, recorded.camera);
        if (within == nullptr) {
          set.draw_display_list(colour, *stencil_view, list, *scissor, std::nullopt);
        } else {
          for (const ScissorRect& damage : *within) {
            // A clip from 20 to 50 and damage from 10 to 30 leave 20 to 30; damage that misses the
            // clip draws nothing.
            if (const auto cut = intersect(*scissor, damage)) {
              set.draw_display_list(colour, *stencil_view, list, *cut, std::nullopt);
            }
          }
        }
        std::swap(set.encoder(), frame.encoder());
      }
      // Counts what was prepared, once per list however many rectangles it was drawn in. Lists
      // skipped above and the layers' direct texts are not included.
      if (prepared.renderers.texts != nullptr) counts.glyphs += prepared.renderers.texts->cache().instances().size();
      if (prepared.renderers.paths != nullptr) {
        std::uint64_t indices = 0;
        // A range that ends before it starts adds nothing, where the unsigned subtraction would
        // wrap. Three indices make a triangle, so 0 to 6 and 6 to 15 count as five.
        for (const PathRange& p : prepared.renderers.paths->ranges()) indices += p.end > p.start ? p.end - p.start : 0;
        counts.path_triangles += indices / 3;
      }
    }
  }
  return counts;
}

}  // namespace florn::renderer
