#pragma once
// `CommentThreads`: the comments of the open scene and their threads. It
// holds the open comment with its reply field and the comments widget
// (pins, panel, popover), opens, closes and resolves a comment, sends a
// reply or a prompt note's text as a run for the agent, writes the agent's
// turns and a control client's replies into the threads, places a new
// comment with the comment tool and takes the pointer and keys meant for
// the comments. The agent's pump it calls through the `AgentPumpActions` it is
// handed; the tool in use, the window's size and the left panel it reads
// from the `CommentWindowState`. Start with `open_comment` and
// `reload_agent_threads`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "application/clipboard/clipboard.hpp"
#include "base/math/vec2.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/mutation_error.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/context/pointer_state.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/tool.hpp"
#include "protocol/control/envelope.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "shell/shell.hpp"
#include "ui/events.hpp"
#include "ui/widgets/tooltip.hpp"
#include "ui/widgets/comments.hpp"
#include "ui/widgets/text_session.hpp"

namespace florn::ui {
class Palette;
}  // namespace florn::ui

namespace florn::renderer::window {

class DocumentEdits;

class AgentState;
class AgentPumpActions;
class Bands;
struct CommentPopover;
class ControlConnection;
class KeyboardFocus;
struct Playback;
class SelectionChanges;

// The comment reply and the comments widget: the comment whose reply is
// open, its field and focus, the project the comments were last synced
// for, the widget with the panel's tab and scroll, the popover's scroll,
// and the reply field as last shown.
struct CommentReplies {
  std::optional<domain::NodeId> target;
  ui::TextSession field;
  bool focused = false;
  std::optional<std::pair<base::Uuid, domain::DocumentId>> synced_key;
  ui::Comments widget;
  bool resolved_tab = false;
  float panel_scroll = 0.0F;
  float popover_scroll = 0.0F;
  std::optional<std::tuple<std::string, std::size_t, std::pair<std::size_t, std::size_t>, bool, std::uint64_t>> shown;
};

// The window's state the comments read: the tool in use, the window's
// size in pixels and whether the left panel shows.
struct CommentWindowState {
  const protocol::Tool& tool;
  const shell::PhysicalSize& window_size;
  const bool& left_panel_shown;
};

class CommentThreads {
 public:
  // `pan_key` is the canvas pan's key, which typing a reply releases;
  // a comment's node is selected through `selection`; `keys` answers a
  // command key nothing here takes.
  CommentThreads(EditorContext& context, AgentState& desk, Bands& bands, SelectionChanges& selection,
                 const Playback& playback, const ControlConnection& control, PanKey& pan_key, AgentPumpActions& agent,
                 KeyboardFocus& keys, DocumentEdits& document, CommentWindowState window, const ui::Palette& palette)
      : context_(context),
        agent_state_(desk),
        bands_(bands),
        selection_(selection),
        playback_(playback),
        control_(control),
        pan_key_(pan_key),
        agent_(agent),
        keys_(keys),
        document_(document),
        window_(window),
        palette_(palette) {
    install_comment_popover();
  }
  ~CommentThreads();
  CommentThreads(const CommentThreads&) = delete;
  CommentThreads& operator=(const CommentThreads&) = delete;

  [[nodiscard]] const CommentReplies& replies() const { return replies_; }
  // The open reply's field holds `text`, as if typed there.
  void write_reply(std::string text) { replies_.field.begin(std::move(text)); }

