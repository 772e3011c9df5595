#pragma once
// `LibraryRef`: a library a document draws components and icons from — the
// built-in icon set or another document package named by its display path —
// and the rule every attached library must meet (`LibraryRef::validate`).
// The display path is only a label: nothing here opens it.

#include <cstddef>
#include <string>
#include <variant>

#include "base/error/error.hpp"
#include "domain/document/document_error.hpp"

namespace florn::domain {

struct LibrarySource {
  // A built-in library; "lucide" is the only one.
  struct BuiltIn {
    std::string name;
    bool operator==(const BuiltIn&) const = default;
  };
  // The display path of another document package.
  struct File {
    std::string path;
    bool operator==(const File&) const = default;
  };

  // In stored order; the document's kind tags are "builtIn" and "file".
  // Two sources are the same when kind and text are equal byte for byte.
  using Kind = std::variant<BuiltIn, File>;

  Kind kind;

  bool operator==(const LibrarySource&) const = default;
};

struct LibraryRef {
  static constexpr std::size_t max_name_chars = 256;
  static constexpr std::size_t max_path_chars = 4096;

  std::string name;  // unique within a document; the key it is detached by
  LibrarySource source;

  // Name first: not blank, at most 256 characters, no control character and
  // not "this file" in any ASCII letter case. Then the source: a built-in
  // named exactly "lucide", or a path that is not blank, has at most 4096
  // characters and no control character, and ends with ".florn". Each
  // refusal is `InvalidLibrary`, its text naming the part at fault.
  [[nodiscard]] base::Result<void, DocumentError> validate() const;

  bool operator==(const LibraryRef&) const = default;
};

}  // namespace florn::domain
