/*
 * Carries out the copy or paste a text session asks for after a key.
 */
#include "renderer/canvas/widgets/input/band_text_editing.hpp"

namespace florn::renderer::widgets::input {

ui::TextOutcome serve_clipboard(ui::TextSession& session, const application::clipboard::Clipboard* clipboard,
                                ui::TextOutcome outcome) {
  // Taking the request also clears it, so it is served once.
  ui::ClipboardRequest request = session.take_clipboard();
  switch (request.kind) {
    case ui::ClipboardRequest::Kind::None:
      return outcome;
    case ui::ClipboardRequest::Kind::Copy:
      // A failed write is dropped; the key's outcome stands.
      if (clipboard != nullptr) static_cast<void>(clipboard->write_text(request.text));
      return outcome;
    case ui::ClipboardRequest::Kind::Paste: {
      const std::optional<std::string> text = clipboard == nullptr ? std::nullopt : clipboard->read_text();
      if (!text) return outcome;
      // Without a line break the search gives `npos`, and `substr` keeps everything.
      const std::string_view line = std::string_view(*text).substr(0, text->find_first_of("\r\n"));
      if (line.empty()) return ui::TextOutcome::Ignored;
      return session.insert(line, session.masked());
    }
  }
  std::unreachable();
}

ui::TextOutcome BandTextEditing::apply(const ui::KeyEvent& key) {
  // The argument `session_.apply(key)` runs before the function body, so its request is already
  // waiting there.
  return serve_clipboard(session_, clipboard_.get(), session_.apply(key));
}

}  // namespace florn::renderer::widgets::input
