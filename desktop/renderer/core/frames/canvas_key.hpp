#pragma once
// `CanvasKey`: everything besides the scene's nodes that decides how the
// canvas looks. The canvas frame shows its retained picture again while
// the key is unchanged; `CanvasKey::matches` leaves the camera out, for the
// decisions that weigh the camera apart.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/document/document.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer {

// The three figures of the imported-mesh cache that change how the canvas
// looks: meshes read so far, meshes held, and whether an asset source is set.
struct ImportedMeshFigures {
  std::uint64_t read = 0;
  std::uint64_t held = 0;
  bool has_source = false;
  bool operator==(const ImportedMeshFigures&) const = default;
};

// When each image asset was last uploaded (or evicted), stamped from one
// running count. The latest stamp among the assets a picture draws changes
// exactly when one of them changed since it was drawn, so a key holding it
// outlives uploads of every other image.
class ImageUploads {
 public:
  void raise(const domain::AssetId& asset) { stamps_[asset] = ++count_; }
  // The latest stamp of all: for what cannot tell which images it draws.
  [[nodiscard]] std::uint64_t total() const { return count_; }
  // The latest stamp among `assets`; 0 while none was ever uploaded.
  [[nodiscard]] std::uint64_t latest(const std::set<domain::AssetId>& assets) const;

 private:
  std::uint64_t count_ = 0;
  std::map<domain::AssetId, std::uint64_t> stamps_;
};

struct CanvasKey {
  struct SceneEntry {
    domain::SceneId id;
    std::uint64_t revision = 0;
    std::uint32_t camera_kind = 0;  // 0: a 2D camera, which uses the first three numbers
    std::array<float, 9> camera{};
  };

  domain::DocumentId document;
  std::vector<SceneEntry> scenes;
  std::uint64_t styles_digest = 0;
  std::optional<domain::Theme> active_theme;
  std::optional<std::string> active_theme_name;
  domain::SceneId drawn_scene;
  camera::Camera2d camera;
  // `ImageUploads::latest` of the images the picture draws.
  std::uint64_t image_upload_generation = 0;
  bool pixel_grid = false;
  ImportedMeshFigures imported_meshes;

  static CanvasKey build(const domain::Document& document, const domain::SceneId& drawn_scene, const camera::Camera2d& camera,
                         std::uint64_t image_upload_generation, const ImportedMeshFigures& imported_meshes);

  // Every field but the camera; floats compare as values (NaN matches nothing).
  static bool matches(const CanvasKey& a, const CanvasKey& b);
  // `matches` and the camera's five numbers.
  friend bool operator==(const CanvasKey& a, const CanvasKey& b);
};

}  // namespace florn::renderer
