// 3D pictures of the renderer core: the texture camera, the key light's
// bytes, material texture sizes, 3D scene textures re-rendered after their
// materials, and the 3D frame on lavapipe.

#include "renderer/passes/scene3d/scene_3d.hpp"

#include <bit>
#include <cstring>
#include <limits>
#include <numbers>

#include "domain/layout/testing/layout_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/interaction/gizmo/gizmo.hpp"
#include "renderer/passes/layers/testing/layer_fixture.hpp"
#include "renderer/testing/instance_fixture.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using domain::layout::testing::add;
using domain::layout::testing::frame_node;

constexpr float kPi = std::numbers::pi_v<float>;

// Makes a 3D scene by rebuilding a fresh one with the same id, root and nodes but another kind.
// The orthographic default makes texture_camera use its fallback view.
domain::Scene three_d(domain::SceneCamera camera = {domain::SceneCamera::Orthographic{}}) {
  const domain::Scene made = domain::Scene::new_with_root("Object", camera);
  return domain::Scene(made.id(), made.name(), domain::SceneKind::ThreeD, made.camera(), made.prototype_device(),
                       made.root(), made.nodes());
}

// A blue cube raised by half its size, so that a box centred on its node stands on the y = 0
// floor. A given material scene becomes its base colour texture.
domain::Node box_node(float size, std::optional<domain::SceneId> material = std::nullopt) {
  domain::Node node;
  node.id = domain::NodeId::fresh();
  domain::Mesh mesh;
  mesh.source = {domain::MeshSource::Box{{size, size, size}}};
  mesh.material.base_color = {0.2F, 0.4F, 0.9F, 1};
  mesh.material.roughness = 0.6F;
  if (material) mesh.material.base_color_texture = {domain::TextureSource::Scene{*material, std::nullopt}};
  node.data = domain::NodeData{mesh};
  node.transform.translation = {0, size / 2, 0};
  return node;
}

