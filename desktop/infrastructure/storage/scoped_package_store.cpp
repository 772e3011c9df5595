/*
 * Opens, inspects and saves packages that lie below approved project roots. A locator pairs a root
 * id with a relative path; open_package checks the path as text, then walks it folder by folder
 * from the root's held handle. The document of a folder package is read under the save lock of the
 * folder around it, when that lock can be taken. roots_ is guarded by roots_lock_, which the
 * lookup methods take themselves, handing out copies. A document opened successfully leaves its
 * digest in observed_.
 */
#include "infrastructure/storage/scoped_package_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "base/json/internal/utf8.hpp"
#include "base/text/quoted.hpp"
#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/destination.hpp"
#include "infrastructure/storage/asset_store.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/package_save.hpp"

namespace florn::infrastructure::storage {
namespace {

using application::documents::DocumentStoreError;
using application::documents::PackageLocator;
using application::documents::ProjectRootId;
using Store = application::documents::DocumentStoreErrorCases;

// The root's last name when it is an ordinary UTF-8 name; else the path.
std::string store_display_name(const std::filesystem::path& path) {
  // For "/srv/site" this is "site"; for "/srv/site/" it is empty, so the whole path is shown
  // instead.
  const std::string last = path.filename().native();
  if (!last.empty() && last != "." && last != ".." && json::internal::is_valid_utf8(last)) return last;
  const std::string& whole = path.native();
  if (json::internal::is_valid_utf8(whole)) return whole;
  std::string text;
  // Works byte by byte: ASCII is kept and every other byte becomes U+FFFD, so one multi-byte
  // character turns into several marks.
  for (const char c : whole) text += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : "\xEF\xBF\xBD";
  return text;
}

// Splits at both kinds of slash and refuses empty, "." and ".." pieces, which also rules out
// leading, trailing and doubled slashes. The loop runs one step past the end so that the last
// piece is checked too. A colon in second place, as in "C:x", is refused as a drive prefix.
bool store_portable_components(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/' || text[i] == '\\') {
      const std::string_view piece = text.substr(start, i - start);
      if (piece.empty() || piece == "." || piece == "..") return false;
      start = i + 1;
    }
  }
  return !(text.size() >= 2 && text[1] == ':');
}

// Looks at the last dot and compares case exactly: "a.florn" passes, while ".florn", "a.florn.zip"
// and "a.FLORN" do not.
bool store_ends_in_florn(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "florn";
}

// A caller that opens a document learns nothing about places it may not
// see: a package that is not there, or a place no package can be reached
// at, reads the same as a root that was never approved.
DocumentStoreError unavailable_when_unreachable(DocumentStoreError error) {
  // Errors of other kinds, such as a failed read, pass through unchanged.
  if (error.is<Store::Missing>() || error.is<Store::Unusable>()) return Store::Unavailable{};
  return error;
}

}  // namespace

std::string ScopedPackageStoreErrorCases::Root::message() const {
  return "approved project root " + base::quoted_path(path.native()) + " could not be opened: " + error.message();
}

// Returns a copy, so the caller keeps no reference into the map once the lock is released.
std::optional<ContentDigest> ObservedDigests::find(const std::filesystem::path& path) const {
  std::shared_lock guard(lock_);
  const auto found = digests_.find(path);
  if (found == digests_.end()) return std::nullopt;
  return found->second;
}

// A later digest for the same path replaces the earlier one.
void ObservedDigests::set(const std::filesystem::path& path, ContentDigest digest) {
  std::unique_lock guard(lock_);
  digests_.insert_or_assign(path, digest);
}

