#pragma once
// `selection_summary`: what panels and clients are told of the selection
// as the "sel" event: its name, kind word, box, rotation and count. No
// summary (the "desel" event) without an open scene or entries.

#include <optional>
#include <vector>

#include "domain/scene/scene.hpp"
#include "editor/documents/selection_entry.hpp"
#include "protocol/codec/selection_record.hpp"

namespace florn::renderer::window {

// The summary of `entries` in `scene` (the open scene): one entry gives its
// node's name, kind word, transformed box and rotation; several give
// "{n} selected", the kind word they share ("mixed" when they differ), the
// box around them and the first entry's rotation when every other lies
// within 0.001 degrees of it (else 0). None for no entries, or one whose
// node is gone.
[[nodiscard]] std::optional<protocol::Selection> selection_summary(const domain::Scene& scene,
                                                                   const std::vector<SelectionEntry>& entries);

}  // namespace florn::renderer::window
