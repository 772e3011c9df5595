/*
 * Fills buffers from getrandom through one shared loop that reports an errno; the public functions
 * differ only in turning that into an exception or an error text.
 */
#include "base/random/random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace florn::base {

namespace {

// 0 once `out` is full, else the errno of the refusal.
int random_fill_errno(std::span<std::byte> out) noexcept {
  // Counts the bytes already filled, so a short read continues where it stopped. An empty span
  // makes no system call.
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      // A signal interrupted the call before it delivered bytes, so the same range is requested
      // again.
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(got);
  }
  return 0;
}

}  // namespace

void fill_random(std::span<std::uint8_t> out) { fill_random(std::as_writable_bytes(out)); }

void fill_random(std::span<std::byte> out) {
  if (const int error = random_fill_errno(out); error != 0) {
    throw std::system_error(error, std::generic_category(), "getrandom");
  }
}

Result<void, std::string> try_fill_random(std::span<std::byte> out) noexcept {
  if (const int error = random_fill_errno(out); error != 0) return std::unexpected(std::string(std::strerror(error)));
  return {};
}

std::uint64_t random_u64() {
  std::uint8_t bytes[8];
  fill_random(bytes);
  std::uint64_t value = 0;
  // The bytes are taken in native order.
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace florn::base
