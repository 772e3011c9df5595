/*
 * Turns each target node into one PDF page and assembles the pages into a single file held in
 * memory. The bounds functions lay the scene out and measure the target, while collect_backdrops
 * walks its subtree to learn whether it needs a backdrop. export_pdf does both for a target, then
 * draws its content stream, with one WriterState shared by the targets so that object numbers and
 * resources accumulate. Fonts and page objects follow the last target, because a page lists the
 * resources gathered for the whole file. Most refusals return at once; running out of object
 * numbers and non-finite numbers are checked at the end.
 */
#include "application/pdf/pdf_export.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "application/pdf/internal/font_embedding.hpp"
#include "application/pdf/internal/node_drawing.hpp"
#include "application/pdf/internal/writer_state.hpp"
#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "domain/layout/resolve.hpp"

namespace florn::application::pdf {

namespace {

using base::Affine2;
using domain::Node;
using domain::NodeId;
using internal::PdfSyntax;
using internal::WriterState;

// Builds the Refused case, which keeps the exporter's fixed texts apart from a collaborator's
// Passed text.
PdfError refused(const char* text) { return PdfError::Refused{text}; }

// What must be remembered of a drawn page until its page object can be written: the object numbers
// of the page and of its content stream, and its size in points.
struct Page {
  std::int32_t number;
  std::int32_t content;
  PageSize size;
};

// The ancestors' composed transform and opacity, root-most first.
struct Ancestry {
  Affine2 transform;
  float opacity = 1.0F;
};

// Collects the parents from the node upwards, then multiplies them from the root down, so that
// each local transform applies inside its parent's space. The node's own transform and opacity are
// left out; callers add them. With require_visible, one hidden ancestor refuses the target.
std::expected<Ancestry, PdfError> ancestry(const domain::Scene& scene,
                                           const domain::layout::Resolved& layout,
                                           const Node& node, bool require_visible) {
  std::vector<const Node*> chain;
  std::optional<NodeId> parent = node.parent;
  while (parent) {
    const Node* ancestor = scene.node(*parent);
    if (ancestor == nullptr) return std::unexpected(refused("missing PDF ancestor"));
    if (require_visible && !ancestor->visible) {
      return std::unexpected(refused("PDF target has a hidden ancestor"));
    }
    chain.push_back(ancestor);
    // Stops a loop of parent links. A proper chain is shorter than the scene's node count, so two
    // nodes naming each other as parent are refused on the third push.
    if (chain.size() > scene.nodes().size()) return std::unexpected(refused("missing PDF ancestor"));
    parent = ancestor->parent;
  }
  Ancestry result;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    result.transform = result.transform * internal::node_local_transform(**it, layout);
    result.opacity *= (*it)->opacity;
  }
  return result;
}

// Searches the subtree depth first and folds the children's answers into one. Depth grows by one
// for a child as well as for an instance's main scene, so the limit bounds nesting of both kinds
// and also ends a main scene that contains an instance of itself.
std::expected<BackdropNeed, PdfError> backdrop_need(const domain::Document& document,
                                                    const domain::Scene& scene, const NodeId& id,
                                                    std::int64_t depth) {
  if (depth > internal::kMaxInstanceDepth) {
    return std::unexpected(refused("PDF instance depth exceeds 64"));
  }
  const Node* node = scene.node(id);
  if (node == nullptr) return std::unexpected(refused("missing PDF backdrop child"));
  BackdropNeed need;
  // A hidden, fully transparent or note node ends the search here, so nothing beneath it is
  // examined or counted towards the depth limit. The negated comparison also catches a NaN
  // opacity.
  if (!node->visible || !(node->opacity > 0.0F) || internal::is_note(*node)) return need;
  need.needed = node->blend_mode == domain::BlendMode::LinearBurn ||
                node->blend_mode == domain::BlendMode::LinearDodge;
  // Keeps the largest radius seen. An answer that needs no backdrop is skipped whole, since its
  // radius means nothing.
  auto merge = [&need](const BackdropNeed& other) {
    if (!other.needed) return;
    need.needed = true;
    need.radius = std::max(need.radius, other.radius);
  };
  for (const domain::Effect& effect : node->effects) {
    const auto* blur = std::get_if<domain::Effect::BackgroundBlur>(&effect.kind);
    if (blur != nullptr && blur->enabled) merge({true, blur->radius});
  }
  for (const NodeId& child : node->children) {
    auto found = backdrop_need(document, scene, child, depth + 1);
    if (!found) return found;
    merge(*found);
  }
  if (const auto* instance = node->data.get_if<domain::SceneInstance>()) {
    const domain::Scene* main = document.scene(instance->scene);
    if (main == nullptr) return std::unexpected(refused("missing PDF backdrop main"));
    // The search covers the main scene as this instance shows it, with the overrides applied, so
    // an override can change the answer.
    const auto drawn = document.drawn(*main, instance->overrides);
    auto found = backdrop_need(document, *drawn, drawn->root(), depth + 1);
    if (!found) return found;
    merge(*found);
  }
  return need;
}

float target_stroke_outset(const Node& node) {
  if (const auto* path = node.data.get_if<domain::Path>()) return path->stroke_outset();
  return domain::strokes_outset(internal::node_strokes(node));
}

// The page rectangle of `node` in a drawn scene already laid out; with
// `drawn_effects`, grown by all its effects draw instead of the page's share.
std::expected<PageRect, PdfError> bounds_in(const domain::Scene& drawn,
                                            const domain::layout::Resolved& layout,
                                            const NodeId& id, bool drawn_effects = false) {
  const Node* node = drawn.node(id);
  if (node == nullptr) return std::unexpected(refused("missing PDF node"));
  FLORN_TRY(const Ancestry chain, ancestry(drawn, layout, *node, true));
  // Maps the node's own space to the scene's root space: ancestors first, then the node's local
  // transform.
  const Affine2 m = chain.transform * internal::node_local_transform(*node, layout);
  if (!node->visible || internal::is_note(*node)) {
    return std::unexpected(refused("PDF target is hidden or a note"));
  }
  const auto box = layout.get(node->id);
  if (!box) return std::unexpected(refused("PDF target has no box"));

  const float s = target_stroke_outset(*node);
  // For a drop shadow offset by (3, -8) with blur 4 and spread 1, the page's share is 8 + 4 + 1 =
  // 13, while everything drawn reaches 8 + 3 * 4 + 1 = 21.
  const float e = drawn_effects ? internal::effect_drawn_outset(*node) : internal::effect_outset(*node);
  std::optional<internal::Rect> rect;
  const float x0 = box->origin.x;
  const float y0 = box->origin.y;
  const float x1 = x0 + box->width;
  const float y1 = y0 + box->height;
  // All four corners are mapped, because under a rotation or a negative scale any of them can
  // become an extreme of the rectangle.
  for (base::Vec2 p : {base::Vec2{x0, y0}, base::Vec2{x1, y0}, base::Vec2{x0, y1}, base::Vec2{x1, y1}}) {
    internal::widen(rect, m.transform_point(p));
  }
  // The outsets are in the node's units, so they are scaled by the longer transformed axis. A
  // centred stroke of width 4 has outset 2 and grows the page by 4 at scale 2. Under an uneven
  // scale of (3, 1) the factor 3 is used on every side, which leaves spare room along the shorter
  // axis.
  const float k = std::max(m.x_axis().length(), m.y_axis().length());
  const float grow = k * (s + e);
  const PageRect page{rect->min_x - grow, rect->min_y - grow,
                      rect->max_x - rect->min_x + 2.0F * grow,
                      rect->max_y - rect->min_y + 2.0F * grow};
  // A box with no height still passes if its stroke or effects give it some; without them it is
  // refused here, as are infinite and NaN sizes.
  if (!std::isfinite(page.width) || !std::isfinite(page.height) ||
      !(std::min(page.width, page.height) > 0.0F)) {
    return std::unexpected(refused("PDF target has empty bounds"));
  }
  return page;
}

// The target's rectangle in its scene, drawn and laid out with `measure`.
std::expected<PageRect, PdfError> laid_out_bounds(const domain::Document& document,
                                                  const PdfTarget& target,
                                                  domain::layout::Measure& measure,
                                                  bool drawn_effects) {
  const domain::Scene* scene = document.scene(target.scene);
  if (scene == nullptr) return std::unexpected(refused("missing PDF scene"));
  const auto drawn = document.drawn(*scene, domain::Overrides{});
  return bounds_in(*drawn, domain::layout::resolve(*drawn, measure), target.node, drawn_effects);
}

}  // namespace

