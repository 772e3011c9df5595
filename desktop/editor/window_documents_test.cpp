// The window's routing across the areas of documents, images, exports and
// storage, on a whole window: what one area's component cannot show alone.
// The image tool's release through the window's input, placed by the image
// imports; a new document's first frame the idle pass holds for its
// images; a gizmo drag held on the canvas refusing a client's save and
// exports across `RequestDispatcher`, `ProjectStorage` and `Exports`; the
// welcome frames held while a project opens and the control gate while the
// window fit is pending; the editor capture of the window's own frame on
// lavapipe, withdrawals, the resize the window puts off, the highlight a
// named client's capture queues, and files kept when their client left; the
// welcome window and the Present window on a real X server (Xvfb). Each
// component's own decisions are tested on it (images/image_events_test.cpp,
// exports/capture_test.cpp, exports/export_driver_test.cpp,
// persistence/project_replacement_test.cpp).

#include <SDL2/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "application/raster/pure_png_decoder.hpp"
#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "domain/scene/frame.hpp"
#include "editor/editor_areas.hpp"
#include "editor/exports/testing/capture_scenes.hpp"
#include "editor/exports/testing/export_project.hpp"
#include "editor/images/testing/image_project.hpp"
#include "editor/persistence/testing/project_requests.hpp"
#include "editor/present/present_window.hpp"
#include "editor/testing/image_testing.hpp"
#include "editor/testing/picker_testing.hpp"
#include "editor/testing/store_fixture.hpp"
#include "editor/testing/window_gpu_test.hpp"
#include "editor/testing/window_testing.hpp"
#include "editor/welcome/testing/unused_access.hpp"
#include "editor/workers/capture_worker.hpp"
#include "editor/workers/persistence_worker.hpp"
#include "editor/workers/readback_pixels.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "editor/workers/workers.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/zqv/import_zqv.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/testing/log_capture.hpp"
#include "shell/testing/child_process.hpp"
#include "shell/testing/xvfb.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using testing::Asked;
using testing::refusal;
using testing::reply_of;
using testing::shot_of;
using testing::take;

// ---------------------------------------------------------------- images

namespace image_routing {

using Access = ImageTesting;

protocol::Request select_tool(protocol::Tool tool) {
  return protocol::Request{protocol::Command{protocol::Command::SelectTool{tool}}};
}

// The window over one empty scene, with the project folder and its store.
class ImageEventsTest : public testing::ImageProject {
 protected:
  void SetUp() override {
    ImageProject::SetUp();
    if (HasFatalFailure()) return;
    domain::Document document = domain::Document::untitled();
    scene_ = document.add_scene(domain::layout::testing::empty_scene());
    window_ = EditorWindow::create(WindowConfig{}, std::move(document));
    ASSERT_EQ(window_->context().session.open_scene(), scene_);
  }

  // A running image worker, then the workspace the run asks for, answered.
  void make_images_ready() {
    auto worker = start_image_worker();
    ASSERT_TRUE(worker.has_value()) << worker.error();
    window_->areas().work.put_worker(std::move(*worker));
    Access::begin_workspace_creation(*window_);
    window_->areas().image_imports.handle_image_event(image_assets::WorkspaceOutcome{
        image_project_context(window_->context().session.operation_context()), 1, workspace_});
    ASSERT_TRUE(window_->areas().images.assets().has_value());
  }

  // Hands the image worker's next outcome to the window.
  void deliver_next() {
    auto event = events_.next();
    ASSERT_TRUE(event.has_value());
    window_->areas().image_imports.handle_image_event(std::get<ImageEvent>(std::move(*event)).outcome);
  }

  std::unique_ptr<EditorWindow> window_;
};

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

}  // namespace image_routing

// ---------------------------------------------------------- gizmo drag

namespace export_routing {

using application::exports::ExportLocator;

// The window over the same project, for the routing across its areas: a
// request posted to `RequestDispatcher` goes to the persistence or
// `Exports`, and each reads the gizmo drag the canvas input holds.
class WindowExports : public testing::ExportProject {
 protected:
  void SetUp() override {
    ExportProject::SetUp();
    if (HasFatalFailure()) return;
    window_ = EditorWindow::create(WindowConfig{}, frames_.document);
    window_->set_export_store(store_);
    window_->areas().work.put_worker(export_worker());
  }

  void TearDown() override {
    window_.reset();
    GpuTest::TearDown();
  }

  Asked post(protocol::Request request, std::optional<protocol::ProjectVersion> version) {
    auto [reply, answer] = base::channel<protocol::ControlOutcome>();
    auto claim = protocol::ControlClaim::posted();
    window_->areas().request_dispatcher.handle_control_event(
        ControlEvent{protocol::RequestEnvelope{std::move(request), std::move(version)}, std::move(reply), claim});
    return Asked{std::move(answer), claim};
  }

  Asked export_html(const domain::NodeId& frame, std::string folder = "site") {
    return post(protocol::Request{protocol::HtmlExport{frame, root_, std::move(folder)}},
                window_->context().session.project_version());
  }

