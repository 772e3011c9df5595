/*
 * Resolves style references into plain node properties on a copy of a scene. One pass over the
 * styled nodes writes their slot references and a second writes the colours of spans that name a
 * colour style, so a span's own colour ends up on top. Both passes pick each value through one
 * helper, which hashes the theme values it takes into a shared stream; that hash goes into the
 * copy's stamp. Values reach the nodes through the scene's setters, whose refusals are dropped.
 */
#include "domain/scene/style_application.hpp"

#include <bit>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/payload_members.hpp"
#include "domain/scene/text_setters.hpp"

namespace florn::domain::styles {

namespace {

// The value a node shows for `style`: the theme's value of the same name
// and kind when there is one (fed to the stream), else the style's own.
// The flag tells whether the theme's was taken.
std::pair<const StyleValue*, bool> chosen_value(const Style& style, const Theme* theme,
                                                base::SipHasher13& theme_stream) {
  if (theme != nullptr) {
    // The kind is part of the lookup: a theme's text value named "Primary" does not replace a
    // colour style named "Primary".
    if (const StyleValue* themed = theme->lookup(style.name, style.value.value_kind())) {
      const auto* name = reinterpret_cast<const std::uint8_t*>(style.name.data());
      theme_stream.write(std::span<const std::uint8_t>(name, style.name.size()));
      // 0xFF never occurs in UTF-8, so after such a name it marks where the name ends and the
      // value's bytes begin.
      theme_stream.write_u8(0xFF);
      style_value_digest(theme_stream, *themed);
      return {themed, true};
    }
  }
  return {&style.value, false};
}

void write_spans(Scene& scene, const NodeId& node, std::vector<TextSpan> spans) {
  // A refused write leaves the spans as stored; resolution never fails.
  (void)set_text_spans(scene, node, std::move(spans));
}

}  // namespace

std::optional<Rgba> first_color(const StyleValue& value) {
  const auto* color = std::get_if<StyleValue::Color>(&value.kind);
  if (color == nullptr) return std::nullopt;
  for (const Paint& paint : color->paints) {
    if (const auto* solid = std::get_if<Paint::Solid>(&paint.kind)) return solid->color;
    if (const auto* gradient = std::get_if<Paint::Gradient>(&paint.kind)) {
      // The first stop in list order, whatever its position.
      if (!gradient->gradient.stops.empty()) return gradient->gradient.stops.front().color;
      continue;
    }
    if (const auto* mesh = std::get_if<Paint::MeshGradient>(&paint.kind)) {
      if (!mesh->points.empty()) return mesh->points.front().color;
    }
  }
  return std::nullopt;
}

void apply_style_value(Scene& scene, const NodeId& node, StyleKind slot, const StyleValue& value) {
  // Once the kinds agree, the `std::get` calls below cannot throw.
  if (value.value_kind() != style_value_kind(slot)) return;
  const Node* record = scene.node(node);
  if (record == nullptr) return;
  switch (slot) {
    case StyleKind::Color: {
      (void)set_fill(scene, node, std::get<StyleValue::Color>(value.kind).paints);
      return;
    }
    case StyleKind::Text: {
      const auto* text = record->data.get_if<Text>();
      if (text == nullptr) return;
      const TextStyle& style = std::get<StyleValue::Text>(value.kind).style;
      std::vector<TextSpan> spans;
      spans.reserve(text->spans.size());
      // The whole style is replaced, its colour included; only the text and the colour reference
      // carry over.
      for (const TextSpan& span : text->spans) spans.push_back(TextSpan{span.text, style, span.color_style});
      write_spans(scene, node, std::move(spans));
      return;
    }
    case StyleKind::Effect: {
      (void)set_effects(scene, node, std::get<StyleValue::Effect>(value.kind).effects);
      return;
    }
    case StyleKind::StrokeColor: {
      const std::vector<Stroke>* stored = strokes_of(record->data);
      if (stored == nullptr) return;
      const std::vector<Paint>& paints = std::get<StyleValue::Color>(value.kind).paints;
      // The setter takes a full list, so a copy keeps widths and other stroke fields while the
      // paints change.
      std::vector<Stroke> strokes = *stored;
      for (Stroke& stroke : strokes) stroke.paints = paints;
      (void)set_strokes(scene, node, std::move(strokes));
      return;
    }
    case StyleKind::TextColor: {
      const auto* text = record->data.get_if<Text>();
      const std::optional<Rgba> color = first_color(value);
      if (text == nullptr || !color) return;
      std::vector<TextSpan> spans = text->spans;
      for (TextSpan& span : spans) {
        // A span that names a colour style is skipped even if that style is missing from the
        // table; it then keeps the colour its text style gave it.
        if (!span.color_style) span.style.color = *color;
      }
      write_spans(scene, node, std::move(spans));
      return;
    }
  }
  std::unreachable();
}

bool apply_node_styles(Scene& scene, const NodeId& node, const Styles& table, const Theme* theme,
                       base::SipHasher13& theme_stream) {
  const Node* record = scene.node(node);
  if (record == nullptr) return false;
  // The writes below replace the record; work from a snapshot.
  const StyleRefs refs = record->styles;
  bool themed = false;
  // Slot order matters: `Text` resets every span's colour, so `TextColor` has to come after it to
  // show.
  for (const auto& [slot, id] : refs) {
    const Style* style = table.find(id);
    // Checked before a value is chosen, so a reference that cannot be applied feeds nothing to the
    // stream.
    if (style == nullptr || style->value.value_kind() != style_value_kind(slot)) continue;
    const auto [value, from_theme] = chosen_value(*style, theme, theme_stream);
    // A theme value counts as used once it is chosen, even if the setter then refuses it.
    themed = themed || from_theme;
    apply_style_value(scene, node, slot, *value);
  }
  return themed;
}

bool apply_span_color_styles(Scene& scene, const NodeId& node, const Styles& table, const Theme* theme,
                             base::SipHasher13& theme_stream) {
  const Node* record = scene.node(node);
  if (record == nullptr) return false;
  const auto* text = record->data.get_if<Text>();
  if (text == nullptr) return false;
  std::vector<TextSpan> spans = text->spans;
  bool themed = false;
  for (TextSpan& span : spans) {
    if (!span.color_style) continue;
    const Style* style = table.find(*span.color_style);
    if (style == nullptr || style->value.value_kind() != StyleKind::Color) continue;
    const auto [value, from_theme] = chosen_value(*style, theme, theme_stream);
    themed = themed || from_theme;
    // A value without a colour leaves the span as the slot pass wrote it.
    if (const std::optional<Rgba> color = first_color(*value)) span.style.color = *color;
  }
  write_spans(scene, node, std::move(spans));
  return themed;
}

MaybeOwnedScene applied(const Scene& scene, const Styles& table, const Theme* theme) {
  const std::set<NodeId>& styled = scene.nodes().styled();
  if (styled.empty()) return MaybeOwnedScene::borrowed(scene);
  Scene copy = scene;
  base::SipHasher13 theme_stream(0, 0);
  bool themed = false;
  // The set belongs to the source scene, so writes to the copy cannot disturb the iteration.
  for (const NodeId& node : styled) {
    if (apply_node_styles(copy, node, table, theme, theme_stream)) themed = true;
  }
  // This needs its own pass after the slots: a `Text` slot written later would overwrite the span
  // colours.
  for (const NodeId& node : styled) {
    if (apply_span_color_styles(copy, node, table, theme, theme_stream)) themed = true;
  }
  // The copy carries the source's stamp XOR the rotated digests of the
  // table and of the theme values used, in place of the stamps its writes
  // took, so that the same resolution always stamps alike.
  const std::uint64_t used = themed ? theme_stream.finish() : 0;
  // With no theme value used, `used` is 0 and not the hash of an empty stream, so a theme without
  // a match stamps like no theme at all.
  copy.set_stamp(scene.stamp() ^ std::rotl(table.digest() ^ used, 16));
  return MaybeOwnedScene::owned(std::move(copy));
}

}  // namespace florn::domain::styles
