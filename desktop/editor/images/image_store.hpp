#pragma once
// `ImageStore`: the editor's image store and what it loads. It holds the
// document's image assets (`ImageAssets`) and the workspace imported files'
// bytes go to, tells which images the view draws, queues the ones not
// loaded and hands them to the image worker one at a time, admits decoded
// images to the editor's device (held within a budget while there is none)
// and to the Present window's, and marks the document's images its source
// lacks. The queue, the held images and the export's images are
// `BackgroundWork`'s; the playing screen is the screens', the Present window's device
// is reached as the `SecondDevice` (images/second_device.hpp).

#include <memory>
#include <optional>
#include <set>

#include "application/assets/asset_source.hpp"
#include "domain/scene/asset_id.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"

namespace florn::renderer {
class Gpu;
}  // namespace florn::renderer

namespace florn::renderer::camera {
struct Camera2d;
}  // namespace florn::renderer::camera

namespace florn::renderer::window {

class DocumentSession;
struct Playback;
class SecondDevice;
class BackgroundWork;

class ImageStore {
 public:
  // `gpu` is the editor's own device, empty until it exists; `present` is
  // the Present window's, while it is open.
  ImageStore(const DocumentSession& session, const camera::Camera2d& camera, BackgroundWork& work, const Playback& playback,
            SecondDevice& present, const std::unique_ptr<Gpu>& gpu)
      : session_(session), camera_(camera), work_(work), playback_(playback), present_(present), gpu_(gpu) {}
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;

  // The image store; none until a workspace was adopted.
  [[nodiscard]] const std::optional<image_assets::ImageAssets>& assets() const { return assets_; }
  // What changes the store, each on a store there is (the caller checked):
  // it reads through `source` in front of its workspace from the next
  // generation on, which it answers; a saved package goes in front of what
  // it reads; an import done for `expected` is admitted (or found stale);
  // an image is unloaded, marked loading or failed.
  std::uint64_t rotate_source(std::shared_ptr<const application::assets::AssetSource> source) {
    return assets_->rotate(workspace_, std::move(source));
  }
  void prepend_committed_package(std::shared_ptr<const application::assets::AssetSource> package) {
    assets_->prepend_committed_package(std::move(package));
  }
  [[nodiscard]] image_assets::AdmittedImport admit_import(const image_assets::ProjectContext& expected,
                                                          image_assets::ImportOutcome outcome) {
    return assets_->admit_import(expected, std::move(outcome));
  }
  void unload(const domain::AssetId& id) { assets_->unload(id); }
  void mark_loading(const domain::AssetId& id) { assets_->mark_loading(id); }
  void mark_error(const domain::AssetId& id, application::images::ImageAssetError error) {
    assets_->mark_error(id, std::move(error));
  }
  // The store goes: nothing loads until a workspace is adopted again.
  void drop_assets() { assets_.reset(); }
  // Where imported files' bytes go: the store's own workspace.
  [[nodiscard]] const std::shared_ptr<const application::assets::AssetWorkspace>& workspace() const {
    return workspace_;
  }
  // A new store at `generation` over `workspace`, reading `behind` after it.
  void install(
      std::uint64_t generation, std::shared_ptr<const application::assets::AssetWorkspace> workspace,
      std::shared_ptr<const application::assets::AssetSource> behind);

  // The images the open scene draws (or the playing screen), ascending.
  [[nodiscard]] std::set<domain::AssetId> visible() const;
  // Keeps queued only what is visible (or a waiting export needs) and
  // queues every visible image that is not loaded.
  void request_visible(std::set<domain::AssetId> visible);
  // Sends queued loads to the image worker until one is accepted.
  void drain();
  // Queues what the view draws and starts its loads.
  void refresh();
  // Uploads decoded pixels, or holds them (within 384 MiB) until the GPU
  // exists; the asset's status follows.
  void admit(const domain::AssetId& id, application::images::DecodedImage image);
  // Once the GPU exists: every held image admitted again, ascending.
  void admit_held();
  // Every image the document draws that its source reports missing is
  // marked failed "asset is missing", so it is never sent to the worker.
  void mark_missing();
  // The image worker's load: admitted (or read again for the Present window
  // alone), and counted ready for a preparing export that waits for it.
  // False for a load of another store generation, which is dropped.
  bool finish_load(image_assets::LoadOutcome outcome);

 private:
  const DocumentSession& session_;
  const camera::Camera2d& camera_;
  BackgroundWork& work_;
  const Playback& playback_;
  SecondDevice& present_;
  const std::unique_ptr<Gpu>& gpu_;
  std::optional<image_assets::ImageAssets> assets_;
  std::shared_ptr<const application::assets::AssetWorkspace> workspace_;
};

}  // namespace florn::renderer::window
