/*
 * Tests lights, and cameras along with them, through the node payload entry points, so the outer
 * "type" dispatch is covered too. Payloads are written to text, read back in the Tree context and
 * compared, and malformed texts are matched against their exact refusal messages.
 */
#include "infrastructure/format/light_json.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/format/node_data_json.hpp"
#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Camera;
using domain::Light;
using domain::LightKind;
using domain::NodeData;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

// Writing can fail, so the result is checked before it is used. ASSERT_TRUE needs a function that
// returns void; hence the softer EXPECT_TRUE and an empty text on failure, which then fails the
// caller's comparison.
std::string written(NodeData data) {
  auto value = node_data_to_json_value(data);
  EXPECT_TRUE(value);
  return value ? compact(*value) : std::string();
}

TEST(LightJson, CamerasAndLightsWriteEveryMember) {
  // The floats are widened to double before printing, so 0.8F appears as 0.800000011920929 and not
  // as 0.8.
  EXPECT_EQ(written(NodeData{Camera{0.8F, 0.1F, 1000.0F}}),
            R"({"far":1000.0,"fieldOfViewY":0.800000011920929,"near":0.10000000149011612,"type":"camera"})");
  EXPECT_EQ(written(NodeData{Light{{LightKind::Spot{10.0F, 0.5F}}, {1, 1, 1, 1}, 2.0F, true}}),
            R"({"castsShadows":true,"color":{"alpha":1.0,"blue":1.0,"green":1.0,"red":1.0},"intensity":2.0,)"
            R"("kind":{"cone_angle":0.5,"range":10.0,"type":"spot"},"type":"light"})");
  // Black, zero intensity and no shadows are still written out in full; only the kind is shorter,
  // as a directional light has no range.
  EXPECT_EQ(written(NodeData{Light{{LightKind::Directional{}}, {0, 0, 0, 1}, 0.0F, false}}),
            R"({"castsShadows":false,"color":{"alpha":1.0,"blue":0.0,"green":0.0,"red":0.0},"intensity":0.0,)"
            R"("kind":{"type":"directional"},"type":"light"})");
}

TEST(LightJson, EveryKindRoundTrips) {
  const NodeData payloads[] = {
      NodeData{Camera{0.8F, 5.0F, 1.0F}},  // the format does not compare near and far
      NodeData{Light{{LightKind::Directional{}}, {0.5F, 0.25F, 1, 1}, 3.0F, true}},
      NodeData{Light{{LightKind::Point{7.5F}}, {1, 0, 0, 1}, 0.0F, false}},
      NodeData{Light{{LightKind::Spot{10.0F, 3.14159274F}}, {1, 1, 1, 1}, 1.0F, true}},
  };
  for (const NodeData& payload : payloads) {
    const std::string text = written(payload);
    SCOPED_TRACE(text);
    auto read = read_from(text, &read_node_data, Context::Tree);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, payload);
    // Writing the value a second time must give the same text, which also catches differences that
    // equality lets through, such as the sign of a zero.
    EXPECT_EQ(written(*read), text);
  }
}

// The stray range of 4 is ignored, not refused, and the colour is given in its array form.
TEST(LightJson, ADirectionalKindSkipsWhatItDoesNotHold) {
  auto read = read_from(R"({"type": "light", "kind": {"type": "directional", "range": 4}, "color": [1, 1, 1, 1],)"
                        R"( "intensity": 1, "castsShadows": false})",
                        &read_node_data, Context::Tree);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(std::get<Light>(read->kind).kind, LightKind{LightKind::Directional{}});
}

TEST(LightJson, BadPayloadsAreRefusedWithTheirMessages) {
  // The kind is spliced in as raw JSON, so a case can pass an object, an array or a bare string.
  // Giving a different rest replaces "castsShadows" and so lets a case spoil or omit that member.
  auto light = [](std::string_view kind, std::string_view rest = R"("castsShadows": false)") {
    return std::string(R"({"type": "light", "color": [1, 1, 1, 1], "intensity": 1, "kind": )") + std::string(kind) +
           ", " + std::string(rest) + "}";
  };
  // The text for this case comes from the writer itself, which turns the NaN range into null; the
  // reader then refuses it as a number.
  Light nan_range{{LightKind::Point{std::nanf("")}}, {1, 1, 1, 1}, 1.0F, false};
  struct Case {
    std::string text;
    std::string message;
  };
  // An index tag must lie in 0 to 2, so 3 is a bad value, while -1 is not taken as an identifier
  // at all. In the array form the tag comes first and only the rest is counted: ["directional", 5]
  // has one element too many, and ["spot", 10] has one of the two it needs. The unknown "other"
  // member is skipped, so what gets reported is the missing "castsShadows".
  const Case cases[] = {
      {R"({"type": "camera", "near": 1, "far": 2})", "missing field `fieldOfViewY`"},
      {R"({"type": "camera", "fieldOfViewY": 1, "far": 2})", "missing field `near`"},
      {R"({"type": "camera", "fieldOfViewY": null, "near": 1, "far": 2})", "invalid type: null, expected f32"},
      {R"({"type": "light", "color": [1, 1, 1, 1], "intensity": 1, "castsShadows": false})", "missing field `kind`"},
      {light(R"({"type": "directional"})", R"("castsShadows": 1)"), "invalid type: integer `1`, expected a boolean"},
      {light(R"({"type": "directional"})", R"("other": 1)"), "missing field `castsShadows`"},
      {light(R"({"type": "area"})"), "unknown variant `area`, expected one of `directional`, `point`, `spot`"},
      {light(R"({"type": 3})"), "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {light(R"({"type": -1})"), "invalid type: integer `-1`, expected variant identifier"},
      {light(R"({"range": 1})"), "missing field `type`"},
      {light(R"({"type": "point"})"), "missing field `range`"},
      {light(R"({"type": "spot", "range": 10, "coneAngle": 0.5})"), "missing field `cone_angle`"},
      {light(R"(["directional", 5])"), "invalid length 1, expected 0 elements in sequence"},
      {light(R"(["spot", 10])"), "invalid length 1, expected struct variant LightKind::Spot with 2 elements"},
      {light(R"("point")"), "invalid type: string \"point\", expected internally tagged enum LightKind"},
      {written(NodeData{nan_range}), "invalid type: null, expected f32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_node_data, Context::Tree), c.message);
  }
}

}  // namespace
}  // namespace florn::infrastructure::format
