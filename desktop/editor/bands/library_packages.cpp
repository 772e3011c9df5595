// The attached library files' packages, read through the document store
// from inside the approved roots for the Components tab.

#include "editor/bands/library_packages.hpp"

#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/welcome/approved_root_paths.hpp"

namespace florn::renderer::window {

// Answers from a two-level cache. The outer level compares the revision, the library list and the
// store pointer with those of the last look, and returns the stored answer when all three match.
// Otherwise each library file is resolved against the store's roots and inspected, and its package
// is opened only if its locator or modification time differs from the kept read. Hiding the tab
// clears the outer key but keeps the answer and the reads, so reopening inspects again without
// necessarily opening anything. The returned reference is to a member that the next look
// overwrites.
const std::vector<AttachedLibrary>& LibraryPackages::libraries(const domain::Document& document,
                                                              std::uint64_t revision, bool shown,
                                                              const application::documents::DocumentStore* store) {
  if (!shown) {
    looked_.reset();
    return answer_;
  }
  Looked now{revision, document.libraries(), store};
  if (looked_ == now) return answer_;
  answer_ = read(document, store);
  looked_ = std::move(now);
  return answer_;
}

std::vector<AttachedLibrary> LibraryPackages::read(const domain::Document& document,
                                                   const application::documents::DocumentStore* store) {
  std::vector<AttachedLibrary> out;
  std::map<std::string, Read> kept;
  if (store == nullptr) {
    // Dropping the reads means a store supplied later opens every package anew.
    read_.clear();
    return out;
  }
  const std::vector<application::documents::ProjectRoot> roots = store->roots();
  // Only the last reason is held per path, so a path alternating between two reasons logs at each
  // change.
  const auto refuse = [&](const std::string& path, std::string reason) {
    if (const auto found = refused_.find(path); found != refused_.end() && found->second == reason) return;
    spdlog::warn("library package not read path={} reason={}", path, reason);
    refused_[path] = std::move(reason);
  };
  for (const domain::LibraryRef& library : document.libraries()) {
    const auto* file = std::get_if<domain::LibrarySource::File>(&library.source.kind);
    if (file == nullptr) continue;
    const std::optional<application::documents::PackageLocator> locator = approved_root_relative(roots, file->path);
    if (!locator) {
      refuse(file->path, "the path lies in no approved project root");
      continue;
    }
    // Two layers can fail here: the outer one carries a store error, the inner one is empty when
    // no package exists.
    auto inspected = store->inspect(*locator);
    if (!inspected || !*inspected) {
      refuse(file->path, inspected ? std::string("no package is there") : inspected.error().message());
      continue;
    }
    const auto known = read_.find(file->path);
    if (known != read_.end() && known->second.locator == *locator && known->second.modified == (*inspected)->modified) {
      out.push_back({library.name, known->second.document});
      kept.insert_or_assign(file->path, known->second);
      continue;
    }
    auto opened = store->open(*locator);
    if (!opened) {
      refuse(file->path, opened.error().message());
      continue;
    }
    auto shared = std::make_shared<const domain::Document>(std::move(opened->document));
    out.push_back({library.name, shared});
    kept.insert_or_assign(file->path, Read{*locator, (*inspected)->modified, std::move(shared)});
    // Forgetting the refusal lets the same reason be logged again if the file fails later.
    refused_.erase(file->path);
  }
  // Paths refused or detached in this pass are not in the new map, so they are opened afresh when
  // they return.
  read_ = std::move(kept);
  return out;
}

}  // namespace florn::renderer::window
