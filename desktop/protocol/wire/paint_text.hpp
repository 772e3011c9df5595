#pragma once
// The text forms of paints, strokes and dash lists inside one field, and the
// protocol's own word sets (blend modes, note kinds). Readers give the value
// or nothing, all or nothing for lists; writers never fail and check no
// ranges. Paints join with ";", strokes with "!", a stroke's paints follow
// its "|"; "-" is an absent list and the empty text an empty one.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/paint/blend_mode.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/note.hpp"
#include "protocol/wire/fields.hpp"

namespace florn::protocol {

inline constexpr std::size_t kMaxPaints = 64;
inline constexpr std::size_t kMaxStrokes = 8;
inline constexpr std::size_t kMaxDashes = 16;

// An absent list and an empty one read apart: `PaintList` is none for "-".
using PaintList = std::optional<std::vector<domain::Paint>>;
using StrokeList = std::optional<std::vector<domain::Stroke>>;

std::string encode_paints(const std::optional<std::span<const domain::Paint>>& paints);
// One paint's text appended to `out`.
void append_paint(std::string& out, const domain::Paint& paint);
// Nothing when refused; a present result holds an absent or present list.
std::optional<PaintList> decode_paint_list(std::string_view text);
std::optional<domain::Paint> decode_paint(std::string_view text);
// A present paint list holding exactly one paint.
std::optional<domain::Paint> decode_single_paint(std::string_view text);

std::string encode_strokes(const std::optional<std::span<const domain::Stroke>>& strokes);
std::optional<StrokeList> decode_stroke_list(std::string_view text);
std::optional<domain::Stroke> decode_stroke(std::string_view text);

// Dash lengths joined by ";"; the empty text for none.
std::string encode_dash_list(std::span<const float> dashes);
// 1 to 16 non-negative values with at least one above zero, or the empty
// text for no dashes.
std::optional<std::vector<float>> decode_dash_list(std::string_view text);

// Only "normal", "multiply", "screen", "linear dodge" and "exclusion" travel.
std::optional<domain::BlendMode> blend_mode_from_wire(std::string_view word);
// The word of a travelling mode; "normal" for every other.
std::string_view blend_mode_word(domain::BlendMode mode);
std::optional<domain::NoteKind> note_kind_from_wire(std::string_view word);
std::string_view note_kind_word(domain::NoteKind kind);

// Four pieces as red, green, blue and alpha, each in [0, 1].
std::optional<domain::Rgba> read_rgba(FieldIter& parts);

// Every field the iterator has not handed out, joined with US; none once
// it is exhausted.
std::optional<std::string> join_remaining_fields(FieldIter& fields);

}  // namespace florn::protocol
