// The 2D frame entry points of the `Gpu`: the editor canvas of an open
// scene, the empty canvas and a prototype playback frame. The canvas and
// the empty canvas start from the dot grid, playback from transparent
// black; each draws its content, lays the frame's eight overlays over it,
// resolves and presents.
//
// The canvas frame keeps its finished canvas, and while nothing that
// decides the picture changed (the canvas key) draws only the overlays over
// it. Otherwise it keeps the scene's draw list while nothing that decides
// it changed, and above about 4000 drawn nodes composites the view from
// cached tiles, drawing live only what an edit touched.
//
// It also keeps the finished picture itself: the multisampled target holds
// it after the final resolve. A canvas frame over it works out its damage
// (the canvas rectangles it redraws and what its overlays changed), and
// while that is under half the window it copies the retained canvas back
// and draws the overlays only inside the damage, resolving into the retained
// canvas only what it redrew; what it redrew straight from its list it
// leaves to the frame that next reads the retained canvas, so that the
// frames of a zoom gesture resolve only once, into their target. The final
// resolve covers what changed in the samples since the frame its target
// last received (a swapchain's images take turns; a texture written by
// anything else takes everything).

#include <algorithm>
#include <array>
#include <cmath>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "domain/scene/text_setters.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/note_cards.hpp"
#include "renderer/core/frames/ready_textures.hpp"
#include "renderer/core/frames/retained_canvas.hpp"
#include "renderer/core/gpu/clear_target.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/tiles/gpu_tile_source.hpp"
#include "renderer/core/tiles/tiled_frame.hpp"
#include "renderer/core/upload/upload_target.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/passes/layers/layer_pass.hpp"

