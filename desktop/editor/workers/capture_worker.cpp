/*
 * Takes screenshot jobs from an inbox one at a time, waits for the pixels of each, encodes them as
 * BMP, writes the file and posts the outcome to the event loop. The shared claim decides whether
 * the request is still this worker's to answer, and it must move from Posted to Claimed before
 * anything is written. A failure before that move goes through `post_capture_failure`, which tries
 * to take the claim itself; a later one goes through `post_failed`, which leaves the claim alone.
 */
#include "editor/workers/capture_worker.hpp"

#include <utility>
#include <vector>

#include "base/system/temporary_folder.hpp"
#include "editor/events/user_event.hpp"
#include "editor/workers/capture_file.hpp"
#include "editor/workers/readback_pixels.hpp"
#include "editor/workers/workers.hpp"
#include "protocol/capture/bmp.hpp"

namespace florn::renderer::window {

namespace {

// An early look that takes nothing. A claim that is already Claimed or Abandoned passes here and
// is caught later, when the move from Posted fails.
bool withdrawn_or_stopping(const SharedClaim& claim, const std::atomic<bool>& stop) {
  return claim->state() == ClaimState::Withdrawn || stop.load(std::memory_order_acquire);
}

void post_cancelled(const CaptureJob& job, const EventProxy& proxy) {
  post_capture_outcome(proxy, CaptureOutcome{CaptureResult{CaptureResult::Cancelled{}}, job.capture, job.context});
}

// The request is ours already: the failure is its answer.
void post_failed(const CaptureJob& job, std::string message, const EventProxy& proxy) {
  post_capture_outcome(proxy, CaptureOutcome{CaptureResult{CaptureResult::Failed{std::move(message)}}, job.capture,
                                             job.context});
}

}  // namespace

void post_capture_outcome(const EventProxy& proxy, CaptureOutcome outcome) {
  (void)proxy.send_event(UserEvent{CaptureEvent{std::move(outcome)}});
}

void post_capture_failure(std::uint64_t capture, const OperationContext& context, SharedClaim claim,
                          std::string message, const EventProxy& proxy) {
  CaptureResult result{CaptureResult::Cancelled{}};
  // The result stays Cancelled unless the move succeeds, so the message is dropped when the
  // request is no longer open.
  if (claim->move(ClaimState::Posted, ClaimState::Claimed)) result.kind = CaptureResult::Failed{std::move(message)};
  claim.reset();
  post_capture_outcome(proxy, CaptureOutcome{std::move(result), capture, context});
}

void run_capture_job(CaptureJob job, const std::atomic<bool>& stop, const ReadbackFinisher& finish,
                     const EventProxy& proxy, const std::filesystem::path& folder) {
  // Checked before the readback because finishing it can block for as long as the deadline.
  if (withdrawn_or_stopping(job.claim, stop)) return post_cancelled(job, proxy);
  auto readback = finish(std::move(job.readback));
  if (!readback) {
    return post_capture_failure(job.capture, job.context, std::move(job.claim),
                                prefixed_readback_message(readback.error()), proxy);
  }
  // The request is claimed before anything is written, so a client that
  // withdrew leaves no file behind, and a written file is the client's to
  // keep whether or not it is still there to read the answer.
  if (stop.load(std::memory_order_acquire) || !job.claim->move(ClaimState::Posted, ClaimState::Claimed)) {
    // A raised stop flag skips the move altogether, so on that path the claim is still Posted when
    // the cancellation goes out.
    return post_cancelled(job, proxy);
  }
  job.claim.reset();
  const std::uint32_t width = readback->width;
  const std::uint32_t height = readback->height;
  std::vector<std::uint8_t> encoded;
  {
    const auto pixels = tight_rows(*readback);
    const bool swap = readback->swap_red_blue;
    readback->bytes = {};
    // Width is widened first so the product is computed in 64 bits. A 6 by 4 capture needs 6 * 4 *
    // 4 = 96 bytes, and any other size is refused before encoding.
    if (pixels.size() != std::uint64_t{width} * height * 4) {
      return post_failed(job, "the GPU capture returned incomplete pixels", proxy);
    }
    encoded = protocol::capture::bmp(pixels.bytes(), width, height, swap);
  }
  // The base is only where the search starts: with 40 taken the file becomes 41, so the number
  // reported below comes from the file and not from the job.
  auto file = write_capture_file(encoded, folder, job.process_id, job.file_number_base);
  encoded = {};
  if (!file) return post_failed(job, std::move(file.error()), proxy);
  post_capture_outcome(proxy, CaptureOutcome{CaptureResult{CaptureResult::Written{file->path, file->number, width,
                                                                                  height}},
                                             job.capture, job.context});
}

void capture_worker_body(WorkerInbox<CaptureJob> inbox, EventProxy proxy, std::chrono::nanoseconds deadline) {
  const ReadbackFinisher finish = finish_within(deadline);
  while (auto job = inbox.next()) {
    if (inbox.stopping()) return;  // shutdown began: dropped unanswered
    // The folder is looked up again for each job, not once when the thread starts.
    run_capture_job(std::move(*job), *inbox.stop_flag(), finish, proxy, base::temporary_folder());
  }
}

}  // namespace florn::renderer::window
