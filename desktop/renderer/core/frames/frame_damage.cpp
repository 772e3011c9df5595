#include "renderer/core/frames/frame_damage.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer {

namespace frame_damage_detail {

// Screen pixels an item may touch beyond its geometry: coverage of partly
// covered pixels, a quad's soft edge, rounding.
constexpr double kMargin = 2.0;

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;

  void include(double x, double y) {
    if (!any) {
      x0 = x1 = x;
      y0 = y1 = y;
      any = true;
      return;
    }
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

class Collector {
 public:
  Collector(const camera::Camera2d& camera, std::uint32_t width, std::uint32_t height)
      : camera_(camera), width_(width), height_(height) {}

  // Adds the screen box of `world` corners widened by `margin` pixels;
  // false when it is not finite.
  bool add(const Box& screen, double margin) {
    if (!screen.any) return true;
    if (!std::isfinite(screen.x0) || !std::isfinite(screen.y0) || !std::isfinite(screen.x1) ||
        !std::isfinite(screen.y1) || !std::isfinite(margin)) {
      return false;
    }
    const double x0 = std::clamp(std::floor(screen.x0 - margin), 0.0, double(width_));
    const double y0 = std::clamp(std::floor(screen.y0 - margin), 0.0, double(height_));
    const double x1 = std::clamp(std::ceil(screen.x1 + margin), 0.0, double(width_));
    const double y1 = std::clamp(std::ceil(screen.y1 + margin), 0.0, double(height_));
    if (x1 > x0 && y1 > y0) {
      rects_.push_back({std::uint32_t(x0), std::uint32_t(y0), std::uint32_t(x1 - x0), std::uint32_t(y1 - y0)});
    }
    return true;
  }

  void add_rect(const std::optional<ScissorRect>& r) {
    if (r && r->width > 0 && r->height > 0) rects_.push_back(*r);
  }

  [[nodiscard]] Box to_screen(std::span<const base::Vec2> world) const {
    Box box;
    for (const base::Vec2 p : world) {
      const base::Vec2 s = camera_.scene_to_screen(p);
      box.include(s.x, s.y);
    }
    return box;
  }

  bool quad(const scene_draw::QuadDraw& q) {
    const base::Vec2 x{q.axes[0], q.axes[1]};
    const base::Vec2 y{q.axes[2], q.axes[3]};
    const base::Vec2 t{q.place[0], q.place[1]};
    const float w = q.place[2];
    const float h = q.place[3];
    const base::Vec2 corners[4] = {t, {t.x + x.x * w, t.y + x.y * w}, {t.x + y.x * h, t.y + y.y * h},
                                   {t.x + x.x * w + y.x * h, t.y + x.y * w + y.y * h}};
    // The shader expands nothing past the parallelogram; softness only
    // fades inside it. The margin covers partly covered pixels.
    return add(to_screen(corners), kMargin);
  }

  bool path(const scene_draw::PathDraw& p) {
    Box local;
    const scene_draw::Rect& box = p.local_box;
    local.include(box.min_x, box.min_y);
    local.include(box.max_x, box.max_y);
    if (p.path.shape_size) {
      local.include(0, 0);
      local.include(p.path.shape_size->x, p.path.shape_size->y);
    }
    for (const domain::Subpath& subpath : p.path.subpaths) {
      local.include(subpath.start.x, subpath.start.y);
      for (const domain::Segment& segment : subpath.segments) {
        // Curves stay inside the hull of their points.
        for (const base::Vec2 q : segment.hull_points()) local.include(q.x, q.y);
      }
    }
    const double outset = double(p.path.stroke_outset()) + 1.0;
    const float x0 = float(local.x0 - outset);
    const float y0 = float(local.y0 - outset);
    const float x1 = float(local.x1 + outset);
    const float y1 = float(local.y1 + outset);
    const base::Affine2& m = p.transform;
    const base::Vec2 corners[4] = {m.transform_point({x0, y0}), m.transform_point({x1, y0}),
                                   m.transform_point({x0, y1}), m.transform_point({x1, y1})};
    return add(to_screen(corners), kMargin);
  }

  std::vector<ScissorRect>& rects() { return rects_; }

 private:
  const camera::Camera2d& camera_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::vector<ScissorRect> rects_;
};

// Calls `changed_a` with the index of each item of `a`, and `changed_b`
// with that of each item of `b`, that is not matched in the other list;
// false as soon as a call is. Items are matched in order (`same`): the two
// lists' common start and end, and between them, for an item that differs,
// the nearest equal one a few items on in either list, what lies between
// counting as changed. The matched items keep their order in both lists, so
// a pixel that only matched items draw is drawn alike in both frames.
template <typename T, typename A, typename B, typename Same = std::equal_to<T>>
bool each_changed(const std::vector<T>& a, const std::vector<T>& b, A&& changed_a, B&& changed_b, Same same = {}) {
  constexpr std::size_t kLookAhead = 64;
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && same(a[head], b[head])) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && same(a[a.size() - 1 - tail], b[b.size() - 1 - tail])) {
    ++tail;
  }
  const std::size_t a_end = a.size() - tail;
  const std::size_t b_end = b.size() - tail;
  std::size_t i = head;
  std::size_t j = head;
  while (i < a_end && j < b_end) {
    if (same(a[i], b[j])) {
      ++i;
      ++j;
      continue;
    }
    std::size_t in_a = i + 1;
    while (in_a < std::min(a_end, i + kLookAhead) && !same(a[in_a], b[j])) ++in_a;
    std::size_t in_b = j + 1;
    while (in_b < std::min(b_end, j + kLookAhead) && !same(a[i], b[in_b])) ++in_b;
    const bool found_a = in_a < std::min(a_end, i + kLookAhead);
    const bool found_b = in_b < std::min(b_end, j + kLookAhead);
    if (found_a && (!found_b || in_a - i <= in_b - j)) {
      for (; i < in_a; ++i) {
        if (!changed_a(i)) return false;
      }
    } else if (found_b) {
      for (; j < in_b; ++j) {
        if (!changed_b(j)) return false;
      }
    } else {
      if (!changed_a(i++) || !changed_b(j++)) return false;
    }
  }
  for (; i < a_end; ++i) {
    if (!changed_a(i)) return false;
  }
  for (; j < b_end; ++j) {
    if (!changed_b(j)) return false;
  }
  return true;
}

