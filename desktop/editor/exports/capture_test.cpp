// The capture road of `Exports` on lavapipe without a window
// (exports/testing/exports_fixture.hpp, an offscreen GPU), with a real
// capture worker writing into a private folder, each capture handed over as
// `RequestDispatcher` hands it: framed sizes, the transparent backdrop a
// framed capture's file writes black, the refusals in their order, and
// images that must load before a framed capture draws. The editor capture
// of the window's own frame, withdrawals, the resize the window puts off,
// the highlight a named client's capture queues and files kept when their
// client left are tested on the window (window_documents_test.cpp).

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "base/text/format.hpp"
#include "editor/exports/testing/capture_scenes.hpp"
#include "editor/exports/testing/exports_fixture.hpp"
#include "editor/testing/offscreen_gpu.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "editor/workers/workers.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

namespace FLORN_UNIT {
namespace {

using namespace std::chrono_literals;
using protocol::ReadRequest;

using testing::Asked;
using testing::kHeight;
using testing::kWidth;
using testing::refusal;
using testing::reply_of;
using testing::shot_of;
using testing::take;

class ExportsCaptures : public gpu::testing::GpuTest, protected testing::CaptureScenes {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    platform::disable_memory_pressure_watcher_for_testing();
    auto workspace = infrastructure::storage::TemporaryAssetWorkspace::create(folder_.path());
    ASSERT_TRUE(workspace.has_value()) << workspace.error().message();
    domain::Document document = domain::Document::untitled();
    build_capture_scenes(**workspace, document);
    if (HasFatalFailure()) return;
    rig_.emplace(std::move(document));
    auto made = testing::offscreen_gpu(adapter(), device(), queue(), kWidth, kHeight);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    rig_->gpu = std::make_unique<Gpu>(std::move(*made));
    rig_->base.camera = {{0, 0}, {static_cast<float>(kWidth), static_cast<float>(kHeight)}, 1.0F};
    rig_->images.install(1, *workspace, nullptr);
    auto worker = testing::start_capture_worker(folder_.path(), hold_, events_.proxy());
    ASSERT_TRUE(worker.has_value()) << worker.error();
    rig_->work.put_worker(std::move(*worker));
  }

  void TearDown() override {
    hold_ = false;
    if (rig_) rig_->work.put_worker(std::unique_ptr<CaptureWorker>());
    wait_idle();
    rig_.reset();
    GpuTest::TearDown();
  }

  // A capture handed to the exports as `RequestDispatcher` hands a
  // screenshot over: unclaimed, changing the document (refused) when its
  // envelope carries a version.
  Asked post(std::optional<ReadRequest::ScreenshotFrame> frame,
             std::optional<protocol::ProjectVersion> version = std::nullopt) {
    auto [reply, answer] = base::channel<protocol::ControlOutcome>();
    auto claim = protocol::ControlClaim::posted();
    rig_->desk.start_capture(frame, version.has_value(), PendingRequest{std::move(reply), claim});
    return Asked{std::move(answer), claim};
  }

  Asked screenshot(std::optional<protocol::ProjectVersion> version = std::nullopt) {
    return post(std::nullopt, std::move(version));
  }

  Asked framed(const domain::SceneId& scene, std::optional<domain::NodeId> node, std::uint32_t width) {
    return post(ReadRequest::ScreenshotFrame{scene, node, width});
  }

  // Hands the capture worker's outcome to the exports, as the window's loop
  // does; the answer, if any.
  std::optional<protocol::ControlOutcome> pump(Asked& asked) {
    auto event = events_.next();
    if (event) {
      if (auto* captured = std::get_if<CaptureEvent>(&*event)) rig_->desk.handle_capture(std::move(captured->outcome));
    }
    return take(asked);
  }

