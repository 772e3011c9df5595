// Linked into test executables that shape text: points fontconfig at the
// repository's test font configuration before anything initialises it.

#include <cstdlib>
#include <string>

namespace FLORN_UNIT {

const bool configured = [] {
  const char* source = std::getenv("FLORN_SOURCE_DIR");
  const std::string root = source != nullptr ? source : FLORN_TEXT_SOURCE_DIR;
  const std::string file = root + "/desktop/text/testing/fonts.conf";
  ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
  ::setenv("LANG", "C.UTF-8", 1);
  return true;
}();

}  // namespace FLORN_UNIT
