/*
 * Turns a theme into package JSON and back. Reading leaves the parsing to the document format's
 * theme reader and then validates. Writing validates first and then walks the styles, passing one
 * `Writer` by reference through a chain of visitors: `WireWriter` for the style value, and
 * `PaintWriter` or `EffectWriter` for its records. They share one convention: the caller opens the
 * object and writes the key "kind" or "type", the visitor writes the tag as that key's value and
 * then the other members, and the caller closes the object.
 */
#include "infrastructure/themes/theme_package.hpp"

#include <variant>

#include "base/json/decode.hpp"
#include "base/json/writer.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/theme_json.hpp"

namespace florn::infrastructure::themes {

namespace {

using domain::DocumentError;
using json::Writer;

// Used for a text that is too long, for a failed read and for output that is too long. Errors from
// `validate` do not pass through here and keep their own message.
DocumentError invalid_theme() { return DocumentError::InvalidTheme{}; }

// ---------------------------------------------------------------- writing

void write_pair(Writer& out, const base::Vec2& pair) {
  // A pair has no keys, so the order carries the meaning: swapped calls would still read back
  // without an error, but with x and y exchanged.
  out.begin_array();
  out.f32(pair.x);
  out.f32(pair.y);
  out.end_array();
}

// All four channels are written, alpha included when it is 1.
void write_rgba(Writer& out, const domain::Rgba& color) {
  out.begin_object();
  out.key("red");
  out.f32(color.red);
  out.key("green");
  out.f32(color.green);
  out.key("blue");
  out.f32(color.blue);
  out.key("alpha");
  out.f32(color.alpha);
  out.end_object();
}

// The spelling comes from the format's name table for `E`, not from this file:
// `FontWeight::SemiBold`, for example, becomes "semiBold".
template <typename E>
void write_name(Writer& out, E value) {
  out.string(format::names_of<E>().name(value));
}

// For paints, where a missing "enabled" reads back as true. It adds a member to the object the
// caller has open, so it must run before that object is closed.
void write_disabled(Writer& out, bool enabled) {
  if (enabled) return;
  out.key("enabled");
  out.boolean(false);
}

void write_gradient(Writer& out, const domain::Gradient& gradient) {
  out.begin_object();
  out.key("kind");
  write_name(out, gradient.kind);
  out.key("center");
  write_pair(out, gradient.center);
  out.key("size");
  write_pair(out, gradient.size);
  out.key("rotation");
  out.f32(gradient.rotation);
  out.key("stops");
  out.begin_array();
  for (const domain::GradientStop& stop : gradient.stops) {
    out.begin_object();
    out.key("color");
    write_rgba(out, stop.color);
    out.key("position");
    out.f32(stop.position);
    out.end_object();
  }
  out.end_array();
  out.end_object();
}

// Has one overload for each paint kind; `std::visit` does not compile if a kind is added without
// one. The first call in each overload must write the tag, since the key "type" is already out and
// waits for its value.
struct PaintWriter {
  Writer& out;

  void operator()(const domain::Paint::Solid& paint) const {
    out.string("solid");
    out.key("color");
    write_rgba(out, paint.color);
    write_disabled(out, paint.enabled);
  }
  void operator()(const domain::Paint::Gradient& paint) const {
    out.string("gradient");
    out.key("gradient");
    write_gradient(out, paint.gradient);
    write_disabled(out, paint.enabled);
  }
  void operator()(const domain::Paint::MeshGradient& paint) const {
    out.string("meshGradient");
    out.key("columns");
    // Written as an integer because the reader refuses a count with a fraction part, such as 2.0.
    out.unsigned_integer(paint.columns);
    out.key("rows");
    out.unsigned_integer(paint.rows);
    out.key("points");
    out.begin_array();
    for (const domain::MeshPoint& point : paint.points) {
      // A mesh point is a two-item array, position then colour, as in [[0.5, 0.25], {"red": ...}].
      out.begin_array();
      write_pair(out, point.position);
      write_rgba(out, point.color);
      out.end_array();
    }
    out.end_array();
    write_disabled(out, paint.enabled);
  }
  void operator()(const domain::Paint::Image& paint) const {
    out.string("image");
    if (paint.asset) {
      out.key("asset");
      out.string(paint.asset->to_string());
    }
    out.key("fit");
    write_name(out, paint.fit);
    if (paint.opacity != 1.0F) {
      out.key("opacity");
      out.f32(paint.opacity);
    }
    write_disabled(out, paint.enabled);
  }
};

// Both shadow kinds have the same members and differ in the tag alone. The object stays open,
// because the callers still add "enabled" after it.
void write_shadow(Writer& out, std::string_view type, const base::Vec2& offset, float blur, float spread,
                  const domain::Rgba& color) {
  out.string(type);
  out.key("offset");
  write_pair(out, offset);
  out.key("blur");
  out.f32(blur);
  out.key("spread");
  out.f32(spread);
  out.key("color");
  write_rgba(out, color);
}

struct EffectWriter {
  Writer& out;

