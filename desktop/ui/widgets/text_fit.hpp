#pragma once
// Fitting a one-line text into a width by cutting it in the middle: its
// characters (Unicode scalar values) as slices, the cut candidates (the
// first ⌈k/2⌉ characters, "…", the last ⌊k/2⌋) and the width of a text set
// in a text node's style, measured without laying anything out. Captions
// are shortened by whole words instead.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/layout/measure.hpp"
#include "domain/scene/text_payload.hpp"

namespace florn::ui {

// The characters of `text`, each a slice of it; an invalid byte is one
// character.
[[nodiscard]] std::vector<std::string_view> collect_chars(std::string_view text);

// The first ⌈k/2⌉ characters, "…", the last ⌊k/2⌋. `k` must not exceed the
// character count.
[[nodiscard]] std::string ellipsized(const std::vector<std::string_view>& chars, std::size_t k);

// `ellipsized`, but the whole text when k is the character count.
[[nodiscard]] std::string middle_cut(const std::vector<std::string_view>& chars, std::size_t k);

// The longest run of `text`'s leading words (split at spaces) followed by
// "…" that `fits`; the whole text when it fits. None when not even the
// first word with "…" fits: a caption is never cut through a word.
[[nodiscard]] std::optional<std::string> word_cut(std::string_view text,
                                                  const std::function<bool(const std::string&)>& fits);

// What of a one-line `text` set at `font_size` can show in a box `width`
// wide that clips it: the whole text when it is short; else its first and
// its last characters, as many of each as would fill the box at a
// twentieth of an em each (the first fill a left-to-right line, the last a
// right-to-left one, whose end comes first), so that shaping it costs what
// the box holds, not what the text holds.
[[nodiscard]] std::string clipped_line(std::string_view text, float width, float font_size);

// The width of `text` set in the style of `block`'s first span (the block's
// other spans dropped), measured as one line.
[[nodiscard]] float measure_text_as(const domain::Text& block, const std::string& text,
                                    domain::layout::Measure& measure);

}  // namespace florn::ui
