#pragma once
// `ProtocolEdits`: one edit of the document through the history, as the panels,
// menus and tools make it; the edit verbs (edit_verbs.hpp) carry it out.

#include <cstdint>
#include <optional>

#include "domain/paint/paint.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::renderer::window {

// The stroke of what the line and pen tools draw: opaque black.
[[nodiscard]] domain::Rgba line_stroke_colour();

// One edit of the document through the history, as the panels and menus
// make it: its reply (a refusal among them), or none.
class ProtocolEdits {
 public:
  [[nodiscard]] virtual std::optional<protocol::Reply> apply_edit(protocol::Edit edit) = 0;
  // Moves the selected layers among their siblings (direction 0 bring
  // forward, 1 send backward, 2 bring to front, 3 send to back) as one undo
  // step; nothing while a gesture or playback runs or no scene is open.
  virtual void reorder_selection(std::uint8_t direction) = 0;

 protected:
  ~ProtocolEdits() = default;
};

}  // namespace florn::renderer::window
