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

using internal::array_of;
using internal::flag;
using internal::number;
using internal::object_of;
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
  return array_of({number(values[0]), number(values[1]), number(values[2]), number(values[3])});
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
          return object_of({{"kind", text("ellipse")},
                                      {"ratio", number(kind.ratio)},
                                      {"start", number(kind.start)},
                                      {"sweep", number(kind.sweep)}});
        } else if constexpr (std::is_same_v<Kind, domain::Shape::Polygon>) {
          return object_of({{"kind", text("polygon")},
                                      {"radius", number(kind.radius)},
                                      {"sides", json::Value::unsigned_integer(kind.sides)}});
        } else if constexpr (std::is_same_v<Kind, domain::Shape::Star>) {
          return object_of({{"kind", text("star")},
                                      {"points", json::Value::unsigned_integer(kind.points)},
                                      {"ratio", number(kind.ratio)}});
        } else {
          return object_of({{"kind", text("line")}});
        }
      },
      shape.kind);
}

json::Value text_block_json(const domain::TextBlock& block) {
  const auto line_height = std::visit(
      [](const auto& kind) -> json::Value {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, domain::LineHeight::Auto>) {
          return object_of({{"kind", text("auto")}, {"value", number(0)}});
        } else if constexpr (std::is_same_v<Kind, domain::LineHeight::Multiple>) {
          return object_of({{"kind", text("multiple")}, {"value", number(kind.factor)}});
        } else {
          return object_of({{"kind", text("absolute")}, {"value", number(kind.value)}});
        }
      },
      block.line_height.kind);
  return object_of({{"align", named(kAligns, block.align)},
                              {"lineHeight", line_height},
                              {"paragraphSpacing", number(block.paragraph_spacing)},
                              {"resize", named(kResizes, block.resize)},
                              {"truncate", named(kTruncates, block.truncate)},
                              {"verticalAlign", named(kVerticalAligns, block.vertical_align)}});
}

json::Value auto_layout_json(const domain::AutoLayout& layout) {
  const domain::Padding& padding = layout.padding;
  return object_of({
      {"cross", named(kCross, layout.cross)},
      {"direction", text(layout.direction == domain::LayoutDirection::Horizontal ? "horizontal" : "vertical")},
      {"gap", number(layout.gap)},
      {"padding", object_of({{"bottom", number(padding.bottom)},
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
    out.push_back(object_of({{"dangling", flag(entry.dangling)},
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
  // In name order, "strokes" when present included.
  std::vector<Member> members;
  members.reserve(8);
  members.push_back({"cornerRadius", or_null(resolved.corner_radius, four)});
  members.push_back({"effects", effects_json(resolved.effects)});
  members.push_back({"fill", or_null(resolved.fill, [](const auto& paints) { return paints_json(paints); })});
  members.push_back({"opacity", number(resolved.opacity)});
  if (resolved.strokes) members.push_back({"strokes", strokes_json(*resolved.strokes)});
  members.push_back({"text", text(resolved.text)});
  members.push_back({"textSpans", text_spans_json(resolved.text_spans)});
  members.push_back({"visible", flag(resolved.visible)});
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
  // Each member is moved in: a list initialiser would copy every nested
  // value, and a node record nests many. The optional members take their
  // place in name order, so that nothing needs sorting.
  std::vector<Member> members;
  members.reserve(48);
  const auto add = [&members](std::string_view name, json::Value value) {
    members.push_back(Member{std::string(name), std::move(value)});
  };
  add("autoLayout", or_null(node.auto_layout, auto_layout_json));
  add("blendMode", blend_name(node.blend_mode));
  add("clipsContent", or_null(node.clips_content, flag));
  add("constraints", object_of({{"horizontal", named(kAnchors, node.constraints.horizontal)},
                                          {"vertical", named(kAnchors, node.constraints.vertical)}}));
  add("cornerRadius", or_null(node.corner_radius, four));
  add("depth", json::Value::unsigned_integer(node.depth));
  add("effects", effects_json(node.effects));
  add("exports", exports_json(node.exports));
  add("fill", or_null(node.fill, [](const auto& paints) { return paints_json(paints); }));
  add("handle", id_text(node.handle));
  add("height", number(node.height));
  add("imageAsset", or_null(node.image_asset, [](const auto& asset) { return text(asset.to_string()); }));
  add("imageSourceName", or_null(node.image_source_name, [](const auto& name) { return text(name); }));
  add("instanceScene", or_null(node.instance_scene, [](const auto& scene) { return id_text(scene); }));
  add("kind", text(node.kind));
  add("layoutPosition", text(node.layout_position == domain::LayoutPosition::Auto ? "auto" : "absolute"));
  add("locked", flag(node.locked));
  add("mask", flag(node.mask));
  if (node.masked_by) add("masked_by", id_text(*node.masked_by));
  add("name", text(node.name));
  if (node.note_kind) add("noteKind", named(kNoteKinds, *node.note_kind));
  add("opacity", number(node.opacity));
  add("overrides", overrides_json(node.overrides));
  add("parent", or_null(node.parent, [](const auto& parent) { return id_text(parent); }));
  add("placed", flag(node.placed));
  add("resolvedAppearance", or_null(node.resolved_appearance, resolved_json));
  add("resolvedHeight", number(node.resolved_height));
  add("resolvedWidth", number(node.resolved_width));
  add("resolvedX", number(node.resolved_x));
  add("resolvedY", number(node.resolved_y));
  add("rotationDegrees", number(node.rotation_degrees));
  add("scaleX", number(node.scale_x));
  add("scaleY", number(node.scale_y));
  add("scroll", or_null(node.scroll, [](auto axis) { return named(kScrollAxes, axis); }));
  if (node.scroll_behaviour && !(*node.scroll_behaviour == domain::FrameScrollBehaviour{})) {
    add("scrollBehaviour", write_scroll_behaviour(behaviour_row(*node.scroll_behaviour)));
  }
  if (auto position = position_row(node.scroll_position)) add("scrollPosition", write_scroll_position(*position));
  add("shape", or_null(node.shape, shape_json));
  add("sizing", object_of({{"height", sizing_axis_json(node.sizing.height)},
                                     {"width", sizing_axis_json(node.sizing.width)}}));
  add("strokeSupported", flag(node.stroke_supported));
  add("strokes", strokes_json(node.strokes));
  add("styles", styles_json(node.styles));
  add("text", text(node.text));
  add("textBlock", or_null(node.text_block, text_block_json));
  add("textSpans", text_spans_json(node.text_spans));
  add("visible", flag(node.visible));
  add("width", number(node.width));
  add("x", number(node.x));
  add("y", number(node.y));
  return json::Value::object(std::move(members));
}

}  // namespace florn::mcp::readback
