#pragma once
// Staged exports inside approved roots: `PreparedScopedPng` (one file, a
// raster image or a PDF, staged as ".florn-export-stage-<pid>-<hex>" beside
// its destination) and `PreparedHtmlExport` (an HTML folder staged as
// ".florn-html-<uuid>"). A commit publishes the staged file or folder under
// the destination's name, never replacing anything unless asked to;
// aborting or dropping removes the staging and the folders made for it.

#include <memory>
#include <string>

#include "application/exports/png_export_store.hpp"
#include "infrastructure/storage/created_parents.hpp"
#include "infrastructure/storage/owned_fd.hpp"
#include "infrastructure/storage/prepared_html.hpp"

namespace florn::infrastructure::storage {

class PreparedScopedPng final : public application::exports::PreparedPngExport {
 public:
  PreparedScopedPng(application::exports::ExportArtifact artifact, bool overwrite, std::shared_ptr<OwnedFd> folder,
                    std::string name, std::string staging, CreatedParents parents)
      : artifact_(std::move(artifact)),
        overwrite_(overwrite),
        folder_(std::move(folder)),
        name_(std::move(name)),
        staging_(std::move(staging)),
        parents_(std::move(parents)) {}
  ~PreparedScopedPng() override;

  std::string debug_description() const override;
  const application::exports::ExportArtifact& artifact() const override { return artifact_; }
  [[nodiscard]] base::Result<application::exports::ExportArtifact, application::exports::ExportError> commit() &&
      override;
  void abort() && override;

  const std::string& staging_name() const { return staging_; }

 private:
  void finish(bool committed);

  application::exports::ExportArtifact artifact_;
  bool overwrite_ = false;
  bool staging_live_ = true;
  std::shared_ptr<OwnedFd> folder_;
  std::string name_;
  std::string staging_;
  CreatedParents parents_;
};

class PreparedHtmlExport final : public application::exports::PreparedPngExport {
 public:
  PreparedHtmlExport(application::exports::ExportArtifact artifact, PreparedHtml staged)
      : artifact_(std::move(artifact)), staged_(std::move(staged)) {}

  std::string debug_description() const override;
  const application::exports::ExportArtifact& artifact() const override { return artifact_; }
  [[nodiscard]] base::Result<application::exports::ExportArtifact, application::exports::ExportError> commit() &&
      override;
  void abort() && override;

 private:
  application::exports::ExportArtifact artifact_;
  std::optional<PreparedHtml> staged_;
};

}  // namespace florn::infrastructure::storage
