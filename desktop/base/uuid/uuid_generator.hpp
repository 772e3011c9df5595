#pragma once
// Making new UUIDs: version 7 (time-ordered) from one process-wide generator
// and version 5 (name-based, SHA-1).

#include <string_view>

#include "base/uuid/uuid.hpp"

namespace florn::base {

// A version-7 UUID: 48 bits of Unix milliseconds, then random bits. Safe from
// any thread. Within one process every value is strictly greater (in byte
// order) than every value returned before it, even when many are drawn in one
// millisecond or the system clock steps back: the generator then counts up
// from the last value instead.
Uuid new_v7();

// The version-5 UUID of `name` in the namespace `ns`: the first 16 bytes of
// SHA-1(ns bytes ++ name bytes) with the version and variant bits set.
Uuid new_v5(const Uuid& ns, std::string_view name);

}  // namespace florn::base
