/*
 * Turns inspector model values into one fixed text form, piece by piece, through a set of write
 * overloads over a sink. Scalars, quoted text and the optional, list and map wrappers form the
 * base; record adds a tag and braces, and the struct overloads pass their fields to it. Nested
 * calls find overloads declared further down because the sink type belongs to this namespace, so a
 * sink defined elsewhere would lose them. text_of gathers the pieces in a string, while HashSink
 * feeds them to a hasher. Changing a tag or the order of fields changes both results.
 */
#pragma once
// The canonical text of model values, written into any sink with
// `put(std::string_view)`: a growing string for property texts, or a hasher
// for section fingerprints (which never build the text). Floats use the
// debug form ("0.0", "-0.0", one "NaN" for every NaN), texts are quoted and
// escaped, optional values read none / some(...), lists are bracketed.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/hash/siphash.hpp"
#include "base/text/float_text.hpp"
#include "ui/bands/inspector/model/selection_model.hpp"

namespace florn::ui::inspector::canonical {

// Appends to a string it does not own, so the string must outlive the sink and keeps whatever it
// held before.
struct StringSink {
  std::string& out;
  void put(std::string_view text) { out.append(text); }
};

// Borrows the hasher, so the caller starts it and takes the result. Text is passed on as raw bytes
// with no separator, which leaves the quotes, commas and brackets from the write overloads to mark
// where values end.
struct HashSink {
  base::SipHasher13& hasher;
  void put(std::string_view text) {
    hasher.write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
};

template <typename S>
void write(S& s, float value) {
  s.put(base::debug_f32(value));
}
// A bare string literal passed to write would land here, since a pointer converts to bool ahead of
// any conversion to string_view. Fixed text therefore goes through put, and texts to be quoted
// must be a string or a string_view.
template <typename S>
void write(S& s, bool value) {
  s.put(value ? "true" : "false");
}
template <typename S>
void write(S& s, std::uint8_t value) {
  s.put(std::to_string(static_cast<unsigned>(value)));
}
template <typename S>
void write(S& s, std::uint32_t value) {
  s.put(std::to_string(value));
}
template <typename S>
void write(S& s, std::uint64_t value) {
  s.put(std::to_string(value));
}
// Quoted, with '"' and '\' escaped, so no list of texts reads like another.
template <typename S>
void write(S& s, std::string_view text) {
  s.put("\"");
  // Unescaped stretches are sent whole, and from marks where the next one starts. For a"b the sink
  // gets a, then the escaped quote, then b, all between the outer quotes. Empty text gives just
  // the two quotes.
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"' && text[i] != '\\') continue;
    s.put(text.substr(from, i - from));
    s.put(text[i] == '"' ? "\\\"" : "\\\\");
    from = i + 1;
  }
  s.put(text.substr(from));
  s.put("\"");
}
template <typename S>
void write(S& s, const std::string& text) {
  write(s, std::string_view(text));
}
template <typename S>
void write(S& s, const NodeId& id) {
  s.put(id.to_string());
}
template <typename S>
void write(S& s, const domain::Rgba& c) {
  s.put("rgba(");
  write(s, c.red);
  s.put(",");
  write(s, c.green);
  s.put(",");
  write(s, c.blue);
  s.put(",");
  write(s, c.alpha);
  s.put(")");
}
// The unquoted none cannot be confused with a present text of the same letters, which reads
// some("none"). An optional inside another stays distinct too, as some(none) differs from none.
template <typename S, typename T>
void write(S& s, const std::optional<T>& value) {
  if (!value) {
    s.put("none");
    return;
  }
  s.put("some(");
  write(s, *value);
  s.put(")");
}
template <typename S, typename T>
void write(S& s, const std::vector<T>& list) {
  s.put("[");
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) s.put(",");
    // The packed vector of bool may hand out a proxy object instead of a bool. The cast makes sure
    // the bool overload is chosen.
    if constexpr (std::is_same_v<T, bool>) {
      write(s, static_cast<bool>(list[i]));
    } else {
      write(s, list[i]);
    }
  }
  s.put("]");
}
template <typename S, typename K, typename V>
void write(S& s, const std::map<K, V>& map) {
  s.put("{");
  bool first = true;
  // A std::map iterates in key order, so two maps with equal contents give the same text however
  // they were filled.
  for (const auto& [key, value] : map) {
    if (!first) s.put(",");
    first = false;
    write(s, key);
    s.put(":");
    write(s, value);
  }
  s.put("}");
}

