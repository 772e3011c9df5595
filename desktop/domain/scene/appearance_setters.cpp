/*
 * Replaces a node's fill, strokes, corner radii or content clipping and returns the previous
 * value. A setter first checks what can be judged from the new value, then passes
 * `Scene::edit_node` a rule about the node's kind and the edit itself. The edits dereference the
 * member pointer without a null test, so they depend on that rule having accepted the node first.
 */
#include "domain/scene/appearance_setters.hpp"

#include <string_view>
#include <utility>

#include "domain/scene/internal/setter_checks.hpp"
#include "domain/scene/internal/stroke_rules.hpp"
#include "domain/scene/payload_members.hpp"

namespace florn::domain {

namespace {

// The kind rule of a payload member that `member` finds: refused with
// `PropertyNotStored` and `phrase` where the kind has none.
template <typename Find>
auto stored_by(Find member, std::string_view phrase) {
  // Captures by copy, because the returned rule outlives this call. `phrase` is only a view, so
  // its text must outlive the rule; the callers pass literals.
  return [member, phrase](const Node& node) -> base::Result<void, SceneError> {
    if (member(node.data) != nullptr) return {};
    return std::unexpected(internal::property_not_stored(node, phrase));
  };
}

}  // namespace

base::Result<std::vector<Paint>, SceneError> set_fill(Scene& scene, const NodeId& id, std::vector<Paint> fill) {
  FLORN_TRY_VOID(check_paint_list(fill));
  return scene.edit_node(id, stored_by([](const NodeData& data) { return fill_of(data); }, "a fill"),
                         [&](Node& node) { return std::exchange(*fill_of(node.data), std::move(fill)); });
}

base::Result<std::vector<Stroke>, SceneError> set_strokes(Scene& scene, const NodeId& id,
                                                          std::vector<Stroke> strokes) {
  // Takes the identifier and not the node, so it comes before the rules that need the node itself.
  FLORN_TRY_VOID(internal::check_stroke_values(id, strokes));
  // Reads `strokes` by reference, so it must run before the edit below moves the list away.
  const auto kind_rules = [&](const Node& node) -> base::Result<void, SceneError> {
    FLORN_TRY_VOID(internal::check_strokes_for(node, strokes));
    return stored_by([](const NodeData& data) { return strokes_of(data); }, "a stroke")(node);
  };
  return scene.edit_node(id, kind_rules,
                         [&](Node& node) { return std::exchange(*strokes_of(node.data), std::move(strokes)); });
}

base::Result<CornerRadius, SceneError> set_corner_radius(Scene& scene, const NodeId& id, CornerRadius radius) {
  // One bad corner fails the whole radius; the corners are not judged or set separately.
  const bool valid = internal::finite_not_negative(radius.top_left) &&
                     internal::finite_not_negative(radius.top_right) &&
                     internal::finite_not_negative(radius.bottom_right) &&
                     internal::finite_not_negative(radius.bottom_left);
  FLORN_TRY_VOID(internal::number_check(valid, "a corner radius"));
  return scene.edit_node(id, stored_by([](const NodeData& data) { return corner_radius_of(data); }, "a corner radius"),
                         [&](Node& node) { return std::exchange(*corner_radius_of(node.data), radius); });
}

base::Result<bool, SceneError> set_clips_content(Scene& scene, const NodeId& id, bool clips) {
  // Only a `Frame` has this flag; for other kinds `get_if` gives null, which `stored_by` turns
  // into a refusal.
  const auto frame_of = [](const NodeData& data) { return data.get_if<Frame>(); };
  return scene.edit_node(id, stored_by(frame_of, "content clipping"), [&](Node& node) {
    return std::exchange(node.data.get_if<Frame>()->clips_content, clips);
  });
}

}  // namespace florn::domain
