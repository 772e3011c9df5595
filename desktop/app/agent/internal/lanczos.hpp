#pragma once
// A Lanczos-3 resize of 8-bit RGBA pixels: the windowed sinc
// sinc(x)·sinc(x/3), widened by the scale when shrinking, applied across
// then down, with the weights of each output pixel normalised to one.

#include <cstdint>
#include <span>
#include <vector>

namespace florn::app::agent::internal {

// `rgba` holds width × height pixels; the result holds out_width ×
// out_height. Every size must be at least 1.
[[nodiscard]] std::vector<std::uint8_t> resize_lanczos3(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                        std::uint32_t height, std::uint32_t out_width,
                                                        std::uint32_t out_height);

}  // namespace florn::app::agent::internal
