// Effect list equality as the layer cache compares records.

#include "renderer/passes/layers/layer_cache.hpp"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::EffectRecord;

TEST(EffectListEq, ComparesWhatEachKindReads) {
  const EffectRecord drop{EffectRecord::DropShadow, 1, 1, 2, 3, 4, {0, 0, 0, 1}};
  EffectRecord other_colour = drop;
  other_colour.color[3] = 0.5F;
  EffectRecord disabled = drop;
  disabled.enabled = 0;
  const EffectRecord blur{EffectRecord::LayerBlur, 1, 5};
  EffectRecord blur_noise = blur;
  blur_noise.blur = 9;
  blur_noise.color = {1, 1, 1, 1};
  EffectRecord nan = blur;
  nan.offset_x = std::nanf("");
  struct Case {
    std::vector<EffectRecord> a, b;
    bool equal;
  };
  for (const Case& c : {Case{{drop}, {drop}, true}, Case{{drop}, {other_colour}, false}, Case{{drop}, {disabled}, false},
                        Case{{blur}, {blur_noise}, true}, Case{{nan}, {nan}, false}, Case{{drop}, {drop, blur}, false},
                        Case{{}, {}, true}}) {
    EXPECT_EQ(effect_list_eq(c.a, c.b), c.equal);
  }
}

// The layer cache's miss log shows the stored and the wanted freshness.
TEST(Freshness, DescribesItsMembersInOrder) {
  const Freshness f{7, 18446744073709551615ULL, 640, 480, 3};
  EXPECT_EQ(base::description_of(f),
            "Freshness { scene_token: 7, styles_digest: 18446744073709551615, size: (640, 480), nested: 3 }");
  EXPECT_EQ(base::description_of(std::optional<Freshness>()), "None");
  EXPECT_EQ(base::description_of(std::optional<Freshness>(Freshness{})),
            "Some(Freshness { scene_token: 0, styles_digest: 0, size: (0, 0), nested: 0 })");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
