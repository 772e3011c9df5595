/*
 * Keeps an editable paragraph buffer and the glyph picture made from it in step while text is
 * typed, deleted, composed or navigated. Edits and motions first undo a running composition, so
 * they act on the real text; edits then change the paragraphs and lay them out again. Cursors are
 * a paragraph number, a byte index and an affinity that picks a side at a line wrap. Lines in
 * `buffer_` ignore paragraph spacing, so drawing and pointer code add the paragraph number times
 * the spacing.
 */
#include "renderer/passes/text/session.hpp"

#include <algorithm>
#include <cmath>

namespace florn::renderer::text {
namespace {

namespace engine = florn::text;
using engine::Affinity;

// Affinity is left out on purpose: the two sides of a line wrap are the same byte, so nothing lies
// between them to select.
bool same_place(const Cursor& a, const Cursor& b) { return a.line == b.line && a.index == b.index; }

// Spans clipped to [from, to) and moved to start at 0.
std::vector<engine::AttrSpan> cut_spans(const std::vector<engine::AttrSpan>& spans, std::size_t from, std::size_t to) {
  std::vector<engine::AttrSpan> out;
  for (const auto& span : spans) {
    const std::size_t lo = std::max(span.start, from);
    const std::size_t hi = std::min(span.end, to);
    // Span [2, 6) cut to [4, 10) has `lo` 4 and `hi` 6 and becomes [0, 2). A span outside the
    // range has `lo` >= `hi` and is dropped.
    if (lo < hi) out.push_back(engine::AttrSpan{lo - from, hi - from, span.attrs});
  }
  return out;
}

void append_spans(std::vector<engine::AttrSpan>& to, const std::vector<engine::AttrSpan>& spans, std::size_t shift) {
  for (auto span : spans) {
    span.start += shift;
    span.end += shift;
    to.push_back(std::move(span));
  }
}

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character. The end of
// the text counts as a boundary too.
bool char_boundary(std::string_view text, std::size_t i) {
  return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

// An offset of outside input clamped into the text and back to the start of
// the character it falls in.
std::size_t clamp_to_char(std::string_view text, std::size_t i) {
  // In the three bytes of "aé", offset 2 falls inside the second character and goes back to 1,
  // while offset 9 becomes 3.
  i = std::min(i, text.size());
  while (i > 0 && !char_boundary(text, i)) --i;
  return i;
}

}  // namespace

// `request_` is declared before `paragraph_spacing_` and so is set first; the spacing must be read
// from the member because the parameter has been moved from by then.
Session::Session(Shaper& shaper, ShapeRequest request)
    : request_(std::move(request)), paragraph_spacing_(request_.paragraph_spacing) {
  buffer_ = shaper.layout_buffer(request_);
  picture_ = shaper.shape(request_);
}

void Session::activate() {
  // Only a new session can become active, so an ended one stays ended.
  if (state_ == State::New) state_ = State::Active;
}

// ===== Buffer edits =======================================================

std::size_t Session::offset_of(const Cursor& cursor) const {
  // Line endings count as bytes of the whole text: in "ab\ncd" the cursor at paragraph 1, index 1
  // is offset 2 + 1 + 1 = 4.
  std::size_t offset = 0;
  for (std::size_t p = 0; p < cursor.line && p < buffer_.paragraphs.size(); ++p) {
    offset += buffer_.paragraphs[p].text.size() + engine::line_ending_text(buffer_.paragraphs[p].ending).size();
  }
  return offset + cursor.index;
}

// Joins what precedes `start` to what follows `end`; `start` must not come after `end`. Erasing
// from (0, 1) to (1, 2) in "abc" and "def" leaves "af". Both ends may lie in one paragraph, so
// `first` and `last` can be the same object, and the new text and spans are built completely
// before either is overwritten.
void Session::erase(const Cursor& start, const Cursor& end) {
  auto& paragraphs = buffer_.paragraphs;
  engine::Paragraph& first = paragraphs[start.line];
  const engine::Paragraph& last = paragraphs[end.line];
  std::vector<engine::AttrSpan> spans = cut_spans(first.spans, 0, start.index);
  append_spans(spans, cut_spans(last.spans, end.index, last.text.size()), start.index);
  std::string text = first.text.substr(0, start.index) + last.text.substr(end.index);
  // The break between the joined paragraphs is gone, so the result ends the way the last one did.
  first.ending = last.ending;
  first.text = std::move(text);
  first.spans = std::move(spans);
  // Removes the paragraphs after `start.line` up to and including `end.line`; the range is empty
  // when both are the same.
  paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(start.line) + 1,
                   paragraphs.begin() + static_cast<std::ptrdiff_t>(end.line) + 1);
}

// Returns the cursor just after the inserted text. Inserting "x\ny" between "ab" and "cd" gives
// the paragraphs "abx" and "ycd" and a cursor at index 1 of the second. At index 0 there is no
// character before the caret, so the style at index 0 is used.
Cursor Session::insert(const Cursor& at, std::string_view text) {
  auto& paragraphs = buffer_.paragraphs;
  engine::Paragraph& p = paragraphs[at.line];
  // Typed text takes the style of the character before the caret.
  const engine::Attrs attrs = p.attrs_at(at.index > 0 ? at.index - 1 : at.index);
  const auto parts = engine::split_paragraphs(text);
  // The tail, its spans and the paragraph's ending are saved before the paragraph is cut at the
  // caret; they go back behind the last inserted part.
  const std::string tail = p.text.substr(at.index);
  const auto tail_spans = cut_spans(p.spans, at.index, p.text.size());
  const engine::LineEnding original_ending = p.ending;
  auto with_span = [&](std::vector<engine::AttrSpan>& spans, std::size_t from, std::size_t length) {
    if (length > 0) spans.push_back(engine::AttrSpan{from, from + length, attrs});
  };
  p.text = p.text.substr(0, at.index) + std::string(parts[0].first);
  p.spans = cut_spans(p.spans, 0, at.index);
  with_span(p.spans, at.index, parts[0].first.size());
  if (parts.size() == 1) {
    const std::size_t end = p.text.size();
    append_spans(p.spans, tail_spans, end);
    p.text += tail;
    return Cursor{at.line, end, Affinity::After};
  }
  p.ending = parts[0].second;
  const engine::Paragraph model = p;
  std::vector<engine::Paragraph> added;
  for (std::size_t k = 1; k < parts.size(); ++k) {
    engine::Paragraph next;
    next.defaults = model.defaults;
    next.align = model.align;
    next.text = std::string(parts[k].first);
    with_span(next.spans, 0, next.text.size());
    next.ending = parts[k].second;
    added.push_back(std::move(next));
  }
  engine::Paragraph& last = added.back();
  const std::size_t end = last.text.size();
  append_spans(last.spans, tail_spans, end);
  last.text += tail;
  last.ending = original_ending;
  // May move the vector's storage, so `p` must not be used from here on.
  paragraphs.insert(paragraphs.begin() + static_cast<std::ptrdiff_t>(at.line) + 1, added.begin(), added.end());
  return Cursor{at.line + parts.size() - 1, end, Affinity::After};
}

// Every change to the paragraphs has to end here, or the lines and glyphs would still describe the
// old text. The layout comes before the glyphs are collected from it, and the remembered x is
// dropped because it belonged to the old lines.
void Session::relayout(Shaper& shaper) {
  if (!buffer_.paragraphs.empty()) {
    for (auto& p : buffer_.paragraphs) p.align = buffer_.paragraphs.front().align;
  }
  buffer_.layout(shaper.font_system());
  picture_ = shaper.collect_glyphs(buffer_, request_);
  shaper.font_system().age_word_cache();
  preferred_x_.reset();
}

// Takes text, caret, selection and glyphs back together, so no new layout is needed. The snapshot
// is moved out, which is why `marked_` is cleared at once.
bool Session::restore_marked() {
  if (!marked_) return false;
  Snapshot& snapshot = marked_->snapshot;
  buffer_ = std::move(snapshot.buffer);
  caret_ = snapshot.caret;
  anchor_ = snapshot.anchor;
  picture_ = std::move(snapshot.picture);
  marked_.reset();
  return true;
}

// ===== Motions ============================================================

Cursor Session::stepped(const Cursor& from, bool forward, bool by_word) const {
  const auto& paragraphs = buffer_.paragraphs;
  const std::string& text = paragraphs[from.line].text;
  Cursor to = from;
  to.affinity = Affinity::After;
  if (!forward) {
    if (from.index > 0) {
      to.index = by_word ? engine::previous_word_start(text, from.index) : engine::previous_grapheme(text, from.index);
    } else if (from.line > 0) {
      // Crossing a paragraph break is one step of its own, even by word. Deleting backwards from
      // index 0 therefore removes just the break and joins the two paragraphs. At either end of
      // the whole text the position stays as it is.
      to = Cursor{from.line - 1, paragraphs[from.line - 1].text.size(), Affinity::After};
    }
    return to;
  }
  if (from.index < text.size()) {
    to.index = by_word ? engine::next_word_end(text, from.index) : engine::next_grapheme(text, from.index);
  } else if (from.line + 1 < paragraphs.size()) {
    to = Cursor{from.line + 1, 0, Affinity::After};
  }
  return to;
}

bool Session::right_to_left(std::size_t paragraph) const {
  // Every glyph of a right-to-left paragraph sits at an odd embedding level
  // or above it; a left-to-right one has glyphs at level 0.
  std::optional<std::uint8_t> lowest;
  for (const auto& line : buffer_.lines()) {
    if (line.paragraph != paragraph) continue;
    for (const auto& glyph : line.glyphs) lowest = std::min(lowest.value_or(glyph.level), glyph.level);
  }
  // A paragraph without glyphs has no level and counts as left to right.
  return lowest && *lowest % 2 == 1;
}

Cursor Session::selection_end(const std::pair<Cursor, Cursor>& range, bool left) const {
  // In text order the start is the left end, unless both ends lie on one
  // visual line and the start is drawn to the right of the end.
  const auto& [start, end] = range;
  bool swapped = false;
  const auto line = engine::line_of(buffer_, start);
  if (line && line == engine::line_of(buffer_, end)) {
    const auto& shown = buffer_.lines()[*line];
    swapped = engine::cursor_x(shown, start) > engine::cursor_x(shown, end);
  }
  // Without a swap the left end is `start`; with one, `left` is true and `swapped` is true, so the
  // left end is `end`.
  return left != swapped ? start : end;
}

void Session::navigate(Shaper& /*shaper*/, CaretMotion motion, bool extend) {
  if (state_ != State::Active) return;
  restore_marked();
  if (extend) {
    // An existing anchor stays, so repeated extending motions grow or shrink one selection around
    // the same fixed end.
    if (!anchor_) anchor_ = caret_;
  } else {
    const auto range = selection();
    // A plain left or right arrow only collapses the selection to that side. Other motions drop it
    // and move on from the caret.
    if (range && (motion == CaretMotion::Left || motion == CaretMotion::Right)) {
      caret_ = selection_end(*range, motion == CaretMotion::Left);
      anchor_.reset();
      preferred_x_.reset();
      return;
    }
    anchor_.reset();
  }
  const auto& lines = buffer_.lines();
  switch (motion) {
    case CaretMotion::Left:
    case CaretMotion::Right:
    case CaretMotion::WordLeft:
    case CaretMotion::WordRight: {
      // Towards the arrow: against the text's order in a right-to-left
      // paragraph.
      const bool rightwards = motion == CaretMotion::Right || motion == CaretMotion::WordRight;
      const bool by_word = motion == CaretMotion::WordLeft || motion == CaretMotion::WordRight;
      // A right arrow in a right-to-left paragraph gives true != true, so it steps backwards in
      // the text.
      caret_ = stepped(caret_, rightwards != right_to_left(caret_.line), by_word);
      preferred_x_.reset();
      return;
    }
    case CaretMotion::TextStart:
      caret_ = Cursor{0, 0, Affinity::After};
      preferred_x_.reset();
      return;
    case CaretMotion::TextEnd:
      caret_ = Cursor{buffer_.paragraphs.size() - 1, buffer_.paragraphs.back().text.size(), Affinity::Before};
      preferred_x_.reset();
      return;
    case CaretMotion::Up:
    case CaretMotion::Down: {
      const auto k = engine::line_of(buffer_, caret_);
      if (!k) return;
      // The x of the first vertical motion is kept for the following ones, so passing through a
      // short line does not lose the column. Horizontal motions, clicks and edits reset it.
      const float x = preferred_x_ ? *preferred_x_ : engine::cursor_x(lines[*k], caret_);
      preferred_x_ = x;
      const bool up = motion == CaretMotion::Up;
      if (up ? *k == 0 : *k + 1 >= lines.size()) return;
      const auto& target = lines[up ? *k - 1 : *k + 1];
      // Aims at the middle of the neighbouring line in the buffer's own coordinates, so no
      // paragraph spacing is added.
      if (auto hit = engine::hit(buffer_, x, target.top + target.height / 2.0F)) caret_ = *hit;
      return;
    }
    case CaretMotion::LineStart:
    case CaretMotion::LineEnd: {
      preferred_x_.reset();
      const auto k = engine::line_of(buffer_, caret_);
      if (!k || lines[*k].glyphs.empty()) return;
      // The line's left or right end: the outer edge of its first or last
      // glyph, which is the cluster's end for a right-to-left glyph.
      const std::size_t paragraph = lines[*k].paragraph;
      if (motion == CaretMotion::LineStart) {
        const auto& first = lines[*k].glyphs.front();
        caret_ = Cursor{paragraph, first.rtl ? first.end : first.start, Affinity::After};
      } else {
        const auto& last = lines[*k].glyphs.back();
        // Where a line wraps, its end and the next line's start can be the same byte. Affinity
        // before keeps the caret on this line, whereas the line start uses after.
        caret_ = Cursor{paragraph, last.rtl ? last.start : last.end, Affinity::Before};
      }
      return;
    }
  }
}

// The first motion clears the anchor and goes to the start; the second finds no anchor, sets it
// there and moves the caret to the end.
void Session::select_all(Shaper& shaper) {
  navigate(shaper, CaretMotion::TextStart, false);
  navigate(shaper, CaretMotion::TextEnd, true);
}

void Session::place_caret(Shaper& /*shaper*/, bool extend, float x, float y) {
  if (state_ != State::Active) return;
  restore_marked();
  const auto& lines = buffer_.lines();
  std::optional<std::size_t> best;
  float best_distance = 0.0F;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // With a spacing of 10, a line of paragraph 2 with buffer top 40 is drawn at 60, so the
    // pointer is compared with 60.
    const float top = lines[k].top + static_cast<float>(lines[k].paragraph) * paragraph_spacing_;
    // Zero inside the line, otherwise the gap above or below it. On a tie the strict comparison
    // keeps the earlier line.
    const float distance = std::fmax(0.0F, top - y) + std::fmax(0.0F, y - (top + lines[k].height));
    if (!best || distance < best_distance) {
      best = k;
      best_distance = distance;
    }
  }
  if (!best) return;
  const float offset = static_cast<float>(lines[*best].paragraph) * paragraph_spacing_;
  // Hit-test inside the chosen line, whatever gap the spacing left.
  const float engine_y = std::clamp(y - offset, lines[*best].top, lines[*best].top + lines[*best].height * 0.999F);
  const auto hit = engine::hit(buffer_, x, engine_y);
  if (!hit) return;
  if (extend) {
    // Must run before `caret_` is overwritten, since the old caret becomes the fixed end.
    if (!anchor_) anchor_ = caret_;
  } else {
    anchor_.reset();
  }
  caret_ = *hit;
  preferred_x_.reset();
}

