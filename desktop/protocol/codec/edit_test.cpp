/*
 * Checks the text form of edits from both sides: lines must decode to the expected kind and
 * values, canonical lines must encode back to the same bytes, and near misses must be refused.
 * `read_as`, `expect_same_text` and `expect_refused` carry these three checks, and the tests apply
 * them to one family of verbs at a time. The shared state is constant ids and separators, so no
 * test depends on another having run. The last test goes through `Request` instead, to see which
 * codec claims a line.
 */
#include "protocol/codec/edit.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/codec/request.hpp"
#include "protocol/testing/wire_line.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

const std::string kNode = "0190a000-0000-7000-8000-000000000002";
// Also stands in as a style id in the style tests, because the same text parses as either kind of
// id.
const std::string kOther = "0190a000-0000-7000-8000-000000000004";
const std::string kScene = "0190a000-0000-7000-8000-000000000003";
const std::string US = "\x1f";
const std::string RS = "\x1e";

// Dereferences without a check, so `kNode` must stay a text that parses as a node id.
domain::NodeId node_id() { return *domain::NodeId::from_str(kNode); }

// The decoded kind T of `line`; fails the test when the line does not read
// as T.
template <typename T>
T read_as(const std::string& line) {
  const auto edit = Edit::decode(line);
  EXPECT_TRUE(edit) << testing::PrintToString(line);
  // The fatal ASSERT macros need a function returning void, so a failed read falls back to a
  // default T. The caller's own checks then run on that default, and one bad line can report
  // several failures.
  if (!edit) return T{};
  const auto* kind = std::get_if<T>(&edit->value);
  EXPECT_TRUE(kind) << testing::PrintToString(line);
  return kind ? *kind : T{};
}

void expect_refused(const std::vector<std::string>& lines) {
  for (const auto& line : lines) {
    // The loop goes on after a failure, so the printed line is what tells which text was wrongly
    // accepted. Printing it through gtest shows the control separators as escapes.
    EXPECT_FALSE(Edit::decode(line)) << testing::PrintToString(line);
  }
}

// The line reads and writes back to itself.
void expect_same_text(const std::string& line) {
  const auto edit = Edit::decode(line);
  // Ends this helper only, before the empty optional is dereferenced; the calling test carries on
  // with its next line.
  ASSERT_TRUE(edit) << testing::PrintToString(line);
  // Holds for canonical text only. A radius line with the single value 4 reads well but writes
  // four values, so it could not be checked this way.
  EXPECT_EQ(edit->encode(), line);
}

std::string stroke_fields(const std::string& miter, const std::string& paints) {
  // The eight fields that `EditReader::stroke_entry` takes, with only the miter limit and the
  // paint list left open. There is no verb or node id, so callers can join several entries into
  // one line.
  return wire_line({"1", "inside", "butt", "miter", miter, "0", "", paints});
}

// ---------------------------------------------------------------------------

TEST(Edit, HistoryVerbsAreBare) {
  EXPECT_EQ(Edit::decode("undo"), Edit{Edit::Undo{}});
  EXPECT_EQ(Edit::decode("redo"), Edit{Edit::Redo{}});
  // A trailing US already makes a second, empty field, which a bare verb must not have. Case and a
  // trailing space count too, since verbs are matched exactly.
  expect_refused({"undo" + US, "Undo", "undo ", "redo" + US + "x"});
  EXPECT_EQ(Edit{Edit::Undo{}}.verb(), "undo");
}

