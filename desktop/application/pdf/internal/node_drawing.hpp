#pragma once
// The node walk of the PDF exporter: each node's transform, fills, own
// content (text, image, a scene instance's main scene), strokes, frame clip,
// mask clips and children. Nodes with opacity below 1 over children, or a
// blend mode other than normal, become isolated transparency groups; nodes
// with effects or blends PDF lacks are placed as the renderer's raster with
// their text kept selectable underneath. Start at `draw_node_grouped`.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "application/pdf/internal/writer_state.hpp"
#include "base/math/affine2.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/scene.hpp"

namespace florn::domain {
class Document;
}

namespace florn::application::pdf::internal {

inline constexpr std::int64_t kMaxInstanceDepth = 64;

struct Rect {
  float min_x, min_y, max_x, max_y;
};

// What one walk draws from: the document, a drawn scene and its layout.
struct SceneView {
  const domain::Document& document;
  const domain::Scene& scene;
  const domain::layout::Resolved& layout;
};

[[nodiscard]] std::expected<void, PdfError> draw_node_grouped(
    WriterState& state, PdfSyntax& content, const SceneView& view, float inherited_opacity,
    const domain::NodeId& id, const base::Affine2& parent, const base::Affine2& root_to_stream,
    std::int64_t depth);

// Widens `bounds` (none: starts it) to hold `p`.
void widen(std::optional<Rect>& bounds, base::Vec2 p);

// What a subtree's bounds hold beyond each node's box.
enum class Reach : std::uint8_t {
  Strokes,  // the strokes alone: the geometry an instance fits into its box
  Drawn,    // strokes and every pixel the effects draw
};

// Widens `bounds` by the visible subtree of `id` through `parent`.
void subtree_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout,
                    const domain::NodeId& id, const base::Affine2& parent,
                    std::optional<Rect>& bounds, Reach reach);

// The node's placement in its parent: rotation about z and scale from its
// transform, the translation replaced by its laid-out position when it has one.
[[nodiscard]] base::Affine2 node_local_transform(const domain::Node& node,
                                                 const domain::layout::Resolved& layout);

void write_cm(PdfSyntax& content, const base::Affine2& m);

// Construction operators of the node's outline, ending in one line feed.
[[nodiscard]] std::string node_outline_path(const domain::Node& node, float x, float y, float w,
                                            float h, PdfSyntax& numbers_flag);

[[nodiscard]] bool is_note(const domain::Node& node);

// How far enabled drop shadows and layer blurs reach beyond the box, a
// blur counted once (the page's share of them).
[[nodiscard]] float effect_outset(const domain::Node& node);
// How far the node's enabled effects draw beyond its box: a Gaussian's tail
// is counted to three times its blur, and layer blurs add up.
[[nodiscard]] float effect_drawn_outset(const domain::Node& node);

// The strokes of frames, paths, images and scene instances; none otherwise.
[[nodiscard]] std::span<const domain::Stroke> node_strokes(const domain::Node& node);

}  // namespace florn::application::pdf::internal
