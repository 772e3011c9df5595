/*
 * Reads a colour by trimming the text and choosing a form from how it starts. "#" goes to
 * read_hex(), the rgb and hsl functions go through function_components(), and the rest is looked
 * up as a name. Functions and names are matched on a lower-case copy, so letter case does not
 * matter. Components keep their written scale until the chosen form turns them into bytes, and a
 * hex or function colour without alpha is opaque.
 */
#include "base/svg/svg_color.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/svg/internal/color_keywords.hpp"
#include "base/svg/internal/cursor.hpp"

namespace florn::base::svg {

namespace {

// Changes only A to Z, so the result does not depend on the locale and other bytes pass through.
[[nodiscard]] std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

[[nodiscard]] int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Both limits are checked before rounding, so the cast always fits, even for the infinity that an
// overflowing number yields. Halves round up: 127.5 becomes 128.
[[nodiscard]] std::uint8_t to_byte(double value) {
  if (!(value > 0.0)) return 0;  // NaN and negatives
  if (value >= 255.0) return 255;
  return static_cast<std::uint8_t>(std::lround(value));
}

// A number as written: "50%" is held as 50 with percent set, and scaling is left to whoever uses
// it.
struct Component {
  double value = 0.0;
  bool percent = false;
};

class FunctionReader {
 public:
  FunctionReader(std::string_view text, std::size_t at) : cursor_{text, at} {}

  // The unit must touch the number, since spaces are skipped only after it. "deg" is dropped
  // without conversion because a bare hue is in degrees as well.
  [[nodiscard]] Result<Component, SvgSyntaxError> component(bool allow_unit_deg) {
    FLORN_TRY(const double value, cursor_.number());
    Component component{value, false};
    if (cursor_.peek() == '%') {
      component.percent = true;
      ++cursor_.at;
    } else if (allow_unit_deg && cursor_.text.substr(cursor_.at).starts_with("deg")) {
      cursor_.at += 3;
    }
    cursor_.skip_spaces();
    return component;
  }

  // A separator between components: a comma, or (before alpha) a slash, or
  // plain white space already skipped.
  [[nodiscard]] bool separator(char which) {
    if (cursor_.peek() != which) return false;
    ++cursor_.at;
    cursor_.skip_spaces();
    return true;
  }

  [[nodiscard]] bool at_close() const { return cursor_.peek() == ')'; }

  // Nothing but white space may follow the parenthesis, so "rgb(1,2,3) x" is refused.
  [[nodiscard]] Result<void, SvgSyntaxError> close() {
    if (cursor_.peek() != ')') return std::unexpected(cursor_.unexpected());
    ++cursor_.at;
    cursor_.skip_spaces();
    if (!cursor_.done()) return std::unexpected(cursor_.unexpected());
    return {};
  }

 private:
  internal::Cursor cursor_;
};

// Reads "a, b, c[, alpha]" or "a b c[ / alpha]" up to and including ")".
[[nodiscard]] Result<std::array<Component, 4>, SvgSyntaxError> function_components(std::string_view text,
                                                                                   std::size_t at, bool hue) {
  FunctionReader reader(text, at);
  std::array<Component, 4> parts{};
  // Stays in place when no alpha is written, and becomes 255 in alpha_byte().
  parts[3] = {1.0, false};
  FLORN_TRY(parts[0], reader.component(hue));
  // The first gap settles the style for the whole list. After "1, 2" a second comma is required
  // and alpha needs a comma too; after "1 2" alpha needs a slash.
  const bool commas = reader.separator(',');
  FLORN_TRY(parts[1], reader.component(false));
  if (commas && !reader.separator(',')) return std::unexpected(SvgSyntaxError::InvalidValue{"colour", 1});
  FLORN_TRY(parts[2], reader.component(false));
  if (!reader.at_close()) {
    if (!reader.separator(commas ? ',' : '/')) return std::unexpected(SvgSyntaxError::InvalidValue{"colour", 1});
    FLORN_TRY(parts[3], reader.component(false));
  }
  FLORN_TRY_VOID(reader.close());
  return parts;
}

[[nodiscard]] std::uint8_t alpha_byte(const Component& alpha) {
  const double unit = alpha.percent ? alpha.value / 100.0 : alpha.value;
  // Clamped before scaling, so an alpha of 3 is simply opaque; 50% gives 127.5 and so 128.
  return to_byte(std::clamp(unit, 0.0, 1.0) * 255.0);
}

// One colour channel at t, a fraction of a turn. It climbs from p to q over the first sixth, stays
// at q up to a half, falls back to p by two thirds and stays there. Callers pass a hue from 0 to 1
// shifted by at most a third, so a single wrap is enough.
[[nodiscard]] double hue_channel(double p, double q, double t) {
  if (t < 0.0) t += 1.0;
  if (t > 1.0) t -= 1.0;
  if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
  return p;
}

[[nodiscard]] Result<Color8, SvgSyntaxError> read_hex(std::string_view hex) {
  std::array<int, 8> digits{};
  // Checked before the loop, which would otherwise write past the eight digits.
  if (hex.size() > digits.size()) return std::unexpected(SvgSyntaxError::InvalidValue{"colour", 1});
  for (std::size_t i = 0; i < hex.size(); ++i) {
    digits[i] = hex_digit(hex[i]);
    // Counts from one and includes the "#" cut off by the caller: in "#1g" the g has i = 1 and is
    // reported at 3.
    if (digits[i] < 0) return std::unexpected(SvgSyntaxError::InvalidValue{"colour", i + 2});
  }
  // Multiplying by 17 repeats the hex digit: 8 becomes 0x88, which is 136, and f becomes 255.
  auto doubled = [&](std::size_t i) { return static_cast<std::uint8_t>(digits[i] * 17); };
  auto pair = [&](std::size_t i) { return static_cast<std::uint8_t>(digits[i] * 16 + digits[i + 1]); };
  switch (hex.size()) {
    case 3:
      return Color8{doubled(0), doubled(1), doubled(2), 255};
    case 4:
      return Color8{doubled(0), doubled(1), doubled(2), doubled(3)};
    case 6:
      return Color8{pair(0), pair(2), pair(4), 255};
    case 8:
      return Color8{pair(0), pair(2), pair(4), pair(6)};
    default:
      return std::unexpected(SvgSyntaxError::InvalidValue{"colour", 1});
  }
}

}  // namespace

Result<Color8, SvgSyntaxError> read_color(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && internal::is_space(text[first])) ++first;
  while (last > first && internal::is_space(text[last - 1])) --last;
  const std::string_view value = text.substr(first, last - first);
  if (value.empty()) return std::unexpected(SvgSyntaxError::UnexpectedEnd{});
  if (value.front() == '#') return read_hex(value.substr(1));

