// The window's image work with a real image worker over a real project
// folder: a canvas placement's chosen file refused for a stale picker, a
// stale placement or an unapproved path; a placement that completes as one
// gesture and selects its node; a placement whose tool changed before the
// result arrived; loads of the open scene's images before the GPU exists;
// an import's refusals in their order. What the view loads is tested on
// `ImageStore` alone (image_store_test.cpp).

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "application/raster/pure_png_decoder.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/image_fixture.hpp"
#include "editor/testing/image_testing.hpp"
#include "editor/testing/picker_testing.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using Access = ImageTesting;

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
    ASSERT_EQ(window_->context().session.open_scene(), scene_);
    workspace_ = make_workspace();
  }

  std::filesystem::path project() const { return folder_.path() / "project"; }

  // A running image worker, then the workspace the run asks for, answered.
  void make_images_ready() {
    auto worker = ImageWorker::start([proxy = events_.proxy(), store = store_](WorkerInbox<ImageJob> inbox) {
      image_worker_body(std::move(inbox), proxy, store, nullptr, std::make_shared<testing::PureDecoder>());
    });
    ASSERT_TRUE(worker.has_value()) << worker.error();
    window_->areas().work.put_worker(std::move(*worker));
    Access::begin_workspace_creation(*window_);
    window_->areas().image_imports.handle_image_event(image_assets::WorkspaceOutcome{
        image_project_context(window_->context().session.operation_context()), 1, workspace_});
    ASSERT_TRUE(window_->areas().images.assets().has_value());
  }

  std::shared_ptr<const application::assets::AssetWorkspace> make_workspace() {
    auto made = infrastructure::storage::TemporaryAssetWorkspace::create(folder_.path());
    if (!made) throw std::runtime_error(made.error().message());
    return *made;
  }

  ImagePickerRequest picker(std::uint64_t token) {
    return ImagePickerRequest{token, window_->context().session.operation_context(), scene_, 12, 34, store_->roots()};
  }

  // Hands the image worker's next outcome to the window.
  void deliver_next() {
    auto event = events_.next();
    ASSERT_TRUE(event.has_value());
    window_->areas().image_imports.handle_image_event(std::get<ImageEvent>(std::move(*event)).outcome);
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
  window_->areas().image_imports.handle_image_file_chosen({photo, 5});
  EXPECT_EQ(log.count("image placement refused reason=stale image picker"), 1);

  // The select tool is active, so the placement no longer holds.
  window_->areas().image_imports.await_image_file(picker(5));
  window_->areas().image_imports.handle_image_file_chosen({photo, 5});
  EXPECT_EQ(log.count("image placement refused reason=stale image placement"), 1);
  // The request was taken by that answer.
  window_->areas().image_imports.handle_image_file_chosen({photo, 5});
  EXPECT_EQ(log.count("image placement refused reason=stale image picker"), 2);

  (void)window_->areas().request_dispatcher.control(select_tool(protocol::Tool::Image));
  window_->areas().image_imports.await_image_file(picker(6));
  window_->areas().image_imports.handle_image_file_chosen({std::nullopt, 6});  // cancelled: nothing
  window_->areas().image_imports.await_image_file(picker(7));
  window_->areas().image_imports.handle_image_file_chosen({(folder_.path() / "elsewhere.png").string(), 7});
  EXPECT_EQ(log.count("image placement refused reason=ImportPathNotApprovedOrUnavailable"), 1);
  // Without the image store the import itself refuses.
  window_->areas().image_imports.await_image_file(picker(8));
  window_->areas().image_imports.handle_image_file_chosen({photo, 8});
  EXPECT_EQ(log.count("image placement refused reason=the image asset workspace is not ready"), 1);
  EXPECT_EQ(window_->context().session.revision(), 0U);
}

TEST_F(ImageEventsTest, TheImageToolsReleaseAsksForTheFileAndPlacesItAtThePressPoint) {
  renderer::testing::LogCapture log;
  using Picker = PickerTesting;
  Picker::set_size(*window_, {900, 700}, 1.0);
  (void)window_->areas().request_dispatcher.control(select_tool(protocol::Tool::Image));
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
  EXPECT_FALSE(window_->context().session.gesture().has_value())
      << "the tool opens no gesture while the person chooses";
  // While that answer waits, another click starts nothing.
  click(500, 400);
  window_->areas().image_imports.handle_image_file_chosen({std::nullopt, 2});
  EXPECT_EQ(log.count("image placement refused reason=stale image picker"), 1);

  const std::size_t steps = window_->context().session.history().undo_entries().size();
  window_->areas().image_imports.handle_image_file_chosen({(project() / "photo.png").string(), 1});
  deliver_next();
  ASSERT_EQ(window_->context().session.history().undo_entries().size(), steps + 1);
  const std::vector<domain::NodeId>& selected = Access::selection(*window_);
  ASSERT_EQ(selected.size(), 1U);
  const domain::Node* placed = window_->context().session.document().scene(scene_)->node(selected.front());
  ASSERT_NE(placed, nullptr);
  ASSERT_NE(placed->data.get_if<domain::Image>(), nullptr);
  const base::Vec2 press = window_->context().view.camera.screen_to_scene({450, 350});
  EXPECT_NEAR(placed->transform.translation.x, press.x, 1e-3);
  EXPECT_NEAR(placed->transform.translation.y, press.y, 1e-3);
}

