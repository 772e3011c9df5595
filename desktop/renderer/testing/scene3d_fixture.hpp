/*
 * Extends the instance fixture's device and texture cache with what a 3D frame needs, so a test
 * can place boxes, render them and look up the pixel where a world point should appear. `SetUp`
 * builds the passes and targets once per test. `render` then prepares the passes, records the
 * whole frame into one encoder, submits it and returns the resolved bytes. The camera helpers and
 * the targets share `kSize`, which keeps `pixel_of` in step with the image.
 */
#pragma once
// A GPU test fixture for 3D frames on lavapipe: the shadow map, the ground
// and mesh passes (sRGB, 4 samples) over a scene texture cache, a 4-sample
// colour and depth target with a readable resolve, and `render`, which
// records one 3D frame in the renderer's order (clear, shadow cast, ground,
// meshes, resolve) and reads it back.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "renderer/passes/ground/ground_pass.hpp"
#include "renderer/passes/mesh/mesh_geometry.hpp"
#include "renderer/passes/mesh_pass/mesh_pass.hpp"
#include "renderer/passes/shadow/shadow_fit.hpp"
#include "renderer/passes/shadow/shadow_map.hpp"
#include "renderer/testing/instance_fixture.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer::testing {

class Scene3dFixture : public InstanceFixture {
 protected:
  static constexpr std::uint32_t kSize = 96;
  // The clear colour, sRGB bytes, also the environment's background.
  static constexpr std::array<std::uint8_t, 3> kBackground{200, 200, 200};

  void SetUp() override {
    InstanceFixture::SetUp();
    // Comes before both passes, since each is created with the shadow map.
    shadow_.emplace(must(ShadowMap::create(device())));
    const Environment environment = Environment::from_palette(kBackground, line_color_);
    mesh_.emplace(must(MeshPass::create(device(), queue(), gpu::TextureFormat::rgba8unorm, 4, environment,
                                        *shadow_, cache_->texture_layout())));
    ground_.emplace(
        must(GroundPass::create(device(), gpu::TextureFormat::rgba8unorm, 4, line_color_, *shadow_)));
    target_ = OffscreenTarget::create(device(), kSize, kSize);
    depth_ = must(device().create_texture({"test depth", {kSize, kSize, 1}, 1, 4, gpu::TextureFormat::depth32float,
                                           gpu::TextureUsage::render_attachment, {}}));
    depth_view_ = must(depth_.create_view());
  }

  // Width and height match the target. A point is only visible between 0.1 and 200 units from the
  // camera in depth, so `distance` has to leave the scene within that range.
  static camera::Camera3d camera_at(float yaw, float pitch, float distance, base::Vec3 target = {}) {
    camera::Camera3d c;
    c.width = kSize;
    c.height = kSize;
    c.target = target;
    c.distance = distance;
    c.yaw = yaw;
    c.pitch = pitch;
    c.fov_y = 0.8F;
    c.near = 0.1F;
    c.far = 200.0F;
    return c;
  }

  static std::shared_ptr<const mesh::MeshGeometry> box(base::Vec3 size) {
    return std::make_shared<const mesh::MeshGeometry>(mesh::tessellate({domain::MeshSource::Box{size}}, false));
  }

