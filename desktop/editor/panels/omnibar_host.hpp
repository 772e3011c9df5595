#pragma once
// What the omnibar's prompt field (`OmnibarInput`, omnibar_field.hpp) asks
// of the widgets' input it sits in and of the skill menu.

#include <memory>

#include "protocol/codec/reply.hpp"
#include "shell/shell.hpp"

namespace florn::application::clipboard {
class Clipboard;
}

namespace florn::renderer::window {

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

}  // namespace florn::renderer::window
