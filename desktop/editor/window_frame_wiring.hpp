/*
 * Answers a frame's questions and passes on its requests through adapters that hold references to
 * the window's areas and no state of their own. Each answer is read at the call, so it can differ
 * before and after a sync, rebuild or refresh within the same frame. The areas given to the
 * constructors must outlive the adapters. Scenes, surfaces and other pointers handed out are
 * borrowed from those areas, and null means there is nothing of that kind to draw.
 */
#pragma once
// What the canvas frame reads and asks of the window's areas, by the role
// each plays in a frame (canvas_frame.hpp): the screens drawn in place of
// the editor, the panels and the tooltip, the canvas chrome, the pickers,
// the edits in progress and the work a frame waits on. Each class answers
// one of the frame's interfaces from the areas that hold what it asks.

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "editor/agent/agent_state.hpp"
#include "editor/agent/comment_threads.hpp"
#include "editor/agent/canvas_text_entry.hpp"
#include "editor/canvas_frame.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/exports/exports.hpp"
#include "editor/frames/frame_waits.hpp"
#include "editor/images/image_store.hpp"
#include "editor/images/image_imports.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/input/text_menu.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/onboarding/onboarding_screen.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/upkeep_actions.hpp"
#include "editor/tooltip/control_tooltips.hpp"
#include "editor/workers/background_work.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"

namespace florn::renderer::window {

// The screens from the screens' state, the onboarding screen and the
// agent's onboarding band; their bands rebuilt by the screens' upkeep.
class WindowFrameScreens final : public FrameScreens {
 public:
  WindowFrameScreens(Screens& screens, const Playback& playback, const OnboardingScreen& onboarding,
                     const AgentState& agent, UpkeepActions& upkeep)
      : screens_(screens), playback_(playback), onboarding_(onboarding), agent_(agent), upkeep_(upkeep) {}

  [[nodiscard]] bool onboarding_shown() const override { return onboarding_.shown(); }
  [[nodiscard]] ScreenKind screen_kind() const override { return screens_.kind(); }
  // This reads the agent's state while onboarding_shown asks the onboarding screen, so the two
  // answers are independent: a shown screen does not promise a scene here, and the caller still
  // has to check for null.
  [[nodiscard]] const domain::Scene* onboarding_scene() const override {
    // The scene lies inside the band, hence the test first. The address is only good while that
    // band stays in place.
    return agent_.onboarding().band ? &agent_.onboarding().band->surface.scene : nullptr;
  }
  [[nodiscard]] const domain::Scene* screen_scene() const override {
    const BandScreen* up = screens_.up();
    return up != nullptr ? &up->scene() : nullptr;
  }
  [[nodiscard]] const domain::Scene* welcome_chooser_scene() const override {
    return screens_.welcome_chooser() ? &screens_.welcome_chooser()->surface().scene : nullptr;
  }
  [[nodiscard]] const prototype::PrototypeScreenRender* playing_here() const override {
    // Null in three cases: playback is not running, even if a screen is still held; the Present
    // window is open, so the prototype is not drawn here as well; or playback runs but holds no
    // screen yet.
    return playback_.running && !screens_.present() ? playback_.screen.get() : nullptr;
  }
  // Fetch scene pointers after this call, since nothing here keeps one taken earlier valid across
  // a rebuild.
  void rebuild_screen_bands() override { upkeep_.rebuild_overlay_bands(); }

 private:
  Screens& screens_;
  const Playback& playback_;
  const OnboardingScreen& onboarding_;
  const AgentState& agent_;
  UpkeepActions& upkeep_;
};

// The panels from the bands, their upkeep from `PanelController`, the tooltip
// from the control tooltips.
class WindowFramePanels final : public FramePanels {
 public:
  WindowFramePanels(const Bands& bands, PanelRequests& panel_controller, ControlTooltips& tooltips)
      : bands_(bands), panel_controller_(panel_controller), tooltips_(tooltips) {}

  // State set elsewhere reaches the bands through this sync. After a command opens the thread
  // view, for example, the bands give its rectangle once the sync has run, so syncing late draws
  // the previous panels.
  void sync_panels() override { panel_controller_.sync(); }
  // Const covers the adapter only: the report is the caller's and is passed on as a mutable
  // reference for the drawing to fill.
  [[nodiscard]] std::vector<BandView> recorded_bands(protocol::CaptureReport& report, float scale) const override {
    return bands_.draw_recorded(report, scale);
  }
  [[nodiscard]] std::optional<selection::Overlay> floating_band(protocol::CaptureReport& report,
                                                              const camera::Camera2d& view,
                                                              float scale) const override {
    return bands_.floating_overlay_recorded(report, view, scale);
  }
  [[nodiscard]] bool floating_open() const override { return bands_.floating_open(); }
  // More than a hit test on the drawn panels. With the thread view open in a 1280 × 800 window,
  // the point (400, 120) lies outside the view's rectangle and is still covered, because the open
  // view holds every point.
  [[nodiscard]] bool panels_cover(float x, float y) const override { return bands_.covers(x, y); }
  [[nodiscard]] bool prototype_mode() const override { return bands_.prototype_mode(); }
  // Time comes from the caller and no clock is read here. The overlay below shows the tooltip as
  // the last update left it, so update first.
  void update_tooltip(std::uint64_t now_ms) override { tooltips_.update(now_ms, false); }
  [[nodiscard]] selection::Overlay tooltip_overlay() const override { return tooltips_.overlay(); }

 private:
  const Bands& bands_;
  PanelRequests& panel_controller_;
  ControlTooltips& tooltips_;
};

// The canvas chrome from the widget input, the toast, the agent's composer
// and the comment threads.
class WindowFrameChrome final : public FrameChrome {
 public:
  WindowFrameChrome(const WidgetInput& widgets, const canvas_chrome::Toast& toast, const AgentState& agent,
                    CommentThreads& comments)
      : widgets_(widgets), toast_(toast), agent_(agent), comments_(comments) {}

