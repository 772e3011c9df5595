#pragma once
// The ordering rule behind new_v7(): given the clock and fresh random bits,
// produce a version-7 value strictly greater than the previous one. Kept
// apart from the clock and the lock so the rule can be exercised directly.

#include <compare>
#include <cstdint>

#include "base/uuid/uuid.hpp"

namespace florn::base::internal {

class V7Sequence {
 public:
  // The varying parts of a version-7 value, most significant first.
  struct Fields {
    std::uint64_t millis = 0;  // 48 bits
    std::uint64_t rand_a = 0;  // 12 bits
    std::uint64_t rand_b = 0;  // 62 bits
    auto operator<=>(const Fields&) const = default;
  };

  // The value for `millis` with the given random bits (excess high bits are
  // dropped). When that is not above the previous value (same millisecond
  // with smaller random bits, or a clock that stepped back) the previous
  // value's 74 random bits are counted up by one instead, carrying into the
  // timestamp when they run over.
  Uuid next(std::uint64_t millis, std::uint64_t random_a, std::uint64_t random_b);

  static Uuid to_uuid(const Fields& fields);

 private:
  Fields last_;
};

}  // namespace florn::base::internal
