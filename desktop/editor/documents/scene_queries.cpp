/*
 * Turns a package path into the names shown for a project, and answers questions about nodes by
 * reading a scene without changing it. The detach helper only builds commands in selection order;
 * applying them is left to the caller. The ancestor walk relies on parent ids, each looked up in
 * the scene passed in, so the node and the scene must belong together.
 */
#include "editor/documents/scene_queries.hpp"

#include "editor/documents/welcome_paths.hpp"

namespace florn::renderer::window {

protocol::Event::ProjectIdentity identity_of_package(const std::filesystem::path& package) {
  protocol::Event::ProjectIdentity identity;
  // The filesystem root is its own parent, so the comparison leaves the workspace empty for it.
  if (package.has_parent_path() && package.parent_path() != package) {
    const std::filesystem::path parent = package.parent_path();
    const std::filesystem::path folder = parent.filename();
    // For "/work/app.x" the folder is "work" and becomes the workspace. For "/app.x" the parent
    // "/" has no filename, so the parent path itself is used, as it is for "../app.x".
    const bool normal = !folder.empty() && folder != "." && folder != "..";
    identity.workspace = lossy_utf8(normal ? folder.native() : parent.native());
  }
  identity.project = recent_name(package.native());
  return identity;
}

bool node_within(const domain::Node& node, const domain::NodeId& target, const domain::Scene& scene) {
  if (node.id == target) return true;
  std::optional<domain::NodeId> parent = node.parent;
  // Each step climbs one level; more steps than nodes means a cycle.
  for (std::size_t steps = 0; parent && steps <= scene.nodes().size(); ++steps) {
    // The id is compared before the parent is looked up, so a match needs no node behind it; a
    // parent missing from the scene then ends the walk as false.
    if (*parent == target) return true;
    const domain::Node* above = scene.node(*parent);
    if (above == nullptr) return false;
    parent = above->parent;
  }
  return false;
}

bool is_note_placeholder(const domain::Node& node) {
  const auto* unknown = node.data.get_if<domain::UnknownNode>();
  return unknown != nullptr && unknown->type_name == "note";
}

std::vector<domain::command::Command> style_detach_commands(const std::vector<domain::NodeId>& selection,
                                                            domain::StyleKind kind, const domain::SceneId& scene_id,
                                                            const domain::Scene& scene) {
  std::vector<domain::command::Command> out;
  for (const domain::NodeId& id : selection) {
    const domain::Node* node = scene.node(id);
    // A selection may name nodes the scene no longer holds; they are skipped.
    if (node == nullptr) continue;
    const domain::StyleKind slot =
        kind == domain::StyleKind::Color && node->data.get_if<domain::Text>() != nullptr ? domain::StyleKind::TextColor
                                                                                          : kind;
    if (!node->styles.get(slot)) continue;
    out.emplace_back(domain::command::DetachStyle{scene_id, id, slot});
  }
  return out;
}

}  // namespace florn::renderer::window
