/*
 * Turns domain values into JSON by issuing begin, key, value and end calls on a JsonOut. A public
 * list writer hands its span to write_list, which calls one per-element writer, and that may call
 * public writers again: a stroke writes its paints through write_paints, and a solid paint its
 * colour through write_rgba. The value forms run the same writers inside tree_of, so a change to a
 * writer shows in both. The only state shared between the calls is the JsonOut, so each key must
 * be followed by one value and each begin by its end. Nothing here sorts members: the order of the
 * calls is the order of the names, and a new key has to be put in its sorted place.
 */
#include "mcp/readback/values_json.hpp"

#include <array>
#include <type_traits>
#include <variant>

#include "mcp/readback/internal/out_bits.hpp"
#include "mcp/readback/reply_writers.hpp"

namespace florn::mcp::readback {
namespace {

using internal::write_decimal;
using internal::write_id;
using internal::write_name;

// These tables go to write_name together with an enum value, so their entries have to stay in the
// order of the enumerators. The strings appear in replies as they stand.
constexpr std::array<std::string_view, 3> kGradientKinds = {"linear", "radial", "angular"};
constexpr std::array<std::string_view, 3> kFits = {"stretch", "fill", "fit"};
constexpr std::array<std::string_view, 3> kAlignments = {"inside", "center", "outside"};
constexpr std::array<std::string_view, 3> kCaps = {"butt", "round", "square"};
constexpr std::array<std::string_view, 3> kJoins = {"miter", "round", "bevel"};
// Indexed by the numeric value of FontWeight in weight_name: value 3 gives "regular", 6 gives
// "bold".
constexpr std::array<std::string_view, 9> kWeights = {"thin",   "extra light", "light",      "regular", "medium",
                                                      "semi bold", "bold",    "extra bold", "black"};
constexpr std::array<std::string_view, 3> kModes = {"fixed", "fill", "hug"};
constexpr std::array<std::string_view, 4> kExportFormats = {"png", "jpeg", "webp", "pdf"};

// A bare pair without keys, x first: (3, 4) becomes [3, 4]. Gradient centres, gradient sizes and
// mesh point positions share this form.
void write_point(JsonOut& out, const base::Vec2& point) {
  out.begin_array();
  out.number(point.x);
  out.number(point.y);
  out.end_array();
}

void write_gradient(JsonOut& out, const domain::Gradient& gradient) {
  out.begin_object();
  write_point(out.key("center"), gradient.center);
  write_name(out.key("gradientType"), kGradientKinds, gradient.kind);
  out.key("rotation").number(gradient.rotation);
  write_point(out.key("size"), gradient.size);
  out.key("stops").begin_array();
  for (const auto& stop : gradient.stops) {
    out.begin_object();
    write_rgba(out.key("color"), stop.color);
    out.key("position").number(stop.position);
    out.end_object();
  }
  out.end_array();
  out.end_object();
}

void write_paint(JsonOut& out, const domain::Paint& paint) {
  out.begin_object();
  // The last branch takes whatever the earlier ones don't name, here the image paint. "type" tells
  // a reader which members to expect, yet it comes last because of the name order.
  std::visit(
      [&out](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, domain::Paint::Solid>) {
          write_rgba(out.key("color"), kind.color);
          out.key("enabled").boolean(kind.enabled);
          out.key("type").string("solid");
        } else if constexpr (std::is_same_v<Kind, domain::Paint::Gradient>) {
          out.key("enabled").boolean(kind.enabled);
          write_gradient(out.key("gradient"), kind.gradient);
          out.key("type").string("gradient");
        } else if constexpr (std::is_same_v<Kind, domain::Paint::MeshGradient>) {
          out.key("columns").unsigned_integer(kind.columns);
          out.key("enabled").boolean(kind.enabled);
          out.key("points").begin_array();
          for (const auto& point : kind.points) {
            // Each mesh point is itself a pair, [[x, y], colour object], and the points form one
            // flat list in stored order, not one list per row.
            out.begin_array();
            write_point(out, point.position);
            write_rgba(out, point.color);
            out.end_array();
          }
          out.end_array();
          out.key("rows").unsigned_integer(kind.rows);
          out.key("type").string("meshGradient");
        } else {
          // An image without an asset leaves the key out altogether, unlike the sizing bounds,
          // which are written as null.
          if (kind.asset) out.key("asset").string(kind.asset->to_string());
          out.key("enabled").boolean(kind.enabled);
          write_name(out.key("fit"), kFits, kind.fit);
          out.key("opacity").number(kind.opacity);
          out.key("type").string("image");
        }
      },
      paint.kind);
  out.end_object();
}

// A template, so that both shadow types share one body; they need the same member names. The
// offset is split into two members here instead of going through write_point.
void write_shadow(JsonOut& out, std::string_view kind, const auto& shadow) {
  out.begin_object();
  out.key("blur").number(shadow.blur);
  write_rgba(out.key("color"), shadow.color);
  out.key("enabled").boolean(shadow.enabled);
  out.key("kind").string(kind);
  out.key("offsetX").number(shadow.offset.x);
  out.key("offsetY").number(shadow.offset.y);
  out.key("spread").number(shadow.spread);
  out.end_object();
}

void write_blur(JsonOut& out, std::string_view kind, const auto& blur) {
  out.begin_object();
  out.key("enabled").boolean(blur.enabled);
  out.key("kind").string(kind);
  out.key("radius").number(blur.radius);
  out.end_object();
}

void write_effect(JsonOut& out, const domain::Effect& effect) {
  std::visit(
      [&out](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, domain::Effect::DropShadow>) {
          write_shadow(out, "drop shadow", kind);
        } else if constexpr (std::is_same_v<Kind, domain::Effect::InnerShadow>) {
          write_shadow(out, "inner shadow", kind);
        } else if constexpr (std::is_same_v<Kind, domain::Effect::LayerBlur>) {
          write_blur(out, "layer blur", kind);
        } else {
          // A new effect alternative that has enabled and radius would compile into this branch
          // and be reported as "background blur", so give it a branch of its own above.
          write_blur(out, "background blur", kind);
        }
      },
      effect.kind);
}