// Texts whose layout requests are equal, also when each frame makes its own.
bool same_text(const scene_draw::TextDraw& a, const scene_draw::TextDraw& b) {
  if (a.layout != b.layout && (!a.layout || !b.layout || !(*a.layout == *b.layout))) return false;
  return a.span_colors == b.span_colors && a.max_height == b.max_height && a.position == b.position &&
         a.rotation == b.rotation && a.vertical_align == b.vertical_align;
}

bool same_camera(const camera::Camera2d& a, const camera::Camera2d& b) {
  return a.center.x == b.center.x && a.center.y == b.center.y && a.viewport.x == b.viewport.x &&
         a.viewport.y == b.viewport.y && a.zoom == b.zoom;
}

bool same_scissor(const std::optional<ScissorRect>& a, const std::optional<ScissorRect>& b) {
  if (!a || !b) return !a && !b;
  return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

bool same_list(const RecordedListState& a, const RecordedListState& b) {
  return same_object(a.processed, b.processed) && a.digest == b.digest && a.layer == b.layer &&
         same_camera(a.camera, b.camera) && same_scissor(a.scissor, b.scissor);
}

// The clip of every recorded list that differs between the two frames, at
// its old place and its new (a list only one frame has counts as changed).
void add_changed_lists(std::span<const RecordedListState> before, std::span<const RecordedListState> now,
                       std::vector<ScissorRect>& out) {
  const std::size_t lists = std::max(before.size(), now.size());
  for (std::size_t j = 0; j < lists; ++j) {
    const RecordedListState* a = j < before.size() ? &before[j] : nullptr;
    const RecordedListState* b = j < now.size() ? &now[j] : nullptr;
    if (a != nullptr && b != nullptr && same_list(*a, *b)) continue;
    for (const RecordedListState* s : {a, b}) {
      if (s != nullptr && s->scissor && s->scissor->width > 0 && s->scissor->height > 0) out.push_back(*s->scissor);
    }
  }
}

}  // namespace frame_damage_detail

