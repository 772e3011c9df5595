/*
 * Walks the drawn scene depth-first from the export target and makes a private document copy for
 * each node that must become raster. `pdf_effect_snapshots` resolves the scene, asks
 * `collect_backdrops` whether the target needs its backdrop, and hands that answer to
 * `collect_pdf_effect_snapshots` as `isolate`. The walk does not go below a node it snapshots,
 * follows instances into their mains, and appends to one shared list. `snapshot` edits only its
 * copy: notes go first, then the node is either isolated from what lies above it or set up to be
 * drawn alone.
 */
#include "editor/exports/pdf_effect_snapshots.hpp"

#include <algorithm>
#include <utility>

#include "application/pdf/pdf_export.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::window {
namespace {

bool is_note(const domain::Node& node) {
  const auto* unknown = node.data.get_if<domain::UnknownNode>();
  return unknown != nullptr && unknown->type_name == "note";
}

// Disabled effects do not count, and a blend such as multiply does not make a node raster by
// itself.
bool rasterised(const domain::Node& node) {
  return std::ranges::any_of(node.effects, [](const domain::Effect& effect) { return effect.enabled(); }) ||
         node.blend_mode == domain::BlendMode::LinearBurn || node.blend_mode == domain::BlendMode::LinearDodge;
}

// Notes are never drawn into a raster; a note below a removed note is
// already gone with it.
void remove_notes(domain::Document& document) {
  // The ids are gathered before any scene is opened for change; the same goes for the notes below,
  // since removing nodes while iterating over them would disturb the loop.
  std::vector<domain::SceneId> scenes;
  for (const domain::Scene& scene : document.scenes()) scenes.push_back(scene.id());
  for (const domain::SceneId& id : scenes) {
    domain::Scene* scene = document.scene_mut(id);
    std::vector<domain::NodeId> notes;
    for (const auto& entry : scene->nodes()) {
      if (is_note(*entry.node)) notes.push_back(entry.node->id);
    }
    for (const domain::NodeId& note : notes) {
      if (scene->node(note) != nullptr) (void)scene->remove(note);
    }
  }
}

// Everything painted above the node, or above any of its ancestors, is
// made transparent; the node keeps its own opacity and blend.
std::expected<void, std::string> hide_what_lies_above(domain::Scene& scene, const domain::NodeId& node) {
  domain::NodeId current = node;
  while (true) {
    const domain::Node* here = scene.node(current);
    // Reaching the root, which has no parent, ends the climb.
    if (here == nullptr || !here->parent) return {};
    const domain::NodeId parent_id = *here->parent;
    const domain::Node* parent = scene.node(parent_id);
    if (parent == nullptr) return std::unexpected(std::string("PDF backdrop ancestor missing"));
    const auto at = std::ranges::find(parent->children, current);
    if (at == parent->children.end()) return std::unexpected(std::string("PDF backdrop child missing"));
    // Later children paint above earlier ones: with children a, n, b, c and n current, b and c are
    // hidden and a stays. The ids are copied so that the edits cannot disturb the list being read.
    const std::vector<domain::NodeId> above(std::next(at), parent->children.end());
    for (const domain::NodeId& sibling : above) {
      (void)scene.edit_node(sibling, [](domain::Node& n) { n.opacity = 0.0F; });
    }
    current = parent_id;
  }
}

// The node is drawn alone: its ancestors' opacity no longer dims it (the
// PDF applies that), and its own blend is the PDF's to apply.
std::expected<void, std::string> draw_alone(domain::Scene& scene, const domain::NodeId& node) {
  std::optional<domain::NodeId> ancestor = scene.node(node) != nullptr ? scene.node(node)->parent : std::nullopt;
  // Bounds the climb by the node count, so a cycle of parents cannot loop forever.
  std::uint64_t steps = 0;
  while (ancestor && steps++ <= scene.nodes().size()) {
    auto made = scene.edit_node(*ancestor, [](domain::Node& n) {
      n.opacity = 1.0F;
      return n.parent;
    });
    if (!made) return std::unexpected(made.error().message());
    ancestor = *made;
  }
  auto normal = scene.edit_node(node, [](domain::Node& n) { n.blend_mode = domain::BlendMode::Normal; });
  if (!normal) return std::unexpected(normal.error().message());
  return {};
}

// `drawn` replaces the copy's scene of the same id, so overrides applied to an instance's main are
// part of what is rasterised.
std::expected<void, std::string> snapshot(const domain::Document& document, const domain::Scene& drawn,
                                          const domain::NodeId& node, bool isolate,
                                          std::vector<PdfEffectSnapshot>& out) {
  auto copy = std::make_unique<domain::Document>(document);
  domain::Scene* scene = copy->scene_mut(drawn.id());
  if (scene == nullptr) return std::unexpected(std::string("PDF scene missing"));
  *scene = drawn;
  remove_notes(*copy);
  // Fetched again because removing the notes changed the document since the first lookup.
  scene = copy->scene_mut(drawn.id());
  auto prepared = isolate ? hide_what_lies_above(*scene, node) : draw_alone(*scene, node);
  if (!prepared) return prepared;
  out.push_back(PdfEffectSnapshot{std::move(copy), drawn.id(), node});
  return {};
}

}  // namespace

