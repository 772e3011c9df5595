#pragma once
// `ExportLocator`: where an export goes, an approved root and a path below
// it. `exports::validate_export_path` is the rule a requested path passes
// before a locator is built from it; `ExportLocator::format` reads the file
// kind from the path's extension.

#include <string>
#include <string_view>

#include "application/documents/project_root_id.hpp"
#include "application/exports/export_error.hpp"
#include "base/error/error.hpp"
#include "domain/scene/export_settings.hpp"

namespace florn::application::exports {

struct ExportLocator {
  documents::ProjectRootId root;
  std::string path;  // "/"-separated, relative to the root

  // The text after the last "." (the whole path without one), compared
  // exactly: "jpeg", "webp" and "pdf" name their formats; anything else,
  // "jpg" and upper case included, is PNG.
  [[nodiscard]] domain::ExportFormat format() const;

  bool operator==(const ExportLocator&) const = default;
};

// Accepts a relative, portable path whose last component ends in a lower
// case ".png", ".jpeg", ".webp" or ".pdf" with a name before it; otherwise
// `InvalidPath` with the path as given and the first failing rule's reason.
[[nodiscard]] base::Result<void, ExportError> validate_export_path(std::string_view path);

}  // namespace florn::application::exports
