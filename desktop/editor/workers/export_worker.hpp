#pragma once
// The export worker's side of an export ("florn-export"): each job is run
// by `run_export_job` and answered with one `ExportOutcome` posted to the
// window. Raster and PDF jobs finish their readbacks here, every job but a
// commit stages through the export store, a commit publishes. Staged
// artifacts nobody will commit go to `spawn_export_abort`, so no file work
// ever runs on the main thread.

#include <atomic>
#include <expected>
#include <functional>
#include <memory>

#include "application/exports/png_export_store.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/events/export_job.hpp"
#include "renderer/core/readback/clean_export.hpp"

namespace florn::renderer::window {

// Waits for one readback; the worker's waits with `readback_deadline`.
using ReadbackFinisher = std::function<std::expected<ReadbackImage, ReadbackError>(PendingReadback)>;

// The finisher of the workers: `PendingReadback::finish` with the deadline.
[[nodiscard]] ReadbackFinisher finish_within(std::chrono::nanoseconds deadline);

// Carries out one job and answers it. `stop` is only read, at the start of a
// job, before each PDF effect readback, before staging a PDF and after
// staging; a commit runs whatever the claim or the flag say.
[[nodiscard]] ExportOutcome run_export_job(ExportJob job, const std::atomic<bool>& stop,
                                           const ReadbackFinisher& finish);

// Posts the outcome as an export event; when the loop has ended it is
// dropped here, and a staged artifact in it aborts with its drop.
void post_export_outcome(const EventProxy& proxy, ExportOutcome outcome);

// Aborts the staged artifact on a detached "florn-export-abort" thread.
// When no thread can be started the error is logged and the artifact is
// leaked on purpose: neither aborted nor dropped, so the caller (the main
// thread) does no file work and the staging stays on disk.
void spawn_export_abort(std::unique_ptr<application::exports::PreparedPngExport> prepared);

// For a job that could not be submitted: a commit's staged artifact goes to
// `spawn_export_abort`; any other job is dropped.
void discard_export_job(ExportJob job);

}  // namespace florn::renderer::window
