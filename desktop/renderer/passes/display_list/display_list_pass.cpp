#include "renderer/passes/display_list/display_list_pass.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace florn::renderer {

namespace {

using scene_draw::DrawOp;

constexpr std::uint32_t kMaxClipDepth = 255;

// The glyph range of runs [a, b); none when a run lies outside the table.
std::optional<std::pair<std::uint64_t, std::uint64_t>> glyph_range(const ListTables& t, std::uint64_t a,
                                                                   std::uint64_t b) {
  if (b == 0 || a >= t.text_runs.size() || b - 1 >= t.text_runs.size()) return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>{t.text_runs[a][0], t.text_runs[b - 1][1]};
}

// The draw-record range of paths [a, b); none when a path lies outside the
// table or the range runs past the records.
std::optional<std::pair<std::uint64_t, std::uint64_t>> record_range(const ListTables& t, std::uint64_t a,
                                                                    std::uint64_t b) {
  if (b == 0 || a >= t.path_records.size() || b - 1 >= t.path_records.size()) return std::nullopt;
  const std::uint64_t first = t.path_records[a][0];
  const std::uint64_t end = t.path_records[b - 1][1];
  if (end > t.record_index_counts.size()) return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>{first, end};
}

bool draws_anything(const DrawOp& op, const ListTables& t) {
  switch (op.kind) {
    case DrawOp::Quads:
    case DrawOp::Images:
    case DrawOp::Instances: return op.a < op.b;
    case DrawOp::Texts: {
      const auto range = glyph_range(t, op.a, op.b);
      return range && range->first < range->second;
    }
    case DrawOp::Paths: {
      const auto range = record_range(t, op.a, op.b);
      if (!range || range->first >= range->second) return false;
      for (std::uint64_t r = range->first; r < range->second; ++r) {
        if (t.record_index_counts[r] > 0) return true;
      }
      return false;
    }
    case DrawOp::Layer:
    case DrawOp::LayerComposite:
    case DrawOp::Shadowed: return true;
    case DrawOp::PushClip:
    case DrawOp::PopClip: return false;
  }
  std::unreachable();
}

// The scene corners of the rectangle a quad or image rasterises: its box
// through its axes.
template <typename F>
void each_box_corner(const std::array<float, 4>& axes, const std::array<float, 4>& place, F&& point) {
  for (int k = 0; k < 4; ++k) {
    const double lx = (k & 1) != 0 ? double{place[2]} : 0.0;
    const double ly = (k & 2) != 0 ? double{place[3]} : 0.0;
    point(double{axes[0]} * lx + double{axes[2]} * ly + place[0], double{axes[1]} * lx + double{axes[3]} * ly + place[1]);
  }
}

// The corners of a glyph's tile with the guard its quad is drawn with, in
// the view's pixels, taken back into the scene.
template <typename F>
void each_glyph_corner(const text::GlyphInstance& glyph, const camera::Camera2d& view, F&& point) {
  constexpr double kGuard = 1.0;
  const double zoom = view.zoom;
  for (int k = 0; k < 4; ++k) {
    const double ax = double{glyph.placement[2]} - kGuard + ((k & 1) != 0 ? double{glyph.shape[0]} + 2.0 * kGuard : 0.0);
    const double ay = double{glyph.placement[3]} - kGuard + ((k & 2) != 0 ? double{glyph.shape[1]} + 2.0 * kGuard : 0.0);
    const double sx = glyph.placement[0] + ax * glyph.shape[2] - ay * glyph.shape[3];
    const double sy = glyph.placement[1] + ax * glyph.shape[3] + ay * glyph.shape[2];
    point((sx - double{view.viewport.x} * 0.5) / zoom + view.center.x,
          (sy - double{view.viewport.y} * 0.5) / zoom + view.center.y);
  }
}

// A clip's rounded rectangle seen from its own frame, and how far inside
// it (in its units) a drawn point must lie for every sample of every pixel
// near it to pass the clip's stencil: the clip's coverage is 1 within half
// its edge falloff of the edge, and a pixel's samples lie within a pixel
// of its centre.
class ClipInterior {
 public:
  static std::optional<ClipInterior> of(const scene_draw::QuadDraw& clip, const camera::Camera2d& view) {
    const double xa = clip.axes[0];
    const double xb = clip.axes[1];
    const double ya = clip.axes[2];
    const double yb = clip.axes[3];
    const double det = xa * yb - ya * xb;
    const double zoom = view.zoom;
    if (!std::isfinite(det) || !(std::abs(det) > 1e-12) || !std::isfinite(zoom) || !(zoom > 0.0)) return std::nullopt;
    for (const float r : clip.radius) {
      if (!std::isfinite(r) || r < 0.0F) return std::nullopt;
    }
    // The least stretch of the axes: one pixel is at most 1 / (least × zoom)
    // units of the clip in any direction.
    const double frobenius = xa * xa + xb * xb + ya * ya + yb * yb;
    const double least =
        std::sqrt(std::max(0.5 * (frobenius - std::sqrt(std::max(frobenius * frobenius - 4.0 * det * det, 0.0))), 0.0));
    if (!(least > 0.0)) return std::nullopt;
    const double softness = clip.softness;
    const double ppu = std::max(std::hypot(xa, xb) * zoom, 0.0001);
    const double falloff = std::max(softness * ppu, 1.0);
    ClipInterior in;
    in.inverse_ = {yb / det, -ya / det, -xb / det, xa / det};
    in.origin_ = {clip.place[0], clip.place[1]};
    in.half_ = {double{clip.place[2]} * 0.5, double{clip.place[3]} * 0.5};
    in.shape_half_ = {std::max(in.half_[0] - softness * 0.5, 0.0), std::max(in.half_[1] - softness * 0.5, 0.0)};
    in.radii_ = clip.radius;
    in.margin_ = falloff * 0.5 / ppu + 1.5 / (least * zoom);
    if (!std::isfinite(in.margin_) || !std::isfinite(in.half_[0]) || !std::isfinite(in.half_[1])) return std::nullopt;
    return in;
  }

