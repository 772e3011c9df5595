#include "mcp/readback/node_json.hpp"

#include <array>
#include <string_view>
#include <type_traits>
#include <variant>

#include "mcp/readback/internal/json_bits.hpp"
#include "mcp/readback/reply_writers.hpp"
#include "mcp/readback/values_json.hpp"

namespace florn::mcp::readback {
namespace {

using Member = json::Value::Member;

using internal::flag;
using internal::number;
using internal::text;
template <typename Id>
json::Value id_text(const Id& id) {
  return text(id.to_string());
}
template <typename T, typename F>
json::Value or_null(const std::optional<T>& value, F write) {
  return value ? write(*value) : json::Value::null();
}
template <typename T, std::size_t N>
json::Value named(const std::array<std::string_view, N>& names, T value) {
  return text(names.at(static_cast<std::size_t>(value)));
}

constexpr std::array<std::string_view, 5> kAnchors = {"start", "end", "center", "stretch", "scale"};
constexpr std::array<std::string_view, 4> kPrimary = {"start", "center", "end", "space between"};
constexpr std::array<std::string_view, 4> kCross = {"start", "center", "end", "stretch"};
constexpr std::array<std::string_view, 4> kAligns = {"left", "center", "right", "justify"};
constexpr std::array<std::string_view, 3> kVerticalAligns = {"top", "middle", "bottom"};
constexpr std::array<std::string_view, 3> kResizes = {"auto width", "auto height", "fixed"};
constexpr std::array<std::string_view, 3> kTruncates = {"none", "clip", "ellipsis"};
constexpr std::array<std::string_view, 5> kStyleKinds = {"color", "text", "effect", "strokeColor", "textColor"};
constexpr std::array<std::string_view, 5> kOverrideKeys = {"text", "fill", "visible", "opacity", "corner radius"};
constexpr std::array<std::string_view, 4> kNodeExportFormats = {"png", "jpeg", "webp", "pdf"};
constexpr std::array<std::string_view, 3> kNoteKinds = {"comment", "prompt", "context"};
constexpr std::array<std::string_view, 3> kScrollAxes = {"horizontal", "vertical", "both"};

json::Value four(const std::array<float, 4>& values) {
  return json::Value::array({number(values[0]), number(values[1]), number(values[2]), number(values[3])});
}

// Five names; every other mode reads as normal.
json::Value blend_name(domain::BlendMode mode) {
  switch (mode) {
    case domain::BlendMode::Multiply: return text("multiply");
    case domain::BlendMode::Screen: return text("screen");
    case domain::BlendMode::LinearDodge: return text("linear dodge");
    case domain::BlendMode::Exclusion: return text("exclusion");
    default: return text("normal");
  }
}

json::Value shape_json(const domain::Shape& shape) {
  return std::visit(
      [](const auto& kind) -> json::Value {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, domain::Shape::Ellipse>) {
          return json::Value::object({{"kind", text("ellipse")},
                                      {"ratio", number(kind.ratio)},
                                      {"start", number(kind.start)},
                                      {"sweep", number(kind.sweep)}});
        } else if constexpr (std::is_same_v<Kind, domain::Shape::Polygon>) {
          return json::Value::object({{"kind", text("polygon")},
                                      {"radius", number(kind.radius)},
                                      {"sides", json::Value::unsigned_integer(kind.sides)}});
        } else if constexpr (std::is_same_v<Kind, domain::Shape::Star>) {
          return json::Value::object({{"kind", text("star")},
                                      {"points", json::Value::unsigned_integer(kind.points)},
                                      {"ratio", number(kind.ratio)}});
        } else {
          return json::Value::object({{"kind", text("line")}});
        }
      },
      shape.kind);
}

json::Value text_block_json(const domain::TextBlock& block) {
  const auto line_height = std::visit(
      [](const auto& kind) -> json::Value {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, domain::LineHeight::Auto>) {
          return json::Value::object({{"kind", text("auto")}, {"value", number(0)}});
        } else if constexpr (std::is_same_v<Kind, domain::LineHeight::Multiple>) {
          return json::Value::object({{"kind", text("multiple")}, {"value", number(kind.factor)}});
        } else {
          return json::Value::object({{"kind", text("absolute")}, {"value", number(kind.value)}});
        }
      },
      block.line_height.kind);
  return json::Value::object({{"align", named(kAligns, block.align)},
                              {"lineHeight", line_height},
                              {"paragraphSpacing", number(block.paragraph_spacing)},
                              {"resize", named(kResizes, block.resize)},
                              {"truncate", named(kTruncates, block.truncate)},
                              {"verticalAlign", named(kVerticalAligns, block.vertical_align)}});
}

