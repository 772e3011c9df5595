#pragma once
// The byte order of member names, as `std::string`'s own comparison gives
// it, and the sort that puts an object's members in that order: the
// reader's test of whether an object came in order, and the ordering of
// one that did not, the first time its members are shown (value.hpp).

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/json/value.hpp"

namespace florn::json::internal {

// Whether `a` sorts before `b`, without a library call: eight bytes at a
// time as big-endian numbers, since the names of a record often share a
// long start ("profile_…").
inline bool name_less(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    std::memcpy(&left, a.data() + i, 8);
    std::memcpy(&right, b.data() + i, 8);
    if (left != right) {
      if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(left) < __builtin_bswap64(right);
      return left < right;
    }
  }
  for (; i < common; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

// Puts the `count` members at `first` in byte order of their names, and of
// a repeated name keeps the last, the others destroyed. Returns how many
// are left, at the front; the places after them are left holding empty
// members. Throws only before anything was moved.
std::size_t put_in_name_order(Value::Member* first, std::size_t count);

}  // namespace florn::json::internal
