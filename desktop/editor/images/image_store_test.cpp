// `ImageStore` over a real asset workspace, without a window: only what
// the view draws is queued and handed to the image worker one at a time; a
// 3D scene asks for the images its meshes sample, never its image nodes;
// without a worker every queued load fails; a ready image is read again for
// a Present window that lacks it; decoded images are held until the device
// exists.

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <limits>
#include <thread>

#include "domain/layout/testing/layout_fixture.hpp"
#include "domain/scene/mesh.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/images/image_store.hpp"
#include "editor/present/present_window.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/image_store_fixture.hpp"
#include "editor/testing/image_fixture.hpp"
#include "editor/testing/offscreen_gpu.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/workers/background_work.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

// Four stored images: three side by side at the origin, one far away, with
// the camera over the first three.
class VisibleImagesTest : public ::testing::Test, protected testing::ImageStoreFixture {
 protected:
  void SetUp() override {
    auto made = infrastructure::storage::TemporaryAssetWorkspace::create(folder_.path());
    ASSERT_TRUE(made.has_value()) << made.error().message();
    workspace_ = *made;
    domain::Document document = domain::Document::untitled();
    document.add_scene(testing::four_image_scene(*workspace_, ids_));
    open(std::move(document));
  }

  // The desk over a session of `document`.
  void open(domain::Document document) {
    image_store_.reset();
    session_.emplace(std::move(document), clock_);
    image_store_.emplace(*session_, camera_, work_, playback_, present_device_, gpu_);
  }

  // An image worker that takes no job: one load waits in its queue. Then
  // the workspace adopted as the run adopts it: what its source lacks
  // marked, the view's images asked for.
  void hold_image_worker() {
    ASSERT_TRUE(hold_worker());
    image_store_->install(work_.workspace_generation(), workspace_, nullptr);
    image_store_->mark_missing();
    image_store_->refresh();
  }

  // A load's result as the image event hands it over: taken, then the queue
  // drained.
  void deliver(image_assets::LoadOutcome outcome) {
    (void)image_store_->finish_load(std::move(outcome));
    image_store_->drain();
  }

  void TearDown() override { stop(); }

  image_assets::ImageAssetStatus status(int i) const { return image_store_->assets()->status(ids_[i]); }

  // A 2D scene holding the stored images `which`, 20 apart along x.
  domain::Scene scene_of_images(std::initializer_list<int> which) const {
    domain::Scene flat = domain::layout::testing::empty_scene();
    for (const int i : which) {
      domain::Image image;
      image.asset = ids_[i];
      image.size = {10, 10};
      domain::Node node = domain::layout::testing::make_node(domain::NodeData{image});
      node.transform.translation = {20.0F * static_cast<float>(i), 0, 0};
      domain::layout::testing::add(flat, flat.root(), std::move(node));
    }
    return flat;
  }

  std::array<domain::AssetId, 4> ids_;
};

TEST_F(VisibleImagesTest, OnlyWhatTheViewDrawsIsQueuedAndPanningDropsWhatLeftIt) {
  hold_image_worker();
  EXPECT_EQ(image_store_->visible(), (std::set<domain::AssetId>{ids_[0], ids_[1], ids_[2]}));
  // One load with the worker, the other two waiting here; the far image
  // is never asked for.
  const auto loading = [&] {
    int n = 0;
    for (int i = 0; i < 3; ++i) n += std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(i).kind);
    return n;
  };
  EXPECT_EQ(loading(), 1);
  EXPECT_EQ(work_.image_requests().size(), 2U);
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Unloaded>(status(3).kind));

  // Panned away: the queued ones go, unless an export still needs one.
  const domain::AssetId kept = work_.image_requests().back();
  work_.clear_export_images();
  work_.need_export_image(kept);
  camera_.center = {-5000, 0};
  image_store_->refresh();
  EXPECT_EQ(work_.image_requests(), (std::deque<domain::AssetId>{kept}));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Unloaded>(status(3).kind));
  work_.clear_export_images();
  image_store_->refresh();
  EXPECT_TRUE(work_.image_requests().empty());
}

// A 3D scene's frame draws its meshes, never the image nodes it holds: with
// one open nothing is visible and nothing is asked of the worker, even with
// the 2D camera right over where those nodes lie.
TEST_F(VisibleImagesTest, AnOpen3dScenesImageNodesAreNeverRequested) {
  const domain::Scene flat = scene_of_images({0, 1, 2});
  domain::Document document = domain::Document::untitled();
  const domain::SceneId space = document.add_scene(domain::Scene(flat.id(), "Space", domain::SceneKind::ThreeD,
                                                                 flat.camera(), flat.prototype_device(), flat.root(),
                                                                 flat.nodes()));
  open(std::move(document));
  open_listed_scene(*session_, space);
  hold_image_worker();
  image_store_->refresh();
  EXPECT_EQ(image_store_->visible(), std::set<domain::AssetId>{});
  EXPECT_TRUE(work_.image_requests().empty());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Unloaded>(status(i).kind));
  }
}

