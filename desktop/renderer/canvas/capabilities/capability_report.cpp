/*
 * Builds the report by filling one local value and returning it. Most lists are literals typed in
 * below, while the diagnostic reasons and the property words are read from the drawing and
 * protocol code, so they follow those sources. Nothing is cached or shared between calls, and the
 * assignments don't depend on each other. Order inside a list does matter: equality of two reports
 * compares the vectors element by element.
 */
#include "renderer/canvas/capabilities/capability_report.hpp"

#include "protocol/codec/property.hpp"
#include "renderer/canvas/scene_draw/diagnostics.hpp"
#include "renderer/core/readback/clean_export.hpp"

namespace florn::renderer::capabilities {

CapabilityReport report() {
  CapabilityReport r;
  // A word has meaning only together with its list, because lists share words: "fixed" is both a
  // text resize mode and a sizing mode, and "stretch" is an image fit, a cross alignment and a
  // constraint anchor.
  r.node_kinds = {"frame", "text", "path", "image", "group", "scene instance"};
  r.paint_kinds = {"solid", "gradient", "image", "meshGradient"};
  r.gradient_kinds = {"linear", "radial", "angular"};
  r.image_fits = {"stretch", "fill", "fit"};
  r.effect_kinds = {"layer blur", "drop shadow", "inner shadow", "background blur"};
  r.blend_modes = {"normal", "multiply", "screen", "linear dodge", "exclusion"};
  r.font_weights = {"thin", "extra light", "light", "regular", "medium", "semi bold", "bold", "extra bold", "black"};
  r.font_styles = {"normal", "italic"};
  r.text_aligns = {"left", "center", "right", "justify"};
  r.text_vertical_aligns = {"top", "middle", "bottom"};
  r.text_resize_modes = {"auto width", "auto height", "fixed"};
  r.text_truncation_modes = {"none", "clip", "ellipsis"};
  r.sizing_modes = {"fixed", "fill", "hug"};
  r.layout_directions = {"horizontal", "vertical"};
  // The two alignment lists differ in their last word: "space between" belongs to the primary axis
  // and "stretch" to the cross axis.
  r.primary_alignments = {"start", "center", "end", "space between"};
  r.cross_alignments = {"start", "center", "end", "stretch"};
  r.constraint_anchors = {"start", "end", "center", "stretch", "scale"};
  r.layout_positions = {"auto", "absolute"};
  r.capture_surface_kinds = {"top-bar",     "left-panel",   "inspector",  "floating-menu", "thread-panel",
                             "model-menu",  "zoom-menu",    "context-menu", "colour-picker", "font-picker",
                             "welcome",     "onboarding",   "settings"};
  r.alignments = {"left", "horizontal center", "right", "top", "vertical center", "bottom"};
  r.distributions = {"horizontally", "vertically"};
  r.z_orders = {"forward", "backward", "front", "back"};
  r.override_keys = {"text", "fill", "visible", "opacity", "corner radius"};
  r.style_kinds = {"color", "text", "effect"};
  r.stroke_alignments = {"inside", "center", "outside"};
  // "pdf" can be written but not read, so it is missing from the import list that follows.
  r.export_formats = {"png", "jpeg", "webp", "pdf"};
  r.import_formats = {"png", "jpeg", "webp"};
  r.stroke_caps = {"butt", "round", "square"};
  r.stroke_joins = {"miter", "round", "bevel"};
  r.prototype_triggers = {"click", "hover", "press", "after delay"};
  r.pointer_phases = {"begin", "end"};
  r.prototype_actions = {"navigate", "open overlay", "close overlay", "scroll to"};
  r.transition_easings = {"linear", "ease in", "ease out", "ease in out"};
  r.frame_scroll_axes = {"horizontal", "vertical", "both"};
  r.path_handles = {"outgoing", "incoming"};
  r.path_operations = {"union", "subtract", "intersect", "exclude"};
  // The texts arrive as views; emplace_back builds an owned string from each, so the report
  // doesn't depend on the storage behind them.
  for (const std::string_view text : scene_draw::reason_texts()) r.diagnostic_reasons.emplace_back(text);
  // all_properties gives indexes, and word_at turns each into its word, so the list keeps the
  // order of the indexes.
  for (const std::size_t index : protocol::Property::all_properties()) {
    r.properties.emplace_back(protocol::Property::word_at(index));
  }
  r.line_height_modes = {"auto", "multiple", "absolute"};
  r.theme_choices = {"light", "dark", "system"};
  // Apart from the transient entry the values are plain literals, so they don't follow a change in
  // the code that enforces them. Units are part of the name where they matter: 4194304 bytes is 4
  // MiB and 600000 ms is ten minutes. The 40 bytes a pixel is the sum 36 + 4, before row rounding.
  r.limits = {
      {"SVG document bytes", 4194304}, {"SVG elements", 10000},     {"SVG nesting depth", 64},
      {"SVG path segments", 100000},   {"path subpaths", 64},       {"path segments", 1024},
      {"solid paints", 64},            {"gradient stops", 32},      {"text spans", 256},
      {"font size", 10000},            {"node list", 256},          {"combined paths", 16},
      {"overrides", 1024},             {"override paints", 64},     {"styles", 4096},
      {"style paints", 64},            {"style name", 256},         {"node exports", 8},
      {"export scale", 16},            {"export suffix", 32},       {"dash runs", 16},
      {"trigger delay ms", 600000},    {"transition ms", 10000},    {"prototype overlays", 16},
      {"strokes", 8},                  {"instance path", 2},
      // An export's three targets and readback (36 and 4 bytes a pixel,
      // rows rounded up to 256 bytes) stay within the transient limit.
      {"export transient bytes", kTransientAllocationLimit}, {"export bytes a pixel", 40},
  };
  return r;
}

}  // namespace florn::renderer::capabilities
