#include "base/random/random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace florn::base {

void fill_random(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    done += static_cast<std::size_t>(got);
  }
}

void fill_random(std::span<std::byte> out) {
  fill_random(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
}

std::uint64_t random_u64() {
  std::uint8_t bytes[8];
  fill_random(bytes);
  std::uint64_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace florn::base
