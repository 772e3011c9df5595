// The diagnostics report: what the document draws differently from what it
// stores, scene by scene (the open one first), at most 256 rows. One
// drawing pass per scene, then what only the model knows (import warnings,
// dangling overrides and styles) and failed images; an outside-tool
// import's notes wrap the report. The last report is reused while nothing
// it depends on has changed.

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "domain/scene/scene_instance.hpp"
#include "editor/requests/request_dispatcher.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/requests/editor_readings.hpp"
#include "protocol/json/control_lists.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/interaction/import_notes/import_notes.hpp"

namespace florn::renderer::window {
namespace {

using protocol::Reply;

// The cap covers the whole report rather than one scene, since a single sink collects the rows of
// every scene drawn.
constexpr std::size_t kMaxRows = 256;
// Extents at or below this count as flat, and it is the smallest divisor used when fitting, so a
// line or a point never divides by zero.
constexpr float kTiny = 1.0F / 8388608.0F;  // 2^-23

// Rows kept in arrival order; a row past the cap only marks truncation.
struct RowSink {
  Reply::Diagnostics report;
  // Exactly 256 rows leave `truncated` unset; the 257th sets it and is dropped. Scenes pushed
  // earlier therefore win the space.
  void push(const domain::SceneId& scene, const domain::NodeId& node, protocol::DiagnosticReason reason) {
    if (report.rows.size() >= kMaxRows) {
      report.truncated = true;
      return;
    }
    report.rows.push_back(protocol::SceneDiagnostic{scene, node, reason});
  }
};

// The view is fitted to the scene's own bounds and takes only the canvas size from outside, so the
// user's pan and zoom do not enter the report. Scenes that are not 2D, or that have no bounds, get
// zoom 1 at the origin.
camera::Camera2d report_camera(const domain::Scene& drawn, base::Vec2 canvas) {
  camera::Camera2d view;
  view.viewport = {std::max(canvas.x, 1.0F), std::max(canvas.y, 1.0F)};
  view.zoom = 1.0F;
  view.center = {0.0F, 0.0F};
  if (drawn.kind() != domain::SceneKind::TwoD) return view;
  const auto bounds = scene_draw::subtree_world_bounds(drawn, drawn.root());
  if (!bounds) return view;
  view.center = {(bounds->min_x + bounds->max_x) * 0.5F, (bounds->min_y + bounds->max_y) * 0.5F};
  const float width = std::max(bounds->max_x - bounds->min_x, 0.0F);
  const float height = std::max(bounds->max_y - bounds->min_y, 0.0F);
  // A drawing with no extent either way has nothing to fit: it is centred and keeps zoom 1. One
  // flat side is still fitted by the other.
  if (width <= kTiny && height <= kTiny) return view;
  // The tighter axis decides: on an 800 by 600 canvas, content of 1600 by 600 gives 0.5 and 1, so
  // the zoom is 0.5.
  const float zoom = std::min(std::max(canvas.x, 1.0F) / std::max(width, kTiny),
                              std::max(canvas.y, 1.0F) / std::max(height, kTiny));
  // `std::clamp` would let a NaN through, so a zoom that is not finite is replaced before
  // clamping.
  view.zoom = std::isfinite(zoom) ? std::clamp(zoom, camera::Camera2d::min_zoom, camera::Camera2d::max_zoom) : 1.0F;
  return view;
}

// The first handle names a node of the instance's scene; every further one
// a node of the scene the previous node (an instance) draws.
bool path_resolves(const domain::Document& document, const domain::SceneId& scene, const domain::OverridePath& path) {
  if (path.empty()) return false;
  const domain::Scene* current = document.scene(scene);
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Null when the scene asked for, or the one the previous instance draws, is not in the
    // document. The loop is bounded by the path's length, so instances that draw each other cannot
    // keep it running.
    if (current == nullptr) return false;
    const domain::Node* node = current->node(path[i]);
    if (node == nullptr) return false;
    // The last handle only has to exist; just the ones before it must be instances.
    if (i + 1 == path.size()) return true;
    const auto* instance = std::get_if<domain::SceneInstance>(&node->data.kind);
    if (instance == nullptr) return false;
    current = document.scene(instance->scene);
  }
  return true;
}

void model_pass(const domain::Document& document, const domain::Scene& scene, RowSink& rows) {
  for (const auto& entry : scene.nodes()) {
      const domain::NodeId& id = entry.id;
    const domain::Node* node = scene.node(id);
    if (node == nullptr) continue;
    for (const auto& warning : node->import_warnings) {
      // The warning is looked up by its wire text, and one the protocol has no reason for gives no
      // row. An import's notes are such warnings and reach the reply by `import_notes` instead.
      const std::string word = "unsupported SVG " + warning;
      if (auto reason = protocol::diagnostic_reason_from_wire(word)) rows.push(scene.id(), id, *reason);
    }
    if (const auto* instance = std::get_if<domain::SceneInstance>(&node->data.kind);
        instance != nullptr && document.scene(instance->scene) != nullptr) {
      // One row per instance, however many of its overrides fail to resolve. An instance whose
      // scene is missing does not get here.
      const bool dangling = std::ranges::any_of(instance->overrides, [&](const auto& item) {
        return !path_resolves(document, instance->scene, item.first.path);
      });
      if (dangling) rows.push(scene.id(), id, protocol::DiagnosticReason::DanglingOverride);
    }
    for (const auto& [kind, style] : node->styles) {
      if (document.styles().find(style) == nullptr) rows.push(scene.id(), id, protocol::DiagnosticReason::DanglingStyle);
    }
  }
}

// The image assets a node draws: its own, and those of enabled image paints.
std::vector<domain::AssetId> image_assets_of(const domain::Node& node) {
  std::vector<domain::AssetId> assets;
  if (const auto* image = std::get_if<domain::Image>(&node.data.kind)) assets.push_back(image->asset);
  const auto paints = [&](const std::vector<domain::Paint>& list) {
    for (const auto& paint : list) {
      const auto* image = std::get_if<domain::Paint::Image>(&paint.kind);
      // A disabled paint or one without an asset is left out, so its image cannot make the node
      // report a failure.
      if (image != nullptr && image->enabled && image->asset) assets.push_back(*image->asset);
    }
  };
  std::visit(
      [&](const auto& data) {
        // Kinds of node without a `fill` member drop out at compile time, which lets one visitor
        // serve the whole variant.
        if constexpr (requires { data.fill; }) paints(data.fill);
      },
      node.data.kind);
  return assets;
}

}  // namespace