// Records: a name, then the fields in order.
template <typename S, typename... Fields>
void record(S& s, std::string_view name, const Fields&... fields) {
  s.put(name);
  s.put("{");
  // The comma fold runs from left to right, so fields appear in argument order, with a comma
  // before each one but the first. A vec2 of 1 and 2 reads vec2{1.0,2.0}, and a record without
  // fields reads as its name and empty braces.
  bool first = true;
  ((s.put(first ? "" : ","), first = false, write(s, fields)), ...);
  s.put("}");
}

template <typename S>
void write(S& s, const base::Vec2& v) {
  record(s, "vec2", v.x, v.y);
}

template <typename S>
void write(S& s, const domain::GradientStop& stop) {
  record(s, "stop", stop.color, stop.position);
}
template <typename S>
void write(S& s, const domain::MeshPoint& point) {
  record(s, "point", point.position, point.color);
}
template <typename S>
void write(S& s, const domain::AssetId& id) {
  s.put(id.to_string());
}

template <typename S>
void write(S& s, const domain::Paint& paint) {
  // The tag keeps the alternatives apart. The last branch is a plain else that expects an image,
  // so a new kind of paint needs its own branch before it.
  std::visit(
      [&s](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, domain::Paint::Solid>) {
          record(s, "solid", k.color, k.enabled);
        } else if constexpr (std::is_same_v<K, domain::Paint::Gradient>) {
          record(s, "gradient", static_cast<std::uint8_t>(k.gradient.kind), k.gradient.center, k.gradient.size,
                 k.gradient.rotation, k.gradient.stops, k.enabled);
        } else if constexpr (std::is_same_v<K, domain::Paint::MeshGradient>) {
          record(s, "mesh", k.rows, k.columns, k.points, k.enabled);
        } else {
          record(s, "image", k.asset, static_cast<std::uint8_t>(k.fit), k.opacity, k.enabled);
        }
      },
      paint.kind);
}

template <typename S>
void write(S& s, const domain::Stroke& stroke) {
  // Enums have no write overload and go in as numbers. Their numeric values are thus part of the
  // text, and renumbering an enumerator changes it.
  record(s, "stroke", stroke.paints, stroke.width, static_cast<std::uint8_t>(stroke.alignment),
         static_cast<std::uint8_t>(stroke.cap), static_cast<std::uint8_t>(stroke.join), stroke.miter_limit,
         stroke.dashes, stroke.dash_offset);
}

template <typename S>
void write(S& s, const domain::Effect& effect) {
  // Drop and inner shadows list the same fields, as do the two blurs, so the tag alone separates
  // them when their values are equal.
  std::visit(
      [&s](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, domain::Effect::DropShadow>) {
          record(s, "drop", k.offset, k.blur, k.spread, k.color, k.enabled);
        } else if constexpr (std::is_same_v<K, domain::Effect::InnerShadow>) {
          record(s, "inner", k.offset, k.blur, k.spread, k.color, k.enabled);
        } else if constexpr (std::is_same_v<K, domain::Effect::LayerBlur>) {
          record(s, "layer", k.radius, k.enabled);
        } else {
          record(s, "background", k.radius, k.enabled);
        }
      },
      effect.kind);
}