  std::unique_ptr<EditorWindow> window_;
};


TEST_F(WindowExports, SavingAndExportingAreRefusedWhileAGizmoDragIsOpen) {
  window_->areas().canvas_input.set_gizmo_drag(true);
  Asked html = export_html(first_);
  EXPECT_EQ(refusal(take(html)), "another asynchronous operation or drag is in progress");
  protocol::PngExport png;
  png.target = protocol::PngExportTarget{protocol::PngExportTarget::Node{scene_, first_}};
  png.destination = ExportLocator{root_, "a.png"};
  Asked raster = post(protocol::Request{png}, window_->context().session.project_version());
  EXPECT_EQ(refusal(take(raster)), "a gizmo drag is in progress");
  Asked save = post(protocol::Request{protocol::Project{protocol::Project::Save{false, root_, "a.florn"}}},
                    window_->context().session.project_version());
  EXPECT_EQ(refusal(take(save)), "a gizmo drag is in progress");
  EXPECT_FALSE(window_->areas().work.pending_export().has_value());
  EXPECT_FALSE(window_->areas().work.pending_persistence().has_value());
}

}  // namespace export_routing

// ------------------------------------------------------ project storage

namespace replacement_routing {

using testing::open_request;
using testing::refusal_of;
using testing::StoreFixture;

// The window with the store, the import services and running persistence
// and image workers, all posting into `events`, for the tests of the
// routing around the desk.
struct Replacing {
  StoreFixture fixture;
  testing::CollectedEvents events;
  std::unique_ptr<EditorWindow> window = EditorWindow::create(WindowConfig{}, testing::small_document("Start"));

  Replacing() {
    window->set_document_store(fixture.store());
    window->set_import_ports(ImportPorts{fixture.store(), fixture.store(), std::make_shared<testing::PureDecoder>(),
                                         std::make_shared<const infrastructure::zqv::TovrekImporter>()});
    window->areas().work.put_worker(std::move(*PersistenceWorker::start(
        [proxy = events.proxy()](WorkerInbox<PersistenceJob> inbox) { persistence_worker_body(std::move(inbox), proxy); })));
    window->areas().work.put_worker(std::move(*ImageWorker::start(
        [proxy = events.proxy(), store = fixture.store()](WorkerInbox<ImageJob> inbox) {
          image_worker_body(std::move(inbox), proxy, store, store, std::make_shared<testing::PureDecoder>());
        })));
  }
  ~Replacing() {
    window->areas().work.put_worker(std::unique_ptr<PersistenceWorker>());
    window->areas().work.put_worker(std::unique_ptr<ImageWorker>());
  }

  base::Receiver<protocol::ControlOutcome> request(protocol::Request request,
                                                   std::optional<protocol::ProjectVersion> version) {
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    window->areas().request_dispatcher.handle_control_event(ControlEvent{protocol::RequestEnvelope{std::move(request), version},
                                              std::move(sender), RequestClaim::posted()});
    return std::move(receiver);
  }
  base::Receiver<protocol::ControlOutcome> request(protocol::Request request) {
    return this->request(std::move(request), window->context().session.project_version());
  }
  // Hands posted events to the window until `receiver` holds the answer.
  protocol::Reply answer(base::Receiver<protocol::ControlOutcome>& receiver) {
    for (int n = 0; n < 8; ++n) {
      if (auto outcome = receiver.try_recv()) return std::get<protocol::ControlOutcome::Versioned>(outcome->value).reply;
      auto event = events.next();
      if (!event) break;
      (void)window->handle_user_event(std::move(*event));
    }
    auto outcome = receiver.try_recv();
    if (!outcome) return protocol::Reply::refused("<no answer>");
    return std::get<protocol::ControlOutcome::Versioned>(outcome->value).reply;
  }
};


// A welcome frame drawn while a project opens would show nothing new and
// hold back the editor's first frame: it waits while the package is read
// and while its workspace is prepared, until the open ends or the limit
// passes (the idle pass asks for the frame then).
TEST(ProjectReplacement, WelcomeFramesWaitForAnOpenUntilItEndsOrTheLimit) {
  using std::chrono::milliseconds;
  constexpr auto kLimit = FrameWaits::kOpenFrameLimit;
  Replacing road;
  road.fixture.save("a.florn", testing::small_document("A"));
  road.window->show_welcome(nullptr);
  const Instant t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(road.window->areas().frame_waits.for_open(t0)) << "nothing is being opened";

  auto answer = road.request(open_request("a.florn"));
  EXPECT_TRUE(road.window->areas().frame_waits.for_open(t0)) << "the package is being read";
  const IdleOutcome waiting = road.window->idle_pass(nullptr, t0 + milliseconds(1));
  EXPECT_FALSE(waiting.redraw);
  EXPECT_EQ(waiting.wake_at, t0 + kLimit) << "the limit wakes the loop";
  auto opened = road.events.next();
  ASSERT_TRUE(opened);
  (void)road.window->handle_user_event(std::move(*opened));
  ASSERT_TRUE(road.window->areas().work.pending_image_store());
  EXPECT_TRUE(road.window->areas().frame_waits.for_open(t0 + kLimit - milliseconds(1)))
      << "its workspace is being made";
  EXPECT_TRUE(road.window->idle_pass(nullptr, t0 + kLimit).redraw);
  EXPECT_FALSE(road.window->areas().frame_waits.for_open(t0 + kLimit)) << "the limit is reached: the frame is drawn";

  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Project>(road.answer(answer).value));
  EXPECT_FALSE(road.window->areas().screens.welcome());
  // The editor's frames do not wait for an open.
  auto again = road.request(open_request("a.florn"));
  ASSERT_TRUE(road.window->areas().work.pending_persistence());
  EXPECT_FALSE(road.window->areas().frame_waits.for_open(std::chrono::steady_clock::now()));
  EXPECT_FALSE(road.window->idle_pass(nullptr, std::chrono::steady_clock::now() + kLimit).redraw);
  (void)road.answer(again);

