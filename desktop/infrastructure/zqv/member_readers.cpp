/*
 * Turns loosely typed JSON members into floats, strings, booleans, colours and sizing modes, using
 * a default and a warning where a value does not fit. An `ObjectReader` holds one object's members
 * and drops each one it hands out, so what is left at `finish` is what nobody asked for. Its kind
 * warnings wait inside it until then, while the free functions warn into the `Mapper` at once; the
 * mapper's list is therefore not strictly in reading order.
 */
#include "infrastructure/zqv/member_readers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/json/writer.hpp"
#include "base/text/format.hpp"

namespace florn::infrastructure::zqv {

namespace {

// Reads a decimal float the way the outside format writes them: an optional
// sign, digits with an optional fraction and exponent, or inf / NaN.
std::optional<float> parse_float(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  // `std::from_chars` takes a minus but no plus, so the sign is handled here. A second sign must
  // be refused by hand, or "+-5" would pass as -5.
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  float out = 0.0F;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // A text can be past float and still fit a double, so it is read again wider and narrowed: 1e-60
  // gives 0.
  if (error == std::errc::result_out_of_range) {
    // Past the f32 range: the nearest infinity or zero, as the text says.
    double wide = 0.0;
    const auto [wide_end, wide_error] = std::from_chars(text.data(), text.data() + text.size(), wide);
    // This branch skips the end check below, so trailing characters have to be refused here too.
    if (wide_end != text.data() + text.size()) return std::nullopt;
    out = wide_error == std::errc() ? static_cast<float>(wide) : (std::abs(wide) > 1.0 ? INFINITY : 0.0F);
  } else if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative ? -out : out;
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

Members members_of(const json::Value& object) {
  Members out;
  // The end hint only makes insertion cheap when names arrive sorted; another order still works,
  // and of a repeated name the first would stay.
  for (const auto& member : object.as_object()) out.emplace_hint(out.end(), member.name, member.value);
  return out;
}

std::string compact(const json::Value& value) { return json::to_text(value); }

// A value that is no number gives 0 without a sign of it, so callers test `is_number()` first.
// Whole numbers above 2^24 may lose their last digits: 16777217 becomes 16777216.
float number_f32(const json::Value& number) {
  switch (number.kind()) {
    case json::Value::Kind::Unsigned:
      return static_cast<float>(static_cast<double>(number.as_unsigned()));
    case json::Value::Kind::Negative:
      return static_cast<float>(static_cast<double>(number.as_negative()));
    case json::Value::Kind::Double:
      return static_cast<float>(number.as_double());
    default:
      return 0.0F;
  }
}

std::string ObjectReader::member_path(std::string_view name) const { return fmt::format("{}/{}", path_, name); }

// An absent member and one holding JSON null look the same to the caller, and a second take of a
// name gives null. The value is moved out before the erase, which destroys the map entry.
json::Value ObjectReader::take(std::string_view name) {
  const auto found = members_.find(name);
  if (found == members_.end()) return json::Value();
  json::Value value = std::move(found->second);
  members_.erase(found);
  return value;
}

// The pointer stays good while other members are taken, but not once this one is taken or the
// reader is finished.
const json::Value* ObjectReader::peek(std::string_view name) const {
  const auto found = members_.find(name);
  return found == members_.end() ? nullptr : &found->second;
}

std::string ObjectReader::read_string(std::string_view name, std::string fallback) {
  // Taken before its kind is checked, so a mismatched member is reported once, as a mismatch, and
  // not again as a leftover.
  json::Value value = take(name);
  if (value.is_null()) return fallback;
  if (value.kind() == json::Value::Kind::String) return std::string(value.as_string());
  warnings_.push_back({member_path(name), fmt::format("expected string, got {}; default used", compact(value))});
  return fallback;
}

float ObjectReader::read_number(std::string_view name, float fallback) {
  json::Value value = take(name);
  // An explicit null counts as absent: the fallback applies without a warning.
  if (value.is_null()) return fallback;
  if (value.is_number()) return number_f32(value);
  warnings_.push_back({member_path(name), fmt::format("expected number, got {}; default used", compact(value))});
  return fallback;
}

bool ObjectReader::read_bool(std::string_view name, bool fallback) {
  json::Value value = take(name);
  if (value.is_null()) return fallback;
  if (value.kind() == json::Value::Kind::Bool) return value.as_bool();
  warnings_.push_back({member_path(name), fmt::format("expected boolean, got {}; default used", compact(value))});
  return fallback;
}

// Callable only on an rvalue, as it empties the reader. A reader destroyed without this call loses
// its kind warnings and never reports its leftovers.
void ObjectReader::finish(Mapper& mapper) && {
  for (auto& warning : warnings_) mapper.warnings.push_back(std::move(warning));
  for (const auto& [name, value] : members_) mapper.warn(member_path(name), "property is not imported");
  warnings_.clear();
  members_.clear();
}

Members resolved_members(const Object& object, std::string_view path, Mapper& mapper,
                         const ThemeSelection& selection) {
  Members out;
  for (const auto& member : object.members.as_object()) {
    // Left out of the result, so an `ObjectReader` built from it does not report these two as not
    // imported.
    if (member.name == "descendants" || member.name == "theme") continue;
    out.emplace_hint(out.end(), member.name,
                     mapper.resolve_variables(member.value, selection, fmt::format("{}/{}", path, member.name)));
  }
  return out;
}

void warn_unknown_members(Mapper& mapper, const json::Value& value, std::span<const std::string_view> allowed,
                          std::string_view path) {
  if (value.kind() != json::Value::Kind::Object) return;
  for (const auto& member : value.as_object()) {
    if (std::ranges::find(allowed, std::string_view(member.name)) != allowed.end()) continue;
    mapper.warn(fmt::format("{}/{}", path, member.name), "property is not imported");
  }
}

// Takes "#" with three, six or eight hex digits. A wrong shape and a bad digit give different
// error texts.
base::Result<domain::Rgba, std::string> parse_hex_colour(std::string_view text) {
  const auto invalid = [&] { return std::unexpected(fmt::format("invalid color {}", text)); };
  if (text.empty() || text.front() != '#') return invalid();
  std::string digits;
  // The size counts the "#". Each digit is doubled, so "#3af" becomes "33aaff".
  if (text.size() == 4) {
    for (char c : text.substr(1)) digits.append(2, c);
  } else {
    digits = text.substr(1);
  }
  if (digits.size() != 6 && digits.size() != 8) return invalid();
  if (std::ranges::any_of(digits, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return invalid();
  // Alpha starts at 1 and is overwritten only when a fourth pair is present.
  float channels[4] = {0.0F, 0.0F, 0.0F, 1.0F};
  for (std::size_t pair = 0; pair * 2 < digits.size(); ++pair) {
    const char high = digits[pair * 2];
    const char low = digits[pair * 2 + 1];
    std::optional<int> value;
    // A leading plus in a pair is read as a sign, so "+a" gives 10.
    if (high == '+') {
      value = hex_digit(low);
    } else if (auto h = hex_digit(high), l = hex_digit(low); h && l) {
      value = *h * 16 + *l;
    }
    if (!value) return std::unexpected(std::string("invalid digit found in string"));
    channels[pair] = static_cast<float>(*value) / 255.0F;
  }
  return domain::Rgba{channels[0], channels[1], channels[2], channels[3]};
}

// Wrong kinds and malformed texts share one warning; the parser's own error text is dropped.
domain::Rgba read_colour(Mapper& mapper, const json::Value& value, std::string_view path) {
  if (value.kind() == json::Value::Kind::String) {
    if (auto colour = parse_hex_colour(value.as_string())) return *colour;
  }
  mapper.warn(std::string(path), fmt::format("invalid color {}; transparent fallback", compact(value)));
  return domain::Rgba{0.0F, 0.0F, 0.0F, 0.0F};
}

SizingRead parse_sizing(Mapper& mapper, const json::Value& value, std::string_view default_text, bool hug_allowed,
                        domain::SizingMode fill_mode, std::string_view path) {
  if (value.is_number()) return {domain::SizingMode::Fixed, number_f32(value)};
  // Any value that is neither number nor string, null included, silently takes the default text.
  const std::string_view text =
      value.kind() == json::Value::Kind::String ? std::string_view(value.as_string()) : default_text;
  if (text.empty()) return {};
  std::string_view name = text;
  float size = 0.0F;
  // For "fill_container(40)" the bracket is at 14 and the size is 18, so the inner text has 18 -
  // 14 - 2 = 2 characters, "40". Empty brackets fail in `parse_float` and are warned about.
  if (const auto open = text.find('('); open != std::string_view::npos) {
    name = text.substr(0, open);
    std::optional<float> inner;
    if (text.back() == ')' && text.size() - 1 > open) inner = parse_float(text.substr(open + 1, text.size() - open - 2));
    if (!inner) {
      mapper.warn(std::string(path), fmt::format("invalid sizing {}", text));
      return {};
    }
    size = *inner;
  }
  // Where hugging is not allowed the mode becomes Fixed, but a size in brackets is kept.
  if (name == "fit_content") return {hug_allowed ? domain::SizingMode::Hug : domain::SizingMode::Fixed, size};
  if (name == "fill_container") return {fill_mode, size};
  mapper.warn(std::string(path), fmt::format("unknown sizing {}; zero fallback", text));
  return {domain::SizingMode::Fixed, size};
}

}  // namespace florn::infrastructure::zqv