  // Whether scene point (x, y) lies inside by the margin.
  [[nodiscard]] bool holds(double x, double y) const {
    const double dx = x - origin_[0];
    const double dy = y - origin_[1];
    const double px = inverse_[0] * dx + inverse_[1] * dy - half_[0];
    const double py = inverse_[2] * dx + inverse_[3] * dy - half_[1];
    // The rounded box's distance, as the clip's shader measures it.
    double r = py <= 0.0 ? (px <= 0.0 ? radii_[0] : radii_[1]) : (px <= 0.0 ? radii_[3] : radii_[2]);
    r = std::min(r, std::min(shape_half_[0], shape_half_[1]));
    const double qx = std::abs(px) - (shape_half_[0] - r);
    const double qy = std::abs(py) - (shape_half_[1] - r);
    const double d = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
    return d <= -margin_;
  }

 private:
  std::array<double, 4> inverse_{};
  std::array<double, 2> origin_{};
  std::array<double, 2> half_{};
  std::array<double, 2> shape_half_{};
  std::array<float, 4> radii_{};
  double margin_ = 0.0;
};

// The open clips of a scope while their interiors are checked.
class OpenClips {
 public:
  OpenClips(const scene_draw::DrawList& list, const ListTables& tables, const camera::Camera2d& view)
      : list_(list), tables_(tables), view_(view) {}

  [[nodiscard]] bool empty() const { return open_.empty(); }

  void push(std::uint64_t clip) {
    const bool masked = list_.clip_masks.contains(clip);
    const scene_draw::QuadDraw* shape = clip < list_.clips.size() ? &list_.clips[clip] : nullptr;
    // The clip's own shape is what it writes into the stencil inside the
    // clips around it.
    if (shape == nullptr || masked) {
      escape();
    } else {
      quad_corners(shape->axes, shape->place);
    }
    std::optional<ClipInterior> interior;
    if (shape != nullptr && !masked) interior = ClipInterior::of(*shape, view_);
    open_.push_back({clip, interior, interior.has_value()});
  }