namespace {

// The rectangles of `overlay_damage`, not yet merged.
std::optional<std::vector<ScissorRect>> changed_overlay_rects(
    const selection::OverlayStack& before, std::span<const RecordedListState> before_lists,
    std::span<const std::optional<ScissorRect>> before_texts, const selection::OverlayStack& now,
    std::span<const RecordedListState> now_lists, std::span<const std::optional<ScissorRect>> now_texts,
    const camera::Camera2d& camera, std::uint32_t width, std::uint32_t height) {
  using namespace frame_damage_detail;
  Collector out(camera, width, height);
  std::size_t before_text = 0;
  std::size_t now_text = 0;
  for (std::size_t i = 0; i < now.layers.size(); ++i) {
    const selection::Overlay& a = before.layers[i];
    const selection::Overlay& b = now.layers[i];
    if (!each_changed(
            a.quads, b.quads, [&](std::size_t k) { return out.quad(a.quads[k]); },
            [&](std::size_t k) { return out.quad(b.quads[k]); })) {
      return std::nullopt;
    }
    if (!each_changed(
            a.paths, b.paths, [&](std::size_t k) { return out.path(a.paths[k]); },
            [&](std::size_t k) { return out.path(b.paths[k]); })) {
      return std::nullopt;
    }
    // Shaped text is not bounded here: texts count by the glyphs they were
    // drawn with.
    const auto glyphs = [&](std::span<const std::optional<ScissorRect>> bounds, std::size_t at) {
      if (at >= bounds.size() || !bounds[at]) return false;
      out.add_rect(*bounds[at]);
      return true;
    };
    if (!each_changed(
            a.texts, b.texts, [&](std::size_t k) { return glyphs(before_texts, before_text + k); },
            [&](std::size_t k) { return glyphs(now_texts, now_text + k); }, same_text)) {
      return std::nullopt;
    }
    before_text += a.texts.size();
    now_text += b.texts.size();
  }
  add_changed_lists(before_lists, now_lists, out.rects());
  return std::move(out.rects());
}

}  // namespace

std::optional<std::vector<ScissorRect>> overlay_damage(
    const selection::OverlayStack& before, std::span<const RecordedListState> before_lists,
    std::span<const std::optional<ScissorRect>> before_texts, const selection::OverlayStack& now,
    std::span<const RecordedListState> now_lists, std::span<const std::optional<ScissorRect>> now_texts,
    const camera::Camera2d& camera, std::uint32_t width, std::uint32_t height) {
  std::optional<std::vector<ScissorRect>> rects = changed_overlay_rects(before, before_lists, before_texts, now, now_lists,
                                                                         now_texts, camera, width, height);
  if (rects) merge_overlapping(*rects);
  return rects;
}

std::optional<std::vector<ScissorRect>> overlay_pixels(const selection::OverlayStack& stack,
                                                       std::span<const RecordedListState> lists,
                                                       std::span<const std::optional<ScissorRect>> texts,
                                                       const camera::Camera2d& camera, std::uint32_t width,
                                                       std::uint32_t height) {
  static const selection::OverlayStack none;
  return changed_overlay_rects(none, {}, {}, stack, lists, texts, camera, width, height);
}

std::vector<ScissorRect> restored_damage(std::span<const ScissorRect> damage, std::span<const ScissorRect> fresh) {
  std::vector<ScissorRect> out;
  for (const ScissorRect& d : damage) {
    const std::vector<ScissorRect> left = uncovered(d, fresh);
    out.insert(out.end(), left.begin(), left.end());
  }
  return out;
}