// Covers both ways through texture_camera: the scene's own perspective, and the fallback with and
// without bounds.
TEST(TextureCamera, OwnCameraOrTheDefaultView) {
  struct Case {
    const char* name;
    domain::SceneCamera camera;
    std::optional<pick::WorldBox> bounds;
    base::Vec3 target;
    float distance, yaw, pitch, fov;
  };
  const domain::SceneCamera none{domain::SceneCamera::Orthographic{}};
  // The offset is 15000 long, which shows the clamp to 10000, while pitch asin(12000 / 15000) and
  // yaw atan2(9000, 0) come from the unclamped offset.
  const domain::SceneCamera far{domain::SceneCamera::Perspective{{9000, 12000, 0}, {0, 0, 0}, 0.9F, 0.5F, 50000}};
  // An offset of zero length, so even the camera's own 0.9 field of view is dropped for the
  // default π/4.
  const domain::SceneCamera on_target{domain::SceneCamera::Perspective{{1, 2, 3}, {1, 2, 3}, 0.9F, 0.5F, 100}};
  // The box of side 2 has a diagonal of √12 ≈ 3.46, so its radius is 1.73, the bare distance 4.18
  // and the distance with margin about 4.60.
  const float fitted = 1.1F * (std::sqrt(12.0F) / 2.0F / 0.41421357F);
  const Case cases[] = {
      {"no camera, no bounds", none, std::nullopt, {0, 0, 0}, 8, kPi / 4, kPi / 6, kPi / 4},
      {"15000 away", far, std::nullopt, {0, 0, 0}, 10000, kPi / 2, std::asin(0.8F), 0.9F},
      {"position on target", on_target, std::nullopt, {0, 0, 0}, 8, kPi / 4, kPi / 6, kPi / 4},
      {"fitted to bounds", none, pick::WorldBox{{0, 0, 0}, {2, 2, 2}}, {1, 1, 1}, fitted, kPi / 4, kPi / 6, kPi / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At 100 × 50 the aspect is 2, so the height decides the fit and the expected distance is free
    // of the aspect.
    const camera::Camera3d camera = texture_camera(c.camera, c.bounds, 100, 50);
    EXPECT_EQ(camera.target, c.target);
    EXPECT_NEAR(camera.distance, c.distance, 1e-3F);
    EXPECT_NEAR(camera.yaw, c.yaw, 1e-6F);
    EXPECT_NEAR(camera.pitch, c.pitch, 1e-6F);
    EXPECT_EQ(camera.fov_y, c.fov);
    EXPECT_EQ(camera.width, 100.0F);
  }
  // A tall viewport backs the camera off by the aspect.
  EXPECT_NEAR(texture_camera(none, pick::WorldBox{{0, 0, 0}, {2, 2, 2}}, 50, 100).distance, fitted * 2, 1e-3F);
  // A zero size is raised to 1, which keeps the aspect from dividing by zero.
  EXPECT_EQ(texture_camera(none, std::nullopt, 0, 0).height, 1.0F);
}

// Checks the uniform by byte offset, so reordering or padding its fields fails here. The matrix
// takes bytes 0 to 63, the direction 64 to 79 and the kernel 80 to 95.
TEST(KeyLight, BytesWithAndWithoutCasters) {
  const auto word = [](const shadow::KeyLightUniform& light, std::size_t offset) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, reinterpret_cast<const std::byte*>(&light) + offset, 4);
    return bits;
  };
  const shadow::KeyLightUniform off = key_light_for(std::nullopt);
  EXPECT_EQ(off.view_projection, base::Mat4::identity());
  EXPECT_EQ(word(off, 64), 0x3EBE26EBU);
  EXPECT_EQ(word(off, 68), 0x3F3E26EBU);
  EXPECT_EQ(word(off, 72), 0x3F0E9D30U);
  EXPECT_EQ(word(off, 76), 0U);
  EXPECT_EQ(word(off, 80), 0U);
  // Offset 84 is kernel[1], the inverse of the map size, which lit_by sets with or without
  // casters.
  EXPECT_EQ(word(off, 84), 0x3A800000U);
  EXPECT_EQ(word(off, 88), 0U) << "no shadow caster";
  EXPECT_EQ(word(off, 92), 0U);

  const shadow::KeyLightUniform on = key_light_for(pick::WorldBox{{-1, 0, -1}, {1, 2, 1}});
  // The light's direction is fixed, so it matches the form without casters; the bounds change the
  // matrix, direction[3] and the kernel.
  EXPECT_EQ(word(on, 64), 0x3EBE26EBU);
  EXPECT_EQ(std::bit_cast<float>(word(on, 88)), 1.0F);
  // Fitting the same box again gives the same floats, so the words below can be compared exactly.
  // Offset 76 is direction[3] and offset 80 is kernel[0].
  const shadow::ShadowFit fit = shadow::fit({-1, 0, -1}, {1, 2, 1});
  EXPECT_EQ(std::bit_cast<float>(word(on, 76)), fit.texel / fit.depth_range);
  EXPECT_EQ(std::bit_cast<float>(word(on, 80)), fit.texel * 1.5F);
}

TEST(MaterialTextureSize, OneTexelPerUnitHeldTo8Through2048) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::optional<scene_draw::Rect> bounds;
    std::optional<std::array<std::uint32_t, 2>> size;
  };
  // The second case measures 100.5 × 20.4 and rounds to 101 × 20, a half going away from zero. The
  // third would overflow the integer cast without its cap, and the NaN case fails the
  // positive-side check.
  const Case cases[] = {
      {scene_draw::Rect{0, 0, 5000, 3}, std::array<std::uint32_t, 2>{2048, 8}},
      {scene_draw::Rect{10, 10, 110.5F, 30.4F}, std::array<std::uint32_t, 2>{101, 20}},
      {scene_draw::Rect{0, 0, 1e30F, 100}, std::array<std::uint32_t, 2>{2048, 100}},
      {scene_draw::Rect{0, 0, 0, 100}, std::nullopt},
      {scene_draw::Rect{0, 0, nan, 100}, std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Labels a failure with the right edge of the case, or -1 when it has no bounds.
    SCOPED_TRACE(c.bounds ? c.bounds->max_x : -1.0F);
    EXPECT_EQ(material_texture_size(c.bounds), c.size);
  }
}