template <typename S>
void write(S& s, const domain::CornerRadius& r) {
  record(s, "radii", r.top_left, r.top_right, r.bottom_right, r.bottom_left);
}
template <typename S>
void write(S& s, const SizePair& p) {
  record(s, "size", p.width, p.height);
}
template <typename S>
void write(S& s, const AxisSizing& a) {
  // Bounds sit next to the mode, so a change to a minimum or maximum alters the text even when the
  // mode stays the same.
  record(s, "axis", a.mode, a.min, a.max);
}
template <typename S>
void write(S& s, const SizingModel& m) {
  record(s, "sizing", m.width, m.height);
}
template <typename S>
void write(S& s, const ConstraintsModel& c) {
  record(s, "constraints", c.horizontal, c.vertical);
}
template <typename S>
void write(S& s, const domain::ExportSetting& e) {
  record(s, "export", static_cast<std::uint8_t>(e.format), e.scale, e.suffix);
}
template <typename S>
void write(S& s, const StyleChoice& c) {
  record(s, "style", c.kind, c.name, c.bound);
}
template <typename S>
void write(S& s, const TextModel& t) {
  record(s, "text", t.family, t.color, t.size, t.letter_spacing, t.weight, t.style, t.line_height_mode,
         t.line_height, t.paragraph_spacing, t.align, t.vertical, t.resize, t.truncate);
}
template <typename S>
void write(S& s, const AutoLayoutModel& a) {
  // The four paddings are passed one by one because no write overload takes an array. They keep
  // the order of their indices.
  record(s, "auto-layout", a.padding[0], a.padding[1], a.padding[2], a.padding[3], a.gap, a.primary, a.cross,
         a.direction, a.wrap);
}
template <typename S>
void write(S& s, const domain::Shape& shape) {
  std::visit(
      [&s](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, domain::Shape::Ellipse>) {
          record(s, "ellipse", k.start, k.sweep, k.ratio);
        } else if constexpr (std::is_same_v<K, domain::Shape::Polygon>) {
          record(s, "polygon", k.sides, k.radius);
        } else if constexpr (std::is_same_v<K, domain::Shape::Star>) {
          record(s, "star", k.points, k.ratio);
        } else {
          // Whatever is not an ellipse, polygon or star reads line{}. No member is read here, so a
          // new shape kind would compile without complaint and needs a branch of its own.
          record(s, "line");
        }
      },
      shape.kind);
}
template <typename S>
void write(S& s, const PathModel& p) {
  // A path without a parametric shape begins path{none, while one with a shape nests that shape's
  // record inside some(...).
  record(s, "path", p.shape, p.closed);
}
template <typename S>
void write(S& s, const OverrideModel& o) {
  record(s, "override", o.path, o.property, o.value);
}
template <typename S>
void write(S& s, const InstanceModel& i) {
  record(s, "instance", i.main, i.choices, i.overrides, i.selected, i.scroll_offset, i.spatial);
}
template <typename S>
void write(S& s, const domain::Transition& t) {
  record(s, "transition", t.duration_ms, static_cast<std::uint8_t>(t.easing), static_cast<std::uint8_t>(t.kind),
         static_cast<std::uint8_t>(t.direction));
}
template <typename S>
void write(S& s, const InteractionModel& i) {
  record(s, "interaction", i.target, i.trigger, i.action, i.transition);
}
template <typename S>
void write(S& s, const domain::Background& b) {
  // As with shapes, the last branch reads no member of the alternative, so another background kind
  // must be given its own test above it.
  std::visit(
      [&s](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, domain::Background::Color>) {
          record(s, "color", k.color);
        } else if constexpr (std::is_same_v<K, domain::Background::Transparent>) {
          record(s, "transparent");
        } else {
          record(s, "hdri");
        }
      },
      b.kind);
}
template <typename S>
void write(S& s, const domain::PrototypeDevice& d) {
  record(s, "device", d.model, d.finish, static_cast<std::uint8_t>(d.orientation), static_cast<std::uint8_t>(d.show),
         static_cast<std::uint8_t>(d.status_bar), d.background);
}
template <typename S>
void write(S& s, const ScrollPositionModel& p) {
  record(s, "scroll-position", p.kind, p.edge, p.until, p.offset);
}
template <typename S>
void write(S& s, const ScrollBehaviourModel& b) {
  record(s, "behaviour", b.bounce, b.start, b.snap, b.scrollbars);
}
template <typename S>
void write(S& s, const StartEntry& e) {
  record(s, "start", e.node, e.name);
}
template <typename S>
void write(S& s, const PrototypeModel& p) {
  // The device, starts and other nested values are expanded through their own overloads, so a
  // change deep inside one of them shows up in the text of the whole prototype model.
  record(s, "prototype", p.device, p.scroll_axis, p.behaviour, p.scroll_position, p.parent_name, p.frame_name,
         p.starts, p.target_indices, p.back);
}

// The canonical text of one value.
template <typename T>
[[nodiscard]] std::string text_of(const T& value) {
  // The sink refers to this local string, so the text is complete once write returns and can then
  // be handed back.
  std::string out;
  StringSink sink{out};
  write(sink, value);
  return out;
}

}  // namespace florn::ui::inspector::canonical