namespace florn::renderer {

namespace {

scene_draw::NotePalette canvas_note_palette(const Palette& palette) {
  const auto& b = palette.bytes;
  scene_draw::NotePalette notes;
  notes.border = {b[0], b[1], b[2], b[3]};
  notes.card = {b[23], b[24], b[25]};
  notes.foreground = {b[35], b[36], b[37]};
  notes.muted = {b[38], b[39], b[40]};
  return notes;
}

// The triangles of what `paths` was last prepared with.
std::uint64_t path_triangles(const PathRenderer& paths) {
  std::uint64_t indices = 0;
  for (const PathRange& p : paths.ranges()) indices += p.end > p.start ? p.end - p.start : 0;
  return indices / 3;
}

camera::Camera2d canvas_unit_camera() { return {{0, 0}, {1, 1}, 1.0F}; }

// The canvas key of everything but the drawn scene itself.
CanvasKey canvas_tile_key(const domain::Document& document, const domain::SceneId& scene, std::uint64_t uploads,
                   const ImportedMeshFigures& meshes) {
  CanvasKey key = CanvasKey::build(document, scene, canvas_unit_camera(), uploads, meshes);
  std::erase_if(key.scenes, [&](const CanvasKey::SceneEntry& e) { return e.id == scene; });
  return key;
}

// The camera moved so that the viewport's corner falls on a whole pixel of
// the zoomed scene, the grid the tiles lie on.
camera::Camera2d canvas_snapped(const camera::Camera2d& camera) {
  camera::Camera2d out = camera;
  const auto snap = [&](float c, float v) {
    const double zoom = camera.zoom;
    return static_cast<float>((std::round(double{c} * zoom - double{v} / 2) + double{v} / 2) / zoom);
  };
  out.center = {snap(camera.center.x, camera.viewport.x), snap(camera.center.y, camera.viewport.y)};
  return out;
}

ImportedMeshFigures canvas_mesh_figures(const import::ImportedMeshes& meshes) {
  ImportedMeshFigures figures;
  figures.read = meshes.parses();
  figures.held = meshes.revision();
  figures.has_source = meshes.resident() > 0;
  return figures;
}

// `drawn` with the live text of `preview` in a private copy when the
// preview is for `scene`; nothing to apply answers none, a refusal its
// message.
std::expected<std::optional<domain::Scene>, std::string> with_text_preview(const domain::Scene& drawn,
                                                                           const domain::SceneId& scene,
                                                                           const std::optional<TextPreview>& preview) {
  if (!preview || preview->scene != scene) return std::nullopt;
  domain::Scene copy = drawn;
  auto set = domain::set_text_spans(copy, preview->node, preview->spans);
  if (!set) return std::unexpected(set.error().message());
  return copy;
}

bool meets(const VisibleTile& tile, std::span<const ScissorRect> rects) {
  return std::ranges::any_of(rects, [&](const ScissorRect& r) { return meets(tile.x0, tile.y0, tile.x1, tile.y1, r); });
}

bool holds(const ScissorRect& outer, const ScissorRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && std::uint64_t{inner.x} + inner.width <= std::uint64_t{outer.x} + outer.width &&
         std::uint64_t{inner.y} + inner.height <= std::uint64_t{outer.y} + outer.height;
}

// Whether the composite of `composite` and `live` paints every pixel of
// `within`: each pixel a tile or a live rectangle covers whole.
bool composite_paints(const TilePlan& plan, std::span<const std::size_t> composite, std::span<const ScissorRect> live,
                      std::span<const ScissorRect> within) {
  std::vector<ScissorRect> painted(live.begin(), live.end());
  for (const std::size_t i : composite) {
    const VisibleTile& t = plan.visible[i];
    const double x0 = std::clamp(std::ceil(t.x0), 0.0, double{plan.snapped.viewport.x});
    const double y0 = std::clamp(std::ceil(t.y0), 0.0, double{plan.snapped.viewport.y});
    const double x1 = std::clamp(std::floor(t.x1), 0.0, double{plan.snapped.viewport.x});
    const double y1 = std::clamp(std::floor(t.y1), 0.0, double{plan.snapped.viewport.y});
    if (x1 > x0 && y1 > y0) {
      painted.push_back({std::uint32_t(x0), std::uint32_t(y0), std::uint32_t(x1 - x0), std::uint32_t(y1 - y0)});
    }
  }
  return std::ranges::all_of(within, [&](const ScissorRect& r) { return covered(r, painted); });
}

// Prepares `renderer` with the frame's image items, which are already in
// frame pixels measured from the viewport's middle
// (`render_scene_textures`): the camera that places them is centred on the
// origin at zoom 1; the frame's own camera would apply its centre and zoom
// a second time. Lists and overlays draw their images from these records,
// each from its image base.
void upload_frame_images(ImageRenderer& renderer, const gpu::Device& device, const UploadTarget& upload,
                         std::span<const scene_draw::ImageDraw> images, base::Vec2 viewport) {
  renderer.prepare(images);
  const base::Vec2 size{std::max(viewport.x, 1.0F), std::max(viewport.y, 1.0F)};
  renderer.upload_prepared_into(device, upload, {{0.0F, 0.0F}, size, 1.0F});
}

// `rects`, each grown by a pixel to the left and up (within the target).
std::vector<ScissorRect> with_leading_edges(std::span<const ScissorRect> rects) {
  std::vector<ScissorRect> out;
  out.reserve(rects.size());
  for (ScissorRect r : rects) {
    if (r.x > 0) {
      r.x -= 1;
      r.width += 1;
    }
    if (r.y > 0) {
      r.y -= 1;
      r.height += 1;
    }
    out.push_back(r);
  }
  merge_overlapping(out);
  return out;
}

// Whether the recorded lists of `stack` paint every pixel of `hidden`
// opaquely.
bool hidden_stays_covered(std::span<const ScissorRect> hidden, const selection::OverlayStack& stack) {
  std::vector<ScissorRect> covers;
  for (const selection::Overlay& layer : stack.layers) {
    for (const selection::RecordedOverlay& recorded : layer.recorded) {
      const std::optional<ScissorRect> cover =
          opaque_cover(*recorded.list, recorded.camera, overlay_scissor(recorded.clip, recorded.camera.viewport));
      if (cover) covers.push_back(*cover);
    }
  }
  return std::ranges::all_of(hidden, [&](const ScissorRect& r) { return covered(r, covers); });
}

// A changed rectangle of the scene in the pixels of a view: as it is, and
// widened by a margin for partly covered pixels.
struct ChangedPixels {
  ScissorRect exact;
  ScissorRect widened;
};

// The pixels of `change`'s rectangles at `camera`, those off screen left
// out; none when one of them is not finite.
std::optional<std::vector<ChangedPixels>> changed_pixels(const TileInvalidation& change,
                                                         const camera::Camera2d& camera) {
  constexpr double kMargin = 2.0;
  std::vector<ChangedPixels> out;
  for (const scene_draw::Rect& rect : change.rects) {
    const base::Vec2 a = camera.scene_to_screen({rect.min_x, rect.min_y});
    const base::Vec2 b = camera.scene_to_screen({rect.max_x, rect.max_y});
    const double x0 = std::clamp(std::floor(double{std::min(a.x, b.x)}), 0.0, double{camera.viewport.x});
    const double y0 = std::clamp(std::floor(double{std::min(a.y, b.y)}), 0.0, double{camera.viewport.y});
    const double x1 = std::clamp(std::ceil(double{std::max(a.x, b.x)}), 0.0, double{camera.viewport.x});
    const double y1 = std::clamp(std::ceil(double{std::max(a.y, b.y)}), 0.0, double{camera.viewport.y});
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return std::nullopt;
    if (!(x1 > x0) || !(y1 > y0)) continue;  // off screen
    const double wx0 = std::clamp(x0 - kMargin, 0.0, double{camera.viewport.x});
    const double wy0 = std::clamp(y0 - kMargin, 0.0, double{camera.viewport.y});
    const double wx1 = std::clamp(x1 + kMargin, 0.0, double{camera.viewport.x});
    const double wy1 = std::clamp(y1 + kMargin, 0.0, double{camera.viewport.y});
    out.push_back({{std::uint32_t(x0), std::uint32_t(y0), std::uint32_t(x1 - x0), std::uint32_t(y1 - y0)},
                   {std::uint32_t(wx0), std::uint32_t(wy0), std::uint32_t(wx1 - wx0), std::uint32_t(wy1 - wy0)}});
  }
  return out;
}

}  // namespace

// The rectangles a tiled frame must draw again over the retained canvas:
// what it draws live now and what the retained frame drew live (those
// tiles may be composited now). A rectangle drawn live in both frames
// changed only where the scene did: when the change's bounds hold all it
// painted (`bounded`), only they are drawn again there. None when the
// retained canvas cannot serve: another picture, or a change outside the
// live rectangles.
std::optional<std::vector<ScissorRect>> Gpu::retained_redraw(const TileInvalidation& change, bool bounded,
                                                             const camera::Camera2d& camera,
                                                             std::span<const ScissorRect> live,
                                                             const CanvasKey& picture) const {
  if (!retained_ || !retained_picture_ || !(retained_picture_->key == picture)) return std::nullopt;
  if (retained_->width() != configuration_.width || retained_->height() != configuration_.height) return std::nullopt;
  if (change.kind == TileInvalidation::Kind::All) return std::nullopt;
  const auto clamp = [&](ScissorRect r) {
    r.x = std::min(r.x, retained_->width());
    r.y = std::min(r.y, retained_->height());
    r.width = std::min(r.width, retained_->width() - r.x);
    r.height = std::min(r.height, retained_->height() - r.y);
    return r;
  };
  // The changed pixels, with a margin for partly covered ones.
  std::vector<ScissorRect> changed;
  if (change.kind == TileInvalidation::Kind::Rects) {
    const std::optional<std::vector<ChangedPixels>> pixels = changed_pixels(change, camera);
    if (!pixels) return std::nullopt;
    for (const ChangedPixels& p : *pixels) {
      if (std::ranges::none_of(live, [&](const ScissorRect& r) { return holds(r, p.exact); })) return std::nullopt;
      changed.push_back(p.widened);
    }
  }
  const bool only_changed = bounded && change.kind == TileInvalidation::Kind::Rects;
  std::vector<ScissorRect> out;
  for (const ScissorRect& r : live) {
    const ScissorRect c = clamp(r);
    const bool live_before = std::ranges::any_of(retained_picture_->live, [&](const ScissorRect& o) {
      const ScissorRect k = clamp(o);
      return k.x == c.x && k.y == c.y && k.width == c.width && k.height == c.height;
    });
    if (!only_changed || !live_before) {
      out.push_back(c);
      continue;
    }
    for (const ScissorRect& d : changed) {
      if (const std::optional<ScissorRect> in = intersect(d, c)) out.push_back(*in);
    }
  }
  for (const ScissorRect& r : retained_picture_->live) {
    const ScissorRect c = clamp(r);
    if (std::ranges::none_of(live, [&](const ScissorRect& o) { return holds(clamp(o), c); })) out.push_back(c);
  }
  // Blended passes must not cover a pixel twice, nor reach one that
  // another rectangle paints: rectangles that overlap or touch become their
  // bounds.
  merge_touching(out);
  return out;
}

// The rectangles a frame drawn straight from the canvas list must draw
// again over the retained picture: the changed pixels, with a margin, every
// two a pixel apart. None unless the picture was drawn straight from the
// list of the scene the change was measured from, under the same key and
// camera, on a backdrop of its own, into a retained canvas of the window's
// size, and the change's bounds hold every pixel it painted (`straight`).
std::optional<std::vector<ScissorRect>> Gpu::straight_redraw(const TileInvalidation& change, bool straight,
                                                             std::optional<std::uint64_t> measured_from,
                                                             const camera::Camera2d& camera,
                                                             const CanvasKey& picture) const {
  if (!straight || change.kind != TileInvalidation::Kind::Rects || !measured_from) return std::nullopt;
  if (!retained_ || !retained_picture_ || retained_picture_->revision != measured_from ||
      !(retained_picture_->key == picture)) {
    return std::nullopt;
  }
  if (retained_->width() != configuration_.width || retained_->height() != configuration_.height) return std::nullopt;
  if (backdrop_covered_ || retained_backdrop_covered_) return std::nullopt;
  const std::optional<std::vector<ChangedPixels>> pixels = changed_pixels(change, camera);
  if (!pixels) return std::nullopt;
  std::vector<ScissorRect> out;
  for (const ChangedPixels& p : *pixels) out.push_back(p.widened);
  merge_touching(out);
  return out;
}

// The whole pixels by which a canvas frame at `camera` sees the retained
// picture move (right and down positive), when it may start from that
// picture moved: the picture was drawn straight from a canvas list of the
// scene at `revision` (the drawn scene's stamp), under the same key but the
// camera, at the same zoom and viewport, with the same backdrop, into a
// retained canvas of the window's size. The cameras lie on the pixel grid,
// so the move is whole pixels but for rounding.
std::optional<std::array<std::int32_t, 2>> Gpu::retained_shift(const camera::Camera2d& camera,
                                                               const CanvasKey& picture,
                                                               std::uint64_t revision) const {
  if (!retained_ || !retained_picture_ || retained_picture_->revision != revision) return std::nullopt;
  if (retained_->width() != configuration_.width || retained_->height() != configuration_.height) return std::nullopt;
  if (retained_backdrop_covered_ != backdrop_covered_) return std::nullopt;
  const camera::Camera2d& before = retained_picture_->key.camera;
  if (!CanvasKey::matches(retained_picture_->key, picture) || before.zoom != camera.zoom ||
      !(before.viewport == camera.viewport)) {
    return std::nullopt;
  }
  std::array<std::int32_t, 2> by{};
  const std::array<double, 2> moved{(double{before.center.x} - double{camera.center.x}) * double{camera.zoom},
                                    (double{before.center.y} - double{camera.center.y}) * double{camera.zoom}};
  const std::array<std::uint32_t, 2> sides{configuration_.width, configuration_.height};
  for (std::size_t axis = 0; axis < 2; ++axis) {
    const double whole = std::round(moved[axis]);
    if (!(std::abs(moved[axis] - whole) < 1e-3) || !(std::abs(whole) < static_cast<double>(sides[axis]))) {
      return std::nullopt;
    }
    by[axis] = static_cast<std::int32_t>(whole);
  }
  return by;
}

// What the three frames share from their content to the present. Each kind
// reports its own statistics, and only the empty canvas goes untimed. A canvas
// frame also says whether its overlays go over the retained canvas (which
// is then copied into the samples first), the rectangles it redrew on the
// canvas, and the last finished picture, if the target still holds it.
struct Gpu::FrameBracket {
  enum class Kind : std::uint8_t { canvas, empty_canvas, playback };
  PassSet& passes;
  const selection::OverlayStack& stack;
  const camera::Camera2d& camera;
  const domain::Document* document = nullptr;
  FrameTarget target;
  gpu::TextureView colour;
  FrameStats stats;
  Kind kind;
  bool restore = false;
  std::vector<ScissorRect> canvas_damage;
  // The canvas rectangles drawn this frame whose samples the retained
  // canvas was resolved from: where no overlay draws on them, their samples
  // stay as they are.
  std::vector<ScissorRect> fresh;
  // Set when the retained canvas was not resolved from `fresh` yet: only
  // what the overlays draw on is, before they are drawn, and the rest is
  // owed to it (their samples keep the canvas).
  bool fresh_unresolved = false;
  std::optional<KeptFrame> last;
  // Set when the canvas was drawn only outside the kept opaque covers of
  // the overlays, the lowest of which lies in this layer.
  std::optional<std::size_t> cover_layer;
  // When only pieces of the canvas around the covers were drawn again:
  // the whole canvas around them.
  std::vector<ScissorRect> around;
  // The frame's own `stack`, which the kept frame takes over once it is
  // drawn; none when the stack is the caller's, and the kept frame copies it.
  selection::OverlayStack* owned_stack = nullptr;
};

// ---------------------------------------------------------------- bracket

void Gpu::settle_retained(gpu::CommandEncoder& encoder) {
  if (retained_) {
    retained_->settle(device_, UploadTarget(queue_, device_, encoder, canvas_staging_), encoder,
                      targets_.msaa_colour, *sample_resolve_);
  }
}

void Gpu::retain_frame_textures(PassSet& passes) {
  // One retain over both sets: a second call would keep only what both name.
  std::vector<TargetKey> keep(passes.used_keys().begin(), passes.used_keys().end());
  keep.insert(keep.end(), overlay_preparation_->retained_scene_keys().begin(),
              overlay_preparation_->retained_scene_keys().end());
  canvas_.textures->retain(keep);
}

// The damage of a canvas frame over the last finished picture: its canvas
// rectangles and what its overlays changed, merged so that none overlap
// (their bounds when there are many). None when the picture cannot serve or
// the damage is not small enough to pay for drawing in pieces.
std::optional<std::vector<ScissorRect>> Gpu::frame_damage(const FrameBracket& b,
                                                          std::span<const RecordedListState> lists,
                                                          std::span<const std::optional<ScissorRect>> texts) const {
  if (!b.last || !retained_) return std::nullopt;
  const KeptFrame& last = *b.last;
  const std::uint32_t width = configuration_.width;
  const std::uint32_t height = configuration_.height;
  if (last.width != width || last.height != height || retained_->width() != width ||
      retained_->height() != height || (!b.cover_layer && !(last.camera == b.camera)) ||
      last.uploads != image_uploads_.total() || last.pressure != platform::memory_pressure_generation() ||
      last.text_shift != overlay_.texts->cache().last_shift()) {
    return std::nullopt;
  }
  if (b.cover_layer) {
    // The canvas changed everywhere around the covers, however little the
    // overlays did: drawn in pieces or whole, the same pixels are drawn.
    auto damage = covered_damage(b.canvas_damage, *b.cover_layer, last.stack, last.lists, last.texts, last.camera,
                                 b.stack, lists, texts, b.camera, width, height);
    if (damage && !b.around.empty()) {
      if (!(last.camera == b.camera)) return std::nullopt;
      // Only changed pieces of the canvas were drawn: what the overlays
      // under the covers changed around them is damage too, taken with the
      // pieces as their bounds within the canvas around the covers.
      const auto under = overlay_damage(last.stack, {}, last.texts, b.stack, {}, texts, b.camera, width, height);
      if (!under) return std::nullopt;
      std::vector<ScissorRect> changed = b.canvas_damage;
      changed.insert(changed.end(), under->begin(), under->end());
      if (!changed.empty()) {
        const ScissorRect box = bounds_of(changed);
        for (const ScissorRect& a : b.around) {
          if (const std::optional<ScissorRect> in = intersect(a, box)) damage->push_back(*in);
        }
      }
      merge_overlapping(*damage);
    }
    constexpr std::size_t kMostPieces = 6;
    if (damage && damage->size() > kMostPieces) damage = {bounds_of(*damage)};
    return damage;
  }
  auto overlays = overlay_damage(last.stack, last.lists, last.texts, b.stack, lists, texts, b.camera, width, height);
  if (!overlays) return std::nullopt;
  std::vector<ScissorRect> damage = b.canvas_damage;
  damage.insert(damage.end(), overlays->begin(), overlays->end());
  merge_overlapping(damage);
  constexpr std::size_t kMostPieces = 6;
  if (damage.size() > kMostPieces) damage = {bounds_of(damage)};
  if (area_of(damage) * 2 > std::uint64_t{width} * height) return std::nullopt;
  return damage;
}

std::vector<RecordedListState> Gpu::recorded_states(const selection::OverlayStack& stack) const {
  std::vector<RecordedListState> states;
  std::size_t next = 0;
  for (std::size_t i = 0; i < stack.layers.size(); ++i) {
    for (const selection::RecordedOverlay& recorded : stack.layers[i].recorded) {
      if (next >= overlay_preparation_->set_count()) return states;
      const OverlayPassSet& set = overlay_preparation_->set(next++);
      states.push_back({set.processed, set.prepared_digest, i, recorded.camera,
                        overlay_scissor(recorded.clip, recorded.camera.viewport)});
    }
  }
  return states;
}

std::vector<ScissorRect> Gpu::kept_covers(const KeptFrame& last, const selection::OverlayStack& stack,
                                          std::size_t& layer) const {
  std::vector<ScissorRect> covers;
  if (last.width != configuration_.width || last.height != configuration_.height ||
      last.uploads != image_uploads_.total() || last.pressure != platform::memory_pressure_generation() ||
      last.text_shift != overlay_.texts->cache().last_shift()) {
    return covers;
  }
  const std::vector<RecordedListState> states = recorded_states(stack);
  for (std::size_t i = 0; i < states.size() && i < last.lists.size(); ++i) {
    const RecordedListState& s = states[i];
    if (!same_list_state(s, last.lists[i])) continue;
    if (const std::optional<ScissorRect> cover = opaque_cover(*s.processed, s.camera, s.scissor)) {
      layer = covers.empty() ? s.layer : std::min(layer, s.layer);
      covers.push_back(*cover);
    }
  }
  return covers;
}

std::expected<FrameStats, GpuError> Gpu::finish_2d_frame(FrameBracket& b) {
  const bool canvas = b.kind == FrameBracket::Kind::canvas;
  const bool timed = frame_timer_ && b.kind != FrameBracket::Kind::empty_canvas;
  OverlayDrawers drawers{&*overlay_.quads, &*overlay_.paths, &*overlay_.texts, &*canvas_.images};
  std::size_t lists = 0;
  for (const auto& layer : b.stack.layers) lists += layer.recorded.size();
  // The recorded lists as they are drawn now: the sets were prepared.
  std::vector<RecordedListState> states;
  if (canvas) states = recorded_states(b.stack);
  // Once the overlays are prepared (their texts' glyphs placed): over the
  // last picture only the damage is restored from the retained canvas and
  // drawn; otherwise the whole canvas is copied in and the overlays drawn
  // over all of it.
  std::optional<std::vector<ScissorRect>> damage;
  std::vector<std::optional<ScissorRect>> texts;
  BeforeOverlays restore;
  if (canvas) {
    restore = [&](std::span<const std::optional<ScissorRect>> bounds) -> const std::vector<ScissorRect>* {
      texts.assign(bounds.begin(), bounds.end());
      if (!b.restore || !retained_) return nullptr;
      damage = frame_damage(b, states, texts);
      // The retained canvas takes the fresh pixels the overlays are drawn
      // on now, before they are; the rest keep the canvas in their samples
      // and are owed to it.
      const auto resolve_fresh = [&](std::span<const ScissorRect> now) {
        if (!b.fresh_unresolved) return;
        retained_->owe({now.begin(), now.end()});
        settle_retained(b.passes.encoder());
        std::vector<ScissorRect> owed;
        for (const ScissorRect& f : b.fresh) {
          const std::vector<ScissorRect> left = uncovered(f, now);
          owed.insert(owed.end(), left.begin(), left.end());
        }
        retained_->owe(std::move(owed));
      };
      // The fresh samples hold the canvas as it was drawn: they stay as they
      // are where no overlay draws on them, and the retained canvas is copied
      // back into the rest of the damage (of the whole target when there is
      // none), in pieces of what the overlays cover rather than their bounds.
      const ScissorRect whole{0, 0, configuration_.width, configuration_.height};
      const std::span<const ScissorRect> area = damage ? std::span<const ScissorRect>(*damage)
                                                       : std::span<const ScissorRect>(&whole, 1);
      if (area.empty()) {
        resolve_fresh({});
        damage_frames_ += 1;
        return &*damage;
      }
      if (!damage && b.fresh.empty()) {
        retained_->reuse_samples(b.passes.encoder(), targets_.msaa_colour);
        return nullptr;
      }
      std::optional<std::vector<ScissorRect>> overlays;
      if (!b.fresh.empty()) {
        overlays = overlay_pixels(b.stack, states, texts, b.camera, configuration_.width, configuration_.height);
      }
      // Where the overlays draw on the fresh canvas it is copied back too,
      // as a frame drawn whole draws its overlays over the resolved canvas
      // copied back into every sample: the retained canvas must hold those
      // pixels first.
      const std::vector<ScissorRect> drawn_on = fresh_under_overlays(b.fresh, overlays);
      resolve_fresh(drawn_on);
      std::vector<ScissorRect> restored = restored_damage(area, b.fresh);
      restored.insert(restored.end(), drawn_on.begin(), drawn_on.end());
      if (!restored.empty()) {
        retained_->reuse_samples(device_, b.passes.upload(), b.passes.encoder(), targets_.msaa_colour, restored);
      }
      if (!damage) return nullptr;
      damage_frames_ += 1;
      return &*damage;
    };
  }
  const OverlayCounts counts =
      draw_overlay_layer(b.passes, b.colour, targets_.clip_stencil, b.camera, drawers,
                         overlay_preparation_->prepared_lists(b.passes, lists), b.stack, restore);
  SceneTextureCache& cache = *canvas_.textures;
  retain_frame_textures(b.passes);
  // The target takes what changed in the samples since the frame it last
  // received (all of them when that is not known). A canvas frame keeps its
  // samples for the next one.
  std::optional<std::vector<ScissorRect>> changed;
  if (canvas && b.restore && damage) changed = *damage;
  const std::optional<std::vector<ScissorRect>> stale =
      target_history_.begin_frame(std::move(changed), b.target.texture, configuration_.width, configuration_.height);
  if (!stale) {
    sample_resolve_->resolve(device_, b.passes.encoder(), targets_.msaa_colour, b.target.view);
  } else {
    partial_resolves_ += 1;
    if (!stale->empty()) {
      sample_resolve_->resolve_within(device_, b.passes.upload(), b.passes.encoder(), targets_.msaa_colour,
                                      b.target.view, *stale);
    }
  }
  if (timed) frame_timer_->end_frame(b.passes.encoder());
  submit_with_staging(queue_, canvas_staging_, std::move(b.passes.encoder()));
  target_history_.resolved(b.target.texture);
  if (canvas) {
    // Nothing below reads the stack again.
    selection::OverlayStack stack =
        b.owned_stack != nullptr ? std::move(*b.owned_stack) : selection::OverlayStack(b.stack);
    kept_frame_ = KeptFrame{configuration_.width, configuration_.height, b.camera, image_uploads_.total(),
                            platform::memory_pressure_generation(), std::move(stack), std::move(texts),
                            overlay_.texts->cache().last_shift(), std::move(states)};
  }
  cache.finish_frame();
  present_frame(b.target, timed);
  // The entry points filled what their content gave; path_tris counts the
  // canvas path renderer alone, never the overlay lists' triangles.
  FrameStats stats = b.stats;
  stats.glyphs += counts.glyphs + overlay_.texts->cache().instances().size();
  stats.missing_textures = cache.misses();
  stats.budget_excess = cache.peak_overage_bytes();
  // The empty canvas is no counted frame: no GPU time, no offscreen work.
  if (b.kind == FrameBracket::Kind::empty_canvas) return stats;
  stats.gpu_ms = timed ? frame_timer_->last_ms() : std::nullopt;
  stats.frames = 1;
  stats.offscreen_lists = frame_counters().offscreen_list_renders;
  const FrameCounters& counters = frame_counters();
  stats.layer_textures_completed = counters.layer_renders;
  stats.shadow_masks_rendered = counters.shadow_masks_rendered;
  stats.blur_passes = counters.blur_passes;
  const std::uint64_t others = counters.layer_renders + counters.shadow_masks_rendered;
  stats.scene_textures_rendered = cache.renders() > others ? cache.renders() - others : 0;
  return stats;
}

// ------------------------------------------------------------ text preview

void Gpu::set_text_preview(std::optional<TextPreview> preview) {
  if (!preview && !text_preview_) return;
  if (preview && text_preview_ && *preview == *text_preview_) return;
  invalidate_retained_canvas();
  canvas_list_.reset();
  text_preview_ = std::move(preview);
}

// ------------------------------------------------------------ canvas list

bool Gpu::CanvasList::serves(const camera::Camera2d& at) const {
  if (!(at.viewport == camera.viewport)) return false;
  const scene_draw::Rect visible = scene_draw::visible_rect(at);
  if (!scene_draw::contains(cull, visible)) return false;
  if (at.zoom == camera.zoom) return true;
  const auto area = [](const scene_draw::Rect& r) {
    return double{r.max_x - r.min_x} * double{r.max_y - r.min_y};
  };
  return band.holds(at.zoom) && 2.0 * area(visible) >= area(cull);
}

// ------------------------------------------------------------------ tiles

TileInvalidation Gpu::track_tiles(const domain::Document& document, const domain::Scene& drawn,
                                  const domain::SceneId& scene, const camera::Camera2d& camera, bool& bounded,
                                  bool& straight, std::optional<std::uint64_t>& measured_from) {
  bounded = false;
  straight = false;
  measured_from.reset();
  platform::ensure_memory_pressure_watcher();
  tiles_.begin_frame(platform::memory_pressure_generation());
  // Uploads drop the tiles that draw their images (`Gpu::upload_image`):
  // they are no setting of all tiles.
  TileSettings settings{canvas_tile_key(document, scene, 0, {}), palette_, canvas_format(),
                        scale_factor_};
  tiles_.record_motion(camera);
  const auto layout = layout::of(drawn);
  const bool same = tile_settings_ && CanvasKey::matches(tile_settings_->key, settings.key) &&
                    tile_settings_->palette == settings.palette && tile_settings_->format == settings.format &&
                    tile_settings_->scale == settings.scale;
  TileInvalidation what = TileInvalidation::all();
  if (!same) {
    tile_settings_ = std::move(settings);
    tiles_.invalidate(what);
  } else {
    // Without tiles the change matters only to a retained picture drawn
    // straight from the list of the last frame's scene.
    const bool empty = tiles_.tiles().empty() && tiles_.live().empty() &&
                       !(retained_picture_ && tile_snapshot_ && retained_picture_->revision == tile_snapshot_->scene.stamp());
    if (tile_snapshot_) measured_from = tile_snapshot_->scene.stamp();
    what = scene_tile_invalidation(tile_snapshot_, drawn, *layout, empty, &bounded, &straight);
    tiles_.invalidate(what);
    if (what.kind == TileInvalidation::Kind::Rects) tiles_.add_damage(what.rects);
  }
  tile_snapshot_ = TileSnapshot{drawn, layout};
  return what;
}

// ------------------------------------------------------- 2D frame start

SceneTexture3d Gpu::nested_scene_3d(import::ImportedMeshes& meshes) {
  return [this, &meshes](const domain::Document& d, const domain::Scene& s, const TargetKey& k, PixelSize size,
                         std::uint32_t level, PassSet& set) {
    return render_scene_texture_3d(d, s, k, size, level, set, *canvas_3d_, meshes);
  };
}

struct Gpu::Frame2dTargets {
  FrameTarget target;
  gpu::TextureView colour;
  gpu::TextureView stencil;
  std::optional<KeptFrame> last;
};

std::expected<Gpu::Frame2dTargets, std::expected<FrameStats, GpuError>> Gpu::acquire_2d_frame(
    PassSet& passes, const std::vector<scene_draw::ImageDraw>& images, const camera::Camera2d& camera,
    const std::optional<gpu::Texture>& offscreen) {
  // Whatever this frame draws into the target, the last picture is gone
  // unless it puts it back.
  std::optional<KeptFrame> last = std::exchange(kept_frame_, std::nullopt);
  upload_frame_images(*canvas_.images, device_, passes.upload(), images, camera.viewport);
  auto target = acquire_frame_target(offscreen);
  if (!target) {
    submit_with_staging(queue_, canvas_staging_, std::move(passes.encoder()));
    return std::unexpected(std::expected<FrameStats, GpuError>(std::unexpect, target.error()));
  }
  auto colour = targets_.msaa_colour.create_view();
  auto stencil = targets_.clip_stencil.create_view();
  if (!colour || !stencil) {
    device_.report_error(!colour ? colour.error() : stencil.error());
    submit_with_staging(queue_, canvas_staging_, std::move(passes.encoder()));
    return std::unexpected(FrameStats{});
  }
  return Frame2dTargets{std::move(*target), std::move(*colour), std::move(*stencil), std::move(last)};
}

// ----------------------------------------------------------- canvas frame

std::expected<FrameStats, GpuError> Gpu::render(const domain::Document& document, const domain::SceneId& scene_id,
                                                const camera::Camera2d& camera, selection::OverlayStack stack,
                                                import::ImportedMeshes& meshes,
                                                const std::optional<gpu::Texture>& offscreen) {
  const domain::Scene* scene = document.scene(scene_id);
  if (scene == nullptr) return FrameStats{};
  // The kept picture stays while none of the images it draws was uploaded
  // since.
  const CanvasKey key =
      CanvasKey::build(document, scene_id, camera, image_uploads_.latest(reuse_assets_), canvas_mesh_figures(meshes));
  // Under the panels that covered it the retained canvas holds no picture:
  // while this frame's lists do not cover those pixels opaquely, it cannot
  // serve and the canvas is drawn again.
  if (!retained_hidden_.empty() && !hidden_stays_covered(retained_hidden_, stack)) {
    canvas_key_.reset();
    retained_picture_.reset();
  }
  if (retained_ && canvas_key_ && *canvas_key_ == key && retained_backdrop_covered_ == backdrop_covered_) {
    // The overlays go over the kept picture with the camera it was drawn
    // with (snapped to whole pixels).
    return render_reuse(document, *scene, reuse_camera_, std::move(stack), meshes, offscreen);
  }
  std::expected<FrameStats, GpuError> stats =
      render_canvas(document, scene_id, camera, std::move(stack), meshes, offscreen);
  if (!stats) return stats;
  // The renderers that draw text have their pages once a canvas frame is
  // complete: the atlas pages made ahead that none took are not needed.
  if (canvas_retainable_) atlas_spares_->release();
  // Drawing may have read meshes: the key is built again.
  if (canvas_retainable_ && retained_) {
    canvas_key_ = CanvasKey::build(document, scene_id, camera, image_uploads_.latest(reuse_assets_),
                                   canvas_mesh_figures(meshes));
    retained_backdrop_covered_ = backdrop_covered_;
  } else {
    canvas_key_.reset();
  }
  last_stats_ = *stats;
  return stats;
}

// The overlays over the kept canvas: no scene content is drawn, only tile
// work still owed goes on.
std::expected<FrameStats, GpuError> Gpu::render_reuse(const domain::Document& document, const domain::Scene& scene,
                                                      const camera::Camera2d& camera, selection::OverlayStack stack,
                                                      import::ImportedMeshes& meshes,
                                                      const std::optional<gpu::Texture>& offscreen) {
  SceneTextureCache& cache = *canvas_.textures;
  frame_counters() = {};
  cache.tick();
  canvas_.images->advance_use_counter();
  if (!note_overlay_.empty()) stack.layers[0].merge(selection::Overlay(note_overlay_));
  // The overlays add theirs to the canvas's own.
  overlay_preparation_->replace_needed_assets(reuse_assets_);

  const SceneTexture3d nested_3d = nested_scene_3d(meshes);
  PassRenderers renderers = canvas_.pass_renderers();
  renderers.scene_3d = &nested_3d;
  PassSet passes(device_, queue_, canvas_staging_, renderers);
  passes.encoder() = device_.create_command_encoder("overlay frame");
  settle_retained(passes.encoder());
  if (frame_timer_) frame_timer_->begin_frame(passes.encoder());

  // Tiles keep filling while the picture is kept. They prepare the canvas
  // renderers with lists of their own, so they come before the overlays.
  if (tiles_.pending() > 0) {
    tiles_.begin_frame(platform::memory_pressure_generation());
    tiles_.hold_still();
    if (const std::optional<TilePlan> plan = tiles_.plan(canvas_snapped(camera))) {
      const domain::MaybeOwnedScene drawn_ref = document.drawn(scene, domain::Overrides{});
      // A refused preview was logged by the frame that drew the canvas.
      if (auto previewed = with_text_preview(*drawn_ref, scene.id(), text_preview_)) {
        const domain::Scene& drawn = *previewed ? **previewed : *drawn_ref;
        GpuTileSource source(device_, canvas_format(), document, drawn, passes, renderers,
                             canvas_note_palette(palette_));
        tiles_.ensure(source, *plan);
      }
    }
  }

  const std::vector<scene_draw::ImageDraw> images = overlay_preparation_->render_scene_textures(
      passes, stack, camera, {}, &document, {image_uploads_.total(), canvas_mesh_figures(meshes)});
  auto started = acquire_2d_frame(passes, images, camera, offscreen);
  if (!started) return std::move(started.error());
  FrameTarget& target = started->target;
  gpu::TextureView& colour = started->colour;
  // The textures the kept picture was drawn with stay in the cache.
  passes.used_keys().insert(passes.used_keys().end(), reuse_keys_.begin(), reuse_keys_.end());

  FrameStats base = last_stats_;
  base.glyphs = canvas_.texts->cache().instances().size();
  FrameBracket bracket{passes, stack, camera, &document, std::move(target), std::move(colour), base,
                       FrameBracket::Kind::canvas};
  bracket.owned_stack = &stack;
  bracket.restore = true;
  bracket.last = std::move(started->last);
  std::expected<FrameStats, GpuError> finished = finish_2d_frame(bracket);
  if (!finished) return finished;
  finished->redrawn = 0;
  finished->mesh_tris = 0;
  return finished;
}

// What one canvas frame works with from step to step (`render_canvas`).
struct Gpu::CanvasFrameWork {
  // What is drawn and how.
  const domain::Document& document;
  const domain::SceneId& scene_id;
  const domain::Scene& drawn;
  const ImportedMeshFigures& figures;
  const scene_draw::NotePalette& notes;
  // On the tiles' pixel grid.
  const camera::Camera2d& camera;
  selection::OverlayStack& stack;
  const PassRenderers& renderers;
  PassSet& passes;
  // What changed over the picture the tiles and the retained canvas hold.
  const TileInvalidation& change;
  bool bounded = false;
  bool straight = false;
  std::optional<std::uint64_t> measured_from;
  std::uint64_t pressure = 0;
  // The list's key holds the uploads of the images the list draws.
  const CanvasKey& key;
  const std::optional<TilePlan>& plan;
  bool tiled = false;

