// The capture road through the window on lavapipe with a real capture
// worker writing into a private folder: an editor capture of the surface's
// size, framed sizes, the transparent backdrop a framed capture's file
// writes black, the refusals in their order, withdrawals at each
// point, a stale outcome, the resize put off while a capture holds the GPU,
// images that must load before a framed capture draws, the highlight a
// named client's capture queues, and files kept when their client left.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "application/raster/testing/image_writers.hpp"
#include "editor/editor_areas.hpp"
#include "base/text/format.hpp"
#include "editor/testing/window_gpu_test.hpp"
#include "editor/testing/window_testing.hpp"
#include "editor/workers/capture_worker.hpp"
#include "editor/workers/readback_pixels.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "editor/workers/workers.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {

namespace FLORN_UNIT {
namespace {

using namespace std::chrono_literals;
using protocol::ReadRequest;

constexpr std::uint32_t kWidth = 48;
constexpr std::uint32_t kHeight = 32;

using testing::Asked;
using testing::refusal;
using testing::reply_of;
using testing::take;

domain::Node sized_frame(const std::string& name, float width, float height, float x = 0.0F) {
  domain::Node node =
      scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(width, height)});
  node.transform.translation = {x, 0, 0};
  return node;
}

domain::Node image_node(const domain::AssetId& asset, float x) {
  domain::Node node = scene_draw::new_node_owned_name(
      "Picture", domain::NodeData{domain::Image{asset, {10.0F, 10.0F}, std::nullopt, {}, {}}});
  node.transform.translation = {x, 0, 0};
  return node;
}

std::vector<std::uint8_t> solid_png(std::uint8_t red) {
  application::raster::testing::PngSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.color_type = 2;
  for (int i = 0; i < 4; ++i) spec.samples.insert(spec.samples.end(), {red, 0, 0});
  return application::raster::testing::write_png(spec);
}

class WindowCaptures : public WindowGpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    auto workspace = infrastructure::storage::TemporaryAssetWorkspace::create(folder_.path());
    ASSERT_TRUE(workspace.has_value()) << workspace.error().message();
    auto red = (*workspace)->insert(solid_png(200));
    auto dark = (*workspace)->insert(solid_png(40));
    ASSERT_TRUE(red && dark);
    images_ = {std::min(*red, *dark), std::max(*red, *dark)};

    domain::Document document = domain::Document::untitled();
    domain::Scene shapes = domain::Scene::new_with_root("Shapes", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node wide = sized_frame("Wide", 200, 100);
    domain::Node line = sized_frame("Line", 1000, 1, 300);
    // A red card rounded by 40: its corners leave the backdrop uncovered.
    domain::Node round = sized_frame("Round", 100, 100, 1400);
    auto& card = *round.data.get_if<domain::Frame>();
    card.fill = domain::Paint::one(domain::Rgba{1, 0, 0, 1});
    card.corner_radius = {40, 40, 40, 40};
    wide_ = wide.id;
    line_ = line.id;
    round_ = round.id;
    ASSERT_TRUE(shapes.insert(shapes.root(), std::move(wide), 10).has_value());
    ASSERT_TRUE(shapes.insert(shapes.root(), std::move(line), 10).has_value());
    ASSERT_TRUE(shapes.insert(shapes.root(), std::move(round), 10).has_value());
    shapes_ = document.add_scene(std::move(shapes));
    domain::Scene pictures =
        domain::Scene::new_with_root("Pictures", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node holder = sized_frame("Holder", 30, 10);
    holder_ = holder.id;
    ASSERT_TRUE(pictures.insert(pictures.root(), std::move(holder), 10).has_value());
    ASSERT_TRUE(pictures.insert(holder_, image_node(images_[1], 0), 10).has_value());
    ASSERT_TRUE(pictures.insert(holder_, image_node(images_[0], 20), 10).has_value());
    pictures_ = document.add_scene(std::move(pictures));

    open_window(std::move(document), kWidth, kHeight);
    if (HasFatalFailure()) return;
    window->context().view.camera = {{0, 0}, {static_cast<float>(kWidth), static_cast<float>(kHeight)}, 1.0F};
    window->areas().images.install(1, *workspace, nullptr);
    auto worker = CaptureWorker::start([this, proxy = events_.proxy()](WorkerInbox<CaptureJob> inbox) {
      const ReadbackFinisher finish = finish_within(readback_deadline);
      while (auto job = inbox.next()) {
        while (hold_.load() && !inbox.stopping()) std::this_thread::sleep_for(1ms);
        run_capture_job(std::move(*job), *inbox.stop_flag(), finish, proxy, folder_.path());
      }
    });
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

  const protocol::Reply::Shot& shot_of(const std::optional<protocol::ControlOutcome>& answered) {
    const protocol::Reply* reply = reply_of(answered);
    static const protocol::Reply::Shot none;
    if (reply == nullptr) return none;
    const auto* shot = std::get_if<protocol::Reply::Shot>(&reply->value);
    return shot != nullptr ? *shot : none;
  }

  testing::TestFolder folder_;
  testing::PostedEvents events_;
  std::atomic<bool> hold_{false};
  std::array<domain::AssetId, 2> images_;
  domain::SceneId shapes_, pictures_;
  domain::NodeId wide_, line_, round_, holder_;
};

// The width and height a BMP's header gives (a negative height: top-down).
std::pair<std::int32_t, std::int32_t> bmp_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 26 || bytes.substr(0, 2) != "BM") return {0, 0};
  const auto at = [&](std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return static_cast<std::int32_t>(value);
  };
  return {at(18), std::abs(at(22))};
}