  // A refused open ends the wait: the answer's redraw draws the screen.
  Replacing refused;
  refused.window->show_welcome(nullptr);
  auto missing = refused.request(open_request("none.florn"));
  const Instant t1 = std::chrono::steady_clock::now();
  EXPECT_TRUE(refused.window->areas().frame_waits.for_open(t1));
  EXPECT_NE(refusal_of(refused.answer(missing)), "<not refused>");
  ASSERT_TRUE(refused.window->areas().screens.welcome());
  EXPECT_FALSE(refused.window->areas().frame_waits.for_open(t1 + milliseconds(1)));
  EXPECT_FALSE(refused.window->idle_pass(nullptr, t1 + kLimit).redraw) << "nothing waits any more";
}

TEST(ProjectReplacement, RequestsWaitWhileTheWindowFitIsPendingAndRunOnceItEnds) {
  Replacing road;
  const protocol::Request libraries{protocol::ReadRequest{protocol::ReadRequest::Libraries{}}};
  road.window->areas().screens.await_fit(WindowFit{});
  EXPECT_FALSE(road.window->areas().request_dispatcher.control_gate_open());
  // Neither what the closed gate refuses nor what may pass it is answered
  // while the window grows.
  auto waiting = road.request(libraries, std::nullopt);
  auto created = road.request(protocol::Request{protocol::Project{protocol::Project::New{false, "Fresh"}}});
  EXPECT_FALSE(waiting.try_recv().has_value());
  EXPECT_FALSE(created.try_recv().has_value());
  road.window->areas().screens.cancel_fit();
  EXPECT_TRUE(road.window->areas().request_dispatcher.control_gate_open());
  road.window->areas().request_dispatcher.run_requests_held_for_fit();
  EXPECT_EQ(refusal_of(road.answer(waiting)), "<not refused>");
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::Project>(road.answer(created).value));
}

}  // namespace replacement_routing

// ------------------------------------------------------------- captures

namespace capture_routing {

using namespace std::chrono_literals;
using protocol::ReadRequest;
using testing::kHeight;
using testing::kWidth;

// The window over the capture scenes on lavapipe, its surface `kWidth` ×
// `kHeight`, with a real capture worker writing into a private folder.
class WindowCaptures : public WindowGpuTest, protected testing::CaptureScenes {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    auto workspace = infrastructure::storage::TemporaryAssetWorkspace::create(folder_.path());
    ASSERT_TRUE(workspace.has_value()) << workspace.error().message();
    domain::Document document = domain::Document::untitled();
    build_capture_scenes(**workspace, document);
    if (HasFatalFailure()) return;

    open_window(std::move(document), kWidth, kHeight);
    if (HasFatalFailure()) return;
    window->context().view.camera = {{0, 0}, {static_cast<float>(kWidth), static_cast<float>(kHeight)}, 1.0F};
    window->areas().images.install(1, *workspace, nullptr);
    auto worker = testing::start_capture_worker(folder_.path(), hold_, events_.proxy());
    ASSERT_TRUE(worker.has_value()) << worker.error();
    window->areas().work.put_worker(std::move(*worker));
  }

  void TearDown() override {
    hold_ = false;
    if (window) window->areas().work.put_worker(std::unique_ptr<CaptureWorker>());
    WindowGpuTest::TearDown();
  }

  Asked post(protocol::Request request, std::optional<protocol::ProjectVersion> version = std::nullopt) {
    auto [reply, answer] = base::channel<protocol::ControlOutcome>();
    auto claim = protocol::ControlClaim::posted();
    window->areas().request_dispatcher.handle_control_event(
        ControlEvent{protocol::RequestEnvelope{std::move(request), std::move(version)}, std::move(reply), claim});
    return Asked{std::move(answer), claim};
  }

  Asked screenshot(std::optional<protocol::ProjectVersion> version = std::nullopt) {
    return post(protocol::Request{ReadRequest{ReadRequest::Screenshot{}}}, std::move(version));
  }

  Asked framed(const domain::SceneId& scene, std::optional<domain::NodeId> node, std::uint32_t width) {
    return post(protocol::Request{ReadRequest{ReadRequest::ScreenshotFrame{scene, node, width}}});
  }

  // Hands the capture worker's outcome to the window; the answer, if any.
  std::optional<protocol::ControlOutcome> pump(Asked& asked) {
    auto event = events_.next();
    if (event) (void)window->handle_user_event(std::move(*event));
    return take(asked);
  }

  testing::TestFolder folder_;
  testing::PostedEvents events_;
  std::atomic<bool> hold_{false};
};