  // What the frame draws: from tiles, the live rectangles, their lists and
  // the composited tiles; else the scene's list.
  FrameStats stats;
  std::vector<LiveList> live_lists;
  std::vector<scene_draw::ImageDraw> live_images;
  std::vector<ScissorRect> live;
  std::vector<std::size_t> composite;
  const scene_draw::DrawList* list = nullptr;
  selection::Overlay note_overlay;
  std::set<domain::AssetId> canvas_assets;
  std::uint64_t hot = 0;
  bool live_tile_left = false;
  // The picture it leaves in the retained canvas.
  std::optional<CanvasKey> picture;

  // The target, and the images and texture keys the overlays added.
  Frame2dTargets* targets = nullptr;
  std::vector<scene_draw::ImageDraw> images;
  std::size_t overlay_keys_from = 0;
  std::size_t overlay_keys_to = 0;
  std::uint64_t misses_noted = 0;
  bool pixel_grid = false;
  // One clear colour under covering content: not kept.
  bool plain = false;

  // Over the retained canvas, the rectangles to redraw (none: the whole
  // canvas); the overlays' covers it is drawn around; what a pan moved.
  std::optional<std::vector<ScissorRect>> redraw;
  std::optional<std::size_t> cover_layer;
  std::vector<ScissorRect> covers;
  std::vector<ScissorRect> pieces_around;
  std::optional<std::vector<ScissorRect>> shifted;
  bool whole = true;

