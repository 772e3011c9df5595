// Style values in force: the active theme's entry of a style's name and
// kind wins over the style's own value; a text node's text style replaces
// every span's style, then the colour styles (the span's own, else the
// node's text colour) set each span's colour.

#include "editor/panels/themed_styles.hpp"

#include <variant>

namespace florn::renderer::window {

namespace {

// The first colour the paints give in order: a solid its colour, a gradient
// its first stop, a mesh its first point; an image none.
std::optional<domain::Rgba> first_colour(const std::vector<domain::Paint>& paints) {
  for (const domain::Paint& paint : paints) {
    std::optional<domain::Rgba> found = std::visit(
        [](const auto& kind) -> std::optional<domain::Rgba> {
          using K = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<K, domain::Paint::Solid>) {
            return kind.color;
          } else if constexpr (std::is_same_v<K, domain::Paint::Gradient>) {
            if (!kind.gradient.stops.empty()) return kind.gradient.stops.front().color;
            return std::nullopt;
          } else if constexpr (std::is_same_v<K, domain::Paint::MeshGradient>) {
            if (!kind.points.empty()) return kind.points.front().color;
            return std::nullopt;
          } else {
            return std::nullopt;
          }
        },
        paint.kind);
    if (found) return found;
  }
  return std::nullopt;
}

}  // namespace

const domain::StyleValue* themed_style_value(const domain::Document& document, const domain::StyleId& id) {
  const domain::Style* style = document.style(id);
  if (style == nullptr) return nullptr;
  const domain::Theme* theme = document.active_theme();
  if (theme == nullptr) return &style->value;
  const domain::StyleValue* themed = theme->lookup(style->name, style->value.value_kind());
  return themed != nullptr ? themed : &style->value;
}

std::optional<domain::Text> text_with_styles(const domain::Node& node, const domain::Document& document) {
  const auto* own = node.data.get_if<domain::Text>();
  if (own == nullptr) return std::nullopt;
  domain::Text text = *own;
  if (const std::optional<domain::StyleId> id = node.styles.get(domain::StyleKind::Text)) {
    const domain::StyleValue* value = themed_style_value(document, *id);
    if (const auto* style = value != nullptr ? std::get_if<domain::StyleValue::Text>(&value->kind) : nullptr) {
      for (domain::TextSpan& span : text.spans) span.style = style->style;
    }
  }
  const domain::StyleValue* node_colour = nullptr;
  if (const std::optional<domain::StyleId> id = node.styles.get(domain::StyleKind::TextColor)) {
    node_colour = themed_style_value(document, *id);
  }
  for (domain::TextSpan& span : text.spans) {
    // A span's own colour style decides alone, even when it is gone.
    const domain::StyleValue* value = span.color_style ? themed_style_value(document, *span.color_style) : node_colour;
    const auto* colour = value != nullptr ? std::get_if<domain::StyleValue::Color>(&value->kind) : nullptr;
    if (colour == nullptr) continue;
    if (const std::optional<domain::Rgba> found = first_colour(colour->paints)) span.style.color = *found;
  }
  return text;
}

}  // namespace florn::renderer::window
