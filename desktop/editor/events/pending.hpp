#pragma once
// The window's records of work it is waiting for: each is set when its job
// is submitted and taken by the first result that matches it. A result
// that matches no record of its kind is stale.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/channel/channel.hpp"
#include "domain/document/document.hpp"
#include "editor/events/operation_context.hpp"
#include "editor/events/persistence_job.hpp"
#include "protocol/capture/capture_report.hpp"
#include "protocol/codec/file_request.hpp"
#include "protocol/control/control_claim.hpp"

namespace florn::renderer::window {

// The control request an asynchronous operation answers.
struct PendingRequest {
  base::Sender<protocol::ControlOutcome> reply;
  SharedClaim claim;
};

enum class PersistenceStage : std::uint8_t { Staging, Commit, OpenOrImport };

struct PendingPersistence {
  PersistenceStage stage = PersistenceStage::Staging;
  std::uint64_t operation = 0;
  OperationContext context;
  PackageLocator locator;
  PendingRequest request;
};

// A document that replaces the open one once its asset workspace exists.
struct WaitingDocument {
  struct Imported {
    domain::Document document;
    // Where the import stored the images it read.
    std::shared_ptr<const application::assets::AssetWorkspace> workspace;
    std::vector<application::zqv::ZqvWarning> warnings;
  };
  struct Created {
    domain::Document document;
  };
  struct Opened {
    domain::Document document;
    PackageLocator locator;
    std::shared_ptr<const application::assets::AssetSource> assets;
  };
  std::variant<Imported, Created, Opened> kind;
};

// The one workspace preparation in flight on the image worker.
struct PendingImageStore {
  // None for the window's own follow-ups.
  std::optional<PendingRequest> request;
  OperationContext context;
  std::uint64_t generation = 0;
  WaitingDocument waiting;
};

struct PendingCapture {
  std::uint64_t capture = 0;
  OperationContext context;
  PendingRequest request;
  // Recorded when the capture started; the answer carries it.
  protocol::CaptureReport report;
};

// Where the one export in flight stands. Preparing waits for its images;
// Submitted and Committing have a job with the export worker; the HTML road
// keeps the exporter's notes through its two phases.
enum class ExportPhase : std::uint8_t {
  Preparing,
  Submitted,
  Committing,
  PreparedWithDiagnostics,
  CommittingWithDiagnostics,
};

struct PendingExport {
  std::uint64_t operation = 0;
  // The project version at the start; the answer carries it.
  OperationContext context;
  PendingRequest request;
  ExportPhase phase = ExportPhase::Preparing;
  // Preparing only: what to render, the document as it was at the start,
  // the images it draws and those admitted since the start.
  std::optional<protocol::PngExport> png;
  std::optional<domain::Document> document;
  std::set<domain::AssetId> dependencies;
  std::set<domain::AssetId> ready;
  // The HTML exporter's notes on what it could not express.
  std::vector<std::string> diagnostics;
};

struct PendingRecovery {
  std::uint64_t token = 0;
  // The project the request saw, for adoptions.
  std::optional<OperationContext> context;
  PendingRequest request;
};

}  // namespace florn::renderer::window