std::vector<ScissorRect> fresh_under_overlays(std::span<const ScissorRect> fresh,
                                              const std::optional<std::vector<ScissorRect>>& overlays) {
  std::vector<ScissorRect> out;
  if (!overlays) {
    for (const ScissorRect& f : fresh) {
      if (f.width > 0 && f.height > 0) out.push_back(f);
    }
    return out;
  }
  // What the overlays cover that meets one another, merged into its
  // bounds; where those bounds hold much more than is covered (the inside
  // of an outline), the covered rectangles themselves, each adding only
  // what the ones before it left. The thickest come first, so that a thin
  // edge is cut short by the handle at its end rather than cutting the
  // handle in pieces.
  for (const ScissorRect& f : fresh) {
    std::vector<ScissorRect> covered;
    for (const ScissorRect& o : *overlays) {
      if (const std::optional<ScissorRect> in = intersect(f, o)) covered.push_back(*in);
    }
    std::vector<ScissorRect> groups = covered;
    merge_overlapping(groups);
    for (const ScissorRect& g : groups) {
      std::vector<ScissorRect> members;
      for (const ScissorRect& c : covered) {
        if (intersect(g, c)) members.push_back(c);
      }
      if (std::uint64_t{g.width} * g.height <= 2 * area_of(members)) {
        out.push_back(g);
        continue;
      }
      std::ranges::stable_sort(members, std::ranges::greater{},
                               [](const ScissorRect& r) { return std::min(r.width, r.height); });
      std::vector<ScissorRect> pieces;
      for (const ScissorRect& m : members) {
        const std::vector<ScissorRect> left = uncovered(m, pieces);
        pieces.insert(pieces.end(), left.begin(), left.end());
      }
      out.insert(out.end(), pieces.begin(), pieces.end());
    }
  }
  return out;
}

bool same_list_state(const RecordedListState& a, const RecordedListState& b) {
  return frame_damage_detail::same_list(a, b);
}

namespace {

// The whole pixels inside `scissor` whose every sample `q` paints opaquely:
// a solid, opaque, filled quad along the target's axes, taken in by its
// rounded corners and soft edge. None for any other quad or an empty
// rectangle.
std::optional<ScissorRect> opaque_pixels(const scene_draw::QuadDraw& q, const camera::Camera2d& camera,
                                         const ScissorRect& scissor) {
  const std::optional<double> inset = scene_draw::opaque_inset(q, camera.zoom);
  if (!inset) return std::nullopt;
  const base::Vec2 a = camera.scene_to_screen({q.place[0], q.place[1]});
  const base::Vec2 b = camera.scene_to_screen({q.place[0] + q.axes[0] * q.place[2], q.place[1] + q.axes[3] * q.place[3]});
  const double x0 = std::ceil(double(std::min(a.x, b.x)) + *inset);
  const double y0 = std::ceil(double(std::min(a.y, b.y)) + *inset);
  const double x1 = std::floor(double(std::max(a.x, b.x)) - *inset);
  const double y1 = std::floor(double(std::max(a.y, b.y)) - *inset);
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return std::nullopt;
  const double sx0 = std::max(x0, double(scissor.x));
  const double sy0 = std::max(y0, double(scissor.y));
  const double sx1 = std::min(x1, double(scissor.x) + scissor.width);
  const double sy1 = std::min(y1, double(scissor.y) + scissor.height);
  if (!(sx1 > sx0) || !(sy1 > sy0) || sx0 < 0 || sy0 < 0) return std::nullopt;
  return ScissorRect{std::uint32_t(sx0), std::uint32_t(sy0), std::uint32_t(sx1 - sx0), std::uint32_t(sy1 - sy0)};
}

}  // namespace

std::optional<ScissorRect> opaque_cover(const scene_draw::DrawList& list, const camera::Camera2d& camera,
                                        const std::optional<ScissorRect>& scissor) {
  if (!scissor || list.ops.empty()) return std::nullopt;
  const scene_draw::DrawOp& first = list.ops.front();
  if (first.kind != scene_draw::DrawOp::Quads || first.b <= first.a || first.a >= list.quads.size()) {
    return std::nullopt;
  }
  return opaque_pixels(list.quads[first.a], camera, *scissor);
}

