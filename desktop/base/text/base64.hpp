#pragma once
// Standard base64 (the RFC 4648 alphabet with "+" and "/"): `base64_encode`
// always pads with "="; `base64_decode_strict` accepts only the canonical
// form: length a multiple of four, padding only at the end and only as
// needed, no stray bits in the last character, no white space.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace florn::base {

[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);
// None for anything that is not canonical base64; "" decodes to no bytes.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> base64_decode_strict(std::string_view text);

}  // namespace florn::base
