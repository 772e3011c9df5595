/*
 * Converts paints, strokes, dash lists and a few style words to and from wire text. The separators
 * nest: "!" parts strokes, "|" parts a stroke's settings from its paints, ";" parts paints or
 * dashes, and "," parts single values. Decoding follows that nesting, splitting a list and handing
 * each piece to the reader of one item, which passes a shared iterator on to the reader of its
 * kind. One bad piece refuses the whole list. Encoders write the same order, so a change to a form
 * must be made on both sides.
 */
#include "protocol/wire/paint_text.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/wire/fields.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/word_table.hpp"

namespace florn::protocol {
namespace {

using domain::Paint;
using domain::Stroke;

// ---------------------------------------------------------------------------
// Float checks of the value forms

std::optional<float> parse_finite_non_negative(std::string_view text) {
  // Negative zero passes, as it is not less than zero.
  const auto value = parse_finite_f32(text);
  if (!value || *value < 0.0f) return std::nullopt;
  return value;
}

// The comma comes first, so a value can follow whatever is already written without a check for the
// first item.
void append_comma_float(std::string& out, float value) {
  out += ',';
  base::append_display_f32(out, value);
}

void append_comma_rgba(std::string& out, const domain::Rgba& color) {
  append_comma_float(out, color.red);
  append_comma_float(out, color.green);
  append_comma_float(out, color.blue);
  append_comma_float(out, color.alpha);
}

}  // namespace

// Takes exactly four parts and leaves the iterator on the next one, so solids, gradient stops and
// mesh points can all read a color in the middle of their values. Each next() is a statement of
// its own because the order of the calls decides which channel gets which part.
std::optional<domain::Rgba> read_rgba(FieldIter& parts) {
  const auto red = parts.next().and_then(parse_unit_interval);
  const auto green = parts.next().and_then(parse_unit_interval);
  const auto blue = parts.next().and_then(parse_unit_interval);
  const auto alpha = parts.next().and_then(parse_unit_interval);
  if (!red || !green || !blue || !alpha) return std::nullopt;
  return domain::Rgba{*red, *green, *blue, *alpha};
}

// ---------------------------------------------------------------------------
// Paints

void append_paint(std::string& out, const Paint& paint) {
  // Every form starts with a kind letter and the enabled flag, which decode_paint reads before it
  // picks a reader.
  std::visit(
      [&](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, Paint::Solid>) {
          out += "s,";
          out += flag_text(kind.enabled);
          append_comma_rgba(out, kind.color);
        } else if constexpr (std::is_same_v<T, Paint::Gradient>) {
          const auto& g = kind.gradient;
          fmt::format_to(std::back_inserter(out), "g,{},{}", flag_text(kind.enabled), domain::to_wire(g.kind));
          append_comma_float(out, g.center.x);
          append_comma_float(out, g.center.y);
          append_comma_float(out, g.size.x);
          append_comma_float(out, g.size.y);
          append_comma_float(out, g.rotation);
          // The count goes ahead of the stops so that the reader knows how many groups of five to
          // take. Two stops make 19 parts: nine up to the count, then two times color and
          // position.
          fmt::format_to(std::back_inserter(out), ",{}", g.stops.size());
          for (const auto& stop : g.stops) {
            append_comma_rgba(out, stop.color);
            append_comma_float(out, stop.position);
          }
        } else if constexpr (std::is_same_v<T, Paint::Image>) {
          // An image without an asset leaves its part empty between two commas, which read_image
          // turns back into no asset.
          fmt::format_to(std::back_inserter(out), "i,{},{},{}", flag_text(kind.enabled),
                         kind.asset ? kind.asset->to_string() : "", domain::to_wire(kind.fit));
          append_comma_float(out, kind.opacity);
        } else {
          // A new paint kind stops the build here instead of being written as a mesh.
          static_assert(std::is_same_v<T, Paint::MeshGradient>);
          fmt::format_to(std::back_inserter(out), "m,{},{},{}", flag_text(kind.enabled), kind.columns, kind.rows);
          // No point count is written. The reader expects columns times rows points, so the list
          // must hold exactly that many to be read back.
          for (const auto& point : kind.points) {
            append_comma_float(out, point.position.x);
            append_comma_float(out, point.position.y);
            append_comma_rgba(out, point.color);
          }
        }
      },
      paint.kind);
}

