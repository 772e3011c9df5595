/*
 * Checks the property codec and the inspector block that packs property values into one line.
 * Lines are built from fields, read through small helpers that split on US, and then compared with
 * what the encoder writes or required to read as nothing. The accepting and refusing lists are
 * meant to be read together, since they hold neighbouring values on either side of a limit. The
 * block tests build on `all_properties`, whose order fixes where a property's value sits in the
 * line.
 */
#include "protocol/codec/property.hpp"

#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "protocol/codec/inspector_properties.hpp"
#include "protocol/testing/wire_line.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

// `decode` takes the iterator by reference, so it needs a named one here. No check for leftover
// fields follows, because `decode` itself refuses them; compare `read_block` below, which has to
// make that check.
std::optional<Property> read(const std::string& line) {
  FieldIter fields = split_fields(line, kUnitSeparator);
  return Property::decode(fields);
}

TEST(Property, LinesReadAndWriteBack) {
  // These lines must be in exactly the form `encode` writes, because the loop compares text.
  // Spellings that read but are written differently, such as "1e3" or "+2", belong with the value
  // checks after the loop.
  const std::string lines[] = {
      wire_line({"agent activity", "1", "Drawing a%2C b%25"}),
      wire_line({"export setting", "0", "1", "webp", "2", "@2x"}),
      wire_line({"export publish", "1", "2", "3", "name", "1"}),
      wire_line({"place icon", "4", "5"}),
      wire_line({"theme list", ""}),
      wire_line({"theme apply", "7", "2"}),
      wire_line({"theme create", "0", "Dark \\u night"}),
      wire_line({"theme import", "0", "{}"}),
      wire_line({"constraint point", "start", "stretch"}),
      wire_line({"effect add", "background blur"}),
      wire_line({"effect remove", "15"}),
      wire_line({"effect color", "3", "3", "0.5"}),
      wire_line({"text family", "Inter%2C Display"}),
      wire_line({"text weight", "extra bold"}),
      wire_line({"text line height mode", "absolute"}),
      wire_line({"layout primary align", "space between"}),
      wire_line({"opacity", "1"}),
      wire_line({"opacity", "16777215"}),
      wire_line({"corner radius", "1", "2", "3", "4"}),
      wire_line({"blend mode", "linear dodge"}),
      wire_line({"min width", ""}),
      wire_line({"max height", "-0.5"}),
      wire_line({"paint color", "-1", "63", "1", "0", "0.5", "1"}),
      wire_line({"paint value", "7", "0", "s,1,1,0,0,1"}),
      wire_line({"paint style", "0", "0190a000-0000-7000-8000-000000000002"}),
      wire_line({"paint add", "-1"}),
      wire_line({"stroke cap", "0", "round"}),
      wire_line({"stroke dash", "2", "0", "4"}),
      wire_line({"stroke dash offset", "63", "-2.5"}),
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    const auto property = read(line);
    // Stops the test at the first unread line, since the next statement dereferences the optional.
    ASSERT_TRUE(property);
    EXPECT_EQ(property->encode(), line);
  }
  EXPECT_EQ(std::get<Property::Opacity>(read(wire_line({"opacity", "0.5"}))->value).value, 0.5f);
  // Opacity is not held to 0..1 when read: 1000 passes here and 16777215 above, while "paint
  // opacity" refuses 1.01 in the next test.
  EXPECT_EQ(std::get<Property::Opacity>(read(wire_line({"opacity", "1e3"}))->value).value, 1000.0f);
  // The two numbers of "theme apply" are read by different rules: a leading plus is accepted in
  // the position, but "+7" as the view is refused in the next test.
  EXPECT_EQ(read(wire_line({"theme apply", "7", "+2"})), (Property{Property::ThemeApply{7, 2}}));
  EXPECT_EQ(read(wire_line({"visible", "1"})), (Property{Property::Visible{true}}));
  // The name is unescaped on reading, so backslash-u becomes the US byte. The expected literal is
  // split in two because "\x1fb" would take the b as a further hex digit.
  EXPECT_EQ(std::get<Property::ThemeCreate>(read(wire_line({"theme create", "0", "a\\ub"}))->value).name,
            "a\x1f" "b");
}