TEST_F(WindowCaptures, AnEditorCaptureWritesTheSurfaceAsAPrivateBmpAndAnswersOnce) {
  const protocol::ProjectVersion version = window->context().session.project_version();
  Asked asked = screenshot();
  ASSERT_TRUE(window->areas().work.pending_capture().has_value()) << refusal(take(asked));
  EXPECT_EQ(asked.claim->state(), ClaimState::Posted);
  EXPECT_EQ(window->areas().work.capture_ids().last, 1U);
  // One capture at a time.
  Asked second = screenshot();
  EXPECT_EQ(refusal(take(second)), "another capture is in progress");

  const auto answered = pump(asked);
  const protocol::Reply::Shot& shot = shot_of(answered);
  ASSERT_FALSE(shot.path.empty()) << refusal(answered);
  EXPECT_EQ(shot.width, kWidth);
  EXPECT_EQ(shot.height, kHeight);
  EXPECT_EQ(shot.path, (folder_.path() / fmt::format("florn-{}-1.bmp", ::getpid())).string());
  EXPECT_EQ(shot.capture.source, "canvas-render");
  EXPECT_EQ(std::get<protocol::ControlOutcome::Versioned>(answered->value).version, version);
  EXPECT_EQ(asked.claim->state(), ClaimState::Done);
  EXPECT_FALSE(window->areas().work.pending_capture().has_value());
  EXPECT_EQ(testing::bmp_size(shot.path), (std::pair<std::int32_t, std::int32_t>{kWidth, kHeight}));
  struct stat info {};
  ASSERT_EQ(::stat(shot.path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);

  // The next capture takes the next number.
  Asked again = screenshot();
  const auto next = pump(again);
  EXPECT_EQ(shot_of(next).path, (folder_.path() / fmt::format("florn-{}-2.bmp", ::getpid())).string())
      << refusal(next);
}

TEST_F(WindowCaptures, AWithdrawnCaptureIsDroppedAtEachPointAndAStaleOutcomeChangesNothing) {
  // Withdrawn before the window looks: nothing drawn, nothing pending.
  {
    auto [reply, answer] = base::channel<protocol::ControlOutcome>();
    auto claim = protocol::ControlClaim::posted();
    ASSERT_TRUE(claim->move(ClaimState::Posted, ClaimState::Withdrawn));
    window->areas().request_dispatcher.handle_control_event(ControlEvent{
        protocol::RequestEnvelope{protocol::Request{ReadRequest{ReadRequest::Screenshot{}}}, std::nullopt},
        std::move(reply), claim});
    EXPECT_FALSE(answer.try_recv().has_value());
    EXPECT_FALSE(window->areas().work.pending_capture().has_value());
    EXPECT_EQ(window->areas().work.capture_ids().last, 0U);
  }

  // Withdrawn while the worker holds the job: no file, no answer.
  hold_ = true;
  Asked held = framed(shapes_, wide_, 64);
  ASSERT_TRUE(window->areas().work.pending_capture().has_value()) << refusal(take(held));
  // An outcome for another capture is dropped and the capture stays pending.
  CaptureOutcome stale{CaptureResult{CaptureResult::Failed{"late"}}, 99, window->context().session.operation_context()};
  (void)window->handle_user_event(UserEvent{CaptureEvent{std::move(stale)}});
  EXPECT_TRUE(window->areas().work.pending_capture().has_value());
  EXPECT_FALSE(take(held).has_value());
  ASSERT_TRUE(held.claim->move(ClaimState::Posted, ClaimState::Withdrawn));
  hold_ = false;
  EXPECT_FALSE(pump(held).has_value());
  EXPECT_FALSE(window->areas().work.pending_capture().has_value());
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    EXPECT_NE(entry.path().extension(), ".bmp") << entry.path();
  }
}

TEST_F(WindowCaptures, TwoResizesDuringACaptureApplyTheSecondOnceAfterIt) {
  hold_ = true;
  Asked asked = screenshot();
  ASSERT_TRUE(window->areas().work.pending_capture().has_value()) << refusal(take(asked));
  window->window_resized(60, 40);
  window->window_resized(80, 50);
  EXPECT_EQ(window->gpu()->configuration().width, kWidth);
  EXPECT_EQ(window->gpu()->configuration().height, kHeight);
  ASSERT_TRUE(window->areas().exports.pending_resize().has_value());
  EXPECT_EQ(*window->areas().exports.pending_resize(), (shell::PhysicalSize{80, 50}));
  hold_ = false;
  const auto answered = pump(asked);
  // The picture has the size the surface had when it was taken.
  EXPECT_EQ(shot_of(answered).width, kWidth) << refusal(answered);
  EXPECT_EQ(window->gpu()->configuration().width, 80U);
  EXPECT_EQ(window->gpu()->configuration().height, 50U);
  EXPECT_FALSE(window->areas().exports.pending_resize().has_value());
  // Nothing is left to apply a second time.
  window->areas().exports.restore_capture_surface();
  EXPECT_EQ(window->gpu()->configuration().width, 80U);
}

