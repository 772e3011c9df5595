#pragma once
// The annotation road of an outside-tool import: the imported document's
// first scene is written as its document JSON value, its root node's
// "importWarnings" are replaced by the one import note, and the scene is
// read back from that value in place of the scene. The value is changed in
// place and read where it stands: neither it nor the scene is copied.

#include <string>

#include "base/error/error.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"

namespace florn::protocol {

// The writer's or the reader's message, which the import fails with.
struct ImportAnnotationError {
  std::string text;
  std::string message() const { return text; }
  bool operator==(const ImportAnnotationError&) const = default;
};

// `scene` as it reads back with its root's import warnings set to `note`
// alone (any list it had is replaced).
[[nodiscard]] base::Result<domain::Scene, ImportAnnotationError> scene_with_import_note(const domain::Scene& scene,
                                                                                      std::string note);

// The same on the document's first scene, which the result replaces;
// nothing is done to a document without scenes. On failure the document is
// unchanged.
[[nodiscard]] base::Result<void, ImportAnnotationError> annotate_import(domain::Document& document, std::string note);

}  // namespace florn::protocol
