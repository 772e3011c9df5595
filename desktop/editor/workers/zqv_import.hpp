#pragma once
// The outside-tool import as the persistence and welcome workers run it:
// `run_zqv_import` reads a Tovrek document from an approved root, gives the
// importer a fresh asset workspace through `ZqvImportAssets` and names the
// result after the file. `ZqvImportAssets` is the importer's view of the
// editor: images below the source's folder, installed fonts, the built-in
// icons and text measurement.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/project_root_id.hpp"
#include "application/zqv/zqv_importer.hpp"
#include "editor/events/persistence_job.hpp"

namespace florn::text {
class FontSystem;
}

namespace florn::renderer::window {

// The asset provider of one import. Image urls are resolved against the
// source's folder and read from the same root; whatever the url names, only
// a regular file below the root is read (a folder, a device, a FIFO or a
// link is refused by the import source). Read bytes go into `workspace`;
// each image is read up to `limits.read` bytes, and all of them together
// may hold `limits.images`.
class ZqvImportAssets final : public application::zqv::ZqvAssets {
 public:
  ZqvImportAssets(std::shared_ptr<const application::assets::AssetImportSource> source,
                  application::documents::ProjectRootId root, std::vector<std::string> folder,
                  std::shared_ptr<const application::assets::AssetWorkspace> workspace,
                  ZqvImportLimits limits = {});
  ~ZqvImportAssets() override;
  ZqvImportAssets(const ZqvImportAssets&) = delete;
  ZqvImportAssets& operator=(const ZqvImportAssets&) = delete;

  [[nodiscard]] base::Result<std::vector<std::uint8_t>, std::string> image(std::string_view url) override;
  // The font system is made on the first call and kept for the import.
  [[nodiscard]] bool font_available(std::string_view family) override;
  [[nodiscard]] std::optional<domain::Path> lucide_icon(std::string_view name) override;
  [[nodiscard]] std::optional<domain::layout::Size> measure_text(const domain::Text& text, bool wrap,
                                                                 float width) override;

  [[nodiscard]] std::uint64_t imported_bytes() const { return imported_bytes_; }

 private:
  std::shared_ptr<const application::assets::AssetImportSource> source_;
  application::documents::ProjectRootId root_;
  std::vector<std::string> folder_;
  std::shared_ptr<const application::assets::AssetWorkspace> workspace_;
  ZqvImportLimits limits_;
  std::unique_ptr<florn::text::FontSystem> fonts_;
  std::uint64_t imported_bytes_ = 0;
};

// "imported images exceed the <n> MiB limit", n the budget in whole MiB.
[[nodiscard]] std::string zqv_image_budget_refusal(std::uint64_t budget);

// The path an image url names below the root, from the source's folder;
// the refusal text for an absolute url or one that climbs above the root.
[[nodiscard]] base::Result<std::string, std::string> resolve_zqv_image_url(const std::vector<std::string>& folder,
                                                                         std::string_view url);

}  // namespace florn::renderer::window
