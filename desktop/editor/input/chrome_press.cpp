// The canvas press's first steps, before the tools see it: in prototype
// mode a press on a prototype link selects what the link joins, and a press
// on a prompt note's "Run" button hands the note to the agent. Both end
// the press when they find their target, whatever comes of it.

#include <string_view>
#include <vector>

#include "domain/scene/scene_kind.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/input/canvas_input.hpp"
#include "editor/input/canvas_press_targets.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas/canvas_chrome/prototype_links.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/canvas/scene_draw/note_cards.hpp"

namespace florn::renderer::window {

namespace {

// Whether `p` lies in the square of side `side` centred on `centre`.
bool in_square(base::Vec2 p, base::Vec2 centre, float side) {
  const float half = side / 2.0F;
  return p.x >= centre.x - half && p.x <= centre.x + half && p.y >= centre.y - half && p.y <= centre.y + half;
}

bool in_rect(base::Vec2 p, const scene_draw::Rect& r) {
  return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y;
}

}  // namespace

bool CanvasInput::press_prototype_link(base::Vec2 pointer) {
  for (const canvas_chrome::PrototypeLink& link : parts_.targets.shown_prototype_links()) {
    const float s = link.scale;
    std::optional<domain::NodeId> target;
    // The mark where the link leaves its source, then its label: the pill,
    // else the arrowhead.
    if (in_square(pointer, link.start, 8.0F * s)) {
      target = link.source;
    } else if (link.pill ? in_rect(pointer, *link.pill) : in_square(pointer, link.end, 12.0F * s)) {
      target = link.has_destination ? link.destination : link.source;
    }
    if (!target) continue;
    parts_.targets.set_selection(parts_.targets.selectable(*target) ? std::vector{*target}
                                                                    : std::vector<domain::NodeId>{});
    redraw();
    return true;
  }
  return false;
}

bool CanvasInput::press_note_run(base::Vec2 p) {
  if (!session().open_scene()) return false;
  const domain::Scene* scene = session().document().scene(*session().open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return false;
  std::optional<domain::NodeId> note;
  {
    const domain::MaybeOwnedScene drawn = session().document().drawn(*scene, domain::Overrides{});
    scene_draw::DrawList list = scene_draw::collect(*drawn, camera());
    scene_draw::finish_list(session().document(), list);
    note = scene_draw::note_run_hit(*drawn, list, p);
  }
  if (!note) return false;
  (void)parts_.targets.send_note_prompt(*note);
  redraw();
  return true;
}

}  // namespace florn::renderer::window
