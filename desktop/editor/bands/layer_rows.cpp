// The layer rows of the "layers" event: built in one walk of the open scene,
// kept while the scene's outline and the selection stay as they were, and
// the view last shown remembered for the layer commands that quote it.

#include "editor/bands/layer_rows.hpp"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "domain/scene/scene.hpp"
#include "editor/bands/band_road.hpp"
#include "editor/bands/bands_host.hpp"
#include "editor/bands/layer_walk.hpp"
#include "editor/documents/document_session.hpp"
#include "protocol/control/outbox.hpp"

namespace florn::renderer::window {

namespace {

// The open scene's layer rows in the left panel's order (every node
// listed) with their nodes, in one walk: each node is looked up once.
void layer_list(const domain::Scene& scene, std::span<const domain::NodeId> selection,
                std::span<const domain::NodeId> collapsed, std::vector<protocol::Layer>& rows,
                std::vector<domain::NodeId>& nodes) {
  const NodeMembership selected(selection);
  const NodeMembership closed(collapsed);
  walk_layers(scene, [&](const domain::Node& node, std::uint64_t depth) {
    protocol::Layer& layer = rows.emplace_back();
    layer.visible = node.visible;
    layer.locked = node.locked;
    if (!node.children.empty()) layer.expanded = !closed.contains(node.id);
    layer.name = node.name;
    layer.icon = node.data.kind_name();
    layer.depth = static_cast<std::uint8_t>(std::min<std::uint64_t>(depth, 255));
    layer.selected = selected.contains(node.id);
    nodes.push_back(node.id);
  });
}

// A list without rows carries no stamp: the wire writes it with each row.
void stamp_layers(protocol::Event::Layers& layers, std::uint64_t fingerprint) {
  layers.view = layers.rows->empty() ? 0 : fingerprint;
}

}  // namespace

const protocol::Event& LayerRows::event() const {
  static const protocol::Event kNoRows{protocol::Event::Layers{}};
  const std::optional<std::size_t> index = session_.open_scene_index();
  if (!index) return kNoRows;
  const std::uint64_t fingerprint = band_desk_.context_fingerprint();
  const domain::Scene& scene = session_.document().scenes()[*index];
  if (memo_ && memo_->collapsed == collapsed_) {
    Memo& memo = *memo_;
    if (memo.fingerprint == fingerprint) return memo.event;
    // The same rows under the new stamp: the rows themselves stay as they
    // are, shared with every copy of the list.
    if (memo.selection == session_.selection() && memo.scene == scene.id() && memo.root == scene.root() &&
        memo.outline == session_.outline_stamps().of(scene)) {
      stamp_layers(std::get<protocol::Event::Layers>(memo.event.value), fingerprint);
      memo.fingerprint = fingerprint;
      memo.post.reset();
      return memo.event;
    }
  }
  // The rows are built afresh into the last list's storage, unless a post or
  // a reply still holds that list.
  std::vector<domain::NodeId> nodes;
  std::vector<protocol::Layer> rows;
  if (memo_) {
    nodes = std::move(memo_->nodes);
    nodes.clear();
    auto& kept = std::get<protocol::Event::Layers>(memo_->event.value).rows;
    if (kept.is_unique()) {
      rows = std::move(kept.make_mut());
      rows.clear();
    }
  }
  nodes.reserve(scene.nodes().size());
  rows.reserve(scene.nodes().size());
  layer_list(scene, session_.selection(), collapsed_, rows, nodes);
  ++builds_;
  protocol::Event::Layers layers{base::Shared<std::vector<protocol::Layer>>(std::move(rows))};
  stamp_layers(layers, fingerprint);
  memo_ = Memo{fingerprint,         collapsed_,      protocol::Event{std::move(layers)},
               scene.id(),          scene.root(),    session_.outline_stamps().of(scene),
               session_.selection(), std::move(nodes), std::nullopt,
               builds_};
  return memo_->event;
}

void LayerRows::post() { post(event()); }

void LayerRows::post(const protocol::Event& layers) {
  if (memo_ && &layers == &memo_->event) {
    Memo& memo = *memo_;
    if (memo.post && outbox_.last_posted(layers, *memo.post)) return;
    memo.post = outbox_.post(layers);
    return;
  }
  outbox_.post(layers);
}

void LayerRows::post_view() {
  // The rows' pending post is replaced below. Vacated first, it no longer
  // shares the rows, so rows listed afresh reuse their storage.
  if (memo_ && memo_->post) outbox_.vacate(memo_->event, *memo_->post);
  const protocol::Event& layers = event();
  note_view(layers);
  post(layers);
}

void LayerRows::note_view(const protocol::Event& layers) {
  const auto* shown = std::get_if<protocol::Event::Layers>(&layers.value);
  if (shown == nullptr) return;
  const std::optional<std::uint64_t> fingerprint =
      shown->rows->empty() ? std::nullopt : std::optional<std::uint64_t>(shown->view);
  // The view noted already: one stamp always names the same rows.
  if (fingerprint && view_ && view_->fingerprint == fingerprint) return;
  // The rows' nodes: the memo's own when it holds these rows, read in place.
  std::vector<domain::NodeId> listed;
  const bool memo_rows =
      fingerprint && memo_ && memo_->fingerprint == *fingerprint && session_.open_scene_index().has_value();
  if (!memo_rows && fingerprint) listed = row_nodes(*fingerprint);
  const std::vector<domain::NodeId>& nodes = memo_rows ? memo_->nodes : listed;
  // Rows the memo kept under a new stamp (a paint, a move) are the ones
  // noted from it before: no need to compare every row's node.
  const std::optional<std::uint64_t> build = memo_rows ? std::optional(memo_->build) : std::nullopt;
  const bool same_nodes = view_ && ((build && view_->memo_build == build) || view_->nodes == nodes);
  // The same rows under a new stamp: one command quoting the old stamp may
  // still pass.
  if (same_nodes && fingerprint && view_->fingerprint && *view_->fingerprint != *fingerprint) {
    fingerprints_ = std::pair{*view_->fingerprint, *fingerprint};
  } else if (!same_nodes) {
    fingerprints_.reset();
  }
  if (same_nodes) {
    view_->fingerprint = fingerprint;
    if (build) view_->memo_build = build;
    return;
  }
  view_ = ShownLayerView{memo_rows ? nodes : std::move(listed), fingerprint, build};
}

std::vector<domain::NodeId> LayerRows::row_nodes(std::uint64_t fingerprint) const {
  if (memo_ && memo_->fingerprint == fingerprint && session_.open_scene_index()) {
    return memo_->nodes;
  }
  std::vector<domain::NodeId> nodes;
  for (const ui::left_panel::LayerRow& row :
       left_panel_model_of(session_.document(), session_.open_scene(), session_.selection()).rows) {
    nodes.push_back(row.node);
  }
  return nodes;
}

std::optional<std::uint64_t> LayerRows::row_of(const domain::NodeId& node) const {
  const auto rows = left_panel_model_of(session_.document(), session_.open_scene(), session_.selection()).rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].node == node) return i;
  }
  return std::nullopt;
}

void LayerRows::set_expanded(const domain::NodeId& node, bool expanded) {
  std::erase(collapsed_, node);
  if (!expanded) collapsed_.push_back(node);
}

}  // namespace florn::renderer::window