  // The innermost clip when it is `clip` and its scope stayed inside it.
  [[nodiscard]] bool pop(std::uint64_t clip) {
    if (open_.empty()) return false;
    const Open closed = std::move(open_.back());
    open_.pop_back();
    return closed.clip == clip && closed.inside;
  }

  // Checks what `op` draws against every open clip.
  void draw(const DrawOp& op) {
    switch (op.kind) {
      case DrawOp::Quads:
        if (op.b > list_.quads.size()) return escape();
        for (std::uint64_t i = op.a; i < op.b; ++i) quad_corners(list_.quads[i].axes, list_.quads[i].place);
        return;
      case DrawOp::Images:
        if (op.b > list_.images.size()) return escape();
        for (std::uint64_t i = op.a; i < op.b; ++i) {
          const scene_draw::ImageDraw& image = list_.images[i];
          const base::Affine2& t = image.transform;
          quad_corners({t.a, t.b, t.c, t.d}, {t.e, t.f, image.size.x, image.size.y});
        }
        return;
      case DrawOp::Texts: {
        const auto range = glyph_range(tables_, op.a, op.b);
        if (!range || range->second > tables_.glyphs.size()) return escape();
        for (std::uint64_t g = range->first; g < range->second; ++g) glyph_corners(tables_.glyphs[g]);
        return;
      }
      case DrawOp::Paths:
      case DrawOp::Instances:
      case DrawOp::Layer:
      case DrawOp::LayerComposite:
      case DrawOp::Shadowed:
      case DrawOp::PushClip:
      case DrawOp::PopClip: return escape();
    }
    std::unreachable();
  }

 private:
  struct Open {
    std::uint64_t clip = 0;
    std::optional<ClipInterior> interior;
    bool inside = false;
  };

  // Something the open clips cannot be shown to hold.
  void escape() {
    for (Open& o : open_) o.inside = false;
  }

  void point(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return escape();
    for (Open& o : open_) {
      if (o.inside && !o.interior->holds(x, y)) o.inside = false;
    }
  }

  // The rectangle a quad or image rasterises. Every interior is convex, so
  // holding the corners holds the rectangle.
  void quad_corners(const std::array<float, 4>& axes, const std::array<float, 4>& place) {
    each_box_corner(axes, place, [this](double x, double y) { point(x, y); });
  }

  void glyph_corners(const text::GlyphInstance& glyph) {
    each_glyph_corner(glyph, view_, [this](double x, double y) { point(x, y); });
  }

  const scene_draw::DrawList& list_;
  const ListTables& tables_;
  const camera::Camera2d& view_;
  std::vector<Open> open_;
};

bool batchable(DrawOp::Kind kind) {
  return kind == DrawOp::Quads || kind == DrawOp::Texts || kind == DrawOp::Paths || kind == DrawOp::Layer;
}

struct Batch {
  DrawOp::Kind kind = DrawOp::Quads;
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  std::uint8_t blend_mode = 0;
  std::uint32_t reference = 0;
};

// A box of the scene.
struct SceneBox {
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  double y1 = -std::numeric_limits<double>::infinity();