// ===== Edits ==============================================================

std::optional<TextEdit> Session::commit_text(Shaper& shaper, std::string_view text) {
  if (state_ != State::Active) return std::nullopt;
  restore_marked();
  const auto range = selection();
  const Cursor start = range ? range->first : caret_;
  const Cursor end = range ? range->second : caret_;
  // Both offsets are taken before the erase, because the returned edit describes a range of the
  // old text. Replacing bytes 1 to 3 of "hello" by "X" returns {"X", 1, 3} and leaves "hXlo".
  const std::size_t start_offset = offset_of(start);
  const std::size_t end_offset = offset_of(end);
  // Nothing to insert and nothing to remove: no edit is reported, though a composition has already
  // been undone above.
  if (text.empty() && start_offset == end_offset) {
    anchor_.reset();
    return std::nullopt;
  }
  if (range) erase(start, end);
  // `start` is still valid after the erase, which leaves everything before it in place.
  caret_ = insert(start, text);
  anchor_.reset();
  relayout(shaper);
  return TextEdit{std::string(text), start_offset, end_offset};
}

// Without a selection, selects one step from the caret and commits an empty text over it. At the
// end of the text the step goes nowhere, the selection is empty and no edit comes back.
std::optional<TextEdit> Session::delete_text(Shaper& shaper, bool forward, bool by_word) {
  if (state_ != State::Active) return std::nullopt;
  restore_marked();
  if (!selection()) {
    anchor_ = caret_;
    caret_ = stepped(caret_, forward, by_word);
  }
  return commit_text(shaper, "");
}