TEST(Edit, BatchesHoldUpTo256EditsThatAreNotBatches) {
  // A batch of zero ends right after its count; no RS follows.
  EXPECT_EQ(read_as<Edit::Batch>("batch" + US + "0").edits.size(), 0u);
  // The count may carry a leading plus sign, so "+2" announces two edits.
  const auto two = read_as<Edit::Batch>("batch" + US + "+2" + RS + "undo" + RS + "redo");
  EXPECT_EQ(two.edits, (std::vector<Edit>{Edit{Edit::Undo{}}, Edit{Edit::Redo{}}}));

  std::string full = "batch" + US + "256";
  // Each move gets its own index as x, so the check that the last edit has x 255 proves that order
  // is kept as well as number.
  for (int i = 0; i < 256; ++i) full += RS + wire_line({"move", kNode, std::to_string(i), "0"});
  const auto batch = read_as<Edit::Batch>(full);
  ASSERT_EQ(batch.edits.size(), 256u);
  EXPECT_EQ(std::get<Edit::Move>(batch.edits[255].value).x, 255.0f);
  EXPECT_EQ(Edit{batch}.encode(), full);
  EXPECT_EQ(Edit{batch}.verb(), "batch");

  // Here the count and the number of edits agree at 257, so only the limit of 256 can refuse the
  // line.
  std::string too_many = "batch" + US + "257";
  for (int i = 0; i < 257; ++i) too_many += RS + "undo";
  expect_refused({
      "batch" + US + "2" + RS + "undo",                       // one edit for two
      "batch" + US + "1" + RS + "undo" + RS + "redo",          // one too many
      too_many,                                                // above 256
      "batch" + US + "1" + RS + "batch" + US + "0",            // nested
      "batch" + US + "1" + US + "x" + RS + "undo",             // third head field
      "batch" + US + "1" + RS + "undo" + RS,                   // trailing RS
      "batch" + US + "1" + RS + "Undo",                        // a piece that is no edit
      "batch", "batch" + US, "batch" + US + "-1", "batch" + US + "+", "batchx" + US + "0",
  });
}

TEST(Edit, VerbsAreExactAndStyledIconsNameTheirOwn) {
  // Fifteen bytes, a known verb with a suffix, and no fields at all.
  expect_refused({"abcdefghijklmno" + US + kNode, "moves" + US + kNode + US + "1" + US + "2", "move", "Move" + US + kNode});
  // Both icon verbs decode to the same type, and `verb` picks the name from the contents. The
  // styled form closes with an id after the name, which is why one more US is refused below.
  const std::string styled = wire_line({"newiconstyle", "", "0", "1", "2", "24", "0", "0", "0", "1", "", "heart", "Icon", kOther});
  const auto icon = read_as<Edit::NewIcon>(styled);
  EXPECT_EQ(Edit{icon}.verb(), "newiconstyle");
  EXPECT_EQ(Edit{icon}.encode(), styled);
  EXPECT_FALSE(Edit::decode(styled + US));

  // Without a closing id the name takes every field left, so "a" and "b" join into one name with
  // the US kept inside.
  const auto plain = read_as<Edit::NewIcon>(wire_line({"newicon", "", "0", "1", "2", "24", "0", "0", "0", "1", "", "heart", "a", "b"}));
  EXPECT_EQ(plain.stroke_width, std::nullopt);
  EXPECT_EQ(plain.name, "a" + US + "b");
  EXPECT_EQ(Edit{plain}.verb(), "newicon");
  // A US inside a value must not leak into the verb, whatever the name holds.
  EXPECT_EQ((Edit{Edit::Rename{node_id(), "x" + US + "y"}}.verb()), "rename");
}

TEST(EditNodeProperties, NumbersKeepTheirBounds) {
  EXPECT_EQ(read_as<Edit::Move>(wire_line({"move", kNode, "1e3", "0"})).x, 1000.0f);
  EXPECT_EQ(read_as<Edit::Move>(wire_line({"move", kNode, "10", "-2.5"})).y, -2.5f);
  EXPECT_EQ(read_as<Edit::Rotate>(wire_line({"rotate", kNode, "179.9"})).degrees, 179.9f);
  EXPECT_EQ(read_as<Edit::Resize>(wire_line({"resize", kNode, "0", "0"})).width, 0.0f);
  EXPECT_EQ(read_as<Edit::Opacity>(wire_line({"opacity", kNode, "1"})).opacity, 1.0f);
  // Edge values come first: 16777216 is 2^24, the first magnitude out of range, and both 180 and
  // -180 lie outside the open angle range. A scale of 0 is refused although a size of 0 passes.
  // Flags are exactly one digit, so "01" and "true" fail.
  expect_refused({
      wire_line({"move", kNode, "16777216", "0"}),
      wire_line({"move", kNode, "1"}),
      wire_line({"move", kNode, "1", "2", ""}),
      wire_line({"rotate", kNode, "180"}),
      wire_line({"rotate", kNode, "-180"}),
      wire_line({"scale", kNode, "0", "1"}),
      wire_line({"resize", kNode, "-1", "0"}),
      wire_line({"opacity", kNode, "1.0001"}),
      wire_line({"visible", kNode, "true"}),
      wire_line({"locked", kNode, "01"}),
  });
}

