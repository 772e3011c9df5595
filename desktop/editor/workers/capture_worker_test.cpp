// The capture worker on lavapipe readbacks, writing into a private folder:
// a withdrawn request writes nothing, a written file stays whether or not
// anyone answers its client, a request claimed elsewhere writes nothing, a
// short readback fails once claimed, and the body drops jobs after stop.

#include "editor/workers/capture_worker.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/system/testing/scoped_environment.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "editor/workers/readback_pixels.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "editor/workers/workers.hpp"
#include "gpu/testing/gpu_test_env.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using namespace std::chrono_literals;

class CaptureWorkerTest : public gpu::testing::GpuTest {
 protected:
  CaptureJob job(std::uint32_t width = 6, std::uint32_t height = 4) {
    auto texture = device().create_texture(
        {"capture", {width, height, 1}, 1, 1, gpu::TextureFormat::bgra8unorm, gpu::TextureUsage::copy_src, {}});
    if (!texture) throw std::runtime_error(texture.error().message());
    auto pending = PendingReadback::begin(device(), queue(), *texture, true);
    if (!pending) throw std::runtime_error(pending.error().message());
    return CaptureJob{11, context_, 40, claim_, std::move(*pending), 4242};
  }

  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  CaptureOutcome outcome() {
    auto event = events_.next();
    if (!event) throw std::runtime_error("no event");
    return std::get<CaptureEvent>(std::move(*event)).outcome;
  }

  testing::TestFolder folder_;
  testing::PostedEvents events_;
  SharedClaim claim_ = protocol::ControlClaim::posted();
  OperationContext context_{base::new_v7(), domain::DocumentId::fresh(), 8};
  std::atomic<bool> stop_{false};
  ReadbackFinisher finish_ = finish_within(readback_deadline);
};

TEST_F(CaptureWorkerTest, AWithdrawnRequestWritesNothing) {
  ASSERT_TRUE(claim_->move(ClaimState::Posted, ClaimState::Withdrawn));
  run_capture_job(job(), stop_, finish_, events_.proxy(), folder_.path());
  const CaptureOutcome cancelled = outcome();
  EXPECT_TRUE(std::holds_alternative<CaptureResult::Cancelled>(cancelled.result.kind));
  EXPECT_EQ(cancelled.capture, 11U);
  EXPECT_EQ(cancelled.context, context_);
  EXPECT_EQ(files(), std::vector<std::string>{});
}

// The worker claims the request before it writes; the file it reports is
// kept whatever the window or the client does next.
TEST_F(CaptureWorkerTest, AWrittenCaptureKeepsItsFileAnsweredOrNot) {
  run_capture_job(job(), stop_, finish_, events_.proxy(), folder_.path());
  const CaptureOutcome written = outcome();
  const auto* file = std::get_if<CaptureResult::Written>(&written.result.kind);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->number, 40U);
  EXPECT_EQ(file->path, folder_.path() / "florn-4242-40.bmp");
  EXPECT_EQ(file->width, 6U);
  EXPECT_EQ(file->height, 4U);
  EXPECT_EQ(written.capture, 11U);
  EXPECT_EQ(claim_->state(), ClaimState::Claimed);
  ASSERT_EQ(files(), std::vector<std::string>{"florn-4242-40.bmp"});
  std::ifstream bmp(folder_.path() / "florn-4242-40.bmp", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(bmp), {}};
  ASSERT_EQ(bytes.size(), 54U + 4 * 20);  // 6 pixels of 3 bytes padded to 20, 4 rows
  EXPECT_EQ(bytes.substr(0, 2), "BM");

  // The next client gives up once its request is claimed and nobody
  // answers it: its number is taken, so it gets 41, and both files stay.
  claim_ = protocol::ControlClaim::posted();
  run_capture_job(job(), stop_, finish_, events_.proxy(), folder_.path());
  const CaptureOutcome second = outcome();
  const auto* next = std::get_if<CaptureResult::Written>(&second.result.kind);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->number, 41U);
  EXPECT_TRUE(claim_->move(ClaimState::Claimed, ClaimState::Abandoned));
  EXPECT_EQ(files(), (std::vector<std::string>{"florn-4242-40.bmp", "florn-4242-41.bmp"}));
  EXPECT_EQ(events_.size(), 0U);
}

TEST_F(CaptureWorkerTest, ARequestClaimedElsewhereWritesNothing) {
  ASSERT_TRUE(claim_->move(ClaimState::Posted, ClaimState::Claimed));
  run_capture_job(job(), stop_, finish_, events_.proxy(), folder_.path());
  EXPECT_TRUE(std::holds_alternative<CaptureResult::Cancelled>(outcome().result.kind));
  EXPECT_EQ(files(), std::vector<std::string>{});
}

TEST_F(CaptureWorkerTest, AShortReadbackFailsOnceTheWorkerHoldsTheClaim) {
  // The mapped bytes end one byte before the last row is complete.
  const ReadbackFinisher short_rows = [](PendingReadback pending) {
    auto image = std::move(pending).finish(readback_deadline);
    if (image) image->bytes.resize(std::size_t{image->height - 1} * image->bytes_per_row + image->width * 4 - 1);
    return image;
  };
  run_capture_job(job(), stop_, short_rows, events_.proxy(), folder_.path());
  const CaptureOutcome failed = outcome();
  const auto* message = std::get_if<CaptureResult::Failed>(&failed.result.kind);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->message, "the GPU capture returned incomplete pixels");
  EXPECT_EQ(claim_->state(), ClaimState::Claimed);

  // Without the claim the same failure is only a cancellation.
  claim_ = protocol::ControlClaim::posted();
  ASSERT_TRUE(claim_->move(ClaimState::Posted, ClaimState::Abandoned));
  run_capture_job(job(), stop_, short_rows, events_.proxy(), folder_.path());
  EXPECT_TRUE(std::holds_alternative<CaptureResult::Cancelled>(outcome().result.kind));
  EXPECT_EQ(files(), std::vector<std::string>{});
}

TEST_F(CaptureWorkerTest, TheBodyWritesIntoTheTemporaryFolder) {
  base_testing::ScopedEnvironment environment;
  environment.set("XDG_RUNTIME_DIR", folder_.path().string());
  auto worker = CaptureWorker::start([proxy = events_.proxy()](WorkerInbox<CaptureJob> inbox) {
    capture_worker_body(std::move(inbox), proxy, readback_deadline);
  });
  ASSERT_TRUE(worker.has_value()) << worker.error();
  ASSERT_TRUE(CaptureWorker::submit(worker->get(), job()).has_value());
  const CaptureOutcome written = outcome();
  const auto* file = std::get_if<CaptureResult::Written>(&written.result.kind);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->path.parent_path(), folder_.path());
  worker->reset();  // stop and join
  EXPECT_EQ(files(), std::vector<std::string>{"florn-4242-40.bmp"});
  EXPECT_EQ(events_.size(), 0U);
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
