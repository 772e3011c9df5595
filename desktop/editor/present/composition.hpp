#pragma once
// `Composition`: what one Present frame shows: the playing screen placed on
// the device mock-up's screen and both fitted into the window, as two
// cameras (device points and document units to window pixels), the device
// screen's shape, how far the content scrolls and the content's draw list
// clipped to the screen. Start with `Composition::prepare_scrolled`.

#include <optional>

#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "domain/document/document.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/prototype/prototype_device.hpp"
#include "domain/scene/ids.hpp"
#include "renderer/canvas/device_frame/device_frame.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"

namespace florn::renderer::window::present {

// Maps a point q of its space to the window pixel (q − origin) × zoom +
// window ÷ 2, and back.
struct CompositionCamera {
  base::Vec2 origin;
  base::Vec2 window{1, 1};
  float zoom = 1.0F;

  [[nodiscard]] base::Vec2 to_window(base::Vec2 q) const { return (q - origin) * zoom + window / 2.0F; }
  [[nodiscard]] base::Vec2 from_window(base::Vec2 p) const { return (p - window / 2.0F) / zoom + origin; }
};

// The screen a composition was prepared for: the scene and, when a screen
// node is showing, that node.
struct ShowingKey {
  domain::SceneId scene;
  std::optional<domain::NodeId> node;

  [[nodiscard]] static ShowingKey of(const prototype::PrototypeScreen& screen);
  friend bool operator==(const ShowingKey&, const ShowingKey&) = default;
};

struct Composition {
  // Device points: centre C, the window clamped to at least 1 × 1, zoom B
  // (window pixels per device point).
  CompositionCamera device;
  // Document units: the content's origin, the window, zoom R.
  CompositionCamera content;
  domain::Bounds screen;  // device points
  float screen_radius = 0.0F;
  float top_inset = 0.0F;   // below the status bar
  float max_scroll = 0.0F;  // device points, never negative
  ShowingKey key;
  device_frame::DeviceFrame frame;
  // The showing screen's draw list clipped to the device screen.
  scene_draw::DrawList content_list;

  // Places `playing` (the playback screen) on `device` in a window of
  // `width` × `height` pixels at `scale`. `fit` shrinks the device to the
  // window (never enlarges); `scroll` (device points) is held within 0 and
  // `max_scroll`.
  [[nodiscard]] static Composition prepare_scrolled(const domain::Document& document,
                                                    const prototype::PrototypeScreenRender& playing,
                                                    const domain::PrototypeDevice& device, bool fit, float width,
                                                    float height, float scale, float scroll);

  // Whether window pixel `p` lies on the device screen, rounded corners
  // included.
  [[nodiscard]] bool over_screen(base::Vec2 p) const;
  // Window pixel `p` in the playing screen's own view, or none when the
  // screen changed since preparing, or `p` is off the screen or over its
  // status bar.
  [[nodiscard]] std::optional<base::Vec2> playback_point(const prototype::PrototypeScreenRender& playing,
                                                         base::Vec2 p) const;
};

}  // namespace florn::renderer::window::present
