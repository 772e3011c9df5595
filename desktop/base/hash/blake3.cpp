/*
 * Keeps one C hasher state that updates feed and finalize only reads; the one-shot function takes
 * the same path.
 */
#include "base/hash/blake3.hpp"

namespace florn::base {

Blake3Hasher::Blake3Hasher() { blake3_hasher_init(&state_); }

Blake3Digest Blake3Hasher::finalize() const {
  Blake3Digest digest{};
  blake3_hasher_finalize(&state_, digest.data(), digest.size());
  return digest;
}

Blake3Hasher& Blake3Hasher::update(std::span<const uint8_t> bytes) {
  // An empty span may carry a null pointer, so it never reaches the C call.
  if (!bytes.empty()) blake3_hasher_update(&state_, bytes.data(), bytes.size());
  return *this;
}

Blake3Digest blake3(std::span<const uint8_t> bytes) {
  Blake3Hasher hasher;
  hasher.update(bytes);
  return hasher.finalize();
}

}  // namespace florn::base
