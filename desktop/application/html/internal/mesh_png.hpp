#pragma once
// A mesh-gradient paint as the PNG file an HTML page shows in its place:
// rasterised at 256 × 256 and encoded as 8-bit RGBA, named by the SipHash of
// its bytes so identical meshes share one file.

#include <cstdint>
#include <string>
#include <vector>

#include "application/html/html_error.hpp"
#include "base/error/error.hpp"
#include "domain/paint/paint.hpp"

namespace florn::application::html::internal {

struct MeshPng {
  std::string path;  // "assets/mesh-<16 hex>.png"
  std::vector<std::uint8_t> bytes;
};

[[nodiscard]] base::Result<MeshPng, HtmlError> mesh_png(const domain::Paint& paint);

}  // namespace florn::application::html::internal
