#pragma once
// The export worker's records: `ExportJob` (HTML, raster, PDF, or the
// commit of a staged artifact) and the one `ExportOutcome` that answers it.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/exports/export_locator.hpp"
#include "application/exports/png_export_store.hpp"
#include "application/pdf/pdf_resources.hpp"
#include "domain/document/document.hpp"
#include "editor/events/operation_context.hpp"
#include "renderer/core/readback/clean_export.hpp"

namespace florn::renderer::window {

// One effect raster rendered offscreen at twice the export scale for a PDF
// export; the PDF resources find it by `key` and place it at `placement`.
struct EffectReadback {
  application::pdf::PdfTarget key;
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  PendingReadback readback;
};

struct ExportJob {
  struct Html {
    domain::Document document;
    application::exports::ExportLocator locator;
    std::shared_ptr<const application::exports::PngExportStore> store;
    SharedClaim claim;
    std::uint64_t operation = 0;
    OperationContext context;
    // The frame the page shows.
    domain::NodeId frame;
    std::shared_ptr<const application::assets::AssetSource> assets;
  };
  struct Raster {
    application::exports::ExportLocator locator;
    PendingReadback readback;
    std::shared_ptr<const application::exports::PngExportStore> store;
    SharedClaim claim;
    std::uint64_t operation = 0;
    OperationContext context;
    bool overwrite = false;
  };
  struct Pdf {
    std::vector<EffectReadback> effects;
    application::exports::ExportLocator locator;
    domain::Document document;
    std::shared_ptr<const application::exports::PngExportStore> store;
    SharedClaim claim;
    std::uint64_t operation = 0;
    OperationContext context;
    application::pdf::PdfTarget target;
    std::shared_ptr<const application::assets::AssetSource> assets;
    bool overwrite = false;
  };
  struct Commit {
    std::unique_ptr<application::exports::PreparedPngExport> prepared;
    std::uint64_t operation = 0;
    OperationContext context;
  };
  using Kind = std::variant<Html, Raster, Pdf, Commit>;
  Kind kind;
};

struct ExportResult {
  struct HtmlPrepared {
    std::vector<std::string> warnings;
    std::unique_ptr<application::exports::PreparedPngExport> prepared;
  };
  struct Prepared {
    std::unique_ptr<application::exports::PreparedPngExport> prepared;
  };
  struct Committed {
    application::exports::ExportArtifact artifact;
  };
  // Reaches the user and the control client unchanged.
  struct Failed {
    std::string message;
  };
  // The request was withdrawn or the worker is stopping.
  struct Cancelled {};
  using Kind = std::variant<HtmlPrepared, Prepared, Committed, Failed, Cancelled>;
  Kind kind;
};

struct ExportOutcome {
  ExportResult result;
  std::uint64_t operation = 0;
  OperationContext context;
};

}  // namespace florn::renderer::window
