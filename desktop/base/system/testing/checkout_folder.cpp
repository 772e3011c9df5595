/*
 * Reads the environment anew on each call, falling back to a path fixed at build time.
 */
#include "base/system/testing/checkout_folder.hpp"

#include <cstdlib>

namespace florn::base_testing {

std::string checkout_folder() {
  const char* named = std::getenv("FLORN_SOURCE_DIR");
  return named != nullptr && *named != '\0' ? named : FLORN_CHECKOUT_FOLDER;
}

}  // namespace florn::base_testing