  [[nodiscard]] std::span<const ScissorRect> within() const {
    return redraw ? std::span<const ScissorRect>(*redraw) : std::span<const ScissorRect>();
  }
};

std::expected<FrameStats, GpuError> Gpu::render_canvas(const domain::Document& document,
                                                       const domain::SceneId& scene_id,
                                                       const camera::Camera2d& given,
                                                       selection::OverlayStack stack,
                                                       import::ImportedMeshes& meshes,
                                                       const std::optional<gpu::Texture>& offscreen) {
  canvas_retainable_ = false;
  const domain::Scene* scene = document.scene(scene_id);
  if (scene == nullptr) return FrameStats{};
  domain::MaybeOwnedScene drawn_ref = document.drawn(*scene, domain::Overrides{});
  auto previewed = with_text_preview(*drawn_ref, scene_id, text_preview_);
  if (!previewed) spdlog::warn("text preview refused error={}", previewed.error());
  const domain::Scene& drawn = previewed && *previewed ? **previewed : *drawn_ref;
  const ImportedMeshFigures figures = canvas_mesh_figures(meshes);
  const scene_draw::NotePalette notes = canvas_note_palette(palette_);

  bool bounded = false;
  bool straight = false;
  std::optional<std::uint64_t> measured_from;
  const TileInvalidation change = track_tiles(document, drawn, scene_id, given, bounded, straight, measured_from);
  const std::uint64_t pressure = platform::memory_pressure_generation();
  // Every canvas frame draws on the tiles' pixel grid, tiled or not: a
  // picture drawn with the camera as given would move by the fraction of a
  // pixel between the two whenever tiling switches on or off.
  const camera::Camera2d camera = canvas_snapped(given);
  const CanvasKey key = CanvasKey::build(
      document, scene_id, camera, canvas_list_ ? image_uploads_.latest(canvas_list_->assets) : 0, figures);
  const std::optional<TilePlan> plan = tiles_.plan(camera);
  const bool tiled = plan && tiles_cover_plan(tiles_, *plan);

  SceneTextureCache& cache = *canvas_.textures;
  cache.tick();
  spdlog::trace("render frame frame={}", cache.frame());
  frame_counters() = {};
  canvas_.images->advance_use_counter();
  const SceneTexture3d nested_3d = nested_scene_3d(meshes);
  PassRenderers renderers = canvas_.pass_renderers();
  renderers.scene_3d = &nested_3d;
  PassSet passes(device_, queue_, canvas_staging_, renderers);
  passes.encoder() = device_.create_command_encoder(tiled ? "tiled frame" : "frame");
  const std::uint64_t misses_before = cache.misses();
  if (frame_timer_) frame_timer_->begin_frame(passes.encoder());

  // Tiles first: they prepare the canvas renderers with lists of their own.
  if (plan) {
    GpuTileSource source(device_, canvas_format(), document, drawn, passes, renderers, notes);
    tiles_.ensure(source, *plan);
  }

  CanvasFrameWork work{.document = document,
                       .scene_id = scene_id,
                       .drawn = drawn,
                       .figures = figures,
                       .notes = notes,
                       .camera = camera,
                       .stack = stack,
                       .renderers = renderers,
                       .passes = passes,
                       .change = change,
                       .bounded = bounded,
                       .straight = straight,
                       .measured_from = measured_from,
                       .pressure = pressure,
                       .key = key,
                       .plan = plan,
                       .tiled = tiled};
  work.stats.redrawn = 1;
  // What the frame draws.
  if (tiled) {
    collect_tiled_canvas(work);
  } else {
    collect_canvas_list(work);
  }

  // The overlays' images and the list's buffers, then the target. The
  // frame's needed images start with the canvas's own; the overlays add
  // theirs.
  overlay_preparation_->replace_needed_assets(work.canvas_assets);
  if (!work.note_overlay.empty()) stack.layers[0].merge(selection::Overlay(work.note_overlay));
  work.overlay_keys_from = passes.used_keys().size();
  work.images = overlay_preparation_->render_scene_textures(passes, stack, camera,
                                                            tiled ? work.live_images : work.list->images, &document,
                                                            {image_uploads_.total(), figures});
  work.overlay_keys_to = passes.used_keys().size();
  // An ordinary picture is complete when its own textures were all there;
  // a tiled one also needs the tiles rendered this frame to be complete.
  work.misses_noted = tiled ? misses_before : cache.misses();
  if (!work.list->ops.empty()) {
    // A list drawn again at the zoom it was prepared at keeps its buffers.
    const std::optional<KeptList> kept =
        tiled ? std::nullopt : std::optional<KeptList>(KeptList{canvas_list_->number, &prepared_list_});
    work.stats.mesh_tris += prepare_offscreen_list(document, *work.list, camera, passes, ListRole::Canvas, kept);
  }
  auto started = acquire_2d_frame(passes, work.images, camera, offscreen);
  if (!started) {
    // The tiles' snapshot moved on without this picture: the next frame's
    // change would not say what differs from the retained one.
    retained_picture_.reset();
    return std::move(started.error());
  }
  work.targets = &*started;
  // What frames that keep this picture draw it with.
  reuse_camera_ = camera;
  reuse_assets_ = std::move(work.canvas_assets);
  note_overlay_ = std::move(work.note_overlay);
  work.pixel_grid = document.pixel_grid() && camera.zoom / scale_factor_ >= 4.0F;
  // A canvas that is one clear colour under covering content resolves and
  // copies back to the very same samples: it is not kept.
  work.plain = backdrop_covered_ && !tiled && work.list->ops.empty() && !work.pixel_grid;

  // What of the retained canvas is drawn again.
  plan_canvas_redraw(work);

  // Drawing it.
  if (work.whole || !work.redraw->empty()) {
    if (tiled) {
      draw_tiled_canvas(work);
    } else {
      draw_listed_canvas(work);
    }
    if (work.pixel_grid) {
      pixel_grid_.draw(queue_, passes.encoder(), work.targets->colour, std::nullopt, camera, work.within());
    }
    keep_drawn_canvas(work);
  }

  // What later frames keep of it.
  keep_canvas_picture(work);

  // The overlays, the resolve and the present.
  FrameBracket bracket{passes,
                       stack,
                       camera,
                       &document,
                       std::move(work.targets->target),
                       std::move(work.targets->colour),
                       work.stats,
                       FrameBracket::Kind::canvas};
  bracket.owned_stack = &stack;
  bracket.restore = work.redraw.has_value();
  bracket.cover_layer = work.cover_layer;
  bracket.around = std::move(work.pieces_around);
  // The redrawn rectangles' passes may have reached some samples of the
  // pixels just left of and above them, which hold the kept picture: the
  // damage takes them in, so that they are put back from the retained
  // canvas with the rest.
  if (work.redraw) bracket.canvas_damage = with_leading_edges(work.shifted ? *work.shifted : *work.redraw);
  if (work.redraw && retained_ && !work.plain) {
    bracket.fresh = *work.redraw;
    bracket.fresh_unresolved = !tiled && !work.shifted;
  }
  bracket.last = std::move(work.targets->last);
  std::expected<FrameStats, GpuError> finished = finish_2d_frame(bracket);
  if (tiled) settle_tiled_frame(tiles_, tiled_drawn_nodes(tiles_, *plan, work.live_lists), work.hot);
  return finished;
}

// From tiles: what is still live after the tiles were brought up to date is
// drawn from one list per live rectangle, each culled to its own rectangle;
// the rest is composited from the tiles.
void Gpu::collect_tiled_canvas(CanvasFrameWork& work) {
  static const scene_draw::DrawList no_list;
  work.list = &no_list;
  const TilePlan& plan = *work.plan;
  const std::vector<VisibleTile> live_after_ensure = live_tiles(tiles_, plan);
  work.live_tile_left = !live_after_ensure.empty();
  work.hot = hot_tiles(tiles_, live_after_ensure);
  work.live = live_rectangles(live_after_ensure, plan.snapped.viewport);
  work.composite = composite_tiles(tiles_, plan, work.live);
  work.live_lists = collect_live_lists(work.document, work.drawn, plan, work.live, work.notes);
  // The composited tiles' notes and images are not in any live list.
  scene_draw::DrawList runs;
  std::set<domain::AssetId> assets;
  add_composited_records(tiles_, plan, work.composite, runs.notes, assets);
  for (const LiveList& l : work.live_lists) {
    collect_note_runs(l.list, runs.notes);
    collect_display_list_assets(work.document, l.list, 0, assets, plan.zoom);
    work.live_images.insert(work.live_images.end(), l.list.images.begin(), l.list.images.end());
    work.stats.quads += l.list.quads.size();
    work.stats.visited += l.list.visited;
    work.stats.culled += l.list.culled;
    work.stats.simplified += l.list.simplified;
  }
  if (!runs.notes.empty()) work.note_overlay = scene_draw::note_run_overlay(work.drawn, runs, work.camera, work.notes);
  work.picture = canvas_tile_key(work.document, work.scene_id, image_uploads_.latest(assets), work.figures);
  work.picture->camera = work.camera;
  // A tiled frame over the retained canvas redraws only these rectangles.
  work.redraw = retained_redraw(work.change, work.bounded, work.camera, work.live, *work.picture);
  if (work.redraw) {
    std::erase_if(work.composite, [&](std::size_t i) { return !meets(plan.visible[i], *work.redraw); });
  }
  work.canvas_assets = std::move(assets);
}

// Straight from the scene's list: the list of the last frame serves while
// the scene and everything but the camera are unchanged and the view stays
// inside what it holds; otherwise it is collected again.
void Gpu::collect_canvas_list(CanvasFrameWork& work) {
  const camera::Camera2d& camera = work.camera;
  const domain::Scene& drawn = work.drawn;
  const bool reuse = canvas_list_ && canvas_list_->revision == drawn.stamp() &&
                     canvas_list_->pressure == work.pressure && CanvasKey::matches(canvas_list_->key, work.key) &&
                     canvas_list_->serves(camera);
  if (reuse && !(canvas_list_->camera == camera)) {
    canvas_list_->key.camera = camera;
    canvas_list_->camera = camera;
    for (selection::RecordedOverlay& run : canvas_list_->notes.recorded) run.camera = camera;
    if (canvas_list_->assets_zoom != camera.zoom) {
      canvas_list_->assets.clear();
      collect_display_list_assets(work.document, *canvas_list_->list, 0, canvas_list_->assets, camera.zoom);
      canvas_list_->assets_zoom = camera.zoom;
      canvas_list_->key.image_upload_generation = image_uploads_.latest(canvas_list_->assets);
    }
  }
  if (!reuse) {
    // The walk narrows the band at every zoom-dependent choice it makes.
    scene_draw::reset_zoom_band();
    scene_draw::DrawList collected = scene_draw::collect(drawn, camera);
    scene_draw::finish_list(work.document, collected);
    scene_draw::theme_note_cards(collected, work.notes);
    const scene_draw::ZoomBand band = scene_draw::zoom_band();
    canvas_collections_ += 1;
    if (spdlog::should_log(spdlog::level::debug)) {
      // Why the list of the last frame could not serve, first reason first.
      const char* reason = "view";
      if (!canvas_list_) {
        reason = "first";
      } else if (canvas_list_->pressure != work.pressure) {
        reason = "memory pressure";
      } else if (canvas_list_->revision != drawn.stamp() || !CanvasKey::matches(canvas_list_->key, work.key)) {
        reason = "content";
      }
      spdlog::debug("canvas list collected number={} zoom={} reason={}", canvas_collections_, camera.zoom, reason);
    }
    selection::Overlay run = scene_draw::note_run_overlay(drawn, collected, camera, work.notes);
    std::set<domain::AssetId> assets;
    collect_display_list_assets(work.document, collected, 0, assets, camera.zoom);
    CanvasKey list_key = work.key;
    list_key.image_upload_generation = image_uploads_.latest(assets);
    canvas_list_ = CanvasList{std::move(list_key),
                              drawn.stamp(),
                              work.pressure,
                              camera,
                              scene_draw::cull_rect(camera),
                              band,
                              canvas_collections_,
                              base::Shared<scene_draw::DrawList>(std::move(collected)),
                              std::move(run),
                              std::move(assets),
                              camera.zoom};
  }
  work.list = &*canvas_list_->list;
  work.note_overlay = canvas_list_->notes;
  work.canvas_assets = canvas_list_->assets;
  const std::uint64_t visited = work.list->visited > work.list->culled ? work.list->visited - work.list->culled : 0;
  tiles_.switch_by_drawn_nodes(visited);
  // Tile work is owed while tiling is on; frames that keep this picture
  // do it. Tiles rendered from a plan this frame have said what is left.
  if (tiles_.auto_on() && !work.plan) tiles_.set_pending(std::max<std::uint64_t>(tiles_.pending(), 1));
  // The picture drawn straight from the list is the one the tiles would
  // composite (on the same pixel grid, nothing of it live): a tiled frame
  // after it redraws only what changed over it. Otherwise the first edit
  // after the tiles filled would composite the whole view again.
  work.picture = canvas_tile_key(work.document, work.scene_id, image_uploads_.latest(canvas_list_->assets),
                                 work.figures);
  work.picture->camera = camera;
  // Over the retained picture of the scene as it just was, drawn straight
  // from its list too, only what changed is drawn again.
  work.redraw = straight_redraw(work.change, work.straight, work.measured_from, camera, *work.picture);
}

// Which rectangles of the retained canvas the frame draws again (none left:
// nothing; `whole`: all of it): around the overlays' opaque covers that kept
// their pixels, and past a pan that moved the retained canvas by whole
// pixels; the samples they start from.
void Gpu::plan_canvas_redraw(CanvasFrameWork& work) {
  PassSet& passes = work.passes;
  const std::optional<TilePlan>& plan = work.plan;
  const std::vector<ScissorRect>& live = work.live;
  const std::vector<std::size_t>& composite = work.composite;
  const bool tiled = work.tiled;
  std::optional<std::vector<ScissorRect>>& redraw = work.redraw;
  const std::optional<std::size_t>& cover_layer = work.cover_layer;
  const std::vector<ScissorRect>& pieces_around = work.pieces_around;
  const std::optional<std::vector<ScissorRect>>& shifted = work.shifted;
  if (!retained_ && !work.plain) {
    if (auto made = RetainedCanvas::create(device_, configuration_, retained_copy_)) {
      retained_ = std::move(*made);
    } else {
      device_.report_error(made.error());
    }
  }
  if (!retained_) redraw.reset();
  redraw_around_covers(work);
  move_retained_with_pan(work);
  // Over the retained canvas, the rectangles to redraw; nothing at all when
  // none is left. They start from the retained canvas; the rest of the
  // samples is restored with the overlays' damage.
  work.whole = !redraw;
  if (cover_layer) {
    covered_canvas_frames_ += 1;
    if (!pieces_around.empty()) partial_canvas_frames_ += 1;
  } else if (redraw && !shifted) {
    // The composite paints every pixel its tiles and live rectangles cover
    // opaquely: only what they leave uncovered starts from the retained
    // canvas. Drawn straight from the list, the backdrop paints every pixel.
    if (tiled && !redraw->empty() && !composite_paints(*plan, composite, live, *redraw)) {
      retained_->reuse_samples(device_, passes.upload(), passes.encoder(), targets_.msaa_colour, *redraw);
    }
    partial_canvas_frames_ += 1;
  }
}

// A canvas drawn whole over the last finished picture is drawn only around
// the overlays' opaque panels that draw what they drew in it: their pixels
// stay, and the retained canvas holds no picture under them. Drawn straight
// from the list, the changed pieces are drawn only around those covers too;
// the canvas around them is where the overlays' damage may lie
// (`FrameBracket::around`).
void Gpu::redraw_around_covers(CanvasFrameWork& work) {
  const selection::OverlayStack& stack = work.stack;
  const std::optional<KeptFrame>& last = work.targets->last;
  const std::optional<TilePlan>& plan = work.plan;
  const std::vector<ScissorRect>& live = work.live;
  const std::vector<std::size_t>& composite = work.composite;
  const bool tiled = work.tiled;
  const bool plain = work.plain;
  std::optional<std::vector<ScissorRect>>& redraw = work.redraw;
  std::optional<std::size_t>& cover_layer = work.cover_layer;
  std::vector<ScissorRect>& covers = work.covers;
  std::vector<ScissorRect>& pieces_around = work.pieces_around;
  const bool in_pieces = redraw && !tiled;
  if ((!redraw || in_pieces) && retained_ && last && !plain && !backdrop_covered_ &&
      retained_->width() == configuration_.width && retained_->height() == configuration_.height) {
    std::size_t layer = 0;
    covers = kept_covers(*last, stack, layer);
    if (!covers.empty()) {
      std::vector<ScissorRect> around =
          uncovered(ScissorRect{0, 0, configuration_.width, configuration_.height}, covers);
      // One piece's pass must not reach pixels another one paints.
      merge_touching(around);
      if (!around.empty() && (!tiled || composite_paints(*plan, composite, live, around))) {
        if (in_pieces) {
          std::vector<ScissorRect> cut;
          for (const ScissorRect& r : *redraw) {
            for (const ScissorRect& a : around) {
              if (const std::optional<ScissorRect> in = intersect(r, a)) cut.push_back(*in);
            }
          }
          merge_touching(cut);
          redraw = std::move(cut);
          pieces_around = std::move(around);
        } else {
          redraw = std::move(around);
        }
        cover_layer = layer;
      }
    }
    if (!cover_layer) covers.clear();
  }
}

// A pan over the retained picture of the same scene at the same zoom moves
// the picture by whole pixels (both cameras lie on the pixel grid): the
// retained canvas is moved with it, and only what the move left without a
// picture is drawn again. The whole area the canvas covers changed
// (`shifted`). What the last frame left owed to the retained canvas is
// settled first.
void Gpu::move_retained_with_pan(CanvasFrameWork& work) {
  const camera::Camera2d& camera = work.camera;
  PassSet& passes = work.passes;
  const bool tiled = work.tiled;
  const bool plain = work.plain;
  const bool pixel_grid = work.pixel_grid;
  std::optional<std::vector<ScissorRect>>& redraw = work.redraw;
  std::optional<std::vector<ScissorRect>>& shifted = work.shifted;
  const std::optional<std::array<std::int32_t, 2>> by =
      tiled || plain || pixel_grid ? std::nullopt : retained_shift(camera, *work.picture, work.drawn.stamp());
  // What the last frame left owed to the retained canvas is needless where
  // this one draws it again straight from its list and resolves it itself
  // (everywhere when it draws the whole canvas); the rest is resolved
  // before anything reads the retained canvas or draws over those samples.
  // A drag owes what it redrew and redraws most of it the next step.
  if (retained_ && !retained_->owed().empty()) {
    if (!tiled && !plain && !by) {
      if (redraw) {
        retained_->forgive(*redraw);
      } else {
        retained_->forgive();
      }
    }
    settle_retained(passes.encoder());
  }
  if (by) {
    const std::uint32_t width = configuration_.width;
    const std::uint32_t height = configuration_.height;
    std::vector<ScissorRect> area = redraw ? *redraw : std::vector<ScissorRect>{ScissorRect{0, 0, width, height}};
    const std::vector<ScissorRect> gaps = left_by_shift(width, height, (*by)[0], (*by)[1], retained_hidden_);
    std::vector<ScissorRect> left;
    for (const ScissorRect& part : area) {
      // One piece's pass must not reach pixels another one paints; merged
      // within their part, the pieces stay inside it (the parts lie apart).
      std::vector<ScissorRect> pieces;
      for (const ScissorRect& gap : gaps) {
        if (const std::optional<ScissorRect> in = intersect(gap, part)) pieces.push_back(*in);
      }
      merge_touching(pieces);
      left.insert(left.end(), pieces.begin(), pieces.end());
    }
    if (retained_->shift(passes.encoder(), (*by)[0], (*by)[1])) {
      shifted = std::move(area);
      redraw = std::move(left);
      shifted_canvas_frames_ += 1;
    }
  }
}

// From tiles: the composite of the cached tiles (which paints the
// background too: no dot grid pass), the live rectangles drawn from their
// own lists over it, then the tiles that lie over live ones.
void Gpu::draw_tiled_canvas(CanvasFrameWork& work) {
  const camera::Camera2d& camera = work.camera;
  PassSet& passes = work.passes;
  const std::span<const ScissorRect> within = work.within();
  gpu::TextureView& colour = work.targets->colour;
  gpu::TextureView& stencil = work.targets->stencil;
  const domain::Document& document = work.document;
  const TilePlan* plan = &*work.plan;
  const std::vector<ScissorRect>& live = work.live;
  const std::vector<std::size_t>& composite = work.composite;
  const std::optional<std::vector<ScissorRect>>& redraw = work.redraw;
  const std::vector<scene_draw::ImageDraw>& images = work.images;
  FrameStats& stats = work.stats;
  const std::vector<LiveList>& live_lists = work.live_lists;
  // The tiles' pass paints the background too: no dot grid pass.
  record_tile_composite(tiles_, device_, canvas_staging_, passes.encoder(), colour, *plan, composite, live,
                        dot_grid_.uniform_block(camera), within);
  std::uint64_t image_base = 0;
  for (const LiveList& l : live_lists) {
    if (!l.list.ops.empty()) {
      stats.mesh_tris += prepare_offscreen_list(document, l.list, camera, passes);
      // Preparing the list put its own images alone in the image
      // renderer: the frame's go back, which this list's start at
      // `image_base` and the overlays draw from too.
      upload_frame_images(*canvas_.images, device_, passes.upload(), images, camera.viewport);
      passes.image_base = image_base;
      // Over the retained canvas only the redrawn part of the
      // rectangle is drawn.
      std::vector<ScissorRect> parts{l.rect};
      if (redraw) {
        parts.clear();
        for (const ScissorRect& r : *redraw) {
          if (const std::optional<ScissorRect> in = intersect(l.rect, r)) parts.push_back(*in);
        }
      }
      for (const ScissorRect& part : parts) {
        passes.draw_display_list(colour, stencil, l.list, part, std::nullopt);
        frame_counters().passes_since_flush += 1;
        frame_counters().passes_total += 1;
        passes.flush_if_due();
      }
    }
    image_base += l.list.images.size();
  }
  record_tiles_over_live(tiles_, passes.encoder(), colour, *plan, composite, live, within);
}

// Straight from the scene's list: the backdrop (a clear colour under
// covering content, else the dot grid around the opaque quads), then the
// list: whole, in the redrawn rectangles, or, past a pan, from lists of
// the uncovered pixels alone.
void Gpu::draw_listed_canvas(CanvasFrameWork& work) {
  const camera::Camera2d& camera = work.camera;
  PassSet& passes = work.passes;
  const std::span<const ScissorRect> within = work.within();
  gpu::TextureView& colour = work.targets->colour;
  gpu::TextureView& stencil = work.targets->stencil;
  const domain::Document& document = work.document;
  const domain::Scene& drawn = work.drawn;
  const scene_draw::NotePalette& notes = work.notes;
  const scene_draw::DrawList* list = work.list;
  const std::optional<std::vector<ScissorRect>>& shifted = work.shifted;
  const PassRenderers& renderers = work.renderers;
  const std::vector<scene_draw::ImageDraw>& images = work.images;
  FrameStats& stats = work.stats;
  if (backdrop_covered_) {
    const auto& b = dot_grid_.style().background;
    clear_target(passes.encoder(), colour,
                 std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8U) | (std::uint32_t{b[2]} << 16U));
  } else if (!within.empty() && !shifted && !list->ops.empty()) {
    // Where a quad of the list paints every sample opaquely, nothing
    // drawn under it shows: the dot grid is drawn around those quads.
    std::vector<ScissorRect> around;
    for (const ScissorRect& part : within) {
      const std::vector<ScissorRect> left = uncovered(part, opaque_quads(*list, camera, part));
      around.insert(around.end(), left.begin(), left.end());
    }
    if (!around.empty()) dot_grid_.draw(queue_, passes.encoder(), colour, std::nullopt, camera, around);
  } else {
    dot_grid_.draw(queue_, passes.encoder(), colour, std::nullopt, camera, within);
  }
  if (!list->ops.empty() && within.empty()) {
    passes.draw_display_list(colour, stencil, *list, std::nullopt, std::nullopt);
  }
  if (shifted && !list->ops.empty()) {
    // What a pan left uncovered is drawn from lists collected for those
    // pixels alone: drawn in a rectangle, the canvas list would still
    // have every node of the view processed. Their quads, paths and
    // clips go into renderers of their own, so that the canvas list
    // keeps its prepared buffers for the next frame.
    PassRenderers own = renderers;
    own.quads = &*uncovered_.quads;
    own.paths = &*uncovered_.paths;
    own.clips = &*uncovered_.clips;
    PassSet uncovered(device_, queue_, canvas_staging_, own);
    uncovered.encoder() = std::move(passes.encoder());
    const TilePlan grid{{}, {}, camera.zoom, camera};
    for (const LiveList& l : collect_live_lists(document, drawn, grid, within, notes)) {
      if (l.list.ops.empty()) continue;
      stats.mesh_tris += prepare_offscreen_list(document, l.list, camera, uncovered);
      uncovered.image_base = 0;
      uncovered.draw_display_list(colour, stencil, l.list, l.rect, std::nullopt);
      frame_counters().passes_since_flush += 1;
      frame_counters().passes_total += 1;
      uncovered.flush_if_due();
    }
    passes.encoder() = std::move(uncovered.encoder());
    passes.used_keys().insert(passes.used_keys().end(), uncovered.used_keys().begin(),
                              uncovered.used_keys().end());
    // Preparing a list put its own images alone in the image renderer:
    // the frame's go back, which the overlays draw from.
    upload_frame_images(*canvas_.images, device_, passes.upload(), images, camera.viewport);
  }
  for (const ScissorRect& part : within) {
    if (list->ops.empty() || shifted) break;
    passes.draw_display_list(colour, stencil, *list, part, std::nullopt);
    frame_counters().passes_since_flush += 1;
    frame_counters().passes_total += 1;
    passes.flush_if_due();
  }
}

