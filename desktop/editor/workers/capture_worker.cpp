#include "editor/workers/capture_worker.hpp"

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/system/temporary_folder.hpp"
#include "editor/workers/capture_file.hpp"
#include "editor/workers/readback_pixels.hpp"
#include "editor/workers/workers.hpp"
#include "protocol/capture/bmp.hpp"

namespace florn::renderer::window {

namespace capture_worker_detail {

bool withdrawn_or_stopping(const SharedClaim& claim, const std::atomic<bool>& stop) {
  return claim->state() == ClaimState::Withdrawn || stop.load(std::memory_order_acquire);
}

void post_cancelled(const CaptureJob& job, const EventProxy& proxy) {
  post_capture_outcome(proxy, CaptureOutcome{CaptureResult{CaptureResult::Cancelled{}}, job.capture, job.context});
}

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace capture_worker_detail

using namespace capture_worker_detail;

void post_capture_outcome(const EventProxy& proxy, CaptureOutcome outcome) {
  (void)proxy.send_event(UserEvent{CaptureEvent{std::move(outcome)}});
}

void post_capture_failure(std::uint64_t capture, const OperationContext& context, SharedClaim claim,
                          std::string message, const EventProxy& proxy) {
  CaptureResult result{CaptureResult::Cancelled{}};
  if (claim->move(ClaimState::Posted, ClaimState::Claimed)) result.kind = CaptureResult::Failed{std::move(message)};
  claim.reset();
  post_capture_outcome(proxy, CaptureOutcome{std::move(result), capture, context});
}

void run_capture_job(CaptureJob job, const std::atomic<bool>& stop, const ReadbackFinisher& finish,
                     const EventProxy& proxy, const std::filesystem::path& folder,
                     std::chrono::milliseconds answer_wait) {
  if (withdrawn_or_stopping(job.claim, stop)) return post_cancelled(job, proxy);
  auto readback = finish(std::move(job.readback));
  if (!readback) {
    return post_capture_failure(job.capture, job.context, std::move(job.claim),
                                prefixed_readback_message(readback.error()), proxy);
  }
  const std::uint32_t width = readback->width;
  const std::uint32_t height = readback->height;
  std::vector<std::uint8_t> encoded;
  {
    const auto pixels = tight_rows(*readback);
    const bool swap = readback->swap_red_blue;
    readback->bytes = {};
    if (pixels.size() != std::uint64_t{width} * height * 4) {
      return post_capture_failure(job.capture, job.context, std::move(job.claim),
                                  "the GPU capture returned incomplete pixels", proxy);
    }
    encoded = protocol::capture::bmp(pixels.bytes(), width, height, swap);
  }
  if (withdrawn_or_stopping(job.claim, stop)) return post_cancelled(job, proxy);
  auto file = write_capture_file(encoded, folder, job.process_id, job.file_number_base);
  encoded = {};
  if (!file) return post_capture_failure(job.capture, job.context, std::move(job.claim), std::move(file.error()), proxy);
  if (!job.claim->move(ClaimState::Posted, ClaimState::Claimed)) {
    remove_quietly(file->path);
    return post_cancelled(job, proxy);
  }
  post_capture_outcome(proxy, CaptureOutcome{CaptureResult{CaptureResult::Written{file->path, file->number, width,
                                                                                  height}},
                                             job.capture, job.context});
  const auto deadline = std::chrono::steady_clock::now() + answer_wait;
  while (job.claim->state() == ClaimState::Claimed && !stop.load(std::memory_order_acquire)) {
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Kept only for a client that was answered.
  if (job.claim->state() != ClaimState::Done) remove_quietly(file->path);
}

void capture_worker_body(WorkerInbox<CaptureJob> inbox, EventProxy proxy, std::chrono::nanoseconds deadline) {
  const ReadbackFinisher finish = finish_within(deadline);
  while (auto job = inbox.next()) {
    if (inbox.stopping()) return;  // shutdown began: dropped unanswered
    run_capture_job(std::move(*job), *inbox.stop_flag(), finish, proxy, base::temporary_folder());
  }
}

}  // namespace florn::renderer::window
