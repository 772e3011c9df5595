#pragma once
// `ExportError`: the refusals of an export: raster encoding, export paths
// and the export artifact store. `InvalidPath` carries the path text as the
// caller gave it; the other path variants a file-system path. Both are
// written quoted.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "application/documents/project_root_id.hpp"
#include "base/error/error_family.hpp"

namespace florn::application::exports {

struct ExportErrorCases {
  struct InvalidPath {
    std::string path;
    std::string reason;
    std::string message() const;
    bool operator==(const InvalidPath&) const = default;
  };
  struct InvalidDimensions {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t max_edge = 0;
    std::string message() const;
    bool operator==(const InvalidDimensions&) const = default;
  };
  // `limit`: the largest raw RGBA byte count allowed.
  struct TooLarge {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t limit = 0;
    std::string message() const;
    bool operator==(const TooLarge&) const = default;
  };
  struct ByteLength {
    std::uint64_t actual = 0;
    std::uint64_t expected = 0;
    std::string message() const;
    bool operator==(const ByteLength&) const = default;
  };
  struct UnapprovedRoot {
    documents::ProjectRootId root;
    std::string message() const;
    bool operator==(const UnapprovedRoot&) const = default;
  };
  struct Exists {
    std::filesystem::path path;
    std::string message() const;
    bool operator==(const Exists&) const = default;
  };
  struct Unusable {
    std::filesystem::path path;
    std::string detail;
    std::string message() const;
    bool operator==(const Unusable&) const = default;
  };
  struct Write {
    std::filesystem::path path;
    std::string detail;
    std::string message() const;
    bool operator==(const Write&) const = default;
  };
  struct Encode {
    std::string detail;
    std::string message() const;
    bool operator==(const Encode&) const = default;
  };
  using Variant =
      std::variant<InvalidPath, InvalidDimensions, TooLarge, ByteLength, UnapprovedRoot, Exists, Unusable, Write, Encode>;
};

class ExportError : public base::ErrorVariant<ExportErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;

  static ExportError encode(std::string detail) { return Encode{std::move(detail)}; }
};

}  // namespace florn::application::exports