std::vector<ScissorRect> opaque_quads(const scene_draw::DrawList& list, const camera::Camera2d& camera,
                                      const ScissorRect& within) {
  std::vector<ScissorRect> out;
  std::size_t clips = 0;
  for (const scene_draw::DrawOp& op : list.ops) {
    if (op.kind == scene_draw::DrawOp::PushClip) clips += 1;
    if (op.kind == scene_draw::DrawOp::PopClip && clips > 0) clips -= 1;
    if (op.kind != scene_draw::DrawOp::Quads || clips > 0) continue;
    for (std::uint64_t i = op.a; i < op.b && i < list.quads.size(); ++i) {
      if (const std::optional<ScissorRect> cover = opaque_pixels(list.quads[i], camera, within)) out.push_back(*cover);
    }
  }
  return out;
}

std::optional<std::vector<ScissorRect>> covered_damage(
    std::span<const ScissorRect> canvas, std::size_t cover_layer, const selection::OverlayStack& before,
    std::span<const RecordedListState> before_lists, std::span<const std::optional<ScissorRect>> before_texts,
    const camera::Camera2d& before_camera, const selection::OverlayStack& now,
    std::span<const RecordedListState> now_lists, std::span<const std::optional<ScissorRect>> now_texts,
    const camera::Camera2d& now_camera, std::uint32_t width, std::uint32_t height) {
  using namespace frame_damage_detail;
  std::vector<ScissorRect> out(canvas.begin(), canvas.end());
  // Everything one frame's layers above the covers draw, with its camera.
  const auto above = [&](const selection::OverlayStack& stack, std::span<const std::optional<ScissorRect>> texts,
                         const camera::Camera2d& camera) {
    Collector items(camera, width, height);
    std::size_t text = 0;
    for (std::size_t i = 0; i < stack.layers.size(); ++i) {
      const selection::Overlay& layer = stack.layers[i];
      if (i > cover_layer) {
        for (const scene_draw::QuadDraw& q : layer.quads) {
          if (!items.quad(q)) return false;
        }
        for (const scene_draw::PathDraw& p : layer.paths) {
          if (!items.path(p)) return false;
        }
        for (std::size_t k = 0; k < layer.texts.size(); ++k) {
          if (text + k >= texts.size() || !texts[text + k]) return false;
          items.add_rect(*texts[text + k]);
        }
      }
      text += layer.texts.size();
    }
    out.insert(out.end(), items.rects().begin(), items.rects().end());
    return true;
  };
  if (!above(before, before_texts, before_camera) || !above(now, now_texts, now_camera)) return std::nullopt;
  add_changed_lists(before_lists, now_lists, out);
  merge_overlapping(out);
  return out;
}

std::optional<std::vector<ScissorRect>> TargetHistory::begin_frame(std::optional<std::vector<ScissorRect>> change,
                                                                  const gpu::Texture& target, std::uint32_t width,
                                                                  std::uint32_t height) {
  frame_ += 1;
  width_ = width;
  height_ = height;
  changes_.push_back({frame_, std::move(change)});
  while (changes_.size() > kFrames) changes_.pop_front();
  if (!target) return std::nullopt;
  const auto held = std::ranges::find_if(held_, [&](const Held& h) {
    return !h.texture.owner_before(target.shared_) && !target.shared_.owner_before(h.texture) && !h.texture.expired();
  });
  if (held == held_.end() || held->version != target.content_version() || held->width != width ||
      held->height != height || target.size().width != width || target.size().height != height ||
      held->frame + changes_.size() < frame_) {
    return std::nullopt;
  }
  std::vector<ScissorRect> out;
  for (const Change& c : changes_) {
    if (c.frame <= held->frame) continue;
    if (!c.rects) return std::nullopt;
    out.insert(out.end(), c.rects->begin(), c.rects->end());
  }
  merge_overlapping(out);
  if (out.size() > kMostPieces) out = {bounds_of(out)};
  return out;
}