TEST(Property, LinesThatReadAsNothing) {
  // Several entries sit one step past a value that reads: stack 8 and -2 against 7 and -1, effect
  // 16 against 15, stroke 64 against 63. Others fix the field count: "theme list" needs exactly
  // one field, which must be empty, so the bare word fails, and so does a second empty field.
  const std::string lines[] = {
      "opacity",
      wire_line({"opacity", "NaN"}),
      wire_line({"opacity", "inf"}),
      wire_line({"opacity", "16777216"}),
      wire_line({"opacity", "1", ""}),
      wire_line({"Opacity", "1"}),
      wire_line({"opacity ", "1"}),
      wire_line({"visible", "true"}),
      wire_line({"visible", "01"}),
      wire_line({"theme apply", "07", "2"}),
      wire_line({"theme apply", "+7", "2"}),
      "theme list",
      wire_line({"theme list", "x"}),
      wire_line({"theme list", "", ""}),
      wire_line({"paint add", "8"}),
      wire_line({"paint add", "-2"}),
      wire_line({"effect remove", "16"}),
      wire_line({"effect color", "0", "4", "0.5"}),
      wire_line({"effect color", "0", "0", "1.5"}),
      wire_line({"stroke cap", "0", "round", ""}),
      wire_line({"stroke move", "64", "0"}),
      wire_line({"paint value", "-1", "0", ""}),
      wire_line({"paint value", "-1", "0", "s,1,1,0,0,1;s,1,0,0,0,1"}),
      wire_line({"paint opacity", "-1", "0", "1.01"}),
      wire_line({"paint style", "-1", "nope"}),
      wire_line({"agent activity", "1", ""}),
      wire_line({"agent activity", "1", std::string(257, 'a')}),
      wire_line({"export setting", "0", "0", "png", "0", ""}),
      wire_line({"export setting", "0", "0", "png", "17", ""}),
      wire_line({"export setting", "0", "0", "PNG", "1", ""}),
      wire_line({"export setting", "0", "0", "png", "1", "a/b"}),
      wire_line({"text family", std::string(257, 'f')}),
      wire_line({"text family", "a\tb"}),
      wire_line({"theme create", "0", std::string(257, 'n')}),
      wire_line({"theme import", "0", std::string(262145, 'p')}),
      wire_line({"blend mode", "darken"}),
      wire_line({"width mode", "auto"}),
      wire_line({"corner radius", "1", "2", "3"}),
  };
  for (const auto& line : lines) {
    // The trace is cut to 80 bytes because one of the lines carries a payload of 262145 bytes.
    SCOPED_TRACE(testing::PrintToString(line.substr(0, 80)));
    EXPECT_FALSE(read(line));
  }
}

TEST(Property, NamedAloneValuesAndWords) {
  EXPECT_EQ(Property::from_wire("paint value"),
            (Property{Property::PaintValue{-1, 0, domain::Paint{domain::Paint::Solid{{0, 0, 0, 1}, true}}}}));
  // The default style id can be had by naming the word alone, even though a line with a malformed
  // id does not read.
  EXPECT_EQ(Property::from_wire("paint style"), (Property{Property::PaintStyle{-1, domain::StyleId{}}}));
  EXPECT_EQ(Property::from_wire("clips content"), (Property{Property::ClipsContent{false}}));
  EXPECT_EQ(Property::from_wire("effect offset y"), (Property{Property::EffectOffsetY{0, 4}}));
  EXPECT_FALSE(Property::from_wire("opacity "));
  EXPECT_FALSE(Property::from_wire("Opacity"));
  // Every word reads back to its own variant.
  for (std::size_t i = 0; i < std::variant_size_v<Property::Variant>; ++i) {
    // This also catches a word used twice: the lookup can give one index per word, so the other
    // variant would fail the comparison.
    const auto property = Property::from_wire(Property::word_at(i));
    ASSERT_TRUE(property);
    EXPECT_EQ(property->value.index(), i);
  }
  const auto all = Property::all_properties();
  ASSERT_EQ(all.size(), 84u);
  // List positions differ from variant indices. "theme list" has index 6 but position 5, because
  // "place icon" moved to the end; "stroke dash offset" has index 85 but position 82, because
  // "paint value" and "paint style" are left out as well.
  EXPECT_EQ(Property::word_at(all[5]), "theme list");
  EXPECT_EQ(Property::word_at(all[83]), "place icon");
  EXPECT_EQ(Property::word_at(all[82]), "stroke dash offset");

  // Encoding can lose a value: `Darken` is written as "normal", and "darken" is not accepted as a
  // word on reading either.
  EXPECT_EQ((Property{Property::BlendMode{domain::BlendMode::Darken}}).encode(), wire_line({"blend mode", "normal"}));
  // An unset limit still writes its separator and an empty field. In the same way "theme list"
  // gives one empty value field, not an empty vector.
  EXPECT_EQ((Property{Property::MinWidth{}}).encode(), "min width\x1f");
  EXPECT_EQ((Property{Property::ThemeList{}}).encode_control_value(), std::vector<std::string>{""});
  EXPECT_EQ((Property{Property::ConstraintPoint{domain::Anchor::Start, domain::Anchor::Stretch}}).encode_control_value(),
            (std::vector<std::string>{"start", "stretch"}));
}