TEST(EditNodeProperties, WordsAndOptionalFields) {
  expect_refused({wire_line({"blend", kNode, "darken"})});
  EXPECT_EQ(read_as<Edit::Blend>(wire_line({"blend", kNode, "linear dodge"})).mode, domain::BlendMode::LinearDodge);
  // The blend verb has no word for this mode: "darken" is refused on reading, and on writing the
  // mode becomes "normal". Such an edit does not survive a round trip.
  EXPECT_EQ((Edit{Edit::Blend{node_id(), domain::BlendMode::Darken}}.encode()), wire_line({"blend", kNode, "normal"}));

  // One value stands for all four corners, and writing always spells out four. The only accepted
  // counts are therefore one and four; two, three and five are refused below.
  const auto one = read_as<Edit::Radius>(wire_line({"radius", kNode, "4"}));
  EXPECT_EQ(one.radii, (domain::CornerRadius{4, 4, 4, 4}));
  EXPECT_EQ(Edit{one}.encode(), wire_line({"radius", kNode, "4", "4", "4", "4"}));
  EXPECT_EQ(read_as<Edit::Radius>(wire_line({"radius", kNode, "1", "2", "3", "4"})).radii,
            (domain::CornerRadius{1, 2, 3, 4}));

  // The position is an optional last field. Leaving it out gives no value, while an empty field in
  // its place is refused, so absent and empty are not the same here.
  const auto constraints = read_as<Edit::Constraints>(wire_line({"constraints", kNode, "start", "end"}));
  EXPECT_EQ(constraints.position, std::nullopt);
  EXPECT_EQ(constraints.constraints.vertical, domain::Anchor::End);
  EXPECT_EQ(read_as<Edit::Constraints>(wire_line({"constraints", kNode, "start", "end", "auto"})).position,
            domain::LayoutPosition::Auto);

  // An empty field means no layout, but the field itself must be there: the line that stops after
  // the node id is refused. The scroll axis follows the same rule.
  EXPECT_EQ(read_as<Edit::AutoLayout>(wire_line({"autolayout", kNode, ""})).layout, std::nullopt);
  expect_same_text(wire_line({"autolayout", kNode, ""}));
  expect_same_text(wire_line({"autolayout", kNode, "vertical", "8", "1", "2", "3", "4", "space between", "stretch", "1"}));
  EXPECT_EQ(read_as<Edit::FrameScroll>(wire_line({"framescroll", kNode, ""})).axis, std::nullopt);
  expect_same_text(wire_line({"framescroll", kNode, "both"}));

  // Either half may be empty, which leaves that setting unset, but a line with both halves empty
  // is refused. An unset half is distinct from false, which writes as "0".
  const auto grid = read_as<Edit::DocumentGrid>(wire_line({"documentgrid", "1", ""}));
  EXPECT_EQ(grid.pixel_grid, true);
  EXPECT_EQ(grid.snap_to_pixel, std::nullopt);
  EXPECT_EQ((Edit{Edit::DocumentGrid{std::nullopt, false}}.encode()), wire_line({"documentgrid", "", "0"}));

  // Empty fields among the sizes are legal and must come back empty. In the refused list, 300
  // followed by 200 fails in the place where an empty field followed by 200 passes here.
  expect_same_text(wire_line({"sizing", kNode, "fill", "", "200", "hug", "10", ""}));
  expect_same_text(wire_line({"textstyle", kNode, "multiple", "1.5", "2", "center", "bottom", "fixed", "clip"}));
  // A count of spans leads the values. Counts of 0 and 257 are both refused below, so at least one
  // span is needed.
  expect_same_text(wire_line({"textspans", kNode, "1", "t", "Inter", "12", "bold", "italic", "1", "0", "0.5", "1", "-0.5"}));
  expect_same_text(wire_line({"restack", kNode, "front"}));

  // These lines vary the number of fields as much as their values, because a kind must use up its
  // fields exactly: one too few, one too many and an extra empty one all have to fail.
  expect_refused({
      wire_line({"radius", kNode, "1", "2"}),
      wire_line({"radius", kNode, "1", "2", "3"}),
      wire_line({"radius", kNode, "1", "2", "3", "4", "5"}),
      wire_line({"radius", kNode}),
      wire_line({"radius", kNode, "-1"}),
      wire_line({"constraints", kNode, "start", "end", "fixed"}),
      wire_line({"constraints", kNode, "start", "end", ""}),
      wire_line({"autolayout", kNode, "", ""}),
      wire_line({"autolayout", kNode}),
      wire_line({"autolayout", kNode, "vertical", "-1", "0", "0", "0", "0", "start", "start", "0"}),
      wire_line({"framescroll", kNode}),
      wire_line({"documentgrid", "", ""}),
      wire_line({"documentgrid", "10", ""}),
      wire_line({"sizing", kNode, "fill", "300", "200", "hug", "", ""}),
      wire_line({"textspans", kNode, "0"}),
      wire_line({"textspans", kNode, "257"}),
      wire_line({"textstyle", kNode}),
      wire_line({"restack", kNode, "up"}),
  });
}