void Session::set_marked(Shaper& shaper, std::string_view text, std::optional<MarkedRange> selected) {
  if (state_ != State::Active) return;
  if (text.empty()) {
    cancel_marked();
    return;
  }
  std::optional<Snapshot> kept;
  // Copied before `restore_marked` moves the snapshot away. Each update of a composition thus
  // keeps the state from before its first one, and cancelling goes all the way back.
  if (marked_) kept = marked_->snapshot;
  restore_marked();
  if (!kept) kept = Snapshot{buffer_, caret_, anchor_, picture_};
  const auto range = selection();
  const Cursor start = range ? range->first : caret_;
  if (range) erase(range->first, range->second);
  const Cursor after = insert(start, text);
  caret_ = after;
  anchor_.reset();
  if (selected) {
    // Offsets inside the marked text, walked through its own line breaks.
    auto place = [&](std::size_t offset) {
      offset = clamp_to_char(text, offset);
      Cursor c = start;
      std::size_t consumed = 0;
      for (const auto& [part, ending] : engine::split_paragraphs(text)) {
        const std::size_t part_start = consumed;
        const std::size_t part_end = consumed + part.size();
        if (offset <= part_end) {
          // Only the first part begins at the insertion point; later parts begin their own
          // paragraph. With "ab\ncd" inserted at index 3, offset 1 lands at index 4, and offset 4
          // at index 4 - 3 = 1 of the next paragraph.
          c.index = (c.line == start.line ? start.index : 0) + (offset - part_start);
          return c;
        }
        consumed = part_end + engine::line_ending_text(ending).size();
        // An offset inside a line ending of several bytes goes to the end of the part before it.
        if (offset < consumed) {
          c.index = (c.line == start.line ? start.index : 0) + part.size();
          return c;
        }
        ++c.line;
      }
      return after;
    };
    MarkedRange r = *selected;
    r.start = clamp_to_char(text, r.start);
    r.end = clamp_to_char(text, r.end);
    // A range given backwards is turned round, so the anchor is at its start and the caret at its
    // end.
    if (r.end < r.start) std::swap(r.start, r.end);
    selected = r;
    anchor_ = place(r.start);
    caret_ = place(r.end);
  }
  marked_ = Marked{selected, std::string(text), std::move(*kept), start, after};
  relayout(shaper);
}