  const std::string lower = ascii_lower(value);
  for (const std::string_view prefix : {"rgba(", "rgb("}) {
    if (!lower.starts_with(prefix)) continue;
    FLORN_TRY(const auto parts, function_components(lower, prefix.size(), false));
    std::array<std::uint8_t, 3> channels{};
    for (std::size_t i = 0; i < 3; ++i) {
      // Each channel is scaled on its own, so percentages and plain numbers may be mixed.
      channels[i] = to_byte(parts[i].percent ? parts[i].value * 255.0 / 100.0 : parts[i].value);
    }
    return Color8{channels[0], channels[1], channels[2], alpha_byte(parts[3])};
  }
  for (const std::string_view prefix : {"hsla(", "hsl("}) {
    if (!lower.starts_with(prefix)) continue;
    FLORN_TRY(const auto parts, function_components(lower, prefix.size(), true));
    // fmod keeps the sign of its input, so 360 is added and the remainder taken again: -30 becomes
    // 330, and 390 becomes 30.
    const double hue = std::fmod(std::fmod(parts[0].value, 360.0) + 360.0, 360.0) / 360.0;
    // The percent mark is not consulted here, so "50" and "50%" mean the same.
    const double saturation = std::clamp(parts[1].value / 100.0, 0.0, 1.0);
    const double lightness = std::clamp(parts[2].value / 100.0, 0.0, 1.0);
    const double q = lightness < 0.5 ? lightness * (1.0 + saturation)
                                     : lightness + saturation - lightness * saturation;
    const double p = 2.0 * lightness - q;
    // Red, green and blue sample the same curve a third of a turn apart. For hsl(120, 100%, 50%),
    // q is 1 and p is 0, which gives 0, 255, 0.
    return Color8{to_byte(hue_channel(p, q, hue + 1.0 / 3.0) * 255.0), to_byte(hue_channel(p, q, hue) * 255.0),
                  to_byte(hue_channel(p, q, hue - 1.0 / 3.0) * 255.0), alpha_byte(parts[3])};
  }
  if (lower == "transparent") return Color8{0, 0, 0, 0};
  const auto& keywords = internal::kColorKeywords;
  // A binary search, so the keyword table must stay sorted by name in plain byte order.
  const auto found = std::lower_bound(keywords.begin(), keywords.end(), std::string_view(lower),
                                      [](const auto& entry, std::string_view name) { return entry.first < name; });
  // The search returns the first name not less than the one sought, which may be a different name,
  // so equality is checked too.
  if (found == keywords.end() || found->first != lower) {
    return std::unexpected(SvgSyntaxError::InvalidValue{"colour", char_position(text, first)});
  }
  const std::uint32_t rgb = found->second;
  // Red sits in the top byte of the 24 bits and each cast keeps the low eight: 0xFFA500 gives 255,
  // 165, 0.
  return Color8{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), 255};
}

}  // namespace florn::base::svg