// The finished canvas is kept, and the overlays go over that very image
// (copied back with them when only rectangles were redrawn).
void Gpu::keep_drawn_canvas(CanvasFrameWork& work) {
  PassSet& passes = work.passes;
  const std::span<const ScissorRect> within = work.within();
  const bool tiled = work.tiled;
  const bool plain = work.plain;
  const bool pixel_grid = work.pixel_grid;
  const bool whole = work.whole;
  const std::vector<ScissorRect>& live = work.live;
  const std::optional<std::vector<ScissorRect>>& shifted = work.shifted;
  if (retained_ && !plain) {
    if (whole) {
      // Cached tiles alone paint each pixel's samples alike (whole
      // pixels, shaded once a pixel): they already hold what copying the
      // resolved canvas back would put there.
      const bool flat = tiled && live.empty() && !pixel_grid;
      retained_->resolve(passes.encoder(), targets_.msaa_colour, flat);
      if (!flat) retained_->reuse_samples(passes.encoder(), targets_.msaa_colour);
    } else if (tiled || shifted) {
      retained_->resolve(passes.encoder(), targets_.msaa_colour, true, within);
    }
    // Drawn straight from the list, the redrawn rectangles are resolved
    // into the retained canvas only where the overlays draw on them, and
    // otherwise when a later frame reads it (`finish_2d_frame`): a zoom
    // gesture redraws them every frame.
  }
}

