/*
 * Holds the text forms of paints, strokes, dash lists and wire words to both sides of their
 * contract: accepted text must decode and encode back to the same characters, and refused text
 * must give nothing. Most cases are tables of strings run in a loop, with `SCOPED_TRACE` naming
 * the text at fault. List limits are tested in pairs, the largest accepted count beside the first
 * refused one. The tests share no state and can run in any order.
 */
#include "protocol/wire/paint_text.hpp"

#include <string>

#include <gtest/gtest.h>

#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

using domain::Paint;
using domain::Stroke;

// Puts the separator between copies only, so 64 copies carry 63 separators and no trailing empty
// piece that would count as another item.
std::string repeat(std::string_view piece, std::size_t count, char separator) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += separator;
    out += piece;
  }
  return out;
}

TEST(PaintText, EveryKindReadsBackAsWritten) {
  const std::string texts[] = {
      "s,1,1,0,0,1",
      "s,0,0.5,0.25,0.125,0",
      "g,1,radial,0.5,0.5,1,2,-45,2,1,0,0,1,0,0,0,1,1,1",
      "g,0,linear,0,0,1,1,0,0",
      "i,1,,fill,1",
      "i,0,b3-" + std::string(64, 'a') + ",fit,0.5",
      "m,1,2,2,0,0,1,0,0,1,1,0,0,1,0,1,0,1,0,0,1,1,1,1,1,1,1,1",
      "s,1,1,0,0,1;i,1,,stretch,1",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const auto paints = decode_paint_list(text);
    ASSERT_TRUE(paints);
    // The outer optional says the text was accepted, this inner one that the list is present and
    // not "-"; both must hold before the double dereference below.
    ASSERT_TRUE(*paints);
    EXPECT_EQ(encode_paints(std::span<const Paint>(**paints)), text);
  }
  const Paint red = decode_paint("s,1,1,0,0,1").value();
  EXPECT_EQ(red, Paint::one({1, 0, 0, 1}).front());
  // The opacity piece may be missing on reading and then counts as 1. The writer spells it out, as
  // "i,1,,fill,1" in the table above shows.
  const auto image = std::get<Paint::Image>(decode_paint("i,1,,fill").value().kind);
  EXPECT_EQ(image.asset, std::nullopt);
  EXPECT_EQ(image.opacity, 1.0f);
}

TEST(PaintText, ListsAbsentEmptyAndBounded) {
  EXPECT_EQ(encode_paints(std::nullopt), "-");
  EXPECT_EQ(encode_paints(std::span<const Paint>{}), "");
  // The expected value is wrapped in full because a bare nullopt would mean a refusal, while "-"
  // is accepted text that holds an absent list.
  EXPECT_EQ(decode_paint_list("-"), std::optional<PaintList>(PaintList{}));
  EXPECT_EQ(decode_paint_list(""), std::optional<PaintList>(std::vector<Paint>{}));
  EXPECT_TRUE(decode_paint_list(repeat("s,1,1,0,0,1", 64, ';')));
  EXPECT_FALSE(decode_paint_list(repeat("s,1,1,0,0,1", 65, ';')));
  // A lone ";" cuts into two empty pieces, and an empty piece is not a paint.
  EXPECT_FALSE(decode_paint_list(";"));
  EXPECT_FALSE(decode_paint_list("s,1,1,0,0,1;s,1,1,0,0"));
}

TEST(PaintText, RefusedPaints) {
  const std::string refused[] = {
      "s,1,1,0,0", "s,1,1,0,0,1,1", "s,2,1,0,0,1", "s,1,1.5,0,0,1", "x,1", "ss,1,1,0,0,1", "",
      // A stop count of 33 is refused before any stop is read.
      "g,1,linear,0,0,1,1,0,33",
      "g,1,linear,0,0,1,1,0,1,1,0,0,1", "g,1,linear,inf,0,1,1,0,0", "g,1,conic,0,0,1,1,0,0",
      "i,1,,fill,1,1", "i,1,B3-" + std::string(64, 'a') + ",fill", "i,1,,cover", "i,1,,fill,2",
      "m,1,5,2", "m,1,2,1", "m,1,2,2,0,0,1,0,0,1",
  };
  for (const auto& text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(decode_paint(text));
  }
}

