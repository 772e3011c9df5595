/*
 * Turns byte offsets in a paragraph into places on laid-out lines and back again. The stepping
 * functions look only at a paragraph's text and ask ICU for its boundaries afresh on each call.
 * The others read a finished layout: `line_of` picks the visual line, `cursor_x` places the cursor
 * on it, and `hit` goes from a point back to a cursor. No state is kept here, but `layout` has to
 * have run on the current text for lines and offsets to agree.
 */
#include "text/layout/cursor.hpp"

#include <algorithm>
#include <cmath>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

namespace florn::text {
namespace {

// Boundaries of one kind (grapheme or word) of a text, as byte offsets.
std::vector<std::size_t> boundaries(std::string_view text, UBreakIteratorType type) {
  // The list starts with 0 and ends with the text's size even when ICU fails, so callers can walk
  // neighbouring pairs. The word boundaries of "ab cd" are 0, 2, 3 and 5.
  std::vector<std::size_t> out{0};
  if (text.empty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* it = ubrk_open(type, "en_US", nullptr, 0, &status);
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_SUCCESS(status)) {
    ubrk_setUText(it, utext, &status);
    for (int32_t b = ubrk_next(it); b != UBRK_DONE && U_SUCCESS(status); b = ubrk_next(it)) {
      out.push_back(static_cast<std::size_t>(b));
    }
  }
  utext_close(utext);
  ubrk_close(it);
  if (out.back() != text.size()) out.push_back(text.size());
  return out;
}

bool blank(std::string_view text, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    const char c = text[i];
    if (c != ' ' && c != '\t' && c != '\f' && c != '\v') return false;
  }
  return true;
}

}  // namespace

bool before(const Cursor& a, const Cursor& b) {
  return a.line < b.line || (a.line == b.line && a.index < b.index);
}

std::size_t next_grapheme(std::string_view text, std::size_t index) {
  for (std::size_t b : boundaries(text, UBRK_CHARACTER)) {
    if (b > index) return b;
  }
  return text.size();
}

std::size_t previous_grapheme(std::string_view text, std::size_t index) {
  std::size_t out = 0;
  for (std::size_t b : boundaries(text, UBRK_CHARACTER)) {
    if (b >= index) break;
    out = b;
  }
  return out;
}

std::size_t next_word_end(std::string_view text, std::size_t index) {
  const auto bounds = boundaries(text, UBRK_WORD);
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    if (bounds[k + 1] <= index) continue;
    // Only the part of the segment after `index` is tested, so an index inside a word stops at
    // that word's end. In "ab cd", index 2 passes over the blank from 2 to 3 and gives 5.
    if (blank(text, std::max(bounds[k], index), bounds[k + 1])) continue;
    return bounds[k + 1];
  }
  return text.size();
}

std::size_t previous_word_start(std::string_view text, std::size_t index) {
  const auto bounds = boundaries(text, UBRK_WORD);
  // `k` runs from the last boundary down to 1, which keeps `bounds[k - 1]` in range.
  for (std::size_t k = bounds.size(); k-- > 1;) {
    if (bounds[k - 1] >= index) continue;
    if (blank(text, bounds[k - 1], std::min(bounds[k], index))) continue;
    return bounds[k - 1];
  }
  return 0;
}

std::pair<std::size_t, std::size_t> line_range(const LayoutLine& line) {
  if (line.glyphs.empty()) return {0, 0};
  std::size_t lo = line.glyphs.front().start;
  std::size_t hi = line.glyphs.front().end;
  for (const auto& g : line.glyphs) {
    lo = std::min(lo, g.start);
    hi = std::max(hi, g.end);
  }
  return {lo, hi};
}

