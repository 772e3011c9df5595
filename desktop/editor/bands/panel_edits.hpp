#pragma once
// `PanelEdits`: what the panels' intents change of the document, as
// `PanelController` hands it on: a control command, an edit through the history, a
// layer row's command (by the row the layer list shows) and the per-layer
// prototype intents. The composition root answers it from the command
// runner, the edit verbs, the layer rows and `DocumentEdits`.

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/scene/ids.hpp"
#include "editor/bands/prototype_intents.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {

class PanelEdits {
 public:
  // Carries out one control command; a refusal is logged and dropped.
  virtual void execute_command(protocol::Command command) = 0;
  // One edit of the document through the history: its reply (a refusal
  // among them), or none.
  [[nodiscard]] virtual std::optional<protocol::Reply> apply_edit(protocol::Edit edit) = 0;
  // A layer row's command (select, rename, show, lock, expand, reparent).
  [[nodiscard]] virtual protocol::Reply apply_layer_command(const protocol::Command& command) = 0;
  // The per-layer prototype intents over the selection
  // (`apply_layer_prototype_intent`); the open scene is checked first.
  [[nodiscard]] virtual LayerPrototypeOutcome apply_layer_prototype(const ui::Intent& intent) = 0;
  // The row of `node` in the layer list; none for a node no row shows.
  [[nodiscard]] virtual std::optional<std::uint64_t> layer_row_of(const domain::NodeId& node) const = 0;
  // The layers whose rows are collapsed.
  [[nodiscard]] virtual const std::vector<domain::NodeId>& collapsed_layers() const = 0;
  // A point editing session follows a selection a row click changed.
  virtual void settle_point_editing() = 0;

 protected:
  ~PanelEdits() = default;
};

}  // namespace florn::renderer::window
