// The window's image work with a real image worker over a real project
// folder: a canvas placement's chosen file refused for a stale picker, a
// stale placement or an unapproved path; a placement that completes as one
// gesture and selects its node; a placement whose tool changed before the
// result arrived; loads of the open scene's images before the GPU exists;
// a ready image read again for a Present window that lacks it.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <thread>

#include "application/raster/pure_png_decoder.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "domain/scene/mesh.hpp"
#include "editor/editor_window.hpp"
#include "editor/present/present_window.hpp"
#include "editor/testing/image_testing.hpp"
#include "editor/testing/picker_testing.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using Access = EditorWindow::ImageTesting;

protocol::Request select_tool(protocol::Tool tool) {
  return protocol::Request{protocol::Command{protocol::Command::SelectTool{tool}}};
}

class ImageEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(project());
    application::raster::testing::PngSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.samples.assign(3 * 2 * 4, 180);
    const auto bytes = application::raster::testing::write_png(spec);
    std::ofstream(project() / "photo.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto opened = infrastructure::storage::ScopedPackageStore::open({project()});
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    store_ = *opened;

    domain::Document document = domain::Document::untitled();
    scene_ = document.add_scene(domain::layout::testing::empty_scene());
    window_ = EditorWindow::create(WindowConfig{}, std::move(document));
    ASSERT_EQ(window_->open_scene(), scene_);
    workspace_ = make_workspace();
  }

  std::filesystem::path project() const { return folder_.path() / "project"; }

  // A running image worker, then the workspace the run asks for, answered.
  void make_images_ready() {
    auto worker = ImageWorker::start([proxy = events_.proxy(), store = store_](WorkerInbox<ImageJob> inbox) {
      image_worker_body(std::move(inbox), proxy, store, nullptr, std::make_shared<testing::PureDecoder>());
    });
    ASSERT_TRUE(worker.has_value()) << worker.error();
    Access::image_worker(*window_) = std::move(*worker);
    Access::workspace_creating(*window_) = true;
    window_->handle_image_event(
        image_assets::WorkspaceOutcome{image_project_context(window_->operation_context()), 1, workspace_});
    ASSERT_TRUE(window_->images().assets().has_value());
  }

  std::shared_ptr<const application::assets::AssetWorkspace> make_workspace() {
    auto made = infrastructure::storage::TemporaryAssetWorkspace::create(folder_.path());
    if (!made) throw std::runtime_error(made.error().message());
    return *made;
  }

  ImagePickerRequest picker(std::uint64_t token) {
    return ImagePickerRequest{token, window_->operation_context(), scene_, 12, 34, store_->roots()};
  }

  // Hands the image worker's next outcome to the window.
  void deliver_next() {
    auto event = events_.next();
    ASSERT_TRUE(event.has_value());
    window_->handle_image_event(std::get<ImageEvent>(std::move(*event)).outcome);
  }

  testing::TestFolder folder_;
  testing::PostedEvents events_;
  std::shared_ptr<infrastructure::storage::ScopedPackageStore> store_;
  std::shared_ptr<const application::assets::AssetWorkspace> workspace_;
  domain::SceneId scene_;
  std::unique_ptr<EditorWindow> window_;
};

TEST_F(ImageEventsTest, AChosenFileIsRefusedForAStalePickerPlacementOrPath) {
  renderer::testing::LogCapture log;
  const std::string photo = (project() / "photo.png").string();
  window_->handle_image_file_chosen({photo, 5});
  EXPECT_EQ(log.count("image placement refused reason=stale image picker"), 1);

  // The select tool is active, so the placement no longer holds.
  window_->await_image_file(picker(5));
  window_->handle_image_file_chosen({photo, 5});
  EXPECT_EQ(log.count("image placement refused reason=stale image placement"), 1);
  // The request was taken by that answer.
  window_->handle_image_file_chosen({photo, 5});
  EXPECT_EQ(log.count("image placement refused reason=stale image picker"), 2);

  (void)window_->control(select_tool(protocol::Tool::Image));
  window_->await_image_file(picker(6));
  window_->handle_image_file_chosen({std::nullopt, 6});  // cancelled: nothing
  window_->await_image_file(picker(7));
  window_->handle_image_file_chosen({(folder_.path() / "elsewhere.png").string(), 7});
  EXPECT_EQ(log.count("image placement refused reason=ImportPathNotApprovedOrUnavailable"), 1);
  // Without the image store the import itself refuses.
  window_->await_image_file(picker(8));
  window_->handle_image_file_chosen({photo, 8});
  EXPECT_EQ(log.count("image placement refused reason=the image asset workspace is not ready"), 1);
  EXPECT_EQ(window_->revision(), 0U);
}

