// The Present window's life: opening it on the open scene's first frame,
// closing it, its events (size and scale, the bar and device menu, the
// wheel, Escape and close, pointer events handed on to the prototype) and
// its frames (canvas, the device with the playing screen, the flash of the
// clickable areas, the bar, the hint and the device menu).

#include "editor/present/presenter.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "base/uuid/uuid_generator.hpp"
#include "base/variant/overloaded.hpp"
#include "domain/scene/frame.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/input/canvas_pointer.hpp"
#include "editor/images/image_store.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/lifecycle/window_fit.hpp"
#include "editor/present/bar_layout.hpp"
#include "editor/present/bar_scene.hpp"
#include "editor/present/internal/chrome_parts.hpp"
#include "editor/present/picker_scene.hpp"
#include "editor/present/present_window.hpp"
#include "editor/screens/prototype_player.hpp"
#include "editor/screens/screens.hpp"
#include "editor/context/window_config.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "ui/palette.hpp"

namespace florn::renderer::window {

// Deleting needs the complete type, which present_window.hpp brings in here, so code that only
// knows the declaration can still hold the owning pointer.
void PresentWindowClose::operator()(PresentWindow* window) const { delete window; }

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kPresentWidth = 1200;  // points
constexpr std::uint32_t kPresentHeight = 1000;
constexpr shell::PhysicalSize kPresentMinimum{1064, 640};
// Turns wheel lines into points: three lines scroll by 120 points, before the device's zoom is
// taken into account.
constexpr float kWheelLine = 40.0F;  // points
constexpr auto kFlashTime = std::chrono::milliseconds(600);
constexpr float kFlashAlpha = 0.25F;
constexpr float kHintSize = 12.0F;
constexpr float kHintAbove = 48.0F;
constexpr std::string_view kHint = "Click outside the screen to show what is clickable";

// Overlay slots of a Present frame, drawn in this order: the canvas under
// the device, then the device with the playing screen, the flash, the bar
// with the hint, and the device menu over everything.
enum PresentSlot : std::size_t { kCanvasSlot = 0, kDeviceSlot = 1, kFlashSlot = 2, kBarSlot = 3, kMenuSlot = 4 };

// Maps channels from 0..255 to 0..1, so 51 becomes 0.2 and 255 becomes 1.
domain::Rgba opaque(ui::Rgb colour) {
  return {colour.red / 255.0F, colour.green / 255.0F, colour.blue / 255.0F, 1.0F};
}

camera::Camera2d camera_of(const present::CompositionCamera& camera) {
  return {camera.origin, camera.window, camera.zoom};
}

// The root's first child that is a frame: where playback starts.
std::optional<domain::NodeId> first_frame(const domain::Scene& scene) {
  // Looks at direct children only, in their stored order: with children text, frame A, frame B the
  // answer is A. A missing root, or a root without a frame, gives no value, and open() then opens
  // nothing.
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr) return std::nullopt;
  for (const domain::NodeId& child : root->children) {
    const domain::Node* node = scene.node(child);
    if (node != nullptr && node->data.get_if<domain::Frame>() != nullptr) return child;
  }
  return std::nullopt;
}

domain::SceneId scene_of(const prototype::PrototypeScreen& screen) {
  // The generic lambda compiles only while every kind of screen has a scene member.
  return std::visit([](const auto& s) { return s.scene; }, screen.value);
}

// One chrome scene as a band over the whole window of `size` points.
selection::Overlay band(const domain::Scene& scene, base::Vec2 size, const camera::Camera2d& view, float scale) {
  // The span borrows this local record, so it must live until render_bands returns.
  const BandView view_of{&scene, {0.0F, 0.0F, size.x, size.y}};
  return render_bands(std::span(&view_of, 1), view, scale);
}

// A recorded list of the device or the screen, drawn through its camera.
selection::RecordedOverlay recorded(scene_draw::DrawList list, const camera::Camera2d& camera) {
  // The list is moved into shared ownership, so the overlay does not depend on the caller's local
  // list.
  return selection::RecordedOverlay{base::Shared<scene_draw::DrawList>(std::move(list)), camera};
}

}  // namespace

