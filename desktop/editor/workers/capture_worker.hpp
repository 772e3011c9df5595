#pragma once
// The capture worker's side of a screenshot ("florn-capture"): the readback
// is finished, encoded as BMP and written to the temporary folder
// (capture_file.hpp); the worker claims the control request itself before
// it writes, then posts the file's path. A written file stays in the folder
// whatever becomes of its client.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "editor/events/capture_job.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/workers/export_worker.hpp"

namespace florn::renderer::window {

// Posts the outcome as a capture event; dropped when the loop has ended.
void post_capture_outcome(const EventProxy& proxy, CaptureOutcome outcome);

// Claims the request (posted to claimed) and posts `Failed` with `message`;
// when the claim cannot be taken posts `Cancelled` instead.
void post_capture_failure(std::uint64_t capture, const OperationContext& context, SharedClaim claim,
                          std::string message, const EventProxy& proxy);

// Carries out one capture, writing into `folder`, and posts its outcome:
// once the readback is finished the request is claimed (a withdrawn one,
// or a stop, posts `Cancelled` and writes nothing), then encoded, written
// and reported as `Written`, or `Failed` with the reason.
void run_capture_job(CaptureJob job, const std::atomic<bool>& stop, const ReadbackFinisher& finish,
                     const EventProxy& proxy, const std::filesystem::path& folder);

}  // namespace florn::renderer::window
