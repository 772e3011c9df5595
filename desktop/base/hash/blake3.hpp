#pragma once
// BLAKE3 digests (standard, unkeyed, 32-byte output) over the packaged C
// implementation. `blake3` hashes one buffer; `Blake3Hasher` takes the bytes
// in pieces of any size and gives the same digest.

#include <array>
#include <cstdint>
#include <span>

#include <blake3.h>

namespace florn::base {

using Blake3Digest = std::array<uint8_t, 32>;

class Blake3Hasher {
 public:
  Blake3Hasher();

  // The digest of everything given so far; the hasher stays usable, so more
  // bytes may follow and a later call covers them too.
  [[nodiscard]] Blake3Digest finalize() const;

  // Appends bytes; an empty span changes nothing.
  Blake3Hasher& update(std::span<const uint8_t> bytes);

 private:
  blake3_hasher state_;
};

// The digest of `bytes`; empty input has a digest like any other.
[[nodiscard]] Blake3Digest blake3(std::span<const uint8_t> bytes);

}  // namespace florn::base