// What later frames keep of this one: whether its picture is complete and
// retainable, the retained picture and where the retained canvas holds
// none, the textures it was drawn with; and the frame's statistics.
void Gpu::keep_canvas_picture(CanvasFrameWork& work) {
  SceneTextureCache& cache = *canvas_.textures;
  PassSet& passes = work.passes;
  const bool tiled = work.tiled;
  const bool plain = work.plain;
  const bool whole = work.whole;
  const scene_draw::DrawList* list = work.list;
  const std::vector<LiveList>& live_lists = work.live_lists;
  const std::vector<ScissorRect>& live = work.live;
  const std::uint64_t misses_noted = work.misses_noted;
  const bool live_tile_left = work.live_tile_left;
  std::optional<CanvasKey>& picture = work.picture;
  const domain::Scene& drawn = work.drawn;
  const std::optional<std::size_t>& cover_layer = work.cover_layer;
  const std::vector<ScissorRect>& covers = work.covers;
  const std::vector<ScissorRect>& pieces_around = work.pieces_around;
  const std::optional<std::vector<ScissorRect>>& shifted = work.shifted;
  const std::size_t overlay_keys_from = work.overlay_keys_from;
  const std::size_t overlay_keys_to = work.overlay_keys_to;
  FrameStats& stats = work.stats;
  // What the drawn lists could show of their offscreen content.
  ReadyTextures ready;
  if (tiled) {
    for (const LiveList& l : live_lists) ready += count_ready_textures(l.list, cache);
  } else {
    ready = count_ready_textures(*list, cache);
  }
  stats.instances = ready.instances;
  stats.ready_layers = ready.layers;
  stats.ready_shadows = ready.shadows;
  // Only a complete picture is kept: every texture it needed was there and
  // no layer was rendered for it. A frame that keeps it whole also had no
  // tile left live; one that redraws over it redraws the live rectangles of
  // the picture anyway. A plain canvas was never copied into the kept one.
  const bool complete = cache.misses() == misses_noted && frame_counters().layer_renders == 0;
  canvas_retainable_ = complete && !live_tile_left && !plain;
  if (retained_ && picture && complete && !plain) {
    retained_picture_ = RetainedPicture{std::move(*picture), live,
                                        tiled ? std::nullopt : std::optional<std::uint64_t>(drawn.stamp())};
  } else {
    retained_picture_.reset();
  }
  // A canvas drawn around the covers leaves the retained canvas without a
  // picture under them; one drawn whole leaves it a picture everywhere.
  // Drawn in pieces around the covers, it may hold an old picture under
  // them where a piece met one: it counts as none there, as well as where
  // it held none before.
  if (cover_layer && !pieces_around.empty()) {
    for (const ScissorRect& c : covers) {
      if (std::ranges::none_of(retained_hidden_, [&](const ScissorRect& h) { return holds(h, c); })) {
        retained_hidden_.push_back(c);
      }
    }
  } else if (cover_layer) {
    retained_hidden_ = covers;
  } else if (whole || shifted) {
    retained_hidden_.clear();
  }
  // The textures the picture was drawn with, for the frames that keep it:
  // all the frame used but what only the overlays did.
  const std::vector<TargetKey>& used = passes.used_keys();
  reuse_keys_.assign(used.begin(), used.begin() + static_cast<std::ptrdiff_t>(overlay_keys_from));
  reuse_keys_.insert(reuse_keys_.end(), used.begin() + static_cast<std::ptrdiff_t>(overlay_keys_to), used.end());
  stats.glyphs = canvas_.texts->cache().instances().size();
  stats.path_tris = path_triangles(*canvas_.paths);
  if (!tiled) {
    stats.quads = list->quads.size();
    stats.visited = list->visited;
    stats.culled = list->culled;
    stats.simplified = list->simplified;
  }
}

