/*
 * Reduces a frame's content to one average colour by estimating the ink each node lays inside the
 * frame's box, then draws that colour as a single swatch. `summarize_frame` sends its children
 * through `accumulate_coverage`, which keeps an explicit stack and calls `summarize_frame` again
 * only for nested frames that clip. Both share one summary map, so nested results are cached as
 * well. Colours travel as premultiplied sums weighted by area and become an average only when
 * divided by the area seen. Content that cannot be averaged clears the accumulator's `ok` flag,
 * which leaves the frame without a summary.
 */
#include "renderer/canvas/scene_draw/frame_summary.hpp"

#include <algorithm>
#include <vector>

#include "base/variant/overloaded.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"

namespace florn::renderer::scene_draw {

namespace frame_summary_detail {

float area(const Rect& r) { return (r.max_x - r.min_x) * (r.max_y - r.min_y); }

Coverage scaled(const Coverage& c, float k) { return {c[0] * k, c[1] * k, c[2] * k, c[3] * k}; }

Coverage add(const Coverage& a, const Coverage& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]}; }

// Lays ink `n` of colour `c` over `o`, covering the fraction n / A of it.
void lay_ink(Coverage& o, const std::array<float, 4>& c, float n, float a) {
  // `n` is already alpha times area, so n / a is the share of older ink that gets hidden. With a =
  // 100, 40 of old ink and a new paint at alpha 0.5, n is 50, k is 0.5 and 20 + 50 = 70 of ink
  // remains. A zero area gives k = 0 instead of a division by zero.
  const float k = a > 0.0F ? std::clamp(n / a, 0.0F, 1.0F) : 0.0F;
  o = add(scaled(o, 1.0F - k), {c[0] * n, c[1] * n, c[2] * n, n});
}

// One node's own paint; false when the node cannot be summarised.
bool own_coverage(const domain::Node& node, float a, float perimeter, Coverage& o) {
  const auto strokes = [&](std::span<const domain::Stroke> list, float share) {
    for (const domain::Stroke& stroke : list) {
      for (const domain::Paint& paint : stroke.paints) {
        if (!paint.enabled()) continue;
        const auto c = paint_average(paint);
        // A stroke paint without an average is skipped, while the same paint in a frame's fill
        // fails the whole node below.
        if (!c) continue;
        // Stroke ink is width times perimeter, capped at the box area so that a thick stroke on a
        // tiny box cannot outweigh the box.
        lay_ink(o, *c, std::max((*c)[3] * std::min(a, stroke.width * perimeter) * share, 0.0F), a);
      }
    }
  };
  if (const auto* frame = node.data.get_if<domain::Frame>()) {
    for (const domain::Paint& paint : frame->fill) {
      if (!paint.enabled()) continue;
      const auto c = paint_average(paint);
      if (!c) return false;
      lay_ink(o, *c, std::max((*c)[3] * a, 0.0F), a);
    }
    strokes(frame->strokes, 1.0F);
  } else if (const auto* text = node.data.get_if<domain::Text>(); text && !text->spans.empty()) {
    const auto c = item_color(text->spans.front().style.color);
    // The text's glyphs are not measured: a fixed share of the box counts as ink, in the first
    // span's colour alone. A 100 by 20 box with opaque text gives 2000 * 0.1746875 = 349.375.
    const float n = std::max(0.1746875F * a * c[3], 0.0F);
    o = {c[0] * n, c[1] * n, c[2] * n, n};
  } else if (const auto* path = node.data.get_if<domain::Path>()) {
    for (const domain::Paint& paint : path->fill) {
      if (!paint.enabled()) continue;
      // A path is taken to fill half of its bounding box, and its strokes below get half weight
      // too. A paint without an average is left out here rather than failing the node.
      if (const auto c = paint_average(paint)) lay_ink(o, *c, std::max((*c)[3] * 0.5F * a, 0.0F), a);
    }
    strokes(path->strokes, 0.5F);
  }
  return true;
}

bool unsummarisable(const domain::Node& node) {
  switch (node.data.node_kind()) {
    case domain::NodeKind::Note:
    case domain::NodeKind::Image:
    case domain::NodeKind::SceneInstance:
      return true;
    default:
      return node.mask;
  }
}

// One node on the explicit stack: its own coverage waits for the sum of its
// children before it is combined.
struct Pending {
  const domain::Node* node = nullptr;
  WorldAffine affine;
  float own_area = 0.0F;
  Coverage own{};
  Coverage children{};
  std::size_t next_child = 0;
  bool walk_children = true;
};

