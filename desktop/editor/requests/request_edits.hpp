#pragma once
// `RequestEdits`: the edits a request makes besides `DocumentEdits`' own
// (the gestures and "new"): protocol edits, the layer rows', the
// inspector's, the components' and the style library's commands, the
// commands the command runner carries out, ending the canvas text entry,
// and the step hints a named client's run follows. The window answers it
// from the edit verbs, the inspector edits, the command runner, the history
// steps, the text entry and the panels (window_control_wiring.hpp).

#include <optional>

#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::renderer::window {

class RequestEdits {
 public:
  // A protocol edit: none when it was served, else its reply.
  [[nodiscard]] virtual std::optional<protocol::Reply> apply_edit(const protocol::Edit& edit) = 0;
  [[nodiscard]] virtual protocol::Reply apply_layer_command(const protocol::Command& command) = 0;
  // The inspector's property edits, selection-wide commands and component
  // commands.
  [[nodiscard]] virtual protocol::Reply apply_inspector_edit(const protocol::Property& property) = 0;
  [[nodiscard]] virtual protocol::Reply execute_inspector_command(const protocol::Command& command) = 0;
  [[nodiscard]] virtual protocol::Reply apply_component_command(const protocol::Command& command) = 0;
  [[nodiscard]] virtual protocol::Reply run_style_command(const protocol::Command& command) = 0;
  // The command runner's: a key press and a selection command (none when
  // the command is neither), and any other command.
  [[nodiscard]] virtual std::optional<protocol::Reply> press_key_command(const protocol::Command& command) = 0;
  [[nodiscard]] virtual std::optional<protocol::Reply> select_command(const protocol::Command& command) = 0;
  virtual void execute_command(const protocol::Command& command) = 0;

  // The canvas text entry: whether one is open, and ending it (its typing
  // run committed, the keys back to the canvas).
  [[nodiscard]] virtual bool text_entry_open() const = 0;
  virtual void end_text_entry() = 0;

  // Around one request's run: its steps name their nodes for the client's
  // pointer while `follow` holds, and whether a step named any starts out
  // false; at its end a changed document that no step named leaves no
  // hint behind.
  virtual void start_followed_run(bool follow) = 0;
  virtual void end_followed_run(bool document_changed) = 0;

 protected:
  ~RequestEdits() = default;
};

}  // namespace florn::renderer::window
