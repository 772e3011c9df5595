#pragma once
// Cursors in a laid-out `TextBuffer` and the queries an editor needs of the
// layout: character-cluster and word steps within a paragraph, the visual
// line that holds a cursor, the cursor's x, hit testing from a point, and the
// highlight spans of a range on one visual line.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/layout/text_buffer.hpp"

namespace florn::text {

enum class Affinity { Before, After };

struct Cursor {
  std::size_t line = 0;   // paragraph
  std::size_t index = 0;  // byte in the paragraph
  Affinity affinity = Affinity::After;

  friend bool operator==(const Cursor&, const Cursor&) = default;
};

// Text order of cursors (affinity plays no part).
[[nodiscard]] bool before(const Cursor& a, const Cursor& b);

// Grapheme and word boundaries next to `index` in a paragraph's text.
[[nodiscard]] std::size_t next_grapheme(std::string_view text, std::size_t index);
[[nodiscard]] std::size_t previous_grapheme(std::string_view text, std::size_t index);
// The end of the next word (white space skipped first), or the text's end.
[[nodiscard]] std::size_t next_word_end(std::string_view text, std::size_t index);
// The start of the previous word (white space skipped first), or 0.
[[nodiscard]] std::size_t previous_word_start(std::string_view text, std::size_t index);

// The byte range a visual line covers in its paragraph.
[[nodiscard]] std::pair<std::size_t, std::size_t> line_range(const LayoutLine& line);
// The visual line holding the cursor: searched from the first line with
// affinity before, from the last with affinity after; none when no line
// holds it.
[[nodiscard]] std::optional<std::size_t> line_of(const TextBuffer& buffer, const Cursor& cursor);
// The cursor's x on a line that holds it: the left edge of its glyph plus the
// share of the cluster before it (from the right edge for a right-to-left
// glyph); after the text's last glyph, that glyph's end edge.
[[nodiscard]] float cursor_x(const LayoutLine& line, const Cursor& cursor);
// The cursor nearest the point (engine coordinates); none without lines.
[[nodiscard]] std::optional<Cursor> hit(const TextBuffer& buffer, float x, float y);
// The (x, width) spans of [start, end) on one visual line, merged where
// glyphs touch.
[[nodiscard]] std::vector<std::pair<float, float>> highlight(const LayoutLine& line, const Cursor& start,
                                                             const Cursor& end);

}  // namespace florn::text
