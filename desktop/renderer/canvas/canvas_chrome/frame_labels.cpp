#include "renderer/canvas/canvas_chrome/frame_labels.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <memory>
#include <optional>
#include <unordered_map>

#include "base/text/unicode.hpp"
#include "domain/scene/scene_kind.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/root_leaves.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::canvas_chrome {

namespace frame_labels_detail {

bool blanked(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

constexpr std::size_t max_chars = 256;

// A label that fits the viewport: its screen rectangle and its text's entry.
struct Candidate {
  scene_draw::Rect rect;
  std::size_t text = 0;
};

// One line of a name, measured; `shown` false for a blank text or one
// without a usable width.
struct LineText {
  std::string text;
  float width = 0.0F;
  bool shown = false;
};

bool overlaps(const scene_draw::Rect& a, const scene_draw::Rect& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

// The rectangles placed so far, filed by the band of screen rows their top
// edge falls in: a label can only meet those of its own and nearby bands.
class PlacedRects {
 public:
  PlacedRects(float viewport_height, float line) : line_(line) {
    const float bands = viewport_height / line + 3.0F;
    if (line > 0.0F && std::isfinite(bands) && bands >= 1.0F && bands < 65536.0F) {
      bands_.resize(static_cast<std::size_t>(bands));
    }
    if (bands_.empty()) bands_.resize(1);
  }

  // Whether `rect` meets a placed one. Rectangles that end left of
  // `rect` are dropped on the way: candidates come in order of their
  // left edge, so none after it can meet them either.
  bool meets(const scene_draw::Rect& rect) {
    const std::size_t at = band(rect.min_y);
    const std::size_t first = at >= 2 ? at - 2 : 0;
    const std::size_t last = std::min(at + 2, bands_.size() - 1);
    for (std::size_t b = first; b <= last; ++b) {
      std::vector<scene_draw::Rect>& placed = bands_[b];
      std::erase_if(placed, [&](const scene_draw::Rect& p) { return p.max_x < rect.min_x; });
      if (std::ranges::any_of(placed, [&](const scene_draw::Rect& p) { return overlaps(p, rect); })) return true;
    }
    return false;
  }
  void place(const scene_draw::Rect& rect) { bands_[band(rect.min_y)].push_back(rect); }

 private:
  // Tops lie within a line of the viewport; rectangles that overlap have
  // tops at most a line (and a rounding) apart, two bands at most.
  std::size_t band(float top) const {
    if (bands_.size() == 1) return 0;
    const float at = std::floor((top + line_) / line_);
    if (!(at > 0.0F)) return 0;
    return std::min(static_cast<std::size_t>(at), bands_.size() - 1);
  }

  float line_;
  std::vector<std::vector<scene_draw::Rect>> bands_;
};

}  // namespace frame_labels_detail

std::string single_line(std::string_view text) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::DecodedChar c = base::decode_at(text, at);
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

namespace frame_labels_detail {

// The label of one child of the root; none for a missing, hidden or
// non-frame node.
std::optional<FrameLabel> child_label(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                      const scene_draw::WorldAffine& root_world, const domain::NodeId& id) {
  const domain::Node* node = scene.node(id);
  if (node == nullptr || !node->visible) return std::nullopt;
  const auto* frame = node->data.get_if<domain::Frame>();
  if (frame == nullptr) return std::nullopt;
  const auto resolved = layout.get(id);
  const base::Vec2 size = resolved ? base::Vec2{resolved->width, resolved->height} : frame->size;
  const scene_draw::WorldAffine world =
      scene_draw::place_node_from(root_world, *node, node->id == id ? resolved : layout.get(node->id));
  const scene_draw::Rect box = scene_draw::transformed_bounds(world, {0, 0, size.x, size.y});
  return FrameLabel{node->name, {box.min_x, box.min_y}};
}

// The labels, and when `slots` is given, for each child of the root its
// label's index + 1 (0 for none); `slots` stays empty when no child is
// looked at.
std::vector<FrameLabel> labels_of(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                  std::vector<std::size_t>* slots) {
  std::vector<FrameLabel> labels;
  if (scene.kind() != domain::SceneKind::TwoD) return labels;
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr || !root->visible || root->children.empty()) return labels;
  const scene_draw::WorldAffine root_world = scene_draw::place_node({}, *root, layout);
  for (const domain::NodeId& id : root->children) {
    std::optional<FrameLabel> label = child_label(scene, layout, root_world, id);
    if (label) labels.push_back(*label);
    if (slots != nullptr) slots->push_back(label ? labels.size() : 0);
  }
  return labels;
}

}  // namespace frame_labels_detail

std::vector<FrameLabel> frame_labels(const domain::Scene& scene) {
  if (scene.kind() != domain::SceneKind::TwoD) return {};
  return frame_labels_detail::labels_of(scene, *layout::of(scene), nullptr);
}

selection::Overlay label_overlay(const std::vector<FrameLabel>& labels, const camera::Camera2d& view, float scale,
                                 const ChromePalette& palette, const TextMeasure& measure) {
  namespace d = frame_labels_detail;
  selection::Overlay overlay;
  if (!(view.zoom > 0.0F)) return overlay;
  const float font = 12.0F * scale;
  const float line = font * 1.25F;
  const scene_draw::Rect viewport{0, 0, view.viewport.x, view.viewport.y};
  // Frames mostly share a handful of names: each name is made one line
  // once, and each text measured once.
  std::unordered_map<std::string_view, std::size_t> by_name;
  std::unordered_map<std::string, float> widths;
  std::vector<d::LineText> texts;
  std::vector<d::Candidate> candidates;
  for (const FrameLabel& label : labels) {
    const base::Vec2 a = view.scene_to_screen(label.anchor);
    if (!std::isfinite(a.x) || !std::isfinite(a.y)) continue;
    // Right of, below or above the viewport whatever the text's width.
    if (a.x > viewport.max_x || a.y > viewport.max_y || a.y + line < viewport.min_y) continue;
    const auto [entry, fresh] = by_name.try_emplace(label.name, texts.size());
    if (fresh) {
      d::LineText made{single_line(label.name)};
      if (!base::trim_white_space(made.text).empty()) {
        auto known = widths.find(made.text);
        if (known == widths.end()) known = widths.emplace(made.text, measure(made.text, "Inter", font)).first;
        made.width = known->second;
        made.shown = std::isfinite(made.width) && made.width > 0.0F;
      }
      texts.push_back(std::move(made));
    }
    const d::LineText& text = texts[entry->second];
    if (!text.shown) continue;
    const scene_draw::Rect rect{a.x, a.y, a.x + text.width, a.y + line};
    if (!d::overlaps(rect, viewport)) continue;
    candidates.push_back({rect, entry->second});
  }
  std::ranges::stable_sort(candidates, [](const d::Candidate& l, const d::Candidate& r) {
    return std::strong_order(l.rect.min_x, r.rect.min_x) < 0;
  });
  d::PlacedRects placed(viewport.max_y, line);
  for (const d::Candidate& candidate : candidates) {
    if (placed.meets(candidate.rect)) continue;
    placed.place(candidate.rect);
    scene_draw::TextDraw draw;
    draw.layout = std::make_shared<const text::ShapeRequest>(
        text::ShapeRequest::plain(texts[candidate.text].text, "Inter", font / view.zoom));
    draw.span_colors = {palette[6]};
    draw.position = view.screen_to_scene({candidate.rect.min_x, candidate.rect.min_y});
    overlay.texts.push_back(std::move(draw));
  }
  return overlay;
}

namespace frame_labels_detail {

// What the last overlay shows and was made from.
struct Built {
  domain::SceneId scene;
  std::uint64_t stamp = 0;
  std::vector<FrameLabel> labels;
  std::vector<std::string> names;  // what `labels` borrow, owned here
  camera::Camera2d view;
  ChromeLayout layout;
  ChromePalette palette{};
  std::shared_ptr<const selection::Overlay> overlay;
  // The version the labels were read from, and per child of its root the
  // label's index + 1 (0 for none).
  std::optional<domain::Scene> source;
  layout::SharedLayout resolved;
  std::vector<std::size_t> slots;
};

// Past this many changed nodes the labels are read again from every child.
constexpr std::size_t kMaxChanged = 64;

// Reads again only the labels of the root's children that changed since
// `built.source`; false, with `built` untouched, when the versions differ
// in their root, their order, in more than a few nodes, or in which
// children carry a label. True with `changed` set when a label differs.
bool bring_labels_forward(Built& built, const domain::Scene& scene, const layout::SharedLayout& resolved,
                          bool& changed) {
  if (!built.source || built.source->root() != scene.root() || built.source->kind() != scene.kind()) return false;
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr || root != built.source->node(built.source->root())) return false;
  if (built.slots.size() != root->children.size()) return false;
  const std::optional<std::vector<domain::NodeId>> nodes =
      scene_draw::changed_nodes(*built.source, *built.resolved, scene, *resolved, kMaxChanged);
  if (!nodes || std::ranges::binary_search(*nodes, scene.root())) return false;
  const scene_draw::WorldAffine root_world = scene_draw::place_node({}, *root, *resolved);
  std::vector<std::pair<std::size_t, FrameLabel>> renewed;
  for (std::size_t i = 0; i < root->children.size() && !nodes->empty(); ++i) {
    const domain::NodeId& id = root->children[i];
    if (!std::ranges::binary_search(*nodes, id)) continue;
    std::optional<FrameLabel> label = child_label(scene, *resolved, root_world, id);
    if (label.has_value() != (built.slots[i] != 0)) return false;
    if (label) renewed.emplace_back(built.slots[i] - 1, *label);
  }
  changed = false;
  for (const auto& [at, label] : renewed) {
    if (built.labels[at] == label) continue;
    changed = true;
    built.names[at] = std::string(label.name);
    built.labels[at] = {built.names[at], label.anchor};
  }
  built.stamp = scene.stamp();
  built.source = scene;
  built.resolved = resolved;
  return true;
}

}  // namespace frame_labels_detail

