#pragma once
// Helpers the export roads share: the path rule every requested export
// destination passes (the control request and the inspector's action), and
// the hand-over of a PDF job to the export worker.

#include <expected>
#include <string>

#include "application/exports/export_error.hpp"
#include "application/exports/export_locator.hpp"
#include "editor/events/export_job.hpp"
#include "editor/workers/workers.hpp"

namespace florn::renderer::window {

// The locator of `path` below `root`, or the path rule's refusal.
[[nodiscard]] std::expected<application::exports::ExportLocator, application::exports::ExportError>
validated_export_target(application::documents::ProjectRootId root, std::string path);

// "export worker unavailable" without a worker; the queue's refusal text
// when it does not take the job (which is then released here).
[[nodiscard]] std::expected<void, std::string> submit_pdf_export(ExportWorker* worker, ExportJob::Pdf job);

}  // namespace florn::renderer::window