std::expected<PageRect, PdfError> target_bounds(const domain::Document& document,
                                                const PdfTarget& target,
                                                domain::layout::Measure& measure) {
  return laid_out_bounds(document, target, measure, false);
}

std::expected<PageRect, PdfError> effect_raster_bounds(const domain::Document& document,
                                                       const PdfTarget& target,
                                                       domain::layout::Measure& measure) {
  return laid_out_bounds(document, target, measure, true);
}

std::expected<BackdropNeed, PdfError> collect_backdrops(const domain::Document& document,
                                                        const PdfTarget& target) {
  const domain::Scene* scene = document.scene(target.scene);
  if (scene == nullptr) return std::unexpected(refused("missing PDF backdrop scene"));
  const auto drawn = document.drawn(*scene, domain::Overrides{});
  return backdrop_need(document, *drawn, target.node, 0);
}

std::expected<PdfExport, PdfError> export_pdf(const domain::Document& document,
                                              std::span<const PdfTarget> targets,
                                              PdfResources& resources) {
  if (targets.empty()) return std::unexpected(refused("PDF requires at least one target"));
  WriterState state(resources);
  std::vector<Page> pages;

  for (const PdfTarget& target : targets) {
    // Runs before the other checks, so an unknown scene or node is refused with this search's
    // texts.
    FLORN_TRY(const BackdropNeed backdrop, collect_backdrops(document, target));
    // Assigned for each target, so that one page's backdrop does not carry over to the next.
    state.backdrop_target = backdrop.needed ? std::optional<PdfTarget>(target) : std::nullopt;
    const domain::Scene* scene = document.scene(target.scene);
    if (scene == nullptr) return std::unexpected(refused("missing PDF scene"));
    const auto drawn = document.drawn(*scene, domain::Overrides{});
    // One layout serves the page rectangle and the drawing.
    const domain::layout::Resolved layout = domain::layout::resolve(*drawn, resources);
    // Also proves that the node exists, is visible and has no hidden ancestor, which is why the
    // lookup below needs no null test and the second ancestry call does not ask for visibility.
    FLORN_TRY(const PageRect rect, bounds_in(*drawn, layout, target.node));
    if (drawn->kind() != domain::SceneKind::TwoD) {
      return std::unexpected(refused("PDF requires a 2D scene"));
    }
    const Node* node = drawn->node(target.node);
    FLORN_TRY(const Ancestry chain, ancestry(*drawn, layout, *node, false));

    PdfSyntax content;
    // Moves the page rectangle to the origin and turns y upwards, as PDF expects. For a rectangle
    // at (10, 20) of 100 x 50 the offsets are -10 and 70, so the node's top left corner (10, 20)
    // lands at (0, 50), the top left of the page.
    content.raw("q\n").op({1, 0, 0, -1, -rect.x, rect.y + rect.height}, "cm");
    state.base_to_default = {1, 0, 0, -1, -rect.x, rect.y + rect.height};
    const internal::SceneView view{document, *drawn, layout};
    FLORN_TRY_VOID(internal::draw_node_grouped(state, content, view, chain.opacity, target.node,
                                               chain.transform, Affine2::identity(), 0));
    content.raw("Q\n");
    // Reserved after the drawing, so objects the drawing reserved have lower numbers than the page
    // that caused them.
    const std::int32_t number = state.reserve();
    const std::int32_t stream = state.reserve();
    PdfSyntax no_entries;
    no_entries.absorb(content);
    state.writer.write_stream(stream, no_entries, content.text());
    pages.push_back({number, stream, {rect.width, rect.height}});
  }
  state.backdrop_target.reset();

  FLORN_TRY_VOID(internal::embed_fonts(state));

  PdfSyntax catalogue;
  // Objects 1 and 2 are fixed as the catalogue and the page tree, which lets pages name their
  // parent as 2 before the tree is written.
  catalogue.open_dict().key("Type").name("Catalog").key("Pages").ref(2).close_dict();
  state.writer.write_object(1, catalogue);
  PdfSyntax tree;
  tree.open_dict().key("Type").name("Pages").key("Kids").open_array();
  for (const Page& page : pages) tree.ref(page.number);
  tree.close_array().key("Count").integer(static_cast<std::int64_t>(pages.size())).close_dict();
  state.writer.write_object(2, tree);
  for (const Page& page : pages) {
    PdfSyntax p;
    p.open_dict();
    p.key("Type").name("Page").key("Parent").ref(2);
    p.key("MediaBox").numbers({0, 0, page.size.width, page.size.height});
    p.key("Contents").ref(page.content);
    p.key("Group").open_dict().key("S").name("Transparency").key("I").boolean(true);
    p.key("CS").open_array();
    internal::write_calrgb(p);
    p.close_array().close_dict();
    p.key("Resources");
    internal::write_resource_dict(state, p, true, {"XObject", "ExtGState", "Shading", "Pattern"});
    p.close_dict();
    state.writer.write_object(page.number, p);
  }

  // Both this and the finiteness test wait until everything has been written, so that they cover
  // fonts and page objects too. On refusal the bytes are dropped with the state.
  if (state.exhausted) {
    return std::unexpected(refused("PDF needs more objects than it can number"));
  }
  if (!state.writer.finite()) {
    return std::unexpected(refused("PDF export met a number that is not finite"));
  }
  PdfExport result;
  std::vector<PageSize> sizes;
  for (const Page& page : pages) sizes.push_back(page.size);
  result.pages = std::move(sizes);
  result.rasterised_effects = std::move(state.rasterised_effects);
  // Comes last because it consumes the writer and takes next_object, which must already count
  // every reserved number.
  result.bytes = std::move(state.writer).finish(state.next_object);
  return result;
}

}  // namespace florn::application::pdf
