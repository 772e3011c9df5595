/*
 * Reads the value by taking known words off the front of a cursor: an optional "defer", then
 * "none" or one of nine alignments, then an optional "slice" or "meet". Each successful take also
 * skips the spaces after the word, so the steps chain without handling gaps. Whatever is left at
 * the end is an error.
 */
#include "base/svg/aspect_ratio.hpp"

#include <array>
#include <utility>

#include "base/svg/internal/cursor.hpp"

namespace florn::base::svg {

namespace {

using Align = AspectRatio::Align;

constexpr std::array<std::pair<std::string_view, std::pair<Align, Align>>, 9> kAlignments{{
    {"xMinYMin", {Align::Min, Align::Min}},
    {"xMidYMin", {Align::Mid, Align::Min}},
    {"xMaxYMin", {Align::Max, Align::Min}},
    {"xMinYMid", {Align::Min, Align::Mid}},
    {"xMidYMid", {Align::Mid, Align::Mid}},
    {"xMaxYMid", {Align::Max, Align::Mid}},
    {"xMinYMax", {Align::Min, Align::Max}},
    {"xMidYMax", {Align::Mid, Align::Max}},
    {"xMaxYMax", {Align::Max, Align::Max}},
}};

[[nodiscard]] bool take(internal::Cursor& cursor, std::string_view word) {
  // A mismatch leaves the cursor where it was, so the caller can try the next word at the same
  // place.
  if (!cursor.text.substr(cursor.at).starts_with(word)) return false;
  cursor.at += word.size();
  cursor.skip_spaces();
  return true;
}

}  // namespace

Result<AspectRatio, SvgSyntaxError> read_aspect_ratio(std::string_view text) {
  internal::Cursor cursor{text};
  cursor.skip_spaces();
  AspectRatio ratio;
  ratio.defer = take(cursor, "defer");
  if (take(cursor, "none")) {
    ratio.none = true;
  } else {
    bool found = false;
    for (const auto& [word, align] : kAlignments) {
      if (take(cursor, word)) {
        ratio.x = align.first;
        ratio.y = align.second;
        found = true;
        break;
      }
    }
    if (!found) {
      // "defer" alone ends here as an unexpected end; "defer foo" reports the position of "foo".
      if (cursor.done()) return std::unexpected(SvgSyntaxError::UnexpectedEnd{});
      return std::unexpected(SvgSyntaxError::InvalidValue{"alignment", cursor.position()});
    }
  }
  if (take(cursor, "slice")) {
    ratio.slice = true;
  } else {
    (void)take(cursor, "meet");
  }
  if (!cursor.done()) return std::unexpected(SvgSyntaxError::UnexpectedData{cursor.position()});
  return ratio;
}

}  // namespace florn::base::svg
