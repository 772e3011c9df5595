// The image imports with a real image worker over a real project folder,
// without a window (images/testing/image_imports_fixture.hpp): a canvas
// placement's chosen file refused for a stale picker, a stale placement or
// an unapproved path; a placement that asks for one gesture around its
// insertion and selects its node; a placement whose tool changed before the
// result arrived; loads of the open scene's images before the GPU exists;
// an import's refusals in their order. What the view loads is tested on
// `ImageStore` alone (image_store_test.cpp); the image tool's release
// through the window's input and a new document's first frame, on the
// window (window_documents_test.cpp).

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/images/testing/image_imports_fixture.hpp"
#include "editor/images/testing/image_project.hpp"
#include "editor/testing/image_fixture.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

// The command a control request the imports asked for runs; none for
// another request.
const protocol::Command* command_of(const ImageImportsWindowStub::Asked& asked) {
  return std::get_if<protocol::Command>(&asked.request.value);
}

class ImageImportsTest : public testing::ImageProject {
 protected:
  void SetUp() override {
    ImageProject::SetUp();
    if (HasFatalFailure()) return;
    domain::Document document = domain::Document::untitled();
    scene_ = document.add_scene(domain::layout::testing::empty_scene());
    rig_.emplace(std::move(document));
    ASSERT_EQ(rig_->session().open_scene(), scene_);
  }

  // A running image worker, then the workspace the run asks for, answered.
  void make_images_ready() {
    auto worker = start_image_worker();
    ASSERT_TRUE(worker.has_value()) << worker.error();
    rig_->work.put_worker(std::move(*worker));
    rig_->work.begin_workspace_creation();
    rig_->imports.handle_image_event(image_assets::WorkspaceOutcome{
        image_project_context(rig_->session().operation_context()), 1, workspace_});
    ASSERT_TRUE(rig_->images.assets().has_value());
  }

  ImagePickerRequest picker(std::uint64_t token) {
    return ImagePickerRequest{token, rig_->session().operation_context(), scene_, 12, 34, store_->roots()};
  }

  // Hands the image worker's next outcome to the imports.
  void deliver_next() {
    auto event = events_.next();
    ASSERT_TRUE(event.has_value());
    rig_->imports.handle_image_event(std::get<ImageEvent>(std::move(*event)).outcome);
  }

  std::optional<ImageImportsFixture> rig_;
};

TEST_F(ImageImportsTest, AChosenFileIsRefusedForAStalePickerPlacementOrPath) {
  renderer::testing::LogCapture log;
  const std::string photo = (project() / "photo.png").string();
  rig_->imports.handle_image_file_chosen({photo, 5});
  EXPECT_EQ(log.count("image placement refused reason=stale image picker"), 1);

  // The select tool is active, so the placement no longer holds.
  rig_->imports.await_image_file(picker(5));
  rig_->imports.handle_image_file_chosen({photo, 5});
  EXPECT_EQ(log.count("image placement refused reason=stale image placement"), 1);
  // The request was taken by that answer.
  rig_->imports.handle_image_file_chosen({photo, 5});
  EXPECT_EQ(log.count("image placement refused reason=stale image picker"), 2);

  rig_->tool = protocol::Tool::Image;
  rig_->imports.await_image_file(picker(6));
  rig_->imports.handle_image_file_chosen({std::nullopt, 6});  // cancelled: nothing
  rig_->imports.await_image_file(picker(7));
  rig_->imports.handle_image_file_chosen({(folder_.path() / "elsewhere.png").string(), 7});
  EXPECT_EQ(log.count("image placement refused reason=ImportPathNotApprovedOrUnavailable"), 1);
  // Without the image store the import itself refuses.
  rig_->imports.await_image_file(picker(8));
  rig_->imports.handle_image_file_chosen({photo, 8});
  EXPECT_EQ(log.count("image placement refused reason=the image asset workspace is not ready"), 1);
  EXPECT_EQ(rig_->session().revision(), 0U);
}

