/*
 * Checks that moving a collected list reaches each kind of item and each nested list, and that the
 * source stays as it was. `sample_list` supplies one list with all the kinds, and most tests copy
 * it, which leaves the nested lists shared until something writes to them. Expected values are
 * small whole numbers, so exact float comparison works.
 */
#include "renderer/interaction/prototype/playback/retransform.hpp"

#include <gtest/gtest.h>

namespace florn::renderer::prototype::playback {
namespace FLORN_UNIT {

using scene_draw::DrawList;
using scene_draw::QuadDraw;

QuadDraw quad_at(float x, float y, float w, float h) {
  QuadDraw quad;
  quad.axes = {1, 0, 0, 1};
  // `place` holds the origin first and then the size; transforms change the origin and leave the
  // size alone.
  quad.place = {x, y, w, h};
  quad.color = {1, 0, 0, 1};
  return quad;
}

// A list holding one item of every kind, with a layer (content and mask) and
// a shadow group nested in it.
DrawList sample_list() {
  DrawList inner;
  // This quad ends up in both the layer and the shadow, each wrapping its own copy of the list, so
  // the two can be checked against the same expected place.
  inner.push_quad(quad_at(1, 2, 3, 4));
  DrawList mask;
  mask.push_quad(quad_at(5, 6, 7, 8));

  DrawList list;
  list.push_quad(quad_at(10, 20, 30, 40));
  const auto clip = list.push_clip(quad_at(0, 0, 100, 100));
  // The mask is stored under the index returned by `push_clip`, which is 0 for the first clip; the
  // translation test looks it up by that key.
  list.clip_masks[clip] = scene_draw::ClipMask{{quad_at(2, 2, 5, 5)}, {scene_draw::PathDraw{{1, 0, 0, 1, 3, 4}}}};
  list.pop_clip(clip);
  scene_draw::TextDraw text;
  text.position = {7, 8};
  list.push_text(text);
  list.push_path(scene_draw::PathDraw{{1, 0, 0, 1, 11, 12}});
  scene_draw::ImageDraw image;
  image.transform = {2, 0, 0, 2, 13, 14};
  list.push_image(image);
  scene_draw::InstanceDraw instance;
  instance.transform = {1, 0, 0, 1, 15, 16};
  list.push_instance(instance);
  scene_draw::LayerDraw layer;
  layer.transform = {1, 0, 0, 1, 17, 18};
  // The width and height differ so that a quarter turn visibly swaps the bounds.
  layer.rect = {0, 0, 40, 20};
  layer.content = base::Shared<DrawList>(inner);
  layer.backdrop_mask = base::Shared<DrawList>(mask);
  list.push_layer(layer);
  scene_draw::ShadowDraw shadow;
  shadow.rect = {10, 10, 20, 30};
  shadow.content = base::Shared<DrawList>(inner);
  list.push_shadow(shadow);
  return list;
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

// Equality here also covers the fields a transform should not touch, such as colours and sizes.
TEST(TransformDisplayList, IdentityLeavesACopyEqual) {
  const DrawList source = sample_list();
  DrawList copy = source;
  transform_display_list(copy, source, base::Affine2::identity());
  EXPECT_TRUE(scene_draw::display_list_eq(copy, source));
}

TEST(TransformDisplayList, TranslationMovesEveryItemAndNestedList) {
  const DrawList source = sample_list();
  DrawList moved = source;
  // A pure translation by (100, 50), so each expected origin is the one in `sample_list` plus that
  // offset: the quad at (10, 20) goes to (110, 70).
  transform_display_list(moved, source, {1, 0, 0, 1, 100, 50});

  EXPECT_EQ(moved.quads[0].place, (std::array<float, 4>{110, 70, 30, 40}));
  EXPECT_EQ(moved.clips[0].place, (std::array<float, 4>{100, 50, 100, 100}));
  EXPECT_EQ(moved.clip_masks.at(0).shapes[0].place, (std::array<float, 4>{102, 52, 5, 5}));
  // Mask paths carry an affine instead of a place, so only its translation part changes, from (3,
  // 4) to (103, 54).
  EXPECT_EQ(moved.clip_masks.at(0).paths[0].transform, (base::Affine2{1, 0, 0, 1, 103, 54}));
  EXPECT_EQ(moved.texts[0].position, (base::Vec2{107, 58}));
  EXPECT_EQ(moved.paths[0].transform, (base::Affine2{1, 0, 0, 1, 111, 62}));
  // The scale of 2 does not multiply the offset, because the translation is applied after the
  // image's own transform: 13 + 100 = 113.
  EXPECT_EQ(moved.images[0].transform, (base::Affine2{2, 0, 0, 2, 113, 64}));
  EXPECT_EQ(moved.instances[0].transform, (base::Affine2{1, 0, 0, 1, 115, 66}));
  const auto& layer = moved.layers[0];
  EXPECT_EQ(layer.transform, (base::Affine2{1, 0, 0, 1, 117, 68}));
  EXPECT_EQ(layer.rect, (scene_draw::Rect{100, 50, 140, 70}));
  // Nested content moves once by the full offset, (1, 2) to (101, 52), and is not moved again on
  // account of its layer.
  EXPECT_EQ(layer.content->quads[0].place, (std::array<float, 4>{101, 52, 3, 4}));
  EXPECT_EQ((*layer.backdrop_mask)->quads[0].place, (std::array<float, 4>{105, 56, 7, 8}));
  EXPECT_EQ(moved.shadows[0].rect, (scene_draw::Rect{110, 60, 120, 80}));
  EXPECT_EQ(moved.shadows[0].content->quads[0].place, (std::array<float, 4>{101, 52, 3, 4}));
  // The source's nested lists are untouched: the moved copy wrote its own.
  EXPECT_EQ(source.layers[0].content->quads[0].place, (std::array<float, 4>{1, 2, 3, 4}));
}

TEST(TransformDisplayList, QuarterTurnSwapsLayerBounds) {
  const DrawList source = sample_list();
  DrawList turned = source;
  // 90 degrees: x axis to (0, 1), y axis to (-1, 0).
  transform_display_list(turned, source, {0, 1, -1, 0, 0, 0});
  // The 40 by 20 rect becomes 20 wide and 40 high, on the negative side of x.
  EXPECT_EQ(turned.layers[0].rect, (scene_draw::Rect{-20, 0, 0, 40}));
  EXPECT_EQ(turned.quads[0].axes, (std::array<float, 4>{0, 1, -1, 0}));
  // The origin (10, 20) maps to (-20, 10). Width and height stay 30 and 40, since the turn is held
  // by the axes, unlike the layer's box.
  EXPECT_EQ(turned.quads[0].place, (std::array<float, 4>{-20, 10, 30, 40}));
}

// The destination keeps its single quad, which takes the values of the source's first quad moved
// by (1, 1); its old place at 9 plays no part, and the second source quad is ignored.
TEST(TransformDisplayList, ShorterDestinationIsRewrittenUpToItsLength) {
  DrawList source;
  source.push_quad(quad_at(0, 0, 1, 1));
  source.push_quad(quad_at(5, 5, 1, 1));
  DrawList destination;
  destination.push_quad(quad_at(9, 9, 9, 9));
  transform_display_list(destination, source, {1, 0, 0, 1, 1, 1});
  ASSERT_EQ(destination.quads.size(), 1U);
  EXPECT_EQ(destination.quads[0].place, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST(UnshareNestedLists, CopiesOnlySharedLists) {
  const DrawList source = sample_list();
  DrawList copy = source;
  // Confirms that copying a list shares its nested lists; without this the checks below could pass
  // with nothing having been detached.
  ASSERT_TRUE(same_object(copy.layers[0].content, source.layers[0].content));
  unshare_nested_lists(copy);
  EXPECT_FALSE(same_object(copy.layers[0].content, source.layers[0].content));
  EXPECT_FALSE(same_object(*copy.layers[0].backdrop_mask, *source.layers[0].backdrop_mask));
  EXPECT_FALSE(same_object(copy.shadows[0].content, source.shadows[0].content));
  // Detaching changes ownership only: the copy's content has a single owner, and the lists still
  // compare equal.
  EXPECT_TRUE(copy.layers[0].content.is_unique());
  EXPECT_TRUE(scene_draw::display_list_eq(copy, source));

  // Already owned lists stay where they are.
  const auto* before = &copy.layers[0].content.get();
  unshare_nested_lists(copy);
  EXPECT_EQ(&copy.layers[0].content.get(), before);
}

}  // namespace
}  // namespace florn::renderer::prototype::playback