// ----------------------------------------------------------- textures

class SceneTexture3dTest : public testing::LayerFixture {
 protected:
  // The base fixture goes first, as it supplies the device, the queue and the cache whose texture
  // layout the mesh pass is built with.
  void SetUp() override {
    LayerFixture::SetUp();
    passes_3d_.emplace(must(Scene3dPasses::create(device(), queue(), gpu::TextureFormat::rgba8unorm,
                                                  GridStyle{20, 1, {30, 30, 30}, {90, 90, 90}},
                                                  cache_->texture_layout())));
  }

  // Runs one whole frame around a single render at level 0, so material scenes are rendered at
  // level 1. A result of 0 means the cached texture was kept.
  std::uint64_t render(const domain::Scene& scene, const TargetKey& key, PixelSize size) {
    PassSet passes = begin_frame();
    const std::uint64_t triangles =
        render_scene_texture_3d(document_, scene, key, size, 0, passes, *passes_3d_, meshes_);
    end_frame(passes);
    return triangles;
  }

  // Empty until SetUp, because creating the passes needs the fixture's device.
  std::optional<Scene3dPasses> passes_3d_;
  import::ImportedMeshes meshes_;
};

// Follows one texture over four frames: first render, no change, a changed material and a changed
// size.
TEST_F(SceneTexture3dTest, AChangedMaterialReRendersTheTextureInTheSameFrame) {
  domain::Scene material = domain::layout::testing::empty_scene();
  add(material, material.root(), frame_node(5000, 3));
  const domain::SceneId material_id = document_.add_scene(std::move(material));
  domain::Scene object = three_d();
  add(object, object.root(), box_node(2, material_id));
  const domain::SceneId object_id = document_.add_scene(std::move(object));
  const TargetKey key = TargetKey::scene(object_id, TargetPurpose::Instance, 0);

  // A box has six faces of two triangles, so 36 indices divided by 3 give 12.
  EXPECT_EQ(render(*document_.scene(object_id), key, {64, 48}), 12U);
  const InstanceTarget* held = cache_->current(material_key(material_id));
  ASSERT_NE(held, nullptr);
  // The 5000 × 3 frame is wider than the upper limit and lower than the lower one, so both sides
  // end up clamped.
  EXPECT_EQ(held->width, 2048U);
  EXPECT_EQ(held->height, 8U);
  ASSERT_NE(cache_->current(key), nullptr);
  EXPECT_TRUE(cache_->current(key)->depth.has_value());
  EXPECT_GE(frame_counters().flushes, 1U) << "submitted on its own";

  EXPECT_EQ(render(*document_.scene(object_id), key, {64, 48}), 0U) << "nothing changed";
  // The first frame did render, so this count starts over with each frame.
  EXPECT_EQ(cache_->renders(), 0U);
  EXPECT_NE(cache_->current(key), nullptr) << "still used";

  // Edits the material scene alone. The 3D scene keeps its stamp, so the redraw can come only
  // through the digest, which hashes the material's freshness.
  domain::Scene* edited = document_.scene_mut(material_id);
  add(*edited, edited->root(), frame_node(10, 10));
  EXPECT_EQ(render(*document_.scene(object_id), key, {64, 48}), 12U)
      << "the material's freshness is part of the texture's";
  EXPECT_EQ(cache_->renders(), 2U) << "the material, then the 3D texture";

  // The width is part of the freshness, so one more pixel is enough to render again.
  EXPECT_EQ(render(*document_.scene(object_id), key, {65, 48}), 12U) << "a new size";
}

