# passes: the GPU passes a frame draws with, each a renderer that is prepared
# with a list's items and then draws them. Start at
# passes/display_list/display_list_pass.hpp (a draw list in order, through
# the quad, path, clip, image and text renderers); layers/ and blur/ draw
# effects offscreen; mesh_pass/, ground/ and scene3d/ draw 3D scenes.

# --- display_list: the 2D display-list pass, its draw batches and the set of
# prepared renderers it draws with
target_sources(florn_renderer PRIVATE
  passes/display_list/display_list_pass.hpp passes/display_list/display_list_pass.cpp
  passes/display_list/draw_batch.hpp passes/display_list/draw_batch.cpp
  passes/display_list/pass_set.hpp passes/display_list/pass_set.cpp
)
florn_tests(display_list SOURCES
  passes/display_list/display_list_pass_test.cpp
  passes/display_list/draw_batch_test.cpp
  passes/display_list/pass_set_test.cpp
  DEPS florn_shell_testing)
florn_tests(display_list_pixels SOURCES passes/display_list/display_list_pixels_test.cpp DEPS florn_renderer_testing)

# --- shaders: the shaders of the passes, the tile composite and scene
# instances, compiled to SPIR-V at build time and embedded as
# "shaders/pass_shaders.hpp" (the text pass's are with it, below)
florn_gpu_shaders(florn_renderer pass_shaders SOURCES
  passes/quads/shaders/quad.vert
  passes/quads/shaders/quad.frag
  passes/quads/shaders/quad_solid.frag
  passes/quads/shaders/quad_clip.frag
  passes/paths/shaders/path.vert
  passes/paths/shaders/path.frag
  passes/clip/shaders/mask.vert
  passes/clip/shaders/mask.frag
  passes/image_renderer/shaders/image.vert
  passes/image_renderer/shaders/image.frag
  canvas/instances/shaders/instance.vert
  core/tiles/shaders/tile.vert
  core/tiles/shaders/tile.frag
  core/tiles/shaders/tile_background.frag
  canvas/instances/shaders/instance.frag
  canvas/instances/shaders/instance_premultiplied.frag
  canvas/instances/shaders/instance_coverage.frag
  passes/blur/shaders/blur.vert
  passes/blur/shaders/blur.frag
  passes/blur/shaders/silhouette_inverse.frag
  passes/blur/shaders/shadow_spread.frag
  passes/blur/shaders/composite_drop.frag
  passes/blur/shaders/composite_inner.frag
  passes/blur/shaders/composite_background.frag
  passes/shadow/shaders/shadow_cast.vert
  passes/mesh_pass/shaders/mesh.vert
  passes/mesh_pass/shaders/mesh.frag
  passes/ground/shaders/ground.vert
  passes/ground/shaders/ground.frag
  INCLUDES
  passes/mesh_pass/shaders/mesh_scene.glsl
  passes/shadow/shaders/key_light.glsl
  passes/shadow/shaders/shadow_receive.glsl
  passes/blur/shaders/blur_params.glsl
  passes/blur/shaders/blur_common.glsl
  passes/blur/shaders/composite_common.glsl
  passes/paint_params/shaders/paint.glsl
  passes/paint_params/shaders/srgb.glsl
  passes/quads/shaders/rounded_box.glsl
  passes/quads/shaders/quad_coverage.glsl
  passes/grid/shaders/grid_uniform.glsl
  passes/grid/shaders/dot_grid_colour.glsl
)

# --- quads: the rounded-rectangle quad pass
target_sources(florn_renderer PRIVATE
  passes/quads/preparation.hpp passes/quads/preparation.cpp
  passes/quads/quad_renderer.hpp passes/quads/quad_renderer.cpp
)
florn_tests(quads SOURCES passes/quads/quad_renderer_test.cpp)

# --- paint_params: the flat paint-parameter arena of the quad and path shaders
target_sources(florn_renderer PRIVATE
  passes/paint_params/paint_arena.hpp passes/paint_params/paint_arena.cpp
)
florn_tests(paint_params SOURCES passes/paint_params/paint_arena_test.cpp)

