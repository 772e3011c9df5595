#pragma once
// `Mesh`: the payload of a mesh node in a 3D scene — where its geometry
// comes from (`MeshSource`), how its surface looks (`Material`, whose base
// colour may come from a `TextureSource`) and how it is shaded.

#include <cstdint>
#include <optional>
#include <variant>

#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"
#include "domain/paint/rgba.hpp"

namespace florn::domain {

struct MeshSource {
  // A mesh stored as an asset.
  struct Imported {
    AssetId asset;
    friend bool operator==(const Imported&, const Imported&) = default;
  };
  struct Box {
    base::Vec3 size;
    friend bool operator==(const Box&, const Box&) = default;
  };
  struct Sphere {
    float radius = 0.0F;
    std::uint32_t segments = 0;
    friend bool operator==(const Sphere&, const Sphere&) = default;
  };
  struct Plane {
    base::Vec2 size;
    friend bool operator==(const Plane&, const Plane&) = default;
  };
  // The kinds in their stored order: "imported", "box", "sphere", "plane".
  using Kind = std::variant<Imported, Box, Sphere, Plane>;
  Kind kind;
  friend bool operator==(const MeshSource&, const MeshSource&) = default;
};

// Where a material's base colour texture comes from.
struct TextureSource {
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  struct Image {
    AssetId asset;
    friend bool operator==(const Image&, const Image&) = default;
  };
  // Another scene of the document rendered as the texture, optionally one
  // node of it.
  struct Scene {
    SceneId scene;
    std::optional<NodeId> artboard;
    friend bool operator==(const Scene&, const Scene&) = default;
  };
  // The kinds in their stored order: "none", "image", "scene".
  using Kind = std::variant<None, Image, Scene>;
  Kind kind;
  friend bool operator==(const TextureSource&, const TextureSource&) = default;
};

struct Material {
  Rgba base_color;
  TextureSource base_color_texture;
  float metallic = 0.0F;
  float roughness = 0.0F;
  Rgba emissive;
  float opacity = 1.0F;
  friend bool operator==(const Material&, const Material&) = default;
};

// Document words "smooth", "flat".
enum class MeshShading : std::uint8_t { Smooth, Flat };

struct Mesh {
  MeshSource source;
  Material material;
  MeshShading shading = MeshShading::Smooth;
  friend bool operator==(const Mesh&, const Mesh&) = default;
};

}  // namespace florn::domain
