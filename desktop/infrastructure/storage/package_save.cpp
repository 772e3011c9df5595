/*
 * Saves a document into a package, which is a folder or a zip file, directly or in two steps. In
 * two steps, prepare_package_save writes the whole package into a staging folder beside the
 * target; commit then takes the parent's save lock, deals with what earlier saves left, checks
 * that the target is unchanged and copies the staged entries in. A held lock file in the staging
 * folder tells other saves that its writer is alive. While a folder target is being copied, a mark
 * in the staging folder lets a later save complete a copy that was cut short.
 */
#include "infrastructure/storage/package_save.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/text/format.hpp"
#include "infrastructure/storage/asset_store.hpp"
#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/destination.hpp"
#include "infrastructure/storage/zip_container.hpp"

namespace florn::infrastructure::storage {
namespace {

using application::documents::DocumentStoreError;
using Store = application::documents::DocumentStoreErrorCases;
using Cases = DocumentPackageErrorCases;

// finish_interrupted_commits and remove_abandoned_saves find staging folders by this prefix, so
// folders made under another one would be neither finished nor removed.
constexpr std::string_view kStagingPrefix = ".florn-save-stage-";

// The mark a folder commit leaves in its staging folder while it copies:
// it names the target package. A commit that dies while marked is finished
// by the next holder of the parent's save lock.
constexpr std::string_view kCommittingMark = ".florn-committing";

// The writer's lock file in its staging folder, held with an exclusive lock
// for as long as the save lives. It is made and locked under the claim name
// and only then renamed, so whoever finds it under the lock name unheld
// knows its writer is gone.
constexpr std::string_view kStageLockName = ".florn-stage-lock";
constexpr std::string_view kStageLockClaim = ".florn-stage-lock.claim";

// Files of the save itself, never part of the package.
bool is_save_bookkeeping(std::string_view entry) { return entry == kCommittingMark || entry == kStageLockName; }

// Copies every staged entry into the package folder `target` (created with
// mode 0700 when missing), "document.json" last.
base::Result<void, IoError> save_copy_into_folder(int staging, int target) {
  FLORN_TRY(auto source, DirectoryContainer::open(staging));
  FLORN_TRY(auto directory, DirectoryContainer::open(target));
  // The target container holds the writes back until its commit, so a staged entry that cannot be
  // read ends the copy with the target untouched.
  for (const auto& entry : source.list("")) {
    if (is_save_bookkeeping(entry)) continue;
    FLORN_TRY(auto bytes, source.read_bounded(entry, kPackageEntryReadLimit));
    FLORN_TRY_VOID(directory.write(entry, bytes));
  }
  return std::move(directory).commit();
}

base::Result<void, IoError> lock_exclusively(int fd, int flags = 0) {
  // A signal can interrupt the wait, so EINTR tries again. With LOCK_NB, a lock held elsewhere
  // comes back at once as an error, which take_unheld reads as a writer still alive.
  while (::flock(fd, LOCK_EX | flags) != 0) {
    if (errno != EINTR) return std::unexpected(IoError::from_errno(errno));
  }
  return {};
}

// Claims the fresh staging folder `stage` for this writer: its lock file,
// locked before it gets its name.
base::Result<OwnedFd, IoError> claim_stage(int stage) {
  // O_EXCL turns a claim file that already exists into an error, so two writers cannot share one
  // staging folder.
  FLORN_TRY(auto lock, open_beneath(stage, kStageLockClaim, O_RDWR | O_CREAT | O_EXCL, 0600));
  FLORN_TRY_VOID(lock_exclusively(lock.get(), LOCK_NB));
  if (::renameat(stage, std::string(kStageLockClaim).c_str(), stage, std::string(kStageLockName).c_str()) != 0) {
    return std::unexpected(IoError::from_errno(errno));
  }
  // The lock belongs to the open file and not to its name, so it survives the rename and ends when
  // this handle is closed.
  return lock;
}

// The regular file `name` in `folder`, locked, when nobody else holds its
// lock; the lock lasts as long as the handle.
std::optional<OwnedFd> take_unheld(int folder, std::string_view name) {
  // O_NONBLOCK keeps the open from waiting on a special file of that name; the type check below
  // then turns such a file away.
  auto file = open_beneath(folder, name, O_RDWR | O_NONBLOCK);
  if (!file) return std::nullopt;
  struct stat status{};
  if (::fstat(file->get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  // Locks from separate opens conflict even inside one process, so another save running in this
  // process counts as held too.
  if (!lock_exclusively(file->get(), LOCK_NB)) return std::nullopt;
  return std::move(*file);
}

// Removes the staging folder `name` so that a process killed part-way
// leaves a folder the next sweep still knows: the committing mark goes
// first, so a partial copy is never finished again, and the lock file
// last, so what is left still names a writer that is gone.
void remove_staging_folder(int parent, const std::string& name) {
  if (auto stage = open_folder_beneath(parent, name)) {
    ::unlinkat(stage->get(), std::string(kCommittingMark).c_str(), 0);
    // A listing that fails counts as empty, which leaves the whole removal to the last call.
    for (const auto& entry : list_folder(stage->get()).value_or(std::vector<std::string>{})) {
      if (entry != kStageLockName) remove_tree_at(stage->get(), entry);
    }
  }
  // Takes the lock file and the folder itself, or the whole tree when the folder could not be
  // opened above.
  remove_tree_at(parent, name);
}

// Removes the staging folder `name` when its writer is gone and no commit
// marked it. A folder without a lock file is kept: an older build's writer
// holds no lock, and a new writer may not have claimed its folder yet.
void remove_stage_if_abandoned(int parent, const std::string& name) {
  auto stage = open_folder_beneath(parent, name);
  if (!stage) return;
  // The handle stays locked until the function returns, so two sweeps cannot both take this folder
  // for abandoned.
  const auto writer_gone = take_unheld(stage->get(), kStageLockName);
  if (!writer_gone) return;
  struct stat status{};
  // ENOENT alone proves that there is no mark; after any other failure the folder counts as marked
  // and is kept. A marked folder may hold the one complete copy of a package whose target is half
  // written, and it can still be here when finish_interrupted_commits failed on it.
  const bool marked =
      ::fstatat(stage->get(), std::string(kCommittingMark).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ||
      errno != ENOENT;
  if (!marked) remove_staging_folder(parent, name);
}

// The bytes of the referenced asset `id`, checked against it; the text a
// save refused for them gives when they cannot be had.
base::Result<application::assets::Bytes, std::string> referenced_asset_bytes(
    const application::assets::AssetSource* assets, const domain::AssetId& id) {
  const auto no_source = [&] { return fmt::format("no source is available for referenced asset `{}`", id); };
  if (assets == nullptr) return std::unexpected(no_source());
  auto bytes = assets->load(id);
  if (!bytes) {
    // A missing asset reads the same as having no source at all. A Mismatch passes both tests and
    // gets the text below, the same as bytes whose content gives another id; other errors keep
    // their own message.
    if (bytes.error().is<application::assets::AssetErrorCases::Missing>()) return std::unexpected(no_source());
    if (!bytes.error().is<application::assets::AssetErrorCases::Mismatch>()) {
      return std::unexpected(bytes.error().message());
    }
  }
  // The test for a value comes first because a Mismatch arrives here without bytes to look at.
  if (!bytes || domain::AssetId::from_content(*bytes) != id) {
    return std::unexpected(fmt::format("source bytes do not match referenced asset `{}`", id));
  }
  return std::move(*bytes);
}

// `remove_abandoned_pending_files` in `folder`, `depth` folders below the
// package; deeper than any package entry it does not look.
void remove_pending_below(int folder, int depth) {
  // The package is depth 0, so a pending file 16 folders down is still removed, while folders
  // inside that one are not entered. This bounds the recursion.
  constexpr int kDeepest = 16;
  for (const auto& name : list_folder(folder).value_or(std::vector<std::string>{})) {
    struct stat status{};
    // Without following links, a link is neither a regular file nor a folder here. It is left
    // alone, and the sweep cannot wander out of the package.
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(status.st_mode) && is_pending_name(name)) {
      ::unlinkat(folder, name.c_str(), 0);
    } else if (S_ISDIR(status.st_mode) && depth < kDeepest) {
      // A folder is entered even when its own name has the pending form; it is not removed itself.
      if (auto child = open_folder_beneath(folder, name)) remove_pending_below(child->get(), depth + 1);
    }
  }
}

}  // namespace

// Works as far as it can: a name that cannot be listed, opened or unlinked is passed over, and the
// caller is told nothing.
void remove_abandoned_pending_files(int package) { remove_pending_below(package, 0); }

// The caller must hold the parent's save lock. A running commit holds it for as long as its mark
// exists, so under the lock a mark means that its writer is no longer copying; without it, two
// copies into one target could overlap.
void finish_interrupted_commits(int parent) {
  for (const auto& stage : list_folder(parent).value_or(std::vector<std::string>{})) {
    if (!stage.starts_with(kStagingPrefix)) continue;
    auto folder = open_folder_beneath(parent, stage);
    if (!folder) continue;
    auto target_name = read_file_bounded(folder->get(), kCommittingMark, 4096);
    // Staging folders that were prepared but not being committed have no mark and drop out here.
    // The name must be a single component, so that a damaged mark cannot send the copy outside the
    // parent.
    if (!target_name || !is_one_normal_component(*target_name)) continue;
    // The target is usually there already, hence EEXIST is fine; if it has gone since, it is made
    // anew.
    if (::mkdirat(parent, target_name->c_str(), 0700) != 0 && errno != EEXIST) continue;
    auto target = open_folder_beneath(parent, *target_name);
    // The whole copy is repeated from the staged entries, whatever had arrived before. If it
    // fails, the mark and the staging stay, and a later call can try again.
    if (!target || !save_copy_into_folder(folder->get(), target->get())) continue;
    remove_abandoned_pending_files(target->get());
    remove_staging_folder(parent, stage);
  }
}

void remove_abandoned_saves(int parent) {
  for (const auto& name : list_folder(parent).value_or(std::vector<std::string>{})) {
    if (name.starts_with(kStagingPrefix)) {
      remove_stage_if_abandoned(parent, name);
      continue;
    }
    if (!name.starts_with(kZipPendingPrefix) || !name.ends_with(kZipPendingSuffix)) continue;
    // The handle lives through the unlink, so the file is removed while its lock is held here.
    if (const auto writer_gone = take_unheld(parent, name)) ::unlinkat(parent, name.c_str(), 0);
  }
}

// Everything is built in memory first, so both callers learn that a document cannot be stored
// before they write anything.
base::Result<std::vector<PackageFile>, DocumentPackageError> files_for_save(const domain::Document& document,
                                                                           const std::filesystem::path& path) {
  FLORN_TRY_VOID(check_storable(document, path));
  auto files = package_files_of(document);
  if (!files) return std::unexpected(Cases::Malformed{json::Error::custom(files.error().message()), path});
  std::uint64_t total = 0;
  for (const auto& file : *files) total += file.bytes.size();
  // The limit applies to the sum of the files, not to each one, and a total exactly at the limit
  // passes.
  if (total > kDocumentWriteLimit) {
    return std::unexpected(Cases::Write{IoError{IoError::Kind::FileTooLarge, write_limit_refusal()}, path});
  }
  return std::move(*files);
}

// Writes straight into the package without the staging folder, save lock and conflict check of a
// prepared save, so keeping other savers away is up to the caller.
base::Result<void, DocumentPackageError> save_document(const DocumentPackage& package,
                                                       const domain::Document& document) {
  const std::filesystem::path path = package.display_path() / "document.json";
  FLORN_TRY(auto files, files_for_save(document, path));
  // Generic because the two container types differ, and by value because commit consumes the
  // container. A failed write returns before commit.
  const auto write_into = [&](auto container) -> base::Result<void, IoError> {
    for (const auto& file : files) FLORN_TRY_VOID(container.write(file.name, file.bytes));
    return std::move(container).commit();
  };
  base::Result<void, IoError> written;
  if (package.zip_name()) {
    auto zip = ZipContainer::open(package.folder(), *package.zip_name(), true);
    written = zip ? write_into(std::move(*zip)) : base::Result<void, IoError>(std::unexpected(zip.error()));
  } else {
    auto directory = DirectoryContainer::open(package.folder());
    written = directory ? write_into(std::move(*directory))
                        : base::Result<void, IoError>(std::unexpected(directory.error()));
  }
  if (!written) return std::unexpected(Cases::Write{written.error(), path});
  return {};
}

base::Result<StagingFolder, IoError> reserve_save_staging(int parent) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto hex = random_hex(16);
    if (!hex) return std::unexpected(IoError{IoError::Kind::Other, "could not mint staging name: " + hex.error()});
    std::string name = std::string(kStagingPrefix) + std::to_string(::getpid()) + "-" + *hex;
    // Making the folder is what reserves the name: EEXIST means that it is taken and a new one is
    // minted, at most 16 times, while any other error ends the attempt.
    if (::mkdirat(parent, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(IoError::from_errno(errno));
    }
    auto folder = open_folder_beneath(parent, name);
    // From here a failure has to remove the folder itself, because sweeps keep a staging folder
    // that has no lock file.
    if (!folder) {
      remove_tree_at(parent, name);
      return std::unexpected(folder.error());
    }
    auto lock = claim_stage(folder->get());
    if (!lock) {
      remove_tree_at(parent, name);
      return std::unexpected(lock.error());
    }
    // The lock travels with the folder: once it is released, the next sweep may take the folder
    // for abandoned and delete it.
    return StagingFolder{std::move(name), std::move(*folder), std::move(*lock)};
  }
  return std::unexpected(
      IoError{IoError::Kind::AlreadyExists, "could not reserve an exclusive prepared-save staging directory"});
}

// Waits without a time limit until the current holder is done, and holds the lock until the
// returned handle is closed. The lock file is left in place, since deleting it could let two
// savers lock different files under the same name.
base::Result<OwnedFd, IoError> take_save_lock(int parent) {
  FLORN_TRY(auto lock, open_beneath(parent, kSaveLockName, O_RDWR | O_CREAT, 0666));
  FLORN_TRY_VOID(lock_exclusively(lock.get()));
  return lock;
}

PreparedPackageSave::PreparedPackageSave(std::shared_ptr<OwnedFd> parent, std::string package_name,
                                         std::string staging_name, OwnedFd staging_lock,
                                         std::filesystem::path display_path, CreatedParents created_parents,
                                         ContentDigest expected, std::shared_ptr<ObservedDigests> observed,
                                         std::vector<domain::AssetId> assets,
                                         std::vector<application::documents::LeftOutAsset> left_out)
    : parent_(std::move(parent)),
      package_name_(std::move(package_name)),
      staging_name_(std::move(staging_name)),
      staging_lock_(std::move(staging_lock)),
      display_path_(std::move(display_path)),
      created_parents_(std::move(created_parents)),
      expected_(expected),
      observed_(std::move(observed)),
      assets_(std::move(assets)),
      left_out_(std::move(left_out)) {}

PreparedPackageSave::~PreparedPackageSave() { remove_staging(); }

std::string PreparedPackageSave::debug_description() const {
  return "PreparedPackageSave { package: " + package_name_ + ", staging: " + staging_name_ +
         ", live: " + (staging_live_ ? "true" : "false") + " }";
}

void PreparedPackageSave::remove_staging() {
  // The destructor calls this after commit or abort as well; the flag turns that second call into
  // nothing, so real work is left for it just when a save is dropped before either.
  if (!staging_live_) return;
  remove_staging_folder(parent_->get(), staging_name_);
  staging_live_ = false;
  // Released only once the folder is gone, so no sweep races the removal.
  staging_lock_.reset();
}

base::Result<void, DocumentStoreError> PreparedPackageSave::commit() && {
  auto committed = commit_prepared_save();
  if (committed) created_parents_.keep();
  remove_staging();
  // The staging folder goes before the created parents because it lies inside the innermost
  // folder, which may itself be one of those made for this save.
  if (!committed) created_parents_.remove();
  return committed;
}

base::Result<std::shared_ptr<const application::assets::AssetSource>, DocumentStoreError>
PreparedPackageSave::commit_with_assets() && {
  // In spite of the move, commit leaves the parent handle, the package name and the display path
  // in place, and the code below still reads them.
  FLORN_TRY_VOID(std::move(*this).commit());
  struct stat status{};
  // The kind of package is looked up on disk again: a regular file opens as a zip, and everything
  // else, a failed lookup included, goes to the folder branch, whose open error is then reported.
  base::Result<DocumentPackage, DocumentPackageError> package =
      ::fstatat(parent_->get(), package_name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)
          ? DocumentPackage::open_zip(parent_->get(), package_name_, display_path_)
          : [&]() -> base::Result<DocumentPackage, DocumentPackageError> {
              auto folder = open_folder_beneath(parent_->get(), package_name_);
              if (!folder) return std::unexpected(DocumentPackageErrorCases::Read{folder.error(), display_path_});
              return DocumentPackage::open_directory_read_only(std::move(*folder), display_path_);
            }();
  if (!package) return std::unexpected(document_store_error_from_package_error(package.error()));
  return package_asset_source(*package);
}

void PreparedPackageSave::abort() && {
  remove_staging();
  created_parents_.remove();
}

base::Result<void, DocumentStoreError> PreparedPackageSave::commit_prepared_save() {
  const int parent = parent_->get();
  const auto fail = [this](std::string text) -> base::Result<void, DocumentStoreError> {
    return std::unexpected(Store::Write{display_path_, std::move(text)});
  };
  // Held until this function returns, so other saves that take this lock cannot change the target
  // between the check and the end of the copy.
  auto lock = take_save_lock(parent);
  if (!lock) return fail(lock.error().message());
  // The order matters. An interrupted copy may have left this very target half written, so it is
  // finished before the identity is read; and the sweep comes after, when the marked folders that
  // could be finished are gone.
  finish_interrupted_commits(parent);
  remove_abandoned_saves(parent);
  auto current = destination_identity(parent, package_name_, display_path_);
  if (!current) return fail(current.error());
  // The target must still be what prepare_package_save expected; if another save has changed it
  // since, this one is refused and the other's content stays.
  if (!digests_match(*current, expected_)) return fail(std::string(save_conflict_text(*current)));

  // Time may have passed since the staging was written, so its files are looked at again before
  // the target is touched. A link in place of a file fails the regular file tests below.
  auto staging = open_folder_beneath(parent, staging_name_);
  if (!staging) return fail("prepared save is unavailable: " + staging.error().message());
  struct stat status{};
  if (::fstatat(staging->get(), "document.json", &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return fail("prepared document is unavailable: " + IoError::from_errno(errno).message());
  }
  if (!S_ISREG(status.st_mode)) return fail("prepared document is not a regular file");
  if (!assets_.empty()) {
    auto staged_assets = open_folder_beneath(staging->get(), "assets");
    if (!staged_assets) return fail("prepared assets are unavailable: " + staged_assets.error().message());
    // Holds the ids that were really staged; assets left out of the save are not in it and so do
    // not make the commit fail.
    for (const auto& id : assets_) {
      const std::string file = fmt::format("{}", id);
      if (::fstatat(staged_assets->get(), file.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return fail(fmt::format("prepared asset `{}` is unavailable: {}", id, IoError::from_errno(errno).message()));
      }
      if (!S_ISREG(status.st_mode)) return fail(fmt::format("prepared asset `{}` is not a regular file", id));
    }
  }

  // The package takes over the handle it is given, and the original is still needed below for the
  // copy and the mark.
  auto staged_handle = duplicate_handle(staging->get());
  if (!staged_handle) return fail(staged_handle.error().message());
  auto staged = DocumentPackage::open_directory_read_only(std::move(*staged_handle), display_path_);
  if (!staged) return std::unexpected(document_store_error_from_package_error(staged.error()));
  // The staged document is loaded in full just to prove that it can be read back before it
  // replaces anything; the result is not used further.
  auto loaded = staged->load();
  if (!loaded) return std::unexpected(document_store_error_from_package_error(loaded.error()));
  auto digest = content_digest(*staged);
  if (!digest) return std::unexpected(document_store_error_from_package_error(digest.error()));

  auto source = DirectoryContainer::open(staging->get());
  if (!source) return fail(source.error().message());
  const auto entries = source->list("");
  const auto copy_into = [&](PackageContainer& target) -> base::Result<void, IoError> {
    for (const auto& entry : entries) {
      if (is_save_bookkeeping(entry)) continue;
      FLORN_TRY(auto bytes, source->read_bounded(entry, kPackageEntryReadLimit));
      FLORN_TRY_VOID(target.write(entry, bytes));
    }
    return {};
  };

  // A regular file under the name is a zip package; a folder, or nothing at all, takes the other
  // branch. The committing mark belongs to the folder branch alone.
  if (::fstatat(parent, package_name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
    auto zip = ZipContainer::open(parent, package_name_);
    if (!zip) return fail(zip.error().message());
    if (auto copied = copy_into(*zip); !copied) return fail(copied.error().message());
    if (auto committed = std::move(*zip).commit(); !committed) return fail(committed.error().message());
  } else {
    // Remembers whether this commit made the folder, so that a failure deletes a new folder but
    // not a package that was there before.
    bool created = false;
    auto target = open_folder_beneath(parent, package_name_);
    // A missing target is the one failure that leads to creating it; a name that exists but cannot
    // be opened as a folder is refused as unavailable.
    if (!target && target.error().kind == IoError::Kind::NotFound) {
      if (::mkdirat(parent, package_name_.c_str(), 0700) != 0) return fail(IoError::from_errno(errno).message());
      created = true;
      target = open_folder_beneath(parent, package_name_);
      if (!target) {
        remove_tree_at(parent, package_name_);
        return fail(target.error().message());
      }
    } else if (!target) {
      return fail(std::string(kUnavailablePathText));
    }
    // What saves killed before their renames left in the package goes.
    remove_abandoned_pending_files(target->get());
    // Marked durably before the first write, cleared after "document.json":
    // a copy cut short is finished by the next commit into this folder.
    auto into = [&]() -> base::Result<void, IoError> {
      FLORN_TRY_VOID(write_file_atomic(staging->get(), kCommittingMark, package_name_));
      FLORN_TRY_VOID(save_copy_into_folder(staging->get(), target->get()));
      // A mark that outlived its commit would make finish_interrupted_commits copy this staging
      // over the package again, possibly on top of a newer save.
      if (::unlinkat(staging->get(), std::string(kCommittingMark).c_str(), 0) != 0) {
        return std::unexpected(IoError::from_errno(errno));
      }
      return full_sync(staging->get());
    }();
    // A copy that fails, unlike one whose process is killed, is not finished later: commit removes
    // the staging folder and its mark right after this.
    if (!into) {
      if (created) remove_tree_at(parent, package_name_);
      return fail(into.error().message());
    }
  }
  // Set after the target is complete. Done earlier, a failed commit would leave the store
  // expecting content that is not there, and its next save would be refused as a conflict.
  observed_->set(display_path_, *digest);
  return {};
}

base::Result<std::unique_ptr<PreparedPackageSave>, DocumentStoreError> prepare_package_save(
    const ScopedPackageStore& store, const application::documents::PackageLocator& locator,
    const domain::Document& document, std::shared_ptr<const application::assets::AssetSource> assets,
    application::documents::UnreadableAssets unreadable) {
  FLORN_TRY(auto root, store.root(locator));
  const std::filesystem::path shown = store.display_path(locator);
  FLORN_TRY(auto components, validate_package_path(locator.relative, shown));
  // The document is checked and serialised before any folder is made.
  auto files = files_for_save(document, shown / "document.json");
  if (!files) return std::unexpected(document_store_error_from_package_error(files.error()));
  // Every referenced asset is loaded and checked before any folder is made.
  const auto referenced = document.referenced_assets();
  // The bytes stay in memory until the staging folder exists. The ids are kept apart from them
  // because commit checks the staged files by id long after the bytes are gone.
  std::vector<std::pair<domain::AssetId, application::assets::Bytes>> asset_bytes;
  std::vector<domain::AssetId> staged_ids;
  std::vector<application::documents::LeftOutAsset> left_out;
  for (const auto& id : referenced) {
    auto bytes = referenced_asset_bytes(assets.get(), id);
    if (bytes) {
      asset_bytes.emplace_back(id, std::move(*bytes));
      staged_ids.push_back(id);
      continue;
    }
    // Under Refuse the first asset that cannot be had ends the save, with nothing made on disk;
    // otherwise it is noted with its reason and the save goes on without it.
    if (unreadable == application::documents::UnreadableAssets::Refuse) {
      return std::unexpected(Store::Write{shown, std::move(bytes.error())});
    }
    left_out.push_back({id, std::move(bytes.error())});
  }

  auto destination = prepare_destination_parent(root.folder->get(), components);
  if (!destination) return std::unexpected(package_open_error(shown, destination.error()));
  auto parent = std::make_shared<OwnedFd>(std::move(destination->folder));
  const std::string name = std::move(destination->name);
  // Records the folders made on the way to the parent, so that a failed or aborted save can take
  // them away again.
  CreatedParents created = std::move(destination->created);

  auto now = destination_identity(parent->get(), name, shown);
  if (!now) return std::unexpected(Store::Write{shown, now.error()});
  // Expects what this store last saw at the path. If it saw digest A and the target now has B, the
  // save is refused here, before any staging is made. If it has seen nothing, the present state is
  // expected, and just a change between now and the commit counts as a conflict.
  const ContentDigest expected = store.observed()->find(shown).value_or(*now);
  if (!digests_match(*now, expected)) {
    return std::unexpected(Store::Write{shown, std::string(save_conflict_text(*now))});
  }

  auto staging = reserve_save_staging(parent->get());
  if (!staging) {
    return std::unexpected(Store::Write{shown, "could not create save staging: " + staging.error().message()});
  }
  // From here the staging folder has an owner: each early return below destroys the prepared save,
  // whose destructor removes the folder while its lock is still held.
  auto prepared = std::make_unique<PreparedPackageSave>(parent, name, staging->name, std::move(staging->lock), shown,
                                                        std::move(created), expected, store.observed(),
                                                        std::move(staged_ids), std::move(left_out));
  auto package = DocumentPackage::open_directory(std::move(staging->folder), shown);
  if (!package) return std::unexpected(document_store_error_from_package_error(package.error()));
  // Without assets this step is skipped, and commit likewise looks for an "assets" folder just
  // when ids were staged.
  if (!asset_bytes.empty()) {
    auto staged_assets = AssetStore::open(package->folder(), shown);
    if (!staged_assets) return std::unexpected(Store::Write{shown, staged_assets.error().message()});
    for (const auto& [id, bytes] : asset_bytes) {
      if (auto inserted = staged_assets->insert(bytes); !inserted) {
        return std::unexpected(Store::Write{shown, inserted.error().message()});
      }
    }
  }
  auto directory = DirectoryContainer::open(package->folder());
  if (!directory) return std::unexpected(Store::Write{shown, directory.error().message()});
  for (const auto& file : *files) {
    if (auto written = directory->write(file.name, file.bytes); !written) {
      return std::unexpected(Store::Write{shown, written.error().message()});
    }
  }
  // This commit writes the document's files into the staging folder, after the assets they refer
  // to; the target stays untouched until the prepared save is committed.
  if (auto committed = std::move(*directory).commit(); !committed) {
    return std::unexpected(Store::Write{shown, committed.error().message()});
  }
  return prepared;
}

}  // namespace florn::infrastructure::storage
