#pragma once
// Steps that applying a command and recording it in the history share: the
// scene lookup every command starts with, the slot a style binds to, the
// own-value command of a style detachment and the batch of a node scaling.

#include <optional>

#include "base/error/error.hpp"
#include "domain/document/document.hpp"
#include "domain/document/document_error.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/style_kind.hpp"

namespace florn::domain::command::internal {

// The document's first scene of that id for writing; `UnknownScene` when
// there is none.
[[nodiscard]] base::Result<Scene*, DocumentError> find_scene(Document& document, const SceneId& scene);

// The slot `style` binds to on the node: the style's kind, the text colour
// slot for a colour style on a text node. Refused: an unknown style
// (`UnknownStyle`), then a missing scene or node (`NodeNotFound` with the
// node, for both).
[[nodiscard]] base::Result<StyleKind, DocumentError> node_style_slot(const Document& document, const SceneId& scene,
                                                                    const NodeId& node, const StyleId& style);

// The command that puts back the node's own value for `slot` once a
// detachment has baked the style into it: none when the node's kind keeps
// no own value for the slot, when the slot names no style, when that style
// is not in the table or holds a value of another kind. Refused: a missing
// scene (`UnknownScene`) or node (`NodeNotFound`).
[[nodiscard]] base::Result<std::optional<Command>, DocumentError> own_value_command(const Document& document,
                                                                                   const SceneId& scene,
                                                                                   const NodeId& node,
                                                                                   StyleKind slot);

// The commands node scaling builds for `scale`, as one batch; its refusal
// is the document's.
[[nodiscard]] base::Result<Batch, DocumentError> scale_batch(const Document& document, const ScaleNodes& scale);

}  // namespace florn::domain::command::internal
