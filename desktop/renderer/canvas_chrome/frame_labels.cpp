/*
 * Builds the name labels of a scene's top-level frames and caches the finished overlay.
 * frame_labels collects names and corners in scene space; label_overlay turns them into screen
 * rectangles, drops those out of view or in each other's way, and emits texts in scene units.
 * cached_label_overlay wraps both and keeps one result per thread, rebuilt when the view, window
 * layout, palette, scene or the labels themselves change.
 */
#include "renderer/canvas_chrome/frame_labels.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <memory>
#include <optional>
#include <unordered_map>

#include "base/text/unicode.hpp"
#include "domain/scene/scene_kind.hpp"
#include "renderer/layout/layout_cache.hpp"
#include "renderer/scene_draw/node_bounds.hpp"
#include "renderer/text/measure.hpp"

namespace florn::renderer::canvas_chrome {

namespace frame_labels_detail {

// Control characters, line and paragraph separators, and the bidirectional embedding, override and
// isolate marks. They could break the line or reorder the text, so single_line puts one space in
// place of each.
bool blanked(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

constexpr std::size_t max_chars = 256;

struct Candidate {
  scene_draw::Rect rect;
  std::string text;
};

// Touching edges count as overlapping, so two labels that merely meet are not both drawn.
bool overlaps(const scene_draw::Rect& a, const scene_draw::Rect& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

}  // namespace frame_labels_detail

std::string single_line(std::string_view text) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::DecodedChar c = base::decode_at(text, at);
    // Tested before appending, so it fires only when a 257th character exists: a name of 256 stays
    // whole, one of 300 becomes 255 characters and the ellipsis.
    if (chars == frame_labels_detail::max_chars) {
      // More remains: the 256th character gives way to the ellipsis.
      out.resize(base::previous_char_start(out, out.size()));
      out += "\u2026";
      return out;
    }
    if (frame_labels_detail::blanked(c.value)) {
      out += ' ';
    } else {
      out.append(text.substr(at, c.length));
    }
    ++chars;
    at += c.length;
  }
  return out;
}

std::vector<FrameLabel> frame_labels(const domain::Scene& scene) {
  std::vector<FrameLabel> labels;
  if (scene.kind() != domain::SceneKind::TwoD) return labels;
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr || !root->visible || root->children.empty()) return labels;
  const auto layout = layout::of(scene);
  const scene_draw::WorldAffine root_world = scene_draw::place_node({}, *root, *layout);
  for (const domain::NodeId& id : root->children) {
    const domain::Node* node = scene.node(id);
    if (node == nullptr || !node->visible) continue;
    const auto* frame = node->data.get_if<domain::Frame>();
    if (frame == nullptr) continue;
    const auto resolved = layout->get(id);
    const base::Vec2 size = resolved ? base::Vec2{resolved->width, resolved->height} : frame->size;
    const scene_draw::Rect box = scene_draw::transformed_bounds(scene_draw::place_node(root_world, *node, *layout),
                                                                {0, 0, size.x, size.y});
    // The label borrows the node's name, so it must not outlive the scene's copy. The anchor is
    // the corner of the box around the transformed frame, which for a rotated frame need not be
    // one of its own corners.
    labels.push_back({node->name, {box.min_x, box.min_y}});
  }
  return labels;
}