TEST(EditNodeProperties, RestTextsKeepTheirSeparators) {
  // The name is the rest of the line, so a US in it is text and not a boundary; two fields read as
  // one name and write back unchanged.
  const std::string line = wire_line({"rename", kNode, "a", "b"});
  EXPECT_EQ(read_as<Edit::Rename>(line).name, "a" + US + "b");
  expect_same_text(line);
  // An empty rest is accepted because its field is present. The rename line that ends at the node
  // id has no field left at all and is refused.
  EXPECT_EQ(read_as<Edit::Retext>(wire_line({"retext", kNode, ""})).text, "");
  // The C++ literal spells a backslash followed by u. The text must come back with both
  // characters, so a rest is not unescaped.
  EXPECT_EQ(read_as<Edit::NoteText>(wire_line({"notetext", kNode, "x\\u"})).text, "x\\u");
  expect_refused({wire_line({"rename", kNode}), wire_line({"rename", "nope", "a"})});
}

TEST(EditPaints, FillsPaintsAndStrokes) {
  // No colours at all is a valid fill and gives an empty list. One empty field is different: it
  // starts a colour, cannot be read as a number and is refused below.
  EXPECT_TRUE(read_as<Edit::Fill>(wire_line({"fill", kNode})).colours.empty());
  std::string most = "fill" + US + kNode;
  // Builds the largest accepted fill, 64 colours of four fields each. The refused list reuses it
  // with one colour more.
  for (int i = 0; i < 64; ++i) most += US + wire_line({"1", "0", "0", "1"});
  EXPECT_EQ(read_as<Edit::Fill>(most).colours.size(), 64u);
  expect_same_text(most);

  // Unlike a fill, a paint list is a single field, so the empty list is an empty field and not a
  // missing one.
  EXPECT_TRUE(read_as<Edit::Paints>(wire_line({"paints", kNode, ""})).paints.empty());
  expect_same_text(wire_line({"paints", kNode, "s,1,1,0,0,1;i,1,,fill,0.5"}));

  // A line that ends at the node id means no stroke. Once a first field follows, the whole group
  // up to the dashes is required, and only the colours after it may be left out.
  EXPECT_EQ(read_as<Edit::Stroke>(wire_line({"stroke", kNode})).stroke, std::nullopt);
  const auto bare = read_as<Edit::Stroke>(wire_line({"stroke", kNode, "1", "inside", "butt", "miter", "4", "0", ""}));
  ASSERT_TRUE(bare.stroke);
  EXPECT_TRUE(bare.stroke->colours.empty());
  EXPECT_TRUE(bare.stroke->dashes.empty());
  expect_same_text(wire_line({"stroke", kNode, "2", "outside", "round", "bevel", "1", "-3", "1;2", "0", "0", "1", "1"}));

  EXPECT_EQ(read_as<Edit::StrokePaints>(wire_line({"strokepaints", kNode})).stroke, std::nullopt);
  expect_same_text("strokepaints" + US + kNode + US + stroke_fields("4", "s,1,1,0,0,1"));
  EXPECT_TRUE(read_as<Edit::Strokes>(wire_line({"strokes", kNode, "0"})).strokes.empty());
  // Entries follow each other with no mark between them, since each one has exactly eight fields.
  // The second begins at the ninth field after the count of 2.
  expect_same_text("strokes" + US + kNode + US + "2" + US + stroke_fields("4", "") + US + stroke_fields("1", "s,1,0,0,1,1"));

  // Among these, a miter limit of 0.5 breaks the minimum of 1, and a lone "1" after the dashes is
  // a colour missing three parts. Paint text "-" is refused where an empty text is accepted,
  // because a stroke needs a paint list that is present.
  expect_refused({
      wire_line({"fill", kNode, "1", "0", "0"}),
      wire_line({"fill", kNode, "1", "0", "0", "1.5"}),
      most + US + wire_line({"1", "0", "0", "1"}),
      wire_line({"fill", kNode, ""}),
      wire_line({"paints", kNode, "-"}),
      wire_line({"paints", kNode, "s,1,1,0,0,1", ""}),
      wire_line({"stroke", kNode, "1", "inside", "butt", "miter", "0.5", "0", ""}),
      wire_line({"stroke", kNode, "1", "inside", "butt", "miter", "4", "0"}),
      wire_line({"stroke", kNode, "-1", "inside", "butt", "miter", "4", "0", ""}),
      wire_line({"stroke", kNode, "1", "inside", "butt", "miter", "4", "0", "", "1"}),
      "strokepaints" + US + kNode + US + stroke_fields("4", "-"),
      "strokepaints" + US + kNode + US + stroke_fields("4", "") + US,
      wire_line({"strokepaints", kNode, "1", "inside"}),
      wire_line({"strokes", kNode, "9"}),
      wire_line({"strokes", kNode, "1"}),
  });
}

