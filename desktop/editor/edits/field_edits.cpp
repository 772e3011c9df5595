// The inspector's numeric geometry fields X, Y, W and H, typed in world
// units: each becomes the local transform or authored size that shows the
// typed value, as one undo step. Nothing is answered; the outcome is logged.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "domain/scene/command/command_kinds.hpp"
#include "base/math/finite.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/documents/selection_changes.hpp"
#include "editor/documents/document_edits.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;

// W and H divide by the node's world scale, so a scale at or below this is refused before it can
// produce a huge or infinite size.
constexpr float kSmallestScale = 1.1920929e-7F;

// The order is the contract with edit_field's index: 0 is X, 1 is Y, 2 is W and 3 is H.
enum class Field : std::uint8_t { X, Y, W, H };

std::string_view field_name(Field field) {
  switch (field) {
    case Field::X:
      return "x";
    case Field::Y:
      return "y";
    case Field::W:
      return "w";
    case Field::H:
      return "h";
  }
  // Reaching this is undefined behaviour, so a Field may be cast only from an index of 0 to 3,
  // which edit_field checks first.
  std::unreachable();
}


// The node's own linear part from its turn about z and its x and y scale.
base::Affine2 own_linear(const domain::Transform3& transform) {
  // The quaternion holds half the turn: z and w both near 0.7071 give 45 degrees from atan2,
  // doubled to 90.
  const float angle = 2.0F * std::atan2(transform.rotation.z, transform.rotation.w);
  const float cos = std::cos(angle);
  const float sin = std::sin(angle);
  // The first pair is where the x axis lands, the second the y axis: a 90 degree turn with scale
  // (2, 3) gives 0, 2, -3, 0.
  return {cos * transform.scale.x, sin * transform.scale.x, -sin * transform.scale.y, cos * transform.scale.y, 0, 0};
}

// The minimums start at infinity so that the first corner replaces them; while empty is true they
// hold no position.
struct UnionCorner {
  float min_x = std::numeric_limits<float>::infinity();
  float min_y = std::numeric_limits<float>::infinity();
  bool empty = true;
};

// Any of the four corners can be the least once the box is turned: 100 by 50 at the origin, turned
// 90 degrees, gets its min x of -50 from the corner (0, 50).
void include(UnionCorner& box, const hit::Hit& hit) {
  const hit::LocalBounds& b = hit.bounds;
  for (const base::Vec2 corner : {base::Vec2{b.x, b.y}, base::Vec2{b.x + b.width, b.y},
                                  base::Vec2{b.x, b.y + b.height}, base::Vec2{b.x + b.width, b.y + b.height}}) {
    const base::Vec2 world = hit.transform.transform_point(corner);
    box.min_x = std::min(box.min_x, world.x);
    box.min_y = std::min(box.min_y, world.y);
    box.empty = false;
  }
}

}  // namespace

void InspectorEdits::edit_field(std::uint8_t index, float value) {
  if (index > 3) return;
  const Field field = static_cast<Field>(index);
  const std::string_view name = field_name(field);
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return;
  // The set is handed on before the 2D check below, so edit_field_across looks at each node's flat
  // handle itself.
  if (session_.selection().size() >= 2) {
    edit_field_across(index, value);
    return;
  }
  if (session_.selection().empty() || scene->kind() != domain::SceneKind::TwoD) {
    spdlog::warn("no 2D selection to edit field={}", name);
    return;
  }
  if (scene->node(session_.selection().front()) == nullptr) return;
  const std::optional<NodeHandle> handle = selection_.node_handle(session_.selection().front());
  if (!handle || !handle->flat) {
    spdlog::warn("no 2D selection to edit field={}", name);
    return;
  }
  const domain::Node* node = scene->node(handle->node);
  if (node == nullptr) return;
  const base::Affine2& world = handle->flat->transform;

  std::optional<cmd::Command> command;
  if (field == Field::W || field == Field::H) {
    const bool width = field == Field::W;
    const domain::AxisSizing& axis = width ? node->sizing.width : node->sizing.height;
    // A typed number is stored only on a Fixed axis; each axis has its own mode, so a hugging
    // width does not block H.
    if (axis.mode != domain::SizingMode::Fixed) {
      spdlog::warn("set derived sizing to fixed before editing its authored number field={}", name);
      return;
    }
    // The length of the axis's column is its world scale whatever the turn, parents' scales
    // included.
    const float scale = width ? std::hypot(world.a, world.b) : std::hypot(world.c, world.d);
    // The negated comparison refuses a scale equal to the limit too, and isfinite stops infinity
    // and NaN.
    if (!std::isfinite(scale) || !(scale > kSmallestScale)) {
      spdlog::warn("no width to divide out field={} scale={}", name, scale);
      return;
    }
    // SetSize carries both axes, so the one not typed is filled from the stored size, or from the
    // local bounds when there is none.
    const base::Vec2 size = node->data.stored_size().value_or(
        base::Vec2{handle->flat->bounds.width, handle->flat->bounds.height});
    const float authored = value / scale;
    command.emplace(cmd::SetSize{*session_.open_scene(), node->id, width ? authored : size.x, width ? size.y : authored});
  } else {
    // X and Y show where the box's top-left corner lands (a pen path's
    // origin lies away from its points): the origin moves by as much as
    // the corner must.
    const base::Affine2 parent = world * node->transform.to_affine_2d().inverse();
    base::Vec2 origin = world.translation();
    const base::Vec2 corner = box_corner(*handle->flat);
    if (field == Field::X) {
      // For a path with its origin at 0 and its corner at -370, typing 10 gives 10 - (-370 - 0) =
      // 380.
      origin.x = value - (corner.x - origin.x);
    } else {
      origin.y = value - (corner.y - origin.y);
    }
    // Both coordinates go back through the parent, since under a turned parent a move along world
    // x changes local x and y.
    const base::Vec2 local = parent.inverse().transform_point(origin);
    if (!base::finite(local)) {
      spdlog::warn("that value does not map back through the parent's transform field={} value={}", name, value);
      return;
    }
    // Starting from a copy keeps the rotation, the scale and the z translation.
    domain::Transform3 moved = node->transform;
    moved.translation.x = local.x;
    moved.translation.y = local.y;
    command.emplace(cmd::SetTransform{*session_.open_scene(), node->id, moved});
  }
  auto applied = document_.apply_command(std::move(*command));
  if (!applied) {
    spdlog::warn("the field was refused error={} field={} value={}", applied.error().message(), name, value);
    return;
  }
  spdlog::info("field edited field={} value={} node={}", name, value, node->id.to_string());
}

