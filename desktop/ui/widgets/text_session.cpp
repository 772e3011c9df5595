/*
 * Applies key events, caret placement and inserted text to a single-line field's text. Typing,
 * deleting and cutting all end in insert, which replaces the range between caret and anchor and is
 * where undo entries are recorded; step_history moves those entries between the undo and redo
 * stacks. Clipboard work is only noted as a request, which the owner collects with take_clipboard.
 * While masked, no history is recorded and no text is offered for copying.
 */
#include "ui/widgets/text_session.hpp"

#include <algorithm>

#include "base/text/unicode.hpp"

namespace florn::ui {

namespace {

// Used for word selection only; word motion and word deletion split at white space instead.
bool is_word_char(char32_t c) { return c == U'_' || base::is_alphanumeric(c); }

// `typed` without C0 controls, DEL and C1 controls.
std::string filtered(std::string_view typed) {
  std::string kept;
  kept.reserve(typed.size());
  for (std::size_t at = 0; at < typed.size();) {
    const base::DecodedChar c = base::decode_at(typed, at);
    // Line breaks and tabs are dropped here too, which keeps the field to one line: "a", newline,
    // "b" becomes "ab".
    if (c.value >= 0x20 && !(c.value >= 0x7F && c.value <= 0x9F)) kept.append(typed.substr(at, c.length));
    at += c.length;
  }
  return kept;
}

}  // namespace

void TextSession::begin(std::string text) {
  text_ = std::move(text);
  undo_.clear();
  redo_.clear();
  clipboard_ = {};
  error_.reset();
  // Anchor at 0 and caret at the end select everything, so the first typed character replaces the
  // old text. The masked mode carries over.
  caret_ = text_.size();
  anchor_ = 0;
}

void TextSession::set_masked(bool masked) {
  masked_ = masked;
  // History entries and a pending copy hold plain text, so they must not outlive a change of mode.
  undo_.clear();
  redo_.clear();
  clipboard_ = {};
}

void TextSession::place(std::size_t index, bool extend, bool word) {
  const std::size_t at = base::floor_char_boundary(text_, index);
  if (!word) {
    caret_ = at;
    if (!extend) anchor_ = at;
    return;
  }
  // Grows outwards from the index in both directions. With no word character on either side, start
  // and end stay equal and the selection is empty. `extend` has no effect in this mode.
  std::size_t start = at;
  while (start > 0) {
    const std::size_t before = base::previous_char_start(text_, start);
    if (!is_word_char(base::decode_at(text_, before).value)) break;
    start = before;
  }
  std::size_t end = at;
  while (end < text_.size()) {
    const base::DecodedChar c = base::decode_at(text_, end);
    if (!is_word_char(c.value)) break;
    end += c.length;
  }
  anchor_ = start;
  caret_ = end;
}

TextOutcome TextSession::insert(std::string_view typed, bool trim) {
  // A refusal stays readable until the next insert or begin; moving the caret does not clear it.
  error_.reset();
  const std::size_t start = std::min(caret_, anchor_);
  const std::size_t end = std::max(caret_, anchor_);
  std::string kept = filtered(typed);
  if (trim) kept = std::string(base::trim_white_space(kept));
  std::string candidate = text_.substr(0, start) + kept + text_.substr(end);
  // The limit applies to the resulting bytes, so replacing a selection can still fit in a full
  // field. On refusal text, caret and selection are left as they were.
  if (masked_ && candidate.size() > kMaskedLimit) {
    error_ = kApiKeyTooLong;
    return TextOutcome::Ignored;
  }
  // Typing "a" over a selected "a" changes nothing, so it adds no undo step and the selection
  // stays.
  if (candidate == text_) return TextOutcome::Ignored;
  const std::size_t after = start + kept.size();
  if (!masked_) {
    if (undo_.size() >= kUndoLimit) undo_.erase(undo_.begin());
    undo_.push_back(TextUndoEntry{text_.substr(start, end - start), kept, start, caret_, anchor_, after, after});
  }
  // Redo entries hold offsets into a text that this edit has just replaced.
  redo_.clear();
  text_ = std::move(candidate);
  caret_ = after;
  anchor_ = after;
  return TextOutcome::Handled;
}

std::size_t TextSession::previous_boundary() const { return base::previous_char_start(text_, caret_); }

std::size_t TextSession::next_boundary() const {
  if (caret_ >= text_.size()) return text_.size();
  return caret_ + base::decode_at(text_, caret_).length;
}

// The directions are not mirror images: backwards stops at the start of a word, forwards just
// after the first white space met. In "foo bar", going back from 7 gives 4 and then 0, and going
// forward from 0 gives 4.
std::size_t TextSession::word_boundary(bool backwards) const {
  if (backwards) {
    std::size_t at = caret_;
    // Skip the white space right before the caret, so repeated motions step
    // from word start to word start.
    while (at > 0) {
      const std::size_t before = base::previous_char_start(text_, at);
      if (!base::is_white_space(base::decode_at(text_, before).value)) break;
      at = before;
    }
    while (at > 0) {
      const std::size_t before = base::previous_char_start(text_, at);
      if (base::is_white_space(base::decode_at(text_, before).value)) return at;
      at = before;
    }
    return 0;
  }
  for (std::size_t at = caret_; at < text_.size();) {
    const base::DecodedChar c = base::decode_at(text_, at);
    at += c.length;
    if (base::is_white_space(c.value)) return at;
  }
  return text_.size();
}

TextOutcome TextSession::shortcut(const KeyEvent& key) {
  // Anything but a single byte matches no shortcut; it is still reported as handled, so it is not
  // typed.
  if (key.text.size() != 1) return TextOutcome::Handled;
  char letter = key.text[0];
  // Shift may deliver a capital letter, and redo is Shift with "z".
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  const bool has_selection = caret_ != anchor_;
  switch (letter) {
    case 'a':
      anchor_ = 0;
      caret_ = text_.size();
      return TextOutcome::Handled;
    case 'c':
    case 'x': {
      if (masked_ || !has_selection) return TextOutcome::Handled;
      const auto [start, end] = selection();
      // Must come before the deletion below, which collapses the selection.
      clipboard_ = ClipboardRequest{ClipboardRequest::Kind::Copy, text_.substr(start, end - start)};
      if (letter == 'c') return TextOutcome::Handled;
      return insert("", false);
    }
    case 'v':
      // The session does not read the clipboard itself; the text stays unchanged until the pasted
      // text is inserted.
      clipboard_ = ClipboardRequest{ClipboardRequest::Kind::Paste, {}};
      return TextOutcome::Handled;
    case 'z': {
      if (masked_) return TextOutcome::Ignored;
      return step_history(key.modifiers.shift);
    }
    default:
      return TextOutcome::Handled;
  }
}

// Entries are replayed strictly last in, first out, so each `at` matches the text it was recorded
// against. If "b" in "abc" became "X", undo replaces one byte at 1 with "b". An entry only changes
// stacks, so redoing cannot take the undo stack past its limit.
TextOutcome TextSession::step_history(bool redo) {
  std::vector<TextUndoEntry>& from = redo ? redo_ : undo_;
  std::vector<TextUndoEntry>& to = redo ? undo_ : redo_;
  if (from.empty()) return TextOutcome::Ignored;
  TextUndoEntry entry = std::move(from.back());
  from.pop_back();
  if (redo) {
    text_.replace(entry.at, entry.removed.size(), entry.inserted);
    caret_ = entry.caret_after;
    anchor_ = entry.anchor_after;
  } else {
    text_.replace(entry.at, entry.inserted.size(), entry.removed);
    caret_ = entry.caret_before;
    anchor_ = entry.anchor_before;
  }
  to.push_back(std::move(entry));
  return TextOutcome::Handled;
}

void TextSession::move_caret(bool backward, const Modifiers& modifiers) {
  std::size_t target = 0;
  if (modifiers.command) {
    target = backward ? 0 : text_.size();
  } else if (caret_ == anchor_ || modifiers.shift) {
    if (modifiers.option) {
      target = word_boundary(backward);
    } else {
      target = backward ? previous_boundary() : next_boundary();
    }
  } else {
    // Without Shift, an arrow key first collapses a selection to the edge on its side and moves no
    // further.
    const auto [start, end] = selection();
    target = backward ? start : end;
  }
  caret_ = base::floor_char_boundary(text_, target);
  if (!modifiers.shift) anchor_ = caret_;
}

// With no selection, the anchor is moved over what is to be deleted and insert removes it as a
// selection. The undo entry records that moved anchor, so undoing a Backspace brings the character
// back selected.
TextOutcome TextSession::delete_key(bool backward, const Modifiers& modifiers) {
  if (caret_ == anchor_) {
    if (modifiers.option) {
      anchor_ = word_boundary(backward);
    } else {
      anchor_ = backward ? previous_boundary() : next_boundary();
    }
    // The caret is already at the end of the text in that direction.
    if (anchor_ == caret_) return TextOutcome::Ignored;
  }
  return insert("", false);
}

TextOutcome TextSession::apply(const KeyEvent& key) {
  // Checked first, or the shortcut's letter would be typed into the field.
  if (key.key == KeyName::Typed && (key.modifiers.command || key.modifiers.control)) return shortcut(key);
  switch (key.key) {
    case KeyName::Tab:
    case KeyName::ArrowUp:
    case KeyName::ArrowDown:
      // Left unhandled so that the owner of the field can act on them.
      return TextOutcome::Ignored;
    case KeyName::Escape:
      return TextOutcome::Cancel;
    case KeyName::Enter:
      return TextOutcome::Commit;
    case KeyName::Space:
      return insert(" ", false);
    case KeyName::Typed:
      return insert(key.text, false);
    case KeyName::SelectAll:
      anchor_ = 0;
      caret_ = text_.size();
      return TextOutcome::Handled;
    case KeyName::ArrowLeft:
    case KeyName::ArrowRight:
      move_caret(key.key == KeyName::ArrowLeft, key.modifiers);
      return TextOutcome::Handled;
    case KeyName::Backspace:
    case KeyName::Delete:
      return delete_key(key.key == KeyName::Backspace, key.modifiers);
  }
  // Reaching this is undefined behaviour, so a new KeyName needs its own case above.
  std::unreachable();
}

}  // namespace florn::ui