TEST_F(SceneTexture3dTest, MaterialScenesMissingEmptyThreeDOrTooDeep) {
  const domain::SceneId empty = document_.add_scene(domain::layout::testing::empty_scene());
  const domain::SceneId solid = document_.add_scene(three_d());
  const domain::SceneId missing = domain::SceneId::fresh();
  // Gives each id an entry beforehand, so that a null result later proves a release and not a
  // texture that was never there.
  for (const domain::SceneId& id : {empty, solid, missing}) {
    cache_->ensure_protecting(device(), material_key(id), 8, 8, TargetKind::Plain, {});
  }
  const std::vector<domain::SceneId> ids{empty, solid, missing};
  PassSet passes = begin_frame();
  // Has to run before the level 1 call, which removes the very entries this one must leave in
  // place.
  render_material_textures(document_, ids, 2, passes);
  EXPECT_NE(cache_->current(material_key(missing)), nullptr) << "level 2 renders and releases nothing";
  // The 3D scene has no nodes added either, yet it survives because its kind is tested before its
  // size.
  render_material_textures(document_, ids, 1, passes);
  EXPECT_EQ(cache_->current(material_key(empty)), nullptr);
  EXPECT_NE(cache_->current(material_key(solid)), nullptr) << "a 3D material is left alone";
  EXPECT_EQ(cache_->current(material_key(missing)), nullptr);
  end_frame(passes);
}

// --------------------------------------------------------------- frame

class Frame3dTest : public testing::InstanceFixture {
 protected:
  static constexpr std::uint32_t kSize = 64;

  // Background and dots share one grey, so floor lines can't be seen and a pixel without a mesh or
  // overlay reads as 40, 40, 40.
  void SetUp() override {
    InstanceFixture::SetUp();
    gpu::SurfaceConfiguration configuration;
    configuration.format = gpu::TextureFormat::rgba8unorm;
    configuration.width = kSize;
    configuration.height = kSize;
    gpu_.emplace(must(Gpu::assemble(std::nullopt, adapter(), device(), queue(), configuration,
                                    GridStyle{20, 1, {40, 40, 40}, {40, 40, 40}})));
    // Keeps just the resolved texture, which the tests hand to render_3d and read back.
    out_ = testing::OffscreenTarget::create(device(), kSize, kSize).resolve;
  }

  static camera::Camera3d camera() {
    camera::Camera3d c;
    c.width = kSize;
    c.height = kSize;
    c.distance = 9;
    c.yaw = kPi / 4;
    c.pitch = 0.3F;
    return c;
  }

  // The canvas view the overlays are drawn with: scene units as pixels.
  static camera::Camera2d view() { return {{kSize / 2.0F, kSize / 2.0F}, {kSize, kSize}, 1.0F}; }

  std::optional<Gpu> gpu_;
  import::ImportedMeshes meshes_;
  gpu::Texture out_;
};

// Neither a 2D scene nor an unknown id is an error: the call succeeds with default statistics.
TEST_F(Frame3dTest, TwoDimensionalOrMissingScenesDrawNothing) {
  domain::Document document = domain::Document::untitled();
  const domain::SceneId flat = document.add_scene(domain::layout::testing::empty_scene());
  for (const domain::SceneId& id : {flat, domain::SceneId::fresh()}) {
    const auto stats = gpu_->render_3d(document, id, camera(), view(), {}, meshes_, out_);
    ASSERT_TRUE(stats);
    EXPECT_EQ(*stats, FrameStats{});
  }
}

