#pragma once
// Small free operations of the window's life: the renderer's clock, the
// screenshot refusals, which palette a theme preference gives and whether
// a palette is dark.

#include <cstdint>
#include <optional>

#include "application/preferences/preferences.hpp"
#include "protocol/codec/reply.hpp"
#include "shell/shell.hpp"
#include "ui/palette.hpp"

namespace florn::renderer::window {

// Milliseconds since a process-wide origin fixed on the first call
// (monotonic); 0 on that call.
[[nodiscard]] double frame_clock_ms();

// Reason 3: "no surface to capture"; any other: "screenshot requires the
// asynchronous control coordinator".
[[nodiscard]] protocol::Reply screenshot_refusal(std::uint8_t reason);

// Dark for the dark preference, and for "system" unless the system theme is
// known to be light (an unknown one counts as dark).
[[nodiscard]] bool dark_theme(application::preferences::ThemeChoice preference, std::optional<shell::Theme> system);

// The palette's background is dark (its red byte below 0x80).
[[nodiscard]] bool is_dark(const ui::Palette& palette);

// A colour as the native window background takes it: red in the lowest
// byte, then green, then blue.
[[nodiscard]] std::uint32_t background_word(ui::Rgb colour);

}  // namespace florn::renderer::window