TEST_F(ImageEventsTest, TheImageToolsReleaseAsksForTheFileAndPlacesItAtThePressPoint) {
  renderer::testing::LogCapture log;
  using Picker = EditorWindow::PickerTesting;
  Picker::set_size(*window_, {900, 700}, 1.0);
  (void)window_->control(select_tool(protocol::Tool::Image));
  const auto click = [&](double x, double y) {
    Picker::input(*window_, shell::events::CursorMoved{x, y});
    Picker::input(*window_, shell::events::MouseInput{true, shell::MouseButton::left});
    Picker::input(*window_, shell::events::CursorMoved{x + 30, y + 20});
    Picker::input(*window_, shell::events::MouseInput{false, shell::MouseButton::left});
  };
  // No approved roots: nothing is shown.
  click(450, 350);
  EXPECT_EQ(log.count("image placement refused reason=ImportPathNotApprovedOrUnavailable"), 1);
  EXPECT_FALSE(Picker::chooser(*window_).has_value());

  window_->set_document_store(store_);
  Picker::set_proxy(*window_, events_.proxy());
  make_images_ready();
  click(450, 350);
  ASSERT_TRUE(Picker::chooser(*window_).has_value()) << "the approved-root sheet is shown";
  EXPECT_FALSE(window_->gesture().has_value()) << "the tool opens no gesture while the person chooses";
  // While that answer waits, another click starts nothing.
  click(500, 400);
  window_->handle_image_file_chosen({std::nullopt, 2});
  EXPECT_EQ(log.count("image placement refused reason=stale image picker"), 1);

  const std::size_t steps = window_->history().undo_entries().size();
  window_->handle_image_file_chosen({(project() / "photo.png").string(), 1});
  deliver_next();
  ASSERT_EQ(window_->history().undo_entries().size(), steps + 1);
  const std::vector<domain::NodeId>& selected = Access::selection(*window_);
  ASSERT_EQ(selected.size(), 1U);
  const domain::Node* placed = window_->document().scene(scene_)->node(selected.front());
  ASSERT_NE(placed, nullptr);
  ASSERT_NE(placed->data.get_if<domain::Image>(), nullptr);
  const base::Vec2 press = window_->canvas_camera().screen_to_scene({450, 350});
  EXPECT_NEAR(placed->transform.translation.x, press.x, 1e-3);
  EXPECT_NEAR(placed->transform.translation.y, press.y, 1e-3);
}

TEST_F(ImageEventsTest, APlacementLandsAsOneGestureAndSelectsTheImage) {
  make_images_ready();
  (void)window_->control(select_tool(protocol::Tool::Image));
  window_->await_image_file(picker(1));
  window_->handle_image_file_chosen({(project() / "photo.png").string(), 1});
  ASSERT_TRUE(Access::pending_import(*window_).has_value());
  EXPECT_TRUE(Access::pending_import(*window_)->pointer);
  deliver_next();
  EXPECT_FALSE(Access::pending_import(*window_).has_value());
  EXPECT_FALSE(window_->gesture().has_value());
  EXPECT_GT(window_->revision(), 0U);
  EXPECT_EQ(window_->history().undo_entries().size(), 1U);
  ASSERT_EQ(Access::selection(*window_).size(), 1U);
  const domain::Node* node = window_->document().scene(scene_)->node(Access::selection(*window_).front());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name, "Image");
  const auto* image = std::get_if<domain::Image>(&node->data.kind);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size.x, 3.0F);
  EXPECT_EQ(image->size.y, 2.0F);
  EXPECT_EQ(node->transform.translation.x, 12.0F);
  EXPECT_EQ(Access::tool(*window_), protocol::Tool::Select);
  // Held until the GPU exists, and ready meanwhile.
  EXPECT_EQ(Access::held(*window_).total, 24U);
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(
      window_->images().assets()->status(image->asset).kind));
}

