/*
 * Pins the exact text that debug_description gives a SceneCamera, in the default one-line layout
 * and in the expanded one, then checks that a change to one member reaches that text. Both tests
 * start from the value perspective() returns, so the literals and the inequality checks share one
 * baseline.
 */
#include "domain/scene/scene_camera_description.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

SceneCamera perspective() {
  return SceneCamera{SceneCamera::Perspective{{0, 0, 8}, {0, 0, 0}, 0.8F, 0.05F, 1000.0F}};
}

TEST(SceneCamera, DescribesEveryMember) {
  EXPECT_EQ(debug_description(perspective()),
            "Perspective { position: Vec3(0.0, 0.0, 8.0), target: Vec3(0.0, 0.0, 0.0), field_of_view_y: 0.8, "
            "near: 0.05, far: 1000.0 }");
  // Negative zero must keep its sign, and 1e-5 is expected in exponent form.
  EXPECT_EQ(debug_description(SceneCamera{SceneCamera::Orthographic{{-0.0F, 2.5F}, 1e-5F}}),
            "Orthographic { center: Vec2(-0.0, 2.5), zoom: 1e-5 }");
  EXPECT_EQ(debug_description(perspective(), base::DescriptionLayout::Expanded),
            "Perspective {\n"
            "    position: Vec3(\n        0.0,\n        0.0,\n        8.0,\n    ),\n"
            "    target: Vec3(\n        0.0,\n        0.0,\n        0.0,\n    ),\n"
            "    field_of_view_y: 0.8,\n    near: 0.05,\n    far: 1000.0,\n}");
}

TEST(SceneCamera, AnyChangedMemberChangesTheText) {
  const std::string base_text = debug_description(perspective());
  EXPECT_EQ(debug_description(perspective()), base_text);
  std::vector<SceneCamera> changed(6, perspective());
  // Floats near 8 lie about 9.5e-7 apart, so this is the next value above 8.0 and the text needs
  // enough digits to separate the two.
  std::get<SceneCamera::Perspective>(changed[0].kind).position.z = 8.000001F;
  // Equal to 0.0F under ==, so only the printed sign can show this change.
  std::get<SceneCamera::Perspective>(changed[1].kind).target.x = -0.0F;
  std::get<SceneCamera::Perspective>(changed[2].kind).field_of_view_y = 0.81F;
  std::get<SceneCamera::Perspective>(changed[3].kind).near = 0.5F;
  std::get<SceneCamera::Perspective>(changed[4].kind).far = 100.0F;
  changed[5] = SceneCamera{SceneCamera::Orthographic{}};
  for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_NE(debug_description(changed[i]), base_text) << i;
}

}  // namespace FLORN_UNIT
}  // namespace florn::domain
