#pragma once
// What both document package fuzz targets check once their input stands in
// the approved root as "p.florn": opening and inspecting it never crash,
// hang or leak, and every refusal has a text. A package that opens saves
// back in its own form and reopens as an equal document, unless the
// package is damaged where opening does not look (an asset its document
// refers to, an entry that does not read); such a save is refused and
// leaves the package as it was.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/fuzz/fuzz_scratch.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"

namespace florn::infrastructure::storage::fuzz {

inline void require(bool condition) {
  if (!condition) std::abort();
}

// The approved root, made on first use.
inline const std::filesystem::path& package_root() {
  static const std::filesystem::path root = [] {
    auto path = base::fuzz::fuzz_scratch_folder() / "root";
    std::filesystem::create_directories(path);
    return path;
  }();
  return root;
}

// Whether the package holds damage that only a save meets.
inline bool damaged_beyond_opening(const ScopedPackageStore& store, const application::documents::PackageLocator& at,
                                   const application::documents::OpenedDocument& opened) {
  for (const auto& id : opened.document.referenced_assets()) {
    auto bytes = opened.assets->load(id);
    if (!bytes || domain::AssetId::from_content(*bytes) != id) return true;
  }
  auto package = store.open_package(at);
  if (!package) return true;
  auto container = package->open_container();
  if (!container) return true;
  for (const auto& name : (*container)->list("")) {
    if (!(*container)->read(name)) return true;
  }
  return false;
}

// `unchanged` tells whether the package still holds what the input made.
inline void check_package(const std::function<bool()>& unchanged) {
  static const std::shared_ptr<ScopedPackageStore> store = [] {
    auto opened = ScopedPackageStore::open({package_root()});
    require(opened.has_value());
    return *opened;
  }();
  const application::documents::PackageLocator at{*application::documents::ProjectRootId::from_value(1), "p.florn"};
  auto inspected = store->inspect(at);
  if (!inspected) require(!inspected.error().message().empty());
  auto opened = store->open(at);
  if (!opened) {
    require(!opened.error().message().empty());
    return;
  }
  if (auto saved = store->save(at, opened->document, opened->assets); !saved) {
    if (damaged_beyond_opening(*store, at, *opened) && unchanged()) return;
    std::fprintf(stderr, "an opened package did not save back: %s\n", saved.error().message().c_str());
    std::abort();
  }
  auto again = store->open(at);
  require(again.has_value() && again->document == opened->document);
}

}  // namespace florn::infrastructure::storage::fuzz
