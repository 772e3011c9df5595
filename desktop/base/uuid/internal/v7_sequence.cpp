/*
 * Builds version-7 values that keep rising from call to call. A candidate is made from the clock
 * and random bits, compared with the last value issued, and replaced by that value's successor if
 * it is not greater. `last_` is read and written without a lock, so callers sharing a sequence
 * must serialize their calls.
 */
#include "base/uuid/internal/v7_sequence.hpp"

#include <cstddef>

namespace florn::base::internal {
namespace {

constexpr std::uint64_t rand_a_mask = (std::uint64_t{1} << 12U) - 1;
constexpr std::uint64_t rand_b_mask = (std::uint64_t{1} << 62U) - 1;
constexpr std::uint64_t millis_mask = (std::uint64_t{1} << 48U) - 1;

V7Sequence::Fields successor(V7Sequence::Fields fields) {
  fields.rand_b = (fields.rand_b + 1) & rand_b_mask;
  if (fields.rand_b != 0) return fields;
  fields.rand_a = (fields.rand_a + 1) & rand_a_mask;
  if (fields.rand_a != 0) return fields;
  fields.millis = (fields.millis + 1) & millis_mask;
  return fields;
}

}  // namespace

Uuid V7Sequence::next(std::uint64_t millis, std::uint64_t random_a, std::uint64_t random_b) {
  Fields candidate{millis & millis_mask, random_a & rand_a_mask, random_b & rand_b_mask};
  // After {1000, 5, 9}, a call with millisecond 999 yields {1000, 5, 10}.
  if (candidate <= last_) candidate = successor(last_);
  last_ = candidate;
  return to_uuid(candidate);
}

Uuid V7Sequence::to_uuid(const Fields& fields) {
  // Version and variant bits are constant, so byte order matches field order.
  const std::uint64_t high = (fields.millis << 16U) | (std::uint64_t{7} << 12U) | fields.rand_a;
  const std::uint64_t low = (std::uint64_t{2} << 62U) | fields.rand_b;
  Uuid uuid;
  for (std::size_t i = 0; i < 8; ++i) {
    uuid.bytes[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
    uuid.bytes[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
  }
  return uuid;
}

}  // namespace florn::base::internal