// Once the worker has a named client's capture, what it captures in the
// open scene is highlighted: the whole scene for a screenshot or a framed
// scene, the node for a framed node. A refused capture, or any capture of a
// client without a name, highlights nothing.
TEST_F(WindowCaptures, ANamedClientsCaptureHighlightsWhatItTakesOnceSubmitted) {
  Asked unnamed = screenshot();
  ASSERT_TRUE(window->areas().work.pending_capture().has_value()) << refusal(take(unnamed));
  EXPECT_FALSE(window->areas().canvas_frame.activity_flash().active());
  ASSERT_FALSE(shot_of(pump(unnamed)).path.empty());

  const protocol::Reply named = window->areas().request_dispatcher.control(protocol::Request{protocol::Request::Client{"agent"}});
  ASSERT_FALSE(std::holds_alternative<protocol::Reply::Refused>(named.value));
  Asked too_narrow = framed(shapes_, wide_, 15);
  EXPECT_EQ(refusal(take(too_narrow)), "framed screenshot maxWidth must be 16..=1024");
  std::unique_ptr<CaptureWorker> worker = window->areas().work.take_worker<CaptureWorker>();
  Asked no_worker = screenshot();
  EXPECT_EQ(refusal(take(no_worker)), "the capture worker is unavailable");
  window->areas().work.put_worker(std::move(worker));
  EXPECT_FALSE(window->areas().canvas_frame.activity_flash().active()) << "a refusal highlights nothing";

  const FlashTarget whole{shapes_, std::nullopt};
  struct Case {
    const char* what;
    std::optional<domain::NodeId> frame_node;  // none: a screenshot
    bool framed;
    FlashTarget highlighted;
  } cases[] = {
      {"screenshot", std::nullopt, false, whole},
      {"framed node", wide_, true, FlashTarget{shapes_, std::vector{wide_}}},
      {"framed scene", std::nullopt, true, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window->areas().canvas_frame.clear_activity_flash();
    Asked asked = c.framed ? framed(shapes_, c.frame_node, 64) : screenshot();
    ASSERT_TRUE(window->areas().work.pending_capture().has_value()) << refusal(take(asked));
    EXPECT_EQ(window->areas().canvas_frame.activity_flash().pending, c.highlighted);
    ASSERT_FALSE(shot_of(pump(asked)).path.empty());
  }
}

// The worker claims a capture before it writes, so a client that leaves
// after that leaves its file behind: a client gone before the answer, and
// one that gave up its claimed request, each keep their capture on disk.
TEST_F(WindowCaptures, ACaptureWhoseClientLeftStaysOnDisk) {
  renderer::testing::LogCapture log;
  {
    Asked gone = screenshot();
    ASSERT_TRUE(window->areas().work.pending_capture().has_value()) << refusal(take(gone));
  }
  auto written = events_.next();
  ASSERT_TRUE(written.has_value());
  (void)window->handle_user_event(std::move(*written));
  EXPECT_FALSE(window->areas().work.pending_capture().has_value());
  EXPECT_EQ(log.count("a control client left before its capture reply"), 1);
  const std::filesystem::path first = folder_.path() / fmt::format("florn-{}-1.bmp", ::getpid());
  EXPECT_EQ(testing::bmp_size(first.string()), (std::pair<std::int32_t, std::int32_t>{kWidth, kHeight}));

  Asked abandoned = framed(shapes_, wide_, 64);
  ASSERT_TRUE(window->areas().work.pending_capture().has_value()) << refusal(take(abandoned));
  auto claimed = events_.next();
  ASSERT_TRUE(claimed.has_value());
  ASSERT_TRUE(abandoned.claim->move(ClaimState::Claimed, ClaimState::Abandoned));
  (void)window->handle_user_event(std::move(*claimed));
  EXPECT_FALSE(take(abandoned).has_value());
  EXPECT_FALSE(window->areas().work.pending_capture().has_value());
  const std::filesystem::path second = folder_.path() / fmt::format("florn-{}-2.bmp", ::getpid());
  EXPECT_EQ(testing::bmp_size(second.string()), (std::pair<std::int32_t, std::int32_t>{64, 32}));
}

}  // namespace capture_routing

// ------------------------------------------------------- welcome window

namespace welcome_walk {

using namespace std::chrono_literals;

bool near(std::array<std::uint8_t, 3> seen, ui::Rgb want) {
  return std::abs(int(seen[0]) - int(want.red)) <= 2 && std::abs(int(seen[1]) - int(want.green)) <= 2 &&
         std::abs(int(seen[2]) - int(want.blue)) <= 2;
}

struct Walk : shell::ApplicationHandler<UserEvent> {
  EditorWindow& window;
  std::string display;
  renderer::testing::LogCapture& log;
  enum class Phase { placed, themed, fitting, done } phase = Phase::placed;
  std::chrono::steady_clock::time_point give_up = std::chrono::steady_clock::now() + 60s;
  std::vector<std::string> failures;
  std::optional<std::pair<int, int>> welcome_at;
  std::optional<std::pair<int, int>> minimum;
  bool was_borderless = false;
  bool dark_seen = false;
  bool light_seen = false;
  // A client's read handed in right after the open, while the window grows.
  std::optional<base::Receiver<protocol::ControlOutcome>> asked;
  bool waited_for_fit = false;

