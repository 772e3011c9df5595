// Overlay preparation and the overlay layer pass on lavapipe: scissors,
// component previews, pass sets kept across frames, and layers drawn in
// stack order.

#include "renderer/canvas/overlays/overlay_layer.hpp"
#include "renderer/canvas/overlays/overlay_prepare.hpp"

#include <cmath>

#include "base/text/format.hpp"
#include "renderer/canvas/overlays/testing/overlay_fixture.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::DrawList;
using testing::square;

// Low edges round up and high edges round down: 10.2 to 20.9 becomes 11 to 20, a width of 9. The
// strip from 5 to 5.5 holds no whole pixel, and the one starting at 120 lies outside the viewport
// of 100, so both give none.
TEST(OverlayScissor, SnapsInwardClampsAndRejectsEmptyOrNonFiniteRectangles) {
  struct Case {
    scene_draw::Rect clip;
    std::optional<ScissorRect> want;
  };
  const float nan = std::nanf("");
  for (const Case& c : {Case{{10.2F, 10.7F, 20.9F, 30.1F}, ScissorRect{11, 11, 9, 19}},
                        Case{{5, 5, 5.5F, 40}, std::nullopt}, Case{{nan, 0, 10, 10}, std::nullopt},
                        Case{{0, 0, INFINITY, 10}, std::nullopt}, Case{{-5, -5, 150, 150}, ScissorRect{0, 0, 100, 100}},
                        Case{{120, 0, 150, 10}, std::nullopt}}) {
    SCOPED_TRACE(fmt::format("{} {} {} {}", c.clip.min_x, c.clip.min_y, c.clip.max_x, c.clip.max_y));
    const auto got = overlay_scissor(c.clip, {100, 100});
    // An assertion rather than an expectation, because `c.want` is dereferenced below whenever
    // `got` has a value.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(std::tie(got->x, got->y, got->width, got->height),
                std::tie(c.want->x, c.want->y, c.want->width, c.want->height));
    }
  }
}

class ComponentPreviews : public ::testing::Test {
 protected:
  domain::Document document = domain::Document::untitled();
  PreviewSizes sizes;

  // One quad, then a preview image of `scene`, then an image whose asset belongs to no scene. The
  // mix shows that only the preview is replaced and that the order holds.
  base::Shared<DrawList> image_list(const domain::SceneId& scene) {
    DrawList list;
    list.push_quad(square(0, 0, 1, 1, {1, 0, 0, 1}));
    scene_draw::ImageDraw image;
    image.asset = component_preview_id(scene);
    image.transform = {1, 0, 0, 1, 10, 20};
    image.size = {200, 100};
    image.opacity = 0.5F;
    list.push_image(image);
    scene_draw::ImageDraw other = image;
    other.asset = domain::AssetId::from_content(std::array<std::uint8_t, 1>{7});
    list.push_image(other);
    return base::Shared<DrawList>(std::move(list));
  }
};