TEST_F(ImageEventsTest, APlacementLandsAsOneGestureAndSelectsTheImage) {
  make_images_ready();
  (void)window_->areas().request_dispatcher.control(select_tool(protocol::Tool::Image));
  window_->areas().image_imports.await_image_file(picker(1));
  window_->areas().image_imports.handle_image_file_chosen({(project() / "photo.png").string(), 1});
  ASSERT_TRUE(Access::pending_import(*window_).has_value());
  EXPECT_TRUE(Access::pending_import(*window_)->pointer);
  deliver_next();
  EXPECT_FALSE(Access::pending_import(*window_).has_value());
  EXPECT_FALSE(window_->context().session.gesture().has_value());
  EXPECT_GT(window_->context().session.revision(), 0U);
  EXPECT_EQ(window_->context().session.history().undo_entries().size(), 1U);
  ASSERT_EQ(Access::selection(*window_).size(), 1U);
  const domain::Node* node =
      window_->context().session.document().scene(scene_)->node(Access::selection(*window_).front());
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
      window_->areas().images.assets()->status(image->asset).kind));
}

TEST_F(ImageEventsTest, APlacementWhoseToolChangedIsRefusedAsStale) {
  make_images_ready();
  renderer::testing::LogCapture log;
  (void)window_->areas().request_dispatcher.control(select_tool(protocol::Tool::Image));
  window_->areas().image_imports.await_image_file(picker(2));
  window_->areas().image_imports.handle_image_file_chosen({(project() / "photo.png").string(), 2});
  ASSERT_TRUE(Access::pending_import(*window_).has_value());
  (void)window_->areas().request_dispatcher.control(select_tool(protocol::Tool::Rectangle));
  deliver_next();
  EXPECT_EQ(log.count("image operation refused reason=stale image placement"), 1);
  EXPECT_FALSE(Access::pending_import(*window_).has_value());
  EXPECT_EQ(window_->context().session.revision(), 0U);
  EXPECT_FALSE(window_->context().session.gesture().has_value());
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
  const auto status = [&](const domain::AssetId& id) { return window_->areas().images.assets()->status(id); };
  using application::images::ImageAssetError;
  EXPECT_EQ(status(absent), (image_assets::ImageAssetStatus{image_assets::ImageAssetStatus::Error{
                                ImageAssetError{ImageAssetError::Missing{}}}}));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(*stored).kind));
  deliver_next();
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(status(*stored).kind));
  EXPECT_EQ(Access::held(*window_).total, 24U);
  EXPECT_EQ(events_.size(), 0U);  // nothing else was queued

  // A load of an older store generation is dropped unread.
  window_->areas().image_imports.handle_image_event(image_assets::LoadOutcome{
      0, absent, std::unexpected(ImageAssetError{ImageAssetError::Read{"late"}})});
  EXPECT_EQ(status(absent), (image_assets::ImageAssetStatus{image_assets::ImageAssetStatus::Error{
                                ImageAssetError{ImageAssetError::Missing{}}}}));
}