void Session::cancel_marked() { restore_marked(); }

void Session::end() {
  // A running composition is dropped, not committed; the text goes back to what it was before
  // composing.
  restore_marked();
  state_ = State::Ended;
  anchor_.reset();
}

// ===== Queries ============================================================

std::optional<std::pair<Cursor, Cursor>> Session::selection() const {
  // An anchor on the caret's own position counts as no selection, so callers can rely on a
  // returned range not being empty.
  if (!anchor_ || same_place(*anchor_, caret_)) return std::nullopt;
  if (engine::before(*anchor_, caret_)) return std::pair{*anchor_, caret_};
  return std::pair{caret_, *anchor_};
}

std::vector<std::string> Session::span_texts() const {
  std::vector<std::string> out(request_.runs.size());
  for (const auto& p : buffer_.paragraphs) {
    // `metadata` is used as the index of the request run. An empty paragraph has no character to
    // ask, so its line ending goes to the run of its defaults.
    std::size_t last_run = p.defaults.metadata;
    for (std::size_t i = 0; i < p.text.size();) {
      std::size_t len = 1;
      while (i + len < p.text.size() && !char_boundary(p.text, i + len)) ++len;
      last_run = p.attrs_at(i).metadata;
      if (last_run < out.size()) out[last_run].append(p.text, i, len);
      i += len;
    }
    // The line ending goes to the run of the paragraph's last character, so that joining
    // paragraphs and runs loses no break.
    if (last_run < out.size()) out[last_run] += engine::line_ending_text(p.ending);
  }
  return out;
}

