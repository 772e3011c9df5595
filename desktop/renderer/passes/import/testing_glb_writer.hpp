/*
 * Assembles glTF containers in memory by appending header words and payload bytes to a vector, so
 * tests can make their files on the spot. `put_floats` and `put_u16s` build a binary payload,
 * which `glb_bytes` then wraps.
 */
#pragma once
// A small writer of glTF binary containers for tests: a JSON chunk and an
// optional binary chunk, each padded to 4 bytes as the container wants.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace florn::renderer::import::testing {

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::vector<std::uint8_t> glb_bytes(std::string json, const std::optional<std::vector<std::uint8_t>>& bin) {
  while (json.size() % 4 != 0) json.push_back(' ');
  std::vector<std::uint8_t> body = bin.value_or(std::vector<std::uint8_t>{});
  while (body.size() % 4 != 0) body.push_back(0);
  std::vector<std::uint8_t> out;
  // Both payloads are padded by now, so the lengths include padding: 5 bytes of JSON count as 8,
  // giving 12 + 8 + 8 = 28, and 5 binary bytes add 16 more. An empty `bin` still writes a chunk of
  // length 0; nullopt writes none.
  const std::size_t total = 12 + 8 + json.size() + (bin ? 8 + body.size() : 0);
  out.insert(out.end(), {'g', 'l', 'T', 'F'});
  put_u32(out, 2);
  put_u32(out, static_cast<std::uint32_t>(total));
  put_u32(out, static_cast<std::uint32_t>(json.size()));
  put_u32(out, 0x4E4F534A);
  out.insert(out.end(), json.begin(), json.end());
  if (bin) {
    put_u32(out, static_cast<std::uint32_t>(body.size()));
    put_u32(out, 0x004E4942);
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

// Appends the floats' bytes.
inline void put_floats(std::vector<std::uint8_t>& out, std::initializer_list<float> values) {
  for (const float v : values) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  }
}

// Low byte first and unpadded: three values take 6 bytes, so floats appended next would start off
// a 4-byte boundary.
inline void put_u16s(std::vector<std::uint8_t>& out, std::initializer_list<std::uint16_t> values) {
  for (const std::uint16_t v : values) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
}

}  // namespace florn::renderer::import::testing
