#pragma once
// The asset ports: `AssetSource` (read content-addressed assets),
// `AssetWorkspace` (a private folder of assets added since the last save,
// also a source), `AssetWorkspaceFactory` and `AssetImportSource` (read a
// file to import from inside an approved root). Implementations are shared
// between threads and safe to call from several at once; every operation
// runs on the caller's thread and may block it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/assets/asset_error.hpp"
#include "application/documents/project_root_id.hpp"
#include "base/error/error.hpp"
#include "domain/scene/asset_id.hpp"

namespace florn::application::assets {

using Bytes = std::vector<std::uint8_t>;

// The stores' `load` reads at most this many bytes (512 MiB).
inline constexpr std::uint64_t kDefaultAssetReadLimit = 536870912;
// What callers that decode an image pass to `load_bounded`.
inline constexpr std::uint64_t kImageAssetReadLimit = 33554432;

class AssetSource {
 public:
  virtual ~AssetSource() = default;

  // The implementation's type name and its fields, for logs.
  [[nodiscard]] virtual std::string debug_description() const = 0;
  // `Missing` when absent; `Mismatch` when the stored bytes hash to
  // another id.
  [[nodiscard]] virtual base::Result<Bytes, AssetError> load(const domain::AssetId& id) const = 0;
  // As `load`; `TooLarge` when more than `limit` bytes are stored.
  [[nodiscard]] virtual base::Result<Bytes, AssetError> load_bounded(const domain::AssetId& id,
                                                                     std::uint64_t limit) const = 0;

 protected:
  AssetSource() = default;
  AssetSource(const AssetSource&) = default;
  AssetSource& operator=(const AssetSource&) = default;
};

class AssetWorkspace : public AssetSource {
 public:
  // Stores the bytes under their digest and answers it; the same bytes
  // twice give the same id.
  [[nodiscard]] virtual base::Result<domain::AssetId, AssetWorkspaceError> insert(
      std::span<const std::uint8_t> bytes) const = 0;
};

class AssetWorkspaceFactory {
 public:
  virtual ~AssetWorkspaceFactory() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // A new, empty workspace in a fresh temporary folder whose name begins
  // "florn-asset-workspace-"; refused with `Create`.
  [[nodiscard]] virtual base::Result<std::shared_ptr<const AssetWorkspace>, AssetWorkspaceError> create_workspace()
      const = 0;
};

class AssetImportSource {
 public:
  virtual ~AssetImportSource() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // The file at `relative` below `root`, at most `limit` bytes, read
  // without leaving the root. The path must be a portable relative path:
  // not empty, no NUL, no drive or stream prefix, only normal components.
  [[nodiscard]] virtual base::Result<Bytes, AssetImportError> read_bounded(documents::ProjectRootId root,
                                                                           std::string_view relative,
                                                                           std::uint64_t limit) const = 0;
};

}  // namespace florn::application::assets
