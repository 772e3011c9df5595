/*
 * Compares migrated documents with the expected result for each starting version from 3 to 7, and
 * checks that current documents and non-objects are left as they were. Both sides of a comparison
 * are parsed from literal text, so spacing and line breaks in the literals do not matter.
 */
#include "infrastructure/storage/document_migration.hpp"

#include <string>

#include <gtest/gtest.h>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"

namespace florn::infrastructure::document_migration {
namespace FLORN_UNIT {

// A literal that does not parse is reported with its text, and a default value is returned so the
// helper does not read an empty result.
json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

// The version is handed to migrate separately, so the text before need not carry a schemaVersion.
struct MigrationCase {
  const char* name;
  std::uint32_t version;
  const char* before;
  const char* after;
};

TEST(DocumentMigration, RewritesEachVersionIntoTheCurrentShape) {
  // The first case goes through all steps. Its path's null fill becomes an empty list, and its
  // stroke first gets paints from the colour, then "center" for "outside", and at last moves into
  // "strokes". The version 5 case shows both line heights: 0 is dropped and 1.5 is wrapped, and a
  // font size of 12 is carried over while a missing one becomes 16.0. The last two cases have
  // containers of the wrong kind, so only the version stamp changes.
  const MigrationCase cases[] = {
      {"version 3: fill colour, radius, outside stroke and empty text", 3,
       R"({"schemaVersion":3,"scenes":[{"id":"s1","nodes":{
            "f":{"data":{"type":"frame","fill":{"red":1,"green":0,"blue":0,"alpha":1},"cornerRadius":6}},
            "p":{"data":{"type":"path","fill":null,"stroke":{"color":{"red":0},"alignment":"outside","width":2}}},
            "t":{"data":{"type":"text"}}}}]})",
       R"({"schemaVersion":8,"scenes":[{"id":"s1","file":"scenes/s1.json","nodes":{
            "f":{"data":{"type":"frame","fill":[{"type":"solid","color":{"red":1,"green":0,"blue":0,"alpha":1}}],
                 "cornerRadius":{"topLeft":6.0,"topRight":6.0,"bottomRight":6.0,"bottomLeft":6.0}}},
            "p":{"data":{"type":"path","fill":[],"strokes":[{"paints":[{"type":"solid","color":{"red":0}}],
                 "alignment":"center","width":2}]}},
            "t":{"data":{"type":"text","spans":[{"text":"","style":{"family":"Inter","size":16.0,
                 "color":{"red":0.1,"green":0.1,"blue":0.1,"alpha":1.0}}}]}}}}]})"},
      {"version 4 keeps a frame's inside stroke", 4,
       R"({"scenes":[{"id":"s","nodes":{"f":{"data":{"type":"frame","stroke":{"alignment":"inside"}}}}}]})",
       R"({"schemaVersion":8,"scenes":[{"id":"s","file":"scenes/s.json",
            "nodes":{"f":{"data":{"type":"frame","strokes":[{"alignment":"inside"}]}}}}]})"},
      {"version 5 text line heights", 5,
       R"({"scenes":[{"id":"s","nodes":{
            "a":{"data":{"type":"text","content":"Hi","fontSize":12,"lineHeight":0}},
            "b":{"data":{"type":"text","lineHeight":1.5,"spans":[]}}}}]})",
       R"({"schemaVersion":8,"scenes":[{"id":"s","file":"scenes/s.json","nodes":{
            "a":{"data":{"type":"text","spans":[{"text":"Hi","style":{"family":"Inter","size":12,
                 "color":{"red":0.1,"green":0.1,"blue":0.1,"alpha":1.0}}}]}},
            "b":{"data":{"type":"text","lineHeight":{"type":"absolute","value":1.5},"spans":[{"text":"",
                 "style":{"family":"Inter","size":16.0,"color":{"red":0.1,"green":0.1,"blue":0.1,"alpha":1.0}}}]}}}}]})"},
      {"version 6 strokes beside stroke, and a null stroke", 6,
       R"({"scenes":[{"id":"s","nodes":{
            "a":{"data":{"type":"path","strokes":[1],"stroke":{"x":1}}},
            "b":{"data":{"type":"frame","stroke":null}}}}]})",
       R"({"schemaVersion":8,"scenes":[{"id":"s","file":"scenes/s.json","nodes":{
            "a":{"data":{"type":"path","strokes":[1]}},"b":{"data":{"type":"frame"}}}}]})"},
      {"version 7 scene files only for string ids", 7,
       R"({"scenes":[{"id":"abc","file":"old","nodes":{}},{"id":4},"x"]})",
       R"({"schemaVersion":8,"scenes":[{"id":"abc","file":"scenes/abc.json","nodes":{}},{"id":4},"x"]})"},
      {"shapes that do not fit are passed over", 3,
       R"({"scenes":{"a":1}})", R"({"schemaVersion":8,"scenes":{"a":1}})"},
      {"nodes as an array", 4,
       R"({"scenes":[{"nodes":[{"data":{"type":"path","stroke":{"alignment":"inside"}}}]}]})",
       R"({"schemaVersion":8,"scenes":[{"nodes":[{"data":{"type":"path","stroke":{"alignment":"inside"}}}]}]})"},
  };
  for (const auto& c : cases) {
    // Names the case in a failure, since all of them share the same assertions.
    SCOPED_TRACE(c.name);
    json::Value document = parsed(c.before);
    EXPECT_TRUE(migrate(document, c.version));
    // The written texts are compared first because a mismatch is easier to read there; the values
    // are then compared directly.
    EXPECT_EQ(json::to_text(document), json::to_text(parsed(c.after)));
    EXPECT_EQ(document, parsed(c.after));
  }
}

TEST(DocumentMigration, CurrentVersionAndNonObjectsStayUnchanged) {
  // The fill is an object on purpose: had step 3 run, it would have become a list with one paint.
  const std::string text = R"({"schemaVersion":8,"scenes":[{"id":"a","nodes":{"n":{"data":{"type":"frame","fill":{}}}}}]})";
  json::Value current = parsed(text);
  EXPECT_FALSE(migrate(current, 8));
  EXPECT_EQ(current, parsed(text));

  json::Value list = parsed("[1,2]");
  // The answer depends on the version alone, so it is true even for a list, which has no place for
  // a version stamp.
  EXPECT_TRUE(migrate(list, 5));
  EXPECT_EQ(list, parsed("[1,2]"));
}

}  // namespace
}  // namespace florn::infrastructure::document_migration
