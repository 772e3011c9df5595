#pragma once
// The verb families of the edit executor: one `execute` overload per verb,
// each reading the open scene and answering a subject and one command, or a
// finished reply. The executor picks the overload by the edit's type; the
// families live one per file beside the executor (creation_verbs.cpp,
// placement_verbs.cpp, alignment_verbs.cpp, grouping_verbs.cpp,
// boolean_verbs.cpp, path_point_verbs.cpp, instance_verbs.cpp).

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/layout/item.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/scene/scene.hpp"
#include "editor/edits/edit_outcome.hpp"
#include "protocol/codec/edit.hpp"

namespace florn::renderer::window::verbs {

// What every verb reads: the document, the open scene and its root, the
// stroke colour of a new line, the node report of a verb that has nothing
// to change, and whether an adoption keeps the node where it is drawn (a
// layer-row drop) or keeps its coordinates (a client's reparent).
struct VerbScene {
  const domain::Document& document;
  const domain::Scene& scene;
  domain::Rgba line_stroke;
  std::function<protocol::Reply(const domain::NodeId&)> report;
  bool keep_place = false;

  [[nodiscard]] const domain::SceneId& id() const { return scene.id(); }
  [[nodiscard]] const domain::NodeId& root() const { return scene.root(); }
};

using E = protocol::Edit;

// The fill of a new closed shape, drawn or asked for: a light grey (#D9D9D9)
// that shows on a new frame's white as on the canvas.
inline constexpr domain::Rgba kShapeFill{217.0F / 255.0F, 217.0F / 255.0F, 217.0F / 255.0F, 1.0F};

// An insertion index past every child: the node is appended.
inline constexpr std::uint64_t kAppend = std::numeric_limits<std::uint64_t>::max();

// The node's transform with translation x and y replaced (rotation,
// translation z and scale kept).
[[nodiscard]] domain::command::Command translated(const domain::SceneId& scene, const domain::Node& node, float x,
                                                  float y);

// ---------------------------------------------------------------- creation
EditOutcome execute(const VerbScene& at, E::NewFrame& edit);
EditOutcome execute(const VerbScene& at, E::NewNote& edit);
EditOutcome execute(const VerbScene& at, E::NewText& edit);
EditOutcome execute(const VerbScene& at, E::NewGroup& edit);
EditOutcome execute(const VerbScene& at, E::NewInstance& edit);
EditOutcome execute(const VerbScene& at, E::NewShape& edit);
EditOutcome execute(const VerbScene& at, E::NewPath& edit);
EditOutcome execute(const VerbScene& at, E::NewIcon& edit);

// --------------------------------------------------------------- placement
EditOutcome execute(const VerbScene& at, E::Move& edit);
EditOutcome execute(const VerbScene& at, E::Rotate& edit);
EditOutcome execute(const VerbScene& at, E::Scale& edit);
EditOutcome execute(const VerbScene& at, E::Resize& edit);
EditOutcome execute(const VerbScene& at, E::Restack& edit);
EditOutcome execute(const VerbScene& at, E::Adopt& edit);
EditOutcome execute(const VerbScene& at, E::AutoLayout& edit);

// ------------------------------------------------- alignment and grouping
EditOutcome execute(const VerbScene& at, E::Align& edit);
EditOutcome execute(const VerbScene& at, E::Distribute& edit);
EditOutcome execute(const VerbScene& at, E::Group& edit);
EditOutcome execute(const VerbScene& at, E::Ungroup& edit);

// The resolved boxes of sibling nodes in the given order, or the refusal;
// `what` names the operation in the shared-parent message.
[[nodiscard]] std::variant<std::vector<domain::layout::Item>, protocol::Reply> sibling_boxes(
    const domain::Scene& scene, const std::vector<domain::NodeId>& nodes, std::string_view what);

// ------------------------------------------------------ paths and points
EditOutcome execute(const VerbScene& at, E::Boolean& edit);
EditOutcome execute(const VerbScene& at, E::PathPoint& edit);
EditOutcome execute(const VerbScene& at, E::PathHandle& edit);
EditOutcome execute(const VerbScene& at, E::AddPathPoint& edit);
EditOutcome execute(const VerbScene& at, E::DelPathPoint& edit);
EditOutcome execute(const VerbScene& at, E::SetPointKind& edit);
EditOutcome execute(const VerbScene& at, E::ConnectPoints& edit);
EditOutcome execute(const VerbScene& at, E::InsertPathPoint& edit);

// -------------------------------------- instances, overrides and styles
EditOutcome execute(const VerbScene& at, E::SwapInstance& edit);
EditOutcome execute(const VerbScene& at, E::SetOverride& edit);
EditOutcome execute(const VerbScene& at, E::ClearOverride& edit);
EditOutcome execute(const VerbScene& at, E::SetNodeStyle& edit);
EditOutcome execute(const VerbScene& at, E::SetNodeStyleSlot& edit);
EditOutcome execute(const VerbScene& at, E::ClearNodeStyle& edit);
EditOutcome execute(const VerbScene& at, E::DetachStyle& edit);

}  // namespace florn::renderer::window::verbs
