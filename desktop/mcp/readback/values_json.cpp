#include "mcp/readback/values_json.hpp"

#include <fmt/format.h>

#include <array>
#include <type_traits>
#include <utility>
#include <variant>

#include "mcp/readback/internal/json_bits.hpp"
#include "mcp/readback/reply_writers.hpp"

namespace florn::mcp::readback {
namespace {

using Member = json::Value::Member;

using internal::array_of;
using internal::number;
using internal::object_of;
using internal::text;
json::Value number_pair(float a, float b) { return array_of({number(a), number(b)}); }

template <typename T, std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& names, T value) {
  return names.at(static_cast<std::size_t>(value));
}

constexpr std::array<std::string_view, 3> kGradientKinds = {"linear", "radial", "angular"};
constexpr std::array<std::string_view, 3> kFits = {"stretch", "fill", "fit"};
constexpr std::array<std::string_view, 3> kAlignments = {"inside", "center", "outside"};
constexpr std::array<std::string_view, 3> kCaps = {"butt", "round", "square"};
constexpr std::array<std::string_view, 3> kJoins = {"miter", "round", "bevel"};
constexpr std::array<std::string_view, 9> kWeights = {"thin",   "extra light", "light",      "regular", "medium",
                                                      "semi bold", "bold",    "extra bold", "black"};
constexpr std::array<std::string_view, 3> kModes = {"fixed", "fill", "hug"};

json::Value paint_json(const domain::Paint& paint) {
  return std::visit(
      [](const auto& kind) -> json::Value {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, domain::Paint::Solid>) {
          return json::Value::object(
              {{"color", rgba_json(kind.color)}, {"enabled", json::Value::boolean(kind.enabled)}, {"type", text("solid")}});
        } else if constexpr (std::is_same_v<Kind, domain::Paint::Gradient>) {
          const domain::Gradient& gradient = kind.gradient;
          json::Value::Array stops;
          for (const auto& stop : gradient.stops) {
            stops.push_back(object_of({{"color", rgba_json(stop.color)}, {"position", number(stop.position)}}));
          }
          json::Value body = object_of({
              {"center", number_pair(gradient.center.x, gradient.center.y)},
              {"gradientType", text(name_of(kGradientKinds, gradient.kind))},
              {"rotation", number(gradient.rotation)},
              {"size", number_pair(gradient.size.x, gradient.size.y)},
              {"stops", json::Value::array(std::move(stops))},
          });
          return json::Value::object(
              {{"enabled", json::Value::boolean(kind.enabled)}, {"gradient", std::move(body)}, {"type", text("gradient")}});
        } else if constexpr (std::is_same_v<Kind, domain::Paint::MeshGradient>) {
          json::Value::Array points;
          for (const auto& point : kind.points) {
            points.push_back(array_of({number_pair(point.position.x, point.position.y), rgba_json(point.color)}));
          }
          return object_of({{"columns", json::Value::unsigned_integer(kind.columns)},
                                      {"enabled", json::Value::boolean(kind.enabled)},
                                      {"points", json::Value::array(std::move(points))},
                                      {"rows", json::Value::unsigned_integer(kind.rows)},
                                      {"type", text("meshGradient")}});
        } else {
          std::vector<Member> members;
          members.reserve(5);
          if (kind.asset) members.push_back({"asset", text(kind.asset->to_string())});
          members.push_back({"enabled", json::Value::boolean(kind.enabled)});
          members.push_back({"fit", text(name_of(kFits, kind.fit))});
          members.push_back({"opacity", number(kind.opacity)});
          members.push_back({"type", text("image")});
          return json::Value::object(std::move(members));
        }
      },
      paint.kind);
}

json::Value shadow_json(std::string_view kind, const auto& shadow) {
  return object_of({{"blur", number(shadow.blur)},
                              {"color", rgba_json(shadow.color)},
                              {"enabled", json::Value::boolean(shadow.enabled)},
                              {"kind", text(kind)},
                              {"offsetX", number(shadow.offset.x)},
                              {"offsetY", number(shadow.offset.y)},
                              {"spread", number(shadow.spread)}});
}

