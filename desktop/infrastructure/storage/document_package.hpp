#pragma once
// `DocumentPackage`: one ".florn" package as the reading side sees it, a
// folder or a zip file reached through a folder handle. Loading reads
// "document.json" within the package's 64 MiB budget, merges the scene
// files of a version-8 package back into its scene index, migrates older
// schema versions and decodes and validates the document.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/documents/document_store_error.hpp"
#include "base/error/error_family.hpp"
#include "base/hash/blake3.hpp"
#include "base/json/error.hpp"
#include "base/json/value.hpp"
#include "domain/document/document.hpp"
#include "domain/document/document_error.hpp"
#include "infrastructure/format/document_write_error.hpp"
#include "infrastructure/storage/asset_store_error.hpp"
#include "infrastructure/storage/io_error.hpp"
#include "infrastructure/storage/owned_fd.hpp"
#include "infrastructure/storage/package_container.hpp"

namespace florn::infrastructure::storage {

// What one load reads at most from "document.json" and the scene files.
inline constexpr std::uint64_t kDocumentReadBudget = 67108864;
// What one save writes at most into them: the same number, and the files are
// written compact where pretty-printing would pass it, so a document that
// opened can be written back.
inline constexpr std::uint64_t kDocumentWriteLimit = kDocumentReadBudget;

struct DocumentValidationError {
  std::string location;
  std::string problem;
  bool operator==(const DocumentValidationError&) const = default;
};

struct DocumentPackageErrorCases {
  struct Prepare {
    IoError error;
    std::filesystem::path path;
    std::string message() const;
    bool operator==(const Prepare&) const = default;
  };
  struct Missing {
    std::filesystem::path path;
    std::string message() const;
    bool operator==(const Missing&) const = default;
  };
  struct Read {
    IoError error;
    std::filesystem::path path;
    std::string message() const;
    bool operator==(const Read&) const = default;
  };
  struct TooLarge {
    std::uint64_t limit = 0;
    std::filesystem::path path;
    std::string message() const;
    bool operator==(const TooLarge&) const = default;
  };
  struct Write {
    IoError error;
    std::filesystem::path path;
    std::string message() const;
    bool operator==(const Write&) const = default;
  };
  struct Malformed {
    json::Error error;
    std::filesystem::path path;
    std::string message() const;
    bool operator==(const Malformed&) const = default;
  };
  struct Invalid {
    std::filesystem::path path;
    std::vector<DocumentValidationError> problems;
    std::string message() const;
    bool operator==(const Invalid&) const = default;
  };
  struct Unsupported {
    domain::DocumentError error;
    std::filesystem::path path;
    std::string message() const;
    bool operator==(const Unsupported&) const = default;
  };
  struct Assets {
    AssetStoreError error;
    std::filesystem::path path;
    std::string message() const;
    bool operator==(const Assets&) const = default;
  };
  using Variant = std::variant<Prepare, Missing, Read, TooLarge, Write, Malformed, Invalid, Unsupported, Assets>;
};

class DocumentPackageError : public base::ErrorVariant<DocumentPackageErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

// The application's refusal for a package error; the path is kept.
application::documents::DocumentStoreError document_store_error_from_package_error(const DocumentPackageError& error);

class DocumentPackage {
 public:
  // A zip package `name` inside `parent`; its central directory is read once
  // to check it: "Read" when the file is no sound archive, "Prepare" when it
  // cannot be opened.
  [[nodiscard]] static base::Result<DocumentPackage, DocumentPackageError> open_zip(
      int parent, std::string name, std::filesystem::path display_path);
  // A folder package; the handle is the package folder.
  [[nodiscard]] static base::Result<DocumentPackage, DocumentPackageError> open_directory(
      OwnedFd folder, std::filesystem::path display_path);
  [[nodiscard]] static base::Result<DocumentPackage, DocumentPackageError> open_directory_read_only(
      OwnedFd folder, std::filesystem::path display_path);

  const std::filesystem::path& display_path() const { return display_path_; }
  const std::optional<std::string>& zip_name() const { return zip_name_; }
  int folder() const { return folder_->get(); }
  bool read_only() const { return read_only_; }

  // The package's container, with no pending writes.
  [[nodiscard]] base::Result<std::unique_ptr<PackageContainer>, IoError> open_container() const;
  // The bytes of "document.json" within the read budget.
  [[nodiscard]] base::Result<std::string, DocumentPackageError> read_document_json() const;
  [[nodiscard]] base::Result<domain::Document, DocumentPackageError> load() const;
  // The id the envelope of "document.json" states; none on any failure.
  [[nodiscard]] std::optional<domain::DocumentId> document_identity() const;

 private:
  DocumentPackage(std::filesystem::path display_path, std::optional<std::string> zip_name,
                  std::shared_ptr<OwnedFd> folder, bool read_only)
      : display_path_(std::move(display_path)), zip_name_(std::move(zip_name)), folder_(std::move(folder)),
        read_only_(read_only) {}

  std::filesystem::path display_path_;
  std::optional<std::string> zip_name_;
  std::shared_ptr<OwnedFd> folder_;
  bool read_only_ = false;
};

// The fingerprint of a package's document: BLAKE3 over the length-prefixed
// (8 bytes, little-endian) "document.json" and, for a version-8 document,
// each scene file its index names, in order. None without "document.json".
using ContentDigest = std::optional<base::Blake3Digest>;
[[nodiscard]] base::Result<ContentDigest, DocumentPackageError> content_digest(const DocumentPackage& package);

// The files of a document as a version-8 package holds them, in writing
// order: one "scenes/<id>.json" per scene (the scene record without "id",
// "name" and "kind"), then "document.json" whose scene index entries hold
// exactly "file", "id", "kind" and "name"; each with a final line feed.
// They are pretty-printed unless the pretty files together would pass the
// write limit; then every file is compact, which any reader takes alike.
struct PackageFile {
  std::string name;
  std::string bytes;
  bool operator==(const PackageFile&) const = default;
};
[[nodiscard]] base::Result<std::vector<PackageFile>, format::DocumentWriteError> package_files_of(
    const domain::Document& document);

// The bytes the document's files take written compact, the least a save
// can write for it.
[[nodiscard]] base::Result<std::uint64_t, format::DocumentWriteError> compact_package_bytes(
    const domain::Document& document);

// Why a document whose files cannot be written within the write limit is
// refused, by a save and by an open alike.
[[nodiscard]] std::string write_limit_refusal();

// Refuses what `decode_document_value` would refuse once the document is
// written: a schema other than the current one, or any structural
// validation problem. Every writer of a document runs it first, so nothing
// written fails to read back. Errors name `path`.
[[nodiscard]] base::Result<void, DocumentPackageError> check_storable(const domain::Document& document,
                                                                     const std::filesystem::path& path);

// Decodes a document value whose scenes are inline: the version window,
// migration, the record and structural validation. Errors name `path`.
[[nodiscard]] base::Result<domain::Document, DocumentPackageError> decode_document_value(
    json::Value value, const std::filesystem::path& path);

}  // namespace florn::infrastructure::storage