// A mesh whose material samples a 2D scene draws that scene's images, so
// with the 3D scene open they are asked for like any visible image; the
// images of a 2D scene nothing samples are not.
TEST_F(VisibleImagesTest, TheImagesOfA2dSceneAMeshSamplesAreRequestedWithThe3dSceneOpen) {
  domain::Scene sampled = scene_of_images({0, 1});
  domain::Scene unsampled = scene_of_images({2});
  const domain::Scene flat = domain::layout::testing::empty_scene();
  domain::Scene space_scene(flat.id(), "Space", domain::SceneKind::ThreeD, flat.camera(), flat.prototype_device(),
                            flat.root(), flat.nodes());
  for (const bool textured : {true, false}) {
    domain::Mesh mesh;
    mesh.source.kind = domain::MeshSource::Box{{1, 1, 1}};
    if (textured) mesh.material.base_color_texture.kind = domain::TextureSource::Scene{sampled.id(), std::nullopt};
    ASSERT_TRUE(space_scene.insert(space_scene.root(), domain::layout::testing::make_node(domain::NodeData{mesh}),
                                   std::numeric_limits<std::uint64_t>::max()));
  }
  domain::Document document = domain::Document::untitled();
  const domain::SceneId space = document.add_scene(std::move(space_scene));
  document.add_scene(std::move(sampled));
  document.add_scene(std::move(unsampled));
  open(std::move(document));
  open_listed_scene(*session_, space);
  hold_image_worker();
  image_store_->refresh();
  EXPECT_EQ(image_store_->visible(), (std::set<domain::AssetId>{ids_[0], ids_[1]}));
  int asked = static_cast<int>(work_.image_requests().size());
  for (int i = 0; i < 2; ++i) asked += std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(i).kind);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Unloaded>(status(2).kind));
}

TEST_F(VisibleImagesTest, WithoutAnImageWorkerEveryQueuedVisibleImageFailsInOneDrain) {
  hold_image_worker();
  work_.put_worker(std::unique_ptr<ImageWorker>());
  ASSERT_EQ(work_.image_requests().size(), 2U);
  image_store_->drain();
  EXPECT_TRUE(work_.image_requests().empty());
  int failed = 0;
  for (int i = 0; i < 3; ++i) {
    const image_assets::ImageAssetStatus seen = status(i);
    const auto* error = std::get_if<image_assets::ImageAssetStatus::Error>(&seen.kind);
    if (error == nullptr) continue;
    ++failed;
    EXPECT_EQ(error->error.message(), "asset could not be read: the image worker is unavailable");
  }
  EXPECT_EQ(failed, 2);
}

// The Present window's renderer is handed what it shows from a fresh read:
// an image already ready for the editor's own device is asked for again
// while that window lacks it, without its status moving (a full worker
// queue keeps it ready and first in line), and what fails for that window
// fails for it alone, never to be asked again; a window opened again lacks
// it once more. Without a Present window a ready image is asked for only
// by a waiting export.
TEST_F(VisibleImagesTest, AReadyImageIsReadAgainForThePresentWindowAloneAndKeepsItsStatus) {
  hold_image_worker();
  for (int i = 0; i < 3; ++i) {
    auto decoded = application::images::DecodedImage::new_rgba8_srgb(
        1, 1, application::images::PixelBuffer::copy_of(std::vector<std::uint8_t>{1, 2, 3, 255}));
    ASSERT_TRUE(decoded.has_value());
    image_store_->admit(ids_[i], std::move(*decoded));
  }
  work_.clear_image_requests();
  const std::set<domain::AssetId> shown{ids_[0], ids_[1], ids_[2]};
  const std::deque<domain::AssetId> in_order(shown.begin(), shown.end());
  const auto ready = [&](int i) {
    return std::holds_alternative<image_assets::ImageAssetStatus::Ready>(status(i).kind);
  };
  image_store_->refresh();
  EXPECT_TRUE(work_.image_requests().empty()) << "a ready image was asked for with no window lacking it";

  // The worker's queue holds a load already: each drain puts the first
  // back, still ready.
  present_ = make_present_window();
  image_store_->refresh();
  EXPECT_EQ(work_.image_requests(), in_order);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ready(i)) << i;

  // A failed read leaves the image ready for the editor and Present
  // without it, not asked for again; the others fail with the worker gone.
  using application::images::ImageAssetError;
  deliver(image_assets::LoadOutcome{image_store_->assets()->generation(), ids_[0],
                                    std::unexpected(ImageAssetError{ImageAssetError::Read{"gone"}})});
  EXPECT_TRUE(ready(0));
  EXPECT_FALSE(present_->images.lacks(ids_[0]));
  work_.put_worker(std::unique_ptr<ImageWorker>());
  image_store_->refresh();
  EXPECT_TRUE(work_.image_requests().empty());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(ready(i)) << i;
    EXPECT_FALSE(present_->images.lacks(ids_[i])) << i;
  }
  image_store_->refresh();
  EXPECT_TRUE(work_.image_requests().empty());

  // A Present window opened again lacks them all.
  present_ = make_present_window();
  image_store_->request_visible(image_store_->visible());
  EXPECT_EQ(work_.image_requests(), in_order);
  present_.reset();

  // A waiting export has a ready image read again as any load, for itself:
  // with the worker gone, that read fails for the store.
  work_.clear_image_requests();
  work_.request_image(ids_[1]);
  work_.clear_export_images();
  work_.need_export_image(ids_[1]);
  image_store_->drain();
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Error>(status(1).kind));
  EXPECT_TRUE(ready(0) && ready(2));
}


