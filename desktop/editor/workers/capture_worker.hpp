#pragma once
// The capture worker's side of a screenshot ("florn-capture"): the readback
// is finished, encoded as BMP and written to the temporary folder
// (capture_file.hpp); the worker claims the control request itself, posts
// the file's path and removes the file again unless the window answers the
// request within `capture_answer_wait`.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "editor/events/user_event.hpp"
#include "editor/workers/capture_job.hpp"
#include "editor/workers/export_worker.hpp"

namespace florn::renderer::window {

// How long a written capture waits for the window's answer.
inline constexpr std::chrono::milliseconds capture_answer_wait{2000};

// Posts the outcome as a capture event; dropped when the loop has ended.
void post_capture_outcome(const EventProxy& proxy, CaptureOutcome outcome);

// Claims the request (posted to claimed) and posts `Failed` with `message`;
// when the claim cannot be taken posts `Cancelled` instead.
void post_capture_failure(std::uint64_t capture, const OperationContext& context, SharedClaim claim,
                          std::string message, const EventProxy& proxy);

// Carries out one capture, writing into `folder`, and posts its outcome;
// after `Written` it waits for the answer (polling every millisecond until
// `answer_wait` has passed, the claim leaves claimed or `stop` is set) and
// removes the file unless the request was answered.
void run_capture_job(CaptureJob job, const std::atomic<bool>& stop, const ReadbackFinisher& finish,
                     const EventProxy& proxy, const std::filesystem::path& folder,
                     std::chrono::milliseconds answer_wait = capture_answer_wait);

}  // namespace florn::renderer::window