TEST_F(ComponentPreviews, AFittedInstanceReplacesThePreviewImage) {
  scene_draw::testing::SceneFixture flat;
  flat.add(scene_draw::testing::frame(50, 50));
  const domain::SceneId id = document.add_scene(flat.scene);
  // Has the same nodes as the flat scene but another kind, so any difference in its measured size
  // comes from the kind alone.
  const domain::Scene space(domain::SceneId::fresh(), "Space", domain::SceneKind::ThreeD, flat.scene.camera(),
                            flat.scene.prototype_device(), flat.scene.root(), flat.scene.nodes());
  const domain::SceneId space_id = document.add_scene(space);
  PreviewMap previews;
  // Built after both scenes are added, since the map holds pointers to scenes inside the document.
  for (const domain::Scene& scene : document.scenes()) previews.emplace(component_preview_id(scene.id()), &scene);

  const auto list = image_list(id);
  const auto out = substitute_component_previews(list, document, previews, sizes);
  ASSERT_FALSE(same_object(out, list));
  ASSERT_EQ(out->instances.size(), 1U);
  const scene_draw::InstanceDraw& instance = out->instances[0];
  EXPECT_EQ(instance.size, (base::Vec2{100, 100}));
  // The box starts at x = 10 and the square preview is centred in its 200 units, so 10 + (200 -
  // 100) / 2 = 60. Vertically it fills the box and stays at 20.
  EXPECT_EQ(instance.transform.e, 60.0F);
  EXPECT_EQ(instance.transform.f, 20.0F);
  EXPECT_EQ(instance.overrides_digest, 0U);
  EXPECT_EQ(instance.opacity, 0.5F);
  // The untouched image keeps index 1 although the preview before it is no longer drawn as an
  // image.
  EXPECT_EQ(out->ops, (std::vector<scene_draw::DrawOp>{{scene_draw::DrawOp::Quads, 0, 1},
                                                       {scene_draw::DrawOp::Instances, 0, 1},
                                                       {scene_draw::DrawOp::Images, 1, 2}}));

  const auto space_out = substitute_component_previews(image_list(space_id), document, previews, sizes);
  ASSERT_EQ(space_out->instances.size(), 1U);
  EXPECT_EQ(space_out->instances[0].overrides_digest, ~std::uint64_t{0});
  // The default size of 108 by 40 is limited by its width: 200 / 108 is about 1.85, below 100 / 40
  // = 2.5, so the instance is 200 wide.
  const float k = std::min(200.0F / 108.0F, 100.0F / 40.0F);
  EXPECT_FLOAT_EQ(space_out->instances[0].size.x, 108.0F * k);
  EXPECT_EQ(sizes.at(space_id).second, (base::Vec2{108, 40}));

  // Nothing to substitute: the very same list.
  const auto plain = image_list(domain::SceneId::fresh());
  EXPECT_TRUE(same_object(substitute_component_previews(plain, document, previews, sizes), plain));
}

using OverlayFrameTest = testing::OverlayFixture;

// With a 64 by 64 viewport at zoom 1, a centre of (32, 32) maps list coordinates straight to
// pixels. The clip covers the whole viewport unless a test narrows it.
selection::RecordedOverlay recorded(base::Shared<DrawList> list, base::Vec2 centre) {
  selection::RecordedOverlay r{std::move(list), {centre, {64, 64}, 1.0F}};
  r.clip = {0, 0, 64, 64};
  return r;
}

TEST_F(OverlayFrameTest, LaterLayersCoverEarlierOnesAndEmptyLayersOpenNoPass) {
  selection::OverlayStack empty;
  const auto [blank, counts] = overlay_frame(empty);
  EXPECT_EQ(counts.glyphs, 0U);
  EXPECT_EQ(counts.path_triangles, 0U);
  EXPECT_TRUE(testing::near(testing::pixel_at(blank, 64, 10, 10), {0, 0, 0, 0}));

  selection::OverlayStack stack;
  // Layer 3 is filled before layer 2 to show that the index decides what covers what, not the
  // order of filling.
  stack.layers[3].quads.push_back(square(0, 0, 32, 64, {0, 0, 1, 1}));
  stack.layers[2].quads.push_back(square(0, 0, 64, 64, {1, 0, 0, 1}));
  // A recorded list in layer 2 draws under layer 3 too, inside its clip.
  auto list = testing::quad_list(square(0, 0, 64, 64, {0, 1, 0, 1}));
  auto entry = recorded(list, {32, 32});
  // Limits the green list to the top 16 rows. Row 8 therefore shows green where layer 3 is absent,
  // and row 40 shows the red quad of layer 2.
  entry.clip = {0, 0, 64, 16};
  stack.layers[2].recorded.push_back(entry);
  const auto [pixels, unused] = overlay_frame(stack);
  EXPECT_TRUE(testing::near(testing::pixel_at(pixels, 64, 10, 40), {0, 0, 255, 255})) << "layer 3 on top";
  EXPECT_TRUE(testing::near(testing::pixel_at(pixels, 64, 50, 40), {255, 0, 0, 255}));
  EXPECT_TRUE(testing::near(testing::pixel_at(pixels, 64, 50, 8), {0, 255, 0, 255})) << "recorded list in its clip";
  // Inside the clip but also under the blue half, so a recorded list must not rise above a later
  // layer.
  EXPECT_TRUE(testing::near(testing::pixel_at(pixels, 64, 10, 8), {0, 0, 255, 255}));
}