// The gesture around the insertion and the tool afterwards are the control
// road's: the placement asks it to open a gesture before the insertion and
// commit it after (one step), then to select the Select tool.
// The window draws the sheet's change only when the imports' stamp moved:
// the sheet shown, an event it takes and its closing move it; input, an
// event it does not take and a close for another request leave it.
TEST_F(ImageImportsTest, TheChooserSheetMovesTheStampAsItShowsTakesAnEventAndClosesAndNotWhileAbsent) {
  ImageImports& imports = rig_->imports;
  const shell::WindowEvent moved = shell::events::CursorMoved{40.0, 40.0};
  struct Step {
    const char* what;
    std::function<void()> run;
    bool moves;
  };
  const std::vector<Step> steps{
      {"a move with no sheet", [&] { EXPECT_FALSE(imports.route_chooser_input(moved, 40.0, 40.0)); }, false},
      {"a close with no sheet", [&] { imports.drop_image_chooser(7); }, false},
      {"the sheet shown",
       [&] {
         EXPECT_EQ(imports.show_root_sheet(store_->roots(),
                                           platform::ChooserOptions{platform::ChooserOptions::Pick::Files, {"png"},
                                                                    "Choose image"},
                                           [](std::optional<std::string>) {}, 7),
                   std::nullopt);
       },
       true},
      {"a move over it", [&] { EXPECT_TRUE(imports.route_chooser_input(moved, 40.0, 40.0)); }, true},
      {"an event it does not take",
       [&] { EXPECT_FALSE(imports.route_chooser_input(shell::events::Focused{true}, 40.0, 40.0)); }, false},
      {"a close for another request", [&] { imports.drop_image_chooser(8); }, false},
      {"its close", [&] { imports.drop_image_chooser(7); }, true},
  };
  for (const Step& step : steps) {
    const std::uint64_t before = imports.shown_stamp();
    step.run();
    EXPECT_EQ(imports.shown_stamp() != before, step.moves) << step.what;
  }
  EXPECT_FALSE(imports.chooser().has_value());
}

TEST_F(ImageImportsTest, APlacementLandsAsOneGestureAndSelectsTheImage) {
  make_images_ready();
  rig_->tool = protocol::Tool::Image;
  rig_->imports.await_image_file(picker(1));
  rig_->imports.handle_image_file_chosen({(project() / "photo.png").string(), 1});
  ASSERT_TRUE(rig_->work.pending_image_import().has_value());
  EXPECT_TRUE(rig_->work.pending_image_import()->pointer);
  deliver_next();
  EXPECT_FALSE(rig_->work.pending_image_import().has_value());
  EXPECT_FALSE(rig_->session().gesture().has_value());
  EXPECT_GT(rig_->session().revision(), 0U);
  EXPECT_EQ(rig_->session().history().undo_entries().size(), 1U);
  ASSERT_EQ(rig_->document.changes.size(), 1U) << "one insertion";
  const auto& asked = rig_->window.requests;
  ASSERT_EQ(asked.size(), 3U);
  ASSERT_NE(command_of(asked[0]), nullptr);
  EXPECT_TRUE(std::holds_alternative<protocol::Command::BeginGesture>(command_of(asked[0])->value));
  EXPECT_EQ(asked[0].commands_before, 0U) << "the gesture opens before the insertion";
  ASSERT_NE(command_of(asked[1]), nullptr);
  EXPECT_TRUE(std::holds_alternative<protocol::Command::CommitGesture>(command_of(asked[1])->value));
  EXPECT_EQ(asked[1].commands_before, 1U) << "and commits after it";
  ASSERT_NE(command_of(asked[2]), nullptr);
  const auto* tool = std::get_if<protocol::Command::SelectTool>(&command_of(asked[2])->value);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->tool, protocol::Tool::Select);
  ASSERT_EQ(rig_->session().selection().size(), 1U);
  const domain::Node* node = rig_->session().document().scene(scene_)->node(rig_->session().selection().front());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name, "Image");
  const auto* image = std::get_if<domain::Image>(&node->data.kind);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size.x, 3.0F);
  EXPECT_EQ(image->size.y, 2.0F);
  EXPECT_EQ(node->transform.translation.x, 12.0F);
  // Held until the GPU exists, and ready meanwhile.
  EXPECT_EQ(rig_->work.held_images().total, 24U);
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(
      rig_->images.assets()->status(image->asset).kind));
}