  Walk(EditorWindow& w, std::string d, renderer::testing::LogCapture& l) : window(w), display(std::move(d)), log(l) {}

  void resumed(shell::ActiveEventLoop& loop) override { window.resumed(loop); }
  void user_event(shell::ActiveEventLoop& loop, UserEvent event) override { window.user_event(loop, std::move(event)); }
  void window_event(shell::ActiveEventLoop& loop, shell::WindowId id, const shell::WindowEvent& event) override {
    window.window_event(loop, id, event);
  }

  // Asks for frames until the window's bare well shows `want`.
  bool shows(ui::Rgb want) {
    const auto& native = window.native_window();
    auto shot = shell::testing::capture_window(display, native->x11_window());
    if (!shot) return false;
    // Right of the actions column, below the list: nothing is drawn there.
    return near(shot->at(700, 470), want);
  }

  void about_to_wait(shell::ActiveEventLoop& loop) override {
    window.about_to_wait(loop);
    loop.set_control_flow_wait_until(std::chrono::steady_clock::now() + 20ms);
    if (std::chrono::steady_clock::now() > give_up) {
      failures.push_back("timed out");
      loop.exit();
      return;
    }
    const auto& native = window.native_window();
    if (!native) return;
    switch (phase) {
      case Phase::placed: {
        SDL_Window* sdl = SDL_GetWindowFromID(native->id());
        int x = 0, y = 0;
        SDL_GetWindowPosition(sdl, &x, &y);
        welcome_at = std::pair{x, y};
        was_borderless = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS) != 0;
        native->request_redraw();
        // X11 gives no system theme: "system" shows the dark palette.
        if (!shows(ui::Palette::dark().rgb(ui::Token::Background))) return;
        dark_seen = true;
        window.window_event(loop, native->id(), shell::events::ThemeChanged{shell::Theme::light});
        phase = Phase::themed;
        return;
      }
      case Phase::themed: {
        native->request_redraw();
        if (!shows(ui::Palette::light().rgb(ui::Token::Background))) return;
        light_seen = true;
        domain::Document opened = domain::Document::untitled();
        opened.add_scene(domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
        application::welcome::OpenedProject project{
            application::documents::OpenedDocument{std::move(opened), nullptr},
            PackageLocator{*application::documents::ProjectRootId::from_value(1), "Site.florn"}};
        window.areas().welcome.apply_outcome(WelcomeOutcome{WelcomeOutcome::Opened{std::move(project)}});
        // The window has asked for its new size; the loop has not yet read
        // that it has it.
        auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
        window.areas().request_dispatcher.handle_control_event(
            ControlEvent{protocol::RequestEnvelope{protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Scenes{}}},
                                                   std::nullopt},
                         std::move(sender), protocol::ControlClaim::posted()});
        waited_for_fit = window.areas().screens.window_fit_pending() && !receiver.try_recv();
        asked.emplace(std::move(receiver));
        phase = Phase::fitting;
        return;
      }
      case Phase::fitting: {
        if (window.areas().screens.window_fit_pending() || log.count("editor window ready") == 0) return;
        SDL_Window* sdl = SDL_GetWindowFromID(native->id());
        int w = 0, h = 0;
        SDL_GetWindowMinimumSize(sdl, &w, &h);
        minimum = std::pair{w, h};
        phase = Phase::done;
        loop.exit();
        return;
      }
      case Phase::done: return;
    }
  }
};

TEST(WelcomeWindow, OpensCentredAndAnOpenedProjectMakesItTheEditorWindow) {
  if (!shell::testing::own_process()) return;
  bool missing = false;
  auto server = shell::testing::Xvfb::start(missing, "1280x720x24");
  if (missing) GTEST_SKIP() << server.error();
  ASSERT_TRUE(server) << server.error();
  gpu::testing::use_lavapipe();
  renderer::testing::LogCapture log;

  auto created = shell::EventLoop<UserEvent>::create();
  ASSERT_TRUE(created) << created.error().message();
  shell::EventLoop<UserEvent> loop = std::move(*created);
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  window->show_welcome(std::make_shared<UnusedAccess>());

  Walk walk(*window, (*server)->display(), log);
  ASSERT_TRUE(loop.run_app(walk));
  for (const auto& failure : walk.failures) ADD_FAILURE() << failure;
  ASSERT_FALSE(window->pending_error()) << window->pending_error()->message();

  EXPECT_EQ(walk.welcome_at, (std::pair{280, 120}));
  EXPECT_TRUE(walk.was_borderless);
  EXPECT_TRUE(walk.dark_seen);
  EXPECT_TRUE(walk.light_seen);
  // The read that came while the window grew waited and then found the
  // project open.
  EXPECT_TRUE(walk.waited_for_fit);
  ASSERT_TRUE(walk.asked.has_value());
  const auto answer = walk.asked->try_recv();
  ASSERT_TRUE(answer.has_value());
  const auto* versioned = std::get_if<protocol::ControlOutcome::Versioned>(&answer->value);
  ASSERT_NE(versioned, nullptr);
  const auto* scenes = std::get_if<protocol::Reply::SceneList>(&versioned->reply.value);
  ASSERT_NE(scenes, nullptr) << versioned->reply.encode();
  EXPECT_EQ(scenes->rows.size(), 1u);
  EXPECT_EQ(walk.minimum, (std::pair{1064, 640}));
  EXPECT_FALSE(window->areas().screens.welcome());
  EXPECT_EQ(window->context().session.document().scenes().size(), 1u);
  // The welcome worker was never there (its queue end went), so the first
  // refresh found it unavailable.
  EXPECT_EQ(log.count("editor window ready"), 1);
  const std::vector<std::string> messages = log.messages();
  const auto ready = std::find_if(messages.begin(), messages.end(),
                                  [](const std::string& m) { return m.starts_with("editor window ready"); });
  ASSERT_NE(ready, messages.end());
  EXPECT_NE(ready->find("scene=Page"), std::string::npos) << *ready;
  EXPECT_NE(ready->find("theme=none"), std::string::npos) << *ready;
  // On a 1280 × 720 screen without panels the editor fills it.
  EXPECT_EQ(window->native_window()->inner_size(), (shell::PhysicalSize{1280, 720}));
}

}  // namespace welcome_walk