std::vector<std::size_t> Session::lines_holding(const Cursor& cursor) const {
  std::vector<std::size_t> out;
  const auto& lines = buffer_.lines();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].paragraph != cursor.line) continue;
    const auto [lo, hi] = engine::line_range(lines[k]);
    // Both ends are inclusive, so a caret at a wrap is found on two lines; `picture` chooses
    // between them by affinity.
    if (lines[k].glyphs.empty() || (cursor.index >= lo && cursor.index <= hi)) out.push_back(k);
  }
  if (out.empty()) {
    if (auto k = engine::line_of(buffer_, cursor)) out.push_back(*k);
  }
  return out;
}

float Session::line_right(std::size_t k) const {
  const auto& line = buffer_.lines()[k];
  const float baseline = line.baseline + static_cast<float>(line.paragraph) * paragraph_spacing_;
  float right = 0.0F;
  for (const auto& g : picture_.glyphs) {
    // Glyphs are matched to the line by their baseline, with the spacing added and a small
    // tolerance for rounding. A line with no glyphs in the picture gives 0.
    if (std::fabs(g.baseline - baseline) <= 0.01F) right = std::fmax(right, g.x + g.advance);
  }
  return right;
}

void Session::add_highlights(const Cursor& start, const Cursor& end, std::vector<SessionRect>& out) const {
  const auto& lines = buffer_.lines();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto& line = lines[k];
    const float top = line.top + static_cast<float>(line.paragraph) * paragraph_spacing_;
    // Lines starting at or below the picture's height are not drawn, so highlights stop there.
    if (!(top < picture_.height)) break;
    const float right = line_right(k);
    for (auto [x, width] : engine::highlight(line, start, end)) {
      // Cuts the highlight at the last drawn glyph: x 80 and width 50 on a line ending at 100
      // leave a width of 20.
      width = std::fmin(width, std::fmax(0.0F, right - x));
      if (width > 0.0F) out.push_back(SessionRect{x, top, width, line.height});
    }
  }
}

