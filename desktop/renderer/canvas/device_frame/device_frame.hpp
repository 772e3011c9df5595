#pragma once
// Device mock-up frames: a scene's prototype device turned into two small
// chrome scenes, the body under the screen content and the glass furniture
// (cut-out, home indicator, simulated status bar) over it, with the screen
// rectangle and the inset below the status bar. Also the helpers that add
// frames and icons to chrome scenes. Start with `DeviceFrame::make`.

#include <string>
#include <string_view>

#include "domain/prototype/prototype_device.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"

namespace florn::renderer::device_frame {

struct DeviceFrame {
  domain::Scene body;   // "Device body"
  domain::Scene glass;  // "Device glass furniture"
  base::Vec2 outer_size;
  scene_draw::Rect screen;  // in device-frame coordinates
  float screen_radius = 0.0F;
  float status_inset = 0.0F;  // 47 below a simulated status bar in portrait

  // The frame of `device`; without a known model the screen is `fallback`
  // (each side at least 1) with square corners and no device drawn.
  [[nodiscard]] static DeviceFrame make(const domain::PrototypeDevice& device, base::Vec2 fallback);
  // `list` clipped to the screen placed by `placement` (device-frame
  // coordinates to the list's units), and below the status bar.
  [[nodiscard]] scene_draw::DrawList clip_content(scene_draw::DrawList list,
                                                  const scene_draw::WorldAffine& placement) const;
};

// A new node of that payload at (x, y) as the root's last child; nothing
// when the scene has no root.
void insert_chrome_frame(domain::Scene& scene, std::string name, domain::NodeData payload, float x, float y);
// The built-in icon at `size` in `color` as one path node; nothing for an
// unknown icon.
void insert_icon(domain::Scene& scene, std::string name, std::string_view icon, domain::Rgba color, float x, float y,
                 float size);

}  // namespace florn::renderer::device_frame
