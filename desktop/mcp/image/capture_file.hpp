#pragma once
// Reading the editor's BMP capture from disk with a bound: only a regular
// file, never through a final symbolic link, and never more bytes than its
// header promises, so a FIFO or a huge file cannot hang or exhaust the
// server. Then `screenshot_target_width`, the width a screenshot shrinks to.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "mcp/image/bmp_to_png.hpp"

namespace florn::mcp::image {

// The capture's header, and its rows when the header passes and the file
// holds them all (at most 8192 rows of 24576 bytes whatever the file's
// size), for `capture_to_png`, which names the reason of a refused header or
// a short file. Fails with the system's text when the file cannot be opened
// or read, and with NotRegular for anything but a regular file.
[[nodiscard]] std::expected<CaptureBytes, CaptureError> read_capture_file(const std::string& path);

// The width a screenshot is shrunk to: `max_width` when given; else 512 when
// framed; else FLORN_SCREENSHOT_MAX_WIDTH's value (`env_value`, null when
// unset) as a decimal unsigned 32-bit number with an optional "+"; else
// 1024. 0 counts as 1.
std::uint32_t screenshot_target_width(std::optional<std::uint32_t> max_width, bool framed, const char* env_value);

}  // namespace florn::mcp::image
