#pragma once
// `WelcomeAccess`: what the welcome window may do before a project is open:
// list the remembered packages, approve a folder as a project root, open a
// package and create a new project.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "application/documents/document_store.hpp"
#include "base/error/error.hpp"

namespace florn::application::welcome {

struct RecentProject {
  std::filesystem::path path;
  // It lies in an approved root and a document is found there.
  bool available = false;
  bool operator==(const RecentProject&) const = default;
};

struct OpenedProject {
  documents::OpenedDocument opened;
  documents::PackageLocator locator;
};

class WelcomeAccess {
 public:
  virtual ~WelcomeAccess() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // Most recent first.
  [[nodiscard]] virtual base::Result<std::vector<RecentProject>, std::string> recents() const = 0;
  // The approved root at that path, or the folder approved as a new root.
  [[nodiscard]] virtual base::Result<documents::ProjectRoot, std::string> grant(
      const std::filesystem::path& folder) const = 0;
  // Opens the package and puts it first in the recent projects.
  [[nodiscard]] virtual base::Result<OpenedProject, documents::DocumentStoreError> open(
      const std::filesystem::path& package) const = 0;
  // A new package "<name>.florn" in `folder`, with a first scene "Scene 1",
  // saved and then opened as by `open`.
  [[nodiscard]] virtual base::Result<OpenedProject, std::string> create(const std::filesystem::path& folder,
                                                                        std::string_view name) const = 0;
};

}  // namespace florn::application::welcome