# --- paths: path tessellation (GLU's polygon tessellator, our stroker)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
target_sources(florn_renderer PRIVATE
  passes/paths/tessellate.hpp passes/paths/tessellate.cpp
  passes/paths/tessellator.hpp passes/paths/tessellator.cpp
  passes/paths/internal/glu_fill.hpp passes/paths/internal/glu_fill.cpp
  passes/paths/internal/stroker.hpp passes/paths/internal/stroker.cpp
  passes/paths/internal/simplify_contour.hpp passes/paths/internal/simplify_contour.cpp
)
target_link_libraries(florn_renderer PUBLIC OpenGL::GLU)
florn_tests(paths SOURCES passes/paths/tessellate_test.cpp)

# --- paths: the path render pass
target_sources(florn_renderer PRIVATE
  passes/paths/path_renderer.hpp passes/paths/path_renderer.cpp
)
florn_tests(path_pass SOURCES passes/paths/path_renderer_test.cpp)

# --- clip: stencil clip masks
target_sources(florn_renderer PRIVATE
  passes/clip/clip_renderer.hpp passes/clip/clip_renderer.cpp
)
florn_tests(clip SOURCES passes/clip/clip_renderer_test.cpp)

# --- image_renderer: image textures under a budget and the image pass
target_sources(florn_renderer PRIVATE
  passes/image_renderer/image_texture.hpp passes/image_renderer/image_texture.cpp
  passes/image_renderer/image_budget.hpp passes/image_renderer/image_budget.cpp
  passes/image_renderer/image_renderer.hpp passes/image_renderer/image_renderer.cpp
)
florn_tests(image_renderer SOURCES passes/image_renderer/image_renderer_test.cpp)

# --- blur: effect target placement, blurs and ordered effect composites
target_sources(florn_renderer PRIVATE
  passes/blur/effect_targets.hpp passes/blur/effect_targets.cpp
  passes/blur/blur_renderer.hpp passes/blur/blur_renderer.cpp
)
florn_tests(blur SOURCES passes/blur/blur_renderer_test.cpp)

# --- layers: the layer cache, the layer pass (nodes composited as a group)
# and the effect passes drawn from offscreen targets
target_sources(florn_renderer PRIVATE
  passes/layers/layer_cache.hpp passes/layers/layer_cache.cpp
  passes/layers/layer_pass.hpp passes/layers/layer_pass.cpp
  passes/layers/effect_passes.hpp passes/layers/effect_passes.cpp
)
florn_tests(gpu_layers SOURCES
  passes/layers/layer_cache_test.cpp
  passes/layers/layer_pass_test.cpp
  passes/layers/effect_passes_test.cpp
  passes/layers/shadow_colour_test.cpp
  passes/layers/testing/layer_fixture.hpp
  DEPS florn_renderer_testing)

# --- grid: the canvas background's dot grid and pixel grid
target_sources(florn_renderer PRIVATE
  passes/grid/grid_renderer.hpp passes/grid/grid_renderer.cpp
)
florn_tests(grid SOURCES passes/grid/grid_renderer_test.cpp DEPS florn_shell_testing)

# --- text: shaping, measuring, PDF resources, glyph outlines and the glyph atlas
set(florn_text_fontconfig ${PROJECT_SOURCE_DIR}/desktop/text/testing/fontconfig_env.cpp)

target_sources(florn_renderer PRIVATE
  passes/text/shaper.hpp passes/text/shaper.cpp
  passes/text/shaper_description.hpp
  passes/text/glyph_outlines.cpp
  passes/text/measure.hpp passes/text/measure.cpp
  passes/text/pdf_resources.hpp passes/text/pdf_resources.cpp
  passes/text/glyph_atlas.hpp passes/text/glyph_atlas.cpp
  passes/text/session.hpp passes/text/session.cpp
  passes/text/internal/numbers.hpp
  passes/text/glyph_rasterizer.hpp passes/text/glyph_rasterizer.cpp
  passes/text/glyph_cache.hpp passes/text/glyph_cache.cpp
  passes/text/text_renderer.hpp passes/text/text_renderer.cpp)