json::Value auto_layout_json(const domain::AutoLayout& layout) {
  const domain::Padding& padding = layout.padding;
  return json::Value::object({
      {"cross", named(kCross, layout.cross)},
      {"direction", text(layout.direction == domain::LayoutDirection::Horizontal ? "horizontal" : "vertical")},
      {"gap", number(layout.gap)},
      {"padding", json::Value::object({{"bottom", number(padding.bottom)},
                                       {"left", number(padding.left)},
                                       {"right", number(padding.right)},
                                       {"top", number(padding.top)}})},
      {"primary", named(kPrimary, layout.primary)},
      {"wrap", flag(layout.wrap)},
  });
}

json::Value override_value_json(const domain::OverrideValue& value, std::string_view key) {
  std::vector<Member> members = {{"key", text(key)}};
  std::visit(
      [&](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, domain::OverrideValue::Text>) {
          members.push_back({"content", text(kind.text)});
        } else if constexpr (std::is_same_v<Kind, domain::OverrideValue::Fill>) {
          members.push_back({"paints", paints_json(kind.paints)});
        } else if constexpr (std::is_same_v<Kind, domain::OverrideValue::Visible>) {
          members.push_back({"visible", flag(kind.visible)});
        } else if constexpr (std::is_same_v<Kind, domain::OverrideValue::Opacity>) {
          members.push_back({"opacity", number(kind.opacity)});
        } else {
          const auto& r = kind.radius;
          members.push_back({"corners", four({r.top_left, r.top_right, r.bottom_right, r.bottom_left})});
        }
      },
      value.kind);
  return json::Value::object(std::move(members));
}

json::Value overrides_json(const std::vector<protocol::OverrideRef>& overrides) {
  json::Value::Array out;
  for (const auto& entry : overrides) {
    json::Value::Array path;
    for (const auto& node : entry.path) path.push_back(id_text(node));
    const std::string_view key = kOverrideKeys.at(static_cast<std::size_t>(entry.key));
    out.push_back(json::Value::object({{"dangling", flag(entry.dangling)},
                                       {"key", text(key)},
                                       {"path", json::Value::array(std::move(path))},
                                       {"value", override_value_json(entry.value, key)}}));
  }
  return json::Value::array(std::move(out));
}

json::Value styles_json(const std::vector<protocol::StyleRef>& styles) {
  json::Value::Array out;
  for (const auto& style : styles) {
    out.push_back(json::Value::object(
        {{"dangling", flag(style.dangling)}, {"kind", named(kStyleKinds, style.kind)}, {"style", id_text(style.style)}}));
  }
  return json::Value::array(std::move(out));
}

json::Value exports_json(const std::vector<domain::ExportSetting>& exports) {
  json::Value::Array out;
  for (const auto& setting : exports) {
    out.push_back(json::Value::object(
        {{"format", named(kNodeExportFormats, setting.format)}, {"scale", number(setting.scale)}, {"suffix", text(setting.suffix)}}));
  }
  return json::Value::array(std::move(out));
}

json::Value resolved_json(const protocol::ResolvedAppearance& resolved) {
  std::vector<Member> members = {
      {"cornerRadius", or_null(resolved.corner_radius, four)},
      {"effects", effects_json(resolved.effects)},
      {"fill", or_null(resolved.fill, [](const auto& paints) { return paints_json(paints); })},
      {"opacity", number(resolved.opacity)},
      {"text", text(resolved.text)},
      {"textSpans", text_spans_json(resolved.text_spans)},
      {"visible", flag(resolved.visible)},
  };
  if (resolved.strokes) members.push_back({"strokes", strokes_json(*resolved.strokes)});
  return json::Value::object(std::move(members));
}

ScrollBehaviourRow behaviour_row(const domain::FrameScrollBehaviour& behaviour) {
  ScrollBehaviourRow row;
  row.snap = static_cast<prototype::BehaviourSnap>(behaviour.snap);
  row.scrollbars = static_cast<prototype::BehaviourScrollbars>(behaviour.scrollbars);
  row.bounce = behaviour.bounce;
  if (const auto* layer = std::get_if<domain::ScrollStart::Layer>(&behaviour.start.kind)) row.start_layer = layer->node.uuid();
  return row;
}

