#pragma once
// Stamps: one process-wide counter whose values mark versions of data, so a
// cache can tell whether what it saw last is still current.

#include <cstdint>

namespace florn::base {

// The next stamp: 1 on the first call, then 2, 3, ...; every call in the
// process gets a distinct value, from any thread.
std::uint64_t next_stamp();

}  // namespace florn::base
