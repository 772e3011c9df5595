#pragma once
// Opening a scene of a `DocumentSession`, and reaching its document, for a
// test's setup.

#include "domain/document/document.hpp"
#include "editor/documents/document_session.hpp"

namespace florn::renderer::window {

// Opens `scene`, one of the document's, and notes its place for the
// fall-back to a neighbour; unlike the scene list, it keeps the selection.
inline void open_listed_scene(DocumentSession& session, const domain::SceneId& scene) {
  session.put_open_scene(scene);
  (void)session.settle_open_scene();
}

// The session's document for a test to stage a situation in place: no
// revision, history or journal follows what is written through it.
inline domain::Document& staged_document(DocumentSession& session) { return session.document_; }

}  // namespace florn::renderer::window