selection::Overlay label_overlay(const std::vector<FrameLabel>& labels, const camera::Camera2d& view, float scale,
                                 const ChromePalette& palette, const TextMeasure& measure) {
  namespace d = frame_labels_detail;
  selection::Overlay overlay;
  // Also refuses a NaN zoom, and keeps the division by zoom below from meeting 0.
  if (!(view.zoom > 0.0F)) return overlay;
  const float font = 12.0F * scale;
  const float line = font * 1.25F;
  const scene_draw::Rect viewport{0, 0, view.viewport.x, view.viewport.y};
  // Frames mostly share a handful of names: each text is measured once.
  std::unordered_map<std::string, float> widths;
  std::vector<d::Candidate> candidates;
  for (const FrameLabel& label : labels) {
    const base::Vec2 a = view.scene_to_screen(label.anchor);
    if (!std::isfinite(a.x) || !std::isfinite(a.y)) continue;
    // Right of, below or above the viewport whatever the text's width.
    if (a.x > viewport.max_x || a.y > viewport.max_y || a.y + line < viewport.min_y) continue;
    std::string text = single_line(label.name);
    if (base::trim_white_space(text).empty()) continue;
    // The text alone can be the key because family and font size stay the same throughout one
    // call.
    auto known = widths.find(text);
    if (known == widths.end()) known = widths.emplace(text, measure(text, "Inter", font)).first;
    const float w = known->second;
    if (!std::isfinite(w) || !(w > 0.0F)) continue;
    const scene_draw::Rect rect{a.x, a.y, a.x + w, a.y + line};
    // Only now is the width known, so this is where labels ending left of the viewport drop out.
    if (!d::overlaps(rect, viewport)) continue;
    candidates.push_back({rect, std::move(text)});
  }
  // Leftmost labels get their place first; equal left edges keep the scene's child order, so the
  // earlier frame wins.
  std::ranges::stable_sort(candidates, [](const d::Candidate& l, const d::Candidate& r) {
    return std::strong_order(l.rect.min_x, r.rect.min_x) < 0;
  });
  std::vector<scene_draw::Rect> placed;
  for (d::Candidate& candidate : candidates) {
    // Candidates come in order of left edge, so a placed label that ends before this one can meet
    // no later one either.
    std::erase_if(placed, [&](const scene_draw::Rect& p) { return p.max_x < candidate.rect.min_x; });
    // Only drawn labels block others. On one line, spans 0 to 50, 40 to 90 and 80 to 120 keep the
    // first and third, since the dropped second takes no room.
    if (std::ranges::any_of(placed, [&](const scene_draw::Rect& p) { return d::overlaps(p, candidate.rect); })) continue;
    placed.push_back(candidate.rect);
    scene_draw::TextDraw draw;
    // The size is in scene units so that the label keeps its screen size: 12 at zoom 2 is shaped
    // at 6.
    draw.layout = std::make_shared<const text::ShapeRequest>(
        text::ShapeRequest::plain(std::move(candidate.text), "Inter", font / view.zoom));
    draw.span_colors = {palette[6]};
    draw.position = view.screen_to_scene({candidate.rect.min_x, candidate.rect.min_y});
    overlay.texts.push_back(std::move(draw));
  }
  return overlay;
}

std::shared_ptr<const selection::Overlay> cached_label_overlay(const domain::Scene& scene,
                                                              const camera::Camera2d& view,
                                                              const ChromeLayout& layout,
                                                              const ChromePalette& palette,
                                                              const TextMeasure& measure) {
  // The labels kept here must point at `names` and not at the scene, whose strings may have
  // changed or gone by the time the next call compares them.
  struct Built {
    domain::SceneId scene;
    std::uint64_t stamp = 0;
    std::vector<FrameLabel> labels;
    std::vector<std::string> names;  // what `labels` borrow, owned here
    camera::Camera2d view;
    ChromeLayout layout;
    ChromePalette palette{};
    std::shared_ptr<const selection::Overlay> overlay;
  };
  thread_local std::optional<Built> last;
  const bool same_frame = last && last->view == view && last->layout == layout && last->palette == palette;
  if (same_frame && last->scene == scene.id() && last->stamp == scene.stamp()) return last->overlay;
  // An edit renews the stamp; the labels show only the top-level frames'
  // names and corners, so most edits leave them as they were.
  std::vector<FrameLabel> labels = frame_labels(scene);
  if (same_frame && last->scene == scene.id() && labels == last->labels) {
    // Storing the new stamp lets the next call return at the first test without collecting labels
    // again.
    last->stamp = scene.stamp();
    return last->overlay;
  }
  auto overlay = std::make_shared<const selection::Overlay>(label_overlay(labels, view, layout.scale, palette, measure));
  Built built{scene.id(), scene.stamp(), {}, {}, view, layout, palette, overlay};
  built.names.reserve(labels.size());
  built.labels.reserve(labels.size());
  for (const FrameLabel& label : labels) built.names.emplace_back(label.name);
  // Borrowed only once `names` is complete. Moving the vector into `last` hands over the same
  // string objects, so the views stay valid; a copy would leave them pointing at the old strings.
  for (std::size_t i = 0; i < labels.size(); ++i) built.labels.push_back({built.names[i], labels[i].anchor});
  last = std::move(built);
  return overlay;
}

float measure_text(std::string_view text, std::string_view family, float size) {
  const text::ShapeRequest request = text::ShapeRequest::plain(std::string(text), std::string(family), size);
  return text::measure::with_measuring_shaper([&](text::Shaper& shaper) { return shaper.shape(request).width; });
}

}  // namespace florn::renderer::canvas_chrome
