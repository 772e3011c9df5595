#pragma once
// Bytes as lower-case hexadecimal text: two digits a byte, high nibble
// first; no bytes give the empty text.

#include <cstddef>
#include <span>
#include <string>

namespace florn::base {

std::string lower_hex(std::span<const std::byte> bytes);

}  // namespace florn::base
