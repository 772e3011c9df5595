/*
 * Fixes how argument JSON decodes into the shared parameter records, down to the exact wording of
 * the refusals. The templates at the top decode an argument text and reduce the result to one
 * string, which tables of cases compare; separate assertions then look at decoded values. Schemas
 * are not consulted here, so input outside a published bound can still decode.
 */
#include "mcp/params/shared_records.hpp"

#include <gtest/gtest.h>

#include "mcp/testing/json_text.hpp"

namespace florn::mcp::params {
namespace FLORN_UNIT {

using testing::json_of;

// Gives "decoded" on success and the error message otherwise, so that one table can hold both
// outcomes. The caller has to name T, since it cannot be deduced from the argument text.
template <typename T>
std::string refusal(const char* arguments) {
  auto decoded = decode<T>(json_of(arguments));
  if (decoded) return "decoded";
  return decoded.error().message();
}

struct Case {
  const char* arguments;
  const char* outcome;
};

template <typename T>
void expect_outcomes(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(refusal<T>(c.arguments), c.outcome);
  }
}

TEST(SharedRecords, EmptyTakesNothing) {
  // An empty array decodes like an empty object, because records also take their members by
  // position; here a single element is already one too many.
  expect_outcomes<Empty>({
      {"{}", "decoded"},
      {"[]", "decoded"},
      {R"({"verbose": true})", "unknown field `verbose`, there are no fields"},
      {"[1]", "invalid length 1, expected fewer elements in array"},
      {"true", "invalid type: boolean `true`, expected struct Empty"},
  });
}

TEST(SharedRecords, NodesTakesAnOptionalHandle) {
  expect_outcomes<Nodes>({
      {R"({"under": null})", "decoded"},
      {"{}", "decoded"},
      {R"({"under": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"depth": 1})", "unknown field `depth`, expected `under`"},
      {R"([null, null])", "invalid length 2, expected fewer elements in array"},
      {R"("x")", "invalid type: string \"x\", expected struct Nodes"},
  });
  // Position 0 of the array form is under, and the string becomes the handle's text although it is
  // no UUID.
  EXPECT_EQ(decode<Nodes>(json_of(R"(["abc"])"))->under, Handle{"abc"});
  EXPECT_FALSE(decode<Nodes>(json_of(R"({"under": null})"))->under.has_value());
}

TEST(SharedRecords, SelectTakesAListOfStrings) {
  expect_outcomes<Select>({
      {"{}", "missing field `nodes`"},
      {R"({"nodes": [1]})", "invalid type: integer `1`, expected a string"},
      {R"({"nodes": null})", "invalid type: unit value, expected a sequence"},
      {R"({"nodes": "a"})", "invalid type: string \"a\", expected a sequence"},
      {"[]", "invalid length 0, expected struct Select with 1 element"},
      {R"([["a"], 2])", "invalid length 2, expected fewer elements in array"},
  });
  // Bounds are validation's: an empty list decodes.
  EXPECT_TRUE(decode<Select>(json_of(R"({"nodes": []})"))->nodes.empty());
  // The handles keep the order given, which matters because it is the order of selection.
  EXPECT_EQ(decode<Select>(json_of(R"({"nodes": ["b", "a"]})"))->nodes, (std::vector<Handle>{{"b"}, {"a"}}));
}

TEST(SharedRecords, ActivateTakesAnUnsignedIndex) {
  // -1 is an integer outside the range and gives "invalid value", while 2.0 is refused as "invalid
  // type" for its floating point form, even though it has no fraction.
  expect_outcomes<Activate>({
      {R"({"index": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"index": 1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"index": 2.0})", "invalid type: floating point `2.0`, expected u64"},
      {R"({"index": true})", "invalid type: boolean `true`, expected u64"},
      {R"({"index": "1"})", "invalid type: string \"1\", expected u64"},
      {R"({"index": null})", "invalid type: unit value, expected u64"},
      {"{}", "missing field `index`"},
      {"[]", "invalid length 0, expected struct Activate with 1 element"},
  });
  // One above the published maximum, and still decoded exactly.
  EXPECT_EQ(decode<Activate>(json_of(R"({"index": 9007199254740992})"))->index, 9007199254740992u);
}

TEST(SharedRecords, ScreenshotTakesAFrameAndAWidth) {
  // 4294967296 is 2^32, one above the largest u32; that largest value is accepted further down.
  expect_outcomes<Screenshot>({
      {"{}", "decoded"},
      {"[]", "decoded"},
      {R"({"frame": {"page": 1}})", "unknown field `page`, expected `scene` or `node`"},
      {R"({"frame": {"scene": 5}})", "invalid type: integer `5`, expected a string"},
      {R"({"frame": ["s", "n", "x"]})", "invalid length 3, expected fewer elements in array"},
      {R"({"frame": true})", "invalid type: boolean `true`, expected struct Frame"},
      {R"({"maxWidth": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"maxWidth": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"maxWidth": 512.5})", "invalid type: floating point `512.5`, expected u32"},
      // Members are read in byte order of their names.
      {R"({"zoom": 1, "frame": 5})", "invalid type: integer `5`, expected struct Frame"},
      {R"({"frame": 5, "a": 1})", "unknown field `a`, expected `frame` or `maxWidth`"},
  });
  EXPECT_EQ(*decode<Screenshot>(json_of(R"({"frame": null})")), Screenshot{});
  // An empty object gives a frame that is present but has no members set, unlike null, which
  // leaves the frame absent.
  EXPECT_EQ(*decode<Screenshot>(json_of(R"({"frame": {}, "maxWidth": 4294967295})")),
            (Screenshot{.frame = Frame{}, .max_width = 4294967295u}));
  Frame scene_only;
  scene_only.scene = Handle{"s"};
  EXPECT_EQ(decode<Screenshot>(json_of(R"({"frame": ["s"]})"))->frame, scene_only);
  Frame node_only;
  node_only.node = Handle{"n"};
  // A null scene counts as absent, so the result equals a frame that names the node alone.
  EXPECT_EQ(decode<Screenshot>(json_of(R"({"frame": {"node": "n", "scene": null}})"))->frame, node_only);
}

}  // namespace
}  // namespace florn::mcp::params