  [[nodiscard]] canvas_chrome::ChromeLayout canvas_controls_layout() const override {
    return widgets_.canvas_controls_layout();
  }
  [[nodiscard]] canvas_chrome::PromptStripState prompt_strip_state(Instant now) const override {
    return widgets_.prompt_strip_state(now);
  }
  // Follows the text menu rather than the caret: the focus names a field while the menu is open on
  // it and returns to None when the menu closes, even though that field may keep the keyboard.
  [[nodiscard]] bool text_field_focused() const override { return widgets_.text_focus() != TextFocus::None; }
  // The flag changes as soon as the command or press is handled, so it can be ahead of the bands
  // until the next panel sync.
  [[nodiscard]] bool thread_open() const override { return agent_.composer().thread_open; }
  [[nodiscard]] selection::Overlay toast_overlay(const camera::Camera2d& view,
                                                 const canvas_chrome::ChromeLayout& layout, bool raised,
                                                 const canvas_chrome::ChromePalette& palette,
                                                 const canvas_chrome::TextMeasure& measure) const override {
    return toast_.overlay_with_context(view, layout, raised, palette, measure);
  }
  // Kept apart from comment_overlays, which does not ask for a rebuild itself; changed comments
  // need this call first.
  void rebuild_comments() override { comments_.rebuild_comments_widget(); }
  [[nodiscard]] std::pair<selection::Overlay, selection::Overlay> comment_overlays(
      const camera::Camera2d& view) const override {
    return comments_.comment_overlays(view);
  }

 private:
  const WidgetInput& widgets_;
  const canvas_chrome::Toast& toast_;
  const AgentState& agent_;
  CommentThreads& comments_;
};

// The pickers from their sessions, the image panel from the image imports.
class WindowFramePickers final : public FramePickers {
 public:
  WindowFramePickers(Pickers& pickers, ImageImports& image_imports)
      : pickers_(pickers), image_imports_(image_imports) {}

  [[nodiscard]] selection::Overlay colour_picker_overlay(const camera::Camera2d& view) const override {
    return pickers_.colour_picker_overlay(view);
  }
  [[nodiscard]] const widgets::surface::Surface* colour_picker_surface() const override {
    // Constness does not pass through a reference member, so pickers_ is mutable even in this
    // const method. The const local makes the call below use the read-only accessor.
    const Pickers& pickers = pickers_;
    // The surface belongs to the open session, so the pointer must not be kept past the picker's
    // closing.
    return pickers.colour_picker() ? &pickers.colour_picker()->picker.surface() : nullptr;
  }
  [[nodiscard]] selection::Overlay image_chooser_overlay(const camera::Camera2d& view) override {
    return image_imports_.image_chooser_overlay(view);
  }
  // Not const, unlike the colour picker's overlay, so the frame needs a mutable adapter to draw
  // this one.
  [[nodiscard]] selection::Overlay font_picker_overlay(const camera::Camera2d& view) override {
    return pickers_.font_picker_overlay(view);
  }
  [[nodiscard]] const widgets::surface::Surface* font_picker_surface() const override {
    const Pickers& pickers = pickers_;
    return pickers.font_picker() ? &pickers.font_picker()->picker.surface() : nullptr;
  }

 private:
  Pickers& pickers_;
  ImageImports& image_imports_;
};

// The gizmo's target from `SelectionOperations`, the text typed into from
// `CanvasTextEntry`.
class WindowFrameEdits final : public FrameEdits {
 public:
  WindowFrameEdits(const SelectionOperations& selection, const CanvasTextEntry& text_entry)
      : selection_(selection), text_entry_(text_entry) {}

  [[nodiscard]] std::optional<GizmoTarget> gizmo_target(GizmoMode mode) const override {
    return selection_.gizmo_target(mode);
  }
  [[nodiscard]] const TextEntry* text_entry() const override { return text_entry_.entry(); }

 private:
  const SelectionOperations& selection_;
  const CanvasTextEntry& text_entry_;
};

// The work from `ImageStore`, `BackgroundWork`, the frame waits and
// `Exports`.
class WindowFrameWork final : public FrameWork {
 public:
  WindowFrameWork(ImageStore& images, BackgroundWork& work, const FrameWaits& waits, Exports& exports)
      : images_(images), work_(work), waits_(waits), exports_(exports) {}

  [[nodiscard]] bool capture_or_export_pending() const override {
    // Either one is enough, and both are only looked at, not taken: a pending capture with no
    // export answers true.
    return work_.pending_capture().has_value() || work_.pending_export().has_value();
  }
  void hold_surface_refresh() override { exports_.hold_surface_refresh(); }
  [[nodiscard]] bool first_frame_of_document() const override { return waits_.first_frame_of_document(); }
  [[nodiscard]] bool images_loading() const override {
    const ImageStore& images = images_;
    // A store without assets yet answers false, so false means nothing is loading, not that every
    // image has arrived.
    return images.assets() && images.assets()->loading();
  }
  void release_heap_if_done(bool waiting) override { (void)work_.release_heap_if_done(waiting); }
  void refresh_images() override { images_.refresh(); }
  // Taken by value so the set can be moved into the request without a copy.
  void load_visible_images(std::set<domain::AssetId> visible) override {
    images_.request_visible(std::move(visible));
    // Drained after the request: the other way round, anything the request makes ready at once
    // would wait for the next call.
    images_.drain();
  }

 private:
  ImageStore& images_;
  BackgroundWork& work_;
  const FrameWaits& waits_;
  Exports& exports_;
};

}  // namespace florn::renderer::window