SessionPicture Session::picture() const {
  SessionPicture out;
  // Only a view of the session's glyphs; a later edit or cancelled composition replaces them, so
  // the picture must be used before that.
  out.glyphs = picture_.glyphs;
  const bool active = state_ == State::Active;
  if (active) {
    if (const auto range = selection()) add_highlights(range->first, range->second, out.selection);
  }
  if (marked_) add_highlights(marked_->start, marked_->end, out.marked);
  // An input method that gives no selected range gets no caret while it composes.
  if (!active || (marked_ && !marked_->selected)) return out;
  std::optional<SessionRect> chosen;
  for (const std::size_t k : lines_holding(caret_)) {
    const auto& line = buffer_.lines()[k];
    const float top = line.top + static_cast<float>(line.paragraph) * paragraph_spacing_;
    const float x = engine::cursor_x(line, caret_);
    const float right = picture_.glyphs.empty() ? 0.0F : line_right(k);
    // Passes over lines below the picture and carets beyond the drawn glyphs, as on a line cut
    // short.
    if (!(top < picture_.height) || !(x <= right + 0.01F)) continue;
    chosen = SessionRect{x, top, 1.0F, line.height};
    // At a wrap the first fitting line wins for affinity before; otherwise the loop goes on and
    // the last one replaces it.
    if (caret_.affinity == Affinity::Before) break;
  }
  out.caret = chosen;
  return out;
}

}  // namespace florn::renderer::text
