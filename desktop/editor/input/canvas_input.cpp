// The canvas side of the window's input: the pointer handed to the canvas
// tools as events (input/canvas_tools.hpp), the tools whose logic is still
// the road's, the hover, wheel panning and zooming, and what playback asks
// of the canvas.

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>
#include <utility>

#include <spdlog/spdlog.h>

#include "domain/scene/command/command_kinds.hpp"
#include "base/text/describe_record.hpp"
#include "editor/documents/document_edits.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/input/canvas_commands.hpp"
#include "editor/input/canvas_input.hpp"
#include "editor/input/canvas_panels.hpp"
#include "editor/input/canvas_press_targets.hpp"
#include "editor/input/playing_prototype.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/path_edit/path_edit_geometry.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/pick/pick.hpp"
#include "renderer/interaction/shortcuts/binding.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kTopBarPoints = 48.0F;
constexpr float kTopBarLeftPoints = 88.0F;
// Turns one wheel line into pixels for panning.
constexpr float kLinePixels = 40.0F;
// Zoom factor for one wheel line; deltas are exponents, so scrolling back by the same amount
// undoes the zoom, short of its limits.
constexpr float kLineZoom = 1.12F;
constexpr float kPixelZoom = 1.003F;

bool held(shell::Modifiers modifiers, shell::Modifiers bit) { return (modifiers & bit) != 0; }

// Null when no scene is open, so callers check before use.
const domain::Scene* scene_of(const domain::Document& document, const std::optional<domain::SceneId>& id) {
  return id ? document.scene(*id) : nullptr;
}

}  // namespace

// ----------------------------------------------------- pointer and hover

base::Vec2 CanvasInput::pointer_scene() const {
  return camera().screen_to_scene({static_cast<float>(pointer_.cursor.x), static_cast<float>(pointer_.cursor.y)});
}

// What lies over the canvas is asked first, so a node under a panel or control is never hovered.
// The controls are tested in pixels, the panels and the top bar in points.
std::optional<NodeHandle> CanvasInput::hover_target() const {
  // The floor keeps the divisions below finite when the scale is zero.
  const auto scale = static_cast<float>(std::max(context_.view.scale, 0.1));
  const base::Vec2 pixel{static_cast<float>(pointer_.cursor.x), static_cast<float>(pointer_.cursor.y)};
  if (canvas_chrome::covers(pixel, parts_.panels.canvas_controls_layout()) ||
      parts_.panels.panels_cover(pixel.x / scale, pixel.y / scale)) {
    return std::nullopt;
  }
  // At scale 2 a cursor at pixel (200, 90) is at point (100, 45), inside the bar, and hovers
  // nothing. Left of 88 points this test lets the cursor through.
  if (pixel.y / scale <= kTopBarPoints && pixel.x / scale >= kTopBarLeftPoints) return std::nullopt;
  return parts_.targets.canvas_hit(pointer_scene());
}

// ---------------------------------------------------------------- press

PointerEvent CanvasInput::pointer_event(Instant time) const {
  const base::Vec2 pixel{static_cast<float>(pointer_.cursor.x), static_cast<float>(pointer_.cursor.y)};
  // The scene point is fixed with the camera of this moment; a later pan or zoom does not change
  // the event.
  return PointerEvent{pixel, camera().screen_to_scene(pixel), pointer_.modifiers, time, parts_.tools.click_count(time, pixel)};
}

void CanvasInput::canvas_press(const PointerEvent& event) {
  const domain::Scene* scene = scene_of(session().document(), session().open_scene());
  // Without an open scene the press is dropped before any tool sees it, as the tools need the
  // scene's kind.
  if (scene == nullptr) return;
  (void)parts_.tools.press(event, scene->kind());
}

CanvasTools::WindowTools CanvasInput::window_tools() {
  CanvasTools::WindowTools tools;
  // These handlers capture `this`, so they must not be called once this object is gone.
  tools.prototype_link.press = [this](const PointerEvent& event) { return press_prototype_link(event.pixel); };
  // The comment tool's press, then a prompt note's "Run".
  tools.comment.press = [this](const PointerEvent& event) {
    // The note is tried only when the comment tool declines the press.
    return parts_.targets.press_comment_tool(event.scene) || press_note_run(event.scene);
  };
  return tools;
}


// ------------------------------------------------------ pointer and keys

void CanvasInput::pointer_moved(const PointerEvent& event) {
  // A pan under way takes the move before any tool, and the hover stays as it was until the pan
  // ends.
  if (parts_.tools.pan().active()) {
    parts_.tools.move_pan(event);
    return;
  }
  if (parts_.tools.move(event)) return;
  std::optional<NodeHandle> next = hover_target();
  // Compared by node, before `next` is moved from, so moving about within one node causes no
  // redraw.
  const bool changed = next.has_value() != hover_.has_value() || (next && hover_ && next->node != hover_->node);
  hover_ = std::move(next);
  if (changed) redraw();
}

void CanvasInput::canvas_release(const PointerEvent& event) {
  parts_.tools.release(event);
}

// Drops every gesture and everything thought held, the space key, the primary button and the
// modifiers, so the next input starts from a clean state.
void CanvasInput::settle_canvas_input() {
  parts_.tools.settle();
  parts_.document.abandon_gesture();
  pointer_.space_held = false;
  parts_.tools.set_primary_held(false);
  pointer_.modifiers = 0;
  if (hover_) {
    hover_.reset();
    redraw();
  }
}

