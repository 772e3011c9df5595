#pragma once
// `Pickers`: the editor's colour and font pickers over the canvas. It holds
// the one colour picker session bound to an inspector paint row (opening,
// placement, the commands its widget answers, input, the image fill with
// its import and the screen sampler's answer) and the one font picker
// opened from the text family row. The clipboard, the keyboard's other
// owners and the menus it asks of its `PickerFields`; whether the canvas
// holds the pointer, of its `CanvasHold`; the shared image panel is an
// `ImagePanel`. It is the editor's `PickerSync`, the image imports'
// `PickerImageFill` and the tooltips' `ShownPickers`.
// Start with `open_colour_picker` and `finish_picker_step`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/clipboard/clipboard.hpp"
#include "application/documents/document_store.hpp"
#include "base/math/vec2.hpp"
#include "domain/paint/paint.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/images/picker_images.hpp"
#include "editor/panels/inspector_view.hpp"
#include "editor/panels/picker_sync.hpp"
#include "editor/picker/canvas_hold.hpp"
#include "editor/picker/colour_picker_session.hpp"
#include "editor/picker/font_picker_session.hpp"
#include "editor/picker/picker_fields.hpp"
#include "editor/picker/shown_pickers.hpp"
#include "editor/picker/stale_menu.hpp"
#include "editor/workers/image_work.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "shell/shell.hpp"
#include "ui/events.hpp"

namespace florn::renderer::window {

class ControlRequests;
class DocumentEdits;

class PanelRequests;
struct CursorPosition;
class CommandExecutor;
class ProtocolEdits;
class ImageStore;
class ImageJobs;
class PendingJobs;

class Pickers final : public PickerSync, public PickerImageFill, public ShownPickers {
 public:
  // The window's pieces, read when used: the theme palette, the loop's
  // proxy (none without a loop) and the document store.
  struct WindowParts {
    const Palette& theme;
    const std::optional<EventProxy>& proxy;
    const std::shared_ptr<const application::documents::DocumentStore>& documents;
    // The pointer in the window, in physical pixels, and the window's size.
    const CursorPosition& cursor;
    const shell::PhysicalSize& size;
  };

  // `commands` runs a command the person gave (its refusal is logged); a
  // shadow's colour is set through `PanelController`'s effect row edit; `menu`
  // closes with the pickers when its selection context moved on; a picker
  // opens on what `inspector` condenses of the selection. The picker's
  // image paint goes to the image worker through `image_jobs`.
  Pickers(EditorContext& context, const PendingJobs& work, ImageJobs& image_jobs, ImageStore& images, ProtocolEdits& edits,
          CommandExecutor& commands, ImagePanel& panel, const PanelRequests& panel_controller, StaleMenu& menu,
          ControlRequests& requests, const InspectorSelection& inspector, PickerFields& fields, DocumentEdits& document,
          const CanvasHold& canvas, WindowParts window)
      : context_(context),
        work_(work),
        image_jobs_(image_jobs),
        images_(images),
        edits_(edits),
        commands_(commands),
        panel_(panel),
        panel_controller_(panel_controller),
        menu_(menu),
        requests_(requests),
        inspector_(inspector),
        fields_(fields),
        document_(document),
        canvas_(canvas),
        window_(window) {}
  Pickers(const Pickers&) = delete;
  Pickers& operator=(const Pickers&) = delete;

  // ============================================================ Colour picker
  // Opens a picker for paint `index` of the fill (slot -1) or of stroke
  // `slot` of every selected node; nothing while something else holds the
  // pointer or the document, or when a selected node lacks the paint.
  void open_colour_picker(const ColourPickerRequest& request);
  // Closes the picker, aborting its open gesture.
  void close_colour_picker();
  // After a change of the document, selection or open scene: a picker whose
  // selection context moved on is closed (the font picker too).
  void sync_pickers();
  // The pickers' sync, then the canvas context menu's.
  void sync_colour_picker() override;
  // A pointer event (phase 0 move, 1 press, 2 release) at the cursor; true
  // whenever a picker is open, which then takes every pointer event.
  bool colour_picker_pointer(std::uint8_t phase);
  // A wheel step (points) over the picker's style swatches; false elsewhere.
  bool colour_picker_scroll(float dx, float dy);
  // A key for the open picker; true when it took it.
  bool colour_picker_key(const shell::events::KeyboardInput& key);
  // A text edit for the picker's focused field.
  void colour_picker_edit_key(const ui::KeyEvent& edit);
  // The imported image becomes the picker's image paint, or the picker
  // shows that the import failed.
  void apply_colour_picker_image(const domain::AssetId& asset);
  void refuse_colour_picker_image(std::string_view reason);
  // The paint lists a picker request gathers, one per selected node (a
  // single one for the prototype background); none when nothing may open.
  [[nodiscard]] std::optional<std::vector<std::vector<domain::Paint>>> colour_picker_lists(
      const domain::Scene& scene, const ColourPickerRequest& request) const;
  // The screen sampler the picker's pipette uses (the X11 one by default).
  void set_colour_sampler(std::shared_ptr<const application::clipboard::ColourSampler> sampler);
  [[nodiscard]] const std::optional<ColourPickerSession>& colour_picker() const { return colour_picker_; }
  [[nodiscard]] const widgets::colour::ColourPicker* shown_colour_picker() const override {
    return colour_picker_ ? &colour_picker_->picker : nullptr;
  }
  // What a text menu at (`x`, `y`) finds in the open picker's hex field
  // (0: text without a selection, 1: a selection, 2: not over the field).
  [[nodiscard]] std::uint8_t colour_picker_text_context(float x, float y) {
    return colour_picker_->picker.text_context(x, y);
  }
  // The picker as the frame draws it (window points).
  [[nodiscard]] selection::Overlay colour_picker_overlay(const camera::Camera2d& view) const;
  // Places the open picker's panel for the window's size.
  void place_colour_picker();
  // The screen sampler answered.
  void handle_colour_sampled();
  // A chosen file that answers the picker's image request; false when it
  // answers none.
  bool picker_image_file_chosen(const ImageFileChosenEvent& event) override;
  // The image fill's import waits for the image worker.
  [[nodiscard]] const std::optional<LocalImagePlacement>& image_fill() const { return local_image_placement_; }
  [[nodiscard]] bool image_fill_waits() const override { return local_image_placement_.has_value(); }
  // The image worker's answer to the picker's image fill.
  void finish_picker_image(image_assets::ImportOutcome outcome) override;