void TargetHistory::resolved(const gpu::Texture& target) {
  if (!target) return;
  std::erase_if(held_, [&](const Held& h) {
    return h.texture.expired() ||
           (!h.texture.owner_before(target.shared_) && !target.shared_.owner_before(h.texture));
  });
  if (held_.size() >= kTargets) held_.erase(held_.begin());
  held_.push_back({target.shared_, target.content_version(), frame_, width_, height_});
}

std::optional<ScissorRect> intersect(const ScissorRect& a, const ScissorRect& b) {
  const std::uint64_t x0 = std::max(a.x, b.x);
  const std::uint64_t y0 = std::max(a.y, b.y);
  const std::uint64_t x1 = std::min(std::uint64_t{a.x} + a.width, std::uint64_t{b.x} + b.width);
  const std::uint64_t y1 = std::min(std::uint64_t{a.y} + a.height, std::uint64_t{b.y} + b.height);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return ScissorRect{std::uint32_t(x0), std::uint32_t(y0), std::uint32_t(x1 - x0), std::uint32_t(y1 - y0)};
}

bool covered(const ScissorRect& rect, std::span<const ScissorRect> covers) { return uncovered(rect, covers).empty(); }

std::vector<ScissorRect> uncovered(const ScissorRect& rect, std::span<const ScissorRect> covers) {
  // Swept from the top down in bands between the covers' top and bottom
  // edges: each band's gaps between the covers it crosses, a gap taken
  // into the rectangle of the band above when it spans the same columns.
  // Every cover is met once on the way in and once on the way out, so a
  // rectangle cut by hundreds of thin covers costs what those covers do.
  std::vector<ScissorRect> left;
  if (rect.width == 0 || rect.height == 0) return left;
  std::vector<ScissorRect> cuts;
  for (const ScissorRect& c : covers) {
    if (const std::optional<ScissorRect> in = intersect(rect, c)) cuts.push_back(*in);
  }
  if (cuts.empty()) {
    left.push_back(rect);
    return left;
  }
  std::ranges::sort(cuts, {}, &ScissorRect::y);
  std::vector<std::uint32_t> edges{rect.y, rect.y + rect.height};
  for (const ScissorRect& c : cuts) {
    edges.push_back(c.y);
    edges.push_back(c.y + c.height);
  }
  std::ranges::sort(edges);
  edges.erase(std::ranges::unique(edges).begin(), edges.end());
  const std::uint32_t right = rect.x + rect.width;
  // The covers crossing the band, from the left, and the gaps of the band
  // above, each the index of its rectangle in `left`.
  std::vector<ScissorRect> crossing;
  std::vector<std::size_t> open;
  std::vector<std::size_t> now;
  std::size_t next = 0;
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    const std::uint32_t top = edges[e];
    const std::uint32_t bottom = edges[e + 1];
    std::erase_if(crossing, [&](const ScissorRect& c) { return c.y + c.height <= top; });
    for (; next < cuts.size() && cuts[next].y <= top; ++next) {
      crossing.insert(std::ranges::upper_bound(crossing, cuts[next].x, {}, &ScissorRect::x), cuts[next]);
    }
    now.clear();
    std::size_t above = 0;
    const auto gap = [&](std::uint32_t x0, std::uint32_t x1) {
      while (above < open.size() && left[open[above]].x < x0) ++above;
      if (above < open.size() && left[open[above]].x == x0 && left[open[above]].x + left[open[above]].width == x1) {
        left[open[above]].height += bottom - top;
        now.push_back(open[above]);
        return;
      }
      now.push_back(left.size());
      left.push_back({x0, top, x1 - x0, bottom - top});
    };
    std::uint32_t x = rect.x;
    for (const ScissorRect& c : crossing) {
      if (c.x > x) gap(x, c.x);
      x = std::max(x, c.x + c.width);
    }
    if (x < right) gap(x, right);
    std::swap(open, now);
  }
  return left;
}