std::optional<std::size_t> line_of(const TextBuffer& buffer, const Cursor& cursor) {
  const auto& lines = buffer.lines();
  auto holds = [&](std::size_t k) {
    if (lines[k].paragraph != cursor.line) return false;
    const auto [lo, hi] = line_range(lines[k]);
    if (lines[k].glyphs.empty()) return true;
    // Both ends count: where one line covers 0 to 5 and the next 5 to 9, both hold index 5. The
    // search direction below settles it, the first line for affinity before and the second for
    // affinity after.
    return cursor.index >= lo && cursor.index <= hi;
  };
  if (cursor.affinity == Affinity::Before) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (holds(k)) return k;
    }
  } else {
    for (std::size_t k = lines.size(); k-- > 0;) {
      if (holds(k)) return k;
    }
  }
  // A cursor past the paragraph's last glyph (after trailing white space):
  // the paragraph's last line.
  for (std::size_t k = lines.size(); k-- > 0;) {
    if (lines[k].paragraph == cursor.line) return k;
  }
  return std::nullopt;
}

float cursor_x(const LayoutLine& line, const Cursor& cursor) {
  if (line.glyphs.empty()) return 0.0F;
  for (const auto& g : line.glyphs) {
    if (cursor.index < g.start || cursor.index >= g.end) continue;
    // A cluster of several bytes is shared out evenly by byte. With x 10, width 12 and three
    // bytes, the second byte sits at 14, or at 18 in a right-to-left glyph.
    const float share = static_cast<float>(cursor.index - g.start) / static_cast<float>(g.end - g.start);
    return g.rtl ? g.x + g.w - g.w * share : g.x + g.w * share;
  }
  // Outside every cluster: before the line's text, the start edge of its
  // first glyph in text order; after it, the end edge of its last one, which
  // for a right-to-left glyph is its left edge.
  if (cursor.index <= line_range(line).first) {
    const auto& first = *std::min_element(line.glyphs.begin(), line.glyphs.end(),
                                          [](const LayoutGlyph& a, const LayoutGlyph& b) { return a.start < b.start; });
    return first.rtl ? first.x + first.w : first.x;
  }
  const auto& last = *std::max_element(line.glyphs.begin(), line.glyphs.end(),
                                       [](const LayoutGlyph& a, const LayoutGlyph& b) { return a.end < b.end; });
  return last.rtl ? last.x : last.x + last.w;
}

std::optional<Cursor> hit(const TextBuffer& buffer, float x, float y) {
  const auto& lines = buffer.lines();
  if (lines.empty()) return std::nullopt;
  // The search stops at the last line, so a point below the text lands there, and one above it
  // lands on the first line.
  std::size_t k = 0;
  while (k + 1 < lines.size() && !(y < lines[k].top + lines[k].height)) ++k;
  const LayoutLine& line = lines[k];
  if (line.glyphs.empty()) return Cursor{line.paragraph, 0, Affinity::After};
  for (const auto& g : line.glyphs) {
    // The left half of a right-to-left glyph is its logical end.
    const std::size_t near = g.rtl ? g.end : g.start;
    const std::size_t far = g.rtl ? g.start : g.end;
    if (x < g.x + g.w / 2.0F) return Cursor{line.paragraph, near, Affinity::After};
    // Affinity before keeps the cursor on this line when left-to-right text wraps right after the
    // glyph; affinity after would move it to the next line.
    if (x < g.x + g.w) return Cursor{line.paragraph, far, Affinity::Before};
  }
  return Cursor{line.paragraph, line_range(line).second, Affinity::Before};
}

std::vector<std::pair<float, float>> highlight(const LayoutLine& line, const Cursor& start, const Cursor& end) {
  std::vector<std::pair<float, float>> out;
  const std::size_t p = line.paragraph;
  if (p < start.line || p > end.line) return out;
  const std::size_t lo = p == start.line ? start.index : 0;
  const std::size_t hi = p == end.line ? end.index : static_cast<std::size_t>(-1);
  for (const auto& g : line.glyphs) {
    if (g.end <= lo || g.start >= hi) continue;
    // A glyph that touches the previous span widens it: (0, 8) and a glyph at 8 of width 6 become
    // (0, 14). The tolerance absorbs rounding in the summed advances.
    if (!out.empty() && std::fabs(out.back().first + out.back().second - g.x) < 0.01F) {
      out.back().second += g.w;
    } else {
      out.emplace_back(g.x, g.w);
    }
  }
  return out;
}

}  // namespace florn::text
