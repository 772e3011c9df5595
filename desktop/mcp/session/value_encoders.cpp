/*
 * Turns parsed JSON arguments into flat lists of values and joins them into text. The readers
 * member, element and elements return null or an empty list for whatever is absent, so the
 * encoders above them need no checks and still write a field for a missing member. The inner
 * syntax nests by separator: a comma between values, a bar between the parts of an effect, a
 * semicolon between paints or effects. join_fields puts the outer separator between whole fields.
 */
#include "mcp/session/value_encoders.hpp"

#include <array>
#include <string_view>

#include "base/json/writer.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::mcp::session {
namespace {

using Kind = json::Value::Kind;

// The readers return references, so the null they fall back on must outlive the call.
const json::Value kNull;

const json::Value& member(const json::Value& object, std::string_view name) {
  if (object.kind() != Kind::Object) return kNull;
  const json::Value* found = object.find(name);
  return found != nullptr ? *found : kNull;
}

const json::Value& element(const json::Value& array, std::size_t index) {
  if (array.kind() != Kind::Array || array.as_array().size() <= index) return kNull;
  return array.as_array()[index];
}

// Anything but an array reads as an empty list, so loops over it simply do not run.
const json::Value::Array& elements(const json::Value& value) {
  static const json::Value::Array kEmpty;
  return value.kind() == Kind::Array ? value.as_array() : kEmpty;
}

// A null value gives an empty text but keeps its separators: 1, null, 3 becomes "1,,3", and later
// values hold their positions.
std::string joined(const std::vector<json::Value>& values, char separator) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += separator;
    out += field_text(values[i]);
  }
  return out;
}

void append(std::vector<json::Value>& to, std::vector<json::Value> values) {
  for (auto& value : values) to.push_back(std::move(value));
}

// The order of the pushes is the format: the letter and the enabled flag come first, then the
// values of that type of paint. Moving a push changes what each position means.
std::vector<json::Value> paint_values(const json::Value& paint) {
  const json::Value& type = member(paint, "type");
  const std::string_view word = type.kind() == Kind::String ? std::string_view(type.as_string()) : "";
  std::vector<json::Value> values;
  const auto letter = [&](std::string_view l) {
    values.push_back(json::Value::string(std::string(l)));
    values.push_back(member(paint, "enabled"));
  };
  if (word == "solid") {
    letter("s");
    append(values, color_values(member(paint, "color")));
  } else if (word == "image") {
    letter("i");
    // An absent asset still takes its place, so fit and opacity do not move up.
    for (const std::string_view name : {"asset", "fit", "opacity"}) values.push_back(member(paint, name));
  } else if (word == "gradient") {
    letter("g");
    const json::Value& center = member(paint, "center");
    const json::Value& size = member(paint, "size");
    values.push_back(member(paint, "gradientType"));
    values.push_back(element(center, 0));
    values.push_back(element(center, 1));
    values.push_back(element(size, 0));
    values.push_back(element(size, 1));
    values.push_back(member(paint, "rotation"));
    const auto& stops = elements(member(paint, "stops"));
    // The stops are written flat into the same comma list, five values each, so their count goes
    // before them. Two stops give 2 + 6 + 1 + 10 = 19 values for the paint.
    values.push_back(json::Value::unsigned_integer(stops.size()));
    for (const auto& stop : stops) {
      append(values, color_values(member(stop, "color")));
      values.push_back(member(stop, "position"));
    }
  } else {
    // Any other word ends here, as does a missing type, since nothing is refused.
    letter("m");
    values.push_back(member(paint, "columns"));
    values.push_back(member(paint, "rows"));
    for (const auto& point : elements(member(paint, "points"))) {
      // A point is a pair of coordinates and a colour: [[0,1],{...}] gives two coordinates and
      // four colour values.
      for (const auto& coordinate : elements(element(point, 0))) values.push_back(coordinate);
      append(values, color_values(element(point, 1)));
    }
  }
  return values;
}

std::string effects_text(const json::Value& effects) {
  std::string out;
  bool first = true;
  for (const auto& effect : elements(effects)) {
    if (!first) out += ';';
    first = false;
    std::vector<json::Value> values;
    // The presence of "radius" picks the form, not the kind. With it there is one value; without
    // it there are eight, four for the shadow's geometry and four for its colour.
    if (effect.kind() == Kind::Object && effect.find("radius") != nullptr) {
      values.push_back(member(effect, "radius"));
    } else {
      for (const std::string_view name : {"offsetX", "offsetY", "blur", "spread"}) values.push_back(member(effect, name));
      append(values, color_values(member(effect, "color")));
    }
    // An enabled "layer blur" of radius 4 becomes "layer blur|1|4".
    out += field_text(member(effect, "kind"));
    out += '|';
    out += field_text(member(effect, "enabled"));
    out += '|';
    out += joined(values, ',');
  }
  return out;
}

}  // namespace

std::string field_text(const json::Value& value) {
  switch (value.kind()) {
    case Kind::Null: return {};
    case Kind::Bool: return value.as_bool() ? "1" : "0";
    case Kind::String: return std::string(value.as_string());
    case Kind::Unsigned:
    case Kind::Negative:
    case Kind::Double:
    case Kind::Array:
    // Numbers keep the spelling of their kind, so an integer 1 and a floating 1.0 give different
    // texts.
    case Kind::Object: return json::to_text(value);
  }
  std::unreachable();
}

std::vector<json::Value> color_values(const json::Value& color) {
  return {member(color, "red"), member(color, "green"), member(color, "blue"), member(color, "alpha")};
}

std::vector<json::Value> text_style_values(const json::Value& style) {
  const json::Value& family = member(style, "family");
  std::vector<json::Value> values;
  // The family is the only value escaped here. One that is not a string becomes null and keeps its
  // place, so size stays the second value.
  values.push_back(family.kind() == Kind::String ? json::Value::string(protocol::escape_field(family.as_string()))
                                                 : json::Value::null());
  for (const std::string_view name : {"size", "weight", "style"}) values.push_back(member(style, name));
  append(values, color_values(member(style, "color")));
  values.push_back(member(style, "letterSpacing"));
  return values;
}

std::string paints_text(const json::Value& paints) {
  std::string out;
  bool first = true;
  for (const auto& paint : elements(paints)) {
    if (!first) out += ';';
    first = false;
    out += joined(paint_values(paint), ',');
  }
  return out;
}

std::vector<json::Value> style_value_values(const json::Value& value) {
  const json::Value& kind = member(value, "kind");
  // The kind is the first value even when it is null. A colour or effect style has one more value
  // after it, a text style nine.
  std::vector<json::Value> values = {kind};
  const std::string_view word = kind.kind() == Kind::String ? std::string_view(kind.as_string()) : "";
  if (word == "color") {
    values.push_back(json::Value::string(paints_text(member(value, "paints"))));
  } else if (word == "text") {
    append(values, text_style_values(member(value, "text")));
  } else {
    // Every word other than "color" and "text" is read as a list of effects.
    values.push_back(json::Value::string(effects_text(member(value, "effects"))));
  }
  return values;
}

std::string join_fields(std::span<const json::Value> values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The separator stands only between fields. A single null field therefore gives the same empty
    // text as an empty list.
    if (i > 0) out += protocol::kUnitSeparator;
    out += field_text(values[i]);
  }
  return out;
}

}  // namespace florn::mcp::session
