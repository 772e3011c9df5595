/*
 * Builds and compares the keys that tell whether a canvas picture still stands, and finds the
 * newest upload stamp among a set of images. A key is filled from the document in one pass, with
 * one entry per scene. Comparison runs in two steps: matches covers everything but the camera, and
 * equality adds the camera to it.
 */
#include "renderer/core/frames/canvas_key.hpp"

#include <algorithm>
#include <variant>

namespace florn::renderer {

namespace {

// Flattens the scene's camera into numbers and a kind. A 2D camera fills the first three slots and
// the other six stay 0.
CanvasKey::SceneEntry scene_entry(const domain::Scene& scene) {
  CanvasKey::SceneEntry entry;
  entry.id = scene.id();
  entry.revision = scene.stamp();
  if (const auto* ortho = std::get_if<domain::SceneCamera::Orthographic>(&scene.camera().kind)) {
    entry.camera_kind = 0;
    entry.camera = {ortho->center.x, ortho->center.y, ortho->zoom};
  } else {
    // std::get throws if the camera holds neither of the two kinds, so a third kind needs its own
    // branch here.
    const auto& p = std::get<domain::SceneCamera::Perspective>(scene.camera().kind);
    entry.camera_kind = 1;
    entry.camera = {p.position.x, p.position.y, p.position.z, p.target.x, p.target.y, p.target.z,
                    p.field_of_view_y, p.near, p.far};
  }
  return entry;
}

bool same_scene(const CanvasKey::SceneEntry& a, const CanvasKey::SceneEntry& b) {
  if (a.id != b.id || a.revision != b.revision || a.camera_kind != b.camera_kind) return false;
  // Must agree with the slots scene_entry fills for each kind.
  const std::size_t used = a.camera_kind == 0 ? 3 : 9;
  for (std::size_t i = 0; i < used; ++i) {
    if (a.camera[i] != b.camera[i]) return false;
  }
  return true;
}

}  // namespace

// With stamps A 1, B 4 and C 5, the assets {A, B} give 4, and still give 4 after C is raised to 6.
// Both branches return the same answer and differ only in cost.
std::uint64_t ImageUploads::latest(const std::set<domain::AssetId>& assets) const {
  std::uint64_t out = 0;
  // Walk the smaller of the two ordered sets.
  if (assets.size() <= stamps_.size()) {
    for (const domain::AssetId& asset : assets) {
      if (const auto found = stamps_.find(asset); found != stamps_.end()) out = std::max(out, found->second);
    }
  } else {
    for (const auto& [asset, stamp] : stamps_) {
      if (assets.contains(asset)) out = std::max(out, stamp);
    }
  }
  return out;
}

CanvasKey CanvasKey::build(const domain::Document& document, const domain::SceneId& drawn_scene, const camera::Camera2d& camera,
                           std::uint64_t image_upload_generation, const ImportedMeshFigures& imported_meshes) {
  CanvasKey key;
  key.document = document.id();
  key.scenes.reserve(document.scenes().size());
  // Takes in every scene, not just the drawn one, so an edit to another scene also changes the
  // key.
  for (const domain::Scene& scene : document.scenes()) key.scenes.push_back(scene_entry(scene));
  key.styles_digest = document.styles().digest();
  // Stores the theme by value, so the key can outlast later changes to the document.
  if (const domain::Theme* theme = document.active_theme()) key.active_theme = *theme;
  key.active_theme_name = document.active_theme_name();
  key.drawn_scene = drawn_scene;
  key.camera = camera;
  key.image_upload_generation = image_upload_generation;
  key.pixel_grid = document.pixel_grid();
  key.imported_meshes = imported_meshes;
  return key;
}

bool CanvasKey::matches(const CanvasKey& a, const CanvasKey& b) {
  // The size check keeps the indexing below in bounds. Scenes are compared by position, so
  // reordering them breaks the match.
  if (a.document != b.document || a.scenes.size() != b.scenes.size()) return false;
  for (std::size_t i = 0; i < a.scenes.size(); ++i) {
    if (!same_scene(a.scenes[i], b.scenes[i])) return false;
  }
  return a.styles_digest == b.styles_digest && a.active_theme == b.active_theme &&
         a.active_theme_name == b.active_theme_name && a.drawn_scene == b.drawn_scene &&
         a.pixel_grid == b.pixel_grid && a.image_upload_generation == b.image_upload_generation &&
         a.imported_meshes == b.imported_meshes;
}

bool operator==(const CanvasKey& a, const CanvasKey& b) {
  return CanvasKey::matches(a, b) && a.camera.center.x == b.camera.center.x &&
         a.camera.center.y == b.camera.center.y && a.camera.viewport.x == b.camera.viewport.x &&
         a.camera.viewport.y == b.camera.viewport.y && a.camera.zoom == b.camera.zoom;
}

}  // namespace florn::renderer
