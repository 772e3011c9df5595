// Placement verbs: "move", "rotate", "scale", "resize", "restack", "adopt"
// and "autolayout". They respect auto layout: a placed node is not moved by
// coordinates, a size the layout gives is not resized, and coordinates an
// auto layout makes stale are cleared in the same step. An adoption asked
// for in place (a layer-row drop) keeps the node where it is drawn.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "domain/layout/resize_answer.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/edits/internal/verb_families.hpp"
#include "editor/edits/rules/edit_rules.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::window::verbs {

namespace {

namespace cmd = domain::command;

constexpr char kMovePlaced[] =
    "node {} is positioned by the auto layout on {}; reorder it with a reparent, which also clears any coordinate "
    "it still carries, clear the auto layout first, or use set_constraints with position absolute to move it "
    "freely";
constexpr char kResizeBounds[] = "resize width and height must be positive and below 1000000";
constexpr char kRestackRoot[] = "the scene root has no siblings to be stacked against";
constexpr char kNotAmongSiblings[] = "node {} is not among its own parent's children";

constexpr float kDegreesToRadians = 0.017453292F;
constexpr float kCoordinateLimit = 1000000.0F;
// Below this a parent squeezes its children flat: nothing maps back out of it.
constexpr float kSmallestDeterminant = 1e-12F;

bool size_in_range(float value) { return std::isfinite(value) && value > 0.0F && value < kCoordinateLimit; }

// The world transform of `id` as it is drawn: its chain below the root
// composed from the top down, each link at the place the layout gives it
// (an auto layout's choice for a placed child); the identity for the root,
// none when the chain is broken.
std::optional<base::Affine2> drawn_world(const domain::Scene& scene, const layout::Resolved& resolved,
                                         const domain::NodeId& id) {
  base::Affine2 world;
  std::optional<domain::NodeId> at = id;
  for (std::size_t steps = 0; at && *at != scene.root(); ++steps) {
    const domain::Node* link = scene.node(*at);
    if (link == nullptr || steps > scene.nodes().size()) return std::nullopt;
    world = layout::local_of(resolved.get(*at), *link) * world;
    at = link->parent;
  }
  return world;
}

// Whether two linear parts agree to within float noise.
bool same_linear(const base::Affine2& p, const base::Affine2& q) {
  const float tolerance = 1e-5F * (1.0F + std::max({std::abs(p.a), std::abs(p.b), std::abs(p.c), std::abs(p.d)}));
  return std::abs(p.a - q.a) <= tolerance && std::abs(p.b - q.b) <= tolerance && std::abs(p.c - q.c) <= tolerance &&
         std::abs(p.d - q.d) <= tolerance;
}

// The transform that keeps `node` where it is drawn once it hangs under
// `parent`: its translation, and its turn and scale when the new parent
// turns or scales differently from the old one, re-expressed in the new
// parent's space. None when nothing needs to change (the same parent, the
// same place), in a 3D scene, and when the new parent squeezes its
// children flat.
std::optional<domain::Transform3> kept_in_place(const domain::Scene& scene, const domain::Node& node,
                                                const domain::NodeId& parent) {
  if (scene.kind() != domain::SceneKind::TwoD || node.parent == parent) return std::nullopt;
  const layout::SharedLayout resolved = layout::of(scene);
  const std::optional<base::Affine2> drawn = drawn_world(scene, *resolved, node.id);
  const std::optional<base::Affine2> holder = drawn_world(scene, *resolved, parent);
  if (!drawn || !holder) return std::nullopt;
  const float det = holder->determinant();
  if (!std::isfinite(det) || std::abs(det) < kSmallestDeterminant) return std::nullopt;
  const base::Affine2 local = holder->inverse() * *drawn;
  if (!std::isfinite(local.e) || !std::isfinite(local.f)) return std::nullopt;
  domain::Transform3 kept = node.transform;
  kept.translation.x = local.e;
  kept.translation.y = local.f;
  if (!same_linear(local.linear(), node.transform.to_affine_2d().linear())) {
    // The new parent turns or scales differently from the old one: the
    // node's own turn and scale take up the difference. A skew, which a
    // transform cannot store, is let go; a flip stays on the axis it was on.
    const float sign = node.transform.scale.x < 0.0F ? -1.0F : 1.0F;
    const float scale_x = sign * std::hypot(local.a, local.b);
    const float turn = std::atan2(sign * local.b, sign * local.a);
    const float scale_y = local.determinant() / scale_x;
    if (std::isfinite(scale_x) && std::isfinite(scale_y) && std::isfinite(turn)) {
      kept.rotation = base::Quat{0.0F, 0.0F, std::sin(turn * 0.5F), std::cos(turn * 0.5F)};
      kept.scale.x = scale_x;
      kept.scale.y = scale_y;
    }
  }
  if (kept == node.transform) return std::nullopt;
  return kept;
}

}  // namespace

domain::command::Command translated(const domain::SceneId& scene, const domain::Node& node, float x, float y) {
  domain::Transform3 transform = node.transform;
  transform.translation.x = x;
  transform.translation.y = y;
  return cmd::SetTransform{scene, node.id, transform};
}

EditOutcome execute(const VerbScene& at, E::Move& edit) {
  const domain::Node* node = at.scene.node(edit.node);
  if (node == nullptr) return refuse(edit_texts::kNoNode, edit.node);
  if (layout::is_placed(at.scene, edit.node)) {
    const std::string parent = node->parent ? node->parent->to_string() : std::string("its parent");
    return refuse(kMovePlaced, edit.node, parent);
  }
  return EditOutcome(edit.node, translated(at.id(), *node, edit.x, edit.y));
}