TEST_F(ImageEventsTest, APlacementWhoseToolChangedIsRefusedAsStale) {
  make_images_ready();
  renderer::testing::LogCapture log;
  (void)window_->control(select_tool(protocol::Tool::Image));
  window_->await_image_file(picker(2));
  window_->handle_image_file_chosen({(project() / "photo.png").string(), 2});
  ASSERT_TRUE(Access::pending_import(*window_).has_value());
  (void)window_->control(select_tool(protocol::Tool::Rectangle));
  deliver_next();
  EXPECT_EQ(log.count("image operation refused reason=stale image placement"), 1);
  EXPECT_FALSE(Access::pending_import(*window_).has_value());
  EXPECT_EQ(window_->revision(), 0U);
  EXPECT_FALSE(window_->gesture().has_value());
}

TEST_F(ImageEventsTest, TheOpenScenesImagesLoadOneAtATimeAndMissingOnesFail) {
  std::ifstream file(project() / "photo.png", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  const auto stored = workspace_->insert(bytes);
  ASSERT_TRUE(stored.has_value());
  const domain::AssetId absent = domain::AssetId::from_content(std::vector<std::uint8_t>{4, 5, 6});
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::layout::testing::empty_scene();
  for (const domain::AssetId& id : {*stored, absent}) {
    domain::Image image;
    image.asset = id;
    image.size = {3, 2};
    domain::layout::testing::add(scene, scene.root(), domain::layout::testing::make_node(domain::NodeData{image}));
  }
  scene_ = document.add_scene(std::move(scene));
  window_ = EditorWindow::create(WindowConfig{}, std::move(document));

  make_images_ready();
  const auto status = [&](const domain::AssetId& id) { return window_->images().assets()->status(id); };
  using application::images::ImageAssetError;
  EXPECT_EQ(status(absent), (image_assets::ImageAssetStatus{image_assets::ImageAssetStatus::Error{
                                ImageAssetError{ImageAssetError::Missing{}}}}));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(*stored).kind));
  deliver_next();
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(status(*stored).kind));
  EXPECT_EQ(Access::held(*window_).total, 24U);
  EXPECT_EQ(events_.size(), 0U);  // nothing else was queued

  // A load of an older store generation is dropped unread.
  window_->handle_image_event(image_assets::LoadOutcome{
      0, absent, std::unexpected(ImageAssetError{ImageAssetError::Read{"late"}})});
  EXPECT_EQ(status(absent), (image_assets::ImageAssetStatus{image_assets::ImageAssetStatus::Error{
                                ImageAssetError{ImageAssetError::Missing{}}}}));
}

