/*
 * Gathers the images an export will draw by walking scenes depth first, and stops at the first
 * thing it has to refuse. `clean_export_dependencies` turns the target into a scene and a start
 * node and hands them to `collect`, which keeps its own stack within one scene and recurses only
 * across scene instances. One visited set and one asset set are passed through the whole
 * recursion, so both grow across scenes. `export_dependencies` decides what gets walked: for a PDF
 * that needs a backdrop and has effect snapshots it is the first snapshot's document, and in the
 * other accepted cases the document as given.
 */
#include "editor/exports/export_dependencies.hpp"

#include <cstdint>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "application/pdf/pdf_export.hpp"
#include "base/text/format.hpp"
#include "domain/scene/scene.hpp"
#include "editor/exports/pdf_effect_snapshots.hpp"

namespace florn::renderer::window {
namespace {

// Levels of scene instancing below the exported scene.
constexpr std::uint32_t kDependencyDepth = 2;

using Visited = std::set<std::tuple<domain::SceneId, std::uint64_t, domain::NodeId>>;
using Assets = std::set<domain::AssetId>;

// Disabled image paints and image paints with no asset chosen add nothing, so the export does not
// wait for pictures that will not appear.
void add_paint_assets(std::span<const domain::Paint> paints, Assets& out) {
  for (const domain::Paint& paint : paints) {
    const auto* image = std::get_if<domain::Paint::Image>(&paint.kind);
    if (image != nullptr && image->enabled && image->asset) out.insert(*image->asset);
  }
}

void add_stroke_assets(std::span<const domain::Stroke> strokes, Assets& out) {
  for (const domain::Stroke& stroke : strokes) add_paint_assets(stroke.paints, out);
}

// An instance gives only its strokes here, because `collect` walks the scene it shows. A node kind
// without a branch adds no assets.
void add_node_assets(const domain::NodeData& data, Assets& out) {
  if (const auto* frame = std::get_if<domain::Frame>(&data.kind)) {
    add_paint_assets(frame->fill, out);
    add_stroke_assets(frame->strokes, out);
  } else if (const auto* path = std::get_if<domain::Path>(&data.kind)) {
    add_paint_assets(path->fill, out);
    add_stroke_assets(path->strokes, out);
  } else if (const auto* image = std::get_if<domain::Image>(&data.kind)) {
    add_stroke_assets(image->strokes, out);
    out.insert(image->asset);
  } else if (const auto* instance = std::get_if<domain::SceneInstance>(&data.kind)) {
    add_stroke_assets(instance->strokes, out);
  }
}

bool is_note(const domain::NodeData& data) {
  const auto* unknown = std::get_if<domain::UnknownNode>(&data.kind);
  return unknown != nullptr && unknown->type_name == "note";
}

bool is_3d_node(const domain::NodeData& data) {
  return std::holds_alternative<domain::Mesh>(data.kind) || std::holds_alternative<domain::Light>(data.kind) ||
         std::holds_alternative<domain::Camera>(data.kind) || std::holds_alternative<domain::Environment>(data.kind);
}

// `depth` is 0 for the exported scene and grows by one per instance crossed. On failure `assets`
// may already hold part of the result, which the caller throws away.
std::expected<void, std::string> collect(const domain::Document& document, const domain::SceneId& scene_id,
                                         const domain::Overrides& overrides, const domain::NodeId& start,
                                         std::uint32_t depth, Visited& visited, Assets& assets) {
  // The overrides' digest is part of the key because the same scene can draw other images under
  // other overrides. A repeated key returns success: its assets are collected already or are being
  // collected further up the call chain. This also ends a scene that instances itself with the
  // same overrides.
  if (!visited.emplace(scene_id, overrides.digest(), start).second) return {};
  const domain::Scene* scene = document.scene(scene_id);
  if (scene == nullptr) return std::unexpected(fmt::format("export references missing scene {}", scene_id.to_string()));
  if (scene->kind() == domain::SceneKind::ThreeD) {
    return std::unexpected(
        fmt::format("clean PNG export does not yet support reachable 3D scene {}", scene_id.to_string()));
  }
  const auto drawn = document.drawn(*scene, overrides);
  // Checked ahead of the loop so that a wrong start node is reported as the export target and not
  // as a broken subtree.
  if (drawn->node(start) == nullptr) {
    return std::unexpected(
        fmt::format("export target node {} is not in scene {}", start.to_string(), scene_id.to_string()));
  }
  std::vector<domain::NodeId> stack{start};
  while (!stack.empty()) {
    const domain::NodeId id = stack.back();
    stack.pop_back();
    const domain::Node* node = drawn->node(id);
    if (node == nullptr) {
      return std::unexpected(fmt::format("export subtree references missing node {} in scene {}", id.to_string(),
                                         scene_id.to_string()));
    }
    // Skipping before the children are pushed drops the whole subtree, including any 3D node or
    // missing scene below it. The negated comparison also skips a NaN opacity. A hidden start node
    // therefore gives an empty set and no error.
    if (!node->visible || !(node->opacity > 0.0F) || is_note(node->data)) continue;
    add_node_assets(node->data, assets);
    if (is_3d_node(node->data)) {
      return std::unexpected(fmt::format("clean PNG export does not yet support reachable 3D node {}", id.to_string()));
    }
    if (const auto* instance = std::get_if<domain::SceneInstance>(&node->data.kind)) {
      // The exported scene runs at depth 0, its instances at 1 and theirs at 2; an instance found
      // at depth 2 is refused before its scene is looked up.
      if (depth > 1) {
        return std::unexpected(fmt::format("clean PNG export dependency depth exceeds {} at scene {}",
                                           kDependencyDepth, instance->scene.to_string()));
      }
      const domain::Scene* main = document.scene(instance->scene);
      if (main == nullptr) {
        return std::unexpected(
            fmt::format("export references missing instanced scene {}", instance->scene.to_string()));
      }
      auto nested = collect(document, instance->scene, instance->overrides, main->root(), depth + 1, visited, assets);
      if (!nested) return nested;
    }
    // Pushed in reverse so that the first child is popped first. The walk then follows child
    // order, which decides which refusal is reported when there are several.
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) stack.push_back(*child);
  }
  return {};
}

}  // namespace

