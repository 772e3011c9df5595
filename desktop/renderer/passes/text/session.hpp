#pragma once
// Session: a text node edited in place on the canvas — an editable copy of
// its text laid out exactly as the canvas draws it, with a caret, an
// anchored selection and the input method's marked text. Edits come back as
// byte-range replacements (`TextEdit`) and per-span texts. Coordinates are
// those of the request (canvas pixels at the editing scale, origin at the
// text's top left). Main thread only.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "renderer/passes/text/shaper.hpp"
#include "text/layout/cursor.hpp"

namespace florn::renderer::text {

using Cursor = florn::text::Cursor;

enum class CaretMotion { Left, Right, Up, Down, WordLeft, WordRight, LineStart, LineEnd, TextStart, TextEnd };

struct TextEdit {
  std::string text;        // inserted; empty for a deletion
  std::size_t start = 0;   // replaced byte range of the whole text before the edit
  std::size_t end = 0;

  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

struct SessionRect {
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;

  friend bool operator==(const SessionRect&, const SessionRect&) = default;
};

struct SessionPicture {
  std::vector<SessionRect> selection;
  std::vector<SessionRect> marked;
  std::span<const ShapedGlyph> glyphs;  // borrowed from the session
  std::optional<SessionRect> caret;
};

// The input method's selected range inside its marked text, in bytes.
struct MarkedRange {
  std::size_t start = 0;
  std::size_t end = 0;
};

class Session {
 public:
  enum class State { New, Active, Ended };

  // State new, caret at the start, nothing selected or marked.
  Session(Shaper& shaper, ShapeRequest request);

  void activate();
  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] const Cursor& caret() const { return caret_; }

  void navigate(Shaper& shaper, CaretMotion motion, bool extend);
  void select_all(Shaper& shaper);
  void place_caret(Shaper& shaper, bool extend, float x, float y);
  // Replaces the selection (or the range a composition replaced) by `text`;
  // none when nothing changes or the session is not active.
  std::optional<TextEdit> commit_text(Shaper& shaper, std::string_view text);
  // Deletes the selection, or the cluster or word before or after the caret.
  std::optional<TextEdit> delete_text(Shaper& shaper, bool forward, bool by_word);
  // Shows marked text in place of the selection; its selected range is
  // clamped to the marked text and to character boundaries.
  void set_marked(Shaper& shaper, std::string_view text, std::optional<MarkedRange> selected);
  // Puts the text back as it was before composing.
  void cancel_marked();
  void end();

  // A non-empty selection, in text order.
  [[nodiscard]] std::optional<std::pair<Cursor, Cursor>> selection() const;
  // One string per request run.
  [[nodiscard]] std::vector<std::string> span_texts() const;
  [[nodiscard]] SessionPicture picture() const;

 private:
  struct Snapshot {
    florn::text::TextBuffer buffer;
    Cursor caret;
    std::optional<Cursor> anchor;
    ShapedText picture;
  };
  struct Marked {
    std::optional<MarkedRange> selected;
    std::string text;
    Snapshot snapshot;
    Cursor start;
    Cursor end;
  };

  bool restore_marked();
  void relayout(Shaper& shaper);
  // One character cluster or word on from `from` in text order, into the
  // next or previous paragraph at either end.
  [[nodiscard]] Cursor stepped(const Cursor& from, bool forward, bool by_word) const;
  // Whether the paragraph runs right to left (its first letter with a
  // direction is a right-to-left one), so that the left arrow steps forward.
  [[nodiscard]] bool right_to_left(std::size_t paragraph) const;
  // The selection's end shown to the left (or right) of the other.
  [[nodiscard]] Cursor selection_end(const std::pair<Cursor, Cursor>& range, bool left) const;
  [[nodiscard]] std::size_t offset_of(const Cursor& cursor) const;
  void erase(const Cursor& start, const Cursor& end);
  Cursor insert(const Cursor& at, std::string_view text);
  [[nodiscard]] std::vector<std::size_t> lines_holding(const Cursor& cursor) const;
  void add_highlights(const Cursor& start, const Cursor& end, std::vector<SessionRect>& out) const;
  [[nodiscard]] float line_right(std::size_t line) const;

  ShapeRequest request_;
  florn::text::TextBuffer buffer_;
  Cursor caret_;
  std::optional<Cursor> anchor_;
  ShapedText picture_;
  std::optional<float> preferred_x_;
  float paragraph_spacing_ = 0.0F;
  State state_ = State::New;
  std::optional<Marked> marked_;
};

}  // namespace florn::renderer::text