EditOutcome execute(const VerbScene& at, E::Rotate& edit) {
  const domain::Node* node = at.scene.node(edit.node);
  if (node == nullptr) return refuse(edit_texts::kNoNode, edit.node);
  const float half = edit.degrees * kDegreesToRadians * 0.5F;
  domain::Transform3 transform = node->transform;
  transform.rotation = base::Quat{0.0F, 0.0F, std::sin(half), std::cos(half)};
  return EditOutcome(edit.node, cmd::SetTransform{at.id(), edit.node, transform});
}

EditOutcome execute(const VerbScene& at, E::Scale& edit) {
  const domain::Node* node = at.scene.node(edit.node);
  if (node == nullptr) return refuse(edit_texts::kNoNode, edit.node);
  domain::Transform3 transform = node->transform;
  transform.scale.x = edit.x;
  transform.scale.y = edit.y;
  return EditOutcome(edit.node, cmd::SetTransform{at.id(), edit.node, transform});
}

EditOutcome execute(const VerbScene& at, E::Resize& edit) {
  const domain::Node* node = at.scene.node(edit.node);
  if (node != nullptr) {
    if (auto refusal = rules::layout_size_refusal(edit.node, *node)) return protocol::Reply::refused(std::move(*refusal));
  }
  if (!size_in_range(edit.width) || !size_in_range(edit.height)) return protocol::Reply::refused(kResizeBounds);
  base::Vec2 current{0.0F, 0.0F};
  if (node != nullptr) current = node->data.stored_size().value_or(current);
  const std::vector<domain::layout::ResizeAnswer> answer =
      domain::layout::answer_resize(at.scene, edit.node, current.x, current.y, edit.width, edit.height);
  cmd::Command resize = cmd::SetSize{at.id(), edit.node, edit.width, edit.height};
  if (answer.empty()) return EditOutcome(edit.node, std::move(resize));
  std::vector<cmd::Command> steps;
  steps.push_back(std::move(resize));
  for (const domain::layout::ResizeAnswer& item : answer) {
    if (const domain::Node* moved = at.scene.node(item.node)) {
      steps.push_back(translated(at.id(), *moved, item.x, item.y));
    }
    if (item.resize) steps.emplace_back(cmd::SetSize{at.id(), item.node, item.width, item.height});
  }
  return EditOutcome(edit.node, cmd::Batch(std::move(steps)));
}

EditOutcome execute(const VerbScene& at, E::Restack& edit) {
  const domain::Node* node = at.scene.node(edit.node);
  if (node == nullptr) return refuse(edit_texts::kNoNode, edit.node);
  if (!node->parent) return protocol::Reply::refused(kRestackRoot);
  const domain::Node* parent = at.scene.node(*node->parent);
  if (parent == nullptr) return refuse(kNotAmongSiblings, edit.node);
  const auto found = std::find(parent->children.begin(), parent->children.end(), edit.node);
  if (found == parent->children.end()) return refuse(kNotAmongSiblings, edit.node);
  const std::uint64_t i = static_cast<std::uint64_t>(found - parent->children.begin());
  const std::uint64_t last = parent->children.size() - 1;
  std::uint64_t target = i;
  switch (edit.order) {
    case domain::ZOrder::Forward:
      target = std::min(i + 1, last);
      break;
    case domain::ZOrder::Backward:
      target = i == 0 ? 0 : i - 1;
      break;
    case domain::ZOrder::Front:
      target = last;
      break;
    case domain::ZOrder::Back:
      target = 0;
      break;
  }
  if (target == i) return at.report(edit.node);
  return EditOutcome(edit.node, cmd::ReparentNode{at.id(), edit.node, parent->id, target});
}

EditOutcome execute(const VerbScene& at, E::Adopt& edit) {
  const domain::NodeId parent = edit.parent.value_or(at.root());
  cmd::Command reparent = cmd::ReparentNode{at.id(), edit.node, parent, edit.index};
  const domain::Node* node = at.scene.node(edit.node);
  if (node == nullptr) return EditOutcome(edit.node, std::move(reparent));
  std::optional<domain::Transform3> after;
  if (domain::layout::places_children(at.scene, parent, edit.node)) {
    // The new parent's auto layout places it: coordinates it carries go.
    if (node->transform.translation.x != 0.0F || node->transform.translation.y != 0.0F) {
      after = node->transform;
      after->translation.x = 0.0F;
      after->translation.y = 0.0F;
    }
  } else if (at.keep_place) {
    after = kept_in_place(at.scene, *node, parent);
  }
  if (!after) return EditOutcome(edit.node, std::move(reparent));
  std::vector<cmd::Command> steps;
  steps.push_back(std::move(reparent));
  steps.emplace_back(cmd::SetTransform{at.id(), edit.node, *after});
  return EditOutcome(edit.node, cmd::Batch(std::move(steps)));
}

EditOutcome execute(const VerbScene& at, E::AutoLayout& edit) {
  std::vector<domain::NodeId> stale;
  if (edit.layout) stale = domain::layout::stale_coordinates(at.scene, edit.node);
  cmd::Command set = cmd::SetAutoLayout{at.id(), edit.node, std::move(edit.layout)};
  if (stale.empty()) return EditOutcome(edit.node, std::move(set));
  std::vector<cmd::Command> steps;
  steps.push_back(std::move(set));
  for (const domain::NodeId& id : stale) {
    if (const domain::Node* node = at.scene.node(id)) steps.push_back(translated(at.id(), *node, 0.0F, 0.0F));
  }
  return EditOutcome(edit.node, cmd::Batch(std::move(steps)));
}

}  // namespace florn::renderer::window::verbs