TEST_F(ImageImportsTest, APlacementWhoseToolChangedIsRefusedAsStale) {
  make_images_ready();
  renderer::testing::LogCapture log;
  rig_->tool = protocol::Tool::Image;
  rig_->imports.await_image_file(picker(2));
  rig_->imports.handle_image_file_chosen({(project() / "photo.png").string(), 2});
  ASSERT_TRUE(rig_->work.pending_image_import().has_value());
  rig_->tool = protocol::Tool::Rectangle;
  deliver_next();
  EXPECT_EQ(log.count("image operation refused reason=stale image placement"), 1);
  EXPECT_FALSE(rig_->work.pending_image_import().has_value());
  EXPECT_EQ(rig_->session().revision(), 0U);
  EXPECT_FALSE(rig_->session().gesture().has_value());
  EXPECT_TRUE(rig_->window.requests.empty()) << "no gesture was asked for";
}

TEST_F(ImageImportsTest, TheOpenScenesImagesLoadOneAtATimeAndMissingOnesFail) {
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
  rig_.emplace(std::move(document));

  make_images_ready();
  const auto status = [&](const domain::AssetId& id) { return rig_->images.assets()->status(id); };
  using application::images::ImageAssetError;
  EXPECT_EQ(status(absent), (image_assets::ImageAssetStatus{image_assets::ImageAssetStatus::Error{
                                ImageAssetError{ImageAssetError::Missing{}}}}));
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status(*stored).kind));
  deliver_next();
  EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Ready>(status(*stored).kind));
  EXPECT_EQ(rig_->work.held_images().total, 24U);
  EXPECT_EQ(events_.size(), 0U);  // nothing else was queued

  // A load of an older store generation is dropped unread.
  rig_->imports.handle_image_event(image_assets::LoadOutcome{
      0, absent, std::unexpected(ImageAssetError{ImageAssetError::Read{"late"}})});
  EXPECT_EQ(status(absent), (image_assets::ImageAssetStatus{image_assets::ImageAssetStatus::Error{
                                ImageAssetError{ImageAssetError::Missing{}}}}));
}

// ------------------------------------------------------------- imports

using testing::Asked;
using testing::refusal;
using testing::take;

// Four stored images in the open scene; an image worker that takes no job.
class ImageImportsImportTest : public ImageImportsTest {
 protected:
  void SetUp() override {
    ImageImportsTest::SetUp();
    if (HasFatalFailure()) return;
    domain::Document document = domain::Document::untitled();
    scene_ = document.add_scene(testing::four_image_scene(*workspace_, ids_));
    rig_.emplace(std::move(document));
    rig_->base.camera = camera::Camera2d{{25, 5}, {200, 100}, 1.0F};
  }

  // An image worker that takes no job: one load waits in its queue.
  void hold_image_worker() {
    auto worker = testing::idle_image_worker(done_);
    ASSERT_TRUE(worker.has_value()) << worker.error();
    held_ = true;
    rig_->work.put_worker(std::move(*worker));
    rig_->work.begin_workspace_creation();
    rig_->imports.handle_image_event(image_assets::WorkspaceOutcome{
        image_project_context(rig_->session().operation_context()), 1, workspace_});
    ASSERT_TRUE(rig_->images.assets().has_value());
  }

  void TearDown() override {
    rig_.reset();
    for (int i = 0; held_ && i < 5000 && !done_->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // An import request handed to the imports as `RequestDispatcher` hands
  // "importpng" and "importsvg" over: unclaimed, with its envelope.
  Asked import(bool svg, std::optional<protocol::ProjectVersion> version, std::uint64_t index = 0) {
    protocol::ImageImport import;
    import.root = store_->roots().front().id;
    import.path = "photo.png";
    import.index = index;
    auto [reply, answer] = base::channel<protocol::ControlOutcome>();
    auto claim = protocol::ControlClaim::posted();
    protocol::Request request = svg ? protocol::Request{protocol::Request::SvgImport{import}}
                                    : protocol::Request{protocol::Request::PngImport{import}};
    rig_->imports.start_image_import(
        ControlEvent{protocol::RequestEnvelope{std::move(request), std::move(version)}, std::move(reply), claim});
    return Asked{std::move(answer), claim};
  }

  std::array<domain::AssetId, 4> ids_;
  std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(false);
  bool held_ = false;
};

TEST_F(ImageImportsImportTest, ImportRefusalsComeInTheirOrderWithTheWorkersTexts) {
  hold_image_worker();
  const protocol::ProjectVersion version = rig_->session().project_version();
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
  rig_->gizmo_drag = true;
  EXPECT_EQ(refusal(take(import(false, version))), "a gizmo drag is in progress");
  rig_->gizmo_drag = false;
  EXPECT_FALSE(rig_->work.pending_image_import().has_value());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
