#pragma once
// Random bytes from the operating system (getrandom), for identities, keys
// and seeds. Never blocks once the system pool is initialised.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/error/error.hpp"

namespace florn::base {

// Fills every byte of `out`. Interrupted or short reads are retried; if the
// system refuses randomness altogether the process cannot go on safely, so
// that throws std::system_error.
void fill_random(std::span<std::uint8_t> out);
void fill_random(std::span<std::byte> out);

std::uint64_t random_u64();

// As `fill_random`, but a refusal of the system comes back as its error
// text, for callers that must report it in their own words.
[[nodiscard]] Result<void, std::string> try_fill_random(std::span<std::byte> out) noexcept;

}  // namespace florn::base