// A newly installed document's first frame waits for the images it shows
// while they are read and decoded, and the idle pass asks for it when the
// wait is over: when the last one arrives, or at the limit when one takes
// longer. Frames after the first never wait.
TEST_F(ImageEventsTest, ANewDocumentsFirstFrameWaitsForItsImagesUntilTheyArriveOrTheLimit) {
  using W = EditorWindow;
  make_images_ready();
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(window_->frame_waits_for_images(t0)) << "the document shown at start was not installed";

  std::ifstream file(project() / "photo.png", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  const auto stored = workspace_->insert(bytes);
  ASSERT_TRUE(stored.has_value());
  const auto with_image = [&](const domain::AssetId& asset) {
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = domain::layout::testing::empty_scene();
    domain::Image image;
    image.asset = asset;
    image.size = {3, 2};
    domain::layout::testing::add(scene, scene.root(), domain::layout::testing::make_node(domain::NodeData{image}));
    document.add_scene(std::move(scene));
    return document;
  };
  const auto status = [&](const domain::AssetId& asset) { return window_->images().assets()->status(asset).kind; };

  // Installed: the frame waits while the image is read, and asks for it.
  ASSERT_TRUE(window_->replace_document(with_image(*stored), std::nullopt, workspace_).has_value());
  EXPECT_TRUE(window_->frame_waits_for_images(t0));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(*stored)));
  const IdleOutcome waiting = window_->idle_pass(nullptr, t0 + std::chrono::milliseconds(1));
  ASSERT_TRUE(waiting.wake_at.has_value());
  EXPECT_LE(*waiting.wake_at, t0 + W::kImageFrameLimit) << "the limit wakes the loop";
  EXPECT_TRUE(window_->frame_waits_for_images(t0 + std::chrono::milliseconds(2)));
  deliver_next();
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(status(*stored)));
  EXPECT_FALSE(window_->frame_waits_for_images(t0 + std::chrono::milliseconds(3))) << "the image is in";
  EXPECT_FALSE(window_->idle_pass(nullptr, t0 + std::chrono::milliseconds(3)).redraw);

  // Another document, its image not delivered: the wait ends at the limit,
  // and the frames after it do not wait though the image is on its way.
  std::vector<std::uint8_t> other_bytes = bytes;
  other_bytes.push_back(0);
  const auto other = workspace_->insert(other_bytes);
  ASSERT_TRUE(other.has_value());
  const auto t1 = t0 + std::chrono::seconds(1);
  ASSERT_TRUE(window_->replace_document(with_image(*other), std::nullopt, workspace_).has_value());
  ASSERT_TRUE(window_->frame_waits_for_images(t1));
  EXPECT_TRUE(window_->frame_waits_for_images(t1 + W::kImageFrameLimit - std::chrono::milliseconds(1)));
  EXPECT_TRUE(window_->idle_pass(nullptr, t1 + W::kImageFrameLimit).redraw) << "the frame is asked for at the limit";
  EXPECT_FALSE(window_->frame_waits_for_images(t1 + W::kImageFrameLimit));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(*other)));
  EXPECT_FALSE(window_->frame_waits_for_images(t1 + W::kImageFrameLimit + std::chrono::milliseconds(1)));
  // The late answer (a refusal: those bytes end past the image) still comes,
  // and no decode is left in flight when the test's folder goes.
  deliver_next();
  EXPECT_FALSE(std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(*other)));
}

// ------------------------------------------------ visible images, imports

using testing::Asked;
using testing::refusal;
using testing::take;

std::vector<std::uint8_t> grey_png(std::uint8_t grey) {
  application::raster::testing::PngSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.color_type = 0;
  spec.samples.assign(4, grey);
  return application::raster::testing::write_png(spec);
}

// Four stored images: three side by side at the origin, one far away.
class VisibleImagesTest : public ImageEventsTest {
 protected:
  void SetUp() override {
    ImageEventsTest::SetUp();
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = domain::layout::testing::empty_scene();
    const float xs[] = {0, 20, 40, 100000};
    for (int i = 0; i < 4; ++i) {
      auto stored = workspace_->insert(grey_png(static_cast<std::uint8_t>(40 * (i + 1))));
      ASSERT_TRUE(stored.has_value());
      ids_[i] = *stored;
      domain::Image image;
      image.asset = *stored;
      image.size = {10, 10};
      domain::Node node = domain::layout::testing::make_node(domain::NodeData{image});
      node.transform.translation = {xs[i], 0, 0};
      domain::layout::testing::add(scene, scene.root(), std::move(node));
    }
    scene_ = document.add_scene(std::move(scene));
    window_ = EditorWindow::create(WindowConfig{}, std::move(document));
    Access::camera(*window_) = camera::Camera2d{{25, 5}, {200, 100}, 1.0F};
  }