namespace {

// Center, size and rotation need only be finite; zero and negative values pass. The kind letter
// and flag are already consumed.
std::optional<Paint::Kind> read_gradient(FieldIter& parts, bool enabled) {
  const auto kind = parts.next().and_then(domain::from_wire<domain::GradientKind>);
  const auto cx = parts.next().and_then(parse_finite_f32);
  const auto cy = parts.next().and_then(parse_finite_f32);
  const auto sx = parts.next().and_then(parse_finite_f32);
  const auto sy = parts.next().and_then(parse_finite_f32);
  const auto rotation = parts.next().and_then(parse_finite_f32);
  // The count bounds the stops read, before any is.
  const auto count = parts.next().and_then(parse_u64);
  // A count of zero is accepted and gives a gradient without stops.
  if (!kind || !cx || !cy || !sx || !sy || !rotation || !count || *count > domain::Gradient::max_stops) {
    return std::nullopt;
  }
  domain::Gradient gradient{*kind, {*cx, *cy}, {*sx, *sy}, *rotation, {}};
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto color = read_rgba(parts);
    const auto position = parts.next().and_then(parse_unit_interval);
    if (!color || !position) return std::nullopt;
    gradient.stops.push_back({*color, *position});
  }
  return Paint::Gradient{std::move(gradient), enabled};
}

std::optional<Paint::Kind> read_image(FieldIter& parts, bool enabled) {
  const auto asset_text = parts.next();
  const auto fit = parts.next().and_then(domain::from_wire<domain::ImageFit>);
  if (!asset_text || !fit) return std::nullopt;
  // Full opacity is the value kept when the text ends after the fit.
  Paint::Image image{std::nullopt, *fit, 1.0f, enabled};
  if (!asset_text->empty()) {
    auto asset = domain::AssetId::from_str(*asset_text);
    // An empty asset part means no asset, but one that has text must be a valid identity; it is
    // not quietly dropped.
    if (!asset) return std::nullopt;
    image.asset = *asset;
  }
  // The opacity may be missing, but if present it must be valid. Any part after it is caught by
  // decode_paint's check for leftovers.
  if (auto opacity_text = parts.next()) {
    const auto opacity = parse_unit_interval(*opacity_text);
    if (!opacity) return std::nullopt;
    image.opacity = *opacity;
  }
  return image;
}

