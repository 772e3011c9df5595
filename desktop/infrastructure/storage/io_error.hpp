#pragma once
// `IoError`: an input/output failure below the storage ports, a kind and
// its own message. Storage messages embed the message as their reason.

#include <string>

namespace florn::infrastructure::storage {

struct IoError {
  enum class Kind { NotFound, PermissionDenied, AlreadyExists, InvalidInput, InvalidData, FileTooLarge, Other };

  Kind kind = Kind::Other;
  std::string text;

  // The operating system's description of `error` (an errno value), with
  // the kind it falls under.
  static IoError from_errno(int error);

  const std::string& message() const { return text; }
  bool operator==(const IoError&) const = default;
};

}  // namespace florn::infrastructure::storage
