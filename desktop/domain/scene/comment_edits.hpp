#pragma once
// The edits of a note: its comment state, its comment thread and its text.
// They follow the shared node edit of node_setters.hpp; any other kind is
// refused with `NoOwnText`, naming its kind.

#include <string>
#include <vector>

#include "base/error/error.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_error.hpp"

namespace florn::domain {

// Notes only; the state is taken as given. Answers the previous state.
[[nodiscard]] base::Result<CommentState, SceneError> set_comment_state(Scene& scene, const NodeId& id,
                                                                       CommentState state);

// Comment notes only (a note of another kind is refused too, as "note"):
// the thread is replaced and the note's text becomes the first message's
// text, or empty for an empty thread. The previous thread is discarded.
[[nodiscard]] base::Result<void, SceneError> set_comment_thread(Scene& scene, const NodeId& id,
                                                                std::vector<CommentMessage> thread);

// Notes only; kind, thread and state are kept. Answers the previous text.
[[nodiscard]] base::Result<std::string, SceneError> set_note_text(Scene& scene, const NodeId& id,
                                                                  std::string text);

}  // namespace florn::domain