// Counts preparations per set over three frames: the first prepares, an identical one must not,
// and a changed stack must prepare only what differs.
TEST_F(OverlayFrameTest, PassSetsAreKeptPerListAndPreparedOnlyWhenSomethingChanged) {
  auto a = testing::quad_list(square(0, 0, 8, 8, {1, 0, 0, 1}));
  auto b = testing::quad_list(square(0, 0, 8, 8, {0, 1, 0, 1}));
  auto c = testing::quad_list(square(0, 0, 8, 8, {0, 0, 1, 1}));
  selection::OverlayStack two;
  two.layers[0].recorded = {recorded(a, {32, 32}), recorded(b, {32, 32})};
  overlay_frame(two, false);
  EXPECT_EQ(preparation_.set_count(), 2U);
  EXPECT_EQ(preparation_.set(0).preparations, 1U);
  overlay_frame(two, false);
  EXPECT_EQ(preparation_.set(0).preparations, 1U) << "unchanged";

  selection::OverlayStack three = two;
  three.layers[0].recorded[1].camera.center.x += 5;  // the panel moved
  // Layer 4 comes after layer 0 in the stack, so this list takes position 2 and the first two keep
  // their sets. The moved camera alone accounts for the second preparation of set 1.
  three.layers[4].recorded.push_back(recorded(c, {32, 32}));
  overlay_frame(three, false);
  EXPECT_EQ(preparation_.set_count(), 3U);
  EXPECT_EQ(preparation_.set(0).preparations, 1U);
  EXPECT_EQ(preparation_.set(1).preparations, 2U);
  EXPECT_EQ(preparation_.set(2).preparations, 1U);
}

// The preview image stays in the processed list's images, so its id is collected like any other
// and has to be taken out again, while the ordinary image's asset must remain.
TEST_F(OverlayFrameTest, PreviewIdsNeverReachTheNeededAssets) {
  scene_draw::testing::SceneFixture flat;
  flat.add(scene_draw::testing::frame(50, 50));
  const domain::SceneId id = document_.add_scene(flat.scene);
  DrawList list;
  scene_draw::ImageDraw preview;
  preview.asset = component_preview_id(id);
  preview.size = {20, 20};
  list.push_image(preview);
  scene_draw::ImageDraw photo = preview;
  photo.asset = domain::AssetId::from_content(std::array<std::uint8_t, 1>{1});
  list.push_image(photo);
  selection::OverlayStack stack;
  stack.layers[0].recorded.push_back(recorded(base::Shared<DrawList>(std::move(list)), {32, 32}));
  overlay_frame(stack, false);
  EXPECT_FALSE(preparation_.needed_assets().contains(component_preview_id(id)));
  EXPECT_TRUE(preparation_.needed_assets().contains(photo.asset));
  EXPECT_EQ(images_.size(), 2U) << "image indices keep their place";
  EXPECT_EQ(preparation_.set(0).processed->instances.size(), 1U) << "the preview became an instance";
  // Drawing the instance used a texture of the scene, and that key is now held for later frames.
  // The 0 matches the overrides digest given to a 2D preview.
  EXPECT_TRUE(preparation_.retained_scene_keys().contains(TargetKey::scene(id, TargetPurpose::Instance, 0)));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