void CanvasInput::secondary_click() {
  // No context menu in this build: a right press only ends a pending drag.
  if (parts_.tools.transform().active() || parts_.tools.marquee().active()) {
    // The click brings no event of its own, so the release is built from the last known cursor and
    // the window's clock.
    canvas_release(pointer_event(host_.window_now()));
  }
}

// ---------------------------------------------------------------- wheel

void CanvasInput::scroll_canvas(std::optional<base::Vec2> lines, std::optional<base::Vec2> pixels) {
  parts_.commands.end_text_entry();
  // Looked up after the text entry ends, because landing the typed text may change the document
  // this points into.
  const domain::Scene* scene = scene_of(session().document(), session().open_scene());
  const bool control_held = held(pointer_.modifiers, shell::Modifier::control) || held(pointer_.modifiers, shell::Modifier::command);
  if (scene != nullptr && scene->kind() == domain::SceneKind::ThreeD && parts_.orbit) {
    if (held(pointer_.modifiers, shell::Modifier::shift)) {
      // Pixels win when both are given. `lines` is read unchecked here, so a 3D scene needs one of
      // the two set.
      const base::Vec2 d = pixels ? *pixels : base::Vec2{lines->x * kLinePixels, lines->y * kLinePixels};
      (void)parts_.orbit->pan_by(d.x, d.y);
    } else {
      // 40 pixels count as one line (40 × 0.025 = 1), matching `kLinePixels`.
      const float exponent = pixels ? pixels->y * 0.025F : lines->y;
      const float factor = std::pow(kLineZoom, exponent);
      // An extreme delta can take the power to infinity or zero; the distance is then left alone.
      // One line forward takes a distance of 10 to about 8.93.
      if (std::isnormal(factor) && factor > 0) {
        parts_.orbit->distance = std::clamp(parts_.orbit->distance / factor, 0.05F, 10000.0F);
      }
    }
    redraw();
    // A 3D scene with an orbit ends here, so the 2D camera below is untouched.
    return;
  }
  const float x = static_cast<float>(pointer_.cursor.x);
  const float y = static_cast<float>(pointer_.cursor.y);
  if (pixels) {
    if (control_held) {
      // Zooms about the cursor, not the window's centre; 100 pixels give a factor of about 1.35.
      camera().zoom_by_at(std::pow(kPixelZoom, pixels->y), x, y);
    } else {
      // Dividing by the zoom keeps the content in step with the scroll: at zoom 2, 10 pixels move
      // the centre by 5 units.
      camera().center = camera().center - base::Vec2{pixels->x / camera().zoom, pixels->y / camera().zoom};
    }
  } else if (lines) {
    // A purely vertical wheel step zooms even without a modifier; a step with a sideways part
    // pans.
    if (control_held || lines->x == 0.0F) {
      camera().zoom_by_at(std::pow(kLineZoom, lines->y), x, y);
    } else {
      // Same direction as the pixel pan: at zoom 2 one line moves the centre by 20 units.
      camera().center = camera().center + base::Vec2{lines->x * -kLinePixels / camera().zoom,
                                                   lines->y * -kLinePixels / camera().zoom};
    }
  }
  redraw();
}

// ------------------------------------------------ what the areas ask

bool CanvasInput::canvas_panning() const {
  // The held space key counts even before a drag starts.
  return pointer_.space_held || parts_.tools.pan().middle() || parts_.tools.pan().active();
}

bool CanvasInput::canvas_busy() const { return parts_.tools.busy(); }

bool CanvasInput::canvas_held(bool path) const {
  // A path the pen is drawing, or a create or path-point drag under way.
  const bool drawing = parts_.tools.create().drag().has_value() || (path && parts_.tools.path_edit().active());
  return parts_.prototype.playing() || parts_.tools.transform().active() || parts_.tools.marquee().active() ||
         gizmo_drag_ || drawing;
}


bool CanvasInput::authoring_gesture() const {
  // Unlike `canvas_held`, this counts panning but neither playback nor a path being edited.
  return gizmo_drag_ || parts_.tools.transform().active() || parts_.tools.marquee().active() ||
         parts_.tools.create().active() ||
         canvas_panning();
}

AuthoringView CanvasInput::leave_authoring() {
  // Copies the state before anything is cleared; `return_to_authoring` puts the same values back.
  AuthoringView view{session().open_scene(), camera(), parts_.orbit, session().selection(),
                     parts_.targets.entered_slot()};
  hover_.reset();
  // Keeps a click made before leaving from pairing with a later one as a double click.
  parts_.tools.forget_repeat_click();
  return view;
}

void CanvasInput::return_to_authoring(AuthoringView view) {
  session().put_open_scene(view.open_scene);
  camera() = view.camera;
  parts_.orbit = view.orbit;
  session().put_selection(std::move(view.selection));
  parts_.targets.set_entered_slot(view.entered_container);
  parts_.tools.forget_repeat_click();
  // Comes last, since the hit test maps the cursor through the camera restored above.
  hover_ = hover_target();
}


}  // namespace florn::renderer::window
