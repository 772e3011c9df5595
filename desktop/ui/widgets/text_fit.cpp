/*
 * Shortens one-line texts by characters, by words or by what a box could show, and measures
 * candidates in a node's style. Cuts fall between decoded characters, not bytes. The middle-cut
 * functions work on the slices from collect_chars, which point into the source text, so that text
 * must outlive them.
 */
#include "ui/widgets/text_fit.hpp"

#include <cmath>

#include "base/text/unicode.hpp"

namespace florn::ui {

std::vector<std::string_view> collect_chars(std::string_view text) {
  std::vector<std::string_view> chars;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = base::decode_at(text, at).length;
    chars.push_back(text.substr(at, length));
    at += length;
  }
  return chars;
}

std::string ellipsized(const std::vector<std::string_view>& chars, std::size_t k) {
  std::string out;
  // An odd k gives its extra character to the head: k = 5 keeps three in front and two behind.
  const std::size_t head = (k + 1) / 2;
  const std::size_t tail = k / 2;
  for (std::size_t i = 0; i < head; ++i) out += chars[i];
  out += "\u2026";
  for (std::size_t i = chars.size() - tail; i < chars.size(); ++i) out += chars[i];
  return out;
}

std::string middle_cut(const std::vector<std::string_view>& chars, std::size_t k) {
  // Nothing is left out at the full count, so no ellipsis is added.
  if (k != chars.size()) return ellipsized(chars, k);
  std::string out;
  for (std::string_view c : chars) out += c;
  return out;
}

std::optional<std::string> word_cut(std::string_view text,
                                    const std::function<bool(const std::string&)>& fits) {
  if (fits(std::string(text))) return std::string(text);
  std::optional<std::string> best;
  for (std::size_t end = text.find(' '); end != std::string_view::npos; end = text.find(' ', end + 1)) {
    const std::string_view words = text.substr(0, end);
    // Skips leading spaces and the later spaces of a run, which would put a gap before the
    // ellipsis.
    if (words.empty() || words.ends_with(' ')) continue;
    std::string candidate = std::string(words) + "\u2026";
    // Candidates only get longer, so the search stops at the first that does not fit.
    if (!fits(candidate)) break;
    best = std::move(candidate);
  }
  return best;
}

std::string clipped_line(std::string_view text, float width, float font_size) {
  // Narrower than any letter, figure, space or mark that advances at all:
  // only a run of characters of no width shows less than its box.
  constexpr float kNarrowestEm = 0.05F;
  // For width 190 at size 12 this is ceil(190 / 0.6) = 317, and 318 with the extra one below. fmax
  // turns a NaN width into 0, and the 0.01 floor keeps a zero font size from dividing by zero.
  const float fill = std::ceil(std::fmax(width, 0.0F) / std::fmax(font_size * kNarrowestEm, 0.01F));
  // The range is checked before the cast, since converting a float too large for the integer type
  // is undefined.
  const std::size_t each = std::isfinite(fill) && fill < 65536.0F ? static_cast<std::size_t>(fill) + 1 : 65536;
  // No more bytes than that, no more characters either.
  if (text.size() <= 2 * each) return std::string(text);
  std::size_t head = 0;
  for (std::size_t k = 0; k < each && head < text.size(); ++k) head += base::decode_at(text, head).length;
  std::size_t tail = text.size();
  // Stopping at head keeps the two pieces from overlapping when the text has many bytes but few
  // characters; it then comes out whole.
  for (std::size_t k = 0; k < each && tail > head; ++k) tail = base::previous_char_start(text, tail);
  std::string out(text.substr(0, head));
  out.append(text.substr(tail));
  return out;
}

float measure_text_as(const domain::Text& block, const std::string& text, domain::layout::Measure& measure) {
  domain::Text probe = block;
  if (!probe.spans.empty()) {
    probe.spans.resize(1);
    probe.spans.front().text = text;
  }
  // The block's own sizing and truncation would otherwise limit the measured width.
  probe.resize = domain::TextResize::AutoWidth;
  probe.truncate = domain::TextTruncate::None;
  return measure.text(probe, false, 0.0F).width;
}

}  // namespace florn::ui
