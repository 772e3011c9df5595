// Fuzz target: `glb::parse` on arbitrary bytes must refuse or succeed,
// never read out of bounds, loop or crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "renderer/passes/import/glb.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = florn::renderer::import::glb::parse(florn::domain::AssetId{}, std::span(data, size));
  (void)result;
  return 0;
}