// Null when there is no Present window. event() and frame() take the state out of screens_ while
// they work, so they use state->window instead of this.
shell::Window* Presenter::native_window() const {
  const PresentWindowPtr& present = screens_.present();
  return present ? present->window.get() : nullptr;
}

// ---------------------------------------------------------------- opening

void Presenter::request() {
  const domain::Scene* scene =
      context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  // Set afresh by each request: no open scene, a scene the document lacks, or one that is not 2D
  // clears the wish.
  present_requested_ = scene != nullptr && scene->kind() == domain::SceneKind::TwoD;
  if (shell::Window* present = native_window()) {
    present->set_visible(true);
    present->request_redraw();
    return;
  }
  // Creating a window needs the active event loop, which only open() is given, so here the wish is
  // noted and a redraw asked for.
  context_.redraw.request_redraw();
}

// Playback is started before the window is made, so a scene that cannot play never flashes up an
// empty window. From then on each failure must leave through fail, which stops that playback
// again. The state enters screens_ only once window and GPU both exist.
void Presenter::open(shell::ActiveEventLoop& loop) {
  if (screens_.present() || !context_.session.open_scene()) return;
  // 1.
  const domain::Scene* scene = context_.session.document().scene(*context_.session.open_scene());
  if (scene == nullptr) return;
  const std::optional<domain::NodeId> frame = first_frame(*scene);
  if (!frame) return;
  const domain::SceneId scene_id = scene->id();
  // 2.
  present::PresentControls controls;
  controls.device = scene->prototype_device();
  // 3.
  if (playback_.running) (void)player_.stop(playback_.runtime_token());
  // The old playback was stopped just above, so after a refusal neither the old nor a new one
  // runs.
  if (auto started = player_.start(scene_id, *frame); !started) {
    spdlog::warn("Present refused reason={}", started.error());
    return;
  }
  // 4 to 7.
  const auto fail = [&](const std::string& error) {
    // The window is still held by locals of open() here, not by screens_, so only the playback has
    // to be undone by hand.
    spdlog::warn("could not open Present error={}", error);
    (void)player_.stop(playback_.runtime_token());
    context_.redraw.request_redraw();
  };
  shell::WindowAttributes attributes;
  attributes.title = "Present";
  attributes.width = kPresentWidth;
  attributes.height = kPresentHeight;
  attributes.min_size = kPresentMinimum;
  // Stays hidden until its background is painted and its GPU is ready; the end of open() shows it.
  attributes.visible = false;
  auto created = loop.create_window(attributes);
  if (!created) return fail(created.error().message());
  std::shared_ptr<shell::Window> window = std::move(*created);
  if (auto painted = platform::set_window_background(*window, background_word(palette_.rgb(ui::Token::Background)));
      !painted) {
    return fail(painted.error().message());
  }
  // Must come before the window pointer is moved into the state below.
  auto gpu = Gpu::create(window, canvas_grid_style(palette_, grid_));
  if (!gpu) return fail(gpu.error().message());

  // 8, 9.
  auto state = make_present_window();
  state->window = std::move(window);
  state->gpu = std::make_unique<Gpu>(std::move(*gpu));
  // Not fatal: if the buttons cannot be installed, the optional stays empty and the window opens
  // without them.
  if (auto buttons = platform::WindowButtons::install(*state->window); buttons) {
    state->buttons.emplace(std::move(*buttons));
  }
  state->controls = std::move(controls);
  // Kept so that Restart can return to this first screen, whatever screen is playing by then.
  state->start_scene = scene_id;
  state->start_frame = *frame;
  // Has to precede native_window() below, which finds the window through screens_.
  screens_.put_present(std::move(state));

  // 10. Images that failed before get another chance.
  if (images_.assets()) {
    for (const domain::AssetId& id : images_.visible()) {
      // Only images in the Error state are unloaded, before refresh() runs; the others keep what
      // they have.
      if (std::holds_alternative<image_assets::ImageAssetStatus::Error>(images_.assets()->status(id).kind)) {
        images_.unload(id);
      }
    }
  }
  images_.refresh();

  // 11.
  player_.run_clock_from(Clock::now());
  // The clock was set just above, after the window and GPU were made, so the time spent making
  // them is not counted as playback.
  shell::Window* shown = native_window();
  shown->set_visible(true);
  shown->request_redraw();
}

