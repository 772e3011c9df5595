# interaction: what the canvas answers to the pointer and the keys, and
# prototype playback. Start at interaction/hit/hit_index.hpp (2D hit
# testing) and interaction/selection/overlay.hpp (the canvas overlays of a
# selection); prototype/ runs a prototype screen by screen.

# --- layout: the process-wide cache of resolved layouts
target_sources(florn_renderer PRIVATE
  interaction/layout/layout_cache.hpp interaction/layout/layout_cache.cpp)
florn_tests(layout SOURCES interaction/layout/layout_cache_test.cpp)

# --- hit: 2D hit testing, marquee enclosure and playback hits
target_sources(florn_renderer PRIVATE
  interaction/hit/hit_index.hpp interaction/hit/hit_index.cpp)
florn_tests(hit SOURCES interaction/hit/hit_index_test.cpp)

# --- selection: canvas overlays, outlines, measurements, guides and snapping
target_sources(florn_renderer PRIVATE
  interaction/selection/overlay.hpp interaction/selection/overlay.cpp
  interaction/selection/snap.hpp interaction/selection/snap.cpp
  interaction/selection/selection_overlay.hpp interaction/selection/selection_overlay.cpp)
florn_tests(selection SOURCES interaction/selection/selection_overlay_test.cpp interaction/selection/snap_test.cpp)

# --- pick: 3D rays and mesh picking
target_sources(florn_renderer PRIVATE
  interaction/pick/pick.hpp interaction/pick/pick.cpp)
florn_tests(pick SOURCES interaction/pick/pick_test.cpp)

# --- gizmo: the 3D transform gizmo
target_sources(florn_renderer PRIVATE
  interaction/gizmo/gizmo.hpp interaction/gizmo/gizmo.cpp)
florn_tests(gizmo SOURCES interaction/gizmo/gizmo_test.cpp)

# --- scroll: playback scroll offsets, scrolled transforms and indicators
target_sources(florn_renderer PRIVATE
  interaction/scroll/scroll_offsets.hpp interaction/scroll/scroll_offsets.cpp
  interaction/scroll/scroll_indicators.hpp interaction/scroll/scroll_indicators.cpp
  interaction/scroll/scroll_gestures.hpp interaction/scroll/scroll_gestures.cpp)
florn_tests(scroll SOURCES interaction/scroll/scroll_offsets_test.cpp interaction/scroll/scroll_gestures_test.cpp)

# --- shortcuts: keyboard bindings, legends and chords
target_sources(florn_renderer PRIVATE
  interaction/shortcuts/binding.hpp interaction/shortcuts/binding.cpp)
florn_tests(shortcuts SOURCES interaction/shortcuts/binding_test.cpp)

# --- import_notes: problem records an outside-tool import left on nodes, and
# the node an edit created
target_sources(florn_renderer PRIVATE
  interaction/import_notes/import_notes.hpp interaction/import_notes/import_notes.cpp)
florn_tests(import_notes SOURCES interaction/import_notes/import_notes_test.cpp DEPS florn_renderer)

# --- prototype: the playback runtime and its refusals
target_sources(florn_renderer PRIVATE
  interaction/prototype/prototype_error.hpp interaction/prototype/prototype_error.cpp
  interaction/prototype/prototype_runtime.hpp interaction/prototype/prototype_runtime.cpp
  interaction/prototype/screen_render.hpp interaction/prototype/screen_render.cpp
  interaction/prototype/screen_prepare.cpp
  interaction/prototype/prototype_description.hpp
)
florn_tests(prototype SOURCES
  interaction/prototype/testing/playback_document.hpp
  interaction/prototype/prototype_runtime_test.cpp
  interaction/prototype/prototype_description_test.cpp
  interaction/prototype/screen_render_test.cpp
  interaction/prototype/screen_prepare_test.cpp)

# --- prototype/playback: transitions and scrolling of prototype playback,
# animated by rewriting collected lists in place
target_sources(florn_renderer PRIVATE
  interaction/prototype/playback/retransform.hpp interaction/prototype/playback/retransform.cpp
  interaction/prototype/playback/screen_transition.hpp
  interaction/prototype/playback/interpolate.hpp interaction/prototype/playback/interpolate.cpp
  interaction/prototype/playback/transition_plan.hpp interaction/prototype/playback/transition_plan.cpp
  interaction/prototype/playback/nested_plans.hpp interaction/prototype/playback/nested_plans.cpp
  interaction/prototype/playback/transition_from.cpp
  interaction/prototype/playback/scroll_by.cpp
)
florn_tests(prototype_playback SOURCES
  interaction/prototype/playback/retransform_test.cpp
  interaction/prototype/playback/interpolate_test.cpp
  interaction/prototype/playback/transition_plan_test.cpp
  interaction/prototype/playback/transition_from_test.cpp
  interaction/prototype/playback/scroll_by_test.cpp
  interaction/prototype/playback/transition_pixels_test.cpp)