TEST(EditPaints, EffectsAreFieldsAndPassTheEffectRule) {
  const auto blur = read_as<Edit::Effects>(wire_line({"effects", kNode, "1", "layer blur", "1", "4"}));
  ASSERT_EQ(blur.effects.size(), 1u);
  EXPECT_EQ(blur.effects[0], (domain::Effect{domain::Effect::LayerBlur{4, true}}));
  // The drop shadow takes its word, the flag 0, offset 1 and 2, blur 3, spread -4 and four colour
  // parts, so the next field starts the second effect. A negative spread is allowed, unlike a
  // negative blur radius.
  expect_same_text(wire_line({"effects", kNode, "2", "drop shadow", "0", "1", "2", "3", "-4", "0", "0", "0", "0.5",
                              "background blur", "1", "8"}));
  // The flag must be a single 0 or 1, so "yes" and "10" fail. The line announcing 17 effects
  // carries none, and the last line is complete but for one empty field too many.
  expect_refused({
      wire_line({"effects", kNode, "1", "layer blur", "yes", "4"}),
      wire_line({"effects", kNode, "1", "layer blur", "10", "4"}),
      wire_line({"effects", kNode, "1", "layer blur", "1", "-4"}),  // the effect rule refuses it
      wire_line({"effects", kNode, "1", "glow", "1", "4"}),
      wire_line({"effects", kNode, "17"}),
      wire_line({"effects", kNode, "1", "layer blur", "1", "4", ""}),
  });
}

