#pragma once
// `CanvasTextEntry`: native text entry on the canvas. It begins an entry on a
// text node, writes each change into the document as the node's spans
// inside one open gesture per run, commits the run after a pause, a change
// of kind or a caret move, and ends the entry when the keyboard goes
// elsewhere or the node changed under it. The canvas keys reach it through
// `key`, the input method through `composition`, the tools through
// `TextTyping`. The input method composes on the native window of its
// `TextEntryWindowState`; the window's clock it asks of its `TextEntryHost`.

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"
#include "editor/agent/text_entry.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/documents/text_typing.hpp"
#include "editor/context/mutation_error.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class PickerSync;
class DocumentEdits;

class ProtocolEdits;
class KeyboardFocus;
class LayerRows;
struct Playback;
class SelectionChanges;
class PendingJobs;
class ComposerPrompt;

// What the text entry asks of the editor; the window implements it.
class TextEntryHost {
 public:
  // The keyboard goes back to the canvas.
  [[nodiscard]] virtual Instant window_now() const = 0;

 protected:
  ~TextEntryHost() = default;
};

// The window's state the text entry reads: whether a gizmo handle is
// dragged (no entry begins then) and the native window the input method
// composes in (none without one).
struct TextEntryWindowState {
  const bool& gizmo_drag;
  const std::shared_ptr<shell::Window>& native_window;
};

class CanvasTextEntry final : public TextTyping {
  // A run of changes of one kind closer together than this is one undo
  // step; an open run also commits once it has been idle this long.
  static constexpr std::chrono::milliseconds kRunPause{750};

 public:
  // The node an entry begins on is selected through `selection`; `keys`
  // takes the keyboard back from a panel when an entry begins; the
  // `pickers` follow the changed text.
  CanvasTextEntry(const EditorContext& context, const PendingJobs& work, const Playback& playback, ProtocolEdits& edits,
                SelectionChanges& selection, LayerRows& layer_rows, ComposerPrompt& composer, KeyboardFocus& keys,
                PickerSync& pickers, DocumentEdits& document, TextEntryWindowState window, TextEntryHost& host)
      : context_(context),
        work_(work),
        playback_(playback),
        edits_(edits),
        selection_(selection),
        layer_rows_(layer_rows),
        composer_(composer),
        keys_(keys),
        pickers_(pickers),
        document_(document),
        window_(window),
        host_(host) {}
  CanvasTextEntry(const CanvasTextEntry&) = delete;
  CanvasTextEntry& operator=(const CanvasTextEntry&) = delete;

  // Starts an entry on a text node of the open 2D scene, caret at the end,
  // shaped at the scale the node is seen with, after ending any other;
  // nothing while a gesture, a save commit, playback or a gizmo drag is
  // open, or for any other node.
  void begin(const domain::NodeId& node) override;
  // Ends the entry and commits its run (input-method text off); nothing
  // without one.
  void end() override;
  // Commits the entry's open run as one undo step; the entry goes on.
  void commit();
  [[nodiscard]] std::optional<TypedText> typed_text() const override;
  void place_caret(bool extend, base::Vec2 local) override;
  // Whether the entry still edits what it began on: the same open scene at
  // the same zoom, its node a text node with the spans it last wrote, and
  // nothing else selected.
  [[nodiscard]] bool fits() const;
  // A canvas key while text is edited: true when the entry took it.
  bool key(const shell::events::KeyboardInput& key);
  // An input method's composition (shown marked, caret and selection by
  // byte offsets) or its commit (one step of its own) while text is edited:
  // true when the entry took it.
  bool composition(const shell::WindowEvent& event);
  // The open run commits once idle for the run pause; `idle_deadline` is
  // when that falls due (none while no run is open).
  void commit_idle_run(Instant now);
  [[nodiscard]] std::optional<Instant> idle_deadline() const;
  // Moved whenever what the entry draws changed: opened, its caret or text
  // moved, its composition changed, ended.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }
  // Whether an entry holds the keyboard.
  [[nodiscard]] bool open() const { return open_; }
  [[nodiscard]] const TextEntry* entry() const { return entry_.get(); }

 private:
  // One change made `at`: an insertion of `typed` or a deletion (by words
  // with `by_word`), joining the open run unless the kind changed, the run
  // pause passed since the run's last change or `commit_after` is set. A
  // refused replacement ends the entry.
  void edit(TextEntryEdit kind, std::string_view typed, bool by_word, bool commit_after, Instant at);
  // The entry's caret or text changed: it is drawn again, and the input
  // method is told where the caret is on screen (window pixels), so its
  // candidates open beside it (not without an entry or a caret).
  void place_ime_cursor();

  const EditorContext& context_;
  const PendingJobs& work_;
  const Playback& playback_;
  ProtocolEdits& edits_;
  SelectionChanges& selection_;
  LayerRows& layer_rows_;
  ComposerPrompt& composer_;
  KeyboardFocus& keys_;
  PickerSync& pickers_;
  DocumentEdits& document_;
  TextEntryWindowState window_;
  TextEntryHost& host_;
  // The open run's last change; none while no run is open.
  std::optional<Instant> run_instant_;
  bool open_ = false;
  std::unique_ptr<TextEntry> entry_;
  ShownStamp shown_;
};

}  // namespace florn::renderer::window
