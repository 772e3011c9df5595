/*
 * Checks descriptions by comparing whole texts, in both layouts and through both outputs.
 * `write_sample` nests the container kinds in one shared sample, used for the two layouts and
 * again to compare a sink's text with the description's own. `ShortSink` limits how much is
 * accepted and counts the writes offered, which shows where a description stops.
 */
#include "base/text/description.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

// Icons { total: 2, names: ["a", "b"] } with an empty record and a tuple.
void write_sample(Description& out) {
  out.list();
  out.record("Icons").field("total").unsigned_integer(2).field("names").list().string("a").string("b").end().end();
  out.record("Ok").end();
  // The first `end` closes the empty list and the second closes the tuple.
  out.tuple("Recovery").list().end().end();
  // `some` opens a container of its own, so it needs an `end` before the next field of the record.
  out.record("Point").field("at").some().f32(1e-5F).end().field("scale").f64(2).end();
  out.end();
}

TEST(Description, WritesCompactAndExpandedLayouts) {
  Description compact;
  write_sample(compact);
  EXPECT_EQ(compact.text(),
            R"([Icons { total: 2, names: ["a", "b"] }, Ok, Recovery([]), Point { at: Some(1e-5), scale: 2.0 }])");
  Description expanded(DescriptionLayout::Expanded);
  write_sample(expanded);
  EXPECT_EQ(expanded.text(),
            "[\n"
            "    Icons {\n"
            "        total: 2,\n"
            "        names: [\n"
            "            \"a\",\n"
            "            \"b\",\n"
            "        ],\n"
            "    },\n"
            "    Ok,\n"
            "    Recovery(\n"
            "        [],\n"
            "    ),\n"
            "    Point {\n"
            "        at: Some(\n"
            "            1e-5,\n"
            "        ),\n"
            "        scale: 2.0,\n"
            "    },\n"
            "]");
}

TEST(Description, QuotesTextsAndSpellsFloats) {
  Description out;
  // The text passed in is a, quote, b, backslash and tab; the last three of those that need
  // escaping come back escaped.
  out.tuple("T").string("a\"b\\\t").f32(-0.0F).f64(1e16).f32(1.0F).none().boolean(false).integer(-3).end();
  EXPECT_EQ(out.text(), R"(T("a\"b\\\t", -0.0, 1e16, 1.0, None, false, -3))");
}

TEST(Description, HiddenMembersEndWithTwoDots) {
  const auto write = [](Description& out) {
    out.record("Shaper").field("cached_runs").unsigned_integer(0).field("shapes_performed").unsigned_integer(0);
    out.end_hidden();
  };
  Description compact;
  write(compact);
  EXPECT_EQ(compact.text(), "Shaper { cached_runs: 0, shapes_performed: 0, .. }");
  Description expanded(DescriptionLayout::Expanded);
  write(expanded);
  EXPECT_EQ(expanded.text(), "Shaper {\n    cached_runs: 0,\n    shapes_performed: 0,\n    ..\n}");
  Description bare;
  // With no field written, `end_hidden` has to supply the opening brace as well.
  bare.record("Hidden").end_hidden();
  EXPECT_EQ(bare.text(), "Hidden { .. }");
}

TEST(Description, FloatsTakeTheDebugForm) {
  Description out;
  // 0.00001F is below 1e-4 and 1e16F is at the upper bound, so both take the exponent form; the
  // others stay positional.
  out.list().f32(1.0F).f32(0.00001F).f32(1e16F).f32(-0.0F).f32(0.25F).end();
  EXPECT_EQ(out.text(), "[1.0, 1e-5, 1e16, -0.0, 0.25]");
}

// Takes `room` bytes, then refuses every write.
class ShortSink : public DescriptionSink {
 public:
  explicit ShortSink(std::size_t room) : room_(room) {}
  // A text is taken whole or not at all, and a refusal leaves the remaining room unchanged.
  bool write(std::string_view text) override {
    ++writes;
    if (text.size() > room_) return false;
    room_ -= text.size();
    written += text;
    return true;
  }
  std::string written;
  int writes = 0;

 private:
  std::size_t room_;
};

TEST(Description, TheFirstRefusalOfASinkStopsTheDescription) {
  // "Point", " { ", "x" and ": " use 11 of the 12 bytes, so the three bytes of "1.0" are the first
  // text refused.
  ShortSink sink(12);
  Description out(sink, DescriptionLayout::Compact);
  out.record("Point").field("x").f32(1.0F).field("y").f32(2.0F).end();
  EXPECT_TRUE(out.refused());
  EXPECT_EQ(sink.written, "Point { x: ");
  const int writes = sink.writes;
  out.record("More").field("z").boolean(true).end();
  EXPECT_EQ(sink.writes, writes) << "nothing is offered after a refusal";

  ShortSink roomy(1000);
  Description whole(roomy, DescriptionLayout::Expanded);
  write_sample(whole);
  EXPECT_FALSE(whole.refused());
  Description reference(DescriptionLayout::Expanded);
  write_sample(reference);
  EXPECT_EQ(roomy.written, reference.text());
  // Text that goes to a sink is not also kept in the description.
  EXPECT_TRUE(whole.text().empty());
}

}  // namespace FLORN_UNIT
}  // namespace florn::base