  // An image worker that takes no job: one load waits in its queue.
  void hold_image_worker() {
    auto worker = ImageWorker::start([done = done_](WorkerInbox<ImageJob> inbox) {
      while (!inbox.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The waiting job holds the workspace: it goes here, before the test's folder does.
      while (inbox.next()) {
      }
      done->store(true);
    });
    ASSERT_TRUE(worker.has_value()) << worker.error();
    held_ = true;
    Access::image_worker(*window_) = std::move(*worker);
    Access::workspace_creating(*window_) = true;
    window_->handle_image_event(
        image_assets::WorkspaceOutcome{image_project_context(window_->operation_context()), 1, workspace_});
    ASSERT_TRUE(window_->images().assets().has_value());
  }

  void TearDown() override {
    window_.reset();
    for (int i = 0; held_ && i < 5000 && !done_->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  image_assets::ImageAssetStatus status(int i) const { return window_->images().assets()->status(ids_[i]); }

  Asked import(bool svg, std::optional<protocol::ProjectVersion> version, std::uint64_t index = 0) {
    protocol::ImageImport import;
    import.root = store_->roots().front().id;
    import.path = "photo.png";
    import.index = index;
    auto [reply, answer] = base::channel<protocol::ControlOutcome>();
    auto claim = protocol::ControlClaim::posted();
    protocol::Request request = svg ? protocol::Request{protocol::Request::SvgImport{import}}
                                    : protocol::Request{protocol::Request::PngImport{import}};
    window_->handle_control_event(
        ControlEvent{protocol::RequestEnvelope{std::move(request), std::move(version)}, std::move(reply), claim});
    return Asked{std::move(answer), claim};
  }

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
  std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(false);
  bool held_ = false;
};

TEST_F(VisibleImagesTest, OnlyWhatTheViewDrawsIsQueuedAndPanningDropsWhatLeftIt) {
  hold_image_worker();
  EXPECT_EQ(window_->images().visible(), (std::set<domain::AssetId>{ids_[0], ids_[1], ids_[2]}));
  // One load with the worker, the other two waiting here; the far image
  // is never asked for.
  const auto loading = [&] {
    int n = 0;
    for (int i = 0; i < 3; ++i) n += std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(i).kind);
    return n;
  };
  EXPECT_EQ(loading(), 1);
  EXPECT_EQ(Access::requests(*window_).size(), 2U);
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Unloaded>(status(3).kind));

  // Panned away: the queued ones go, unless an export still needs one.
  const domain::AssetId kept = Access::requests(*window_).back();
  Access::export_images(*window_) = {kept};
  Access::camera(*window_).center = {-5000, 0};
  window_->images().refresh();
  EXPECT_EQ(Access::requests(*window_), (std::deque<domain::AssetId>{kept}));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Unloaded>(status(3).kind));
  Access::export_images(*window_).clear();
  window_->images().refresh();
  EXPECT_TRUE(Access::requests(*window_).empty());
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
  window_ = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  ASSERT_TRUE(window_->replace_document(std::move(document), std::nullopt, nullptr).has_value());
  ASSERT_EQ(window_->open_scene(), space);
  Access::camera(*window_) = camera::Camera2d{{25, 5}, {200, 100}, 1.0F};
  hold_image_worker();
  window_->images().refresh();
  EXPECT_EQ(window_->images().visible(), std::set<domain::AssetId>{});
  EXPECT_TRUE(Access::requests(*window_).empty());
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
  window_ = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  ASSERT_TRUE(window_->replace_document(std::move(document), std::nullopt, nullptr).has_value());
  EditorWindow::Testing::open_scene(*window_, space);
  hold_image_worker();
  window_->images().refresh();
  EXPECT_EQ(window_->images().visible(), (std::set<domain::AssetId>{ids_[0], ids_[1]}));
  int asked = static_cast<int>(Access::requests(*window_).size());
  for (int i = 0; i < 2; ++i) asked += std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(i).kind);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Unloaded>(status(2).kind));
}