  static MeshDraw mesh_at(std::shared_ptr<const mesh::MeshGeometry> geometry, base::Vec3 at, domain::Rgba colour,
                          std::optional<domain::SceneId> texture = std::nullopt) {
    MeshDraw d;
    d.geometry = std::move(geometry);
    // Translation only: the fourth column moves the geometry to `at`, without rotation or scale.
    d.model = base::Mat4::from_columns({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {at.x, at.y, at.z, 1});
    d.base_color = colour;
    d.roughness = 0.8F;
    d.texture_scene = texture;
    return d;
  }

  // The pixel a world point lands on, or none outside the view.
  static std::optional<std::array<std::uint32_t, 2>> pixel_of(const camera::Camera3d& camera, base::Vec3 p) {
    const auto clip = camera.view_projection().transform({p.x, p.y, p.z, 1});
    // A w of zero or less means the point is not in front of the camera, and the division below
    // would give a meaningless position.
    if (clip[3] <= 0) return std::nullopt;
    // Maps -1..1 to 0..96, with y flipped because image rows run downwards. A point at (0.5, 0.5)
    // after division lands on x = (0.25 + 0.5) * 96 = 72 and y = (0.5 - 0.25) * 96 = 24.
    const float x = (clip[0] / clip[3] * 0.5F + 0.5F) * kSize;
    const float y = (0.5F - clip[1] / clip[3] * 0.5F) * kSize;
    // Written as a negated condition so that NaN coordinates are rejected too; the casts below
    // need values in range.
    if (!(x >= 0 && y >= 0 && x < kSize && y < kSize)) return std::nullopt;
    return std::array<std::uint32_t, 2>{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
  }

  // One frame: the shadow fitted around `casters` (none: nothing casts).
  std::vector<std::uint8_t> render(const camera::Camera3d& camera, std::span<const MeshDraw> draws,
                                   std::optional<std::array<base::Vec3, 2>> casters, bool with_ground = true) {
    mesh_->prepare(camera, draws);
    if (casters) {
      const shadow::ShadowFit fit = shadow::fit((*casters)[0], (*casters)[1]);
      shadow_->write_light(device(), queue(), &fit);
    } else {
      // The light is written even without casters, so a fit from an earlier `render` call in the
      // same test does not linger.
      shadow_->write_light(device(), queue(), nullptr);
    }
    ground_->prepare(camera);
    gpu::CommandEncoder encoder = device().create_command_encoder("test frame 3d");
    {
      // This pass draws nothing; it exists for its clear values. Depth 1.0 is the far end, so the
      // first surface drawn at a pixel passes a nearer-wins test.
      gpu::RenderPassColorAttachment clear;
      clear.view = target_.colour_view;
      clear.clear_value = {kBackground[0] / 255.0, kBackground[1] / 255.0, kBackground[2] / 255.0, 1};
      gpu::RenderPassDepthStencilAttachment depth;
      depth.view = depth_view_;
      depth.depth_clear_value = 1.0F;
      encoder.begin_render_pass({"clear", {clear}, depth}).end();
    }
    // Casting has to be recorded before the ground and mesh draws, which both take the shadow map.
    mesh_->draw_shadow(device(), encoder, *shadow_);
    if (with_ground) ground_->draw(device(), queue(), encoder, target_.colour_view, depth_view_, *shadow_);
    mesh_->draw(device(), queue(), encoder, target_.colour_view, depth_view_, *shadow_, *cache_);
    {
      gpu::RenderPassColorAttachment resolve;
      resolve.view = target_.colour_view;
      // Loading keeps what the earlier passes drew. The multisampled contents can be discarded
      // afterwards because only the resolved texture is read.
      resolve.load_op = gpu::LoadOp::load;
      resolve.store_op = gpu::StoreOp::discard;
      resolve.resolve_target = target_.resolve_view;
      encoder.begin_render_pass({"resolve", {resolve}, std::nullopt}).end();
    }
    // The encoder only records; the work must be submitted before the resolved texture is read
    // back.
    queue().submit({encoder.finish()});
    return read_texture(target_.resolve);
  }

  static Rgba background() { return {kBackground[0], kBackground[1], kBackground[2], 255}; }

  // Equal to the background by default. `SetUp` passes it to the environment and the ground pass,
  // so a test fixture wanting another colour must set it before calling this `SetUp`.
  std::array<std::uint8_t, 3> line_color_{kBackground};
  std::optional<ShadowMap> shadow_;
  std::optional<MeshPass> mesh_;
  std::optional<GroundPass> ground_;
  OffscreenTarget target_;
  gpu::Texture depth_;
  gpu::TextureView depth_view_;
};

}  // namespace florn::renderer::testing
