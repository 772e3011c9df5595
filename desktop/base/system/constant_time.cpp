/*
 * Unequal lengths return early, empty input skips OpenSSL, and the rest reaches `CRYPTO_memcmp`.
 */
#include "base/system/constant_time.hpp"

#include <openssl/crypto.h>

namespace florn::base {

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace florn::base
