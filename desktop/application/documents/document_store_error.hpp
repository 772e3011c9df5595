#pragma once
// `DocumentStoreError`: the refusals of the document store. Every variant
// that names a place carries the file-system path, written quoted in its
// message.

#include <filesystem>
#include <string>
#include <variant>

#include "base/error/error_family.hpp"

namespace florn::application::documents {

struct DocumentStoreErrorCases {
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
  struct Write {
    std::filesystem::path path;
    std::string detail;
    std::string message() const;
    bool operator==(const Write&) const = default;
  };
  // The package is there but does not hold a readable document.
  struct Invalid {
    std::filesystem::path path;
    std::string detail;
    std::string message() const;
    bool operator==(const Invalid&) const = default;
  };
  // A document this build cannot open (a newer schema, say).
  struct Unsupported {
    std::filesystem::path path;
    std::string detail;
    std::string message() const;
    bool operator==(const Unsupported&) const = default;
  };
  // The place itself cannot hold a document; the message starts with the path.
  struct Unusable {
    std::filesystem::path path;
    std::string detail;
    std::string message() const;
    bool operator==(const Unusable&) const = default;
  };
  // Outside every approved root, or otherwise out of reach.
  struct Unavailable {
    std::string message() const;
    bool operator==(const Unavailable&) const = default;
  };
  using Variant = std::variant<Missing, Read, Write, Invalid, Unsupported, Unusable, Unavailable>;
};

class DocumentStoreError : public base::ErrorVariant<DocumentStoreErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::application::documents
