// Fuzz target for the Tovrek importer: any text goes through
// `import_zqv` with the test assets (fixed families, icons and text
// metrics; one image, "sub/a.png"). Nothing may crash, leak or hang, and
// every document it accepts must pass the whole-document validation.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/zqv/import_zqv.hpp"
#include "infrastructure/zqv/testing/test_assets.hpp"

namespace FLORN_UNIT {

void require(bool condition) {
  if (!condition) std::abort();
}

// The test assets with images answered in memory: a fuzzed url must not
// reach the file system (a folder or a device would be read as an image).
class FuzzAssets final : public florn::application::zqv::ZqvAssets {
 public:
  florn::base::Result<std::vector<std::uint8_t>, std::string> image(std::string_view url) override {
    if (url == "sub/a.png") return florn::infrastructure::zqv::testing::tiny_png();
    return std::unexpected(std::string("image source is not approved or unavailable"));
  }
  bool font_available(std::string_view family) override { return base_.font_available(family); }
  std::optional<florn::domain::Path> lucide_icon(std::string_view name) override { return base_.lucide_icon(name); }
  std::optional<florn::domain::layout::Size> measure_text(const florn::domain::Text& text, bool wrap,
                                                          float width) override {
    return base_.measure_text(text, wrap, width);
  }
  void reset() { base_.fonts_asked.clear(); }

 private:
  florn::infrastructure::zqv::testing::TestAssets base_;
};

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  static FuzzAssets assets;
  assets.reset();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto imported = florn::infrastructure::zqv::import_zqv(text, assets);
  if (!imported) {
    require(!imported.error().message().empty());
    return 0;
  }
  require(imported->document.validation_problems().empty());
  return 0;
}