TEST(Property, EqualityComparesPayloadsByValue) {
  using P = Property;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_NE((P{P::MinWidth{std::nullopt}}), (P{P::MinWidth{0.0F}}));
  EXPECT_EQ((P{P::MinWidth{std::nullopt}}), (P{P::MinWidth{std::nullopt}}));
  EXPECT_EQ((P{P::Opacity{0.0F}}), (P{P::Opacity{-0.0F}}));
  EXPECT_NE((P{P::Opacity{nan}}), (P{P::Opacity{nan}}));
  // Both sides hold the same 0, so it is the variant's alternative that makes them differ.
  EXPECT_NE((P{P::MinWidth{0.0F}}), (P{P::MaxWidth{0.0F}}));
  EXPECT_NE((P{P::EffectColor{1, 2, 0.5F}}), (P{P::EffectColor{1, 3, 0.5F}}));
  EXPECT_NE((P{P::EffectColor{1, 2, 0.5F}}), (P{P::EffectColor{0, 2, 0.5F}}));
  const domain::Paint red{domain::Paint::Solid{domain::Rgba{1, 0, 0, 1}, true}};
  const domain::Paint blue{domain::Paint::Solid{domain::Rgba{0, 0, 1, 1}, true}};
  EXPECT_EQ((P{P::PaintValue{0, 1, red}}), (P{P::PaintValue{0, 1, red}}));
  EXPECT_NE((P{P::PaintValue{0, 1, red}}), (P{P::PaintValue{0, 1, blue}}));
  EXPECT_NE((P{P::PaintValue{0, 1, red}}), (P{P::PaintValue{1, 1, red}}));
  // One paint holding a NaN channel agrees with nothing, itself included,
  // so two nodes sharing it show their paint as mixed.
  const P dim{P::PaintValue{0, 1, domain::Paint{domain::Paint::Solid{domain::Rgba{nan, 0, 0, 1}, true}}}};
  EXPECT_NE(dim, dim);
  EXPECT_EQ((P{P::ThemeList{}}), (P{P::ThemeList{}}));
}

TEST(Property, FamilyEncoding) {
  EXPECT_EQ(encode_font_family("a,%"), "a%2C%25");
  EXPECT_EQ(decode_font_family("a%2C%25"), "a,%");
  // Decoding is a single pass: "%25" turns into "%", and the result is not scanned again, so the
  // "2C" after it stays text. A second pass would turn it into a comma.
  EXPECT_EQ(decode_font_family("%252C"), "%2C");
  EXPECT_EQ(encode_font_family("%2C"), "%252C");
  EXPECT_EQ(encode_font_family("\xE2\x80\x94"), "%E2%80%94");
  EXPECT_EQ(decode_font_family("%E2%80%94"), "\xE2\x80\x94");
  EXPECT_EQ(encode_font_family("\x1d\x1e\x1f"), "%1D%1E%1F");
  // "%41" would be "A" in general percent decoding, but the encoder does not produce it, so it
  // stays as it is.
  EXPECT_EQ(decode_font_family("%41"), "%41");
  EXPECT_EQ(encode_font_family(""), "");
  // Encodes to "%25%252C%2C%1F%E2%80%94%2525 " followed by the untouched en dash. That dash shares
  // its first two bytes with the em dash, so matching on less than all three bytes would damage
  // it.
  const std::string tricky = "%%2C,\x1f\xE2\x80\x94%25 \xE2\x80\x93";
  EXPECT_EQ(decode_font_family(encode_font_family(tricky)), tricky);
}

// ---------------------------------------------------------------------------
// Inspector property block

std::vector<std::string> mixed_values() { return std::vector<std::string>(84, std::string(kMixedMarker)); }

// Joins the supported list, the values and the tail with US and checks no counts, so tests can
// pass too few or too many fields. A well-formed line has 1 + 84 + 8 = 93 fields.
std::string block_line(const std::string& supported, const std::vector<std::string>& values,
                       const std::vector<std::string>& tail) {
  std::string line = supported;
  for (const auto& value : values) line += "\x1f" + value;
  for (const auto& field : tail) line += "\x1f" + field;
  return line;
}

// The first four fields are optional numbers, where empty means none. The other four use "-" for
// absent; the last of them carries the escaped export view.
const std::vector<std::string> kEmptyTail{"", "", "", "", "-", "-", "-", "-"};

std::optional<InspectorProperties> read_block(const std::string& line) {
  FieldIter fields = split_fields(line, kUnitSeparator);
  auto block = decode_inspector_properties(fields);
  // Turns a block followed by further fields into a failure, which the `too_many` case relies on.
  if (block && !fields.done()) return std::nullopt;
  return block;
}

