#pragma once
// The window's records of work it is waiting for: each is set when its job
// is submitted and taken by the first result that matches it. A result
// that matches no record of its kind is stale.

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "base/channel/channel.hpp"
#include "protocol/capture/capture_report.hpp"
#include "protocol/control/control_claim.hpp"
#include "renderer/window/operation_context.hpp"
#include "renderer/window/persistence_job.hpp"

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

struct PendingExport {
  std::uint64_t operation = 0;
  OperationContext context;
  PendingRequest request;
};

struct PendingRecovery {
  std::uint64_t token = 0;
  // The project the request saw, for adoptions.
  std::optional<OperationContext> context;
  PendingRequest request;
};

}  // namespace florn::renderer::window