void Presenter::close() {
  // Only reaches a state that screens_ holds. event() puts its state back before calling close(),
  // and frame() either does so or destroys it itself.
  screens_.drop_present();
  if (playback_.running) (void)player_.stop(playback_.runtime_token());
  context_.redraw.request_redraw();
}

void Presenter::window_event(const shell::WindowEvent& event, base::Vec2 editor_cursor) {
  if (std::holds_alternative<shell::events::RedrawRequested>(event)) {
    frame();
    return;
  }
  // The parameter hides the method of the same name, hence the explicit this.
  this->event(event, editor_cursor);
}

// ----------------------------------------------------------------- events

void Presenter::event(const shell::WindowEvent& event, base::Vec2 editor_cursor) {
  // The state is owned by this call until put_present below. Nothing in between may return early,
  // or the window would be destroyed with the local pointer.
  PresentWindowPtr state = screens_.take_present();
  if (!state) return;
  const auto scale = static_cast<float>(usable_scale_factor(state->window->scale_factor()));
  // Closing and restarting are only noted here and carried out at the end, once the state is back
  // in screens_.
  bool close = false;
  bool restart = false;

  // 1.
  const auto wheel = [&](float dy) {
    // Takes dy in points: 80 wheel pixels at scale 2 arrive as 40. Zoom and scroll limit come from
    // the current composition, so without one the wheel is ignored. The composition is dropped
    // only after they are read, and the next frame prepares one at the new scroll.
    if (!state->composition) return;
    state->controls.scroll = present::wheel_scroll(state->controls.scroll, dy, state->composition->device.zoom,
                                                     scale, state->composition->max_scroll);
    state->composition.reset();
  };
  std::visit(base::Overloaded{
                 [&](const shell::events::Resized& resized) {
                   // The composition was prepared for the old size, so it goes with every resize;
                   // the next frame builds another.
                   state->gpu->resize(resized.size.width, resized.size.height);
                   state->composition.reset();
                 },
                 [&](const shell::events::ScaleFactorChanged&) {
                   // The new pixel size is asked of the window, since this handler takes none from
                   // the event.
                   const shell::PhysicalSize size = state->window->inner_size();
                   state->gpu->resize(size.width, size.height);
                   state->composition.reset();
                 },
                 [&](const shell::events::CloseRequested&) { close = true; },
                 [&](const shell::events::KeyboardInput& key) {
                   const auto* named = std::get_if<shell::NamedKey>(&key.key);
                   if (key.pressed && named != nullptr && *named == shell::NamedKey::escape) close = true;
                 },
                 [&](const shell::events::CursorMoved& moved) {
                   // Kept in window pixels; the bar's hit test divides by scale, while the
                   // composition takes pixels as they are.
                   state->cursor = {static_cast<float>(moved.x), static_cast<float>(moved.y)};
                 },
                 [&](const shell::events::MouseWheelPixels& pixels) { wheel(static_cast<float>(pixels.dy) / scale); },
                 [&](const shell::events::MouseWheelLines& lines) { wheel(lines.dy * kWheelLine); },
                 [&](const shell::events::MouseInput& input) {
                   // Returning leaves only this handler: the event still reaches step 2, which is
                   // how releases and other buttons get to the prototype.
                   if (!input.pressed || input.button != shell::MouseButton::left) return;
                   // The bar is laid out in points: a surface 2400 pixels wide at scale 2 gives
                   // 1200.
                   const float width = static_cast<float>(state->gpu->configuration().width) / scale;
                   const base::Vec2 point = state->cursor / scale;
                   // Three answers: over the screen, outside it, or unknown because no composition
                   // is ready.
                   std::optional<bool> over;
                   if (state->composition) over = state->composition->over_screen(state->cursor);
                   const present::PressAnswer answer =
                       present::press(state->controls, point, width, over, palette_);
                   // Reads and clears the request in one step, so it drops the composition once
                   // and not again at the next press.
                   if (std::exchange(state->controls.drop_composition, false)) state->composition.reset();
                   switch (answer) {
                     case present::PressAnswer::Nothing: return;
                     case present::PressAnswer::Restart: restart = true; return;
                     case present::PressAnswer::Close: close = true; return;
                     // The window manager moves windows by their title bar here.
                     case present::PressAnswer::DragWindow: return;
                     // A press during a flash moves the end to 600 ms from now, so the flash is
                     // prolonged rather than doubled.
                     case present::PressAnswer::Flash: state->flash_until = Clock::now() + kFlashTime; return;
                   }
                   // Each case returns. A new PressAnswer without a case would get here, which is
                   // undefined behaviour, so add its case to the switch.
                   std::unreachable();
                 },
                 [](const auto&) {},
             },
             event);

  // 2. Below the bar, with the menu closed, events go on to the prototype:
  // at its own view's point over the screen, as a focus loss elsewhere.
  if (!close && !restart && state->cursor.y >= present::kBarHeight * scale && !state->controls.picker_open) {
    // Stays empty when nothing plays, when the cursor is off the screen, or when a scroll or
    // resize above has just dropped the composition.
    std::optional<base::Vec2> point;
    if (playback_.screen && state->composition) {
      point = state->composition->playback_point(*playback_.screen, state->cursor);
    }
    if (point) {
      const auto* changed = std::get_if<shell::events::ModifiersChanged>(&event);
      if (changed != nullptr && playback_.running) pointer_.set_modifiers(changed->modifiers);
      if (std::holds_alternative<shell::events::CursorMoved>(event)) {
        // A move carries its own position in window pixels, so it is rebuilt with the prototype's
        // point. Other events go on unchanged, with the point beside them.
        player_.window_event(shell::events::CursorMoved{point->x, point->y}, *point);
      } else {
        player_.window_event(event, *point);
      }
    } else {
      // Sent in place of the event itself, which the prototype does not see.
      player_.window_event(shell::events::Focused{false}, editor_cursor);
    }
  }

  // 3.
  state->window->request_redraw();
  // Copied out now, because state is null once it has been moved into screens_.
  const domain::SceneId start_scene = state->start_scene;
  const domain::NodeId start_frame = state->start_frame;
  screens_.put_present(std::move(state));
  // 4.
  if (restart) {
    (void)player_.stop(playback_.runtime_token());
    // Starts from the remembered first screen, not from the one playing. The old run is stopped
    // before this, and the clock is set anew afterwards.
    if (auto started = player_.start(start_scene, start_frame); !started) {
      spdlog::warn("Present refused reason={}", started.error());
    }
    player_.run_clock_from(Clock::now());
  }
  // 5.
  if (close) this->close();
}