  void include(double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  void unite(const SceneBox& o) {
    include(o.x0, o.y0);
    include(o.x1, o.y1);
  }
  [[nodiscard]] bool finite() const {
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  }
  [[nodiscard]] bool meets(const SceneBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  void grow(double margin) {
    x0 -= margin;
    y0 -= margin;
    x1 += margin;
    y1 += margin;
  }
};

// The scene box of the rectangle a quad or image rasterises.
SceneBox box_of(const std::array<float, 4>& axes, const std::array<float, 4>& place) {
  SceneBox box;
  each_box_corner(axes, place, [&box](double x, double y) { box.include(x, y); });
  return box;
}

// Where a step may paint, in the scene: a box for each of its quads,
// images, text runs (their glyphs) or its shadow (the whole reach of the
// blur, spread and offset), widened by two of the view's pixels (partly
// covered pixels, rounding), and their bounds.
struct StepReach {
  std::vector<SceneBox> items;
  SceneBox bounds;

  void add(const SceneBox& item) {
    items.push_back(item);
    bounds.unite(item);
  }
  void take(const StepReach& other) {
    items.insert(items.end(), other.items.begin(), other.items.end());
    bounds.unite(other.bounds);
  }
  // Whether a box of one meets a box of the other; taken to, too, once
  // `budget` box tests are spent, so that a long list of scattered items is
  // not compared pair by pair.
  [[nodiscard]] bool meets(const StepReach& other, std::size_t& budget) const {
    if (!bounds.meets(other.bounds)) return false;
    const StepReach& few = items.size() <= other.items.size() ? *this : other;
    const StepReach& many = &few == this ? other : *this;
    for (const SceneBox& a : few.items) {
      if (!a.meets(many.bounds)) continue;
      if (budget < many.items.size()) return true;
      budget -= many.items.size();
      for (const SceneBox& b : many.items) {
        if (a.meets(b)) return true;
      }
    }
    return false;
  }
};

// None for the kinds bounded nowhere here (clips, paths, layers,
// instances) and for anything not finite.
std::optional<StepReach> step_reach(const PassStep& step, const scene_draw::DrawList& list, const ListTables& tables,
                                    const camera::Camera2d& view) {
  if (!std::isfinite(view.zoom) || !(view.zoom > 0.0F)) return std::nullopt;
  const double pixels = 2.0 / view.zoom;
  StepReach reach;
  bool finite = true;
  const auto add = [&](SceneBox box, double margin) {
    finite = finite && box.finite() && std::isfinite(margin);
    box.grow(margin);
    reach.add(box);
  };
  switch (step.kind) {
    case PassStep::Kind::Quads:
      if (step.end > list.quads.size()) return std::nullopt;
      for (std::uint64_t i = step.first; i < step.end; ++i) {
        add(box_of(list.quads[i].axes, list.quads[i].place), pixels);
      }
      break;
    case PassStep::Kind::Images:
      // An image not uploaded yet draws its placeholder in the same box.
      if (step.end > list.images.size()) return std::nullopt;
      for (std::uint64_t i = step.first; i < step.end; ++i) {
        const scene_draw::ImageDraw& image = list.images[i];
        const base::Affine2& t = image.transform;
        add(box_of({t.a, t.b, t.c, t.d}, {t.e, t.f, image.size.x, image.size.y}), pixels);
      }
      break;
    case PassStep::Kind::Texts:
      if (step.end > tables.text_runs.size()) return std::nullopt;
      for (std::uint64_t run = step.first; run < step.end; ++run) {
        const auto [first, end] = tables.text_runs[run];
        if (end > tables.glyphs.size()) return std::nullopt;
        if (first >= end) continue;
        SceneBox box;
        for (std::uint64_t g = first; g < end; ++g) {
          each_glyph_corner(tables.glyphs[g], view, [&box](double x, double y) { box.include(x, y); });
        }
        add(box, pixels);
      }
      break;
    case PassStep::Kind::Shadow: {
      if (step.end != step.first + 1 || step.first >= list.shadows.size()) return std::nullopt;
      const scene_draw::ShadowDraw& shadow = list.shadows[step.first];
      const base::Affine2& t = shadow.transform;
      const double scale = std::max(std::hypot(double{t.a}, double{t.b}), std::hypot(double{t.c}, double{t.d}));
      // The mask reaches three blur radii and the spread past the content,
      // and its texels' snapping adds a few pixels more; counted twice over.
      double outset = 0.0;
      for (const scene_draw::EffectRecord& e : shadow.shadows) {
        const double offset = std::hypot(double{e.offset_x}, double{e.offset_y});
        outset = std::max(outset, (offset + 6.0 * std::abs(double{e.blur}) + 2.0 * std::abs(double{e.spread})) * scale);
      }
      SceneBox box;
      box.include(shadow.rect.min_x, shadow.rect.min_y);
      box.include(shadow.rect.max_x, shadow.rect.max_y);
      add(box, outset + 4.0 * pixels);
      break;
    }
    default: return std::nullopt;
  }
  if (!finite) return std::nullopt;
  return reach;
}

// The steps, each drawn as part of the last earlier step it continues (of
// its kind, stencil reference and blend, its range starting where that
// one's ends) when no step between them may paint where it does: where no
// other step paints, the order of the draws cannot show, and a pass of
// fewer steps binds pipelines less often. A step without bounds stays in
// place, and nothing is drawn earlier than it.
std::vector<PassStep> gather_steps(const std::vector<PassStep>& steps, const scene_draw::DrawList& list,
                                   const ListTables& tables, const camera::Camera2d& view) {
  // How many steps back a step looks for the one it continues, and how
  // many of their items' boxes it may test against its own.
  constexpr std::size_t kLookBack = 32;
  constexpr std::size_t kBoxTests = 2048;
  std::vector<PassStep> out;
  std::vector<std::optional<StepReach>> reach;
  out.reserve(steps.size());
  reach.reserve(steps.size());
  for (const PassStep& step : steps) {
    std::optional<StepReach> box = step_reach(step, list, tables, view);
    bool joined = false;
    std::size_t budget = kBoxTests;
    for (std::size_t j = out.size(); box && j > 0 && out.size() - j < kLookBack; --j) {
      PassStep& earlier = out[j - 1];
      if (!reach[j - 1]) break;
      if (earlier.kind == step.kind && earlier.reference == step.reference && earlier.blend_mode == step.blend_mode &&
          earlier.end == step.first) {
        earlier.end = step.end;
        reach[j - 1]->take(*box);
        joined = true;
        break;
      }
      if (reach[j - 1]->meets(*box, budget)) break;
    }
    if (joined) continue;
    out.push_back(step);
    reach.push_back(std::move(box));
  }
  return out;
}

class Planner {
 public:
  Planner(const scene_draw::DrawList& list, const ListTables& tables)
      : list_(list),
        tables_(tables),
        empty_(empty_clip_flags(list, tables)),
        inner_(inner_clip_flags(list, tables)) {}

  std::vector<PassStep> run() {
    for (const DrawOp& op : list_.ops) step(op);
    flush();
    return std::move(steps_);
  }

 private:
  std::uint8_t blend_of(std::uint64_t layer) const {
    return layer < list_.layers.size() ? list_.layers[layer].blend_mode : 0;
  }

  bool flagged_empty(std::uint64_t clip) const { return clip < empty_.size() && empty_[clip] != 0; }
  bool flagged_inner(std::uint64_t clip) const { return clip < inner_.size() && inner_[clip] != 0; }

  void step(const DrawOp& op) {
    if ((op.kind == DrawOp::PushClip || op.kind == DrawOp::PopClip) && flagged_empty(op.a)) return;
    // A clip its scope lies inside draws nothing and keeps the stencil
    // depth, so draws on either side of it may merge; it still counts
    // toward the nesting bound, so the same content is left out however
    // the clips are drawn.
    if (op.kind == DrawOp::PushClip && flagged_inner(op.a) && nesting_ < kMaxClipDepth) {
      nesting_ += 1;
      return;
    }
    if (op.kind == DrawOp::PopClip && flagged_inner(op.a) && suppressed_ == 0 && nesting_ > 0) {
      nesting_ -= 1;
      return;
    }
    if (batchable(op.kind)) return add_to_batch(op);
    flush();
    const bool suppressed = suppressed_ > 0;
    switch (op.kind) {
      case DrawOp::Images:
        if (!suppressed && op.a < op.b) steps_.push_back({PassStep::Kind::Images, op.a, op.b, depth_});
        return;
      case DrawOp::Instances:
        if (!suppressed && op.a < op.b) steps_.push_back({PassStep::Kind::Instances, op.a, op.b, depth_});
        return;
      case DrawOp::LayerComposite:
        if (!suppressed) steps_.push_back({PassStep::Kind::Crossfade, op.a, op.a + 1, depth_});
        return;
      case DrawOp::Shadowed:
        if (!suppressed) steps_.push_back({PassStep::Kind::Shadow, op.a, op.a + 1, depth_});
        return;
      case DrawOp::PushClip: return push_clip(op.a);
      case DrawOp::PopClip: return pop_clip(op.a);
      case DrawOp::Quads:
      case DrawOp::Texts:
      case DrawOp::Paths:
      case DrawOp::Layer: return;
    }
    std::unreachable();
  }

  void add_to_batch(const DrawOp& op) {
    if (suppressed_ > 0 || !draws_anything(op, tables_)) return;
    const std::uint64_t end = op.kind == DrawOp::Layer ? op.a + 1 : op.b;
    const std::uint8_t blend = op.kind == DrawOp::Layer ? blend_of(op.a) : 0;
    if (pending_ && pending_->kind == op.kind && pending_->end == op.a &&
        (op.kind != DrawOp::Layer || pending_->blend_mode == blend)) {
      pending_->end = end;
      return;
    }
    flush();
    pending_ = Batch{op.kind, op.a, end, blend, depth_};
  }

  void flush() {
    if (!pending_) return;
    const Batch b = *pending_;
    pending_.reset();
    switch (b.kind) {
      case DrawOp::Quads: steps_.push_back({PassStep::Kind::Quads, b.first, b.end, b.reference}); return;
      case DrawOp::Texts: {
        const auto range = glyph_range(tables_, b.first, b.end);
        if (range && range->first < range->second) {
          steps_.push_back({PassStep::Kind::Texts, b.first, b.end, b.reference});
        }
        return;
      }
      case DrawOp::Paths: {
        const auto range = record_range(tables_, b.first, b.end);
        if (range && range->first < range->second) {
          steps_.push_back({PassStep::Kind::PathRecords, range->first, range->second, b.reference});
        }
        return;
      }
      case DrawOp::Layer:
        steps_.push_back({PassStep::Kind::Layers, b.first, b.end, b.reference, b.blend_mode});
        return;
      default: return;
    }
  }

  void push_clip(std::uint64_t clip) {
    if (nesting_ < kMaxClipDepth) {
      nesting_ += 1;
      steps_.push_back({PassStep::Kind::PushClip, clip, clip + 1, depth_});
      depth_ += 1;
      return;
    }
    if (suppressed_ == 0 && spdlog::should_log(spdlog::level::warn)) {
      spdlog::warn("2D clip nesting exceeds stencil capacity; suppressing deeper content max_depth={}", kMaxClipDepth);
    }
    if (suppressed_ < std::numeric_limits<std::uint32_t>::max()) suppressed_ += 1;
  }

  void pop_clip(std::uint64_t clip) {
    if (suppressed_ > 0) {
      suppressed_ -= 1;
      return;
    }
    if (depth_ == 0) return;
    nesting_ -= 1;
    steps_.push_back({PassStep::Kind::PopClip, clip, clip + 1, depth_});
    depth_ -= 1;
  }

  const scene_draw::DrawList& list_;
  const ListTables& tables_;
  std::vector<std::uint8_t> empty_;
  std::vector<std::uint8_t> inner_;
  std::vector<PassStep> steps_;
  std::optional<Batch> pending_;
  std::uint32_t depth_ = 0;
  // Every clip open around the current op, drawn or not.
  std::uint32_t nesting_ = 0;
  std::uint32_t suppressed_ = 0;
};

}  // namespace

std::uint32_t layer_pipeline_index(std::uint8_t blend_mode) {
  switch (blend_mode) {
    case 2: return 1;   // multiply
    case 6: return 2;   // screen
    case 7: return 3;   // linear dodge
    case 13: return 4;  // exclusion
    default: return 0;
  }
}

std::vector<std::uint8_t> empty_clip_flags(const scene_draw::DrawList& list, const ListTables& tables) {
  std::vector<std::uint8_t> empty(list.clips.size(), 0);
  struct Open {
    std::uint64_t clip;
    bool content;
  };
  std::vector<Open> open;
  for (const DrawOp& op : list.ops) {
    switch (op.kind) {
      case DrawOp::PushClip: open.push_back({op.a, false}); break;
      case DrawOp::PopClip: {
        if (open.empty()) break;
        const Open closed = open.back();
        open.pop_back();
        if (closed.content) {
          if (!open.empty()) open.back().content = true;
        } else if (closed.clip < empty.size()) {
          empty[closed.clip] = 1;
        }
        break;
      }
      default:
        if (draws_anything(op, tables) && !open.empty()) open.back().content = true;
        break;
    }
  }
  return empty;
}

std::vector<std::uint8_t> inner_clip_flags(const scene_draw::DrawList& list, const ListTables& tables) {
  std::vector<std::uint8_t> inner(list.clips.size(), 0);
  if (!tables.view || list.clips.empty()) return inner;
  OpenClips open(list, tables, *tables.view);
  for (const DrawOp& op : list.ops) {
    switch (op.kind) {
      case DrawOp::PushClip: open.push(op.a); break;
      case DrawOp::PopClip:
        if (open.pop(op.a) && op.a < inner.size()) inner[op.a] = 1;
        break;
      default:
        if (!open.empty() && draws_anything(op, tables)) open.draw(op);
        break;
    }
  }
  return inner;
}

std::vector<PassStep> plan_display_list_pass(const scene_draw::DrawList& list, const ListTables& tables) {
  std::vector<PassStep> steps = Planner(list, tables).run();
  if (!tables.view) return steps;
  return gather_steps(steps, list, tables, *tables.view);
}

std::vector<PassStep> steps_inside(std::vector<PassStep> steps, const scene_draw::DrawList& list,
                                   const ListTables& tables, const camera::Camera2d& view,
                                   const ScissorRect& scissor) {
  if (!std::isfinite(view.zoom) || !(view.zoom > 0.0F)) return steps;
  // The rectangle taken back into the scene.
  const base::Vec2 from = view.screen_to_scene({float(scissor.x), float(scissor.y)});
  const base::Vec2 to = view.screen_to_scene(
      {float(std::uint64_t{scissor.x} + scissor.width), float(std::uint64_t{scissor.y} + scissor.height)});
  SceneBox inside;
  inside.include(from.x, from.y);
  inside.include(to.x, to.y);
  const double pixels = 2.0 / view.zoom;
  // The step that closes the clip `steps[open]` opens, when there is one.
  const auto close_of = [&steps](std::size_t open) -> std::optional<std::size_t> {
    std::size_t depth = 0;
    for (std::size_t j = open + 1; j < steps.size(); ++j) {
      if (steps[j].kind == PassStep::Kind::PushClip) depth += 1;
      if (steps[j].kind != PassStep::Kind::PopClip) continue;
      if (depth == 0) return steps[j].first == steps[open].first ? std::optional<std::size_t>(j) : std::nullopt;
      depth -= 1;
    }
    return std::nullopt;
  };
  std::vector<PassStep> out;
  out.reserve(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PassStep& step = steps[i];
    if (step.kind == PassStep::Kind::PushClip && step.first < list.clips.size() &&
        !list.clip_masks.contains(step.first)) {
      // What a clip holds shows only inside its shape: a clip that lies
      // outside the rectangle leaves out its whole scope.
      SceneBox box = box_of(list.clips[step.first].axes, list.clips[step.first].place);
      box.grow(pixels);
      if (box.finite() && !box.meets(inside)) {
        if (const std::optional<std::size_t> close = close_of(i)) {
          i = *close;
          continue;
        }
      }
    }
    const std::optional<StepReach> reach = step_reach(step, list, tables, view);
    if (reach && std::ranges::none_of(reach->items, [&](const SceneBox& b) { return b.meets(inside); })) continue;
    out.push_back(step);
  }
  return out;
}

void record_display_list_pass(gpu::CommandEncoder& encoder, const gpu::TextureView& colour,
                              const gpu::TextureView& stencil, std::span<const PassStep> steps, PassDrawer& drawer,
                              const std::optional<ScissorRect>& scissor,
                              const std::optional<gpu::TextureView>& resolve) {
  gpu::RenderPassDescriptor d;
  d.label = "2d scene display list";
  if (resolve) {
    d.color_attachments.push_back({colour, resolve, gpu::LoadOp::clear, gpu::StoreOp::discard, gpu::Color{}});
  } else {
    d.color_attachments.push_back({colour, std::nullopt, gpu::LoadOp::load, gpu::StoreOp::store, gpu::Color{}});
  }
  gpu::RenderPassDepthStencilAttachment depth_stencil{stencil};
  depth_stencil.depth_load_op = gpu::LoadOp::load;
  depth_stencil.stencil_load_op = gpu::LoadOp::load;
  depth_stencil.stencil_store_op = gpu::StoreOp::store;
  d.depth_stencil_attachment = depth_stencil;
  gpu::RenderPass pass = encoder.begin_render_pass(d);
  if (scissor) pass.set_scissor_rect(scissor->x, scissor->y, scissor->width, scissor->height);
  for (const PassStep& step : steps) drawer.draw_step(pass, step);
  pass.end();
}

ClipScissors::ClipScissors(const std::optional<ScissorRect>& base) {
  // No scissor of its own: the pass draws within its target, which this
  // covers (offset plus extent stays a valid 32-bit signed number).
  constexpr auto kAll = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
  scissors_.push_back(base.value_or(ScissorRect{0, 0, kAll, kAll}));
}

std::optional<ScissorRect> ClipScissors::push(const std::optional<PixelBox>& box) {
  kinds_.push_back(box.has_value());
  if (!box) return std::nullopt;
  // Each edge of the box, held within the current scissor: what is left is
  // their intersection, or an empty scissor at the current one's edge.
  const ScissorRect& current = scissors_.back();
  const auto within = [](std::int64_t edge, std::uint32_t start, std::uint32_t length) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(edge, start, std::int64_t{start} + length));
  };
  const std::uint32_t left = within(box->left, current.x, current.width);
  const std::uint32_t top = within(box->top, current.y, current.height);
  const std::uint32_t right = within(box->right, current.x, current.width);
  const std::uint32_t bottom = within(box->bottom, current.y, current.height);
  const ScissorRect inside{left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
  scissors_.push_back(inside);
  open_scissors_ += 1;
  return inside;
}

std::optional<ScissorRect> ClipScissors::pop() {
  if (kinds_.empty()) return std::nullopt;
  const bool scissor = kinds_.back();
  kinds_.pop_back();
  if (!scissor) return std::nullopt;
  scissors_.pop_back();
  open_scissors_ -= 1;
  return scissors_.back();
}

void draw_covering_triangle(gpu::RenderPass& pass, std::span<const ScissorRect> within) {
  if (within.empty()) {
    pass.draw(3, 1, 0, 0);
    return;
  }
  for (const ScissorRect& r : within) {
    if (r.width == 0 || r.height == 0) continue;
    pass.set_scissor_rect(r.x, r.y, r.width, r.height);
    pass.draw(3, 1, 0, 0);
  }
}

}  // namespace florn::renderer