  // ============================================================== Font picker
  // Opens the picker under the family row whose top is `row_y` (points)
  // when the selection takes "text family"; nothing while playback, a save
  // commit, a gesture or a drag runs. A pick edits every selected text node
  // as one undo step; closing it changes nothing.
  void open_font_picker(float row_y);
  // Closes a picker whose selection, open scene or document moved on, or
  // that the colour picker covers.
  void sync_font_picker();
  // Drops the picker, changing nothing.
  void close_font_picker() {
    font_picker_.reset();
    shown_.moved();
  }
  // A pointer event (phase 0 move, 1 press, 2 release) at the cursor; true
  // whenever a picker is open, which then takes every such event.
  bool font_picker_pointer(std::uint8_t phase);
  // A wheel step over the picker's list; false elsewhere.
  bool font_picker_scroll(float dx, float dy);
  // A key for the open picker; true when it took it (undo, redo and save
  // stay the window's).
  bool font_picker_key(const shell::events::KeyboardInput& key);
  // One text edit of the picker's filter.
  void font_picker_edit_key(const ui::KeyEvent& edit);
  [[nodiscard]] const std::optional<FontPickerSession>& font_picker() const { return font_picker_; }
  // Moved whenever what the pickers show changed: one opened, a step put
  // its session back or let it go, it scrolled, or it shows an error.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }
  [[nodiscard]] const widgets::font::FontPicker* shown_font_picker() const override {
    return font_picker_ ? &font_picker_->picker : nullptr;
  }
  // `session` is the open picker, in place of any other.
  void put_font_picker(FontPickerSession session) {
    font_picker_ = std::move(session);
    shown_.moved();
  }
  // What a text menu at `point` finds in the open picker's filter field.
  [[nodiscard]] widgets::font::TextContext font_picker_text_context(base::Vec2 point) {
    return font_picker_->picker.text_context(point);
  }
  // The picker as the frame draws it, placed under its row (window points).
  [[nodiscard]] selection::Overlay font_picker_overlay(const camera::Camera2d& view);

 private:
  // The window in points.
  [[nodiscard]] base::Vec2 window_points() const;
  [[nodiscard]] base::Vec2 cursor_points() const;
  // Runs the widget's commands in order; the first refusal closes the picker.
  void run_picker_commands(ColourPickerSession& session, widgets::colour::Commands commands);
  // The end of every picker step: the sampler, closing or putting back,
  // placement, the image panel and a redraw.
  void finish_picker_step(ColourPickerSession session);
  void open_colour_picker_image();
  [[nodiscard]] bool colour_picker_current(const ColourPickerSession& session) const;
  [[nodiscard]] bool font_picker_current(const FontPickerSession& session) const;
  void place_font_picker();
  // Runs the pick (while the picker's context holds) and keeps an open
  // picker.
  void finish_font_picker_step(FontPickerSession session, std::vector<protocol::Command> commands);

  EditorContext& context_;
  const PendingJobs& work_;
  ImageJobs& image_jobs_;
  ImageStore& images_;
  ProtocolEdits& edits_;
  CommandExecutor& commands_;
  ImagePanel& panel_;
  const PanelRequests& panel_controller_;
  StaleMenu& menu_;
  ControlRequests& requests_;
  const InspectorSelection& inspector_;
  PickerFields& fields_;
  DocumentEdits& document_;
  const CanvasHold& canvas_;
  WindowParts window_;
  std::optional<ColourPickerSession> colour_picker_;
  // The scene the open picker's image preview is drawn from, kept while the
  // image paint it shows stays the same (a new scene every frame would be
  // collected again every frame).
  struct ImagePreview {
    domain::Paint paint;
    domain::Scene scene;
  };
  mutable std::optional<ImagePreview> image_preview_;
  std::shared_ptr<const application::clipboard::ColourSampler> colour_sampler_;
  // The colour picker's image fill while its import runs.
  std::optional<LocalImagePlacement> local_image_placement_;
  std::optional<FontPickerSession> font_picker_;
  ShownStamp shown_;
};

}  // namespace florn::renderer::window
