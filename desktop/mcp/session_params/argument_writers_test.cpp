// Decoded arguments written back into argument objects: members left out
// when absent, floats in float form, unions as the alternative they hold,
// and the apply_edits batch as one normalised {"edits": [...]} object.

#include <gtest/gtest.h>

#include "mcp/nodes/node_paints.hpp"
#include "mcp/session/argument_values.hpp"
#include "mcp/session_params/batch_edits.hpp"
#include "mcp/session_params/layout_arguments.hpp"
#include "mcp/session_params/text_arguments.hpp"
#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::json_of;
using testing::text_of;

// `text` decoded as T, then written back as compact text.
template <typename T>
std::string rewritten(std::string_view text) {
  // A refused decode comes back as its message text, so a failing case shows the reason in the
  // EXPECT_EQ output and the empty result is not dereferenced.
  auto decoded = params::decode_argument(json_of(text), params::reader_for<T>());
  if (!decoded) return decoded.error().message();
  return text_of(params::write_value(*decoded));
}

// A handle in UUID form; the batch cases expect it back character for character.
constexpr const char* kHandle = "0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5";

// The expected texts list members alphabetically, whatever order the input had: "type" comes first
// in each object input and last in the written paint.
TEST(ArgumentWriters, ValuesWrittenBack) {
  struct Case {
    const char* input;
    const char* written;
  };
  // The rows mix the accepted input forms: the tag as a plain name, the tag as {"solid": null},
  // and a whole paint as an array read by position. In the last row the null in second place is
  // left out and the final 1 becomes "opacity":1.0. Whole-number members such as columns and rows
  // stay 1, while colour channels and point coordinates gain a ".0".
  const Case paints[] = {
      {R"({"type": "gradient", "gradient": {"gradientType": "linear", "stops": []}})",
       R"({"gradient":{"gradientType":"linear","stops":[]},"type":"gradient"})"},
      {R"({"type": "meshGradient", "columns": 1, "rows": 1, "points": [[[0, 1], {"red": 1, "green": 0, "blue": 0}]]})",
       R"({"columns":1,"points":[[[0.0,1.0],{"blue":0.0,"green":0.0,"red":1.0}]],"rows":1,"type":"meshGradient"})"},
      {R"({"type": {"solid": null}, "color": [1, 0, 0, 0.5], "enabled": null})",
       R"({"color":{"alpha":0.5,"blue":0.0,"green":0.0,"red":1.0},"type":"solid"})"},
      {R"(["image", null, "fit", false, 1])", R"({"enabled":false,"fit":"fit","opacity":1.0,"type":"image"})"},
  };
  for (const Case& c : paints) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(rewritten<nodes::SetNodePaintsPaintsItem>(c.input), c.written);
  }
  EXPECT_EQ(rewritten<SetSizingSizingWidth>(R"({"mode": "fill"})"), R"({"mode":"fill"})");
  // With no member required, an empty object decodes and stays empty; no defaults are filled in.
  EXPECT_EQ(rewritten<SetSizingSizingWidth>("{}"), "{}");
  EXPECT_EQ(rewritten<SetSizingSizingWidth>(R"({"min": 120})"), R"({"min":120.0})");
  // Three channels give no "alpha" member, unlike the four-element colour among the paints above.
  EXPECT_EQ(rewritten<ApplyEditsEditsItemV13ColorsItem>("[1, 0, 0]"), R"({"blue":0.0,"green":0.0,"red":1.0})");
  EXPECT_EQ(rewritten<CreateStyleValueV1Text>(R"({"family": "Inter", "size": 12, "weight": "semi bold", "color": [0, 0, 0]})"),
            R"({"color":{"blue":0.0,"green":0.0,"red":0.0},"family":"Inter","size":12.0,"weight":"semi bold"})");
  // The radius union keeps the alternative it was given: one number is not spread into four
  // corners, and four are not collapsed into one.
  EXPECT_EQ(rewritten<ApplyEditsEditsItemV16Radius>("8"), "8.0");
  EXPECT_EQ(rewritten<ApplyEditsEditsItemV16Radius>("[1, 2, 3, 4]"), "[1.0,2.0,3.0,4.0]");
}

TEST(ArgumentWriters, BatchReencoding) {
  // The handle with its JSON quotes already on, ready to be spliced between raw string pieces.
  const std::string h = std::string("\"") + kHandle + "\"";
  // Decodes the bare list and lets write_batch wrap it, which is why the inputs are arrays and the
  // expected texts are objects.
  const auto batch = [](const std::string& text) {
    auto edits = params::decode_argument(json_of(text), params::reader_for<std::vector<ApplyEditsEditsItem>>());
    EXPECT_TRUE(edits) << edits.error().message();
    return text_of(write_batch(*edits));
  };
  EXPECT_EQ(batch("[]"), R"({"edits":[]})");
  EXPECT_EQ(batch(R"([{"kind": "createFrame", "parent": )" + h +
                  R"(, "x": 10, "y": -2, "width": 100, "height": 50.5, "name": "F"}])"),
            std::string(R"({"edits":[{"height":50.5,"kind":"createFrame","name":"F","parent":)") + h +
                R"(,"width":100.0,"x":10.0,"y":-2.0}]})");
  // An explicit null parent counts as absent, so neither it nor the omitted name is written.
  EXPECT_EQ(batch(R"([{"kind": "createFrame", "parent": null, "x": 0, "y": 0, "width": 1, "height": 1}])"),
            R"({"edits":[{"height":1.0,"kind":"createFrame","width":1.0,"x":0.0,"y":0.0}]})");
  EXPECT_EQ(batch(R"([{"kind": {"moveNode": null}, "node": )" + h + R"(, "x": 1, "y": 2}])"),
            std::string(R"({"edits":[{"kind":"moveNode","node":)") + h + R"(,"x":1.0,"y":2.0}]})");
  // Positions follow the record's field order: kind, node, parent, index. The null parent
  // disappears and -1 stays an integer.
  EXPECT_EQ(batch(R"([["reparentNode", )" + h + R"(, null, -1]])"),
            std::string(R"({"edits":[{"index":-1,"kind":"reparentNode","node":)") + h + "}]}");
  EXPECT_EQ(batch(R"([["setNodeLocked", )" + h + R"(, true]])"),
            std::string(R"({"edits":[{"kind":"setNodeLocked","locked":true,"node":)") + h + "}]}");
}

TEST(ArgumentValues, MembersByNamesAndTexts) {
  const json::Value object = json_of(R"({"node": "N", "x": 10.0, "list": [1, 2]})");
  // The result follows the order of these names, not the object's, so "missing" must give a null
  // at index 2.
  const std::string_view names[] = {"x", "node", "missing", "list"};
  const auto values = session::members_by_names(object, names);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_TRUE(values[2].is_null());
  // A value that is not an object yields nulls as well, instead of failing.
  EXPECT_TRUE(session::members_by_names(json_of("[1]"), names)[0].is_null());
  const json::Value texts = json_of(R"([null, true, false, "a", 10.0, [1, 2]])");
  // Null becomes an empty text, booleans become 1 and 0, strings lose their quotes, 10.0 keeps its
  // float form, and a nested list is written as compact JSON.
  EXPECT_EQ(session::values_to_texts(texts.as_array()),
            (std::vector<std::string>{"", "1", "0", "a", "10.0", "[1,2]"}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params