TEST(EditStructure, CreationAndTreeEdits) {
  // An empty parent field puts the frame at the top level; the line below names a parent and shows
  // that the name may be empty.
  const auto frame = read_as<Edit::NewFrame>(wire_line({"newframe", "", "0", "0", "100", "80", "Card"}));
  EXPECT_EQ(frame.parent, std::nullopt);
  EXPECT_EQ(frame.name, "Card");
  EXPECT_EQ(read_as<Edit::NewFrame>(wire_line({"newframe", kNode, "0", "0", "100", "80", ""})).parent, node_id());
  expect_same_text(wire_line({"newnote", "", "prompt", "1", "2", "say"}));
  // A negative size passes for a new shape, although `resize` refuses -1 and a new instance
  // refuses -30.
  expect_same_text(wire_line({"newshape", kNode, "star,5,0.5", "1", "2", "-3", "4", "S"}));
  EXPECT_EQ(read_as<Edit::SetShape>(wire_line({"setshape", kNode, ""})).shape, std::nullopt);
  expect_same_text(wire_line({"newpath", "", "3", "1", "2", "1", "1", "0", "0", "1", "1", "2", "0", "0", "1", "1",
                              "1", "0", "0", "1", "1", "l", "1", "2", "P"}));
  // Single 0 fields stand where the line above has a 1 followed by further values, so the optional
  // parts vanish from the text. The name is empty but its field remains.
  expect_same_text(wire_line({"newpath", "", "3", "1", "2", "0", "0", "1", "0", "0", "1", "1", "l", "1", "2", ""}));
  // The group name sits in one field ahead of the ids, whereas the boolean edit puts its name
  // last, after them. That is why a boolean line ending at its second id is refused for lack of a
  // name.
  expect_same_text(wire_line({"group", "G\\u", "2", kNode, kOther}));
  expect_same_text(wire_line({"boolean", "subtract", "2", kNode, kOther, "Cut"}));
  expect_same_text(wire_line({"align", "horizontal center", "1", kNode}));
  expect_same_text(wire_line({"distribute", "vertically", "2", kNode, kOther}));
  // The word "point" must be followed by two coordinates and "centre" by nothing. The refused list
  // tries one coordinate, an extra field and the spelling "center".
  expect_same_text(wire_line({"scalenodes", "1", kNode, "2", "2", "point", "10", "20"}));
  expect_same_text(wire_line({"scalenodes", "2", kNode, kOther, "0.5", "2", "centre"}));
  const auto paste = read_as<Edit::Paste>(wire_line({"paste", "", "0"}));
  EXPECT_EQ(paste.parent, std::nullopt);
  EXPECT_EQ(paste.index, 0u);
  // The empty field is the new parent, so this moves the node to the top level at index 3.
  const auto adopt = read_as<Edit::Adopt>(wire_line({"adopt", kNode, "", "3"}));
  EXPECT_EQ(adopt.parent, std::nullopt);
  EXPECT_EQ(adopt.index, 3u);

  // One character above the name limit of 256.
  std::string long_name(257, 'n');
  expect_refused({
      wire_line({"newframe", "", "0", "0", "100", "80"}),
      wire_line({"newframe", "x", "0", "0", "100", "80", "n"}),
      wire_line({"newtext", "", "0", "0", "0", "hi"}),
      wire_line({"newnote", "", "note", "0", "0", "hi"}),
      wire_line({"newshape", "", "", "0", "0", "1", "1", "n"}),
      wire_line({"newshape", "", "polygon,2,1", "0", "0", "1", "1", "n"}),
      wire_line({"newpath", "", "0", "1", "2", "2", "0", "1", "0", "0", "1", "1", "l", "1", "2", "P"}),
      wire_line({"newpath", "", "0", "1", "2", "0", "0", "1", "0", "0", "1", "1", "l", "1", "2", long_name}),
      wire_line({"group", "G", "0"}),
      wire_line({"group", "G", "1", kNode, ""}),
      wire_line({"group", long_name, "1", kNode}),
      wire_line({"boolean", "union", "1", kNode, "x"}),
      wire_line({"boolean", "union", "17"}),
      wire_line({"boolean", "union", "2", kNode, kOther}),
      wire_line({"align", "center", "1", kNode}),
      wire_line({"scalenodes", "1", kNode, "2", "2", "center"}),
      wire_line({"scalenodes", "1", kNode, "2", "2", "point", "10"}),
      wire_line({"scalenodes", "1", kNode, "2", "2", "centre", ""}),
      wire_line({"paste", ""}),
      wire_line({"erase", kNode, ""}),
  });
}

TEST(EditPathPoints, IndicesAreCountsAndTIsAnyFloat) {
  // A point index is read as a count, so "+1" gives 1 and "-1" is refused below.
  EXPECT_EQ(read_as<Edit::PathPoint>(wire_line({"pathpoint", kNode, "0", "+1", "10", "10"})).point, 1u);
  // The parameter t takes any float, even NaN. NaN never equals itself, so the check needs `isnan`
  // and not a comparison. A t of 2 passes as well, so no 0 to 1 range is enforced on reading.
  const auto insert = read_as<Edit::InsertPathPoint>(wire_line({"insert_path_point", kNode, "0", "1", "NaN"}));
  EXPECT_TRUE(std::isnan(insert.t));
  EXPECT_EQ(read_as<Edit::InsertPathPoint>(wire_line({"insert_path_point", kNode, "0", "1", "2"})).t, 2.0f);
  expect_same_text(wire_line({"pathhandle", kNode, "1", "2", "incoming", "3", "4"}));
  expect_same_text(wire_line({"set_point_kind", kNode, "1", "2", "1"}));
  expect_same_text(wire_line({"connect_points", kNode, "0", "1", "2", "3"}));
  // The point kind is a flag, which makes 2 invalid, and the handle side must be the full word
  // "incoming".
  expect_refused({
      wire_line({"pathpoint", kNode, "-1", "2", "10", "10"}),
      wire_line({"pathhandle", kNode, "1", "2", "in", "3", "4"}),
      wire_line({"set_point_kind", kNode, "1", "2", "2"}),
      wire_line({"connect_points", kNode, "0", "1", "2"}),
      wire_line({"delpathpoint", kNode, "0", "1", ""}),
  });
}

