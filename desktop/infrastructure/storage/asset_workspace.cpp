/*
 * Makes a temporary folder for assets, opens a store inside it and ties the folder's life to one
 * object. Creation opens the parent first and then works relative to that handle: mint a name,
 * make the folder, fix its mode, open the store. A failure after the folder exists removes it
 * before the error is returned. Loads go straight to the store, while inserts and creation turn
 * store errors into the workspace's own error type. The destructor removes the folder through the
 * same parent handle.
 */
#include "infrastructure/storage/asset_workspace.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/random/random.hpp"
#include "base/system/temporary_folder.hpp"
#include "base/text/quoted.hpp"
#include "infrastructure/storage/descriptor.hpp"

namespace florn::infrastructure::storage {
namespace {

using application::assets::AssetWorkspaceError;
using WorkspaceCases = application::assets::AssetWorkspaceErrorCases;
using StoreCases = AssetStoreErrorCases;

constexpr std::string_view kWorkspacePrefix = "florn-asset-workspace-";

base::Result<std::string, std::string> workspace_name() {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::byte random[6];
  FLORN_TRY_VOID(base::try_fill_random(random));
  std::string name(kWorkspacePrefix);
  // The remainder by 62 picks the character: a byte of 200 gives 200 - 186 = 14, the letter O. No
  // slash can appear, so the name is always a direct child of the parent.
  for (const std::byte b : random) name += kAlphabet[static_cast<unsigned>(b) % kAlphabet.size()];
  return name;
}

}  // namespace

AssetWorkspaceError asset_workspace_error_from_store(const AssetStoreError& error) {
  return std::visit(
      [](const auto& kind) -> AssetWorkspaceError {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, StoreCases::Prepare>) {
          // Only the error text is carried over; the path held by the store error is dropped.
          return WorkspaceCases::Create{kind.error.message()};
        } else if constexpr (std::is_same_v<Kind, StoreCases::Missing>) {
          return WorkspaceCases::Write{kind.id, "the private asset store disappeared"};
        } else if constexpr (std::is_same_v<Kind, StoreCases::TooLarge>) {
          return WorkspaceCases::TooLarge{kind.id, kind.limit};
        } else if constexpr (std::is_same_v<Kind, StoreCases::Mismatch>) {
          // The id reported is the one the bytes were stored under; the hash they really have
          // appears only in the text.
          return WorkspaceCases::Write{kind.stored, "stored bytes hash to `" + kind.actual.to_string() + "`"};
        } else {
          // Takes the remaining kinds, such as Write. A new store error kind must have `id` and
          // `error` to compile here, or get its own branch above.
          return WorkspaceCases::Write{kind.id, kind.error.message()};
        }
      },
      error.variant());
}

base::Result<std::shared_ptr<const TemporaryAssetWorkspace>, AssetWorkspaceError> TemporaryAssetWorkspace::create() {
  return create(base::temporary_folder());
}

base::Result<std::shared_ptr<const TemporaryAssetWorkspace>, AssetWorkspaceError> TemporaryAssetWorkspace::create(
    const std::filesystem::path& temporary) {
  const auto fail = [](std::string text) { return std::unexpected(AssetWorkspaceError(WorkspaceCases::Create{std::move(text)})); };
  const int opened = ::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return fail(IoError::from_errno(errno).message());
  OwnedFd parent(opened);
  std::string name;
  // Only a name already in use is retried. Attempts run from 0 to 99, so the hundredth collision
  // is returned as an error.
  for (int attempt = 0;; ++attempt) {
    auto minted = workspace_name();
    if (!minted) return fail(minted.error());
    if (::mkdirat(parent.get(), minted->c_str(), 0700) == 0) {
      name = std::move(*minted);
      break;
    }
    if (errno != EEXIST || attempt == 99) return fail(IoError::from_errno(errno).message());
  }
  // The creation mask may have taken bits away; none are ever added.
  const auto folder = [&]() -> base::Result<OwnedFd, IoError> {
    FLORN_TRY(auto made, open_folder_beneath(parent.get(), name));
    while (::fchmod(made.get(), 0700) != 0) {
      if (errno != EINTR) return std::unexpected(IoError::from_errno(errno));
    }
    return made;
  }();
  if (!folder) {
    // From here on the folder exists, so an error return has to remove it first; no object yet
    // exists whose destructor would.
    remove_tree_at(parent.get(), name);
    return fail(folder.error().message());
  }
  auto store = AssetStore::open(folder->get(), temporary / name);
  if (!store) {
    remove_tree_at(parent.get(), name);
    return std::unexpected(asset_workspace_error_from_store(store.error()));
  }
  // The constructor is private, which rules out `std::make_shared`. `name` is copied, not moved,
  // because another argument of the same call reads it and argument order is unspecified.
  return std::shared_ptr<const TemporaryAssetWorkspace>(
      new TemporaryAssetWorkspace(std::move(parent), name, temporary / name, std::move(*store)));
}

// The body runs before the members are destroyed, so `parent_` is still open here. Failures are
// ignored.
TemporaryAssetWorkspace::~TemporaryAssetWorkspace() { remove_tree_at(parent_.get(), name_); }

std::string TemporaryAssetWorkspace::debug_description() const {
  return "TemporaryAssetWorkspace { path: " + base::quoted_path(path_.native()) + " }";
}

base::Result<application::assets::Bytes, application::assets::AssetError> TemporaryAssetWorkspace::load(
    const domain::AssetId& id) const {
  return store_.load(id);
}

base::Result<application::assets::Bytes, application::assets::AssetError> TemporaryAssetWorkspace::load_bounded(
    const domain::AssetId& id, std::uint64_t limit) const {
  return store_.load_bounded(id, limit);
}

base::Result<domain::AssetId, AssetWorkspaceError> TemporaryAssetWorkspace::insert(
    std::span<const std::uint8_t> bytes) const {
  auto id = store_.insert(bytes);
  if (!id) return std::unexpected(asset_workspace_error_from_store(id.error()));
  return *id;
}

}  // namespace florn::infrastructure::storage
