/*
 * Splits a frame's overlays into shares and draws each share on a thread of its own, with its own
 * device and renderer, into an offscreen texture. The constructor starts the threads, which set up
 * first and then wait on `changed_`; `run` publishes a frame and joins them, while the destructor
 * cancels those still waiting. `mutex_` guards `frame_` and `cancelled_`. A thread draws a single
 * frame and ends, so an object serves one `run`.
 */
#include "renderer/gpu/first_frame_warm_up.hpp"

#include <algorithm>

#include "renderer/gpu/gpu.hpp"

namespace florn::renderer {

namespace {

// Which share draws a list's run of this kind; clips belong to every share.
std::uint32_t share_of(scene_draw::DrawOp::Kind kind, std::uint32_t parts) {
  // Capping at `parts - 1` merges the later shares: with 2 parts, texts and the rest both go to
  // share 1; with 1 part everything goes to share 0. `parts` must not be 0, or the subtraction
  // wraps.
  switch (kind) {
    case scene_draw::DrawOp::Quads: return 0;
    case scene_draw::DrawOp::Texts: return std::min<std::uint32_t>(1, parts - 1);
    default: return std::min<std::uint32_t>(2, parts - 1);
  }
}

}  // namespace

selection::OverlayStack warm_up_share(const selection::OverlayStack& stack, std::uint32_t part, std::uint32_t parts) {
  parts = std::max<std::uint32_t>(parts, 1);
  selection::OverlayStack out;
  for (std::size_t i = 0; i < stack.layers.size(); ++i) {
    const selection::Overlay& layer = stack.layers[i];
    selection::Overlay& share = out.layers[i];
    if (share_of(scene_draw::DrawOp::Quads, parts) == part) share.quads = layer.quads;
    if (share_of(scene_draw::DrawOp::Texts, parts) == part) share.texts = layer.texts;
    if (share_of(scene_draw::DrawOp::Paths, parts) == part) share.paths = layer.paths;
    for (const selection::RecordedOverlay& recorded : layer.recorded) {
      // Other threads read the same stack at the same time, so ops are erased from a clone and the
      // frame's own list stays untouched.
      scene_draw::DrawList list = scene_draw::clone_display_list(*recorded.list);
      std::erase_if(list.ops, [&](const scene_draw::DrawOp& op) {
        return op.kind != scene_draw::DrawOp::PushClip && op.kind != scene_draw::DrawOp::PopClip &&
               share_of(op.kind, parts) != part;
      });
      selection::RecordedOverlay kept = recorded;
      kept.list = base::Shared<scene_draw::DrawList>(std::move(list));
      share.recorded.push_back(std::move(kept));
    }
  }
  return out;
}

FirstFrameWarmUp::FirstFrameWarmUp(const gpu::SurfaceConfiguration& configuration, const GridStyle& grid,
                                   std::uint32_t parts) {
  // `share_of` knows three shares, so a fourth thread would have only clips to draw.
  parts = std::clamp<std::uint32_t>(parts, 1, 3);
  for (std::uint32_t part = 0; part < parts; ++part) {
    threads_.emplace_back([this, part, parts, configuration, grid] { body(part, parts, configuration, grid); });
  }
}

FirstFrameWarmUp::~FirstFrameWarmUp() {
  {
    // Set under the lock, so a thread cannot test the old value and then go to sleep after the
    // notification has passed.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void FirstFrameWarmUp::run(const domain::Document& document, const domain::SceneId& scene,
                           const camera::Camera2d& camera, const selection::OverlayStack& stack,
                           bool backdrop_covered) {
  {
    std::lock_guard lock(mutex_);
    // The document, scene and stack are stored as addresses; the joins below keep the caller's
    // objects alive until the threads are done with them.
    frame_ = Frame{&document, &scene, camera, &stack, backdrop_covered};
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void FirstFrameWarmUp::body(std::uint32_t part, std::uint32_t parts, gpu::SurfaceConfiguration configuration,
                            GridStyle grid) {
  // Declared first, so that the device and the renderer close before it.
  auto instance = gpu::Instance::create();
  // A failed setup step just ends the thread, and `run` then joins it like a finished one.
  if (!instance) return;
  auto adapter = instance->request_adapter({gpu::PowerPreference::high_performance, false, nullptr});
  if (!adapter) return;
  auto device = adapter->request_device({"warm-up device", {}});
  if (!device) return;
  // Nothing here is reported: the real frame meets any fault itself.
  device->set_uncaptured_error_handler([](const gpu::GpuError&) {});
  auto target = device->create_texture({"warm-up target",
                                        {std::max(configuration.width, 1u), std::max(configuration.height, 1u), 1},
                                        1,
                                        1,
                                        configuration.format,
                                        gpu::TextureUsage::render_attachment,
                                        {}});
  if (!target) return;
  auto gpu = Gpu::assemble(std::nullopt, *adapter, *device, device->queue(), configuration, grid,
                           ImageBudget::default_budget, false);
  if (!gpu) return;

  Frame frame;
  {
    std::unique_lock lock(mutex_);
    // A frame published before this thread gets here satisfies the condition at once, so a slow
    // setup does not miss it.
    changed_.wait(lock, [&] { return cancelled_ || frame_.has_value(); });
    if (!frame_) return;
    frame = *frame_;
  }
  const selection::OverlayStack share = warm_up_share(*frame.stack, part, parts);
  import::ImportedMeshes meshes;
  // The poll after the render waits for the GPU's work before the device is released at the end of
  // the scope.
  gpu->set_backdrop_covered(frame.backdrop_covered);
  (void)gpu->render(*frame.document, *frame.scene, frame.camera, share, meshes, *target);
  (void)gpu->device().poll(gpu::Maintain::wait());
}

}  // namespace florn::renderer
