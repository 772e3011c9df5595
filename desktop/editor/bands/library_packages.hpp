#pragma once
// `LibraryPackages`: the packages of the library files a document has
// attached, read for the Components tab's groups. A library file is read
// only through the document store, and only when its path lies inside an
// approved project root; what was read is kept until the package's
// document changes on disk.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/documents/document_store.hpp"
#include "domain/document/document.hpp"
#include "editor/panels/bands_host.hpp"

namespace florn::renderer::window {

class LibraryPackages {
 public:
  // The document's library files that could be read, in the document's
  // library order, each with the document its package holds. The built-in
  // icon set holds no components and is left out; so is a library file no
  // approved root holds or whose package cannot be read (logged once per
  // reason). Without a store nothing is read. The packages are looked at
  // only while `shown` (the Components tab is open), and then again only
  // when it opens again, the revision or the libraries moved, or the store
  // is another; otherwise the last answer stands.
  [[nodiscard]] const std::vector<AttachedLibrary>& libraries(const domain::Document& document,
                                                              std::uint64_t revision, bool shown,
                                                              const application::documents::DocumentStore* store);

 private:
  [[nodiscard]] std::vector<AttachedLibrary> read(const domain::Document& document,
                                                  const application::documents::DocumentStore* store);

  struct Looked {
    std::uint64_t revision = 0;
    std::vector<domain::LibraryRef> libraries;
    const application::documents::DocumentStore* store = nullptr;
    bool operator==(const Looked&) const = default;
  };
  std::optional<Looked> looked_;
  std::vector<AttachedLibrary> answer_;

  struct Read {
    application::documents::PackageLocator locator;
    std::chrono::system_clock::time_point modified;
    std::shared_ptr<const domain::Document> document;
  };
  // By display path; the refusal last logged for a path.
  std::map<std::string, Read> read_;
  std::map<std::string, std::string> refused_;
};

}  // namespace florn::renderer::window
