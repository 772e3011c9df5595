#pragma once
// ExportError: the refusals of an export. Raster encoding refuses with
// Encode, whose detail says why; the export store's path and artifact
// refusals join this family as their own variants.

#include <string>
#include <utility>
#include <variant>

namespace florn::application::exports {

class ExportError {
 public:
  struct Encode {
    std::string detail;
    bool operator==(const Encode&) const = default;
  };
  // A path the export path rules refuse, as the caller gave it.
  struct InvalidPath {
    std::string path;
    std::string reason;
    bool operator==(const InvalidPath&) const = default;
  };
  using Kind = std::variant<Encode, InvalidPath>;

  ExportError(Kind kind) : kind_(std::move(kind)) {}  // NOLINT: implicit by design

  static ExportError encode(std::string detail) { return ExportError(Encode{std::move(detail)}); }

  const Kind& kind() const { return kind_; }
  std::string message() const;

  bool operator==(const ExportError&) const = default;

 private:
  Kind kind_;
};

}  // namespace florn::application::exports