std::optional<Paint::Kind> read_mesh(FieldIter& parts, bool enabled) {
  const auto columns = parts.next().and_then(parse_u8);
  const auto rows = parts.next().and_then(parse_u8);
  // Takes the optional itself, so a missing or unreadable count fails the same test as one outside
  // 2 to 4.
  const auto in_range = [](std::optional<std::uint8_t> n) { return n && *n >= 2 && *n <= 4; };
  if (!in_range(columns) || !in_range(rows)) return std::nullopt;
  // The initializer takes rows before columns, while the text has columns first. Both have the
  // same type, so swapping them would compile.
  Paint::MeshGradient mesh{*rows, *columns, {}, enabled};
  // The range check above limits this to 16 points. Three columns and two rows read 6 points of
  // six values each, 36 parts after the first four.
  for (int i = 0; i < *columns * *rows; ++i) {
    const auto x = parts.next().and_then(parse_unit_interval);
    const auto y = parts.next().and_then(parse_unit_interval);
    const auto color = read_rgba(parts);
    if (!x || !y || !color) return std::nullopt;
    mesh.points.push_back({{*x, *y}, *color});
  }
  return mesh;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string encode_paints(const std::optional<std::span<const Paint>>& paints) {
  // An absent list and an empty one are different values: "-" for the first, the empty text for
  // the second.
  if (!paints) return "-";
  std::string out;
  for (std::size_t i = 0; i < paints->size(); ++i) {
    if (i > 0) out += ';';
    append_paint(out, (*paints)[i]);
  }
  return out;
}

std::optional<Paint> decode_paint(std::string_view text) {
  FieldIter parts = split_fields(text, ',');
  const std::string_view letter = *parts.next();
  const auto enabled = parts.next().and_then(parse_flag);
  // The length is tested before front() is used below, so an empty or longer kind word is refused
  // here.
  if (letter.size() != 1 || !enabled) return std::nullopt;
  std::optional<Paint::Kind> kind;
  switch (letter.front()) {
    case 's':
      // A bad color leaves `kind` empty, and the shared check after the switch refuses it.
      if (auto color = read_rgba(parts)) kind = Paint::Solid{*color, *enabled};
      break;
    case 'g':
      kind = read_gradient(parts, *enabled);
      break;
    case 'i':
      kind = read_image(parts, *enabled);
      break;
    case 'm':
      kind = read_mesh(parts, *enabled);
      break;
    default:
      return std::nullopt;
  }
  // Leftover parts refuse the paint: "s,1,1,0,0,1" is an enabled, opaque red solid, and one more
  // value after it makes it invalid.
  if (!kind || !parts.done()) return std::nullopt;
  return Paint{std::move(*kind)};
}

std::optional<PaintList> decode_paint_list(std::string_view text) {
  // The result has two layers: an empty outer optional means malformed text, an empty inner one
  // means the list is absent. Callers that need a list must test both before using it.
  if (text.empty()) return PaintList{std::vector<Paint>{}};
  if (text == "-") return PaintList{};
  std::vector<Paint> paints;
  FieldIter pieces = split_fields(text, ';');
  while (auto piece = pieces.next()) {
    // Tested before the next piece is read, so exactly kMaxPaints pass and one more refuses the
    // list instead of cutting it short.
    if (paints.size() == kMaxPaints) return std::nullopt;
    auto paint = decode_paint(*piece);
    if (!paint) return std::nullopt;
    paints.push_back(std::move(*paint));
  }
  return PaintList{std::move(paints)};
}

// Dashes are joined by ";" because the whole list is one comma-separated part of a stroke. It does
// not clash with the ";" between paints, since those stand after the "|".
std::string encode_dash_list(std::span<const float> dashes) { return join_f32(dashes, ';'); }

std::optional<std::vector<float>> decode_dash_list(std::string_view text) {
  std::vector<float> dashes;
  if (text.empty()) return dashes;
  bool drawn = false;
  FieldIter pieces = split_fields(text, ';');
  while (auto piece = pieces.next()) {
    if (dashes.size() == kMaxDashes) return std::nullopt;
    const auto length = parse_finite_non_negative(*piece);
    if (!length) return std::nullopt;
    // A pattern needs at least one length above zero: "0;4" passes, "0;0" is refused. The empty
    // text returned earlier and means no dashes.
    drawn = drawn || *length > 0.0f;
    dashes.push_back(*length);
  }
  if (!drawn) return std::nullopt;
  return dashes;
}

std::optional<Paint> decode_single_paint(std::string_view text) {
  // A list of one: not the absent or empty list, no second paint.
  if (text.empty() || text == "-" || text.find(';') != std::string_view::npos) return std::nullopt;
  return decode_paint(text);
}

std::string encode_strokes(const std::optional<std::span<const Stroke>>& strokes) {
  if (!strokes) return "-";
  std::string out;
  // The dash list is the last part before the "|", so a stroke without dashes has a comma directly
  // in front of the bar.
  for (std::size_t i = 0; i < strokes->size(); ++i) {
    const Stroke& stroke = (*strokes)[i];
    if (i > 0) out += '!';
    fmt::format_to(std::back_inserter(out), "{},{},{},{},{},{},{}|{}", base::display_f32(stroke.width),
                   domain::to_wire(stroke.alignment), domain::to_wire(stroke.cap), domain::to_wire(stroke.join), base::display_f32(stroke.miter_limit),
                   base::display_f32(stroke.dash_offset), encode_dash_list(stroke.dashes),
                   encode_paints(std::span<const Paint>(stroke.paints)));
  }
  return out;
}

std::optional<Stroke> decode_stroke(std::string_view text) {
  const std::size_t bar = text.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  auto paints = decode_paint_list(text.substr(bar + 1));
  // The paints may be empty but not absent: nothing after the bar is accepted, "-" is refused.
  if (!paints || !*paints) return std::nullopt;
  FieldIter parts = split_fields(text.substr(0, bar), ',');
  const auto width = parts.next().and_then(parse_finite_non_negative);
  const auto alignment = parts.next().and_then(domain::from_wire<domain::StrokeAlignment>);
  const auto cap = parts.next().and_then(domain::from_wire<domain::StrokeCap>);
  const auto join = parts.next().and_then(domain::from_wire<domain::StrokeJoin>);
  const auto miter = parts.next().and_then(parse_finite_f32);
  const auto offset = parts.next().and_then(parse_finite_f32);
  auto dashes = parts.next().and_then(decode_dash_list);
  // Width runs from 0 and miter from 1, both to below 16777216. The dash offset is only required
  // to be finite and may be negative.
  if (!width || *width >= 16777216.0f || !alignment || !cap || !join || !miter || *miter < 1.0f ||
      *miter >= 16777216.0f || !offset || !dashes || !parts.done()) {
    return std::nullopt;
  }
  // The text has the offset before the dashes, the initializer has it after them.
  return Stroke{std::move(**paints), *width, *alignment, *cap, *join, *miter, std::move(*dashes), *offset};
}

// Gives the same two-layer result as decode_paint_list: the empty text is an empty list, "-" an
// absent one, and an empty outer optional a refusal.
std::optional<StrokeList> decode_stroke_list(std::string_view text) {
  if (text.empty()) return StrokeList{std::vector<Stroke>{}};
  if (text == "-") return StrokeList{};
  std::vector<Stroke> strokes;
  FieldIter pieces = split_fields(text, '!');
  while (auto piece = pieces.next()) {
    if (strokes.size() == kMaxStrokes) return std::nullopt;
    auto stroke = decode_stroke(*piece);
    if (!stroke) return std::nullopt;
    strokes.push_back(std::move(*stroke));
  }
  return StrokeList{std::move(strokes)};
}

// The match is exact, including case and the space in "linear dodge". A word outside these five is
// refused and does not fall back to normal.
std::optional<domain::BlendMode> blend_mode_from_wire(std::string_view text) {
  using domain::BlendMode;
  if (text == "normal") return BlendMode::Normal;
  if (text == "multiply") return BlendMode::Multiply;
  if (text == "screen") return BlendMode::Screen;
  if (text == "linear dodge") return BlendMode::LinearDodge;
  if (text == "exclusion") return BlendMode::Exclusion;
  return std::nullopt;
}

std::string_view blend_mode_word(domain::BlendMode mode) {
  using domain::BlendMode;
  switch (mode) {
    case BlendMode::Multiply:
      return "multiply";
    case BlendMode::Screen:
      return "screen";
    case BlendMode::LinearDodge:
      return "linear dodge";
    case BlendMode::Exclusion:
      return "exclusion";
    // Modes without a word of their own are written as "normal", so Overlay reads back as Normal.
    // They are listed one by one, with no default, so that a compiler that checks switches can
    // point out a new mode.
    case BlendMode::Normal:
    case BlendMode::Darken:
    case BlendMode::LinearBurn:
    case BlendMode::ColorBurn:
    case BlendMode::Light:
    case BlendMode::ColorDodge:
    case BlendMode::Overlay:
    case BlendMode::SoftLight:
    case BlendMode::HardLight:
    case BlendMode::Difference:
    case BlendMode::Hue:
    case BlendMode::Saturation:
    case BlendMode::Color:
    case BlendMode::Luminosity:
      return "normal";
  }
  // Reaching this is undefined behavior, so `mode` must hold one of the enumerators.
  std::unreachable();
}

// The table names no enumerators, so a word belongs to its NoteKind by position alone. Reordering
// the words would change what is read and written.
constexpr std::array<std::string_view, 3> kNoteKinds{"comment", "prompt", "context"};

std::optional<domain::NoteKind> note_kind_from_wire(std::string_view text) {
  return word_from_table<domain::NoteKind>(kNoteKinds, text);
}

std::string_view note_kind_word(domain::NoteKind kind) { return word_in_table(kNoteKinds, kind); }

std::optional<std::string> join_remaining_fields(FieldIter& fields) {
  // Having no field left gives nothing, which keeps that case apart from a text that was there.
  if (fields.done()) return std::nullopt;
  // Copied before the loop, because each next() moves the iterator on and the remaining text with
  // it. The separators inside the text are kept.
  std::string rest(fields.rest());
  // Uses up the fields just copied, so a caller that checks for leftovers afterwards finds none.
  while (fields.next()) {
  }
  return rest;
}

}  // namespace florn::protocol