  void operator()(const domain::Effect::DropShadow& e) const {
    write_shadow(out, "dropShadow", e.offset, e.blur, e.spread, e.color);
    enabled(e.enabled);
  }
  void operator()(const domain::Effect::InnerShadow& e) const {
    write_shadow(out, "innerShadow", e.offset, e.blur, e.spread, e.color);
    enabled(e.enabled);
  }
  void operator()(const domain::Effect::LayerBlur& e) const { blur("layerBlur", e.radius, e.enabled); }
  void operator()(const domain::Effect::BackgroundBlur& e) const { blur("backgroundBlur", e.radius, e.enabled); }

  void blur(std::string_view type, float radius, bool on) const {
    out.string(type);
    out.key("radius");
    out.f32(radius);
    enabled(on);
  }
  // An effect always states whether it is on.
  void enabled(bool on) const {
    // Must be written for true as well: unlike a paint, an effect has no default for this member
    // and the reader refuses a record without it.
    out.key("enabled");
    out.boolean(on);
  }
};

// Family, size and colour are always written; weight, style and letter spacing only when they
// differ from the default. A regular, upright style with no spacing therefore has three members.
void write_text_style(Writer& out, const domain::TextStyle& style) {
  out.begin_object();
  out.key("family");
  out.string(style.family);
  out.key("size");
  out.f32(style.size);
  if (style.weight != domain::FontWeight::Regular) {
    out.key("weight");
    write_name(out, style.weight);
  }
  if (style.style != domain::FontStyle::Normal) {
    out.key("style");
    write_name(out, style.style);
  }
  out.key("color");
  write_rgba(out, style.color);
  // Zero of either sign is the default.
  if (style.letter_spacing != 0.0F) {
    out.key("letterSpacing");
    out.f32(style.letter_spacing);
  }
  out.end_object();
}

// Works on the wire form of a style value, where a colour has two optional lists, "colors" and
// "paints". Which of them is filled was decided by `StyleValueWire::from`; this visitor writes
// what is there.
struct WireWriter {
  Writer& out;

  void operator()(const domain::StyleValueWire::Color& color) const {
    out.string("color");
    // Tests for presence, not for content: a list that is present but empty is still written, as
    // `[]`.
    if (color.colors) {
      out.key("colors");
      out.begin_array();
      for (const domain::Rgba& rgba : *color.colors) write_rgba(out, rgba);
      out.end_array();
    }
    if (color.paints) {
      out.key("paints");
      out.begin_array();
      for (const domain::Paint& paint : *color.paints) {
        out.begin_object();
        out.key("type");
        std::visit(PaintWriter{out}, paint.kind);
        out.end_object();
      }
      out.end_array();
    }
  }
  void operator()(const domain::StyleValueWire::Text& text) const {
    out.string("text");
    out.key("text");
    write_text_style(out, text.style);
  }
  void operator()(const domain::StyleValueWire::Effect& effect) const {
    out.string("effect");
    out.key("effects");
    out.begin_array();
    for (const domain::Effect& e : effect.effects) {
      out.begin_object();
      out.key("type");
      std::visit(EffectWriter{out}, e.kind);
      out.end_object();
    }
    out.end_array();
  }
};

}  // namespace

base::Result<domain::Theme, domain::DocumentError> decode_package(std::string_view text) {
  // Exactly 262144 bytes still pass. Checking first keeps the parser from working on a text of
  // unbounded length.
  if (text.size() > kMaxPackageBytes) return std::unexpected(invalid_theme());
  auto theme = json::decode_text(text, &format::read_theme, kPackageDepth);
  if (!theme) return std::unexpected(invalid_theme());
  // Runs on a theme that has been read completely. Its error is returned as it is, which is how an
  // image paint keeps the message that names its style.
  FLORN_TRY_VOID(theme->validate());
  return std::move(*theme);
}

base::Result<std::string, domain::DocumentError> encode_package(const domain::Theme& theme) {
  // Comes before any output, so the writers below can take the theme as valid and need no error
  // path of their own.
  FLORN_TRY_VOID(theme.validate());
  // `ShortestF32` gives the fewest digits that still read back as the same float: 0.1F is written
  // as 0.1, not as the long decimal of its widened double.
  Writer out({.layout = json::Layout::Pretty, .floats = json::FloatPolicy::ShortestF32});
  out.begin_object();
  out.key("version");
  out.unsigned_integer(theme.version);
  out.key("name");
  out.string(theme.name);
  out.key("styles");
  out.begin_array();
  for (const domain::ThemeStyle& style : theme.styles) {
    out.begin_object();
    out.key("name");
    out.string(style.name);
    out.key("value");
    out.begin_object();
    out.key("kind");
    // The wire value is a temporary that lives until the end of this statement, long enough for
    // the visit; nothing may keep a reference into it afterwards.
    std::visit(WireWriter{out}, domain::StyleValueWire::from(style.value).kind);
    out.end_object();
    out.end_object();
  }
  out.end_array();
  out.end_object();
  std::string package = out.take();
  // The length is known only once the text is complete. This is the limit `decode_package`
  // applies, so a package that is returned is never too long to be read back.
  if (package.size() > kMaxPackageBytes) return std::unexpected(invalid_theme());
  return package;
}

}  // namespace florn::infrastructure::themes
