#include "base/text/description.hpp"

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

// Icons { total: 2, names: ["a", "b"] } with an empty record and a tuple.
void write_sample(Description& out) {
  out.list();
  out.record("Icons").field("total").unsigned_integer(2).field("names").list().string("a").string("b").end().end();
  out.record("Ok").end();
  out.tuple("Recovery").list().end().end();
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
  out.tuple("T").string("a\"b\\\t").f32(-0.0F).f64(1e16).f32(1.0F).none().boolean(false).integer(-3).end();
  EXPECT_EQ(out.text(), R"(T("a\"b\\\t", -0.0, 1e16, 1.0, None, false, -3))");
}

}  // namespace FLORN_UNIT
}  // namespace florn::base