// The blue, green and red bytes of pixel (x, y) of a bottom-up 24-bit BMP;
// all -1 outside it.
std::array<int, 3> bmp_pixel(const std::string& path, std::int32_t x, std::int32_t y) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto [width, height] = bmp_size(path);
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
  if (x < 0 || y < 0 || x >= width || y >= height || at + 3 > bytes.size()) return {-1, -1, -1};
  return {static_cast<std::uint8_t>(bytes[at]), static_cast<std::uint8_t>(bytes[at + 1]),
          static_cast<std::uint8_t>(bytes[at + 2])};
}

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
  EXPECT_EQ(bmp_size(shot.path), (std::pair<std::int32_t, std::int32_t>{kWidth, kHeight}));
  struct stat info {};
  ASSERT_EQ(::stat(shot.path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);

  // The next capture takes the next number.
  Asked again = screenshot();
  const auto next = pump(again);
  EXPECT_EQ(shot_of(next).path, (folder_.path() / fmt::format("florn-{}-2.bmp", ::getpid())).string())
      << refusal(next);
}

TEST_F(WindowCaptures, AFramedCaptureGivesTheLongEdgeTheWidthAndKeepsTheAspect) {
  struct Case {
    domain::NodeId node;
    std::uint32_t width;
    std::uint32_t pixels_x, pixels_y;
  };
  const std::vector<Case> cases{{wide_, 512, 512, 256}, {line_, 16, 16, 1}, {wide_, 16, 16, 8}, {wide_, 1024, 1024, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("width {}", c.width));
    Asked asked = framed(shapes_, c.node, c.width);
    ASSERT_TRUE(window->areas().work.pending_capture().has_value()) << refusal(take(asked));
    const auto answered = pump(asked);
    const protocol::Reply::Shot& shot = shot_of(answered);
    ASSERT_FALSE(shot.path.empty()) << refusal(answered);
    EXPECT_EQ(shot.width, c.pixels_x);
    EXPECT_EQ(shot.height, c.pixels_y);
    EXPECT_EQ(shot.capture, protocol::CaptureReport::framed());
    EXPECT_EQ(bmp_size(shot.path), (std::pair<std::int32_t, std::int32_t>{static_cast<std::int32_t>(c.pixels_x),
                                                                         static_cast<std::int32_t>(c.pixels_y)}));
  }
  for (const std::uint32_t width : {15U, 1025U, 0U}) {
    SCOPED_TRACE(width);
    Asked asked = framed(shapes_, wide_, width);
    EXPECT_EQ(refusal(take(asked)), "framed screenshot maxWidth must be 16..=1024");
  }
  const domain::NodeId missing = domain::NodeId::fresh();
  Asked lost = framed(shapes_, missing, 64);
  EXPECT_EQ(refusal(take(lost)), fmt::format("export target node {} does not exist in scene {}", missing.to_string(),
                                             shapes_.to_string()));
  EXPECT_FALSE(window->areas().work.pending_capture().has_value());
}

// A framed capture draws its target over a transparent backdrop, and the
// 24-bit file has no alpha to keep it in: what the target leaves uncovered,
// here the corners of a rounded card, is written black.
TEST_F(WindowCaptures, AFramedCaptureWritesWhatItsTargetLeavesUncoveredBlack) {
  Asked asked = framed(shapes_, round_, 100);
  ASSERT_TRUE(window->areas().work.pending_capture().has_value()) << refusal(take(asked));
  const auto answered = pump(asked);
  const protocol::Reply::Shot& shot = shot_of(answered);
  ASSERT_FALSE(shot.path.empty()) << refusal(answered);
  ASSERT_EQ(bmp_size(shot.path), (std::pair<std::int32_t, std::int32_t>{100, 100}));
  for (const auto& [x, y] : {std::pair{2, 2}, {97, 2}, {2, 97}, {97, 97}}) {
    SCOPED_TRACE(fmt::format("corner ({}, {})", x, y));
    EXPECT_EQ(bmp_pixel(shot.path, x, y), (std::array<int, 3>{0, 0, 0}));
  }
  EXPECT_EQ(bmp_pixel(shot.path, 50, 50), (std::array<int, 3>{0, 0, 255})) << "the card itself, red";
  EXPECT_EQ(bmp_pixel(shot.path, 50, 1), (std::array<int, 3>{0, 0, 255})) << "its straight edge reaches the border";
}

