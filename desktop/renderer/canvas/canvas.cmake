# canvas: what the canvas shows, turned into draw lists for the passes.
# Start at canvas/scene_draw/canvas_walk.hpp (a scene walked into a
# `DrawList`); chrome, overlays, device frames, scene instances and the
# in-canvas widgets are drawn over or into it.

# --- scene_draw: the 2D draw list, the canvas and screen walks, node
# painting, bounds, summaries and note cards
target_sources(florn_renderer PRIVATE
  canvas/scene_draw/diagnostics.hpp canvas/scene_draw/diagnostics.cpp
  canvas/scene_draw/draw_list.hpp canvas/scene_draw/draw_list.cpp
  canvas/scene_draw/zoom_band.hpp canvas/scene_draw/zoom_band.cpp
  canvas/scene_draw/node_bounds.hpp canvas/scene_draw/node_bounds.cpp
  canvas/scene_draw/node_painting.hpp canvas/scene_draw/node_painting.cpp
  canvas/scene_draw/scene_cache.hpp canvas/scene_draw/scene_cache.cpp
  canvas/scene_draw/frame_summary.hpp canvas/scene_draw/frame_summary.cpp
  canvas/scene_draw/subtree_bounds_cache.hpp canvas/scene_draw/subtree_bounds_cache.cpp
  canvas/scene_draw/canvas_walk.hpp canvas/scene_draw/canvas_walk.cpp
  canvas/scene_draw/root_leaves.hpp canvas/scene_draw/root_leaves.cpp
  canvas/scene_draw/node_constructors.hpp canvas/scene_draw/node_constructors.cpp
  canvas/scene_draw/screen_walk.hpp canvas/scene_draw/screen_walk.cpp
  canvas/scene_draw/finish_list.hpp canvas/scene_draw/finish_list.cpp
  canvas/scene_draw/note_cards.hpp canvas/scene_draw/note_cards.cpp
)
florn_tests(scene_draw SOURCES
  canvas/scene_draw/draw_list_test.cpp
)
florn_tests(scene_draw_walk SOURCES
  canvas/scene_draw/testing/scene_fixture.hpp
  canvas/scene_draw/canvas_walk_test.cpp
  canvas/scene_draw/node_bounds_test.cpp
  canvas/scene_draw/node_painting_test.cpp
  canvas/scene_draw/frame_summary_test.cpp
  canvas/scene_draw/screen_walk_test.cpp
  canvas/scene_draw/note_cards_test.cpp
  canvas/scene_draw/scene_draw_pixels_test.cpp
)

# --- scene_textures: the keys of the scene texture cache, the planning of
# the textures a list needs and their rendering
target_sources(florn_renderer PRIVATE
  canvas/scene_textures/target_key.hpp canvas/scene_textures/target_key.cpp
  canvas/scene_textures/scene_texture_plan.hpp canvas/scene_textures/scene_texture_plan.cpp
  canvas/scene_textures/scene_texture_render.hpp canvas/scene_textures/scene_texture_render.cpp
)
florn_tests(scene_textures SOURCES canvas/scene_textures/scene_texture_plan_test.cpp DEPS florn_shell_testing)
florn_tests(scene_texture_render SOURCES canvas/scene_textures/scene_texture_render_test.cpp
  DEPS florn_renderer_testing)

# --- instances: the scene texture cache and the scene instance pass
target_sources(florn_renderer PRIVATE
  canvas/instances/scene_texture_cache.hpp canvas/instances/scene_texture_cache.cpp
  canvas/instances/instance_renderer.hpp canvas/instances/instance_renderer.cpp
)
florn_tests(instances SOURCES
  canvas/instances/scene_texture_cache_test.cpp
  canvas/instances/instance_renderer_test.cpp)

# --- overlays: the frame's overlay lists prepared and drawn layer by layer,
# and the UI bands as one overlay
target_sources(florn_renderer PRIVATE
  canvas/overlays/bands_overlay.hpp canvas/overlays/bands_overlay.cpp
  canvas/overlays/overlay_layer.hpp canvas/overlays/overlay_layer.cpp
  canvas/overlays/overlay_prepare.hpp canvas/overlays/overlay_prepare.cpp
)
florn_tests(overlays SOURCES
  canvas/overlays/bands_overlay_test.cpp
  canvas/overlays/overlay_test.cpp
  canvas/overlays/testing/overlay_fixture.hpp
  DEPS florn_renderer_testing)

# --- canvas_chrome: the zoom control and prompt strip geometry, toasts
target_sources(florn_renderer PRIVATE
  canvas/canvas_chrome/chrome_layout.hpp
  canvas/canvas_chrome/canvas_controls.hpp canvas/canvas_chrome/canvas_controls.cpp
  canvas/canvas_chrome/toast.hpp canvas/canvas_chrome/toast.cpp canvas/canvas_chrome/toast_overlay.cpp
  canvas/canvas_chrome/agent_pointer.hpp canvas/canvas_chrome/agent_pointer.cpp
  canvas/canvas_chrome/frame_labels.hpp canvas/canvas_chrome/frame_labels.cpp
  canvas/canvas_chrome/internal/chrome_canvas.hpp canvas/canvas_chrome/internal/chrome_canvas.cpp
  canvas/canvas_chrome/prototype_links.hpp canvas/canvas_chrome/prototype_links.cpp
  canvas/canvas_chrome/controls_overlay.hpp canvas/canvas_chrome/controls_overlay.cpp
  canvas/canvas_chrome/omnibar_overlay.hpp canvas/canvas_chrome/omnibar_overlay.cpp
)
florn_tests(canvas_chrome SOURCES
  canvas/canvas_chrome/canvas_chrome_test.cpp
  canvas/canvas_chrome/prototype_links_test.cpp
  canvas/canvas_chrome/controls_overlay_test.cpp
  canvas/canvas_chrome/omnibar_overlay_test.cpp)