// Decoded images admitted before the GPU exists are held, each id's bytes
// counted once, and ready meanwhile; once the device exists they all go to
// it and the hold empties, and later admissions are never held.
class HeldImagesTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    auto made = infrastructure::storage::TemporaryAssetWorkspace::create(folder_.path());
    ASSERT_TRUE(made.has_value()) << made.error().message();
    image_store_.install(work_.workspace_generation(), *made, nullptr);
  }

  void TearDown() override {
    wait_idle();
    gpu_.reset();
    GpuTest::TearDown();
  }

  // The device, holding at most `image_budget` bytes of images.
  void assemble_gpu(std::uint64_t image_budget = ImageBudget::default_budget) {
    auto made = testing::offscreen_gpu(adapter(), device(), queue(), 16, 16, image_budget);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    gpu_ = std::make_unique<Gpu>(std::move(*made));
  }

  static application::images::DecodedImage grey(std::uint32_t width, std::uint32_t height) {
    auto decoded = application::images::DecodedImage::new_rgba8_srgb(
        width, height, application::images::PixelBuffer::copy_of(std::vector<std::uint8_t>(width * height * 4, 90)));
    if (!decoded) throw std::runtime_error("the test image does not decode");
    return std::move(*decoded);
  }

  image_assets::ImageAssetStatus status(const domain::AssetId& id) const { return image_store_.assets()->status(id); }

  testing::TestFolder folder_;
  EditorClock clock_;
  DocumentSession session_{domain::Document::untitled(), clock_};
  camera::Camera2d camera_;
  BackgroundWork work_;
  Playback playback_;
  PresentWindowPtr present_;
  std::unique_ptr<Gpu> gpu_;
  PresentWindowDevice present_device_{present_};
  ImageStore image_store_{session_, camera_, work_, playback_, present_device_, gpu_};
};

TEST_F(HeldImagesTest, HeldUntilTheDeviceExistsThenUploadedAndNeverHeldAgain) {
  const domain::AssetId first = domain::AssetId::from_content(std::vector<std::uint8_t>{1});
  const domain::AssetId second = domain::AssetId::from_content(std::vector<std::uint8_t>{2});
  const domain::AssetId later = domain::AssetId::from_content(std::vector<std::uint8_t>{3});
  const auto ready = [&](const domain::AssetId& id, std::uint32_t width, std::uint32_t height) {
    return status(id) == image_assets::ImageAssetStatus{image_assets::ImageAssetStatus::Ready{
                             image_assets::ImageMetadata::of(grey(width, height))}};
  };
  image_store_.admit(first, grey(2, 1));
  image_store_.admit(first, grey(1, 1));
  image_store_.admit(second, grey(3, 2));
  EXPECT_EQ(work_.held_images().images.size(), 2U);
  EXPECT_EQ(work_.held_images().total, 4U + 24U) << "an id admitted again replaces its bytes";
  EXPECT_TRUE(ready(first, 1, 1));
  EXPECT_TRUE(ready(second, 3, 2));

  assemble_gpu();
  image_store_.admit_held();
  EXPECT_TRUE(work_.held_images().images.empty());
  EXPECT_EQ(work_.held_images().total, 0U);
  EXPECT_TRUE(ready(first, 1, 1));
  EXPECT_TRUE(ready(second, 3, 2));
  image_store_.admit(later, grey(2, 2));
  EXPECT_TRUE(work_.held_images().images.empty());
  EXPECT_TRUE(ready(later, 2, 2));
}

// On a device that holds 16 bytes of images, an image that fits is ready
// and pushes out the one before it, which is unloaded to be asked for again;
// one larger than the whole budget fails with the cache limit and leaves the
// device's image in place.
TEST_F(HeldImagesTest, OnTheDeviceAnEvictedImageIsUnloadedAndOneOverTheBudgetFails) {
  using application::images::ImageAssetError;
  assemble_gpu(16);
  const domain::AssetId first = domain::AssetId::from_content(std::vector<std::uint8_t>{1});
  const domain::AssetId second = domain::AssetId::from_content(std::vector<std::uint8_t>{2});
  const domain::AssetId large = domain::AssetId::from_content(std::vector<std::uint8_t>{3});
  image_store_.admit(first, grey(2, 2));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(status(first).kind));
  image_store_.admit(second, grey(2, 2));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Unloaded>(status(first).kind));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(status(second).kind));
  image_store_.admit(large, grey(3, 2));
  EXPECT_EQ(status(large), (image_assets::ImageAssetStatus{image_assets::ImageAssetStatus::Error{
                               ImageAssetError{ImageAssetError::CacheLimit{24, 16}}}}));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(status(second).kind));
  EXPECT_TRUE(work_.held_images().images.empty());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
