#include "base/uuid/uuid_generator.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string_view>

#include <openssl/evp.h>

#include "base/random/random.hpp"
#include "base/uuid/internal/v7_sequence.hpp"

namespace florn::base {
namespace {

std::uint64_t unix_millis() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

// Both are constant-initialised and trivially destructible, so threads that
// outlive static destruction may still draw identities.
constinit std::mutex v7_mutex;
constinit internal::V7Sequence v7_sequence;

}  // namespace

Uuid new_v7() {
  // Randomness is read outside the lock, which only orders the values. The
  // clock is read inside it so that, while the clock runs forward, values
  // keep their own millisecond and do not count up past it.
  std::uint64_t random[2];
  fill_random(std::as_writable_bytes(std::span(random)));
  const std::lock_guard lock(v7_mutex);
  return v7_sequence.next(unix_millis(), random[0], random[1]);
}

Uuid new_v5(const Uuid& ns, std::string_view name) {
  // The digest is looked up in the provider once: a lookup on every call
  // cost more than the hashing, and role names derive their identities many
  // times per panel rebuild. It is never freed (threads may outlive static
  // destruction).
  static const EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  std::uint8_t digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  const bool ok = sha1 != nullptr && context != nullptr && EVP_DigestInit_ex2(context, sha1, nullptr) == 1 &&
                  EVP_DigestUpdate(context, ns.bytes.data(), ns.bytes.size()) == 1 &&
                  EVP_DigestUpdate(context, name.data(), name.size()) == 1 &&
                  EVP_DigestFinal_ex(context, digest, &digest_length) == 1;
  EVP_MD_CTX_free(context);
  if (!ok || digest_length < 16) throw std::runtime_error("SHA-1 is not available");

  Uuid uuid;
  std::copy_n(digest, 16, uuid.bytes.begin());
  uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0FU) | 0x50U);
  uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3FU) | 0x80U);
  return uuid;
}

}  // namespace florn::base