// ------------------------------------------------------ empty and playback

std::expected<FrameStats, GpuError> Gpu::render_empty_canvas(const camera::Camera2d& camera,
                                                             const selection::OverlayStack& stack,
                                                             const std::optional<gpu::Texture>& offscreen) {
  static const scene_draw::DrawList nothing;
  static const domain::Document placeholder = domain::Document::untitled();
  SceneTextureCache& cache = *canvas_.textures;
  cache.tick();
  spdlog::trace("render frame frame={}", cache.frame());
  frame_counters() = {};
  canvas_.images->advance_use_counter();
  PassSet passes(device_, queue_, canvas_staging_, canvas_.pass_renderers());
  passes.encoder() = device_.create_command_encoder("empty canvas furniture");
  settle_retained(passes.encoder());
  const std::vector<scene_draw::ImageDraw> images =
      overlay_preparation_->render_scene_textures(passes, stack, camera, nothing.images, &placeholder, {});
  auto started = acquire_2d_frame(passes, images, camera, offscreen);
  if (!started) return std::move(started.error());
  FrameTarget& target = started->target;
  gpu::TextureView& colour = started->colour;
  dot_grid_.draw(queue_, passes.encoder(), colour, std::nullopt, camera);
  // No content of its own: only the overlays' quads and glyphs count.
  FrameStats stats;
  stats.quads = stack.quad_count();
  FrameBracket bracket{passes, stack, camera, nullptr, std::move(target), std::move(colour), stats,
                       FrameBracket::Kind::empty_canvas};
  return finish_2d_frame(bracket);
}

