#pragma once
// The rules every export path passes before an export is addressed by it:
// relative, portable on every file system, and naming a .png, .jpeg, .webp
// or .pdf file in lower case.

#include <string>
#include <string_view>

#include "application/documents/project_root_id.hpp"
#include "application/exports/export_error.hpp"
#include "domain/scene/export_settings.hpp"
#include "base/error/error.hpp"

namespace florn::application::exports {

// Where an export goes: an approved root and a path below it that
// `validate_export_path` accepted.
struct ExportLocator {
  documents::ProjectRootId root;
  std::string path;

  // From the text after the path's last "." (the whole path without one):
  // "jpeg", "webp" and "pdf" name their formats, anything else is PNG.
  domain::ExportFormat format() const;

  bool operator==(const ExportLocator&) const = default;
};

// The first rule the path breaks, as an InvalidPath error; nothing changes.
[[nodiscard]] base::Result<void, ExportError> validate_export_path(std::string_view path);

}  // namespace florn::application::exports
