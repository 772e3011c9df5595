#pragma once
// Small rules of the window's input and panels: a pointer event brought into
// a band's layout coordinates, which typed text a key press may insert, and
// the order of the agent threads by their "native-" number. Each is a pure
// function of its inputs.

#include <cstdint>
#include <string_view>

#include "ui/events.hpp"
#include "ui/widgets/tooltip.hpp"

namespace florn::renderer::window {

// `event` relative to the band's on-screen rectangle, scaled per axis by the
// band's layout size over the rectangle's size (a size not above 1 counts as
// 1). A cancel, which has no position, passes unchanged; a scroll keeps its
// delta.
[[nodiscard]] ui::PointerEvent pointer_in_band(const ui::PointerEvent& event, const ui::Rect& on_screen, float layout_width,
                                            float layout_height);

// False when any character is a control character (U+0000–U+001F,
// U+007F–U+009F): such a key press inserts nothing. Empty text passes.
[[nodiscard]] bool typed_text_insertable(std::string_view text);

// The number after "native-" in an agent thread's id, the key the threads
// are listed by (stably, in increasing order); 0 without the prefix, or when
// the rest is not decimal digits (an optional leading "+") fitting 64 bits.
[[nodiscard]] std::uint64_t native_thread_number(std::string_view id);

}  // namespace florn::renderer::window
