#pragma once
// The inspector's builders for core node properties and constraints: one
// `Property` value and one selected node become the `Edit` that makes the
// change on that node, carrying the node's other current values along, or
// none when the node cannot take it (the whole change is then refused).
// Start at `core_property_edit`; `property_group` routes a word to a builder.

#include <optional>
#include <vector>

#include "base/math/affine2.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/property.hpp"

namespace florn::domain {
class Document;
class Scene;
struct NodeData;
struct Paint;
struct Stroke;
}  // namespace florn::domain

namespace florn::renderer::window {

// The inspector's property groups, by the order of the property words.
enum class PropertyGroup : std::uint8_t { Action, Constraints, Effects, Text, NodeProperties, PaintsAndStrokes };

[[nodiscard]] PropertyGroup property_group(const protocol::Property& property);

// One selected node as a builder sees it: its id in the open scene and, in
// a 2D scene, its world transform (none in a 3D scene).
struct SelectedNode {
  domain::NodeId node;
  std::optional<base::Affine2> world;
};

// Auto layout, opacity, rotation, radii, visibility, lock, clipping, blend,
// flips, sizing and proportional resizing. None: the node cannot take it
// (missing, or not of a kind the property needs).
[[nodiscard]] std::optional<protocol::Edit> core_property_edit(const SelectedNode& selected,
                                                               const protocol::Property& property,
                                                               const domain::Scene& scene);

// "constraint horizontal", "constraint vertical", "constraint point". None
// for a missing node, a 3D scene, the root, or a node in its parent's auto
// layout flow.
[[nodiscard]] std::optional<protocol::Edit> constraint_edit(const SelectedNode& selected,
                                                            const protocol::Property& property,
                                                            const domain::Scene& scene);

// The text properties ("text family" … "text truncate"): "clearnodestyle"
// text then "textspans" for a span property, one "textstyle" for a block
// property ("resize" first when the box stops following its text, which
// needs `box`, the node's resolved size). None: the node cannot take it.
[[nodiscard]] std::optional<std::vector<protocol::Edit>> text_property_edits(const SelectedNode& selected,
                                                                           const protocol::Property& property,
                                                                           const domain::Scene& scene,
                                                                           const domain::Document& document,
                                                                           std::optional<base::Vec2> box);

// The effect stack ("effect add" … "effect radius"), started from the
// node's effect style when it names one: "clearnodestyle" effect when it
// does, then "effects" with the whole checked stack. None: refused.
[[nodiscard]] std::optional<std::vector<protocol::Edit>> effect_property_edits(const SelectedNode& selected,
                                                                             const protocol::Property& property,
                                                                             const domain::Scene& scene,
                                                                             const domain::Document& document);

// Fills, stroke paints and strokes ("paint color" … "stroke dash offset"):
// the edits that write the addressed list back, a detached colour style
// first. None: refused.
[[nodiscard]] std::optional<std::vector<protocol::Edit>> paint_property_edits(const SelectedNode& selected,
                                                                            const protocol::Property& property,
                                                                            const domain::Scene& scene,
                                                                            const domain::Document& document);

// The node's world transform in a 2D scene from the stored transforms of
// its ancestors; none when the node or an ancestor is missing.
[[nodiscard]] std::optional<base::Affine2> stored_world_transform(const domain::Scene& scene,
                                                                  const domain::NodeId& node);

}  // namespace florn::renderer::window
