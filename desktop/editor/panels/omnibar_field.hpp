#pragma once
// `OmnibarInput`, which edits the omnibar's prompt: the caret a press
// places, the keys typed while the field has the focus, Enter without an
// agent provider (where the field sits and where a press puts the caret:
// omnibar_geometry.hpp). The hit tests and the press that focuses it are
// `WidgetInput`'s (omnibar_input.cpp).

#include <cstdint>
#include <optional>
#include <string>

#include "editor/context/editor_context.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/panels/omnibar_geometry.hpp"
#include "editor/panels/omnibar_host.hpp"
#include "protocol/codec/reply.hpp"
#include "renderer/canvas/omnibar/field.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class ComposerPrompt;

// The omnibar's prompt field editing the composer's prompt.
class OmnibarInput {
 public:
  OmnibarInput(EditorContext& context, ComposerPrompt& composer, OmnibarHost& host, SkillMenuOpener& skills);

  // The field, begun again from the prompt when someone else (a client, a
  // finished turn) set it.
  omnibar::Field& field();
  // The field as last reached; none before.
  [[nodiscard]] const std::optional<omnibar::Field>& reached() const { return field_; }
  // A press `offset` pixels right of the text's left edge, the text drawn
  // at `scale`: places the caret there.
  void place_caret(float offset, float scale, bool extend, bool double_press);
  // A key press while the field is focused: it edits the prompt; Enter
  // notes the prompt, Escape leaves the field.
  protocol::Reply key(const shell::LogicalKey& key, const std::optional<std::string>& text,
                      shell::Modifiers modifiers);
  // A text menu row's key (pressed with the command key) for the field.
  void menu_key(const ui::KeyEvent& event);
  // Logs a non-empty prompt submitted while no agent provider serves.
  void note_without_agent() const;
  // The prompt went: it and the field start empty.
  void clear();
  // The field leaves the focus.
  void blur();
  // The clipboard changed: the field takes it the next time it is reached.
  void drop_field() { field_.reset(); }
  // Moved each time the field's text, caret or focus changes.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }

 private:
  EditorContext& context_;
  ComposerPrompt& composer_;
  OmnibarHost& host_;
  SkillMenuOpener& skills_;
  std::optional<omnibar::Field> field_;
  std::optional<Instant> last_edit_;
  ShownStamp shown_;
};

}  // namespace florn::renderer::window
