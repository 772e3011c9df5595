// Components from the left panel: a tile pressed and dragged more than 4
// points onto the canvas places an instance of its scene there, one undo
// step; a drop on a panel, or after the panels' context changed, places
// nothing. The Place component intent uses the same instance road.

#include "editor/bands/component_drag.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "base/text/utf8.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/documents/node_description.hpp"
#include "editor/documents/selection_changes.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {

namespace {

// In window points, measured in a straight line from the press. A move of (3, 2) is about 3.6 and
// stays a press; (3, 3) is about 4.2 and starts the drag.
constexpr float kDragThreshold = 4.0F;

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes `unsigned char` because `std::tolower` is undefined for negative values,
  // which bytes above 127 would be where `char` is signed.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The extent of the root's children in the component's resolved layout,
// each child's frame turned and scaled as drawn; 100 × 100 for a component
// without a root or children.
base::Vec2 component_size(const domain::Scene& scene) {
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr || root->children.empty()) return {100.0F, 100.0F};
  const layout::SharedLayout resolved = layout::of(scene);
  // The box starts inside out, so the first corner sets all four sides.
  float x0 = std::numeric_limits<float>::infinity();
  float y0 = x0;
  float x1 = -x0;
  float y1 = -x0;
  for (const domain::NodeId& id : root->children) {
    const domain::Node* child = scene.node(id);
    if (child == nullptr) continue;
    const std::optional<domain::layout::ResolvedFrame> frame = resolved->get(id);
    if (!frame) continue;
    const base::Affine2 local = layout::local_of(frame, *child);
    // All four corners are needed because a turned frame can have any of them outermost: 100 × 20
    // turned by 90 degrees covers 20 × 100.
    for (const base::Vec2 corner : {frame->origin, base::Vec2{frame->origin.x + frame->width, frame->origin.y},
                                    base::Vec2{frame->origin.x, frame->origin.y + frame->height},
                                    base::Vec2{frame->origin.x + frame->width, frame->origin.y + frame->height}}) {
      const base::Vec2 p = local.transform_point(corner);
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  }
  // Still inside out when no child had a resolved frame; the fallback keeps infinities out of the
  // instance's size.
  if (!(x1 >= x0) || !(y1 >= y0)) return {100.0F, 100.0F};
  return {std::max(x1 - x0, 0.0F), std::max(y1 - y0, 0.0F)};
}

}  // namespace

domain::Scene component_drag_preview(const domain::Scene& panel, const domain::NodeId& tile) {
  domain::Scene preview =
      domain::Scene::new_with_root("Component drag", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  // Pre-order: every parent is in place before its children, each copy
  // starting without children and listed under its parent as it comes.
  for (const domain::NodeId& id : panel.subtree(tile)) {
    const domain::Node* source = panel.node(id);
    if (source == nullptr) continue;
    domain::Node copy = *source;
    copy.children.clear();
    domain::NodeId parent = preview.root();
    // The tile loses its place in the panel because the ghost gets the pointer position and grab
    // offset separately. Its half opacity replaces its own value, while descendants keep theirs.
    if (id == tile) {
      copy.transform = domain::Transform3::identity();
      copy.opacity = 0.5F;
    } else if (source->parent) {
      // Looks the parent up by its panel id, so the copies must keep their source ids.
      parent = *source->parent;
    }
    (void)preview.insert(parent, std::move(copy), std::numeric_limits<std::uint64_t>::max());
  }
  return preview;
}

// A tile number is an index into this list, so the filter and order must match the tiles shown.
// The pointers lead into the session's document: use them before editing it, and do not store
// them.
std::vector<const domain::Scene*> ComponentDrag::listed_components() const {
  const DocumentSession& session = context_.session;
  const std::string search = lower(bands_.left_panel_search());
  std::vector<const domain::Scene*> out;
  for (const domain::Scene& scene : session.document().scenes()) {
    if (session.document().scene_main_ref(scene.id())) continue;
    if (!search.empty() && lower(scene.name()).find(search) == std::string::npos) continue;
    out.push_back(&scene);
  }
  return out;
}

bool ComponentDrag::on_canvas(float x, float y) const {
  const ui::Rect top = bands_.top_bar_rect();
  const ui::Rect left = bands_.left_panel_rect();
  const ui::Rect right = bands_.inspector_rect();
  // The window size is in device pixels and the rectangles are in points: 1600 pixels at scale 2
  // are 800 points. The lower bound of 0.1 keeps a zero scale from dividing.
  const double scale = std::max(context_.view.scale, 0.1);
  const auto height = static_cast<float>(window_size_.height / scale);
  return y > top.height && y <= height && x > left.width && x < right.x;
}

// Everything that can fail beforehand is checked before the edit is sent. `component` and `open`
// point into the document, so they are not read after `apply_edit`.
std::expected<void, std::string> ComponentDrag::create_scene_instance(std::uint64_t tile,
                                                                     std::optional<base::Vec2> at) {
  const DocumentSession& session = context_.session;
  const std::vector<const domain::Scene*> components = listed_components();
  if (tile >= components.size()) return std::unexpected(std::string("no component at that tile"));
  const domain::Scene& component = *components[static_cast<std::size_t>(tile)];
  const base::Vec2 size = component_size(component);
  const domain::Scene* open = session.open_scene() ? session.document().scene(*session.open_scene()) : nullptr;
  if (open == nullptr) return std::unexpected(std::string("no scene is open"));
  base::Vec2 corner;
  if (at) {
    corner = *at;
  } else {
    // The middle of the canvas between the panels, the instance centred.
    const double scale = std::max(context_.view.scale, 0.1);
    const ui::Rect left = bands_.left_panel_rect();
    const ui::Rect right = bands_.inspector_rect();
    const float top = bands_.top_bar_rect().height;
    const auto height = static_cast<float>(window_size_.height / scale);
    const base::Vec2 middle{(left.width + right.x) * 0.5F, (top + height) * 0.5F};
    // The camera works in device pixels, so a middle of (700, 424) points at scale 2 goes in as
    // (1400, 848).
    const base::Vec2 scene = context_.view.camera.screen_to_scene(
        {middle.x * static_cast<float>(scale), middle.y * static_cast<float>(scale)});
    corner = {scene.x - size.x * 0.5F, scene.y - size.y * 0.5F};
  }
  const domain::Node* root = open->node(open->root());
  protocol::Edit::NewInstance edit;
  edit.scene = component.id();
  // The child count is the index past the last child, so the instance is appended.
  edit.index = root != nullptr ? root->children.size() : 0;
  edit.x = corner.x;
  edit.y = corner.y;
  edit.width = size.x;
  edit.height = size.y;
  const std::optional<protocol::Reply> reply = edits_.apply_edit(protocol::Edit{std::move(edit)});
  if (!reply) return std::unexpected(std::string("the instance could not be placed"));
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value)) {
    return std::unexpected(refused->message);
  }
  const std::vector<domain::NodeId> placed = reported_nodes(*reply);
  // If the new node has no selection entry, the old selection stays and the placement still counts
  // as a success.
  if (!placed.empty() && selection_.selection_entry(placed.front())) selection_.set_selection({placed.front()});
  return {};
}

