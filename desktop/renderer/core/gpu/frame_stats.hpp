#pragma once
// `FrameStats`: what a frame entry point of the `Gpu` reports to the editor
// window, in the order the window logs it. A frame that drew nothing
// answers every count 0 and no GPU time.

#include <cstdint>
#include <optional>

namespace florn::renderer {

struct FrameStats {
  std::optional<float> gpu_ms;  // the last measured frame; absent without a timer
  std::uint64_t redrawn = 0;
  std::uint64_t frames = 0;
  std::uint64_t offscreen_lists = 0;
  std::uint64_t reserved_a = 0;  // three counts every frame entry point leaves at 0
  std::uint64_t reserved_b = 0;
  std::uint64_t reserved_c = 0;
  std::uint64_t quads = 0;
  std::uint64_t glyphs = 0;
  std::uint64_t path_tris = 0;
  std::uint64_t mesh_tris = 0;
  std::uint64_t instances = 0;
  std::uint64_t ready_layers = 0;
  std::uint64_t missing_textures = 0;
  std::uint64_t budget_excess = 0;
  std::uint64_t scene_textures_rendered = 0;
  std::uint64_t layer_textures_completed = 0;
  std::uint64_t shadow_masks_rendered = 0;
  std::uint64_t ready_shadows = 0;
  std::uint64_t blur_passes = 0;
  std::uint64_t visited = 0;
  std::uint64_t culled = 0;
  std::uint64_t simplified = 0;

  friend bool operator==(const FrameStats&, const FrameStats&) = default;
};

}  // namespace florn::renderer
