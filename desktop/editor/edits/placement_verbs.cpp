// Placement verbs: "move", "rotate", "scale", "resize", "restack", "adopt"
// and "autolayout". They respect auto layout: a placed node is not moved by
// coordinates, a size the layout gives is not resized, and coordinates an
// auto layout makes stale are cleared in the same step.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "domain/layout/resize_answer.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/edits/edit_texts.hpp"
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

bool size_in_range(float value) { return std::isfinite(value) && value > 0.0F && value < kCoordinateLimit; }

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
  const bool has_coordinates =
      node != nullptr && (node->transform.translation.x != 0.0F || node->transform.translation.y != 0.0F);
  if (has_coordinates && domain::layout::places_children(at.scene, parent, edit.node)) {
    std::vector<cmd::Command> steps;
    steps.push_back(std::move(reparent));
    steps.push_back(translated(at.id(), *node, 0.0F, 0.0F));
    return EditOutcome(edit.node, cmd::Batch(std::move(steps)));
  }
  return EditOutcome(edit.node, std::move(reparent));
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