// Relies on edit_field having checked the index and the open scene, both of which are used here
// without another test.
void InspectorEdits::edit_field_across(std::uint8_t index, float value) {
  const Field field = static_cast<Field>(index);
  const std::string_view name = field_name(field);
  if (field == Field::W || field == Field::H) {
    spdlog::warn(
        "a set has no width to set: resizing several nodes at once waits on milestone 10 item 10 field={} value={} "
        "selected={}",
        name, value, session_.selection().size());
    return;
  }
  const domain::Scene* scene = session_.document().scene(*session_.open_scene());
  // One entry is pushed per selected id, even an empty one, so that handles[i] matches
  // selection()[i] in the second loop.
  std::vector<std::optional<NodeHandle>> handles;
  UnionCorner box;
  for (const domain::NodeId& id : session_.selection()) {
    handles.push_back(selection_.node_handle(id));
    if (handles.back() && handles.back()->flat) include(box, *handles.back()->flat);
  }
  if (box.empty) return;
  const base::Vec2 offset =
      field == Field::X ? base::Vec2{value - box.min_x, 0.0F} : base::Vec2{0.0F, value - box.min_y};
  // A union already at the typed place ends here, with no undo step and no log line.
  if (offset.x == 0.0F && offset.y == 0.0F) return;

  // Commands are gathered before any is applied, so a node refused midway leaves the whole set
  // unmoved.
  std::vector<cmd::Command> commands;
  for (std::size_t i = 0; i < session_.selection().size(); ++i) {
    const domain::Node* node = scene->node(session_.selection()[i]);
    if (node == nullptr) continue;
    // A node without a flat handle takes the world offset as its local one.
    base::Vec2 local = offset;
    if (handles[i] && handles[i]->flat) {
      // World is parent times own, so undoing the node's own part leaves the parent's. An offset
      // is a direction, hence linear parts and transform_vector: 30 world units under a 2× parent
      // become 15.
      const base::Affine2 parent = handles[i]->flat->transform.linear() * own_linear(node->transform).inverse();
      local = parent.inverse().transform_vector(offset);
    }
    if (!base::finite(local)) {
      spdlog::warn("that value does not map back through the parent's transform field={} value={} node={}", name, value,
                   node->id.to_string());
      return;
    }
    domain::Transform3 moved = node->transform;
    moved.translation.x += local.x;
    moved.translation.y += local.y;
    commands.push_back(cmd::SetTransform{*session_.open_scene(), node->id, moved});
  }
  if (commands.empty()) return;
  // The batch makes the moves a single undo step.
  auto applied = document_.apply_command(cmd::Batch(std::move(commands)));
  if (!applied) {
    spdlog::warn("the field was refused error={} field={} value={}", applied.error().message(), name, value);
    return;
  }
  spdlog::info("field edited across a selection field={} value={} nodes={}", name, value, session_.selection().size());
}

}  // namespace florn::renderer::window
