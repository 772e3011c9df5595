/*
 * Keeps asset bytes under an id computed from the bytes themselves, as files in a package's
 * "assets" folder or as entries of its zip archive. The factories fix the form once by filling
 * `zip_`, `assets_` or neither, and loading and inserting branch on that same choice. Loads
 * through the port run down to `load_stored`, which reads within the limit and hashes the result,
 * and come back with store errors translated by `asset_error_from_store`. Inserts hash first, then
 * write one file atomically or rewrite the archive under the save lock.
 */
#include "infrastructure/storage/asset_store.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"
#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/document_package.hpp"
#include "infrastructure/storage/package_save.hpp"
#include "infrastructure/storage/zip_container.hpp"

namespace florn::infrastructure::storage {
namespace {

using application::assets::AssetError;
using application::assets::AssetErrorCases;
using application::assets::Bytes;
using StoreCases = AssetStoreErrorCases;

constexpr std::string_view kAssetFolder = "assets";

// A failed read sorted into the store's kinds.
AssetStoreError asset_read_failure(const domain::AssetId& id, std::uint64_t limit, IoError error) {
  // Missing and TooLarge drop the I/O error's text because the id and the limit say enough; any
  // other kind keeps the error whole.
  switch (error.kind) {
    case IoError::Kind::NotFound: return StoreCases::Missing{id};
    case IoError::Kind::FileTooLarge: return StoreCases::TooLarge{id, limit};
    default: return StoreCases::Read{id, std::move(error)};
  }
}

// The descriptor is shared so that copies of a store use one handle, closed when the last copy
// goes. The I/O error stays inside `Prepare`, where `read_only` looks at its kind.
base::Result<std::shared_ptr<OwnedFd>, AssetStoreError> open_asset_folder(int package,
                                                                          const std::filesystem::path& path) {
  auto folder = open_folder_beneath(package, kAssetFolder);
  if (!folder) return std::unexpected(StoreCases::Prepare{path, folder.error()});
  return std::make_shared<OwnedFd>(std::move(*folder));
}

}  // namespace

std::string asset_entry_name(const domain::AssetId& id) { return fmt::format("assets/{}", id); }

base::Result<AssetStore, AssetStoreError> AssetStore::open(int package, const std::filesystem::path& package_path) {
  // EEXIST is the normal case of a package that already has the folder. It is also what a plain
  // file or a link of that name gives, so the open below decides whether the name is usable.
  if (::mkdirat(package, std::string(kAssetFolder).c_str(), 0777) != 0 && errno != EEXIST) {
    return std::unexpected(StoreCases::Prepare{package_path, IoError::from_errno(errno)});
  }
  FLORN_TRY(auto assets, open_asset_folder(package, package_path));
  return AssetStore(package_path / kAssetFolder, std::nullopt, std::move(assets));
}

base::Result<AssetStore, AssetStoreError> AssetStore::read_only(int package,
                                                                const std::filesystem::path& package_path) {
  auto assets = open_asset_folder(package, package_path);
  if (!assets) {
    // Only NotFound counts as a package without assets. A link in that place or a refused
    // permission stays an error, so an unreadable folder is not mistaken for an empty one.
    if (const auto* prepare = std::get_if<StoreCases::Prepare>(&assets.error().variant());
        prepare != nullptr && prepare->error.kind == IoError::Kind::NotFound) {
      // With neither form set, `load_stored` answers Missing for any id and `insert` fails with a
      // Write error.
      return AssetStore(package_path / kAssetFolder, std::nullopt, nullptr);
    }
    return std::unexpected(assets.error());
  }
  return AssetStore(package_path / kAssetFolder, std::nullopt, std::move(*assets));
}

base::Result<AssetStore, AssetStoreError> AssetStore::in_zip(int folder, std::string zip_name,
                                                             const std::filesystem::path& package_path) {
  // The store gets a handle of its own, so the caller may close `folder` afterwards. A missing or
  // broken archive is not noticed here but at the first load or insert.
  auto owned = duplicate_handle(folder);
  if (!owned) return std::unexpected(StoreCases::Prepare{package_path, owned.error()});
  return AssetStore(package_path / kAssetFolder,
                    ZipForm{std::make_shared<OwnedFd>(std::move(*owned)), std::move(zip_name)}, nullptr);
}

base::Result<AssetStore, AssetStoreError> AssetStore::of_package(const DocumentPackage& package) {
  // The zip question comes first, so `read_only()` decides between the two folder forms alone. It
  // must be asked before `open`, which would create "assets" in the package.
  if (package.zip_name()) return in_zip(package.folder(), *package.zip_name(), package.display_path());
  if (package.read_only()) return read_only(package.folder(), package.display_path());
  return open(package.folder(), package.display_path());
}

base::Result<Bytes, AssetStoreError> AssetStore::load_stored(const domain::AssetId& id, std::uint64_t limit) const {
  const std::string name = id.to_string();
  // A starting value that is never returned: both branches that go on overwrite it and the third
  // returns.
  base::Result<std::string, IoError> read = std::unexpected(IoError{IoError::Kind::NotFound, "not found"});
  if (zip_) {
    // The archive is opened again for each load, so entries committed since the last one are seen.
    // A failure to open it is Read, even when the archive itself is gone; Missing is kept for an
    // absent asset.
    auto zip = ZipContainer::open(zip_->folder->get(), zip_->name);
    if (!zip) return std::unexpected(StoreCases::Read{id, zip.error()});
    read = zip->read_bounded(asset_entry_name(id), limit);
  } else if (assets_) {
    read = read_file_bounded(assets_->get(), name, limit);
  } else {
    return std::unexpected(StoreCases::Missing{id});
  }
  if (!read) return std::unexpected(asset_read_failure(id, limit, std::move(read.error())));
  Bytes bytes(read->begin(), read->end());
  // The name is just a claim about the content. Hashing after the read catches a file or entry
  // that was changed or cut short, in both forms.
  const auto actual = domain::AssetId::from_content(bytes);
  if (actual != id) return std::unexpected(StoreCases::Mismatch{id, actual});
  return bytes;
}

base::Result<domain::AssetId, AssetStoreError> AssetStore::insert(std::span<const std::uint8_t> bytes) const {
  // The id is computed before the size check because the refusal names it. Exactly 536870912 bytes
  // pass; one more gives TooLarge.
  const auto id = domain::AssetId::from_content(bytes);
  if (bytes.size() > kAssetInsertLimit) return std::unexpected(StoreCases::TooLarge{id, kAssetInsertLimit});
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const auto fail = [&id](IoError error) -> base::Result<domain::AssetId, AssetStoreError> {
    return std::unexpected(StoreCases::Write{id, std::move(error)});
  };
  if (zip_) {
    // Two rewrites of one archive at once would lose one of them: the
    // rewrite runs under the save lock of the archive's folder.
    auto lock = take_save_lock(zip_->folder->get());
    if (!lock) return fail(lock.error());
    // The archive must be opened after the lock is held: one opened earlier would not know an
    // entry another process has just committed, and its commit would drop that entry. `lock` lives
    // until this branch returns, past the commit.
    auto zip = ZipContainer::open(zip_->folder->get(), zip_->name);
    if (!zip) return fail(zip.error());
    if (auto written = zip->write(asset_entry_name(id), text); !written) return fail(written.error());
    if (auto committed = std::move(*zip).commit(); !committed) return fail(committed.error());
    return id;
  }
  if (!assets_) return fail(IoError{IoError::Kind::NotFound, "the package has no assets directory"});
  // The file is written even if one with this name exists, which also puts right an asset whose
  // bytes on disk were damaged.
  if (auto written = write_file_atomic(assets_->get(), id.to_string(), text); !written) return fail(written.error());
  return id;
}

std::string AssetStore::debug_description() const {
  const char* form = zip_ ? "zip" : assets_ ? "folder" : "none";
  return fmt::format("AssetStore {{ display_path: {}, form: {} }}", base::quoted_path(display_path_.native()), form);
}

base::Result<Bytes, AssetError> AssetStore::load(const domain::AssetId& id) const {
  return load_bounded(id, application::assets::kDefaultAssetReadLimit);
}

base::Result<Bytes, AssetError> AssetStore::load_bounded(const domain::AssetId& id, std::uint64_t limit) const {
  auto bytes = load_stored(id, limit);
  if (!bytes) return std::unexpected(asset_error_from_store(id, bytes.error()));
  return std::move(*bytes);
}

AssetError asset_error_from_store(const domain::AssetId& id, const AssetStoreError& error) {
  // Prepare carries no asset id, which is why the caller passes `id` along; the three kinds with a
  // port counterpart use the ids they carry.
  return std::visit(
      [&](const auto& kind) -> AssetError {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, StoreCases::Missing>) {
          return AssetErrorCases::Missing{kind.id};
        } else if constexpr (std::is_same_v<Kind, StoreCases::TooLarge>) {
          return AssetErrorCases::TooLarge{kind.id, kind.limit};
        } else if constexpr (std::is_same_v<Kind, StoreCases::Mismatch>) {
          return AssetErrorCases::Mismatch{kind.stored, kind.actual};
        } else {
          // The reason is a full sentence already, so a store Read error names the asset twice
          // once the port words it.
          return AssetErrorCases::Read{id, kind.message()};
        }
      },
      error.variant());
}

}  // namespace florn::infrastructure::storage
