// The layer rows of the "layers" event: built in one walk of the open scene,
// kept while the scene's outline and the selection stay as they were, and
// the view last shown remembered for the layer commands that quote it.

#include "editor/panels/layer_rows.hpp"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/hash/siphash.hpp"
#include "domain/scene/note.hpp"
#include "domain/scene/scene.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/panels/layer_walk.hpp"
#include "editor/documents/document_session.hpp"
#include "protocol/control/outbox.hpp"

namespace florn::renderer::window {

namespace {

// A row's icon word by the kind of its node.
std::string_view layer_row_icon(const domain::Node& node) {
  switch (node.data.node_kind()) {
    case domain::NodeKind::Group: return "component";
    case domain::NodeKind::Frame: return "frame";
    case domain::NodeKind::Text: return "type";
    case domain::NodeKind::Note: return "message-square";
    case domain::NodeKind::Image: return "image";
    case domain::NodeKind::Light: return "sparkles";
    case domain::NodeKind::Camera: return "frame";
    case domain::NodeKind::Path: return "pen-tool";
    case domain::NodeKind::Mesh:
    case domain::NodeKind::Environment:
    case domain::NodeKind::SceneInstance:
    case domain::NodeKind::Unknown: return "box";
  }
  std::unreachable();
}

bool is_comment_note(const domain::Node& node) {
  const auto* note = node.data.get_if<domain::Note>();
  return note != nullptr && note->kind == domain::NoteKind::Comment;
}

// The open scene's layer rows with their nodes, in one walk in document
// order: a comment is not a layer (nor is anything under it), and the
// children of a closed row are not listed. Answers a digest of the rows'
// nodes, depths and disclosures, which the list's stamp folds in so that it
// moves when a row opens or closes.
std::uint64_t layer_list(const domain::Scene& scene, std::span<const domain::NodeId> selection,
                         std::span<const domain::NodeId> collapsed, std::vector<protocol::Layer>* rows,
                         std::vector<domain::NodeId>& nodes) {
  const NodeMembership selected(selection);
  const NodeMembership closed(collapsed);
  base::SipHasher13 outline(0, 0);
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr) return 0;
  std::vector<std::pair<domain::NodeId, std::uint8_t>> stack;
  for (auto child = root->children.rbegin(); child != root->children.rend(); ++child) stack.emplace_back(*child, 0);
  while (!stack.empty()) {
    const auto [id, depth] = stack.back();
    stack.pop_back();
    const domain::Node* node = scene.node(id);
    if (node == nullptr || is_comment_note(*node)) continue;
    const bool can_expand = node->data.get_if<domain::Group>() != nullptr ||
                            node->data.get_if<domain::Frame>() != nullptr || !node->children.empty();
    const bool expanded = can_expand && !closed.contains(node->id);
    outline.write(node->id.bytes()).write_u8(depth).write_u64(can_expand ? 1 : 0);
    if (can_expand) outline.write_u8(expanded ? 1 : 0);
    nodes.push_back(node->id);
    if (rows != nullptr) {
      protocol::Layer& layer = rows->emplace_back();
      layer.visible = node->visible;
      layer.locked = node->locked;
      if (can_expand) layer.expanded = expanded;
      layer.name = node->name;
      layer.icon = layer_row_icon(*node);
      layer.depth = depth;
      layer.selected = selected.contains(node->id);
    }
    if (!expanded) continue;
    const std::uint8_t below = depth == 255 ? depth : static_cast<std::uint8_t>(depth + 1);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      stack.emplace_back(*child, below);
    }
  }
  return outline.finish();
}

// The list's stamp: the context the rows were read in and their outline. A
// list without rows carries none: the wire writes it with each row.
void stamp_layers(protocol::Event::Layers& layers, std::uint64_t context, std::uint64_t outline) {
  layers.view = layers.rows->empty() ? 0 : base::SipHasher13(0, 0).write_u64(context).write_u64(outline).finish();
}

}  // namespace

const protocol::Event& LayerRows::event() const {
  static const protocol::Event kNoRows{protocol::Event::Layers{}};
  const std::optional<std::size_t> index = session_.open_scene_index();
  if (!index) return kNoRows;
  const std::uint64_t fingerprint = panel_controller_.context_fingerprint();
  const domain::Scene& scene = session_.document().scenes()[*index];
  if (memo_ && memo_->collapsed == collapsed_) {
    Memo& memo = *memo_;
    if (memo.fingerprint == fingerprint) return memo.event;
    // The same rows under the new stamp: the rows themselves stay as they
    // are, shared with every copy of the list.
    if (memo.selection == session_.selection() && memo.scene == scene.id() && memo.root == scene.root() &&
        memo.outline == session_.outline_stamps().of(scene)) {
      stamp_layers(std::get<protocol::Event::Layers>(memo.event.value), fingerprint, memo.outline_digest);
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
  const std::uint64_t digest = layer_list(scene, session_.selection(), collapsed_, &rows, nodes);
  ++builds_;
  protocol::Event::Layers layers{base::Shared<std::vector<protocol::Layer>>(std::move(rows))};
  stamp_layers(layers, fingerprint, digest);
  memo_ = Memo{fingerprint,         collapsed_,      protocol::Event{std::move(layers)},
               scene.id(),          scene.root(),    session_.outline_stamps().of(scene),
               session_.selection(), std::move(nodes), std::nullopt,
               builds_,             digest};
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
      fingerprint && memo_ && memo_->stamp() == *fingerprint && session_.open_scene_index().has_value();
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
  if (memo_ && memo_->stamp() == fingerprint && session_.open_scene_index()) {
    return memo_->nodes;
  }
  std::vector<domain::NodeId> nodes;
  const std::optional<std::size_t> index = session_.open_scene_index();
  if (!index) return nodes;
  (void)layer_list(session_.document().scenes()[*index], session_.selection(), collapsed_, nullptr, nodes);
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
