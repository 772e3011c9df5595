# core: the renderer's root and what every frame runs on. Start at
# core/gpu/gpu.hpp (`Gpu`: device, surface, targets and the frame entry
# points in canvas_frame.cpp and frame_3d.cpp); frames/ keeps a frame's
# picture for the next, tiles/ caches the canvas in squares.

# --- gpu: the renderer's root, its errors, targets, palette and counters, and
# the frame entry points
target_sources(florn_renderer PRIVATE
  core/gpu/gpu.hpp core/gpu/gpu.cpp
  core/gpu/gpu_error.hpp core/gpu/gpu_error.cpp
  core/gpu/targets.hpp core/gpu/targets.cpp
  core/gpu/palette.hpp core/gpu/palette.cpp
  core/gpu/clear_target.hpp core/gpu/clear_target.cpp
  core/gpu/frame_counters.hpp core/gpu/frame_counters.cpp
  core/gpu/frame_stats.hpp
  core/gpu/frame_3d.cpp
  core/gpu/canvas_frame.cpp
)
florn_tests(gpu SOURCES
  core/gpu/gpu_test.cpp
  core/gpu/surface_test.cpp
  DEPS florn_shell_testing)

# --- frames: what decides whether a frame redraws, the damage it repaints,
# the retained canvas picture and the final resolve of its samples
target_sources(florn_renderer PRIVATE
  core/frames/canvas_key.hpp core/frames/canvas_key.cpp
  core/frames/node_change.hpp core/frames/node_change.cpp
  core/frames/frame_damage.hpp core/frames/frame_damage.cpp
  core/frames/ready_textures.hpp core/frames/ready_textures.cpp
  core/frames/retained_canvas.hpp core/frames/retained_canvas.cpp
  core/frames/sample_resolve.hpp core/frames/sample_resolve.cpp
  core/frames/rect_cover.hpp core/frames/rect_cover.cpp
)
# The shaders of the frame's resolves and of the canvas grid, compiled to
# SPIR-V at build time and embedded as "shaders/renderer_shaders.hpp".
florn_gpu_shaders(florn_renderer renderer_shaders SOURCES
  passes/grid/shaders/grid.vert
  passes/grid/shaders/dot_grid.frag
  passes/grid/shaders/pixel_grid.frag
  core/frames/shaders/rects.vert
  core/frames/shaders/retained_canvas.frag
  core/frames/shaders/sample_resolve.frag
  core/frames/shaders/sample_resolve_decode.frag
  INCLUDES
  passes/paint_params/shaders/srgb.glsl
  passes/grid/shaders/grid_uniform.glsl
  passes/grid/shaders/dot_grid_colour.glsl
)
florn_tests(frames SOURCES
  core/frames/canvas_key_test.cpp
  core/frames/node_change_test.cpp
  DEPS florn_shell_testing)
florn_tests(gpu_retained SOURCES core/frames/retained_canvas_test.cpp core/frames/reuse_frame_test.cpp
  core/frames/canvas_list_test.cpp
  core/frames/ready_textures_test.cpp core/frames/frame_damage_test.cpp core/frames/canvas_images_test.cpp
  core/gpu/frame_stats_test.cpp
  DEPS florn_shell_testing)
florn_tests(gpu_covered SOURCES core/frames/covered_backdrop_test.cpp core/frames/sample_resolve_test.cpp)

# --- tiles: the canvas tile cache, tile rendering and the tile composite
target_sources(florn_renderer PRIVATE
  core/tiles/canvas_tiles.hpp core/tiles/canvas_tiles.cpp
  core/tiles/tile_rendering.cpp
  core/tiles/gpu_tile_source.hpp core/tiles/gpu_tile_source.cpp
  core/tiles/tiled_frame.hpp core/tiles/tiled_frame.cpp
  core/tiles/tile_filters.hpp
  core/tiles/scene_diff.hpp core/tiles/scene_diff.cpp
)
florn_tests(tiles SOURCES
  core/tiles/canvas_tiles_test.cpp
  core/tiles/tile_rendering_test.cpp
  core/tiles/tiled_frame_test.cpp
  core/tiles/tile_filters_test.cpp
  core/tiles/tiles_testing.hpp
  core/tiles/scene_diff_test.cpp
  DEPS florn_shell_testing)

# --- readback: pictures copied out of the GPU, and clean exports rendered
# offscreen at an exact size and finished on a worker
target_sources(florn_renderer PRIVATE
  core/readback/readback.hpp core/readback/readback.cpp
  core/readback/clean_export.hpp core/readback/clean_export.cpp
)
florn_tests(readback SOURCES core/readback/clean_export_test.cpp DEPS florn_renderer_testing)

# --- upload: the staging belt and the upload path of every pass
target_sources(florn_renderer PRIVATE
  core/upload/staging.hpp core/upload/staging.cpp
  core/upload/upload_target.hpp core/upload/upload_target.cpp
)
florn_tests(upload SOURCES
  core/upload/staging_test.cpp
  core/upload/upload_target_test.cpp)

# --- timing: GPU frame timing
target_sources(florn_renderer PRIVATE
  core/timing/frame_timer.hpp core/timing/frame_timer.cpp
)
florn_tests(timing SOURCES core/timing/frame_timer_test.cpp)

# --- camera: the 2D canvas camera and the 3D orbit camera
target_sources(florn_renderer PRIVATE
  core/camera/camera_2d.hpp core/camera/camera_2d.cpp
  core/camera/camera_3d.hpp core/camera/camera_3d.cpp
)
florn_tests(camera SOURCES core/camera/camera_2d_test.cpp core/camera/camera_3d_test.cpp)