std::shared_ptr<const selection::Overlay> cached_label_overlay(const domain::Scene& scene,
                                                              const camera::Camera2d& view,
                                                              const ChromeLayout& layout,
                                                              const ChromePalette& palette,
                                                              const TextMeasure& measure) {
  using frame_labels_detail::Built;
  thread_local std::optional<Built> last;
  const bool same_frame = last && last->view == view && last->layout == layout && last->palette == palette;
  if (same_frame && last->scene == scene.id() && last->stamp == scene.stamp()) return last->overlay;
  const layout::SharedLayout resolved =
      scene.kind() == domain::SceneKind::TwoD ? layout::of(scene) : std::make_shared<const layout::Resolved>();
  // An edit renews the stamp; the labels show only the top-level frames'
  // names and corners, so most edits leave them as they were, and those
  // that change one are read again alone.
  bool relabelled = false;
  if (same_frame && last->scene == scene.id() &&
      frame_labels_detail::bring_labels_forward(*last, scene, resolved, relabelled)) {
    if (relabelled) {
      last->overlay =
          std::make_shared<const selection::Overlay>(label_overlay(last->labels, view, layout.scale, palette, measure));
    }
    return last->overlay;
  }
  std::vector<std::size_t> slots;
  std::vector<FrameLabel> labels = frame_labels_detail::labels_of(scene, *resolved, &slots);
  if (same_frame && last->scene == scene.id() && labels == last->labels) {
    last->stamp = scene.stamp();
    last->source = scene;
    last->resolved = resolved;
    last->slots = std::move(slots);
    return last->overlay;
  }
  auto overlay = std::make_shared<const selection::Overlay>(label_overlay(labels, view, layout.scale, palette, measure));
  Built built{scene.id(), scene.stamp(), {}, {}, view, layout, palette, overlay, scene, resolved, std::move(slots)};
  built.names.reserve(labels.size());
  built.labels.reserve(labels.size());
  for (const FrameLabel& label : labels) built.names.emplace_back(label.name);
  for (std::size_t i = 0; i < labels.size(); ++i) built.labels.push_back({built.names[i], labels[i].anchor});
  last = std::move(built);
  return overlay;
}

float measure_text(std::string_view text, std::string_view family, float size) {
  const text::ShapeRequest request = text::ShapeRequest::plain(std::string(text), std::string(family), size);
  return text::measure::with_measuring_shaper([&](text::Shaper& shaper) { return shaper.shape(request).width; });
}

}  // namespace florn::renderer::canvas_chrome