// Children lie over the node's own paint, so own ink survives only where they leave it uncovered.
// With an own area of 100, opaque own ink of 100 and 40 from children, u is 0.4 and the result is
// 60 + 40 = 100. Children's ink above the own area is scaled down to it first. A node without an
// area, such as one with no box, passes its children's ink through. Opacity comes last, so it
// fades own paint and children together.
Coverage combine(const Pending& p) {
  Coverage v = p.children;
  const float m = p.own_area > 0.0F ? p.own_area : v[3];
  float u = 0.0F;
  if (m > 0.0F) {
    if (v[3] > m) v = scaled(v, m / v[3]);
    u = std::clamp(v[3] / m, 0.0F, 1.0F);
  }
  return scaled(add(scaled(p.own, 1.0F - u), v), p.node->opacity);
}

}  // namespace frame_summary_detail

std::optional<std::array<float, 4>> paint_average(const domain::Paint& paint) {
  using Out = std::optional<std::array<float, 4>>;
  const auto mean = [](const auto& items, auto color_of) -> Out {
    if (items.empty()) return std::nullopt;
    // A plain mean of the colours: stop offsets and point positions carry no weight, and an empty
    // list yields none rather than a division by zero.
    std::array<float, 4> sum{};
    for (const auto& item : items) {
      const auto c = item_color(color_of(item));
      for (int i = 0; i < 4; ++i) sum[i] += c[i];
    }
    for (float& v : sum) v /= static_cast<float>(items.size());
    return sum;
  };
  return std::visit(base::Overloaded{
                        [](const domain::Paint::Solid& s) -> Out { return item_color(s.color); },
                        [&](const domain::Paint::Gradient& g) -> Out {
                          return mean(g.gradient.stops, [](const auto& stop) { return stop.color; });
                        },
                        [&](const domain::Paint::MeshGradient& m) -> Out {
                          return mean(m.points, [](const domain::MeshPoint& p) { return p.color; });
                        },
                        [](const domain::Paint::Image&) -> Out { return std::nullopt; },
                    },
                    paint.kind);
}

Coverage accumulate_coverage(const domain::Scene& scene, const domain::layout::Resolved& layout,
                             const domain::NodeId& id, const WorldAffine& parent, const Rect& clip,
                             CoverageAccumulator& accumulator, SummaryMap& summaries) {
  namespace d = frame_summary_detail;
  std::vector<d::Pending> stack;
  Coverage result{};
  // Starts a node: its own coverage, then either its children (pushed) or a
  // finished coverage handed to the parent.
  const auto enter = [&](const domain::NodeId& child, const WorldAffine& parent_affine) {
    const domain::Node* node = scene.node(child);
    // Visibility is tested before the kind, so a hidden image or mask adds nothing and does not
    // spoil the summary. Hidden nodes are not counted either.
    if (node == nullptr || !node->visible) return std::optional<Coverage>(Coverage{});
    if (d::unsummarisable(*node)) {
      accumulator.ok = false;
      return std::optional<Coverage>(Coverage{});
    }
    ++accumulator.count;
    d::Pending p;
    p.node = node;
    p.affine = place_node(parent_affine, *node, layout);
    float perimeter = 0.0F;
    if (const auto box = laid_out_box(*node, layout)) {
      const Rect b = transformed_bounds(p.affine, *box);
      // Only the part inside `clip` counts. A node wholly outside keeps an area of 0 and lays no
      // ink, but its children are still walked.
      if (const auto visible = intersection(b, clip)) {
        unite_into(accumulator.visible, *visible);
        p.own_area = d::area(*visible);
        perimeter = 2.0F * ((visible->max_x - visible->min_x) + (visible->max_y - visible->min_y));
      }
    }
    if (!d::own_coverage(*node, p.own_area, perimeter, p.own)) {
      accumulator.ok = false;
      return std::optional<Coverage>(Coverage{});
    }
    const auto* frame = node->data.get_if<domain::Frame>();
    if (frame != nullptr && frame->clips_content && !node->children.empty()) {
      p.walk_children = false;
      // The nested summary is made in the nested frame's own space and may come from the map; the
      // steps below place its rect in this space and clip it again.
      const auto s = summarize_frame(scene, layout, child, summaries);
      if (!s) {
        accumulator.ok = false;
      } else {
        accumulator.count += s->count;
        if (const auto r = intersection(transformed_bounds(p.affine, s->rect), clip)) {
          // The stored colour is premultiplied, so it is divided by alpha before being weighted by
          // ink. A colour of (0.25, 0, 0, 0.5) over an area of 100 gives n = 50 and a coverage of
          // (25, 0, 0, 50).
          const float n = std::max(d::area(*r) * s->color[3], 0.0F);
          const float alpha = s->color[3];
          p.children = alpha > 0.0F ? Coverage{s->color[0] / alpha * n, s->color[1] / alpha * n,
                                               s->color[2] / alpha * n, n}
                                    : Coverage{0, 0, 0, n};
        }
      }
      return std::optional<Coverage>(d::combine(p));
    }
    stack.push_back(p);
    // An empty optional tells the caller that the node was pushed and its coverage will come
    // later; a value means it is already finished.
    return std::optional<Coverage>();
  };
  const auto finish = [&](const Coverage& c) {
    if (stack.empty()) {
      result = c;
    } else {
      stack.back().children = d::add(stack.back().children, c);
    }
  };
  if (const auto done = enter(id, parent)) return *done;
  while (!stack.empty()) {
    d::Pending& top = stack.back();
    if (top.next_child < top.node->children.size()) {
      // `top` must not be used once `enter` has run, since pushing a child may move the stack's
      // storage.
      const domain::NodeId child = top.node->children[top.next_child++];
      const WorldAffine affine = top.affine;
      if (const auto done = enter(child, affine)) finish(*done);
      continue;
    }
    const Coverage c = d::combine(top);
    // Popping first makes the parent the new top, which is where `finish` adds the sum; with no
    // parent left, the sum becomes the result.
    stack.pop_back();
    finish(c);
  }
  return result;
}

