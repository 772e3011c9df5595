/*
 * Pins the effect writer and reader to exact JSON texts and exact refusal messages. The first test
 * writes one effect of each kind, compares the text, then reads that same text back in both
 * contexts and expects an equal effect. The second feeds hand-written texts to the reader and
 * compares the outcome, "ok" or the message of the first fault.
 */
#include "infrastructure/format/effect_json.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Effect;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

TEST(EffectJson, WritesEveryMemberOfEachKindAndReadsItBack) {
  const domain::Rgba shade{0.0F, 0.0F, 0.0F, 0.25F};
  struct Case {
    Effect effect;
    std::string expected;
  };
  // Texts are compared character by character, so the alphabetical member order and the number
  // form (4.0, not 4) are fixed too. Values such as 0.25 and 0.5 are exact in binary, which lets
  // the equality check after reading hold without a tolerance.
  const std::vector<Case> cases = {
      {Effect{Effect::DropShadow{{0.0F, 2.0F}, 4.0F, -1.0F, shade, true}},
       R"({"blur":4.0,"color":{"alpha":0.25,"blue":0.0,"green":0.0,"red":0.0},"enabled":true,"offset":[0.0,2.0],)"
       R"("spread":-1.0,"type":"dropShadow"})"},
      {Effect{Effect::InnerShadow{{1.0F, 1.0F}, 0.0F, 0.0F, shade, false}},
       R"({"blur":0.0,"color":{"alpha":0.25,"blue":0.0,"green":0.0,"red":0.0},"enabled":false,"offset":[1.0,1.0],)"
       R"("spread":0.0,"type":"innerShadow"})"},
      {Effect{Effect::LayerBlur{8.0F, true}}, R"({"enabled":true,"radius":8.0,"type":"layerBlur"})"},
      {Effect{Effect::BackgroundBlur{0.5F, false}}, R"({"enabled":false,"radius":0.5,"type":"backgroundBlur"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(compact(effect_to_json_value(c.effect)), c.expected);
    // A tag given as a name has to read in both contexts; only an index tag is limited to buffered
    // content.
    for (const Context context : {Context::Tree, Context::Buffered}) {
      auto read = read_from(c.expected, &read_effect, context);
      // Ends the test on a refusal, since the next line dereferences the result.
      ASSERT_TRUE(read) << read.error().message();
      EXPECT_EQ(*read, c.effect);
    }
  }
  // A NaN radius is written as null and refused when read back.
  const std::string nan_blur = compact(effect_to_json_value(Effect{Effect::LayerBlur{std::nanf(""), true}}));
  EXPECT_EQ(nan_blur, R"({"enabled":true,"radius":null,"type":"layerBlur"})");
  EXPECT_EQ(outcome(nan_blur, &read_effect, Context::Tree), "invalid type: null, expected f32");
}

TEST(EffectJson, RefusalsNameTheFirstFault) {
  struct Case {
    std::string text;
    Context context;
    std::string expected;
  };
  // An unknown member ("color" on a layer blur) is ignored. When several members are absent, the
  // first in record order is named: a drop shadow without offset and color reports `offset`. Index
  // tags count from 0, so 2 is layerBlur and 7 is out of range. In the array form the tag comes
  // first and the lengths count only what follows it: ["backgroundBlur", 8] has length 1.
  const std::vector<Case> cases = {
      {R"({"type": "layerBlur", "radius": 8, "enabled": true, "color": 1})", Context::Tree, "ok"},
      {R"({"type": "dropShadow", "offset": [0, 2], "blur": 4, "spread": 0, "color": [0, 0, 0, 1]})", Context::Tree,
       "missing field `enabled`"},
      {R"({"type": "dropShadow", "blur": 4, "spread": 0, "enabled": true})", Context::Tree, "missing field `offset`"},
      {R"({"radius": 4, "enabled": true})", Context::Tree, "missing field `type`"},
      {R"({"type": "LayerBlur"})", Context::Tree,
       "unknown variant `LayerBlur`, expected one of `dropShadow`, `innerShadow`, `layerBlur`, `backgroundBlur`"},
      {R"({"type": 2, "radius": 4, "enabled": true})", Context::Buffered, "ok"},
      {R"({"type": 2, "radius": 4, "enabled": true})", Context::Tree,
       "invalid type: integer `2`, expected variant identifier"},
      {R"({"type": 7})", Context::Buffered, "invalid value: integer `7`, expected variant index 0 <= i < 4"},
      {R"("blur")", Context::Tree, "invalid type: string \"blur\", expected internally tagged enum Effect"},
      {R"(["backgroundBlur", 8, false])", Context::Buffered, "ok"},
      {R"(["backgroundBlur", 8])", Context::Buffered,
       "invalid length 1, expected struct variant Effect::BackgroundBlur with 2 elements"},
      {R"(["backgroundBlur", 8, false, 1])", Context::Buffered, "invalid length 3, expected 2 elements in sequence"},
      {R"(["dropShadow", [1, 2], 4])", Context::Buffered,
       "invalid length 2, expected struct variant Effect::DropShadow with 5 elements"},
      {R"({"type": "layerBlur", "radius": 4, "enabled": 1})", Context::Tree,
       "invalid type: integer `1`, expected a boolean"},
      {R"({"type": "layerBlur", "radius": "4", "enabled": true})", Context::Tree,
       "invalid type: string \"4\", expected f32"},
      {R"({"type": "dropShadow", "offset": [1, 2, 3], "blur": 4, "spread": 0, "color": [0, 0, 0, 1],)"
       R"("enabled": true})",
       Context::Tree, "invalid length 3, expected 2 elements in sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_effect, c.context), c.expected);
  }
  EXPECT_EQ(outcome("{}", &read_effects, Context::Tree), "invalid type: map, expected a sequence");
  // 1e39 is beyond the largest float (about 3.4e38) but within double, so the read succeeds and
  // the radius becomes infinity instead of being refused.
  auto huge = read_from(R"({"type": "layerBlur", "radius": 1e39, "enabled": true})", &read_effect, Context::Tree);
  ASSERT_TRUE(huge);
  EXPECT_EQ(std::get<Effect::LayerBlur>(huge->kind).radius, INFINITY);
}

}  // namespace
}  // namespace florn::infrastructure::format
