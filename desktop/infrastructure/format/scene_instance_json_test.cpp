/*
 * Exercises scene instances and environments through the node data writer and reader, so the
 * "type" tag is part of each text. `plain_instance` supplies a value with nothing optional set,
 * and the tests change single fields of it to see which members appear. Reading is checked by
 * value, by round trip and by exact error message.
 */
#include "infrastructure/format/scene_instance_json.hpp"

#include <string>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "infrastructure/format/node_data_json.hpp"
#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Background;
using domain::Environment;
using domain::NodeData;
using domain::OverrideValue;
using domain::SceneInstance;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

// The prefix `b3-` and 64 hexadecimal digits, the form that the last test shows asset ids must
// have.
constexpr std::string_view kAsset = "b3-00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// Writing can fail. The failure is recorded and an empty string returned, so the caller carries
// on; an ASSERT would not compile in a function that returns a value.
std::string written(NodeData data) {
  auto value = node_data_to_json_value(data);
  EXPECT_TRUE(value);
  return value ? compact(*value) : std::string();
}

// Leaves auto-rotation, strokes, corner radius and overrides as `SceneInstance` sets them up,
// which is the state an absent member must read back to.
SceneInstance plain_instance(const domain::SceneId& scene) {
  SceneInstance instance;
  instance.scene = scene;
  instance.size = {320.0F, 200.0F};
  instance.interaction = domain::InstanceInteraction::Orbit;
  instance.background.kind = Background::Transparent{};
  instance.quality = domain::InstanceQuality::Standard;
  return instance;
}

// The unset auto-rotation still shows up, as null, while strokes, corners and overrides stay out.
TEST(SceneInstanceJson, APlainInstanceWritesOnlyItsAlwaysMembers) {
  const auto scene = domain::SceneId::fresh();
  EXPECT_EQ(written(NodeData{plain_instance(scene)}),
            fmt::format(R"({{"autoRotateSeconds":null,"background":{{"type":"transparent"}},"interaction":"orbit",)"
                        R"("quality":"standard","scene":"{}","size":[320.0,200.0],"type":"sceneInstance"}})",
                        scene));

  // -0.0 compares equal to 0.0, so such a corner must not bring the member into the text.
  SceneInstance negative_zero = plain_instance(scene);
  negative_zero.corner_radius = {-0.0F, 0.0F, 0.0F, 0.0F};
  EXPECT_EQ(written(NodeData{negative_zero}).find("cornerRadius"), std::string::npos);
  // One corner of 0.5 is enough for the member to be written. It is the fourth value, and
  // "bottomLeft" comes first in the text through name order.
  SceneInstance rounded = plain_instance(scene);
  rounded.corner_radius = {0.0F, 0.0F, 0.0F, 0.5F};
  EXPECT_NE(written(NodeData{rounded}).find(R"("cornerRadius":{"bottomLeft":0.5,)"), std::string::npos);
}

TEST(SceneInstanceJson, EnvironmentsWriteAMissingHdriAsNull) {
  const Environment environment{std::nullopt, 1.5F, 0.25F, {Background::Hdri{}}};
  const std::string text = written(NodeData{environment});
  EXPECT_EQ(text, R"({"background":{"type":"hdri"},"hdri":null,"intensity":1.5,"rotation":0.25,"type":"environment"})");
  // The input has no "hdri" at all and must still equal the environment that was written with
  // null. The background tag is given as the index 2, which stands for `hdri`.
  auto read = read_from(R"({"type": "environment", "intensity": 1.5, "rotation": 0.25, "background": {"type": 2}})",
                        &read_node_data, Context::Tree);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, NodeData{environment});
}

TEST(SceneInstanceJson, FullPayloadsRoundTrip) {
  // Dereferenced unchecked, which relies on `kAsset` being well formed.
  const auto asset = *domain::AssetId::from_str(kAsset);
  SceneInstance full = plain_instance(domain::SceneId::fresh());
  full.auto_rotate_seconds = 12.5F;
  full.background.kind = Background::Color{{0.1F, 0.2F, 0.3F, 1.0F}};
  full.quality = domain::InstanceQuality::High;
  full.interaction = domain::InstanceInteraction::OrbitAndZoom;
  full.strokes.push_back(domain::Stroke::solid({1, 0, 0, 1}, 2.0F));
  // Four different radii, so that two swapped corners would break the comparison.
  full.corner_radius = {1.0F, 2.0F, 3.0F, 4.0F};
  // The same node ends both override paths, one of length one and one of length two, so the whole
  // path has to survive and not just its last id.
  const auto node = domain::NodeId::fresh();
  full.overrides.set({node}, OverrideValue{OverrideValue::Text{"hello"}});
  full.overrides.set({domain::NodeId::fresh(), node}, OverrideValue{OverrideValue::Opacity{0.5F}});
  const NodeData payloads[] = {
      NodeData{full},
      NodeData{plain_instance(domain::SceneId::fresh())},
      NodeData{Environment{asset, 2.0F, -1.0F, {Background::Color{{1, 1, 1, 1}}}}},
  };
  for (const NodeData& payload : payloads) {
    const std::string text = written(payload);
    SCOPED_TRACE(text);
    auto read = read_from(text, &read_node_data, Context::Tree);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, payload);
    // Writing the value again must give the same text, so saving a document that was just loaded
    // does not alter these payloads.
    EXPECT_EQ(written(*read), text);
  }
}