  // ------------------------------------------------------------ replies
  // Opens a comment's reply (the typed reply stays when it is the open
  // one), moving the camera to its pin when asked and the pin lies outside
  // the visible canvas; nothing for a node that is no comment of the open
  // scene.
  void open_comment(const domain::NodeId& comment, bool scroll_into_view);
  // Closes the reply; with `discard`, an empty comment nobody wrote in goes.
  void close_comment(bool discard);
  // Flips the open comment between open and resolved (an undo step);
  // nothing without an open comment.
  void toggle_comment_resolved();
  // Sends the reply as a prompt: the person's message goes into the thread
  // (not an undo step) and one run is queued; refusals say nothing.
  void send_comment_reply();
  // A prompt note's "Run": its text is queued as one run with the frame the
  // note refers to as context; false (nothing queued) while no agent takes
  // a prompt, one is waiting or running, a prototype plays, or the note is
  // no prompt of the open scene, is blank or longer than 4096 bytes, or
  // refers to no frame.
  bool send_note_prompt(const domain::NodeId& note);
  // Keeps the reply and the conversations in step with the project and
  // rebuilds the comments widget (pins, panel, popover), which is drawn
  // again: the stamp below moves.
  void reload_agent_threads();
  // Moved each time the comments widget and the reply field are rebuilt.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }
  // Writes each shown turn into its bound comment thread, outside the
  // undo history; an unchanged message changes nothing.
  void mirror_turns_to_comments();
  // Where a comment's pin sits in the scene; none for a node that is no
  // comment, a comment without anchor or one whose target is gone.
  [[nodiscard]] std::optional<base::Vec2> comment_anchor(const domain::NodeId& comment) const;
  // The node of the open scene that a comment points at, with its name;
  // none when it names no node there.
  [[nodiscard]] std::optional<std::pair<domain::NodeId, std::string>> comment_target_node(
      const domain::NodeId& node) const;

  // ------------------------------------------------- control requests
  // A control client's reply, one undo step signed with the client's name.
  [[nodiscard]] protocol::Reply append_comment_reply(const base::Uuid& comment, const std::string& text,
                                                     const std::vector<std::string>& activity);
  [[nodiscard]] protocol::Reply set_comment_resolved(const base::Uuid& comment, bool resolved);

  // -------------------------------------------------------------- input
  // The comment tool's press at `p` (scene coordinates): a new comment at
  // the pointer whose reply opens; false when the tool is not the comment
  // tool, a prototype plays or the open scene is no 2D scene.
  bool press_comment_tool(base::Vec2 p);
  // A press (kind 1) or scroll (kind 3) at a window point (physical pixels)
  // over the comments panel, a pin or the popover; true when it was taken.
  bool agent_panel_pointer(std::uint8_t kind, base::Vec2 point, float delta);
  // A pointer event of the window at the cursor (physical pixels) for the
  // comments: presses of the primary button and wheel scrolls; true when
  // taken.
  bool comment_pointer_event(const shell::WindowEvent& event, base::Vec2 cursor);
  // A key while the reply field has the keyboard: Return sends, Escape
  // closes (dropping an empty new comment), others edit the reply; cut,
  // copy and paste go through `clipboard`.
  protocol::Reply comment_reply_key(const shell::LogicalKey& key, const std::optional<std::string>& text,
                                    shell::Modifiers modifiers, const application::clipboard::Clipboard* clipboard);
  // A secondary press at `p` (window points) on the open popover's reply
  // field, 236 × 36 points from 12 points in and 40 above its bottom,
  // focuses the field and answers whether its text has a selection; none
  // elsewhere or while no popover shows.
  std::optional<bool> comment_reply_text_context(base::Vec2 p);
  // A key of the text menu opened on the reply field, as pressed with the
  // command key there: cut, copy and paste through the clipboard.
  void comment_reply_menu_key(const ui::KeyEvent& key, const application::clipboard::Clipboard* clipboard);

  // ------------------------------------------------------------ drawing
  // Rebuilds the comments widget from the open scene (step 4 of the reload).
  void rebuild_comments_widget();
  // The comments as drawn this frame: the pins and the panel (under), the
  // popover (over the canvas chrome).
  [[nodiscard]] std::pair<selection::Overlay, selection::Overlay> comment_overlays(const camera::Camera2d& view) const;

 private:
  // The visible canvas area in window points: the window less the left
  // panel, the right panel and the top bar.
  [[nodiscard]] ui::Rect comment_canvas_area() const;
  // The popover as drawn this frame, for the panels' tooltip search.
  [[nodiscard]] std::optional<CommentPopover> comment_popover() const;
  // Gives the panels' tooltip search its read of the popover.
  void install_comment_popover();

  EditorContext& context_;
  AgentState& agent_state_;
  Bands& bands_;
  SelectionChanges& selection_;
  const Playback& playback_;
  const ControlConnection& control_;
  PanKey& pan_key_;
  AgentPumpActions& agent_;
  KeyboardFocus& keys_;
  DocumentEdits& document_;
  CommentWindowState window_;
  const ui::Palette& palette_;
  CommentReplies replies_;
  ShownStamp shown_;
};

}  // namespace florn::renderer::window
