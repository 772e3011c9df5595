#pragma once
// `LayerRows`: the open scene's layer rows as the "layers" event carries
// them (document order, comments left out, a closed row's children not
// listed, stamped by the context and the rows' outline), kept in a memo between changes, the view they were last shown in
// (the fingerprint a layer command quotes) and the rows whose disclosure
// is closed. Built from the document session, the outbox and the host that
// tells the fingerprint the rows are stamped with.

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "domain/scene/ids.hpp"
#include "protocol/codec/event.hpp"

namespace florn::protocol {
class Outbox;
}  // namespace florn::protocol

namespace florn::renderer::window {

class PanelRequests;
class DocumentSession;

// The layer rows last posted in a "layers" event: their nodes in display
// order and the fingerprint they carried (none without rows).
struct ShownLayerView {
  std::vector<domain::NodeId> nodes;
  std::optional<std::uint64_t> fingerprint;
  // The build of the memo's rows these nodes were copied from, if they were:
  // while the memo holds that build, its nodes are these.
  std::optional<std::uint64_t> memo_build;
};

class LayerRows {
 public:
  // The rows' stamp folds in `PanelController`'s context fingerprint.
  LayerRows(const DocumentSession& session, protocol::Outbox& outbox, const PanelRequests& panel_controller)
      : session_(session), outbox_(outbox), panel_controller_(panel_controller) {}

  // The "layers" event of the open scene as it is now, kept in the memo (an
  // empty list when no scene is open).
  [[nodiscard]] const protocol::Event& event() const;
  // Posts the current "layers" event; the memo's list is not posted again
  // while it is the outbox's last of its class (held there or delivered).
  void post();
  // Announces the omnibar context again: the pending post of the rows is
  // replaced, and the view they show is remembered.
  void post_view();
  // Remembers the rows a "layers" event shows, and the fingerprint pair
  // when only their stamp changed.
  void note_view(const protocol::Event& layers);
  // The (previous, current) fingerprint pair one stale command may still
  // quote; taking it lets it go.
  [[nodiscard]] std::optional<std::pair<std::uint64_t, std::uint64_t>> take_fingerprints() {
    return std::exchange(fingerprints_, {});
  }
  // The nodes of the layer rows stamped `fingerprint`, in row order (the
  // rows as they are now when the memo holds another stamp).
  [[nodiscard]] std::vector<domain::NodeId> row_nodes(std::uint64_t fingerprint) const;
  // The node's row in the left panel's list (every node, topmost first);
  // none when not listed.
  [[nodiscard]] std::optional<std::uint64_t> row_of(const domain::NodeId& node) const;
  // The rows whose disclosure is closed, in the order they were closed.
  [[nodiscard]] const std::vector<domain::NodeId>& collapsed() const { return collapsed_; }
  void set_expanded(const domain::NodeId& node, bool expanded);
  // How many times the memo's rows were built afresh.
  [[nodiscard]] std::uint64_t builds() const { return builds_; }

 private:
  void post(const protocol::Event& layers);

  const DocumentSession& session_;
  protocol::Outbox& outbox_;
  const PanelRequests& panel_controller_;
  // The view last posted, the (previous, current) fingerprint pair one
  // stale command may still quote, and the closed disclosures.
  std::optional<ShownLayerView> view_;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> fingerprints_;
  std::vector<domain::NodeId> collapsed_;
  // The last layer rows posted, under the fingerprint and collapsed rows
  // they were made for: status reads and refreshes of an unchanged view
  // reuse them instead of walking the scene again. A change that leaves
  // every row as it reads (a paint, a move) keeps them under the new
  // fingerprint: the open scene's id, root and outline key and the
  // selection they were read from tell.
  struct Memo {
    std::uint64_t fingerprint = 0;
    std::vector<domain::NodeId> collapsed;
    protocol::Event event;
    domain::SceneId scene;
    domain::NodeId root;
    std::uint64_t outline = 0;
    std::vector<domain::NodeId> selection;
    std::vector<domain::NodeId> nodes;  // the rows' nodes, in row order
    std::optional<std::uint64_t> post;  // the outbox's number for this event
    std::uint64_t build = 0;            // `builds_` when the rows were built
    std::uint64_t outline_digest = 0;   // the rows' nodes, depths and disclosures
    // The stamp the rows carry.
    [[nodiscard]] std::uint64_t stamp() const {
      return std::get<protocol::Event::Layers>(event.value).view;
    }
  };
  mutable std::optional<Memo> memo_;
  mutable std::uint64_t builds_ = 0;
};

}  // namespace florn::renderer::window
