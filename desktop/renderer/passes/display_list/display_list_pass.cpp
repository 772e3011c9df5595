#include "renderer/passes/display_list/display_list_pass.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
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

class Planner {
 public:
  Planner(const scene_draw::DrawList& list, const ListTables& tables)
      : list_(list), tables_(tables), empty_(empty_clip_flags(list, tables)) {}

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

  void step(const DrawOp& op) {
    if ((op.kind == DrawOp::PushClip || op.kind == DrawOp::PopClip) && flagged_empty(op.a)) return;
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
    if (depth_ < kMaxClipDepth) {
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
    steps_.push_back({PassStep::Kind::PopClip, clip, clip + 1, depth_});
    depth_ -= 1;
  }

  const scene_draw::DrawList& list_;
  const ListTables& tables_;
  std::vector<std::uint8_t> empty_;
  std::vector<PassStep> steps_;
  std::optional<Batch> pending_;
  std::uint32_t depth_ = 0;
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

std::vector<PassStep> plan_display_list_pass(const scene_draw::DrawList& list, const ListTables& tables) {
  return Planner(list, tables).run();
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

void draw_covering_triangle(gpu::RenderPass& pass, std::span<const ScissorRect> within, std::uint32_t limit_width,
                            std::uint32_t limit_height) {
  if (within.empty()) {
    pass.draw(3, 1, 0, 0);
    return;
  }
  for (const ScissorRect& r : within) {
    const std::uint32_t x = std::min(r.x, limit_width);
    const std::uint32_t y = std::min(r.y, limit_height);
    const std::uint32_t w = std::min(r.width, limit_width - x);
    const std::uint32_t h = std::min(r.height, limit_height - y);
    if (w == 0 || h == 0) continue;
    pass.set_scissor_rect(x, y, w, h);
    pass.draw(3, 1, 0, 0);
  }
}

}  // namespace florn::renderer
