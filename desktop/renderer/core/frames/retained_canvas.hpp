#pragma once
// `RetainedCanvas`: the last finished canvas image of the window, without
// the overlays, one sample a pixel. A canvas frame resolves its 4-sample
// canvas into it, then copies it back into every sample
// (`reuse_samples`), so the overlays are always drawn over the same
// resolved canvas, whichever way the canvas was drawn. A frame whose
// canvas changed only inside a few rectangles starts from it and draws
// only those rectangles again; one whose camera moved by whole pixels
// moves the image (`shift`) and draws only what the move left uncovered.
// A frame may leave the resolve of what it redrew to a later frame (`owe`),
// which resolves it (`settle`) before it reads the image or draws over
// those samples, or finds it needless when it draws them all again.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/core/frames/rect_cover.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"

namespace florn::renderer {

class SampleResolve;
class UploadTarget;

class RetainedCanvas {
 public:
  // What every image of a surface format is drawn back with: the copy
  // pipeline for 4-sample targets of that format without sRGB encoding, and
  // the layout of the images' bindings. Made once with the renderer, so
  // that its pipeline is built ahead with the others and outlives the
  // images a resize replaces.
  struct Copy {
    gpu::BindGroupLayout layout;
    gpu::RenderPipeline pipeline;
    // The same copy into rectangles (`RectCover`).
    gpu::RenderPipeline within;
    gpu::TextureFormat format{};
  };
  static std::expected<Copy, gpu::GpuError> make_copy(const gpu::Device& device, gpu::TextureFormat surface_format);

  // The image at the surface's size (each side at least 1) in the surface's
  // format without sRGB encoding, drawn back with `copy` (made for that
  // format).
  static std::expected<RetainedCanvas, gpu::GpuError> create(const gpu::Device& device,
                                                             const gpu::SurfaceConfiguration& configuration,
                                                             const Copy& copy);

  [[nodiscard]] const gpu::Texture& texture() const { return image_.texture; }
  [[nodiscard]] std::uint32_t width() const { return width_; }
  [[nodiscard]] std::uint32_t height() const { return height_; }
  // The rectangles whose picture the image still lacks: their samples in
  // the 4-sample target hold it.
  [[nodiscard]] const std::vector<ScissorRect>& owed() const { return owed_; }

  // Render pass "resolve": `msaa` resolved into the image. The samples are
  // kept when `keep_samples`, else discarded. With rectangles only they are
  // resolved (the rest of the image is left as it is) and the samples kept.
  void resolve(gpu::CommandEncoder& encoder, const gpu::Texture& msaa, bool keep_samples,
               std::span<const ScissorRect> within = {}) const;
  // Render pass "reuse canvas samples": every sample of `msaa` takes the
  // image's texel byte for byte, the whole target cleared and copied.
  void reuse_samples(gpu::CommandEncoder& encoder, const gpu::Texture& msaa) const;
  // The same inside `within` alone, in one draw over what is there: no
  // sample outside them is touched. The rectangles reach the GPU through
  // `upload`, staged on `encoder`.
  void reuse_samples(const gpu::Device& device, const UploadTarget& upload, gpu::CommandEncoder& encoder,
                     const gpu::Texture& msaa, std::span<const ScissorRect> within);
  // Moves the image by (dx, dy) pixels (right and down positive): each
  // texel takes the one `dx`, `dy` before it. Texels with no source in the
  // image hold no picture afterwards; the caller draws them again. False
  // (the image as it was) when the copy is refused or something is owed.
  [[nodiscard]] bool shift(gpu::CommandEncoder& encoder, std::int32_t dx, std::int32_t dy);

  // The samples of the 4-sample target inside `rects` hold the picture the
  // image is to have there, and nothing changes them until `settle` or
  // `forgive`: their resolve is left until the image is read.
  void owe(std::vector<ScissorRect> rects);
  // Resolves what is owed from `msaa` into the image, with `resolver`,
  // touching no pixel outside the owed rectangles; nothing is owed after.
  void settle(const gpu::Device& device, const UploadTarget& upload, gpu::CommandEncoder& encoder,
              const gpu::Texture& msaa, SampleResolve& resolver);
  // Nothing is owed: the caller draws and resolves all of it anew.
  void forgive() { owed_.clear(); }
  // Nothing inside `redrawn` is owed: the caller draws and resolves those
  // pixels anew. What is owed outside them stays owed.
  void forgive(std::span<const ScissorRect> redrawn);

 private:
  // The image and the one a shift copies it into, which then takes its
  // place: a texture cannot be copied onto itself.
  struct Image {
    gpu::Texture texture;
    gpu::TextureView view;
    gpu::BindGroup binding;
  };
  // Records "reuse canvas samples": over the whole target, cleared first,
  // or over the `rects` rectangles last written to `rects_`.
  void record_copy(gpu::CommandEncoder& encoder, const gpu::Texture& msaa, std::optional<std::uint32_t> rects) const;
  static std::expected<Image, gpu::GpuError> make_image(const gpu::Device& device, const gpu::BindGroupLayout& layout,
                                                        std::uint32_t width, std::uint32_t height,
                                                        gpu::TextureFormat format);

  Image image_;
  Image spare_;
  gpu::RenderPipeline pipeline_;
  gpu::RenderPipeline within_pipeline_;
  RectCover rects_;
  gpu::TextureFormat plain_format_{};
  std::uint32_t width_ = 1;
  std::uint32_t height_ = 1;
  std::vector<ScissorRect> owed_;
};

}  // namespace florn::renderer
