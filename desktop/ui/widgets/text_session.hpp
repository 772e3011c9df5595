#pragma once
// `TextSession`: the editing state of one focused single-line field — text,
// caret and anchor as byte offsets, a bounded undo history, an optional
// masked (secret) mode, the last refusal and one pending clipboard request.
// It implements `TextEditing`, the interface fields are edited through.
// Offsets are always clamped to character boundaries.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/events.hpp"

namespace florn::ui {

enum class TextOutcome : std::uint8_t { Ignored = 0, Handled = 1, Commit = 2, Cancel = 3 };

struct ClipboardRequest {
  enum class Kind : std::uint8_t { None, Copy, Paste };
  Kind kind = Kind::None;
  std::string text;  // Copy only

  friend bool operator==(const ClipboardRequest&, const ClipboardRequest&) = default;
};

inline constexpr std::string_view kApiKeyTooLong = "AgentApiKeyTooLong: maximum API key is 4096 UTF-8 bytes";

class TextEditing {
 public:
  virtual ~TextEditing() = default;
  // Takes `text`, selects all of it and forgets the history.
  virtual void begin(std::string text) = 0;
  virtual void set_masked(bool masked) = 0;
  [[nodiscard]] virtual bool can_copy() const = 0;
  [[nodiscard]] virtual std::optional<std::string_view> error() const = 0;
  virtual void place_caret(std::size_t index, bool extend, bool word) = 0;
  virtual TextOutcome apply(const KeyEvent& key) = 0;
  [[nodiscard]] virtual const std::string& text() const = 0;
  // (smaller, larger) of caret and anchor.
  [[nodiscard]] virtual std::pair<std::size_t, std::size_t> selection() const = 0;
  [[nodiscard]] virtual std::size_t caret() const = 0;

 protected:
  TextEditing() = default;
  TextEditing(const TextEditing&) = default;
  TextEditing& operator=(const TextEditing&) = default;
};

struct TextUndoEntry {
  std::string removed;
  std::string inserted;
  std::size_t at = 0;
  std::size_t caret_before = 0;
  std::size_t anchor_before = 0;
  std::size_t caret_after = 0;
  std::size_t anchor_after = 0;
};

class TextSession final : public TextEditing {
 public:
  static constexpr std::size_t kUndoLimit = 128;
  static constexpr std::size_t kMaskedLimit = 4096;

  void begin(std::string text) override;
  void set_masked(bool masked) override;
  [[nodiscard]] bool can_copy() const override { return !masked_ && caret_ != anchor_; }
  [[nodiscard]] std::optional<std::string_view> error() const override { return error_; }
  void place_caret(std::size_t index, bool extend, bool word) override { place(index, extend, word); }
  TextOutcome apply(const KeyEvent& key) override;
  [[nodiscard]] const std::string& text() const override { return text_; }
  [[nodiscard]] std::pair<std::size_t, std::size_t> selection() const override {
    return {std::min(caret_, anchor_), std::max(caret_, anchor_)};
  }
  [[nodiscard]] std::size_t caret() const override { return caret_; }

  [[nodiscard]] std::size_t anchor() const { return anchor_; }
  [[nodiscard]] bool masked() const { return masked_; }
  [[nodiscard]] const std::vector<TextUndoEntry>& undo_entries() const { return undo_; }
  [[nodiscard]] const std::vector<TextUndoEntry>& redo_entries() const { return redo_; }
  // The pending request, leaving none behind.
  [[nodiscard]] ClipboardRequest take_clipboard() { return std::exchange(clipboard_, {}); }

  // Moves the caret to `index` (clamped to a boundary); `extend` keeps the
  // anchor; `word` selects the run of word characters around it.
  void place(std::size_t index, bool extend, bool word);
  // Replaces the selection by `typed` without control characters (trimmed
  // of white space with `trim`); refused whole past 4096 bytes when masked.
  TextOutcome insert(std::string_view typed, bool trim);
  // Word motion target before (`backwards`) or after the caret.
  [[nodiscard]] std::size_t word_boundary(bool backwards) const;
  [[nodiscard]] std::size_t next_boundary() const;
  [[nodiscard]] std::size_t previous_boundary() const;

 private:
  TextOutcome shortcut(const KeyEvent& key);
  // Undoes the last edit, or redoes the last undone one.
  TextOutcome step_history(bool redo);
  void move_caret(bool backward, const Modifiers& modifiers);
  TextOutcome delete_key(bool backward, const Modifiers& modifiers);

  std::string text_;
  std::vector<TextUndoEntry> undo_;
  std::vector<TextUndoEntry> redo_;
  ClipboardRequest clipboard_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  std::optional<std::string_view> error_;
  bool masked_ = false;
};

}  // namespace florn::ui
