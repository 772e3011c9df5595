#pragma once
// Where the omnibar's prompt field sits at the bottom of the canvas, where
// a press inside its text puts the caret, and `OmnibarInput`, which edits
// the prompt: the caret a press places, the keys typed while the field has
// the focus, Enter without an agent provider. The hit tests and the press
// that focuses it are `WidgetInput`'s (omnibar_input.cpp).

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/math/vec2.hpp"
#include "editor/editor_context.hpp"
#include "protocol/codec/reply.hpp"
#include "renderer/canvas/omnibar/field.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

// Physical pixels.
struct OmnibarFieldGeometry {
  float x = 0.0F;
  float top = 0.0F;
  float width = 0.0F;
  float inset = 0.0F;  // from the bottom edge to the field's top
  float text_left = 0.0F;
  float text_width = 0.0F;  // the visible text's width
};

// The field in a window `width` × `height` pixels at `scale` with a left
// panel `left_panel` pixels wide (0 when hidden) and the model label
// `label_width` pixels wide; none without a usable scale or when the canvas
// between the panels is under 484 points.
[[nodiscard]] std::optional<OmnibarFieldGeometry> omnibar_field_geometry(float width, float height, float scale,
                                                                         float left_panel, float label_width);

// The byte offset of the caret for a press `offset` pixels right of the
// text's left edge: before the first character whose middle (the mean of
// the widths before and through it, from `measure` of a prefix) lies right
// of the press, else at the end.
[[nodiscard]] std::size_t omnibar_caret_index(std::string_view text, float offset,
                                              const std::function<float(std::string_view)>& measure);

// Half the period of a text caret's blink: shown, then hidden, this long
// each, from the moment the field took the focus.
inline constexpr std::uint64_t kCaretBlinkMs = 530;

// The last primary press on a panel or field, for telling a double press:
// one at most 500 ms after the previous (or with the clock gone backwards)
// and within 6 pixels of it. A double press forgets the previous press, so
// a third right after it is single again.
class PressRepeat {
 public:
  // Records the press at `now`, `position` (physical pixels); true for the
  // second press of a double.
  bool press(std::chrono::steady_clock::time_point now, base::Vec2 position);

 private:
  std::optional<std::chrono::steady_clock::time_point> at_;
  base::Vec2 position_;
};

struct AgentComposer;

// What the prompt field asks of the widgets' input it sits in.
class OmnibarHost {
 public:
  // The text fields' clipboard: the one set, else the system's once there
  // is a native window.
  [[nodiscard]] virtual std::shared_ptr<const application::clipboard::Clipboard> picker_clipboard() const = 0;
  // A key reached the field: a held space no longer arms the canvas pan.
  virtual void omnibar_typing() = 0;
  // The field lost the focus: its caret stops blinking.
  virtual void omnibar_left() = 0;
  // A command key the field does not take.
  [[nodiscard]] virtual protocol::Reply unbound_key(const shell::LogicalKey& key) = 0;

 protected:
  ~OmnibarHost() = default;
};

// What a slash typed as the prompt's first character opens.
class SkillMenuOpener {
 public:
  virtual void open_skill_menu() = 0;

 protected:
  ~SkillMenuOpener() = default;
};

// The omnibar's prompt field editing the composer's prompt.
class OmnibarInput {
 public:
  OmnibarInput(EditorContext& context, AgentComposer& composer, OmnibarHost& host, SkillMenuOpener& skills);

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

 private:
  EditorContext& context_;
  AgentComposer& composer_;
  OmnibarHost& host_;
  SkillMenuOpener& skills_;
  std::optional<omnibar::Field> field_;
  std::optional<Instant> last_edit_;
};

}  // namespace florn::renderer::window
