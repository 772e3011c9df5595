#pragma once
// The inspector's prototype intents that act on every selected layer: an
// interaction's action, transition kind or direction, "Back" and a new
// interaction; a frame's scroll axis and scroll behaviour; a layer's scroll
// position. Each runs over the selection in order and lands as one undo
// step, or is refused as a whole with one text.

#include <optional>
#include <string>
#include <vector>

#include "protocol/codec/reply.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {

class DocumentEdits;
class DocumentSession;
class ProtocolEdits;

struct LayerPrototypeOutcome {
  bool handled = false;                // the intent was one of these
  std::optional<std::string> refusal;  // why nothing was applied
};

// Reads the open scene and the selection of `session`; scene commands go
// through `document`, scroll edits through `edits`. The open scene is
// expected to exist (the caller checks it first).
[[nodiscard]] LayerPrototypeOutcome apply_layer_prototype_intent(const DocumentSession& session, DocumentEdits& document,
                                                                 ProtocolEdits& edits, const ui::Intent& intent);

// The refusal an edit's reply carries, if any.
[[nodiscard]] std::optional<std::string> refusal_of(const std::optional<protocol::Reply>& reply);

// Puts `model` first in `recents`, removing its earlier entries, and keeps
// at most the eight newest.
void remember_device_model(std::vector<std::string>& recents, const std::string& model);

}  // namespace florn::renderer::window