// The text has no auto-rotation, strokes or corners, and its empty overrides list must equal an
// absent one. The quality comes as the object `{"high": null}`, which is accepted on reading but
// written back as the plain name.
TEST(SceneInstanceJson, AbsentMembersTakeTheirDefaultsAndNamesTheirObjectForm) {
  const auto scene = domain::SceneId::fresh();
  auto read = read_from(fmt::format(R"({{"type": "sceneInstance", "scene": "{}", "size": [320, 200],)"
                                    R"( "interaction": "orbit", "background": {{"type": "transparent"}},)"
                                    R"( "quality": {{"high": null}}, "overrides": []}})",
                                    scene),
                        &read_node_data, Context::Tree);
  ASSERT_TRUE(read) << read.error().message();
  SceneInstance expected = plain_instance(scene);
  expected.quality = domain::InstanceQuality::High;
  EXPECT_EQ(*read, NodeData{expected});
  EXPECT_NE(written(*read).find(R"("quality":"high")"), std::string::npos);
}

TEST(SceneInstanceJson, BadPayloadsAreRefusedWithTheirMessages) {
  const auto scene = domain::SceneId::fresh();
  // Builds a valid instance text and swaps its first match of `replace`. The pattern must occur
  // exactly as spelled, spaces included: otherwise `find` yields `npos` and `std::string::replace`
  // throws.
  auto instance = [&](std::string_view replace, std::string_view with) {
    std::string text = fmt::format(R"({{"type": "sceneInstance", "scene": "{}", "size": [1, 2],)"
                                   R"( "interaction": "off", "background": {{"type": "transparent"}},)"
                                   R"( "quality": "draft"}})",
                                   scene);
    const std::size_t at = text.find(replace);
    return text.replace(at, replace.size(), with);
  };
  struct Case {
    std::string text;
    std::string message;
  };
  // Each case spoils one thing in an otherwise valid payload. Replacing "quality" by an unknown
  // "other" reports the absent member, not the stray one. The asset id is checked in two steps,
  // first the prefix and then the digits, so `c3-00` fails on its prefix although it is also too
  // short.
  const Case cases[] = {
      {instance(R"("interaction": "off", )", ""), "missing field `interaction`"},
      {instance(R"("quality": "draft")", R"("other": 1)"), "missing field `quality`"},
      {instance(R"("interaction": "off")", R"("interaction": "pan")"),
       "unknown variant `pan`, expected one of `off`, `orbit`, `orbitAndZoom`"},
      {instance(R"("quality": "draft")", R"("quality": "ultra")"),
       "unknown variant `ultra`, expected one of `draft`, `standard`, `high`"},
      {instance(R"("size": [1, 2])", R"("size": [1])"), "invalid length 1, expected a sequence of 2 f32 values"},
      {instance(R"("background": {"type": "transparent"})", R"("background": "transparent")"),
       "invalid type: string \"transparent\", expected internally tagged enum Background"},
      {instance(R"("background": {"type": "transparent"})", R"("background": {"type": "color"})"),
       "missing field `color`"},
      {instance(R"("quality": "draft")", R"("quality": "draft", "overrides": {})"),
       "invalid type: map, expected a sequence"},
      {instance(R"("quality": "draft")", R"("quality": "draft", "autoRotateSeconds": "5")"),
       "invalid type: string \"5\", expected f32"},
      {R"({"type": "environment", "hdri": "c3-00", "intensity": 1, "rotation": 0, "background": {"type": "hdri"}})",
       "asset identifier `c3-00` does not start with `b3-`"},
      {R"({"type": "environment", "hdri": "b3-00", "intensity": 1, "rotation": 0, "background": {"type": "hdri"}})",
       "asset identifier `b3-00` is not 64 hexadecimal digits"},
      {R"({"type": "environment", "intensity": 1, "background": {"type": "hdri"}})", "missing field `rotation`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_node_data, Context::Tree), c.message);
  }
}

}  // namespace
}  // namespace florn::infrastructure::format
