#pragma once
// The export ports: `PngExportStore` stages export artifacts (raster
// images, single-page PDF files, static HTML folders) inside approved
// roots; `PreparedPngExport` is one staged export, finished by exactly one
// commit or abort. Nothing half-written is ever visible under the
// destination's name.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "application/exports/export_error.hpp"
#include "application/exports/export_locator.hpp"
#include "application/raster/decoded_image.hpp"
#include "base/error/error.hpp"
#include "domain/scene/asset_id.hpp"

namespace florn::application::exports {

// What an export publishes. Raster: the image's size; PDF and HTML: the
// page size rounded up. `bytes`: the file's length, or the sum of an HTML
// export's file lengths.
struct ExportArtifact {
  ExportLocator locator;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t bytes = 0;
  domain::AssetId content_hash;
  bool operator==(const ExportArtifact&) const = default;
};

struct PageSize {
  float width = 0;
  float height = 0;
  bool operator==(const PageSize&) const = default;
};

// A PDF file as the PDF exporter wrote it, one size per page in points.
struct PdfFile {
  std::vector<std::uint8_t> bytes;
  std::vector<PageSize> pages;
};

// An HTML export: file names relative to the export folder ("index.html",
// "styles.css", "assets/...") with their bytes, in name byte order, and
// the page size.
struct HtmlFiles {
  std::map<std::string, std::vector<std::uint8_t>> files;
  PageSize page;
};

// A staged export. Owned by one caller; `commit` or `abort` finishes it,
// and an implementation whose object is destroyed unfinished aborts it.
class PreparedPngExport {
 public:
  PreparedPngExport(const PreparedPngExport&) = delete;
  PreparedPngExport& operator=(const PreparedPngExport&) = delete;
  virtual ~PreparedPngExport() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // What `commit` will publish.
  [[nodiscard]] virtual const ExportArtifact& artifact() const = 0;
  // Publishes the staged file or folder under its destination's name.
  [[nodiscard]] virtual base::Result<ExportArtifact, ExportError> commit() && = 0;
  // Removes what was staged; never refuses.
  virtual void abort() && = 0;

 protected:
  PreparedPngExport() = default;
};

class PngExportStore {
 public:
  virtual ~PngExportStore() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // `locator` names the folder to create; HTML exports never replace.
  [[nodiscard]] virtual base::Result<std::unique_ptr<PreparedPngExport>, ExportError> prepare_html(
      const ExportLocator& locator, const HtmlFiles& html) const = 0;
  // Refused with `Encode` unless the locator names a PDF file and the
  // bytes are a PDF of exactly one page.
  [[nodiscard]] virtual base::Result<std::unique_ptr<PreparedPngExport>, ExportError> prepare_pdf(
      const ExportLocator& locator, const PdfFile& pdf, bool overwrite) const = 0;
  // Encoded in the format the locator's extension names.
  [[nodiscard]] virtual base::Result<std::unique_ptr<PreparedPngExport>, ExportError> prepare_raster(
      const ExportLocator& locator, const images::DecodedImage& image, bool overwrite) const = 0;
  // Refused with `Encode` ("PNG export requires a .png destination") unless
  // the locator names a PNG file; then as `prepare_raster`.
  [[nodiscard]] virtual base::Result<std::unique_ptr<PreparedPngExport>, ExportError> prepare_png(
      const ExportLocator& locator, const images::DecodedImage& image, bool overwrite) const = 0;
  // `prepare_png` and `commit` in one call.
  [[nodiscard]] virtual base::Result<ExportArtifact, ExportError> export_png(const ExportLocator& locator,
                                                                            const images::DecodedImage& image,
                                                                            bool overwrite) const = 0;
};

}  // namespace florn::application::exports