json::Value blur_json(std::string_view kind, const auto& blur) {
  return json::Value::object(
      {{"enabled", json::Value::boolean(blur.enabled)}, {"kind", text(kind)}, {"radius", number(blur.radius)}});
}

json::Value effect_json(const domain::Effect& effect) {
  return std::visit(
      [](const auto& kind) -> json::Value {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, domain::Effect::DropShadow>) {
          return shadow_json("drop shadow", kind);
        } else if constexpr (std::is_same_v<Kind, domain::Effect::InnerShadow>) {
          return shadow_json("inner shadow", kind);
        } else if constexpr (std::is_same_v<Kind, domain::Effect::LayerBlur>) {
          return blur_json("layer blur", kind);
        } else {
          return blur_json("background blur", kind);
        }
      },
      effect.kind);
}

}  // namespace

json::Value version(const protocol::ProjectVersion& version) {
  return object_of({{"document", text(version.document.to_string())},
                              {"revision", text(fmt::format("{}", version.revision))},
                              {"session", text(version.session.to_string())}});
}

json::Value rgba_json(const domain::Rgba& color) {
  return write_color(Color32{color.red, color.green, color.blue, color.alpha});
}

json::Value paints_json(std::span<const domain::Paint> paints) {
  json::Value::Array out;
  out.reserve(paints.size());
  for (const auto& paint : paints) out.push_back(paint_json(paint));
  return json::Value::array(std::move(out));
}

json::Value strokes_json(std::span<const domain::Stroke> strokes) {
  json::Value::Array out;
  out.reserve(strokes.size());
  for (const auto& stroke : strokes) {
    json::Value::Array dashes;
    for (const float dash : stroke.dashes) dashes.push_back(number(dash));
    out.push_back(object_of({{"alignment", text(name_of(kAlignments, stroke.alignment))},
                                       {"cap", text(name_of(kCaps, stroke.cap))},
                                       {"dashOffset", number(stroke.dash_offset)},
                                       {"dashes", json::Value::array(std::move(dashes))},
                                       {"join", text(name_of(kJoins, stroke.join))},
                                       {"miterLimit", number(stroke.miter_limit)},
                                       {"paints", paints_json(stroke.paints)},
                                       {"width", number(stroke.width)}}));
  }
  return json::Value::array(std::move(out));
}

json::Value effects_json(std::span<const domain::Effect> effects) {
  json::Value::Array out;
  out.reserve(effects.size());
  for (const auto& effect : effects) out.push_back(effect_json(effect));
  return json::Value::array(std::move(out));
}

std::string_view weight_name(domain::FontWeight weight) { return name_of(kWeights, weight); }

json::Value text_spans_json(std::span<const domain::TextSpan> spans) {
  json::Value::Array out;
  out.reserve(spans.size());
  for (const auto& span : spans) {
    const domain::TextStyle& style = span.style;
    json::Value written = object_of({
        {"color", rgba_json(style.color)},
        {"family", text(style.family)},
        {"letterSpacing", number(style.letter_spacing)},
        {"size", number(style.size)},
        {"style", text(style.style == domain::FontStyle::Italic ? "italic" : "normal")},
        {"weight", text(weight_name(style.weight))},
    });
    std::vector<Member> members;
    members.reserve(3);
    if (span.color_style) members.push_back({"colorStyle", text(span.color_style->to_string())});
    members.push_back({"style", std::move(written)});
    members.push_back({"text", text(span.text)});
    out.push_back(json::Value::object(std::move(members)));
  }
  return json::Value::array(std::move(out));
}

json::Value sizing_axis_json(const domain::AxisSizing& axis) {
  const auto bound = [](const std::optional<float>& value) { return value ? number(*value) : json::Value::null(); };
  return json::Value::object(
      {{"max", bound(axis.max)}, {"min", bound(axis.min)}, {"mode", text(name_of(kModes, axis.mode))}});
}

}  // namespace florn::mcp::readback
