#pragma once
// `glb::parse`: a self-contained glTF 2.0 binary file (or glTF JSON) turned
// into `ImportedPart`s: the triangle primitives of its scene, placed in the
// scene's space, each with its material. Anything this cannot read is an
// `ImportError::NotGltf` with the reason; bounds, indices and the node graph
// are checked before any data is used.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/error/error.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/mesh.hpp"
#include "renderer/passes/import/import_error.hpp"
#include "renderer/passes/mesh/mesh_geometry.hpp"

namespace florn::renderer::import {

struct ImportedPart {
  std::shared_ptr<const mesh::MeshGeometry> geometry;
  domain::Material material;
};

using ImportedParts = std::vector<ImportedPart>;

namespace glb {

// The most bytes of decoded accessors and built parts one import may hold.
inline constexpr std::uint64_t max_decoded_bytes = 536870912;

// At least one part, or the first refusal met.
[[nodiscard]] base::Result<ImportedParts, ImportError> parse(const domain::AssetId& asset,
                                                             std::span<const std::uint8_t> bytes);

}  // namespace glb

}  // namespace florn::renderer::import
