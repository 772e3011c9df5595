#include "editor/images/image_store.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "domain/scene/mesh.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/images/device_images.hpp"
#include "editor/images/second_device.hpp"
#include "editor/screens/playback.hpp"
#include "editor/workers/background_work.hpp"
#include "renderer/canvas/overlays/overlay_prepare.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

namespace {

bool is_ready(const std::optional<image_assets::ImageAssets>& assets, const domain::AssetId& id) {
  return assets && std::holds_alternative<image_assets::ImageAssetStatus::Ready>(assets->status(id).kind);
}

// Whether a read of `id` is for the Present window alone: the image is
// ready, and no waiting export needs it (an export has every image read
// again, and admitted, for itself).
bool for_present_alone(const std::optional<image_assets::ImageAssets>& assets,
                       const std::set<domain::AssetId>& export_images, const domain::AssetId& id) {
  return is_ready(assets, id) && !export_images.contains(id);
}

// Hands decoded pixels to the Present window's renderer unless it holds or
// refused them already; a window without a renderer takes none.
void upload_to_present(SecondDevice& present, const domain::AssetId& id,
                       const application::images::DecodedImage& image) {
  DeviceImages* images = present.images();
  if (images == nullptr || !images->lacks(id)) return;
  Gpu* gpu = present.gpu();
  if (gpu == nullptr) return images->refused(id);
  auto uploaded = gpu->upload_image(id, image);
  if (!uploaded) return images->refused(id);
  images->uploaded(id, *uploaded);
}

// The image payloads and image paints of a node (meshes and environments
// hold other kinds of asset).
void add_image_assets(const domain::Node& node, std::set<domain::AssetId>& out) {
  if (std::holds_alternative<domain::Mesh>(node.data.kind) ||
      std::holds_alternative<domain::Environment>(node.data.kind)) {
    return;
  }
  for (const domain::AssetId& id : node.data.referenced_assets()) out.insert(id);
}

// The images of the 2D scenes the meshes of `scene` sample as their material
// textures, which are drawn one texel per scene unit.
void add_material_images(const domain::Document& document, const domain::Scene& scene,
                         std::set<domain::AssetId>& out) {
  std::set<domain::SceneId> bound;
  for (const auto& entry : scene.nodes()) {
    const auto* mesh = entry.node->data.get_if<domain::Mesh>();
    if (mesh == nullptr) continue;
    if (const auto* texture = std::get_if<domain::TextureSource::Scene>(&mesh->material.base_color_texture.kind)) {
      bound.insert(texture->scene);
    }
  }
  for (const domain::Scene& material : document.scenes()) {
    if (!bound.contains(material.id()) || material.kind() != domain::SceneKind::TwoD) continue;
    const domain::MaybeOwnedScene drawn = document.drawn(material, domain::Overrides{});
    collect_display_list_assets(document, scene_draw::draw_list_for(*drawn, drawn->root()), 1, out, 1.0F);
  }
}

}  // namespace

bool ImageStore::finish_load(image_assets::LoadOutcome outcome) {
  if (outcome.generation != work_.workspace_generation()) return false;
  // Read again for the Present window, which lacks it: the window's own
  // device and the store keep what they have.
  const bool again = for_present_alone(assets_, work_.export_images(), outcome.id);
  if (outcome.image) {
    work_.drop_export_image(outcome.id);
    if (again) {
      upload_to_present(present_, outcome.id, *outcome.image);
    } else {
      admit(outcome.id, std::move(*outcome.image));
    }
    work_.export_image_ready(outcome.id);
  } else if (again) {
    if (DeviceImages* present = present_.images()) present->refused(outcome.id);
  } else if (assets_) {
    assets_->mark_error(outcome.id, std::move(outcome.image.error()));
  }
  return true;
}

// ------------------------------------------------------- visible images

// What the view draws: the playing screen's list, else the open scene's
// canvas list at the canvas zoom (so only what the view shows, and
// instances two deep where they are at least 8 device pixels). A 3D scene
// has an empty canvas list, so the image nodes and fills it holds, which
// its frame never draws, are not asked for.
std::set<domain::AssetId> ImageStore::visible() const {
  std::set<domain::AssetId> visible;
  if (playback_.running && playback_.screen) {
    collect_display_list_assets(session_.document(), *playback_.screen->list, 0, visible,
                                playback_.screen->scale);
    return visible;
  }
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return visible;
  if (scene->kind() == domain::SceneKind::ThreeD) {
    add_material_images(session_.document(), *scene, visible);
    return visible;
  }
  const auto drawn = session_.document().drawn(*scene, domain::Overrides{});
  collect_display_list_assets(session_.document(), scene_draw::collect(*drawn, camera_), 0, visible, camera_.zoom);
  return visible;
}

void ImageStore::install(std::uint64_t generation,
                        std::shared_ptr<const application::assets::AssetWorkspace> workspace,
                        std::shared_ptr<const application::assets::AssetSource> behind) {
  workspace_ = workspace;
  assets_ = image_assets::ImageAssets::new_at(generation, std::move(workspace), std::move(behind));
}