void write_stroke(JsonOut& out, const domain::Stroke& stroke) {
  out.begin_object();
  write_name(out.key("alignment"), kAlignments, stroke.alignment);
  write_name(out.key("cap"), kCaps, stroke.cap);
  // "dashOffset" precedes "dashes" because names sort by byte, and capital O (0x4F) comes before
  // small e (0x65).
  out.key("dashOffset").number(stroke.dash_offset);
  internal::write_numbers(out.key("dashes"), stroke.dashes);
  write_name(out.key("join"), kJoins, stroke.join);
  out.key("miterLimit").number(stroke.miter_limit);
  write_paints(out.key("paints"), stroke.paints);
  out.key("width").number(stroke.width);
  out.end_object();
}

void write_export_setting(JsonOut& out, const domain::ExportSetting& setting) {
  out.begin_object();
  write_name(out.key("format"), kExportFormats, setting.format);
  out.key("scale").number(setting.scale);
  out.key("suffix").string(setting.suffix);
  out.end_object();
}

void write_text_span(JsonOut& out, const domain::TextSpan& span) {
  const domain::TextStyle& style = span.style;
  out.begin_object();
  // style.color is written below whether or not the span has a colour style, so this key adds to
  // the colour and doesn't replace it.
  if (span.color_style) write_id(out.key("colorStyle"), *span.color_style);
  out.key("style").begin_object();
  write_rgba(out.key("color"), style.color);
  out.key("family").string(style.family);
  out.key("letterSpacing").number(style.letter_spacing);
  out.key("size").number(style.size);
  // The inner "style" is the slant and sits inside the "style" object. Every value other than
  // Italic reads "normal".
  out.key("style").string(style.style == domain::FontStyle::Italic ? "italic" : "normal");
  out.key("weight").string(weight_name(style.weight));
  out.end_object();
  out.key("text").string(span.text);
  out.end_object();
}

