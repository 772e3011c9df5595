#pragma once
// `DocumentWriteError`: why the document's JSON form could not be built.
// Only a broken node container or an unknown payload that is not an object
// stops the writer; the caller then saves nothing.

#include <string>

namespace florn::infrastructure::format {

struct DocumentWriteError {
  enum class Kind {
    // A scene's node lookup and ordered index disagree.
    IndexesDisagree,
    // An unknown payload whose kept members are not a JSON object.
    UnknownPayloadNotObject,
  };
  Kind kind = Kind::IndexesDisagree;

  std::string message() const;
  bool operator==(const DocumentWriteError&) const = default;
};

}  // namespace florn::infrastructure::format