void ImageStore::request_visible(std::set<domain::AssetId> visible) {
  work_.drop_image_requests_if([&](const domain::AssetId& id) {
    return !visible.contains(id) && !work_.export_images().contains(id);
  });
  if (!assets_) return;
  const auto queue = [&](const domain::AssetId& id) { work_.request_image(id); };
  for (const domain::AssetId& id : visible) {
    if (std::holds_alternative<image_assets::ImageAssetStatus::Unloaded>(assets_->status(id).kind)) queue(id);
  }
  // What the Present window shows but its renderer was never handed: the
  // pixels went to the window's device before it opened, or it evicted them.
  if (const DeviceImages* present = present_.images()) {
    const auto ready = [&](const domain::AssetId& id) { return is_ready(assets_, id); };
    for (const domain::AssetId& id : present->wanted(visible, ready)) queue(id);
  }
}

void ImageStore::mark_missing() {
  if (!assets_) return;
  std::set<domain::AssetId> used;
  for (const domain::Scene& scene : session_.document().scenes()) {
    const auto drawn = session_.document().drawn(scene, domain::Overrides{});
    for (const auto& entry : drawn->nodes()) add_image_assets(*entry.node, used);
  }
  std::vector<domain::AssetId> missing;
  for (const domain::AssetId& id : used) {
    // A read of no bytes: only "not there" counts.
    auto probe = assets_->loader()->load_bounded(id, 0);
    if (!probe && probe.error().is<application::assets::AssetError::Missing>()) missing.push_back(id);
  }
  for (const domain::AssetId& id : missing) {
    assets_->mark_error(id, application::images::ImageAssetError{application::images::ImageAssetError::Missing{}});
  }
}

void ImageStore::drain() {
  using application::images::ImageAssetError;
  while (const std::optional<domain::AssetId> next = work_.take_image_request()) {
    const domain::AssetId id = *next;
    if (!assets_) return;
    // A ready image is read again for the Present window alone, while it
    // lacks it: its status stays, and what fails here fails for that
    // window only.
    const bool again = for_present_alone(assets_, work_.export_images(), id);
    DeviceImages* present = present_.images();
    if (again && !(present != nullptr && present->lacks(id))) continue;
    const auto fail = [&] {
      if (!again) {
        assets_->mark_error(id, ImageAssetError{ImageAssetError::Read{"the image worker is unavailable"}});
      } else if (present != nullptr) {
        present->refused(id);
      }
    };
    if (!again) assets_->mark_loading(id);
    if (!work_.image_worker()) {
      fail();
      continue;
    }
    auto submitted =
        work_.submit(ImageJob{image_assets::LoadJob{assets_->loader(), work_.workspace_generation(), id}});
    if (submitted) return;
    if (submitted.error().reason == SubmitRefusal::QueueFull) {
      if (!again) assets_->unload(id);
      work_.request_image_first(id);
      return;
    }
    fail();
  }
}

void ImageStore::refresh() {
  request_visible(visible());
  drain();
}

void ImageStore::admit(const domain::AssetId& id, application::images::DecodedImage image) {
  using application::images::ImageAssetError;
  if (gpu_) {
    auto uploaded = gpu_->upload_image(id, image);
    if (!uploaded) {
      if (const auto* edge = std::get_if<ImageEdgeRefusal>(&uploaded.error())) {
        if (assets_) {
          assets_->mark_error(id, ImageAssetError{ImageAssetError::AdapterLimit{edge->width, edge->height,
                                                                                       edge->limit}});
        }
        return;
      }
      const auto& budget = std::get<ImageBudgetRefusal>(uploaded.error());
      if (assets_) {
        assets_->mark_error(id, ImageAssetError{ImageAssetError::CacheLimit{budget.needed, budget.budget}});
      }
      return;
    }
    // The Present window draws with its own device.
    upload_to_present(present_, id, image);
    work_.drop_held_image(id);
    if (!assets_) return;
    for (const domain::AssetId& evicted : *uploaded) assets_->unload(evicted);
    assets_->mark_ready(id, image_assets::ImageMetadata::of(image));
    return;
  }
  if (!assets_) return;
  const auto held = work_.held_images().images.find(id);
  const std::uint64_t before = held == work_.held_images().images.end() ? 0 : held->second.pixels.size();
  std::uint64_t total = work_.held_images().total - std::min(work_.held_images().total, before);
  const std::uint64_t bytes = image.rgba().size();
  total = total > std::numeric_limits<std::uint64_t>::max() - bytes ? std::numeric_limits<std::uint64_t>::max()
                                                                    : total + bytes;
  if (total > HeldImages::budget) {
    assets_->mark_error(id, ImageAssetError{ImageAssetError::CacheLimit{total, HeldImages::budget}});
    return;
  }
  const image_assets::ImageMetadata metadata = image_assets::ImageMetadata::of(image);
  work_.hold_image(id, HeldImage{application::images::PixelBuffer::copy_of(image.rgba()), image.width(), image.height()},
                   total);
  assets_->mark_ready(id, metadata);
}

void ImageStore::admit_held() {
  std::map<domain::AssetId, HeldImage> held = work_.take_held_images();
  for (auto& [id, image] : held) {
    auto decoded = application::images::DecodedImage::new_rgba8_srgb(image.width, image.height, std::move(image.pixels));
    if (decoded) admit(id, std::move(*decoded));
  }
}

}  // namespace florn::renderer::window