TEST(StrokeText, StrokesAndDashes) {
  // The dashes "4;2" use the same ";" that joins paints. The two cannot be confused because dashes
  // stand before the "|" and paints after it.
  const std::string text = "2.5,inside,round,bevel,4,-1,4;2|s,1,0,0,0,1";
  const auto strokes = decode_stroke_list(text + "!" + "1,center,butt,miter,1,0,|");
  ASSERT_TRUE(strokes && *strokes);
  ASSERT_EQ((*strokes)->size(), 2u);
  EXPECT_EQ((**strokes)[0].dashes, (std::vector<float>{4, 2}));
  EXPECT_TRUE((**strokes)[1].paints.empty());
  EXPECT_EQ(encode_strokes(std::span<const Stroke>(**strokes)), text + "!" + "1,center,butt,miter,1,0,|");
  EXPECT_EQ(encode_strokes(std::nullopt), "-");
  EXPECT_TRUE(decode_stroke_list(repeat("1,center,butt,miter,1,0,|", 8, '!')));
  EXPECT_FALSE(decode_stroke_list(repeat("1,center,butt,miter,1,0,|", 9, '!')));

  // A stroke's paints may be empty but not absent, hence the refused "|-". The "|" and the dash
  // piece are both required even when nothing follows or fills them.
  const std::string refused[] = {
      "1,center,butt,miter,1,0,|-", "1,center,butt,miter,0.5,0,|", "-1,center,butt,miter,1,0,|",
      "1,center,butt,miter,1,0,", "1,center,butt,miter,1,0|", "1,center,butt,miter,1,0,,x|",
      "16777216,center,butt,miter,1,0,|", "1,middle,butt,miter,1,0,|",
  };
  for (const auto& bad : refused) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decode_stroke(bad));
  }

  EXPECT_EQ(decode_dash_list(""), std::vector<float>{});
  // Negative zero is not below zero, so it passes, and the 2 supplies the one positive length a
  // list needs; "0;0" has none.
  EXPECT_TRUE(decode_dash_list("-0;2"));
  EXPECT_FALSE(decode_dash_list("0;0"));
  EXPECT_FALSE(decode_dash_list("1;-1"));
  EXPECT_FALSE(decode_dash_list(repeat("1", 17, ';')));
  EXPECT_TRUE(decode_dash_list(repeat("1", 16, ';')));
}

TEST(WireWords, BlendModesNoteKindsAndTheRestOfALine) {
  EXPECT_EQ(blend_mode_from_wire("linear dodge"), domain::BlendMode::LinearDodge);
  EXPECT_EQ(blend_mode_from_wire("darken"), std::nullopt);
  EXPECT_EQ(blend_mode_from_wire("Normal"), std::nullopt);
  // Writing is lossy here: a mode without a wire word goes out as "normal" and would read back as
  // that.
  EXPECT_EQ(blend_mode_word(domain::BlendMode::Darken), "normal");
  EXPECT_EQ(blend_mode_word(domain::BlendMode::Exclusion), "exclusion");
  EXPECT_EQ(note_kind_from_wire("prompt"), domain::NoteKind::Prompt);
  EXPECT_EQ(note_kind_from_wire("note"), std::nullopt);

  // The literals are split because a hex escape swallows all hex digits after it: "\x1fb" would be
  // one escape, not US and a "b".
  FieldIter fields = split_fields("a\x1f" "b\x1f" "c", kUnitSeparator);
  fields.next();
  EXPECT_EQ(join_remaining_fields(fields), "b\x1f" "c");
  EXPECT_EQ(join_remaining_fields(fields), std::nullopt);
  // A trailing separator leaves one last empty field, so the join gives the empty text; nullopt is
  // kept for an iterator with nothing left.
  FieldIter trailing = split_fields("a\x1f", kUnitSeparator);
  trailing.next();
  EXPECT_EQ(join_remaining_fields(trailing), "");
}

}  // namespace
}  // namespace florn::protocol