# --- device_frame: device mock-up frames around prototype screens
target_sources(florn_renderer PRIVATE
  canvas/device_frame/device_frame.hpp canvas/device_frame/device_frame.cpp
)
florn_tests(device_frame SOURCES canvas/device_frame/device_frame_test.cpp)

# --- image_assets: the image asset store and the image worker's jobs
target_sources(florn_renderer PRIVATE
  canvas/image_assets/image_assets.hpp canvas/image_assets/image_assets.cpp
  canvas/image_assets/image_worker.hpp canvas/image_assets/image_worker.cpp
  canvas/image_assets/image_metadata_description.hpp
)
florn_tests(image_assets SOURCES canvas/image_assets/image_assets_test.cpp
  DEPS florn_infrastructure florn_raster_testing)

# --- widgets: the floating surface of the in-canvas widgets, its text fields
# and the percentage reader; the agent prompt's field
target_sources(florn_renderer PRIVATE
  canvas/widgets/surface/surface.hpp canvas/widgets/surface/surface.cpp
  canvas/widgets/input/text_field.hpp canvas/widgets/input/text_field.cpp
  canvas/widgets/input/band_text_editing.hpp canvas/widgets/input/band_text_editing.cpp
  canvas/omnibar/field.hpp canvas/omnibar/field.cpp
  canvas/widgets/context_menu/context_menu.hpp canvas/widgets/context_menu/context_menu.cpp
  canvas/widgets/font/font_catalogue.hpp canvas/widgets/font/font_catalogue.cpp
  canvas/widgets/font/font_picker.hpp canvas/widgets/font/font_picker.cpp
)
florn_tests(widgets SOURCES
  canvas/widgets/testing/memory_clipboard.hpp
  canvas/widgets/testing/palette.hpp
  canvas/widgets/surface/surface_test.cpp
  canvas/widgets/input/text_field_test.cpp
  canvas/widgets/input/band_text_editing_test.cpp
  canvas/omnibar/field_test.cpp
  canvas/widgets/context_menu/context_menu_test.cpp
  canvas/widgets/font/font_picker_test.cpp
)

# --- widgets/colour: the colour picker: its colour model and texts, its
# panel state, operations, drawing and input
target_sources(florn_renderer PRIVATE
  canvas/widgets/colour/colour_values.hpp canvas/widgets/colour/colour_values.cpp
  canvas/widgets/colour/colour_picker.hpp canvas/widgets/colour/colour_picker.cpp
  canvas/widgets/colour/colour_picker_overlay.cpp
  canvas/widgets/colour/colour_picker_input.cpp
)
florn_tests(colour_picker SOURCES
  canvas/widgets/colour/testing_picker.hpp
  canvas/widgets/colour/colour_values_test.cpp
  canvas/widgets/colour/colour_picker_test.cpp
  canvas/widgets/colour/colour_picker_input_test.cpp
  canvas/widgets/colour/colour_picker_overlay_test.cpp
  canvas/widgets/colour/colour_picker_picture_test.cpp
  DEPS florn_renderer_testing)

# --- icons: the built-in line icon set and its SVG subset reader. The table is
# generated from the pinned icon package (installed by scripts/install-deps);
# the generator fails the build when the data breaks the reader's rules.
find_program(FLORN_NODE node REQUIRED)
set(florn_icon_package ${CMAKE_CURRENT_SOURCE_DIR}/canvas/icons/lucide)
set(florn_icon_table ${CMAKE_CURRENT_BINARY_DIR}/generated/renderer/canvas/icons/icon_table.inc)
add_custom_command(
  OUTPUT ${florn_icon_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated/renderer/canvas/icons
  COMMAND ${FLORN_NODE} ${florn_icon_package}/make_icon_table.mjs
          ${florn_icon_package}/node_modules/lucide/dist/esm/icons ${florn_icon_table}
  DEPENDS ${florn_icon_package}/make_icon_table.mjs ${florn_icon_package}/package-lock.json
  COMMENT "Generating the built-in icon table"
  VERBATIM)
target_sources(florn_renderer PRIVATE
  canvas/icons/icon_table.hpp canvas/icons/icon_table.cpp ${florn_icon_table}
  canvas/icons/icon.hpp canvas/icons/icon.cpp
)
target_include_directories(florn_renderer PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
set_source_files_properties(canvas/icons/icon_table.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
florn_tests(icons SOURCES canvas/icons/icon_test.cpp canvas/icons/icon_table_generator_test.cpp)
set_source_files_properties(canvas/icons/icon_table_generator_test.cpp PROPERTIES
  COMPILE_DEFINITIONS FLORN_NODE_PATH="${FLORN_NODE}")
# The icon set's licence notice ships with the program.
install(FILES ${florn_icon_package}/node_modules/lucide/LICENSE
        DESTINATION share/doc/florn RENAME icons-LICENSE)

# --- capabilities: the capability report
target_sources(florn_renderer PRIVATE
  canvas/capabilities/capability_report.hpp canvas/capabilities/capability_report.cpp
)
florn_tests(capabilities SOURCES canvas/capabilities/capability_report_test.cpp)
