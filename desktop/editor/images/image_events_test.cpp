// The window's image work with a real image worker over a real project
// folder: a canvas placement's chosen file refused for a stale picker, a
// stale placement or an unapproved path; a placement that completes as one
// gesture and selects its node; a placement whose tool changed before the
// result arrived; loads of the open scene's images before the GPU exists.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "application/raster/pure_png_decoder.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/editor_window.hpp"
#include "editor/testing/image_testing.hpp"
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
    ASSERT_TRUE(window_->image_assets().has_value());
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
      window_->image_assets()->status(image->asset).kind));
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
  const auto status = [&](const domain::AssetId& id) { return window_->image_assets()->status(id); };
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

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