std::vector<ScissorRect> left_by_shift(std::uint32_t width, std::uint32_t height, std::int32_t dx, std::int32_t dy,
                                       std::span<const ScissorRect> hidden) {
  const ScissorRect image{0, 0, width, height};
  // `r` moved by the shift, cut to the image; none when nothing of it stays.
  const auto moved = [&](const ScissorRect& r) -> std::optional<ScissorRect> {
    const std::int64_t x0 = std::clamp<std::int64_t>(std::int64_t{r.x} + dx, 0, width);
    const std::int64_t y0 = std::clamp<std::int64_t>(std::int64_t{r.y} + dy, 0, height);
    const std::int64_t x1 = std::clamp<std::int64_t>(std::int64_t{r.x} + r.width + dx, 0, width);
    const std::int64_t y1 = std::clamp<std::int64_t>(std::int64_t{r.y} + r.height + dy, 0, height);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return ScissorRect{std::uint32_t(x0), std::uint32_t(y0), std::uint32_t(x1 - x0), std::uint32_t(y1 - y0)};
  };
  std::vector<ScissorRect> sources;
  if (const std::optional<ScissorRect> kept = moved(image)) sources.push_back(*kept);
  std::vector<ScissorRect> out = uncovered(image, sources);
  for (const ScissorRect& h : hidden) {
    if (const std::optional<ScissorRect> m = moved(h)) out.push_back(*m);
  }
  merge_overlapping(out);
  return out;
}

namespace {

// Merges the rectangles of `rects` that `meet` into their bounds until no
// two meet, dropping empty ones. Each rectangle in turn grows by every kept
// one it meets, in the place of the first, until it meets none: the kept
// ones never meet each other, so a rectangle is compared only with what is
// kept, never the whole list again after each merge.
template <typename Meet>
void merge_meeting(std::vector<ScissorRect>& rects, Meet meet) {
  std::erase_if(rects, [](const ScissorRect& r) { return r.width == 0 || r.height == 0; });
  std::vector<ScissorRect> kept;
  kept.reserve(rects.size());
  for (ScissorRect r : rects) {
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < kept.size();) {
      if ((at && i == *at) || !meet(kept[i], r)) {
        ++i;
        continue;
      }
      r = bounds_of(std::span<const ScissorRect>(std::array{kept[i], r}));
      if (!at) {
        at = i;
      } else {
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < *at) *at -= 1;
      }
      kept[*at] = r;
      // Grown, it may meet one it was compared with already.
      i = 0;
    }
    if (!at) kept.push_back(r);
  }
  rects = std::move(kept);
}

}  // namespace

void merge_overlapping(std::vector<ScissorRect>& out) {
  merge_meeting(out, [](const ScissorRect& a, const ScissorRect& b) { return intersect(a, b).has_value(); });
}

void merge_touching(std::vector<ScissorRect>& out) {
  // Two rectangles touch when one grown by a pixel on every side meets the
  // other.
  merge_meeting(out, [](const ScissorRect& a, const ScissorRect& b) {
    const std::uint64_t ax0 = a.x, ay0 = a.y, ax1 = std::uint64_t{a.x} + a.width, ay1 = std::uint64_t{a.y} + a.height;
    const std::uint64_t bx0 = b.x, by0 = b.y, bx1 = std::uint64_t{b.x} + b.width, by1 = std::uint64_t{b.y} + b.height;
    return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
  });
}

ScissorRect bounds_of(std::span<const ScissorRect> rects) {
  if (rects.empty()) return {};
  std::uint32_t x0 = rects[0].x;
  std::uint32_t y0 = rects[0].y;
  std::uint32_t x1 = rects[0].x + rects[0].width;
  std::uint32_t y1 = rects[0].y + rects[0].height;
  for (const ScissorRect& r : rects) {
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.width);
    y1 = std::max(y1, r.y + r.height);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

std::uint64_t area_of(std::span<const ScissorRect> rects) {
  std::uint64_t area = 0;
  for (const ScissorRect& r : rects) area += std::uint64_t{r.width} * r.height;
  return area;
}

}  // namespace florn::renderer