std::expected<FrameStats, GpuError> Gpu::render_playback_list(const domain::Document& document,
                                                              const scene_draw::DrawList& given,
                                                              const camera::Camera2d& camera,
                                                              const selection::OverlayStack& stack,
                                                              import::ImportedMeshes& meshes,
                                                              const std::optional<gpu::Texture>& offscreen) {
  scene_draw::DrawList list = scene_draw::clone_display_list(given);
  scene_draw::finish_list(document, list);
  SceneTextureCache& cache = *canvas_.textures;
  cache.tick();
  spdlog::trace("render frame frame={}", cache.frame());
  frame_counters() = {};
  canvas_.images->advance_use_counter();
  const SceneTexture3d nested_3d = nested_scene_3d(meshes);
  PassRenderers renderers = canvas_.pass_renderers();
  renderers.scene_3d = &nested_3d;
  PassSet passes(device_, queue_, canvas_staging_, renderers);
  passes.encoder() = device_.create_command_encoder("prototype artboard frame");
  settle_retained(passes.encoder());
  if (frame_timer_) frame_timer_->begin_frame(passes.encoder());
  const std::vector<scene_draw::ImageDraw> images = overlay_preparation_->render_scene_textures(
      passes, stack, camera, list.images, &document, {image_uploads_.total(), canvas_mesh_figures(meshes)});
  FrameStats stats;
  stats.redrawn = 1;
  if (!list.ops.empty()) stats.mesh_tris = prepare_offscreen_list(document, list, camera, passes);
  auto started = acquire_2d_frame(passes, images, camera, offscreen);
  if (!started) return std::move(started.error());
  auto& [target, colour, stencil, last] = *started;
  // The playing screen stands alone: what it leaves uncovered is no canvas.
  clear_transparent(passes.encoder(), colour);
  if (!list.ops.empty()) passes.draw_display_list(colour, stencil, list, std::nullopt, std::nullopt);
  const ReadyTextures ready = count_ready_textures(list, cache);
  stats.quads = list.quads.size();
  stats.instances = ready.instances;
  stats.ready_layers = ready.layers;
  stats.ready_shadows = ready.shadows;
  stats.visited = list.visited;
  stats.culled = list.culled;
  stats.simplified = list.simplified;
  // The canvas renderers hold the list only when it was drawn.
  if (!list.ops.empty()) {
    stats.glyphs = canvas_.texts->cache().instances().size();
    stats.path_tris = path_triangles(*canvas_.paths);
  }
  FrameBracket bracket{passes, stack, camera, &document, std::move(target), std::move(colour), stats,
                       FrameBracket::Kind::playback};
  return finish_2d_frame(bracket);
}

}  // namespace florn::renderer