TEST(EditScenes, ScenesInstancesAndOverrides) {
  // An empty scene name is fine as long as its field is present; the refused line that stops after
  // "0" has none.
  const auto scene = read_as<Edit::NewScene>(wire_line({"newscene2d", "0", ""}));
  EXPECT_EQ(scene.name, "");
  EXPECT_EQ(read_as<Edit::RenameScene>(wire_line({"renamescene", kScene, "A", "B"})).name, "A" + US + "B");
  expect_same_text(wire_line({"newinstance", kScene, kNode, "2", "1", "2", "30", "40", "I"}));
  expect_same_text(wire_line({"swapinstance", kNode, kScene}));
  // The count covers the ids that follow it, then come the property and its value. Clearing takes
  // the property alone, so a value after it is refused.
  expect_same_text(wire_line({"setoverride", kNode, "2", kNode, kOther, "opacity", "0.5"}));
  expect_same_text(wire_line({"setoverride", kNode, "1", kOther, "text", "hi\\u"}));
  expect_same_text(wire_line({"clearoverride", kNode, "1", kOther, "corner radius"}));

  // The same id without hyphens is tried on both parsers: as a node id `erase` accepts it, as a
  // scene id `erasescene` does not.
  std::string simple = kScene;
  std::erase(simple, '-');
  EXPECT_TRUE(Edit::decode(wire_line({"erase", simple})));
  expect_refused({
      wire_line({"erasescene", simple}),
      wire_line({"newscene2d", "0"}),
      wire_line({"newscene2d", "0", std::string(257, 'n')}),
      wire_line({"newinstance", kScene, "", "0", "1", "2", "-30", "40", "I"}),
      wire_line({"swapinstance", kNode, kScene, ""}),
      wire_line({"setoverride", kNode, "1", kOther, "color", "s,1,1,0,0,1"}),
      wire_line({"setoverride", kNode, "1", kOther, "visible", "yes"}),
      wire_line({"clearoverride", kNode, "1", kOther, "opacity", "0.5"}),
  });
}