  testing::TestFolder folder_;
  testing::PostedEvents events_;
  std::atomic<bool> hold_{false};
  std::optional<ExportsFixture> rig_;
};

TEST_F(ExportsCaptures, AFramedCaptureGivesTheLongEdgeTheWidthAndKeepsTheAspect) {
  struct Case {
    domain::NodeId node;
    std::uint32_t width;
    std::uint32_t pixels_x, pixels_y;
  };
  const std::vector<Case> cases{{wide_, 512, 512, 256}, {line_, 16, 16, 1}, {wide_, 16, 16, 8}, {wide_, 1024, 1024, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("width {}", c.width));
    Asked asked = framed(shapes_, c.node, c.width);
    ASSERT_TRUE(rig_->work.pending_capture().has_value()) << refusal(take(asked));
    const auto answered = pump(asked);
    const protocol::Reply::Shot& shot = shot_of(answered);
    ASSERT_FALSE(shot.path.empty()) << refusal(answered);
    EXPECT_EQ(shot.width, c.pixels_x);
    EXPECT_EQ(shot.height, c.pixels_y);
    EXPECT_EQ(shot.capture, protocol::CaptureReport::framed());
    EXPECT_EQ(testing::bmp_size(shot.path), (std::pair<std::int32_t, std::int32_t>{static_cast<std::int32_t>(c.pixels_x),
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
  EXPECT_FALSE(rig_->work.pending_capture().has_value());
}

// A framed capture draws its target over a transparent backdrop, and the
// 24-bit file has no alpha to keep it in: what the target leaves uncovered,
// here the corners of a rounded card, is written black.
TEST_F(ExportsCaptures, AFramedCaptureWritesWhatItsTargetLeavesUncoveredBlack) {
  Asked asked = framed(shapes_, round_, 100);
  ASSERT_TRUE(rig_->work.pending_capture().has_value()) << refusal(take(asked));
  const auto answered = pump(asked);
  const protocol::Reply::Shot& shot = shot_of(answered);
  ASSERT_FALSE(shot.path.empty()) << refusal(answered);
  ASSERT_EQ(testing::bmp_size(shot.path), (std::pair<std::int32_t, std::int32_t>{100, 100}));
  for (const auto& [x, y] : {std::pair{2, 2}, {97, 2}, {2, 97}, {97, 97}}) {
    SCOPED_TRACE(fmt::format("corner ({}, {})", x, y));
    EXPECT_EQ(testing::bmp_pixel(shot.path, x, y), (std::array<int, 3>{0, 0, 0}));
  }
  EXPECT_EQ(testing::bmp_pixel(shot.path, 50, 50), (std::array<int, 3>{0, 0, 255})) << "the card itself, red";
  EXPECT_EQ(testing::bmp_pixel(shot.path, 50, 1), (std::array<int, 3>{0, 0, 255})) << "its straight edge reaches the border";
}

TEST_F(ExportsCaptures, RefusalsComeInTheirOrderAndChangeNothing) {
  // A drag refuses first, whatever the envelope.
  rig_->window.dragging = true;
  Asked dragged = screenshot(rig_->session().project_version());
  EXPECT_EQ(refusal(take(dragged)), "a gizmo drag is in progress");
  rig_->window.dragging = false;
  Asked mutated = screenshot(rig_->session().project_version());
  EXPECT_EQ(refusal(take(mutated)), "invalid request envelope");

  // A pending export refuses before the missing GPU is looked at.
  auto [export_reply, export_answer] = base::channel<protocol::ControlOutcome>();
  rig_->work.hold(PendingExport{7, rig_->session().operation_context(),
                    PendingRequest{std::move(export_reply), protocol::ControlClaim::posted()}, ExportPhase::Submitted});
  std::unique_ptr<Gpu> gpu = std::exchange(rig_->gpu, nullptr);
  Asked exporting = screenshot();
  EXPECT_EQ(refusal(take(exporting)), "another capture is in progress");
  (void)rig_->work.take_pending_export();
  Asked no_gpu = screenshot();
  EXPECT_EQ(refusal(take(no_gpu)), "no surface to capture");
  rig_->gpu = std::move(gpu);

  std::unique_ptr<CaptureWorker> worker = rig_->work.take_worker<CaptureWorker>();
  Asked no_worker = framed(shapes_, wide_, 64);
  EXPECT_EQ(refusal(take(no_worker)), "the capture worker is unavailable");
  rig_->work.put_worker(std::move(worker));

  rig_->work.use_capture_id(std::numeric_limits<std::uint64_t>::max());
  Asked exhausted = screenshot();
  EXPECT_EQ(refusal(take(exhausted)), "the capture operation id exhausted");
  EXPECT_EQ(rig_->work.capture_ids().last, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(rig_->work.pending_capture().has_value());
  EXPECT_EQ(events_.size(), 0U);
}

TEST_F(ExportsCaptures, AFramedCaptureOfUnloadedImagesQueuesEachOnceAndAsksForARetry) {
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
  rig_->work.put_worker(std::move(*images));
  const std::string expected = fmt::format("framed screenshot images are loading; retry the look: {}, {}",
                                           images_[0].to_string(), images_[1].to_string());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Asked asked = framed(pictures_, holder_, 64);
    EXPECT_EQ(refusal(take(asked)), expected);
    EXPECT_FALSE(rig_->work.pending_capture().has_value());
    // The first is with the worker, the second waits in the background work's queue.
    EXPECT_TRUE(std::holds_alternative<image_assets::ImageAssetStatus::Loading>(
        rig_->images.assets()->status(images_[0]).kind));
    EXPECT_EQ(rig_->work.image_requests(), (std::deque<domain::AssetId>{images_[1]}));
  }
  // A failed image refuses with its own text.
  rig_->images.mark_error(images_[0],
                                      application::images::ImageAssetError{application::images::ImageAssetError::Missing{}});
  Asked failed = framed(pictures_, holder_, 64);
  EXPECT_EQ(refusal(take(failed)), fmt::format("framed screenshot image {} is unavailable: asset is missing",
                                               images_[0].to_string()));
  // Without a store nothing can be loaded.
  rig_->images.drop_assets();
  Asked no_store = framed(pictures_, holder_, 64);
  EXPECT_EQ(refusal(take(no_store)), "framed screenshot image workspace is unavailable");
  rig_->work.put_worker(std::unique_ptr<ImageWorker>());
  for (int i = 0; i < 5000 && !done->load(); ++i) std::this_thread::sleep_for(1ms);
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