TEST_F(VisibleImagesTest, WithoutAnImageWorkerEveryQueuedVisibleImageFailsInOneDrain) {
  hold_image_worker();
  Access::image_worker(*window_).reset();
  ASSERT_EQ(Access::requests(*window_).size(), 2U);
  window_->images().drain();
  EXPECT_TRUE(Access::requests(*window_).empty());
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
    window_->images().admit(ids_[i], std::move(*decoded));
  }
  Access::requests(*window_).clear();
  const std::set<domain::AssetId> shown{ids_[0], ids_[1], ids_[2]};
  const std::deque<domain::AssetId> in_order(shown.begin(), shown.end());
  const auto ready = [&](int i) {
    return std::holds_alternative<image_assets::ImageAssetStatus::Ready>(status(i).kind);
  };
  window_->images().refresh();
  EXPECT_TRUE(Access::requests(*window_).empty()) << "a ready image was asked for with no window lacking it";

  // The worker's queue holds a load already: each drain puts the first
  // back, still ready.
  window_->screens().present() = std::make_unique<PresentWindow>();
  window_->images().refresh();
  EXPECT_EQ(Access::requests(*window_), in_order);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ready(i)) << i;

  // A failed read leaves the image ready for the editor and Present
  // without it, not asked for again; the others fail with the worker gone.
  using application::images::ImageAssetError;
  window_->handle_image_event(image_assets::LoadOutcome{
      window_->images().assets()->generation(), ids_[0], std::unexpected(ImageAssetError{ImageAssetError::Read{"gone"}})});
  EXPECT_TRUE(ready(0));
  EXPECT_FALSE(window_->screens().present()->images.lacks(ids_[0]));
  Access::image_worker(*window_).reset();
  window_->images().refresh();
  EXPECT_TRUE(Access::requests(*window_).empty());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(ready(i)) << i;
    EXPECT_FALSE(window_->screens().present()->images.lacks(ids_[i])) << i;
  }
  window_->images().refresh();
  EXPECT_TRUE(Access::requests(*window_).empty());

  // A Present window opened again lacks them all.
  window_->screens().present() = std::make_unique<PresentWindow>();
  window_->images().request_visible(window_->images().visible());
  EXPECT_EQ(Access::requests(*window_), in_order);
  window_->screens().present().reset();

  // A waiting export has a ready image read again as any load, for itself:
  // with the worker gone, that read fails for the store.
  Access::requests(*window_) = {ids_[1]};
  Access::export_images(*window_) = {ids_[1]};
  window_->images().drain();
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Error>(status(1).kind));
  EXPECT_TRUE(ready(0) && ready(2));
}

TEST_F(VisibleImagesTest, ImportRefusalsComeInTheirOrderWithTheWorkersTexts) {
  hold_image_worker();
  const protocol::ProjectVersion version = window_->project_version();
  // A load waits in the worker's queue.
  EXPECT_EQ(refusal(take(import(false, version))), "the raster import worker queue is full");
  EXPECT_EQ(refusal(take(import(true, version))), "the image worker queue is full");
  EXPECT_EQ(refusal(take(import(false, std::nullopt))), "invalid request envelope");
  protocol::ProjectVersion stale = version;
  stale.revision += 1;
  EXPECT_EQ(refusal(take(import(true, stale))), "stale project version");
  const std::size_t children = 4;
  EXPECT_EQ(refusal(take(import(false, version, children + 1))),
            fmt::format("sibling index {} is past the parent child count {}", children + 1, children));
  Access::gizmo_drag(*window_) = true;
  EXPECT_EQ(refusal(take(import(false, version))), "a gizmo drag is in progress");
  Access::gizmo_drag(*window_) = false;
  EXPECT_FALSE(Access::pending_import(*window_).has_value());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