std::expected<void, std::string> collect_pdf_effect_snapshots(const domain::Document& document,
                                                              const domain::Scene& drawn, const domain::NodeId& id,
                                                              std::uint32_t depth, bool isolate,
                                                              std::vector<PdfEffectSnapshot>& out) {
  // Checked before anything else, so even a hidden node at depth 65 is refused; it also ends
  // instances that contain each other.
  if (depth > kPdfSnapshotDepth) return std::unexpected(std::string("PDF instance depth exceeds 64"));
  const domain::Node* node = drawn.node(id);
  if (node == nullptr) return std::unexpected(std::string("PDF effect target missing"));
  // Comes before `isolate`, so a hidden, transparent or note target gives no snapshot even when a
  // backdrop is needed. The negated comparison also catches a NaN opacity.
  if (!node->visible || !(node->opacity > 0.0F) || is_note(*node)) return {};
  // Returns without descending, because the snapshot already holds the node's whole subtree.
  if (isolate || rasterised(*node)) return snapshot(document, drawn, id, isolate, out);
  if (const auto* instance = node->data.get_if<domain::SceneInstance>()) {
    const domain::Scene* main = document.scene(instance->scene);
    if (main == nullptr) return std::unexpected(std::string("PDF instance main missing"));
    const domain::MaybeOwnedScene inner = document.drawn(*main, instance->overrides);
    // `isolate` is false from here down: a backdrop is only ever taken of the target itself.
    if (auto done = collect_pdf_effect_snapshots(document, *inner, inner->root(), depth + 1, false, out); !done) {
      return done;
    }
  }
  for (const domain::NodeId& child_id : node->children) {
    const domain::Node* child = drawn.node(child_id);
    // Only children are tested for being a mask, so a target that is one is still walked. A
    // missing child is not skipped; the recursive call refuses it.
    if (child != nullptr && child->mask) continue;
    if (auto done = collect_pdf_effect_snapshots(document, drawn, child_id, depth + 1, false, out); !done) {
      return done;
    }
  }
  return {};
}

std::expected<std::vector<PdfEffectSnapshot>, std::string> pdf_effect_snapshots(
    const domain::Document& document, const application::pdf::PdfTarget& target) {
  const domain::Scene* scene = document.scene(target.scene);
  if (scene == nullptr) return std::unexpected(std::string("PDF scene missing"));
  const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
  auto backdrop = application::pdf::collect_backdrops(document, target);
  if (!backdrop) return std::unexpected(backdrop.error().message());
  std::vector<PdfEffectSnapshot> snapshots;
  // `drawn` has to outlive this walk, which reads its nodes by reference; each snapshot copies
  // what it keeps.
  if (auto done = collect_pdf_effect_snapshots(document, *drawn, target.node, 0, backdrop->needed, snapshots);
      !done) {
    return std::unexpected(std::move(done.error()));
  }
  return snapshots;
}

}  // namespace florn::renderer::window
