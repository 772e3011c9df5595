#pragma once
// Where a press in the comment reply field puts the caret: the first
// character boundary whose prefix, set as the reply is drawn ("Inter" at
// 13 points), reaches the press. Start at `reply_caret_index`.

#include <cstddef>
#include <string_view>

namespace florn::renderer::window {

// Whether the first `byte` bytes of `text` measure at least `target_x`
// points wide; `byte` is a character boundary of `text`.
[[nodiscard]] bool reply_caret_reached(std::string_view text, std::size_t byte, float target_x);

// The first character boundary of `text` (0 included) that reaches
// `target_x`; the end of the text when none does.
[[nodiscard]] std::size_t reply_caret_index(std::string_view text, float target_x);

}  // namespace florn::renderer::window
