#pragma once
// The bytes a panel fingerprint is hashed from: what it depends on appended
// in a fixed order, numbers as eight little-endian bytes.

#include <cstdint>
#include <vector>

namespace florn::renderer::window {

template <typename Bytes>
void feed(std::vector<std::uint8_t>& out, const Bytes& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

inline void feed_u64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace florn::renderer::window