TEST_F(WindowCaptures, RefusalsComeInTheirOrderAndChangeNothing) {
  // A drag refuses first, whatever the envelope.
  window->areas().canvas_input.set_gizmo_drag(true);
  Asked dragged = screenshot(window->context().session.project_version());
  EXPECT_EQ(refusal(take(dragged)), "a gizmo drag is in progress");
  window->areas().canvas_input.set_gizmo_drag(false);
  Asked mutated = screenshot(window->context().session.project_version());
  EXPECT_EQ(refusal(take(mutated)), "invalid request envelope");

  // A pending export refuses before the missing GPU is looked at.
  auto [export_reply, export_answer] = base::channel<protocol::ControlOutcome>();
  window->areas().work.hold(PendingExport{7, window->context().session.operation_context(),
                    PendingRequest{std::move(export_reply), protocol::ControlClaim::posted()}, ExportPhase::Submitted});
  std::unique_ptr<Gpu> gpu = window->install_gpu(nullptr);
  Asked exporting = screenshot();
  EXPECT_EQ(refusal(take(exporting)), "another capture is in progress");
  (void)window->areas().work.take_pending_export();
  Asked no_gpu = screenshot();
  EXPECT_EQ(refusal(take(no_gpu)), "no surface to capture");
  window->install_gpu(std::move(gpu));

  std::unique_ptr<CaptureWorker> worker = window->areas().work.take_worker<CaptureWorker>();
  Asked no_worker = framed(shapes_, wide_, 64);
  EXPECT_EQ(refusal(take(no_worker)), "the capture worker is unavailable");
  window->areas().work.put_worker(std::move(worker));

  window->areas().work.use_capture_id(std::numeric_limits<std::uint64_t>::max());
  Asked exhausted = screenshot();
  EXPECT_EQ(refusal(take(exhausted)), "the capture operation id exhausted");
  EXPECT_EQ(window->areas().work.capture_ids().last, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(window->areas().work.pending_capture().has_value());
  EXPECT_EQ(events_.size(), 0U);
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
  EXPECT_EQ(bmp_size(first.string()), (std::pair<std::int32_t, std::int32_t>{kWidth, kHeight}));

  Asked abandoned = framed(shapes_, wide_, 64);
  ASSERT_TRUE(window->areas().work.pending_capture().has_value()) << refusal(take(abandoned));
  auto claimed = events_.next();
  ASSERT_TRUE(claimed.has_value());
  ASSERT_TRUE(abandoned.claim->move(ClaimState::Claimed, ClaimState::Abandoned));
  (void)window->handle_user_event(std::move(*claimed));
  EXPECT_FALSE(take(abandoned).has_value());
  EXPECT_FALSE(window->areas().work.pending_capture().has_value());
  const std::filesystem::path second = folder_.path() / fmt::format("florn-{}-2.bmp", ::getpid());
  EXPECT_EQ(bmp_size(second.string()), (std::pair<std::int32_t, std::int32_t>{64, 32}));
}

TEST_F(WindowCaptures, AFramedCaptureOfUnloadedImagesQueuesEachOnceAndAsksForARetry) {
  // A worker that takes nothing: the first load waits in its queue.
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto images = ImageWorker::start([done](WorkerInbox<ImageJob> inbox) {
    while (!inbox.stopping()) std::this_thread::sleep_for(1ms);
    // The waiting job holds the workspace: it goes here, before the test's folder does.
    while (inbox.next()) {
    }
    done->store(true);
  });
  ASSERT_TRUE(images.has_value());
  window->areas().work.put_worker(std::move(*images));
  const std::string expected = fmt::format("framed screenshot images are loading; retry the look: {}, {}",
                                           images_[0].to_string(), images_[1].to_string());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Asked asked = framed(pictures_, holder_, 64);
    EXPECT_EQ(refusal(take(asked)), expected);
    EXPECT_FALSE(window->areas().work.pending_capture().has_value());
    // The first is with the worker, the second waits in the window's queue.
    EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Loading>(
        window->areas().images.assets()->status(images_[0]).kind));
    EXPECT_EQ(window->areas().work.image_requests(), (std::deque<domain::AssetId>{images_[1]}));
  }
  // A failed image refuses with its own text.
  window->areas().images.mark_error(images_[0],
                                      application::images::ImageAssetError{application::images::ImageAssetError::Missing{}});
  Asked failed = framed(pictures_, holder_, 64);
  EXPECT_EQ(refusal(take(failed)), fmt::format("framed screenshot image {} is unavailable: asset is missing",
                                               images_[0].to_string()));
  // Without a store nothing can be loaded.
  window->areas().images.drop_assets();
  Asked no_store = framed(pictures_, holder_, 64);
  EXPECT_EQ(refusal(take(no_store)), "framed screenshot image workspace is unavailable");
  window->areas().work.put_worker(std::unique_ptr<ImageWorker>());
  for (int i = 0; i < 5000 && !done->load(); ++i) std::this_thread::sleep_for(1ms);
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