// Only records a pending drag; `pointer` decides later whether it was a click or a drag.
void ComponentDrag::start(const ui::PointerEvent& event) {
  const auto* model = bands_.left_panel_model();
  if (model == nullptr || model->tab != 1 || !bands_.left_panel_shown()) return;
  if (bands_.floating_open() || bands_.project_menu_open()) return;
  const float top = bands_.top_bar_rect().height;
  const std::size_t count = listed_components().size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<ui::Rect> tile = bands_.left_panel().bounds(fmt::format("left-panel/components/tile/{}", i));
    if (!tile) continue;
    const float x = event.x;
    // Tile bounds are measured from below the top bar: with a bar of 48, a pointer at y 300 is at
    // 252 in the panel.
    const float y = event.y - top;
    if (x < tile->x || x > tile->x + tile->width || y < tile->y || y > tile->y + tile->height) continue;
    // The index alone could name another component after a change, so the panel fingerprint is
    // kept beside it for the drop to compare.
    drag_ = ComponentDragState{i, panel_controller_.panel_fingerprint(), {x - tile->x, y - tile->y}, {event.x, event.y}, false};
    // Set at the press, not at the first move, because `pointer` takes a missing ghost as the end
    // of the drag.
    bands_.set_component_ghost(Bands::ComponentGhost{
        component_drag_preview(bands_.left_panel().scene, ui::role_id(fmt::format("left-panel/components/tile/{}", i))),
        {event.x, event.y},
        drag_->offset,
        false});
    return;
  }
}

// Returns true when the drag has used up the event and false when the caller should still handle
// it.
bool ComponentDrag::pointer(const ui::PointerEvent& event) {
  if (!drag_) return false;
  using Kind = ui::PointerEvent::Kind;
  // Hiding the left panel drops the tile dragged out of it.
  if (!bands_.component_ghost()) {
    drag_.reset();
    return false;
  }
  ComponentDragState& drag = *drag_;
  switch (event.kind) {
    case Kind::Move: {
      // Until the drag starts, moves are left to the panel. Once started, it stays so even if the
      // pointer returns to the press point.
      if (!drag.started && std::hypot(event.x - drag.press.x, event.y - drag.press.y) <= kDragThreshold) return false;
      if (!drag.started) {
        drag.started = true;
        // The tile's own press ends here: the panel sees no click.
        (void)bands_.pointer(ui::PointerEvent::cancel());
      }
      bands_.move_component_ghost({event.x, event.y});
      return true;
    }
    case Kind::Release: {
      // Empties the state before the edit and the sync run, so neither sees a live drag. `drag`
      // refers into the emptied optional, so only `done` may be used from here.
      const ComponentDragState done = *std::exchange(drag_, std::nullopt);
      bands_.set_component_ghost(std::nullopt);
      // Never passed the threshold: leaving the release to the panel lets the press end as a
      // click.
      if (!done.started) return false;
      if (done.fingerprint == panel_controller_.panel_fingerprint() && on_canvas(event.x, event.y)) {
        const double scale = std::max(context_.view.scale, 0.1);
        const base::Vec2 scene =
            context_.view.camera.screen_to_scene({event.x * static_cast<float>(scale), event.y * static_cast<float>(scale)});
        if (auto placed = create_scene_instance(done.tile, scene); !placed) {
          spdlog::warn("component drag refused reason={}", placed.error());
        }
      }
      // Runs even when nothing was placed or the edit was refused.
      panel_controller_.sync();
      return true;
    }
    case Kind::Cancel:
      (void)bands_.pointer(ui::PointerEvent::cancel());
      drag_.reset();
      bands_.set_component_ghost(std::nullopt);
      return true;
    case Kind::Press:
    case Kind::Scroll:
      return false;
  }
  // The switch returns for each kind listed; a new kind needs its own case, since reaching this
  // line is undefined behaviour.
  std::unreachable();
}

}  // namespace florn::renderer::window
