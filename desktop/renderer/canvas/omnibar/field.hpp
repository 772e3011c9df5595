#pragma once
// `omnibar::Field`: the agent prompt's single text field — a text session
// bound to the system clipboard. Start with `apply` and `take`.

#include <memory>
#include <string>

#include "renderer/canvas/widgets/input/band_text_editing.hpp"

namespace florn::renderer::omnibar {

class Field {
 public:
  explicit Field(std::shared_ptr<const application::clipboard::Clipboard> clipboard)
      : editing_(std::move(clipboard)) {}

  // Applies one editing command, then serves the clipboard request it left
  // (a paste inserts only the clipboard's first line).
  ui::TextOutcome apply(const ui::KeyEvent& key) { return editing_.apply(key); }
  // The whole text; the field starts over empty, caret at 0, no history.
  [[nodiscard]] std::string take();

  [[nodiscard]] const ui::TextSession& session() const { return editing_.session(); }
  [[nodiscard]] ui::TextSession& session() { return editing_.session(); }

 private:
  widgets::input::BandTextEditing editing_;
};

}  // namespace florn::renderer::omnibar