TEST_F(Frame3dTest, DrawsTheMeshesOnTheBackgroundWithTheirShadowOn) {
  domain::Document document = domain::Document::untitled();
  domain::Scene object = three_d();
  add(object, object.root(), box_node(2));
  const domain::SceneId with_box = document.add_scene(std::move(object));
  const domain::SceneId empty = document.add_scene(three_d());

  auto stats = gpu_->render_3d(document, with_box, camera(), view(), {}, meshes_, out_);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->mesh_tris, 12U);
  EXPECT_EQ(stats->redrawn, 1U);
  EXPECT_EQ(stats->frames, 1U);
  // lit_by sets kernel[2] to 1 when it gets a fit and leaves it 0 otherwise, so it tells whether
  // anything casts.
  EXPECT_EQ(gpu_->key_light().kernel[2], 1.0F);
  std::vector<std::uint8_t> pixels = read_texture(out_);
  // The top row of the middle column lies above the box and shows plain background.
  EXPECT_TRUE(testing::near(testing::pixel_at(pixels, kSize, kSize / 2, 0), {40, 40, 40, 255})) << "sky";
  const testing::Rgba box = testing::pixel_at(pixels, kSize, kSize / 2, kSize / 2);
  // Compares channels with a margin instead of an exact colour, because lighting changes the shade
  // of the blue.
  EXPECT_GT(box.b, box.r + 40) << "the blue box in the middle";

  // Reuses the same Gpu and output, so a box or a shadow left over from the frame before would
  // show up here.
  stats = gpu_->render_3d(document, empty, camera(), view(), {}, meshes_, out_);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->mesh_tris, 0U);
  EXPECT_EQ(gpu_->key_light().kernel[2], 0.0F) << "nothing casts";
  pixels = read_texture(out_);
  EXPECT_TRUE(testing::near(testing::pixel_at(pixels, kSize, kSize / 2, kSize / 2), {40, 40, 40, 255}))
      << "floor lines in the background colour";
}

TEST_F(Frame3dTest, DrawsTheOverlayStackOverTheScene) {
  domain::Document document = domain::Document::untitled();
  domain::Scene object = three_d();
  add(object, object.root(), box_node(2));
  const domain::SceneId with_box = document.add_scene(std::move(object));
  // Counts strongly magenta pixels, four bytes at a time. The loose thresholds still accept
  // blended edges.
  const auto magenta = [](const std::vector<std::uint8_t>& pixels) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
      if (pixels[i] > 200 && pixels[i + 1] < 60 && pixels[i + 2] > 200) ++n;
    }
    return n;
  };

  ASSERT_TRUE(gpu_->render_3d(document, with_box, camera(), view(), {}, meshes_, out_));
  // Without overlays there is no magenta at all, so what is counted later must come from the
  // gizmo.
  EXPECT_EQ(magenta(read_texture(out_)), 0U);

  // The move gizmo of a selection at the origin, in its slot, in one colour.
  const gizmo::GizmoStyle style{{1, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 1, 1}};
  const std::array<base::Vec3, 3> axes{base::Vec3{1, 0, 0}, base::Vec3{0, 1, 0}, base::Vec3{0, 0, 1}};
  const gizmo::Gizmo placed = gizmo::at({0, 0, 0}, axes, gizmo::Move, camera(), 0.5F);
  // Stands in for a font: each character is 0.6 of the size wide, so three characters at size 10
  // measure 18 × 10.
  const selection::MeasureLabel measure = [](std::string_view text, float size) {
    return base::Vec2{0.6F * size * static_cast<float>(text.size()), size};
  };
  selection::OverlayStack stack;
  stack.layers[2] = gizmo::overlay(placed, camera(), view(), style, measure);
  ASSERT_FALSE(stack.layers[2].empty());
  auto stats = gpu_->render_3d(document, with_box, camera(), view(), stack, meshes_, out_);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->mesh_tris, 12U);
  EXPECT_EQ(stats->quads, stack.quad_count());
  const std::vector<std::uint8_t> pixels = read_texture(out_);
  EXPECT_GT(magenta(pixels), 20U) << "the gizmo drawn over the box";
  std::size_t blue = 0;
  // In magenta, red and blue are equal, so gizmo pixels fail the margin and are not counted as
  // box.
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) blue += pixels[i + 2] > pixels[i] + 40 ? 1 : 0;
  EXPECT_GT(blue, 20U) << "the box still shows around the gizmo";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
