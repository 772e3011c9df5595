#pragma once
// `TextTyping`: the text being typed into on the canvas, as the tools and
// the edits reach it, and `TypedText`, the node it types into.
// `CanvasTextEntry` (agent/canvas_text_entry.hpp) implements it.

#include <optional>

#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"

namespace florn::renderer::window {

// The text node being typed into, in its scene.
struct TypedText {
  domain::SceneId scene;
  domain::NodeId node;
};

// The text being typed into on the canvas, as the tools reach it.
class TextTyping {
 public:
  // Typing into a text node starts.
  virtual void begin(const domain::NodeId& node) = 0;
  // The text node being typed into and its scene; none while no text is.
  [[nodiscard]] virtual std::optional<TypedText> typed_text() const = 0;
  // What was typed lands, then the caret goes to `local` (the node's own
  // units from its box's corner), extending the selection with `extend`.
  virtual void place_caret(bool extend, base::Vec2 local) = 0;
  // Typing ends, what was typed landing.
  virtual void end() = 0;

 protected:
  ~TextTyping() = default;
};

}  // namespace florn::renderer::window