florn_gpu_shaders(florn_renderer text_shaders SOURCES
  passes/text/shaders/text.vert
  passes/text/shaders/text.frag
)
florn_tests(text SOURCES
  passes/text/shaper_test.cpp
  passes/text/glyph_outlines_test.cpp
  passes/text/measure_test.cpp
  passes/text/pdf_resources_test.cpp
  passes/text/glyph_atlas_test.cpp
  passes/text/session_test.cpp
  passes/text/glyph_cache_test.cpp
  passes/text/text_renderer_test.cpp
  ${florn_text_fontconfig}
  DEPS florn_renderer florn_renderer_testing)
set_source_files_properties(${florn_text_fontconfig} PROPERTIES
  COMPILE_DEFINITIONS FLORN_TEXT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# --- mesh: parametric 3D shapes and face normals
target_sources(florn_renderer PRIVATE
  passes/mesh/mesh_geometry.hpp passes/mesh/mesh_geometry.cpp
)
florn_tests(mesh SOURCES passes/mesh/mesh_geometry_test.cpp)

# --- import: glTF binary import (tinygltf as the reader) and the imported mesh cache
target_sources(florn_renderer PRIVATE
  passes/import/import_error.hpp passes/import/import_error.cpp
  passes/import/glb.hpp passes/import/glb.cpp
  passes/import/internal/tinygltf_reader.hpp passes/import/internal/tinygltf_reader.cpp
  passes/import/imported_meshes.hpp passes/import/imported_meshes.cpp
)
# The reader's implementation is third-party code: its own unit, no warnings.
set_source_files_properties(passes/import/internal/tinygltf_reader.cpp PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON COMPILE_OPTIONS "-w;-Wno-error")
florn_tests(import SOURCES passes/import/glb_test.cpp passes/import/imported_meshes_test.cpp
  passes/import/testing_glb_writer.hpp passes/import/testing_folder_source.hpp)
florn_fuzz_target(glb SOURCE passes/import/fuzz/glb_fuzz.cpp CORPUS passes/import/fuzz/seeds
  MAX_LEN 65536 DEPS florn_renderer)

# --- mesh_pass: 3D meshes baked into world space and batched by texture
target_sources(florn_renderer PRIVATE
  passes/mesh_pass/mesh_frame.hpp passes/mesh_pass/mesh_frame.cpp
)
florn_tests(mesh_pass SOURCES passes/mesh_pass/mesh_frame_test.cpp)

# --- shadow: the key light and the fitting of its shadow map
target_sources(florn_renderer PRIVATE
  passes/shadow/shadow_fit.hpp passes/shadow/shadow_fit.cpp
  passes/shadow/shadow_map.hpp passes/shadow/shadow_map.cpp
)
florn_tests(shadow SOURCES passes/shadow/shadow_fit_test.cpp passes/shadow/shadow_map_test.cpp)

# --- mesh_pass, ground: the lit 3D meshes and the ground grid on the GPU
target_sources(florn_renderer PRIVATE
  passes/mesh_pass/mesh_pass.hpp passes/mesh_pass/mesh_pass.cpp
  passes/ground/ground_pass.hpp passes/ground/ground_pass.cpp
)
florn_tests(mesh_gpu SOURCES passes/mesh_pass/mesh_pass_test.cpp passes/ground/ground_pass_test.cpp)

# --- scene3d: the mesh instances and bounds of a 3D scene, and its pictures:
# the 3D passes of one colour format, the orbit camera, the key light and
# the 3D scene textures
target_sources(florn_renderer PRIVATE
  passes/scene3d/collect.hpp passes/scene3d/collect.cpp
  passes/scene3d/scene_3d.hpp passes/scene3d/scene_3d.cpp
)
florn_tests(scene3d SOURCES passes/scene3d/collect_test.cpp passes/scene3d/scene_3d_test.cpp
  DEPS florn_shell_testing)