// Whatever the report reads has to show up here or in the looked-up assets; an input left out
// would let an outdated report be handed back.
DiagnosticsKey RequestDispatcher::diagnostics_key() const {
  DiagnosticsKey key;
  key.version = control_version();
  for (const auto& scene : context_.session.document().scenes()) key.scenes.emplace_back(scene.id(), scene.stamp());
  // The open scene goes first, so opening another one changes the order of the rows even when no
  // scene was edited.
  key.open_scene = context_.session.open_scene();
  key.styles = context_.session.document().styles().digest();
  key.theme = context_.session.document().active_theme_name();
  key.canvas = {context_.view.camera.viewport.x, context_.view.camera.viewport.y};
  if (const auto& assets = parts_.readings.image_assets()) key.images = assets->generation();
  return key;
}

Reply RequestDispatcher::diagnostics_report() {
  const DiagnosticsKey key = diagnostics_key();
  // Only an error counts, so an image still loading gives no row. The store is dereferenced here,
  // hence the check for it before the image loop.
  const auto failed = [this](const domain::AssetId& asset) {
    return std::holds_alternative<image_assets::ImageAssetStatus::Error>(
        parts_.readings.image_assets()->status(asset).kind);
  };
  if (const Reply* kept = parts_.control.kept_diagnostics(key, failed)) return *kept;

  const domain::Document& document = context_.session.document();

  // With scene 2 of four open, the order is 2, 0, 1, 3.
  std::vector<const domain::Scene*> order;
  const auto open = context_.session.open_scene_index();
  if (open) order.push_back(&document.scenes()[*open]);
  for (std::size_t i = 0; i < document.scenes().size(); ++i) {
    if (!open || i != *open) order.push_back(&document.scenes()[i]);
  }
  RowSink rows;
  // Each asset asked about is kept with its answer, failed or not, so an image that fails later
  // can be told from the one this report saw.
  std::vector<std::pair<domain::AssetId, bool>> looked_up;
  const base::Vec2 canvas{context_.view.camera.viewport.x, context_.view.camera.viewport.y};
  for (const domain::Scene* scene : order) {
    const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
    const scene_draw::DrawList list = scene_draw::collect(*drawn, report_camera(*drawn, canvas));
    for (const auto& entry : list.diagnostics.entries) {
      if (auto reason = protocol::diagnostic_reason_from_wire(entry.reason.text())) {
        rows.push(scene->id(), entry.node, *reason);
      }
    }
    // Entries lost in the drawing pass never reach the sink, so the mark is set even when fewer
    // than 256 rows were kept.
    if (list.diagnostics.overflowed) rows.report.truncated = true;
    model_pass(document, *scene, rows);
    if (!parts_.readings.image_assets()) continue;
    for (const auto& entry : drawn->nodes()) {
      const domain::NodeId& id = entry.id;
      const domain::Node* node = drawn->node(id);
      if (node == nullptr) continue;
      bool unavailable = false;
      for (const auto& asset : image_assets_of(*node)) {
        // The loop goes on after a failure so that every asset lands in `looked_up`; the node
        // still gets a single row.
        const bool failing = failed(asset);
        looked_up.emplace_back(asset, failing);
        unavailable = unavailable || failing;
      }
      if (unavailable) rows.push(scene->id(), id, protocol::DiagnosticReason::AssetUnavailable);
    }
  }
  Reply reply{std::move(rows.report)};
  if (auto problems = import_notes::import_notes(document); !problems.empty()) {
    // The rows are moved into the nested reply before the outer one is assigned, so they survive
    // inside the notes.
    reply = Reply{Reply::ZqvReport{std::move(problems), base::Shared<Reply>(std::move(reply))}};
  }
  parts_.control.keep_diagnostics(DiagnosticsCache{key, reply, std::move(looked_up)});
  return reply;
}

}  // namespace florn::renderer::window
