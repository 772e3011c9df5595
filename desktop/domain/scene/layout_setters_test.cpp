/*
 * Runs the layout setters against a fresh `SetterScene` per test, checking the returned previous
 * value, the stored result and the exact refusal messages. Refusals are compared with a copy of
 * the scene taken just before the call, which shows that nothing changed.
 */
#include "domain/scene/layout_setters.hpp"

#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "domain/scene/internal/setter_test_scene.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::testing::expect_refused;
using internal::testing::SetterScene;

AutoLayout with_gap(float gap) {
  AutoLayout layout;
  layout.gap = gap;
  return layout;
}

TEST(LayoutSetters, AutoLayoutOnFramesWithinItsBounds) {
  SetterScene s;
  EXPECT_EQ(set_auto_layout(s.scene, s.frame, with_gap(100000)), std::nullopt);
  // The previous value returned here also proves that the call above stored its gap.
  EXPECT_EQ(set_auto_layout(s.scene, s.frame, std::nullopt), with_gap(100000));
  EXPECT_EQ(s.payload<Frame>(s.frame).auto_layout, std::nullopt);

  AutoLayout padded = with_gap(0);
  padded.padding.left = -1;
  for (const AutoLayout& refused : {with_gap(100001), with_gap(std::numeric_limits<float>::quiet_NaN()), padded}) {
    const Scene before = s.scene;
    // The setter runs while the arguments are evaluated, and `s.scene` is passed by reference, so
    // the helper sees the scene after the attempt.
    expect_refused(before, s.scene, set_auto_layout(s.scene, s.frame, refused),
                   "an auto layout measurement is not a number a document may hold");
  }
  // Any value, none included, is refused on other kinds.
  const Scene before = s.scene;
  // A gap of 1 is valid, so the node's kind must be the cause of the refusal.
  expect_refused(before, s.scene, set_auto_layout(s.scene, s.text, with_gap(1)),
                 "a text node does not store an auto layout");
  expect_refused(before, s.scene, set_auto_layout(s.scene, s.text, std::nullopt),
                 "a text node does not store an auto layout");
}

TEST(LayoutSetters, SizingBoundsMustBeOrdered) {
  SetterScene s;
  Sizing equal;
  // A minimum equal to the maximum is allowed; the crossed pair below, 10 over 9, is not.
  equal.height = AxisSizing{SizingMode::Hug, 5.0F, 5.0F};
  EXPECT_EQ(set_sizing(s.scene, s.note, equal), Sizing{});
  EXPECT_EQ(s.scene.node(s.note)->sizing, equal);

  Sizing crossed;
  crossed.width = AxisSizing{SizingMode::Fixed, 10.0F, 9.0F};
  Sizing too_large;
  too_large.height.max = 100000.5F;
  for (const Sizing& refused : {crossed, too_large}) {
    const Scene before = s.scene;
    // The id is fresh and names no node in the scene, so getting the bound's message shows that
    // the value is checked before the lookup.
    expect_refused(before, s.scene, set_sizing(s.scene, NodeId::fresh(), refused),
                   "a sizing bound is not a number a document may hold");
  }
}

TEST(LayoutSetters, LayoutPositionOnAnyKind) {
  SetterScene s;
  EXPECT_EQ(set_layout_position(s.scene, s.image, LayoutPosition::Absolute), LayoutPosition::Auto);
  EXPECT_EQ(set_layout_position(s.scene, s.image, LayoutPosition::Auto), LayoutPosition::Absolute);
}

}  // namespace
}  // namespace florn::domain
