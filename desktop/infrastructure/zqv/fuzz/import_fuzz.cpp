// libFuzzer target for the Tovrek importer: any text goes through
// `import_zqv` with the test assets (real image files, fixed families,
// fixed text metrics). Nothing may crash, leak or hang, and every document
// it accepts must pass the whole-document validation.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "infrastructure/zqv/import_zqv.hpp"
#include "infrastructure/zqv/testing/test_assets.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static florn::infrastructure::zqv::testing::TestAssets assets;
  assets.images_asked.clear();
  assets.fonts_asked.clear();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto imported = florn::infrastructure::zqv::import_zqv(text, assets);
  if (!imported) {
    require(!imported.error().message().empty());
    return 0;
  }
  require(imported->document.validation_problems().empty());
  return 0;
}
