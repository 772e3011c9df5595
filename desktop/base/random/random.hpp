#pragma once
// Random bytes from the operating system (getrandom), for identities, keys
// and seeds. Never blocks once the system pool is initialised.

#include <cstdint>
#include <span>

namespace florn::base {

// Fills every byte of `out`. Interrupted or short reads are retried; if the
// system refuses randomness altogether the process cannot go on safely, so
// that throws std::system_error.
void fill_random(std::span<std::uint8_t> out);
void fill_random(std::span<std::byte> out);

std::uint64_t random_u64();

}  // namespace florn::base
