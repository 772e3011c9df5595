#pragma once
// `ImageRenderer`: the decoded images of the open document as GPU textures,
// under a budget of decoded pixel bytes, and the pass that draws image items
// as textured quads with rounded corners, an opacity and a fit. The same
// store serves the image fills of the path pass.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "application/raster/decoded_image.hpp"
#include "base/math/vec2.hpp"
#include "domain/scene/asset_id.hpp"
#include "gpu/gpu.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/upload/upload_target.hpp"
#include "renderer/passes/image_renderer/image_budget.hpp"
#include "renderer/passes/image_renderer/image_texture.hpp"

namespace florn::renderer {

// The image instance record, 64 bytes.
struct ImageInstance {
  std::array<float, 4> axes{};
  std::array<float, 4> place{};   // translation, box size
  std::array<float, 4> radius{};
  std::array<float, 2> source_span{};
  float opacity = 1.0F;
  float padding = 0.0F;
};
static_assert(sizeof(ImageInstance) == 64);

// The image is larger than the whole budget.
struct ImageBudgetRefusal {
  std::uint64_t needed = 0;
  std::uint64_t budget = 0;
  friend bool operator==(const ImageBudgetRefusal&, const ImageBudgetRefusal&) = default;
};
// A side is longer than the device's largest 2D texture.
struct ImageEdgeRefusal {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t limit = 0;
  friend bool operator==(const ImageEdgeRefusal&, const ImageEdgeRefusal&) = default;
};
using ImageUploadRefusal = std::variant<ImageBudgetRefusal, ImageEdgeRefusal>;

// The span of texture coordinates a box covers for the fit code (0 stretch,
// 1 fill, 2 fit); (1, 1) covers the image exactly.
[[nodiscard]] base::Vec2 image_source_span(std::uint8_t fit, base::Vec2 box, base::Vec2 texture);

class ImageRenderer {
 public:
  static std::expected<ImageRenderer, gpu::GpuError> create(const gpu::Device& device, gpu::TextureFormat format,
                                                            std::uint32_t sample_count,
                                                            std::uint64_t budget = ImageBudget::default_budget);

  // Makes the image resident; the assets evicted for room, or a refusal
  // (nothing changed).
  std::expected<std::vector<domain::AssetId>, ImageUploadRefusal> upload(
      const gpu::Device& device, const gpu::Queue& queue, const domain::AssetId& id,
      const application::images::DecodedImage& image);
  void remove(const domain::AssetId& id);

  void prepare(std::span<const scene_draw::ImageDraw> images);
  // Writes the camera always, the records when there are any.
  void upload_prepared_into(const gpu::Device& device, const UploadTarget& upload, const camera::Camera2d& view);
  // Image items first..end with `pipeline` (plain or clipped).
  void draw_range(gpu::RenderPass& pass, std::size_t first, std::size_t end, const gpu::RenderPipeline& pipeline) const;

  void advance_use_counter() { ++use_counter_; }
  [[nodiscard]] const ImageTextureStore& textures() const { return textures_; }
  [[nodiscard]] const ImageBudget& budget() const { return budget_; }
  [[nodiscard]] const gpu::RenderPipeline& plain_pipeline() const { return plain_; }
  [[nodiscard]] const gpu::RenderPipeline& clipped_pipeline() const { return clipped_; }
  [[nodiscard]] std::size_t record_count() const { return records_.size(); }

 private:
  struct Record {
    domain::AssetId asset;
    ImageInstance instance;
  };

  std::vector<Record> records_;
  std::vector<std::pair<std::size_t, std::size_t>> item_ranges_;
  gpu::RenderPipeline plain_;
  gpu::RenderPipeline clipped_;
  gpu::Buffer camera_;
  gpu::BindGroup camera_bind_group_;
  gpu::BindGroupLayout texture_layout_;
  gpu::Sampler sampler_;
  gpu::Buffer instances_;
  std::uint64_t capacity_ = 256;
  ImageTextureStore textures_;
  ImageBudget budget_;
  std::uint64_t use_counter_ = 0;
};

}  // namespace florn::renderer
