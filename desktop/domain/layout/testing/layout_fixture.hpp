#pragma once
// Test and benchmark helpers for layout: a measurer with fixed metrics and
// small builders for the nodes a layout cares about.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "domain/layout/measure.hpp"
#include "domain/scene/scene.hpp"

namespace florn::domain::layout::testing {

// Every byte of text is 8 wide, every line 20 high. Wrapped text breaks
// into as many lines as its natural width needs at the given width.
class FixedMeasure final : public Measure {
 public:
  static constexpr float char_width = 8.0F;
  static constexpr float line_height = 20.0F;

  [[nodiscard]] std::string debug_description(base::DescriptionLayout layout) const override {
    base::Description out(layout);
    out.record("FixedMeasure").field("calls").unsigned_integer(calls).end();
    return out.take();
  }

  Size text(const Text& text, bool wrap, float width) override {
    ++calls;
    const float natural = char_width * static_cast<float>(text.content().size());
    if (!wrap || !(width > 0.0F)) return Size{natural, line_height};
    const float lines = std::max(1.0F, std::ceil(natural / width));
    return Size{width, lines * line_height};
  }

  std::size_t calls = 0;
};

inline Node make_node(NodeData data, float x = 0.0F, float y = 0.0F) {
  Node node;
  node.id = NodeId::fresh();
  node.data = std::move(data);
  node.transform.translation = base::Vec3{x, y, 0.0F};
  return node;
}

inline Node frame_node(float width, float height, std::optional<AutoLayout> layout = std::nullopt) {
  Frame frame = Frame::with_size(width, height);
  frame.auto_layout = layout;
  return make_node(NodeData{frame});
}

inline Node text_node(std::string content) {
  TextSpan span;
  span.text = std::move(content);
  span.style.family = "Inter";
  span.style.size = 16.0F;
  span.style.color = Rgba{0, 0, 0, 1};
  return make_node(NodeData{Text::styled(span)});
}

inline AutoLayout row(float gap = 0.0F, Padding padding = {}) {
  AutoLayout layout;
  layout.direction = LayoutDirection::Horizontal;
  layout.gap = gap;
  layout.padding = padding;
  return layout;
}

inline AutoLayout column(float gap = 0.0F, Padding padding = {}) {
  AutoLayout layout = row(gap, padding);
  layout.direction = LayoutDirection::Vertical;
  return layout;
}

inline Node with_sizing(Node node, SizingMode width, SizingMode height) {
  node.sizing.width.mode = width;
  node.sizing.height.mode = height;
  return node;
}

// Inserts `node` as the last child of `parent` and answers its id.
inline NodeId add(Scene& scene, const NodeId& parent, Node node) {
  const NodeId id = node.id;
  const auto inserted = scene.insert(parent, std::move(node), std::numeric_limits<std::uint64_t>::max());
  if (!inserted) throw std::logic_error(inserted.error().message());
  return id;
}

inline Scene empty_scene() { return Scene::new_with_root("Page", SceneCamera{SceneCamera::Orthographic{{0, 0}, 1}}); }

}  // namespace florn::domain::layout::testing