// A newly installed document's first frame waits for the images it shows
// while they are read and decoded, and the idle pass asks for it when the
// wait is over: when the last one arrives, or at the limit when one takes
// longer. Frames after the first never wait.
TEST_F(ImageEventsTest, ANewDocumentsFirstFrameWaitsForItsImagesUntilTheyArriveOrTheLimit) {
  using W = FrameWaits;
  make_images_ready();
  W& waits = Access::frame_waits(*window_);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(waits.for_images(t0)) << "the document shown at start was not installed";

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
  const auto status = [&](const domain::AssetId& asset) { return window_->areas().images.assets()->status(asset).kind; };

  // Installed: the frame waits while the image is read, and asks for it.
  ASSERT_TRUE(window_->areas().document_changes.replace_document(with_image(*stored), std::nullopt, workspace_).has_value());
  EXPECT_TRUE(waits.for_images(t0));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(*stored)));
  const IdleOutcome waiting = window_->idle_pass(nullptr, t0 + std::chrono::milliseconds(1));
  ASSERT_TRUE(waiting.wake_at.has_value());
  EXPECT_LE(*waiting.wake_at, t0 + W::kImageFrameLimit) << "the limit wakes the loop";
  EXPECT_TRUE(waits.for_images(t0 + std::chrono::milliseconds(2)));
  deliver_next();
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(status(*stored)));
  EXPECT_FALSE(waits.for_images(t0 + std::chrono::milliseconds(3))) << "the image is in";
  EXPECT_FALSE(window_->idle_pass(nullptr, t0 + std::chrono::milliseconds(3)).redraw);

  // Another document, its image not delivered: the wait ends at the limit,
  // and the frames after it do not wait though the image is on its way.
  std::vector<std::uint8_t> other_bytes = bytes;
  other_bytes.push_back(0);
  const auto other = workspace_->insert(other_bytes);
  ASSERT_TRUE(other.has_value());
  const auto t1 = t0 + std::chrono::seconds(1);
  ASSERT_TRUE(window_->areas().document_changes.replace_document(with_image(*other), std::nullopt, workspace_).has_value());
  ASSERT_TRUE(waits.for_images(t1));
  EXPECT_TRUE(waits.for_images(t1 + W::kImageFrameLimit - std::chrono::milliseconds(1)));
  EXPECT_TRUE(window_->idle_pass(nullptr, t1 + W::kImageFrameLimit).redraw) << "the frame is asked for at the limit";
  EXPECT_FALSE(waits.for_images(t1 + W::kImageFrameLimit));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(*other)));
  EXPECT_FALSE(waits.for_images(t1 + W::kImageFrameLimit + std::chrono::milliseconds(1)));
  // The late answer (a refusal: those bytes end past the image) still comes,
  // and no decode is left in flight when the test's folder goes.
  deliver_next();
  EXPECT_FALSE(std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(*other)));
}

// ------------------------------------------------------------- imports

using testing::Asked;
using testing::refusal;
using testing::take;

// Four stored images in the open scene; an image worker that takes no job.
class ImageImportTest : public ImageEventsTest {
 protected:
  void SetUp() override {
    ImageEventsTest::SetUp();
    domain::Document document = domain::Document::untitled();
    scene_ = document.add_scene(testing::four_image_scene(*workspace_, ids_));
    window_ = EditorWindow::create(WindowConfig{}, std::move(document));
    Access::camera(*window_) = camera::Camera2d{{25, 5}, {200, 100}, 1.0F};
  }

  // An image worker that takes no job: one load waits in its queue.
  void hold_image_worker() {
    auto worker = testing::idle_image_worker(done_);
    ASSERT_TRUE(worker.has_value()) << worker.error();
    held_ = true;
    window_->areas().work.put_worker(std::move(*worker));
    Access::begin_workspace_creation(*window_);
    window_->areas().image_imports.handle_image_event(image_assets::WorkspaceOutcome{
        image_project_context(window_->context().session.operation_context()), 1, workspace_});
    ASSERT_TRUE(window_->areas().images.assets().has_value());
  }

  void TearDown() override {
    window_.reset();
    for (int i = 0; held_ && i < 5000 && !done_->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  Asked import(bool svg, std::optional<protocol::ProjectVersion> version, std::uint64_t index = 0) {
    protocol::ImageImport import;
    import.root = store_->roots().front().id;
    import.path = "photo.png";
    import.index = index;
    auto [reply, answer] = base::channel<protocol::ControlOutcome>();
    auto claim = protocol::ControlClaim::posted();
    protocol::Request request = svg ? protocol::Request{protocol::Request::SvgImport{import}}
                                    : protocol::Request{protocol::Request::PngImport{import}};
    window_->areas().request_dispatcher.handle_control_event(
        ControlEvent{protocol::RequestEnvelope{std::move(request), std::move(version)}, std::move(reply), claim});
    return Asked{std::move(answer), claim};
  }

  std::array<domain::AssetId, 4> ids_;
  std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(false);
  bool held_ = false;
};

TEST_F(ImageImportTest, ImportRefusalsComeInTheirOrderWithTheWorkersTexts) {
  hold_image_worker();
  const protocol::ProjectVersion version = window_->context().session.project_version();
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
  Access::set_gizmo_drag(*window_, true);
  EXPECT_EQ(refusal(take(import(false, version))), "a gizmo drag is in progress");
  Access::set_gizmo_drag(*window_, false);
  EXPECT_FALSE(Access::pending_import(*window_).has_value());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