// ------------------------------------------------------- Present window

namespace present_walk {

using namespace std::chrono_literals;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
constexpr shell::PhysicalSize kEditorSize{1100, 800};

bool near(std::array<std::uint8_t, 3> seen, std::array<int, 3> want) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::abs(int(seen[i]) - want[i]) > 2) return false;
  }
  return true;
}

// A flow of two screens: a green "Home" 390 × 844 at the origin and
// "Details" beside it.
domain::Document flow_document() {
  domain::Scene scene = domain::Scene::new_with_root("Flow", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  for (const auto& [name, x] : {std::pair{"Home", 0.0F}, std::pair{"Details", 500.0F}}) {
    domain::Frame frame = domain::Frame::with_size(390, 844);
    frame.fill = domain::Paint::one(domain::Rgba{0, 1, 0, 1});
    domain::Node node = scene_draw::new_node_owned_name(name, domain::NodeData{std::move(frame)});
    node.transform.translation = {x, 0, 0};
    (void)scene.insert(scene.root(), std::move(node), kEnd);
  }
  domain::Document document = domain::Document::untitled();
  document.add_scene(std::move(scene));
  return document;
}

struct Walk : shell::ApplicationHandler<UserEvent> {
  EditorWindow& window;
  std::string display;
  enum class Phase { ready, opening, shown, resizing, done } phase = Phase::ready;
  std::chrono::steady_clock::time_point give_up = std::chrono::steady_clock::now() + 90s;
  std::vector<std::string> failures;

  Walk(EditorWindow& w, std::string d) : window(w), display(std::move(d)) {}

  void resumed(shell::ActiveEventLoop& loop) override { window.resumed(loop); }
  void user_event(shell::ActiveEventLoop& loop, UserEvent event) override { window.user_event(loop, std::move(event)); }
  void window_event(shell::ActiveEventLoop& loop, shell::WindowId id, const shell::WindowEvent& event) override {
    window.window_event(loop, id, event);
  }

  void check(bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  }

  // Feeds the Present window a press at `point` (points), as its own
  // cursor move and left press.
  void press(shell::ActiveEventLoop& loop, base::Vec2 point) {
    shell::Window* present = window.areas().present.native_window();
    const double scale = present->scale_factor();
    window.window_event(loop, present->id(), shell::events::CursorMoved{point.x * scale, point.y * scale});
    window.window_event(loop, present->id(), shell::events::MouseInput{true, shell::MouseButton::left});
    if (window.areas().present.native_window() != nullptr) {
      window.window_event(loop, present->id(), shell::events::MouseInput{false, shell::MouseButton::left});
    }
  }

  // Ctrl+S in the editor window: refused without a package when it is
  // handled, so the refusals tell whether the editor saw the key.
  std::size_t save_key_answers(shell::ActiveEventLoop& loop) {
    window.window_event(loop, window.native_window()->id(),
                        shell::events::KeyboardInput{std::string("s"), std::nullopt, true, false,
                                                     shell::Modifier::command});
    return window.areas().persistence.take_project_replies().size();
  }

  void about_to_wait(shell::ActiveEventLoop& loop) override {
    window.about_to_wait(loop);
    loop.set_control_flow_wait_until(std::chrono::steady_clock::now() + 20ms);
    if (std::chrono::steady_clock::now() > give_up) {
      failures.push_back("timed out");
      loop.exit();
      return;
    }
    if (!window.native_window() || window.gpu() == nullptr) return;
    switch (phase) {
      case Phase::ready:
        window.areas().present.request();
        phase = Phase::opening;
        return;
      case Phase::opening: {
        const PresentWindow* present = window.areas().screens.present().get();
        if (present == nullptr) return;
        check(present->window->id() != window.native_window()->id(), "Present is a window of its own");
        check(present->gpu != nullptr && present->gpu.get() != window.gpu(), "Present has its own renderer");
        check(window.areas().playback.running && window.areas().playback.screen.get() != nullptr,
              "playback started");
        phase = Phase::shown;
        return;
      }
      case Phase::shown: {
        const PresentWindow* present = window.areas().screens.present().get();
        if (present == nullptr || !present->composition) return;
        // The middle of "Home" as the composition places it.
        const base::Vec2 middle = present->composition->content.to_window({195, 422});
        auto shot = shell::testing::capture_window(display, present->window->x11_window());
        if (!shot || !near(shot->at(std::uint32_t(middle.x), std::uint32_t(middle.y)), {0, 255, 0})) {
          present->window->request_redraw();
          return;
        }
        const ui::Rgb canvas = window.palette().rgb(ui::Token::Canvas);
        check(near(shot->at(40, std::uint32_t(middle.y)), {canvas.red, canvas.green, canvas.blue}),
              "the canvas around the screen");
        const ui::Rgb bar = window.palette().rgb(ui::Token::Background);
        check(near(shot->at(40, 30), {bar.red, bar.green, bar.blue}), "the bar along the top");

        // The editor window ignores its own keys while Present is open, but
        // follows a resize.
        check(save_key_answers(loop) == 0, "a key in the editor window is ignored");
        window.native_window()->request_inner_size(kEditorSize);
        phase = Phase::resizing;
        return;
      }
      case Phase::resizing: {
        if (window.window_size() != kEditorSize) return;
        check(window.areas().screens.present().get() != nullptr, "Present stays open through the resize");
        bar_presses(loop);
        phase = Phase::done;
        loop.exit();
        return;
      }
      case Phase::done:
        return;
    }
  }

  void bar_presses(shell::ActiveEventLoop& loop) {
    const PresentWindow& present = *window.areas().screens.present().get();
    const double scale = present.window->scale_factor();
    const float width = float(present.gpu->configuration().width / scale);

    // Over the screen the prototype's pointer follows, in the screen's own
    // view; the device menu keeps it where it was.
    const base::Vec2 middle = present.composition->content.to_window({195, 422}) / float(scale);
    press(loop, middle);
    check(window.areas().playback.pointer.position.has_value(), "the prototype saw the pointer");
    const PrototypePointer before = window.areas().playback.pointer;

    // The device chooser opens the menu; its fourth row picks that preset.
    press(loop, {width - 200, 24});
    check(present.controls.picker_open, "the chooser opens the device menu");
    press(loop, {width - 300, 52 + 28 * 3 + 10});
    check(!present.controls.picker_open, "a pick closes the menu");
    check(present.controls.device.model == std::optional<std::string>("iphone-16-pro-max"), "the fourth preset");
    check(present.controls.device.show == domain::DeviceShow::DeviceFrame, "the device is shown");
    check(window.areas().playback.pointer == before, "the menu's presses stay away from the prototype");

    // Rotate toggles, fit only turns on.
    press(loop, {width - 132, 24});
    check(present.controls.device.orientation == domain::DeviceOrientation::Landscape, "rotated");
    press(loop, {width - 132, 24});
    check(present.controls.device.orientation == domain::DeviceOrientation::Portrait, "rotated back");
    press(loop, {width - 60, 24});
    press(loop, {width - 60, 24});
    check(present.controls.fit, "fit stays on");

    // Off the screen below the bar: the clickable areas flash. The presses
    // above dropped the composition; a frame builds the next one.
    check(!present.flash_until.has_value(), "no flash yet");
    window.window_event(loop, present.window->id(), shell::events::RedrawRequested{});
    check(present.composition.has_value(), "a frame composes the screen");
    // "Home" does not scroll: the wheel holds its offset at 0.
    window.window_event(loop, present.window->id(), shell::events::MouseWheelLines{0, -3});
    check(present.controls.scroll == 0.0F, "a screen that does not scroll stays put");
    window.window_event(loop, present.window->id(), shell::events::RedrawRequested{});
    press(loop, {8, 200});
    check(present.flash_until.has_value(), "a press off the screen flashes");

    // The close button ends Present and playback; the editor window takes
    // its keys again.
    press(loop, {width - 24, 24});
    check(window.areas().screens.present().get() == nullptr, "the close button closes Present");
    check(!window.areas().playback.running, "closing stops playback");
    check(save_key_answers(loop) == 1, "the editor window has its keys back");
  }
};

TEST(PresentWindow, OpensBesideTheEditorShowsThePlaybackAndItsBarActs) {
  if (!shell::testing::own_process()) return;
  bool missing = false;
  auto server = shell::testing::Xvfb::start(missing, "1280x1024x24");
  if (missing) GTEST_SKIP() << server.error();
  ASSERT_TRUE(server) << server.error();
  gpu::testing::use_lavapipe();
  renderer::testing::LogCapture log;

  auto created = shell::EventLoop<UserEvent>::create();
  ASSERT_TRUE(created) << created.error().message();
  shell::EventLoop<UserEvent> loop = std::move(*created);
  auto window = EditorWindow::create(WindowConfig{}, flow_document());

  Walk walk(*window, (*server)->display());
  ASSERT_TRUE(loop.run_app(walk));
  for (const auto& failure : walk.failures) ADD_FAILURE() << failure;
  EXPECT_EQ(walk.phase, Walk::Phase::done);
  EXPECT_EQ(log.count("Present refused"), 0);
  EXPECT_EQ(log.count("could not open Present"), 0);
  EXPECT_EQ(log.count("Present draw failed"), 0);
}

}  // namespace present_walk

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