std::optional<FrameSummary> summarize_frame(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                            const domain::NodeId& frame_id, SummaryMap& summaries) {
  const auto resolved = layout.get(frame_id);
  if (!resolved) return std::nullopt;
  const float w = resolved->width;
  const float h = resolved->height;
  // An entry is valid only for the same box size. The iterator stays inside this test because
  // nested summaries insert into the same map further down, which can invalidate it.
  if (const auto found = summaries.find(frame_id);
      found != summaries.end() && found->second.width == w && found->second.height == h) {
    return found->second.summary;
  }
  std::optional<FrameSummary> result;
  const domain::Node* node = scene.node(frame_id);
  if (node != nullptr && w > 0.0F && h > 0.0F && node->data.get_if<domain::Frame>() != nullptr) {
    CoverageAccumulator accumulator;
    Coverage sum{};
    const Rect clip{0, 0, w, h};
    for (const domain::NodeId& child : node->children) {
      sum = frame_summary_detail::add(sum, accumulate_coverage(scene, layout, child, {}, clip, accumulator, summaries));
    }
    if (accumulator.ok) {
      const Rect rect = accumulator.visible.value_or(Rect{});
      const float l = frame_summary_detail::area(rect);
      // Siblings are added without regard to overlap, so the total can exceed the area they
      // occupy. Opaque red and blue boxes of 5000 each on the same spot sum to 10000 and are
      // halved, giving an even mix.
      if (sum[3] > 0.0F && sum[3] > l) sum = frame_summary_detail::scaled(sum, l / sum[3]);
      const Coverage color = l > 0.0F ? frame_summary_detail::scaled(sum, 1.0F / l) : Coverage{};
      result = FrameSummary{rect, color, accumulator.count};
    }
  }
  // Failures are stored as well, so a frame that cannot be summarised is not walked again at the
  // same size.
  summaries.insert_or_assign(frame_id, SceneCacheEntry::Summary{w, h, result});
  return result;
}

std::optional<FrameSummary> frame_summary(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                          const domain::NodeId& frame) {
  SceneCacheEntry& entry = scene_cache_entry(scene);
  return summarize_frame(scene, layout, frame, entry.summaries);
}

void push_swatch(const WorldAffine& affine, const FrameSummary& summary, DrawList& list, float opacity, float zoom) {
  const float a = summary.color[3];
  // Written as a negation so that a NaN alpha also returns before the division.
  if (!(a > 0.0F)) return;
  push_min_pixel_bar(list, affine, summary.rect,
                     {summary.color[0] / a, summary.color[1] / a, summary.color[2] / a, a * opacity}, zoom);
}

}  // namespace florn::renderer::scene_draw