std::optional<ScrollPositionRow> position_row(const domain::ScrollPosition& position) {
  if (std::holds_alternative<domain::ScrollPosition::ScrollWithParent>(position.kind)) return std::nullopt;
  ScrollPositionRow row;
  row.kind = ReadScrollPosition::Fixed;
  if (const auto* sticky = std::get_if<domain::ScrollPosition::Sticky>(&position.kind)) {
    row.kind = ReadScrollPosition::Sticky;
    row.edge = static_cast<prototype::StickyEdge>(sticky->edge);
    row.offset = sticky->offset;
    row.until = static_cast<prototype::StickyUntil>(sticky->until);
  }
  return row;
}

}  // namespace

json::Value node_json(const protocol::NodeView& node) {
  std::vector<Member> members = {
      {"autoLayout", or_null(node.auto_layout, auto_layout_json)},
      {"blendMode", blend_name(node.blend_mode)},
      {"clipsContent", or_null(node.clips_content, flag)},
      {"constraints", json::Value::object({{"horizontal", named(kAnchors, node.constraints.horizontal)},
                                           {"vertical", named(kAnchors, node.constraints.vertical)}})},
      {"cornerRadius", or_null(node.corner_radius, four)},
      {"depth", json::Value::unsigned_integer(node.depth)},
      {"effects", effects_json(node.effects)},
      {"exports", exports_json(node.exports)},
      {"fill", or_null(node.fill, [](const auto& paints) { return paints_json(paints); })},
      {"handle", id_text(node.handle)},
      {"height", number(node.height)},
      {"imageAsset", or_null(node.image_asset, [](const auto& asset) { return text(asset.to_string()); })},
      {"imageSourceName", or_null(node.image_source_name, [](const auto& name) { return text(name); })},
      {"instanceScene", or_null(node.instance_scene, [](const auto& scene) { return id_text(scene); })},
      {"kind", text(node.kind)},
      {"layoutPosition", text(node.layout_position == domain::LayoutPosition::Auto ? "auto" : "absolute")},
      {"locked", flag(node.locked)},
      {"mask", flag(node.mask)},
      {"name", text(node.name)},
      {"opacity", number(node.opacity)},
      {"overrides", overrides_json(node.overrides)},
      {"parent", or_null(node.parent, [](const auto& parent) { return id_text(parent); })},
      {"placed", flag(node.placed)},
      {"resolvedAppearance", or_null(node.resolved_appearance, resolved_json)},
      {"resolvedHeight", number(node.resolved_height)},
      {"resolvedWidth", number(node.resolved_width)},
      {"resolvedX", number(node.resolved_x)},
      {"resolvedY", number(node.resolved_y)},
      {"rotationDegrees", number(node.rotation_degrees)},
      {"scaleX", number(node.scale_x)},
      {"scaleY", number(node.scale_y)},
      {"scroll", or_null(node.scroll, [](auto axis) { return named(kScrollAxes, axis); })},
      {"shape", or_null(node.shape, shape_json)},
      {"sizing", json::Value::object({{"height", sizing_axis_json(node.sizing.height)},
                                      {"width", sizing_axis_json(node.sizing.width)}})},
      {"strokeSupported", flag(node.stroke_supported)},
      {"strokes", strokes_json(node.strokes)},
      {"styles", styles_json(node.styles)},
      {"text", text(node.text)},
      {"textBlock", or_null(node.text_block, text_block_json)},
      {"textSpans", text_spans_json(node.text_spans)},
      {"visible", flag(node.visible)},
      {"width", number(node.width)},
      {"x", number(node.x)},
      {"y", number(node.y)},
  };
  if (node.masked_by) members.push_back({"masked_by", id_text(*node.masked_by)});
  if (node.note_kind) members.push_back({"noteKind", named(kNoteKinds, *node.note_kind)});
  if (node.scroll_behaviour && !(*node.scroll_behaviour == domain::FrameScrollBehaviour{})) {
    members.push_back({"scrollBehaviour", write_scroll_behaviour(behaviour_row(*node.scroll_behaviour))});
  }
  if (auto position = position_row(node.scroll_position)) {
    members.push_back({"scrollPosition", write_scroll_position(*position)});
  }
  return json::Value::object(std::move(members));
}

}  // namespace florn::mcp::readback
