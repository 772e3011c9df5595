#pragma once
// `FirstFrameWarmUp`: the driver's code for a renderer's first frame,
// compiled on several threads at once. A software driver compiles each
// draw's shader variants when the draw first runs, one after another on its
// queue, and keeps what it compiled in its on-disk shader cache. Each
// warm-up thread makes a device and a renderer of its own for the same
// surface format while the renderer's owner gets on with its start, then
// draws a share of the first frame (its quads, its text, or the rest, each
// with the frame's clips) offscreen; when every share is drawn the devices
// close, their compiled code is in the cache, and the real frame finds it
// there instead of compiling it all in turn. Without a shader cache nothing
// is gained and nothing breaks.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "domain/document/document.hpp"
#include "gpu/gpu.hpp"
#include "renderer/camera/camera_2d.hpp"
#include "renderer/gpu/grid_renderer.hpp"
#include "renderer/selection/overlay.hpp"

namespace florn::renderer {

// The share `part` of `parts` of a frame's overlays: the recorded lists
// keep their clips and the draws of that share (0: quads, 1: text, 2:
// everything else), and the share's own overlay items.
[[nodiscard]] selection::OverlayStack warm_up_share(const selection::OverlayStack& stack, std::uint32_t part,
                                                   std::uint32_t parts);

class FirstFrameWarmUp {
 public:
  // Starts `parts` threads (at most 3), each making its device and
  // renderer for `configuration` (format and size) and `grid`.
  FirstFrameWarmUp(const gpu::SurfaceConfiguration& configuration, const GridStyle& grid, std::uint32_t parts);
  // Tells the threads still waiting for a frame to stop, and joins them.
  ~FirstFrameWarmUp();
  FirstFrameWarmUp(const FirstFrameWarmUp&) = delete;
  FirstFrameWarmUp& operator=(const FirstFrameWarmUp&) = delete;

  // Hands each thread its share of the 2D frame and waits until every
  // share is drawn and its device closed.
  void run(const domain::Document& document, const domain::SceneId& scene, const camera::Camera2d& camera,
           const selection::OverlayStack& stack, bool backdrop_covered);

 private:
  struct Frame {
    const domain::Document* document = nullptr;
    const domain::SceneId* scene = nullptr;
    camera::Camera2d camera;
    const selection::OverlayStack* stack = nullptr;
    bool backdrop_covered = false;
  };
  void body(std::uint32_t part, std::uint32_t parts, gpu::SurfaceConfiguration configuration, GridStyle grid);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Frame> frame_;
  bool cancelled_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace florn::renderer