// ------------------------------------------------------------------ frame

void Presenter::frame() {
  // As in event(), the state is owned here until put_present; the one early way out below destroys
  // it on purpose.
  PresentWindowPtr state = screens_.take_present();
  if (!state) return;
  // 1.
  if (!playback_.screen) {
    // close() cannot reach the state while it is out of screens_, so the window is destroyed here
    // first.
    state.reset();
    close();
    return;
  }
  // A reference into playback_, so playback must not be stopped or restarted before its last use;
  // the close() on failure comes after that.
  const prototype::PrototypeScreenRender& playing = *playback_.screen;
  const auto scale = static_cast<float>(usable_scale_factor(state->window->scale_factor()));
  const gpu::SurfaceConfiguration& surface = state->gpu->configuration();
  const auto w = static_cast<float>(surface.width);
  const auto h = static_cast<float>(surface.height);
  // A 2400 by 2000 surface at scale 2 is 1200 by 1000 points. The bar, hint and menu are laid out
  // in points, the device and flash in pixels.
  const base::Vec2 size{w / scale, h / scale};  // points

  // 2.
  if (state->composition && state->composition->key != present::ShowingKey::of(playing.screen)) {
    // Another screen begins at the top instead of at the scroll of the one before.
    state->composition.reset();
    state->controls.scroll = 0.0F;
  }
  const PrototypeToken token = playback_.runtime_token();
  // The composition is reused from frame to frame and prepared again only when something dropped
  // it or the playback token changed.
  if (!state->composition || state->composition_token != token) {
    state->composition =
        present::Composition::prepare_scrolled(context_.session.document(), playing, state->controls.device,
                                               state->controls.fit, w, h, scale, state->controls.scroll);
    state->composition_token = token;
  }
  const present::Composition& composition = *state->composition;

  // 3, 4.
  const std::string flow = present::flow_text(context_.session.document(), playing.screen);
  const std::string progress = present::progress_text(context_.session.document(), playing.screen);
  const std::string label = present::device_label(state->controls.device);

  // 5. Bands in a view of the window in points at the window's scale; the
  // view maps scene units one to one onto pixels.
  const camera::Camera2d view{{w / 2.0F, h / 2.0F}, {std::max(w, 1.0F), std::max(h, 1.0F)}, 1.0F};
  selection::OverlayStack stack;
  const domain::Scene bar = present::bar_scene(flow, progress, label, size.x, palette_);
  stack.layers[kBarSlot].merge(band(bar, size, view, scale));
  domain::Scene canvas = present::internal::chrome_scene("Present canvas");
  domain::Rgba canvas_colour = opaque(palette_.rgb(ui::Token::Canvas));
  // Only a plain colour replaces the theme's canvas colour; any other kind of background leaves
  // it.
  if (const auto& background = state->controls.device.background) {
    if (const auto* colour = std::get_if<domain::Background::Color>(&background->kind)) canvas_colour = colour->color;
  }
  // The canvas is the bottom layer, so a translucent colour is made opaque to cover the whole
  // window.
  canvas_colour.alpha = 1.0F;
  present::internal::add_frame(canvas, "present/canvas", 0.0F, 0.0F, size.x, size.y, canvas_colour);
  stack.layers[kCanvasSlot].merge(band(canvas, size, view, scale));
  domain::Scene hint = present::internal::chrome_scene("Present hint");
  float text_width = 0.0F;
  // Measured at pixel size and then turned back into points: 600 pixels at scale 2 are 300 points,
  // so in a 1200 point window the hint starts at 450 in a box 302 wide. Without a text renderer
  // the width stays 0.
  if (auto& texts = state->gpu->canvas_renderers().texts) text_width = texts->measure(kHint, "Inter", kHintSize * scale);
  const float hint_width = text_width / scale;
  // A little room past the measured run keeps the line from wrapping.
  present::internal::add_text(hint, "present/hint", kHint, kHintSize, opaque(palette_.rgb(ui::Token::MutedForeground)),
                              (size.x - hint_width) / 2.0F, size.y - kHintAbove, std::ceil(hint_width) + 2.0F, 20.0F);
  stack.layers[kBarSlot].merge(band(hint, size, view, scale));

  // 6. The clickable areas of the screen's scene, in window pixels.
  if (state->flash_until && Clock::now() >= *state->flash_until) state->flash_until.reset();
  if (state->flash_until) {
    const ui::Rgb selection = palette_.rgb(ui::Token::Selection);
    const std::array<float, 4> colour{selection.red / 255.0F, selection.green / 255.0F, selection.blue / 255.0F,
                                      kFlashAlpha};
    if (const domain::Scene* scene = context_.session.document().scene(scene_of(playing.screen))) {
      for (const auto& entry : scene->nodes()) {
        const domain::NodeId& id = entry.id;
        // Marks only nodes that have interactions and that hit_node finds in the playing screen.
        if (entry.node->interactions.empty() || !playing.hit_node(context_.session.document(), id)) continue;
        const std::optional<domain::Bounds> bounds = scene_draw::world_bounds(*scene, id);
        if (!bounds) continue;
        const base::Vec2 low = composition.content.to_window({bounds->min_x, bounds->min_y});
        const base::Vec2 high = composition.content.to_window({bounds->max_x, bounds->max_y});
        scene_draw::QuadDraw quad;
        quad.axes = {1.0F, 0.0F, 0.0F, 1.0F};
        // The corners are in window pixels by now: 100, 200 to 180, 230 gives a quad at 100, 200
        // of 80 by 30. Negative extents become 0.
        quad.place = {low.x, low.y, std::max(high.x - low.x, 0.0F), std::max(high.y - low.y, 0.0F)};
        quad.color = colour;
        stack.layers[kFlashSlot].quads.push_back(quad);
      }
    }
  }

  // 7. The device's body, the screen clipped to the device's screen, then
  // the device's glass, each through its own camera.
  const camera::Camera2d device_camera = camera_of(composition.device);
  // A copy, because finish_list changes the list it is given and the composition keeps its own for
  // later frames.
  scene_draw::DrawList content = composition.content_list;
  scene_draw::finish_list(context_.session.document(), content);
  selection::Overlay& device = stack.layers[kDeviceSlot];
  const device_frame::DeviceFrame& frame = composition.frame;
  // The order of the three pushes is the drawing order: body below, screen on it, glass on top.
  // Body and glass share the device's camera; the screen has its own, which carries the scroll.
  device.recorded.push_back(recorded(scene_draw::draw_list_for(frame.body, frame.body.root()), device_camera));
  device.recorded.push_back(recorded(std::move(content), camera_of(composition.content)));
  device.recorded.push_back(recorded(scene_draw::draw_list_for(frame.glass, frame.glass.root()), device_camera));

  // 8.
  std::optional<present::PickerScene> picker;
  if (state->controls.picker_open) {
    picker = present::picker_scene(size.x, present::chosen_preset(state->controls.device), palette_);
    stack.layers[kMenuSlot].merge(band(picker->scene, size, view, scale));
  }

  // 9. Everything is in the overlays; the canvas list itself is empty.
  static const scene_draw::DrawList nothing;
  auto outcome =
      state->gpu->render_playback_list(context_.session.document(), nothing, view, stack, meshes_, std::nullopt);

  // 10.
  Gpu& renderer = *state->gpu;
  // These references stay valid after the move below: it hands over the owning pointer, while the
  // window and GPU objects stay where they are.
  shell::Window& native = *state->window;
  // Put back before the outcome is looked at, so a failed draw can go through close() like any
  // other closing.
  screens_.put_present(std::move(state));
  images_.request_visible(images_.visible());
  images_.drain();

  // 11.
  if (outcome) return;
  if (const auto* acquire = outcome.error().get_if<GpuErrorCases::AcquireFrame>()) {
    // This frame is skipped without asking for another; the next redraw tries again.
    if (acquire->surface.is<gpu::SurfaceErrorCases::Timeout>()) return;
    if (acquire->surface.is<gpu::SurfaceErrorCases::Outdated>() ||
        acquire->surface.is<gpu::SurfaceErrorCases::Lost>()) {
      // The surface no longer fits the window or is gone, so it is configured anew and the frame
      // asked for again.
      renderer.reconfigure();
      native.request_redraw();
      return;
    }
  }
  // Reached by other surface errors as well as by drawing errors: they end Present and its
  // playback, and the editor goes on.
  spdlog::warn("Present draw failed error={}", outcome.error().message());
  close();
}

}  // namespace florn::renderer::window
