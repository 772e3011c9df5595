#pragma once
// The refusals of the asset ports: `AssetError` (an asset source),
// `AssetWorkspaceError` (the private workspace of unsaved assets) and
// `AssetImportError` (an import file read inside an approved root).
// `AssetError::Missing` is the one refusal on which a layered source goes on
// to its next source.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "application/documents/project_root_id.hpp"
#include "base/error/error_family.hpp"
#include "domain/scene/asset_id.hpp"

namespace florn::application::assets {

struct AssetErrorCases {
  struct Missing {
    domain::AssetId id;
    std::string message() const;
    bool operator==(const Missing&) const = default;
  };
  struct Read {
    domain::AssetId id;
    std::string detail;
    std::string message() const;
    bool operator==(const Read&) const = default;
  };
  // More than `limit` bytes are stored under `id`.
  struct TooLarge {
    domain::AssetId id;
    std::uint64_t limit = 0;
    std::string message() const;
    bool operator==(const TooLarge&) const = default;
  };
  // The bytes stored under `stored` hash to `actual`.
  struct Mismatch {
    domain::AssetId stored;
    domain::AssetId actual;
    std::string message() const;
    bool operator==(const Mismatch&) const = default;
  };
  using Variant = std::variant<Missing, Read, TooLarge, Mismatch>;
};

class AssetError : public base::ErrorVariant<AssetErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

struct AssetWorkspaceErrorCases {
  struct Create {
    std::string detail;
    std::string message() const;
    bool operator==(const Create&) const = default;
  };
  struct TooLarge {
    domain::AssetId id;
    std::uint64_t limit = 0;
    std::string message() const;
    bool operator==(const TooLarge&) const = default;
  };
  struct Write {
    domain::AssetId id;
    std::string detail;
    std::string message() const;
    bool operator==(const Write&) const = default;
  };
  using Variant = std::variant<Create, TooLarge, Write>;
};

class AssetWorkspaceError : public base::ErrorVariant<AssetWorkspaceErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

struct AssetImportErrorCases {
  struct Unavailable {
    std::string message() const;
    bool operator==(const Unavailable&) const = default;
  };
  struct UnapprovedRoot {
    documents::ProjectRootId root;
    std::string message() const;
    bool operator==(const UnapprovedRoot&) const = default;
  };
  struct InvalidPath {
    std::filesystem::path path;
    std::string detail;
    std::string message() const;
    bool operator==(const InvalidPath&) const = default;
  };
  struct Missing {
    std::filesystem::path path;
    std::string message() const;
    bool operator==(const Missing&) const = default;
  };
  struct Read {
    std::filesystem::path path;
    std::string detail;
    std::string message() const;
    bool operator==(const Read&) const = default;
  };
  struct TooLarge {
    std::filesystem::path path;
    std::uint64_t limit = 0;
    std::string message() const;
    bool operator==(const TooLarge&) const = default;
  };
  using Variant = std::variant<Unavailable, UnapprovedRoot, InvalidPath, Missing, Read, TooLarge>;
};

class AssetImportError : public base::ErrorVariant<AssetImportErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::application::assets