TEST(EditStyles, StylesLibrariesExportsAndPrototype) {
  expect_same_text(wire_line({"newstyle", "color", "s,1,1,0,0,1", "Brand", "red"}));
  expect_same_text(wire_line({"setstyle", kOther, "effect", "layer blur|1|4"}));
  expect_same_text(wire_line({"renamestyle", kOther, "n"}));
  // The same verb gives two edit types depending on its length: node and style alone give
  // `SetNodeStyle`, and a slot word after them gives `SetNodeStyleSlot`.
  EXPECT_EQ(read_as<Edit::SetNodeStyle>(wire_line({"setnodestyle", kNode, kOther})).style,
            *domain::StyleId::from_str(kOther));
  EXPECT_EQ(read_as<Edit::SetNodeStyleSlot>(wire_line({"setnodestyle", kNode, kOther, "stroke"})).slot,
            domain::StyleKind::StrokeColor);

  // A style kind may be spelled as two fields, "color" and "text", or as the one word "textColor".
  // Both read as the same kind, and the two-field spelling is the one that is written back.
  const std::string text_colour = wire_line({"clearnodestyle", kNode, "color", "text"});
  EXPECT_EQ(read_as<Edit::ClearNodeStyle>(text_colour).kind, domain::StyleKind::TextColor);
  EXPECT_EQ(read_as<Edit::ClearNodeStyle>(wire_line({"clearnodestyle", kNode, "textColor"})).kind,
            domain::StyleKind::TextColor);
  expect_same_text(text_colour);
  EXPECT_EQ(Edit::decode(wire_line({"detachstyle", kNode, "color", "stroke"})),
            Edit::decode(wire_line({"detachstyle", kNode, "strokeColor"})));

  // Source words are matched with their case, so "builtIn" passes and "builtin" does not. A file
  // source also needs a fitting path, as "kit.zip" is refused below.
  expect_same_text(wire_line({"attachlibrary", "Icons", "builtIn", "lucide"}));
  expect_same_text(wire_line({"attachlibrary", "My Kit", "file", "kits/ui.florn"}));
  EXPECT_EQ(read_as<Edit::DetachLibrary>(wire_line({"detachlibrary", std::string(256, 'n')})).name.size(), 256u);

  // One setting is three fields: format, scale and suffix. Scales of 0 and 17 fall outside the
  // accepted range, and a suffix may not contain a slash.
  const auto exports = read_as<Edit::NodeExports>(wire_line({"nodeexports", kNode, "1", "png", "2", "@2x"}));
  ASSERT_EQ(exports.settings.size(), 1u);
  EXPECT_EQ(exports.settings[0], (domain::ExportSetting{domain::ExportFormat::Png, 2, "@2x"}));
  EXPECT_TRUE(read_as<Edit::NodeExports>(wire_line({"nodeexports", kNode, "0"})).settings.empty());
  expect_same_text(wire_line({"addinteraction", kNode, "0", "click", "navigate", "back", "300", "ease in", "push", "up"}));
  expect_same_text(wire_line({"removeinteraction", kNode, "2"}));

  // The text comes from the encoder instead of a literal, so the lines below can vary only what
  // follows a known good payload.
  const auto device = Edit{Edit::PrototypeSettings{PrototypeEdit{PrototypeEdit::PrototypeDevice{}}}}.encode();
  const auto read_back = Edit::decode(device);
  ASSERT_TRUE(read_back);
  // Trailing spaces and tabs are ignored for this kind, but other text or a US after the payload
  // is refused.
  EXPECT_TRUE(Edit::decode(device + "  \t"));
  // Library names are stricter than other names: blank, empty and tab-bearing ones fail, as does
  // one of 257 characters, while 256 was accepted above.
  expect_refused({
      device + " x",
      device + US,
      wire_line({"prototypesettings", "{}"}),
      wire_line({"setnodestyle", kNode, kOther, "border"}),
      wire_line({"setnodestyle", kNode, kOther, "fill", ""}),
      wire_line({"clearnodestyle", kNode, "text", "fill"}),
      wire_line({"clearnodestyle", kNode, "color", "text", "fill"}),
      wire_line({"clearnodestyle", kNode, "colour"}),
      wire_line({"attachlibrary", "Icons", "builtin", "x"}),
      wire_line({"attachlibrary", "Icons", "builtIn", "other"}),
      wire_line({"attachlibrary", "Icons", "file", "kit.zip"}),
      wire_line({"detachlibrary", "   "}),
      wire_line({"detachlibrary", ""}),
      wire_line({"detachlibrary", "a\tb"}),
      wire_line({"detachlibrary", std::string(257, 'n')}),
      wire_line({"nodeexports", kNode, "1", "png", "0", ""}),
      wire_line({"nodeexports", kNode, "1", "png", "17", ""}),
      wire_line({"nodeexports", kNode, "1", "gif", "1", ""}),
      wire_line({"nodeexports", kNode, "1", "png", "1", "a/b"}),
      wire_line({"nodeexports", kNode, "9"}),
      wire_line({"removeinteraction", kNode, "0", ""}),
      wire_line({"newstyle", "color", "s,1,1,0,0,1"}),
      wire_line({"newstyle", "color", "s,1,1,0,0,1", std::string(257, 'n')}),
  });
}

// "align" and "distribute" are verbs of both codecs: the request reader
// asks the edit codec first, so a line with ids is an edit and one without
// a command.
TEST(EditRequests, AlignWithIdsIsAnEdit) {
  // With no count and no ids the edit codec refuses the line, so the request falls through to a
  // command.
  const auto command = Request::decode(wire_line({"align", "left"}));
  ASSERT_TRUE(command);
  EXPECT_TRUE(std::holds_alternative<Command>(command->value));
  const auto edit = Request::decode(wire_line({"align", "left", "1", kNode}));
  ASSERT_TRUE(edit);
  // Fatal, because the encoded text says nothing about which codec produced it; the type has to be
  // settled before comparing.
  ASSERT_TRUE(std::holds_alternative<Edit>(edit->value));
  EXPECT_EQ(edit->encode(), wire_line({"align", "left", "1", kNode}));
  // A single id is enough for the line to be an edit; reading sets no higher minimum for
  // distributing.
  const auto distribute = Request::decode(wire_line({"distribute", "horizontally", "1", kNode}));
  ASSERT_TRUE(distribute);
  EXPECT_TRUE(std::holds_alternative<Edit>(distribute->value));
}

}  // namespace FLORN_UNIT
}  // namespace florn::protocol