// Checks the text without touching the disk and returns its names in order: "web/site.florn" gives
// "web" and "site.florn". On success the list is never empty and its last name is the package,
// which open_package relies on.
base::Result<std::vector<std::string>, DocumentStoreError> validate_package_path(
    std::string_view relative, const std::filesystem::path& display_path) {
  if (relative.empty()) return std::unexpected(Store::Unusable{display_path, "package path must not be empty"});
  if (!store_portable_components(relative)) {
    return std::unexpected(
        Store::Unusable{display_path, "package path must contain only portable normal relative components"});
  }
  std::vector<std::string> components;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = relative.find('/', start);
    // Cuts at "/" alone, so a backslash that passed the check above stays part of its name.
    components.emplace_back(relative.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (!store_ends_in_florn(components.back())) {
    return std::unexpected(Store::Unusable{display_path, "package path must end in .florn"});
  }
  return components;
}

base::Result<std::shared_ptr<const application::assets::AssetSource>, DocumentStoreError> package_asset_source(
    const DocumentPackage& package) {
  auto store = AssetStore::of_package(package);
  if (!store) {
    return std::unexpected(document_store_error_from_package_error(
        DocumentPackageErrorCases::Assets{store.error(), package.display_path()}));
  }
  return std::make_shared<const AssetStore>(std::move(*store));
}

// Keeps "not there" apart from every other failure, since inspect turns Missing into an empty
// result. The other failures share one fixed text, and the system's own message is left out.
DocumentStoreError package_open_error(const std::filesystem::path& display_path, const IoError& error) {
  if (error.kind == IoError::Kind::NotFound) return Store::Missing{display_path};
  return Store::Unusable{display_path, std::string(kUnavailablePathText)};
}

// Opens all roots or none: the first failure returns an error, and dropping the unfinished store
// closes the handles opened so far. Ids count up from 1 in the order of the list.
base::Result<std::shared_ptr<ScopedPackageStore>, ScopedPackageStoreError> ScopedPackageStore::open(
    const std::vector<std::filesystem::path>& roots) {
  auto store = std::make_shared<ScopedPackageStore>();
  std::uint64_t next = 1;
  for (const auto& path : roots) {
    if (path.empty() || !path.native().starts_with('/')) {
      return std::unexpected(ScopedPackageStoreErrorCases::Root{
          path, IoError{IoError::Kind::InvalidInput, "approved project roots must be absolute paths"}});
    }
    // The counter has 64 bits, so it can pass the 32-bit limit and be caught here instead of
    // wrapping to 0.
    if (next > UINT32_MAX) return std::unexpected(ScopedPackageStoreErrorCases::TooManyRoots{});
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(ScopedPackageStoreErrorCases::Root{path, IoError::from_errno(errno)});
    const auto id = *ProjectRootId::from_value(static_cast<std::uint32_t>(next++));
    // The open handle is kept with the entry, so packages are later reached through this very
    // folder even if its path comes to name another one.
    store->roots_.emplace(id, RootEntry{store_display_name(path), path, id, std::make_shared<OwnedFd>(fd)});
  }
  return store;
}


std::string ScopedPackageStore::debug_description() const {
  std::shared_lock guard(roots_lock_);
  return "ScopedPackageStore { roots: " + std::to_string(roots_.size()) + " }";
}

base::Result<std::unique_ptr<application::documents::PreparedSave>, DocumentStoreError>
ScopedPackageStore::prepare_save(const PackageLocator& locator, const domain::Document& document,
                                 std::shared_ptr<const application::assets::AssetSource> assets,
                                 application::documents::UnreadableAssets unreadable) const {
  if (!assets) {
    // Without a source the package's own assets serve, when it exists.
    if (auto existing = open_package(locator)) {
      // If the package or its assets cannot be opened, assets stays null and is passed on that
      // way.
      if (auto own = package_asset_source(*existing)) assets = std::move(*own);
    }
  }
  FLORN_TRY(auto prepared, prepare_package_save(*this, locator, document, std::move(assets), unreadable));
  return std::unique_ptr<application::documents::PreparedSave>(std::move(prepared));
}

base::Result<void, DocumentStoreError> ScopedPackageStore::save(
    const PackageLocator& locator, const domain::Document& document,
    std::shared_ptr<const application::assets::AssetSource> assets) const {
  // Leaves out the choice for unreadable assets, so the declared default applies.
  FLORN_TRY(auto prepared, prepare_save(locator, document, std::move(assets)));
  return std::move(*prepared).commit();
}

// An empty result means there is no document at that place: either the package is missing or it
// holds no document.json. Other failures are errors. For a folder package the save lock is held
// until the method returns, so the time, identity and assets are taken under it.
base::Result<std::optional<application::documents::InspectedPackage>, DocumentStoreError> ScopedPackageStore::inspect(
    const PackageLocator& locator) const {
  OwnedFd parent;
  auto package = open_package(locator, &parent);
  if (!package) {
    if (package.error().is<Store::Missing>()) return std::nullopt;
    return std::unexpected(package.error());
  }
  OwnedFd lock;
  if (!package->zip_name()) {
    if (auto taken = take_save_lock(parent.get())) {
      lock = std::move(*taken);
      // Needs the lock taken just above. Without it, a commit still running in another process
      // could be mistaken for an interrupted one.
      finish_interrupted_commits(parent.get());
      remove_abandoned_pending_files(package->folder());
    }
  }
  const std::filesystem::path document_path = package->display_path() / "document.json";
  struct stat status{};
  if (package->zip_name()) {
    auto container = package->open_container();
    if (!container || !(*container)->exists("document.json")) return std::nullopt;
    // For a zip the time comes from the container file, as document.json is not a file of its own
    // there.
    if (::fstatat(package->folder(), package->zip_name()->c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return std::unexpected(Store::Read{document_path, IoError::from_errno(errno).message()});
    }
  } else if (::fstatat(package->folder(), "document.json", &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(Store::Read{document_path, IoError::from_errno(errno).message()});
  }
  // The clock's own unit may be coarser than nanoseconds; the cast then drops the rest.
  const auto modified = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
  auto identity = package->document_identity();
  FLORN_TRY(auto assets, package_asset_source(*package));
  return application::documents::InspectedPackage{modified, identity, std::move(assets)};
}

// open_document does the checking and records the digest; the package is then opened again for its
// assets. Failures to reach the package are blurred in both steps, while errors from the assets
// are returned as they are.
base::Result<application::documents::OpenedDocument, DocumentStoreError> ScopedPackageStore::open(
    const PackageLocator& locator) const {
  auto document = open_document(locator);
  if (!document) return std::unexpected(unavailable_when_unreachable(std::move(document.error())));
  auto package = open_package(locator);
  if (!package) return std::unexpected(unavailable_when_unreachable(std::move(package.error())));
  FLORN_TRY(auto assets, package_asset_source(*package));
  return application::documents::OpenedDocument{std::move(*document), std::move(assets)};
}

base::Result<std::shared_ptr<const application::assets::AssetWorkspace>, application::assets::AssetWorkspaceError>
ScopedPackageStore::create_workspace() const {
  FLORN_TRY(auto workspace, TemporaryAssetWorkspace::create());
  return std::shared_ptr<const application::assets::AssetWorkspace>(std::move(workspace));
}

// A snapshot, so locate can loop over it while calling root_handle, which takes the lock itself.
std::vector<application::documents::ProjectRoot> ScopedPackageStore::roots() const {
  std::shared_lock guard(roots_lock_);
  std::vector<application::documents::ProjectRoot> out;
  for (const auto& [id, entry] : roots_) out.push_back({id, entry.display_name, entry.path});
  return out;
}

// The returned entry shares ownership of the folder handle, so approve_root may replace the stored
// entry without closing the folder under a caller still using it.
base::Result<ScopedPackageStore::RootEntry, DocumentStoreError> ScopedPackageStore::root(
    const PackageLocator& locator) const {
  std::shared_lock guard(roots_lock_);
  const auto found = roots_.find(locator.root);
  if (found == roots_.end()) {
    return std::unexpected(
        Store::Unusable{locator.relative, "project root " + locator.root.to_string() + " is not approved"});
  }
  return found->second;
}

// Folder and path are read under one lock and therefore belong to the same approval.
std::optional<std::pair<std::shared_ptr<OwnedFd>, std::filesystem::path>> ScopedPackageStore::root_handle(
    ProjectRootId id) const {
  std::shared_lock guard(roots_lock_);
  const auto found = roots_.find(id);
  if (found == roots_.end()) return std::nullopt;
  return std::pair(found->second.folder, found->second.path);
}

// Takes roots_lock_ itself, so it must not be called with that lock held. For an unknown root the
// relative path alone is returned.
std::filesystem::path ScopedPackageStore::display_path(const PackageLocator& locator) const {
  std::shared_lock guard(roots_lock_);
  const auto found = roots_.find(locator.root);
  if (found == roots_.end()) return locator.relative;
  return found->second.path / locator.relative;
}

base::Result<DocumentPackage, DocumentStoreError> ScopedPackageStore::open_package(
    const PackageLocator& locator, OwnedFd* parent) const {
  FLORN_TRY(auto entry, root(locator));
  const std::filesystem::path shown = display_path(locator);
  FLORN_TRY(auto components, validate_package_path(locator.relative, shown));
  // A duplicate, because the walk replaces current at each step and must not close the root's own
  // handle.
  auto current = duplicate_handle(entry.folder->get());
  if (!current) return std::unexpected(package_open_error(shown, current.error()));
  // Stops before the last name: for "a/b/site.florn" it opens "a", then "b", and leaves
  // "site.florn" to the code below.
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    auto next = open_folder_beneath(current->get(), components[i]);
    if (!next) return std::unexpected(package_open_error(shown, next.error()));
    *current = std::move(*next);
  }
  const std::string& name = components.back();
  struct stat status{};
  // With AT_SYMLINK_NOFOLLOW a link reports as a link, not as the file behind it, so it does not
  // take the zip branch.
  if (::fstatat(current->get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::unexpected(package_open_error(shown, IoError::from_errno(errno)));
  }
  // Only a starting value, as the result needs one; both branches below replace it or return.
  base::Result<DocumentPackage, DocumentPackageError> package = std::unexpected(
      DocumentPackageError(DocumentPackageErrorCases::Missing{shown}));
  if (S_ISREG(status.st_mode)) {
    package = DocumentPackage::open_zip(current->get(), name, shown);
  } else {
    auto folder = open_folder_beneath(current->get(), name);
    if (!folder) return std::unexpected(package_open_error(shown, folder.error()));
    package = DocumentPackage::open_directory_read_only(std::move(*folder), shown);
  }
  if (!package) return std::unexpected(document_store_error_from_package_error(package.error()));
  // Handed over on success only; after an error the caller's handle is as it was.
  if (parent != nullptr) *parent = std::move(*current);
  return std::move(*package);
}

base::Result<domain::Document, DocumentStoreError> ScopedPackageStore::open_document(
    const PackageLocator& locator) const {
  OwnedFd parent;
  FLORN_TRY(auto package, open_package(locator, &parent));
  // A folder package is read under its parent's save lock, after any copy
  // cut short there is finished, so no commit is seen half done; the
  // pending files of writes killed in it go then too. A folder
  // where the lock cannot be made (read-only) has no commits to wait for.
  OwnedFd lock;
  if (!package.zip_name()) {
    if (auto taken = take_save_lock(parent.get())) {
      lock = std::move(*taken);
      finish_interrupted_commits(parent.get());
      remove_abandoned_pending_files(package.folder());
    }
  }
  const auto as_store = [](const DocumentPackageError& e) { return document_store_error_from_package_error(e); };
  // Digests taken before and after loading must match, or the document could mix two states. This
  // matters most where no lock is held, as with a zip or a folder whose lock could not be taken.
  auto before = content_digest(package);
  if (!before) return std::unexpected(as_store(before.error()));
  auto document = package.load();
  if (!document) return std::unexpected(as_store(document.error()));
  auto after = content_digest(package);
  if (!after) return std::unexpected(as_store(after.error()));
  if (!digests_match(*before, *after)) {
    return std::unexpected(Store::Read{package.display_path(), "SaveConflict: document changed while opening; retry"});
  }
  // The files are read; commits into the parent need not wait for the rest.
  lock.reset();
  // What another writer stored within the budget can take more bytes as
  // this build writes it (numbers written shorter, an older schema
  // migrated); such a document is refused now rather than at every save.
  auto written = compact_package_bytes(*document);
  // Reached too when the document cannot be measured at all; the refusal then carries that error's
  // text instead of the limit's.
  if (!written || *written > kDocumentWriteLimit) {
    return std::unexpected(Store::Unsupported{package.display_path() / "document.json",
                                              written ? write_limit_refusal() : written.error().message()});
  }
  // Recorded last, so a document refused by one of the checks above leaves no digest behind.
  observed_->set(package.display_path(), *after);
  return std::move(*document);
}

}  // namespace florn::infrastructure::storage

namespace florn::infrastructure::storage {

base::Result<application::documents::ProjectRoot, std::string> ScopedPackageStore::approve_root(
    const std::filesystem::path& path) {
  // Opens the path in a temporary store first, which applies the same checks as at start and keeps
  // the disk access outside roots_lock_. The entry copied from it shares the handle, so the folder
  // stays open after that store is gone.
  auto single = open({path});
  if (!single) return std::unexpected(single.error().message());
  RootEntry entry = (*single)->roots_.begin()->second;
  std::unique_lock guard(roots_lock_);
  for (auto& [id, existing] : roots_) {
    // Approving a known path again keeps its id, so existing locators still work, but takes the
    // fresh handle in case another folder now stands at that path.
    if (existing.path.compare(path) == 0) {
      entry.id = id;
      existing = entry;
      return application::documents::ProjectRoot{id, entry.display_name, entry.path};
    }
  }
  // One above the highest id in use, so ids 1 and 2 are followed by 3. The sum is made in 64 bits
  // so the limit check sees it before it can wrap.
  const std::uint64_t next = roots_.empty() ? 1 : std::uint64_t(roots_.rbegin()->first.value()) + 1;
  if (next > UINT32_MAX) return std::unexpected(ScopedPackageStoreError(ScopedPackageStoreErrorCases::TooManyRoots{}).message());
  entry.id = *ProjectRootId::from_value(static_cast<std::uint32_t>(next));
  roots_.emplace(entry.id, entry);
  return application::documents::ProjectRoot{entry.id, entry.display_name, entry.path};
}

// Turns an absolute path into a locator by trying the roots in turn; the first that fits wins.
// Names are compared whole, so "/srv/web2/a.florn" is not inside "/srv/web", while
// "/srv/web/a/site.florn" gives "a/site.florn". The package itself is not looked up, and the
// root's own path gives an empty relative path, which validate_package_path later refuses.
base::Result<PackageLocator, DocumentStoreError> ScopedPackageStore::locate(const std::filesystem::path& path) const {
  for (const auto& root : roots()) {
    auto it = path.begin();
    bool inside = true;
    for (const auto& part : root.display_path) {
      if (part.empty()) continue;  // a trailing "/"
      if (it == path.end() || *it != part) {
        inside = false;
        break;
      }
      ++it;
    }
    if (!inside) continue;
    const auto handle = root_handle(root.id);
    if (!handle) continue;
    struct stat named{};
    struct stat held{};
    if (::stat(handle->second.c_str(), &named) != 0 || ::fstat(handle->first->get(), &held) != 0) continue;
    // Device and inode show whether the path still names the folder held open. If it was replaced,
    // the locator would lead into the old folder, so this root is passed over.
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) continue;
    std::string relative;
    bool normal = true;
    for (; it != path.end(); ++it) {
      const std::string part = it->native();
      if (part.empty()) continue;
      // Such a name rules out this root only; the loop goes on to the next.
      if (part == "." || part == ".." || !json::internal::is_valid_utf8(part)) {
        normal = false;
        break;
      }
      if (!relative.empty()) relative += '/';
      relative += part;
    }
    if (normal) return PackageLocator{root.id, relative};
  }
  // Carries no path or reason, so a place outside the roots reads the same as one whose root was
  // replaced.
  return std::unexpected(Store::Unavailable{});
}

}  // namespace florn::infrastructure::storage
