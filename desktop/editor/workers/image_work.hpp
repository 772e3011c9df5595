#pragma once
// The window's records of image work in flight on the image worker: the one
// pending control image import (`PendingImageImport`), the colour picker's
// image fill waiting for its file (`LocalImagePlacement`), the open panel of
// a canvas image placement (`ImagePickerRequest`), and the decoded images
// held until the GPU exists (`HeldImages`). Set when the job is submitted,
// taken by the first result that answers it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "application/documents/document_store.hpp"
#include "application/raster/pixel_buffer.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"
#include "editor/events/pending.hpp"
#include "editor/events/operation_context.hpp"
#include "editor/workers/worker_owner.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"

namespace florn::renderer::window {

// Raster (PNG, JPEG or WebP) or SVG; "PNG" and "SVG" in refusals.
enum class ImageImportKind : std::uint8_t { Raster, Svg };

[[nodiscard]] std::string_view image_import_word(ImageImportKind kind);

// The image worker's context for a project version: the project and
// document ids side by side, and the revision.
[[nodiscard]] image_assets::ProjectContext image_project_context(const OperationContext& context);

// "the raster import worker queue is full" / "… is unavailable" for a
// raster import, "the image worker queue is full" / "… is unavailable" for
// every other image job.
[[nodiscard]] std::string_view raster_import_queue_error(SubmitRefusal refusal);
[[nodiscard]] std::string_view image_queue_error(SubmitRefusal refusal);

struct PendingImageImport {
  PendingRequest request;
  ImageImportKind kind = ImageImportKind::Raster;
  std::string name;
  OperationContext context;  // the project version at submission
  std::uint64_t generation = 0;
  domain::SceneId scene;
  domain::NodeId parent;
  std::uint64_t index = 0;
  float x = 0.0F;
  float y = 0.0F;
  // Started by a canvas image placement: placed under the pointer as one
  // gesture, then selected with the select tool.
  bool pointer = false;
};

// The colour picker's image fill waiting for the image worker.
struct LocalImagePlacement {
  std::vector<domain::NodeId> targets;
  std::uint64_t token = 0;
  OperationContext context;
  std::uint64_t generation = 0;
  std::uint64_t scene_mark = 0;
  std::optional<domain::SceneId> scene;
};

// The open panel of a canvas image placement.
struct ImagePickerRequest {
  std::uint64_t token = 0;
  OperationContext context;
  domain::SceneId scene;
  float x = 0.0F;  // where the image goes, in scene units
  float y = 0.0F;
  std::vector<application::documents::ProjectRoot> roots;
};

// Decoded images kept while the window has no GPU, within a byte budget.
struct HeldImage {
  application::images::PixelBuffer pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct HeldImages {
  static constexpr std::uint64_t budget = 402653184;
  std::map<domain::AssetId, HeldImage> images;
  std::uint64_t total = 0;
};

}  // namespace florn::renderer::window
