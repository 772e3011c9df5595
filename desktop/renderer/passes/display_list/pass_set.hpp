#pragma once
// `PassSet`: the prepared renderers one display-list pass draws with, the
// bases of the list they were prepared for, and the frame's encoder and
// staging belt. `prepare_list` fills the renderers with one list;
// `flush` submits what was recorded so far in the middle of a frame and
// bounds how far the CPU runs ahead of the GPU; `draw_display_list`
// records the list's pass.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/canvas/instances/instance_renderer.hpp"
#include "renderer/canvas/instances/scene_texture_cache.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/canvas/scene_textures/scene_texture_plan.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/upload/staging.hpp"
#include "renderer/core/upload/upload_target.hpp"
#include "renderer/passes/blur/blur_renderer.hpp"
#include "renderer/passes/clip/clip_renderer.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"
#include "renderer/passes/display_list/draw_batch.hpp"
#include "renderer/passes/image_renderer/image_renderer.hpp"
#include "renderer/passes/paths/path_renderer.hpp"
#include "renderer/passes/quads/quad_renderer.hpp"
#include "renderer/passes/text/text_renderer.hpp"

namespace florn::renderer {

// The list's quads followed by one placeholder per image: the image's
// placement with the fill (0.82, 0.82, 0.82) at the image's opacity.
std::vector<scene_draw::QuadDraw> quads_with_placeholders(const scene_draw::DrawList& list);

// What the clip, path and quad renderers of a pass set were last prepared
// with: the list (by the number its owner gave it; 0 for none), the zoom,
// and each renderer's preparation right after. While a renderer's
// preparation is unchanged, nothing was prepared into it since and its
// buffers still hold that list.
struct PreparedList {
  std::uint64_t list = 0;
  float zoom = 0.0F;
  std::uint64_t clips = 0;
  std::uint64_t paths = 0;
  std::uint64_t quads = 0;
};

// A list its owner numbers (not 0) and the record its preparations keep.
struct KeptList {
  std::uint64_t number = 0;
  PreparedList* record = nullptr;
};

class PassSet;
using SceneTexture3d = std::function<std::uint64_t(const domain::Document&, const domain::Scene&, const TargetKey&,
                                                   PixelSize, std::uint32_t level, PassSet&)>;

// The renderers of one pass set; all but the quads may be absent, and
// what an absent renderer would draw is left out (images fall back to
// their placeholders).
struct PassRenderers {
  QuadRenderer* quads = nullptr;
  ClipRenderer* clips = nullptr;
  PathRenderer* paths = nullptr;
  ImageRenderer* images = nullptr;
  InstanceRenderer* instances = nullptr;
  // Where the instance renderer finds scene, layer and shadow textures.
  SceneTextureCache* textures = nullptr;
  text::TextRenderer* texts = nullptr;
  // The effect passes; without it layers keep their content unaltered and
  // shadow masks stay unrendered.
  BlurRenderer* blur = nullptr;
  // Renders a 3D scene's texture (key, size, nesting level); without it 3D
  // scene textures are left as they are.
  const SceneTexture3d* scene_3d = nullptr;
};

class PassSet : public PassDrawer {
 public:
  static constexpr std::uint64_t kFlushAfterPasses = 8;

  // `renderers.quads` must be set.
  PassSet(gpu::Device device, gpu::Queue queue, Staging& staging, PassRenderers renderers);

  // The current encoder; replaced by every flush, so fetch it per pass.
  gpu::CommandEncoder& encoder() { return encoder_; }
  Staging& staging() { return *staging_; }
  // Staged uploads onto the current encoder.
  UploadTarget upload() { return UploadTarget(queue_, device_, encoder_, *staging_); }
  std::vector<TargetKey>& used_keys() { return used_keys_; }
  const gpu::Device& device() const { return device_; }
  const gpu::Queue& queue() const { return queue_; }
  const PassRenderers& renderers() const { return renderers_; }
  const ListTables& tables() const { return tables_; }

  // Fills the renderers with `list` seen through `view`, through the belt.
  // With `kept`, when its record says the renderers were last prepared from
  // this list at this zoom, each of the clip, path and quad renderers that
  // nothing prepared into since keeps its buffers and takes only the
  // camera; the record then describes this preparation. Texts, images and
  // instances are prepared every time.
  void prepare_list(const scene_draw::DrawList& list, const camera::Camera2d& view,
                    std::optional<KeptList> kept = std::nullopt);
  // Takes the renderers as an earlier `prepare_list` of `list` left them,
  // without preparing anything again; with `placed`, the view that
  // preparation placed the items with (without, the list is drawn whole
  // in a rectangle: no earlier list's view is taken for its own).
  void adopt_prepared(const scene_draw::DrawList& list, std::optional<camera::Camera2d> placed = std::nullopt);

  // Submits the commands recorded so far under a fresh "frame (continued)"
  // encoder, recycles the belt without a budget, and waits until at most
  // the newest submission is still running.
  void flush();
  // `flush` once a unit of work leaves eight or more passes unflushed.
  void flush_if_due();

  // Draws `list` into the cache's target of `key` at width × height, the
  // view fitted to `rect`: clears it to transparent black and resolves.
  // Nothing is drawn without a cache, an instance renderer or the target's
  // stencil; a list whose composited layers or shadows are not all ready is
  // not drawn either and the target's stamps are cleared, so it is rendered
  // again later. Returns the triangle count of nested scene textures (0).
  std::uint64_t render_list_into_target(const scene_draw::DrawList& list, const scene_draw::Rect& rect,
                                        const TargetKey& key, std::uint32_t width, std::uint32_t height,
                                        std::span<const TargetKey> protecting);

  // Records the list's "2d scene display list" pass on the current encoder.
  void draw_display_list(const gpu::TextureView& colour, const gpu::TextureView& stencil,
                         const scene_draw::DrawList& list, const std::optional<ScissorRect>& scissor,
                         const std::optional<gpu::TextureView>& resolve);

  void draw_step(gpu::RenderPass& pass, const PassStep& step) override;
  // Instance records [first, end) at `reference`, with `pipeline` or the
  // clipped instance pipeline.
  void draw_instances(gpu::RenderPass& pass, std::uint64_t first, std::uint64_t end, std::uint32_t reference,
                      const gpu::RenderPipeline* pipeline);
  // Whether image `image` of the prepared list has its texture.
  bool image_uploaded(std::uint64_t image) const;

  // Where the list's placeholders, images and composites start in the
  // renderers' prepared data.
  std::uint64_t placeholder_quad_base = 0;
  std::uint64_t image_base = 0;
  std::uint64_t composite_base = 0;

 private:
  // The renderers as a batch flush reads them, instances from 0.
  [[nodiscard]] PreparedRenderers prepared() const;

  gpu::Device device_;
  gpu::Queue queue_;
  gpu::CommandEncoder encoder_;
  Staging* staging_;
  PassRenderers renderers_;
  const scene_draw::DrawList* list_ = nullptr;
  ListTables tables_;
  // The view the renderers' items were placed with, when known: a list
  // drawn within a rectangle then draws only the steps that reach into it.
  std::optional<camera::Camera2d> placed_;
  // The clips of the display-list pass being recorded.
  ClipScissors clip_scissors_{std::nullopt};
  std::vector<std::array<std::uint32_t, 2>> text_runs_;
  std::vector<std::array<std::uint64_t, 2>> path_records_;
  std::vector<std::uint32_t> record_index_counts_;
  std::vector<TargetKey> used_keys_;
};

}  // namespace florn::renderer
