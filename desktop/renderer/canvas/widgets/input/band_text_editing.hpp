#pragma once
// `BandTextEditing`: a toolkit `TextSession` joined to the clipboard port, the
// editing state of every in-canvas text field. After each command it serves
// the clipboard request the session left: a copy or cut writes the text, a
// paste inserts the clipboard's first line.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "application/clipboard/clipboard.hpp"
#include "ui/widgets/text_session.hpp"

namespace florn::renderer::widgets::input {

class BandTextEditing final : public ui::TextEditing {
 public:
  using Clipboard = application::clipboard::Clipboard;

  // A null clipboard reads nothing and stores nothing.
  explicit BandTextEditing(std::shared_ptr<const Clipboard> clipboard) : clipboard_(std::move(clipboard)) {}
  BandTextEditing(const BandTextEditing&) = default;
  BandTextEditing& operator=(const BandTextEditing&) = default;

  void begin(std::string text) override { session_.begin(std::move(text)); }
  void set_masked(bool masked) override { session_.set_masked(masked); }
  [[nodiscard]] bool can_copy() const override { return session_.can_copy(); }
  [[nodiscard]] std::optional<std::string_view> error() const override { return session_.error(); }
  void place_caret(std::size_t index, bool extend, bool word) override { session_.place(index, extend, word); }
  // The session's outcome, or the paste's when a paste inserted text.
  ui::TextOutcome apply(const ui::KeyEvent& key) override;
  [[nodiscard]] const std::string& text() const override { return session_.text(); }
  [[nodiscard]] std::pair<std::size_t, std::size_t> selection() const override { return session_.selection(); }
  [[nodiscard]] std::size_t caret() const override { return session_.caret(); }

  [[nodiscard]] const ui::TextSession& session() const { return session_; }
  [[nodiscard]] ui::TextSession& session() { return session_; }
  [[nodiscard]] const std::shared_ptr<const Clipboard>& clipboard() const { return clipboard_; }
  // The text and its history stay.
  void set_clipboard(std::shared_ptr<const Clipboard> clipboard) { clipboard_ = std::move(clipboard); }

 private:
  ui::TextSession session_;
  std::shared_ptr<const Clipboard> clipboard_;
};

// Serves the session's pending clipboard request through `clipboard`,
// leaving none: `outcome` stands unless a paste inserts a first line.
ui::TextOutcome serve_clipboard(ui::TextSession& session, const application::clipboard::Clipboard* clipboard,
                                ui::TextOutcome outcome);

}  // namespace florn::renderer::widgets::input