std::expected<std::set<domain::AssetId>, std::string> clean_export_dependencies(
    const domain::Document& document, const protocol::PngExportTarget& target) {
  const auto [scene_id, node] = std::visit(
      [](const auto& t) -> std::pair<domain::SceneId, std::optional<domain::NodeId>> {
        // Chosen at compile time for each alternative of the target: one without a `node` member
        // yields no node, and the walk then starts at the scene's root.
        if constexpr (requires { t.node; }) {
          return {t.scene, t.node};
        } else {
          return {t.scene, std::nullopt};
        }
      },
      target.value);
  const domain::Scene* scene = document.scene(scene_id);
  if (scene == nullptr) return std::unexpected(fmt::format("no scene {} exists", scene_id.to_string()));
  Visited visited;
  Assets assets;
  auto walked = collect(document, scene_id, domain::Overrides{}, node.value_or(scene->root()), 0, visited, assets);
  if (!walked) return std::unexpected(std::move(walked.error()));
  return assets;
}

std::expected<std::set<domain::AssetId>, std::string> export_dependencies(
    const protocol::PngExportTarget& target, const application::exports::ExportLocator& locator,
    const domain::Document& document) {
  if (locator.format() != domain::ExportFormat::Pdf) return clean_export_dependencies(document, target);
  const auto* node = std::get_if<protocol::PngExportTarget::Node>(&target.value);
  if (node == nullptr) return std::unexpected(std::string("PDF requires a node"));
  auto backdrops = application::pdf::collect_backdrops(document, application::pdf::PdfTarget{node->scene, node->node});
  if (!backdrops) return std::unexpected(backdrops.error().message());
  if (!backdrops->needed) return clean_export_dependencies(document, target);
  // A backdrop draws the target's whole scene behind it, as its snapshot
  // leaves it: what lies above the target is not drawn.
  auto snapshots = pdf_effect_snapshots(document, application::pdf::PdfTarget{node->scene, node->node});
  if (!snapshots) return std::unexpected(std::move(snapshots.error()));
  if (snapshots->empty()) return clean_export_dependencies(document, target);
  return clean_export_dependencies(*snapshots->front().document,
                                   protocol::PngExportTarget{protocol::PngExportTarget::Scene{node->scene}});
}

}  // namespace florn::renderer::window