// Each element of `list` by `write`, as an array.
template <typename T, typename Write>
void write_list(JsonOut& out, std::span<const T> list, Write write) {
  out.begin_array();
  for (const T& element : list) write(out, element);
  out.end_array();
}

}  // namespace

void write_version(JsonOut& out, const protocol::ProjectVersion& version) {
  out.begin_object();
  write_id(out.key("document"), version.document);
  // Text keeps every digit: a reader that holds numbers as doubles would turn 9007199254740993
  // into 9007199254740992.
  write_decimal(out.key("revision"), version.revision);
  write_id(out.key("session"), version.session);
  out.end_object();
}

json::Value version(const protocol::ProjectVersion& stamp) {
  return tree_of([&](JsonOut& out) { write_version(out, stamp); });
}

void write_rgba(JsonOut& out, const domain::Rgba& color) {
  // Color32 is filled by position, red first and alpha last, although the members come out alpha
  // first. Swapped channels of the same type would still compile.
  write_color(out, Color32{color.red, color.green, color.blue, color.alpha});
}

void write_paints(JsonOut& out, std::span<const domain::Paint> paints) { write_list(out, paints, write_paint); }

json::Value paints_json(std::span<const domain::Paint> paints) {
  return tree_of([&](JsonOut& out) { write_paints(out, paints); });
}

void write_strokes(JsonOut& out, std::span<const domain::Stroke> strokes) { write_list(out, strokes, write_stroke); }

json::Value strokes_json(std::span<const domain::Stroke> strokes) {
  return tree_of([&](JsonOut& out) { write_strokes(out, strokes); });
}

void write_effects(JsonOut& out, std::span<const domain::Effect> effects) { write_list(out, effects, write_effect); }

json::Value effects_json(std::span<const domain::Effect> effects) {
  return tree_of([&](JsonOut& out) { write_effects(out, effects); });
}

void write_text_spans(JsonOut& out, std::span<const domain::TextSpan> spans) {
  write_list(out, spans, write_text_span);
}

json::Value text_spans_json(std::span<const domain::TextSpan> spans) {
  return tree_of([&](JsonOut& out) { write_text_spans(out, spans); });
}

// All three members are written whatever the mode: a fill axis with a minimum of 100 and no
// maximum gives null, 100 and "fill".
void write_sizing_axis(JsonOut& out, const domain::AxisSizing& axis) {
  out.begin_object();
  internal::write_optional_number(out.key("max"), axis.max);
  internal::write_optional_number(out.key("min"), axis.min);
  write_name(out.key("mode"), kModes, axis.mode);
  out.end_object();
}

json::Value sizing_axis_json(const domain::AxisSizing& axis) {
  return tree_of([&](JsonOut& out) { write_sizing_axis(out, axis); });
}

// Entries aren't merged: png at scale 1 and png at scale 2 stay two objects.
void write_export_settings(JsonOut& out, std::span<const domain::ExportSetting> settings) {
  write_list(out, settings, write_export_setting);
}

std::string_view blend_mode_name(domain::BlendMode mode) {
  switch (mode) {
    case domain::BlendMode::Multiply: return "multiply";
    case domain::BlendMode::Screen: return "screen";
    case domain::BlendMode::LinearDodge: return "linear dodge";
    case domain::BlendMode::Exclusion: return "exclusion";
    // With this default the compiler won't warn about an enumerator that has no case, so a mode
    // added to the enum reads "normal" until it gets its own line.
    default: return "normal";
  }
}

// at() checks the index, so a value of 9 or more throws std::out_of_range instead of reading past
// the table.
std::string_view weight_name(domain::FontWeight weight) { return kWeights.at(static_cast<std::size_t>(weight)); }

}  // namespace florn::mcp::readback
