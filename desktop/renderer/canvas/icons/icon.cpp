/*
 * Looks up an icon's SVG markup by name and turns it into subpaths that can be scaled and stroked.
 * Each supported element is first rewritten as path data text, so lines, rectangles, circles and
 * polygons all go through the same path reader as real paths. Only geometry is taken from the
 * markup; colour and stroke width come from the caller and the final scaling step. Input that
 * can't be read is skipped piece by piece, and an icon left with no subpaths counts as not found.
 */
#include "renderer/canvas/icons/icon.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>

#include "base/svg/path_data_reader.hpp"
#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/paint/stroke.hpp"
#include "renderer/canvas/icons/icon_table.hpp"

namespace florn::renderer::icons {
namespace icon_detail {

using domain::Segment;
using domain::Subpath;

// ---------------------------------------------------------------------------
// Attributes

bool counts_before(std::string_view text, std::size_t at) {
  // A name preceded by a letter, digit or hyphen is the tail of a longer one: "x" inside "rx", or
  // "width" inside "stroke-width". The step back covers a whole character, as the text may hold
  // multi-byte ones.
  if (at == 0) return true;
  const std::size_t start = base::previous_char_start(text, at);
  const char32_t before = base::decode_at(text, start).value;
  return before != U'-' && !base::is_alphanumeric(before);
}

std::size_t skip_white_space(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const auto c = base::decode_at(text, at);
    if (!base::is_white_space(c.value)) break;
    at += c.length;
  }
  return at;
}

// The quoted value of `name` in the attribute text, by the first occurrence
// that is a whole name followed by "=" and a quoted value.
std::optional<std::string_view> attribute(std::string_view text, std::string_view name) {
  std::size_t from = 0;
  while (true) {
    const std::size_t found = text.find(name, from);
    if (found == std::string_view::npos) return std::nullopt;
    // Set before the checks, so that each `continue` resumes just after the rejected match and the
    // loop must end.
    from = found + 1;
    if (!counts_before(text, found)) continue;
    std::size_t at = skip_white_space(text, found + name.size());
    // This also rejects longer names: in "x1=" the match for "x" is followed by "1".
    if (at >= text.size() || text[at] != '=') continue;
    at = skip_white_space(text, at + 1);
    if (at >= text.size()) return std::nullopt;
    const char quote = text[at];
    if (quote != '"' && quote != '\'') continue;
    const std::size_t end = text.find(quote, at + 1);
    // An unclosed quote ends the search, since no value can be delimited. A found value is a view
    // into `text` and lives only as long as that does.
    if (end == std::string_view::npos) return std::nullopt;
    return text.substr(at + 1, end - at - 1);
  }
}

// The whole text as one decimal number: an optional sign, or the words inf,
// infinity and nan in any case; nothing else around it.
std::optional<double> read_number(std::string_view text) {
  // from_chars doesn't accept a leading plus, so it is removed here. The second sign check stops
  // "+-5" from then being read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  // from_chars would also accept the form nan(...), which the bracket test rules out.
  if (text.empty() || text.find('(') != std::string_view::npos) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number has to use up the whole text, so "24px" and "5 " are both refused, as is a value
  // too large for a double.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Missing and unreadable attributes look the same to callers.
std::optional<double> number_attribute(std::string_view text, std::string_view name) {
  const auto value = attribute(text, name);
  if (!value) return std::nullopt;
  return read_number(*value);
}

// ---------------------------------------------------------------------------
// Elements as path data

// Shortest text that reads back as the same double.
std::string num(double value) { return fmt::format("{}", value); }

// All four coordinates must be present; one left out is not taken as 0, and the element is
// dropped.
std::optional<std::string> line_data(std::string_view attrs) {
  const auto x1 = number_attribute(attrs, "x1");
  const auto y1 = number_attribute(attrs, "y1");
  const auto x2 = number_attribute(attrs, "x2");
  const auto y2 = number_attribute(attrs, "y2");
  if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
  return fmt::format("M{} {} L{} {}", num(*x1), num(*y1), num(*x2), num(*y2));
}

std::optional<std::string> rect_data(std::string_view attrs) {
  const auto x = number_attribute(attrs, "x");
  const auto y = number_attribute(attrs, "y");
  const auto w = number_attribute(attrs, "width");
  const auto h = number_attribute(attrs, "height");
  if (!x || !y || !w || !h) return std::nullopt;
  // One radius serves both directions: rx if it can be read, otherwise ry, otherwise 0.
  std::optional<double> s = number_attribute(attrs, "rx");
  if (!s) s = number_attribute(attrs, "ry");
  double r = s.value_or(0.0);
  // std::min would pass a NaN first argument through, so that case is settled first. The caps then
  // keep opposite corners from overlapping: for an 18 × 10 rectangle, a radius of 20 becomes 9 and
  // then 5. A negative radius ends as 0.
  r = std::isnan(r) ? *w / 2 : std::min(r, *w / 2);
  r = std::min(r, *h / 2);
  r = std::max(r, 0.0);
  if (r == 0.0) {
    return fmt::format("M{} {} H{} V{} H{} Z", num(*x), num(*y), num(*x + *w), num(*y + *h), num(*x));
  }
  const std::string a = fmt::format("A{} {} 0 0 1", num(r), num(r));
  // Runs clockwise from the end of the top left corner. With x = y = 3, sides of 18 and radius 2
  // it starts M5 3 H19, curves to 21 5, goes down to V19, and returns through 19 21, 5 21, 3 19
  // and 3 5 to 5 3.
  return fmt::format("M{} {} H{} {} {} {} V{} {} {} {} H{} {} {} {} V{} {} {} {} Z",
                     num(*x + r), num(*y), num(*x + *w - r),
                     a, num(*x + *w), num(*y + r), num(*y + *h - r),
                     a, num(*x + *w - r), num(*y + *h), num(*x + r),
                     a, num(*x), num(*y + *h - r), num(*y + r),
                     a, num(*x + r), num(*y));
}

// Two half turns are needed because an SVG arc whose start and end coincide draws nothing. For
// centre (12, 12) and radius 10 the path goes from 2 12 to 22 12 and back.
std::string ellipse_data(double cx, double cy, double rx, double ry) {
  const std::string a = fmt::format("A{} {} 0 1 1", num(rx), num(ry));
  return fmt::format("M{} {} {} {} {} {} {} {} Z", num(cx - rx), num(cy), a, num(cx + rx), num(cy), a,
                     num(cx - rx), num(cy));
}

std::optional<std::string> circle_data(std::string_view attrs) {
  const auto cx = number_attribute(attrs, "cx");
  const auto cy = number_attribute(attrs, "cy");
  const auto r = number_attribute(attrs, "r");
  if (!cx || !cy || !r) return std::nullopt;
  return ellipse_data(*cx, *cy, *r, *r);
}

std::optional<std::string> ellipse_element_data(std::string_view attrs) {
  const auto cx = number_attribute(attrs, "cx");
  const auto cy = number_attribute(attrs, "cy");
  const auto rx = number_attribute(attrs, "rx");
  const auto ry = number_attribute(attrs, "ry");
  if (!cx || !cy || !rx || !ry) return std::nullopt;
  return ellipse_data(*cx, *cy, *rx, *ry);
}

// Names are matched exactly, case included. Any other element, such as a group, gives nothing
// itself, but elements inside it are still read because the caller treats every tag separately.
std::optional<std::string> element_data(std::string_view name, std::string_view attrs) {
  if (name == "path") {
    const auto d = attribute(attrs, "d");
    if (!d) return std::nullopt;
    return std::string(*d);
  }
  if (name == "line") return line_data(attrs);
  if (name == "rect") return rect_data(attrs);
  if (name == "circle") return circle_data(attrs);
  if (name == "ellipse") return ellipse_element_data(attrs);
  if (name == "polyline" || name == "polygon") {
    const auto points = attribute(attrs, "points");
    if (!points) return std::nullopt;
    // In path data, coordinate pairs that follow the first pair after M are implied lines, so the
    // point list can be used as it stands. A polygon differs only in the closing Z.
    return fmt::format("M{}{}", *points, name == "polygon" ? "Z" : "");
  }
  return std::nullopt;
}

// The element name ends at the first white space or "/".
std::size_t name_end(std::string_view tag) {
  // Stopping at "/" separates the name in a self-closing tag without attributes. The result is a
  // byte offset, 4 for a tag that begins with "path ".
  std::size_t at = 0;
  while (at < tag.size()) {
    const auto c = base::decode_at(tag, at);
    if (c.value == U'/' || base::is_white_space(c.value)) break;
    at += c.length;
  }
  return at;
}

// Path numbers are read as doubles and lose precision only at this point, when they become scene
// coordinates.
base::Vec2 narrow(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

}  // namespace icon_detail

std::optional<std::string_view> markup(std::string_view name) {
  const auto table = icon_table();
  // The binary search needs the table sorted by name in plain string order. lower_bound gives the
  // first entry not less than the key, so equality still has to be checked.
  const auto found = std::lower_bound(table.begin(), table.end(), name,
                                      [](const IconEntry& entry, std::string_view key) { return entry.name < key; });
  if (found == table.end() || found->name != name) return std::nullopt;
  return found->markup;
}

// The markup is parsed again on each call. An icon returned from here has at least one subpath.
std::optional<Icon> icon(std::string_view name) {
  const auto text = markup(name);
  if (!text) return std::nullopt;
  Icon result{subpaths_from_svg(*text)};
  if (result.subpaths.empty()) return std::nullopt;
  return result;
}

std::vector<domain::Subpath> subpaths_from_svg(std::string_view markup) {
  std::vector<domain::Subpath> result;
  std::size_t from = 0;
  bool first = true;
  // Cuts the markup at each "<" and handles one piece at a time. The last piece ends at the end of
  // the text, which moves `from` past the size and stops the loop.
  while (from <= markup.size()) {
    const std::size_t next = markup.find('<', from);
    const std::size_t end = next == std::string_view::npos ? markup.size() : next;
    std::string_view piece = markup.substr(from, end - from);
    const bool before_first = first;
    first = false;
    from = end + 1;
    if (before_first) continue;  // text before the first "<"
    while (!piece.empty() && piece.front() == '/') piece.remove_prefix(1);
    const std::size_t close = piece.find('>');
    // A tag that isn't closed before the next "<" is skipped, and reading goes on with the
    // following piece.
    if (close == std::string_view::npos) continue;
    const std::string_view tag = piece.substr(0, close);
    const std::size_t name_length = icon_detail::name_end(tag);
    if (name_length == 0) continue;
    const auto data = icon_detail::element_data(tag.substr(0, name_length), tag.substr(name_length));
    if (!data) continue;
    auto subpaths = subpaths_from_path_data(*data);
    for (auto& subpath : subpaths) result.push_back(std::move(subpath));
  }
  return result;
}

std::vector<domain::Subpath> subpaths_from_path_data(std::string_view data) {
  using Kind = base::svg::PathItem::Kind;
  using icon_detail::narrow;
  std::vector<domain::Subpath> result;
  // The subpath being built. It is empty before the first Move and again after a Close; drawing
  // items met in that state have nothing to join and are passed over.
  std::optional<domain::Subpath> current;
  base::svg::PathDataReader reader(data);
  while (auto item = reader.next()) {
    if (!*item) break;  // a syntax error keeps what came before it
    const auto& v = (*item)->values;
    // The arcs and the horizontal and vertical lines written by the element functions have to
    // arrive as one of these five kinds.
    switch ((*item)->kind) {
      case Kind::Move:
        // A new Move ends the previous subpath without closing it.
        if (current) result.push_back(std::move(*current));
        current = domain::Subpath{narrow(v[0], v[1]), {}, false};
        break;
      case Kind::Line:
        if (current) current->segments.push_back({domain::Segment::Line{narrow(v[0], v[1])}});
        break;
      case Kind::Quadratic:
        if (current) {
          current->segments.push_back({domain::Segment::Quadratic{narrow(v[0], v[1]), narrow(v[2], v[3])}});
        }
        break;
      case Kind::Cubic:
        if (current) {
          current->segments.push_back(
              {domain::Segment::Cubic{narrow(v[0], v[1]), narrow(v[2], v[3]), narrow(v[4], v[5])}});
        }
        break;
      case Kind::Close:
        if (current) {
          current->closed = true;
          result.push_back(std::move(*current));
          // The moved-from subpath must be cleared, or the next Move or the end of the data would
          // add it a second time.
          current.reset();
        }
        break;
    }
  }
  // Keeps a last subpath that has no Close, including one cut short by a syntax error.
  if (current) result.push_back(std::move(*current));
  // A Move with nothing drawn after it leaves no segments: "M5 5 M1 1 L2 2" gives one subpath, not
  // two.
  std::erase_if(result, [](const domain::Subpath& subpath) { return subpath.segments.empty(); });
  return result;
}

domain::Path Icon::path(float size, domain::Rgba color) const {
  // Icon coordinates lie on a 24-unit square. At size 16 the factor is 2/3, so (12, 12) becomes
  // (8, 8).
  const float s = size / 24.0F;
  const auto scale = [s](base::Vec2 p) { return base::Vec2{p.x * s, p.y * s}; };
  domain::Path result;
  // Works on a copy, so one Icon can be drawn at several sizes.
  result.subpaths = subpaths;
  for (auto& subpath : result.subpaths) {
    subpath.start = scale(subpath.start);
    for (auto& segment : subpath.segments) {
      // The visitor takes the segment by reference and scales it in place. The last branch expects
      // a cubic with two handles, so a further segment kind would need a branch of its own.
      std::visit(
          [&](auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, domain::Segment::Line>) {
              kind.to = scale(kind.to);
            } else if constexpr (std::is_same_v<K, domain::Segment::Quadratic>) {
              kind.control = scale(kind.control);
              kind.to = scale(kind.to);
            } else {
              kind.control1 = scale(kind.control1);
              kind.control2 = scale(kind.control2);
              kind.to = scale(kind.to);
            }
          },
          segment.kind);
    }
  }
  // The stroke width scales with the shape and keeps its proportion: 1.75 at size 24, about 1.17
  // at size 16. No fill is set here.
  result.strokes.push_back(domain::Stroke::solid(color, 1.75F * s));
  return result;
}

}  // namespace florn::renderer::icons