// The word must be one that `all_properties` lists. For any other, such as "paint value", nothing
// is replaced and the line stays fully mixed, which reads successfully.
std::string with_value(std::string_view word, const std::string& value) {
  auto values = mixed_values();
  for (std::size_t i = 0; i < 84; ++i) {
    if (Property::word_at(Property::all_properties()[i]) == word) values[i] = value;
  }
  return block_line("", values, kEmptyTail);
}

TEST(InspectorBlock, ReadsAndWritesBack) {
  const auto mixed = read_block(block_line("", mixed_values(), kEmptyTail));
  ASSERT_TRUE(mixed);
  EXPECT_TRUE(mixed->values.empty());
  EXPECT_TRUE(mixed->supported.empty());

  auto values = mixed_values();
  // Inside the block a value's own fields are joined by commas instead of US, so this is "agent
  // activity" with its flag and message.
  values[0] = "1,busy";
  values[5] = "";
  values[47 - 1] = "0.5";  // "opacity": one before its table position, "place icon" having moved
  ExportView view{3, {{domain::ExportFormat::Pdf, 2, "@2x"}}, {"out\\dir", "b"}, "t,x"};
  // The encoded view contains US bytes itself, so it is escaped to travel as one field of the
  // block.
  const std::string line =
      block_line("opacity,paint color,theme list", values,
                 {"1", "", "-0.5", "2", "s,1,1,0,0,1~-~", "-", "layer blur|1|2~", escape_field(view.encode())});
  const auto block = read_block(line);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->supported.size(), 3u);
  ASSERT_EQ(block->values.size(), 3u);
  // Mixed entries are left out of `values`, so opacity, at position 46 in the line, comes third
  // after positions 0 and 5.
  EXPECT_EQ(block->values[2], (Property{Property::Opacity{0.5f}}));
  EXPECT_EQ(block->numbers[2], -0.5f);
  EXPECT_FALSE(block->numbers[1]);
  // "~" separates the paints: the solid, "-" and the empty piece after the last "~" make three.
  EXPECT_EQ(block->paints->size(), 3u);
  EXPECT_FALSE(block->strokes);
  EXPECT_EQ(block->export_view, view);
  std::string written;
  encode_inspector_properties(written, *block);
  // The encoder puts US before the first field too, hence the extra byte in front of the line.
  EXPECT_EQ(written, "\x1f" + line);

  EXPECT_TRUE(read_block(with_value("paint color", "0,1,1,0,0,1")));
}

TEST(InspectorBlock, BlocksThatFail) {
  auto too_many = kEmptyTail;
  too_many.push_back("");
  // The literal is split because "\x1f9" would be read as a single hex escape.
  const std::string view9 = "0\x1f" "9";
  // "0,5" fails because the comma makes two fields where opacity takes one, and the paint color
  // lacks its sixth value, alpha.
  const std::string lines[] = {
      with_value("opacity", "0,5"),
      with_value("paint color", "0,1,1,0,0"),
      block_line("opacity,", mixed_values(), kEmptyTail),
      block_line("Opacity", mixed_values(), kEmptyTail),
      block_line("", std::vector<std::string>(83, std::string(kMixedMarker)), kEmptyTail),
      block_line("", mixed_values(), {"", "", "nan", "", "-", "-", "-", "-"}),
      block_line("", mixed_values(), {"", "", "", "x", "-", "-", "-", "-"}),
      block_line("", mixed_values(), {"", "", "", "", "s,1~x", "-", "-", "-"}),
      block_line("", mixed_values(), too_many),
      block_line("", mixed_values(), {"", "", "", "", "-", "-", "-", escape_field(view9)}),
  };
  for (const auto& line : lines) EXPECT_FALSE(read_block(line)) << testing::PrintToString(line.substr(0, 60));

  const std::string views[] = {
      wire_line({"0", "9"}),
      wire_line({"0", "1", "png", "0", "", "0", ""}),
      wire_line({"0", "1", "png", "17", "", "0", ""}),
      wire_line({"0", "1", "png", "1", "a/b", "0", ""}),
      wire_line({"0", "0", "3", "a", "b"}),
      wire_line({"0", "0", "1", "a", "b", "c"}),
      wire_line({"0", "0", "0"}),
  };
  for (const auto& text : views) EXPECT_FALSE(ExportView::decode(text)) << testing::PrintToString(text);
  // Reads as view 0, one setting (png, scale 16, empty suffix), a list of one, "a", and the
  // closing text "b". Scale 17 is refused above, and so is a list count of 3 with too few fields
  // after it.
  EXPECT_TRUE(ExportView::decode(wire_line({"0", "1", "png", "16", "", "1", "a", "b"})));
}

}  // namespace FLORN_UNIT
}  // namespace florn::protocol
