/*
 * Draws a 3D scene into a cached texture and decides when that texture is out of date. A render
 * collects the scene's meshes, fits a camera, brings the 2D scenes used as materials up to date,
 * then hashes all of this into a digest compared with the stamp the cache holds. The order
 * matters, because the digest reads the freshness of the material textures from the cache. On a
 * mismatch the shadow, ground and mesh passes are recorded in an encoder of their own and the new
 * stamp is stored.
 */
#include "renderer/passes/scene3d/scene_3d.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "base/error/error.hpp"
#include "base/hash/siphash.hpp"
#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/scene/scene_camera_description.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_textures/scene_texture_render.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/passes/layers/layer_cache.hpp"

namespace florn::renderer {

namespace scene_3d_detail {

constexpr float kEpsilon = 1.1920929e-7F;

// Every field of the scene's camera, as text.
std::string camera_text(const domain::SceneCamera& camera) { return domain::debug_description(camera); }

// Turns a length into a texel count, so 20.4 gives 20, 3 gives 8 and 5000 gives 2048. Expects a
// value that is neither negative nor NaN, which material_texture_size checks first.
std::uint32_t texels(float extent) {
  const float rounded = std::round(extent);
  // Converting a float beyond the integer's range is undefined behaviour, so huge and infinite
  // lengths are capped before the cast; 1e30 then clamps to 2048.
  const std::uint32_t whole = rounded >= 4294967295.0F ? 4294967295U : static_cast<std::uint32_t>(rounded);
  return std::clamp(whole, 8U, 2048U);
}

const domain::Scene* first_scene(const domain::Document& document, const domain::SceneId& id) {
  for (const domain::Scene& scene : document.scenes()) {
    if (scene.id() == id) return &scene;
  }
  return nullptr;
}

// Records a pass without draws. Its whole effect comes from the load, store and resolve
// operations, which is how the target is cleared at the start and resolved at the end.
void render_pass(gpu::CommandEncoder& encoder, const char* label, const gpu::TextureView& colour,
                 gpu::LoadOp load, gpu::StoreOp store, const std::optional<gpu::TextureView>& resolve) {
  gpu::RenderPassColorAttachment attachment;
  attachment.view = colour;
  attachment.load_op = load;
  attachment.store_op = store;
  attachment.resolve_target = resolve;
  encoder.begin_render_pass({label, {attachment}, std::nullopt}).end();
}

}  // namespace scene_3d_detail

std::expected<Scene3dPasses, gpu::GpuError> Scene3dPasses::create(const gpu::Device& device, const gpu::Queue& queue,
                                                                  gpu::TextureFormat format, const GridStyle& dot_grid,
                                                                  const gpu::BindGroupLayout& scene_texture_layout) {
  constexpr std::uint32_t kSamples = 4;
  Scene3dPasses passes;
  // The shadow map comes first because the ground and mesh passes are both created from it.
  FLORN_TRY(passes.shadow, ShadowMap::create(device));
  FLORN_TRY(passes.ground, GroundPass::create(device, format, kSamples, dot_grid.dot_colour, *passes.shadow));
  FLORN_TRY(passes.meshes,
            MeshPass::create(device, queue, format, kSamples,
                             Environment::from_palette(dot_grid.background, dot_grid.dot_colour), *passes.shadow,
                             scene_texture_layout));
  return passes;
}

camera::Camera3d texture_camera(const domain::SceneCamera& scene_camera, const std::optional<pick::WorldBox>& bounds,
                                std::uint32_t width, std::uint32_t height) {
  using scene_3d_detail::kEpsilon;
  camera::Camera3d camera;
  camera.width = static_cast<float>(std::max(width, 1U));
  camera.height = static_cast<float>(std::max(height, 1U));
  if (const auto* own = std::get_if<domain::SceneCamera::Perspective>(&scene_camera.kind)) {
    const base::Vec3 offset = own->position - own->target;
    const float d = offset.length();
    // A position on the target gives no direction to look in, and the division by d below would
    // fail, so that case drops to the default view.
    if (d > kEpsilon) {
      camera.target = own->target;
      camera.distance = std::clamp(d, 0.05F, 10000.0F);
      // Rounding can push the ratio slightly past 1, where asin gives NaN, hence the clamp. An
      // offset of {9000, 12000, 0} has d = 15000, pitch asin(0.8), yaw π/2 and a distance held to
      // 10000.
      camera.pitch = std::asin(std::clamp(offset.y / d, -1.0F, 1.0F));
      camera.yaw = std::atan2(offset.x, offset.z);
      camera.fov_y = own->field_of_view_y;
      camera.near = own->near;
      camera.far = own->far;
      return camera;
    }
  }
  camera.yaw = std::numbers::pi_v<float> / 4.0F;
  camera.pitch = std::numbers::pi_v<float> / 6.0F;
  camera.fov_y = std::numbers::pi_v<float> / 4.0F;
  camera.near = 0.1F;
  camera.far = 1000.0F;
  if (!bounds) {
    camera.target = {0, 0, 0};
    camera.distance = 8.0F;
    return camera;
  }
  const auto& [min, max] = *bounds;
  camera.target = (min + max) * 0.5F;
  const float r = std::max((max - min).length() * 0.5F, kEpsilon);
  // Distance at which a sphere of radius r fills the view's height. The divisor is tan(π/8), half
  // of the π/4 field of view set above, so the two must change together.
  const float f = r / 0.41421357F;
  const float aspect = std::max(camera.width / camera.height, kEpsilon);
  // A view narrower than it is tall needs more distance: at 50 × 100 the aspect is 0.5 and the
  // distance doubles. The 1.1 margin comes after the clamp, so a fitted distance can reach 11000.
  camera.distance = 1.1F * std::clamp(std::max(f, f / aspect), 0.05F, 10000.0F);
  return camera;
}

shadow::KeyLightUniform key_light_for(const std::optional<pick::WorldBox>& casters) {
  if (!casters) return shadow::KeyLightUniform::lit_by(nullptr);
  const shadow::ShadowFit fit = shadow::fit(casters->min, casters->max);
  return shadow::KeyLightUniform::lit_by(&fit);
}

std::optional<std::array<std::uint32_t, 2>> material_texture_size(const std::optional<scene_draw::Rect>& bounds) {
  if (!bounds) return std::nullopt;
  const float width = bounds->max_x - bounds->min_x;
  const float height = bounds->max_y - bounds->min_y;
  // Written as negated comparisons so that a NaN side is refused along with zero and negative
  // ones.
  if (!(width > 0.0F) || !(height > 0.0F)) return std::nullopt;
  return std::array<std::uint32_t, 2>{scene_3d_detail::texels(width), scene_3d_detail::texels(height)};
}

std::uint64_t scene_texture_3d_digest(std::uint32_t level, const scene3d::Collection& collection,
                                      const domain::SceneCamera& camera, std::uint64_t mesh_source,
                                      const SceneTextureCache& cache) {
  base::SipHasher13 h(0, 0);
  h.write_u8(static_cast<std::uint8_t>(level));
  h.write_u64(collection.instances.size());
  const std::string text = scene_3d_detail::camera_text(camera);
  h.write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  // Ends the camera text with a byte that UTF-8 never contains, which keeps the text apart from
  // the number after it.
  h.write_u8(0xFF);
  h.write_u64(mesh_source);
  for (const MeshDraw& mesh : collection.instances) {
    h.write(mesh.node.bytes());
    h.write_u64(mesh.geometry_identity);
    // Reads the cache as it stands now, so a material rendered earlier in the same frame already
    // changes the result.
    if (mesh.texture_scene) hash_entry_freshness(h, cache, material_key(*mesh.texture_scene));
  }
  return h.finish();
}

void render_material_textures(const domain::Document& document, std::span<const domain::SceneId> scenes,
                              std::uint32_t level, PassSet& passes) {
  SceneTextureCache* cache = passes.renderers().textures;
  // Stops nesting: a 3D texture at level 0 renders its materials at level 1, while one at level 1
  // asks for level 2 and gets none.
  if (level >= 2 || scenes.empty() || cache == nullptr) return;
  for (const domain::SceneId& id : scenes) {
    const TargetKey key = material_key(id);
    const domain::Scene* scene = scene_3d_detail::first_scene(document, id);
    if (scene == nullptr) {
      cache->release(key);
      continue;
    }
    // Tested before the size, so a 3D scene keeps whatever entry it has even when its content has
    // no extent.
    if (scene->kind() == domain::SceneKind::ThreeD) continue;
    const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
    const auto size = material_texture_size(scene_draw::subtree_world_bounds(*drawn, drawn->root()));
    if (!size) {
      cache->release(key);
      continue;
    }
    // The last field is the dependency digest, which stays 0 here; 3D textures fill it from
    // scene_texture_3d_digest.
    Freshness wanted{drawn->stamp(), document.styles().digest(), (*size)[0], (*size)[1], 0};
    render_scene_texture(document, *drawn, key, wanted, level, passes);
  }
}

std::uint64_t render_scene_texture_3d(const domain::Document& document, const domain::Scene& scene,
                                      const TargetKey& key, PixelSize size, std::uint32_t level, PassSet& passes,
                                      Scene3dPasses& passes_3d, import::ImportedMeshes& meshes) {
  SceneTextureCache* cache = passes.renderers().textures;
  if (cache == nullptr) return 0;
  const gpu::Device& device = passes.device();
  const gpu::Queue& queue = passes.queue();
  const scene3d::Collection collection = scene3d::collect(scene, meshes);
  const camera::Camera3d camera = texture_camera(scene.camera(), collection.bounds, size.width, size.height);
  // Needed this early because bound_scenes below reports the material scenes of the prepared
  // meshes.
  passes_3d.meshes->prepare(camera, collection.instances);
  const std::vector<domain::SceneId> materials = passes_3d.meshes->bound_scenes();
  render_material_textures(document, materials, level + 1, passes);
  const Freshness wanted{scene.stamp(), document.styles().digest(), size.width, size.height,
                         scene_texture_3d_digest(level, collection, scene.camera(), meshes.revision(), *cache)};
  // Recorded before the early return, so an unchanged texture still counts as used in this frame.
  passes.used_keys().push_back(key);
  if (const InstanceTarget* held = cache->current(key);
      held != nullptr && held->stamp && Freshness::from_stamp(*held->stamp) == wanted) {
    cache->ensure_protecting(device, key, size.width, size.height, TargetKind::Depth, {});
    return 0;
  }

  // Submits the recorded work first, including the material textures that the meshes are about to
  // sample.
  passes.flush();
  if (collection.bounds) {
    const shadow::ShadowFit fit = shadow::fit(collection.bounds->min, collection.bounds->max);
    passes_3d.shadow->write_light(device, queue, &fit);
  } else {
    passes_3d.shadow->write_light(device, queue, nullptr);
  }
  passes_3d.ground->prepare(camera);
  passes_3d.meshes->prepare(camera, collection.instances);
  cache->ensure_protecting(device, key, size.width, size.height, TargetKind::Depth, {});
  // Looked up again after ensure_protecting, since the entry found earlier may be absent or of
  // another size.
  const InstanceTarget* target = cache->current(key);
  if (target == nullptr || !target->depth) return 0;

  gpu::CommandEncoder encoder = device.create_command_encoder("instance scene 3d");
  scene_3d_detail::render_pass(encoder, "clear", target->colour.view, gpu::LoadOp::clear, gpu::StoreOp::store,
                               std::nullopt);
  // The shadow map has to be drawn before the ground and the meshes, which both read it.
  passes_3d.meshes->draw_shadow(device, encoder, *passes_3d.shadow);
  passes_3d.ground->draw(device, queue, encoder, target->colour.view, target->depth->view, *passes_3d.shadow);
  passes_3d.meshes->draw(device, queue, encoder, target->colour.view, target->depth->view, *passes_3d.shadow,
                         *cache);
  // Loads the multisampled colour, resolves it into the texture that gets sampled, and then drops
  // the samples.
  scene_3d_detail::render_pass(encoder, "resolve", target->colour.view, gpu::LoadOp::load, gpu::StoreOp::discard,
                               target->resolved.view);
  queue.submit({encoder.finish()});
  FrameCounters& counters = frame_counters();
  counters.flushes += 1;
  counters.passes_since_flush = 0;
  // Stamped once the work is submitted, so the early returns above leave the entry unmarked and
  // the next frame tries again.
  cache->mark_rendered(key, wanted.stamp());
  return passes_3d.meshes->index_count() / 3;
}

}  // namespace florn::renderer
