#pragma once
// The inspector's model of the selection: one `SelectionModel` per selected
// node (`node_inspector_model`), merged by `selection_model_of`. Every
// section the inspector shows is filled from the node as stored and as
// drawn (instances and themed styles applied), the scene's resolved layout
// and what the window holds for the inspector (interaction targets, the
// scenes an instance can show, the component rows, the pending values).
// Pure: nothing here changes the document or needs a window.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/paint/effect.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "protocol/codec/event.hpp"
#include "ui/bands/inspector/model/selection_model.hpp"

namespace florn::renderer::window {

// The main name of a scene instance whose main scene is gone.
inline constexpr std::string_view kMissingMain = "Missing main";

// One destination an interaction can take: "Back", a scene, or a frame of
// the open scene.
struct PrototypeTargetRow {
  std::string label;
  domain::InteractionTarget target;
  bool operator==(const PrototypeTargetRow&) const = default;
};

// What the inspector's edits derive for it from the document, the open
// scene and the selection; built only when the model is.
struct InspectorWindowInputs {
  // `InspectorEdits::prototype_targets`: the interaction rows' targets.
  std::vector<PrototypeTargetRow> targets;
  // `InspectorEdits::main_candidates`: the scenes an instance can show.
  std::vector<domain::SceneId> placeable;
  // `InspectorEdits::component_view`: the one selected instance's override
  // rows (none for any other selection).
  protocol::ComponentView component;
};

// The values inspector intents keep for the inspector to show.
struct InspectorPending {
  bool proportional = false;
  domain::Effect effect = ui::inspector::default_drop_shadow();
};

// Everything one node's model is read from. `scene` is the open scene as
// stored, `drawn` the same scene as drawn, `resolved` the drawn scene's
// layout (null: no frames).
struct NodeInspectorInputs {
  const domain::Document& document;
  const domain::Scene& scene;
  const domain::Scene& drawn;
  const domain::layout::Resolved* resolved = nullptr;
  std::span<const ui::inspector::StyleChoice> styles;
  const InspectorWindowInputs& window;
  const InspectorPending& pending;
  // Whether the model carries the lists every node shows alike: the style
  // library's rows and the prototype targets. A selection's models carry
  // them in the first only, which their intersection keeps: a thousand
  // selected frames copy the thousand targets once, not a million times.
  bool shared_lists = true;
};

// The model of `node`; none when it is missing from the stored or the drawn
// scene.
[[nodiscard]] std::optional<ui::inspector::SelectionModel> node_inspector_model(const NodeInspectorInputs& inputs,
                                                                                const domain::NodeId& node);

// What the component section shows for one override value: the text itself,
// the paints described ("#RRGGBBAA", "gradient", "meshGradient", "image")
// joined by ", ", "On" or "Off", a percentage, or the corner radii.
[[nodiscard]] std::string override_value_text(const domain::OverrideValue& value);

// The inspector's model of the selected nodes of the open scene, merged;
// none without a selection or an open scene. Selected nodes missing from
// the scene are skipped.
[[nodiscard]] std::optional<ui::inspector::SelectionModel> selection_model_of(
    const domain::Document& document, const std::optional<domain::SceneId>& open_scene,
    std::span<const domain::NodeId> selection, const InspectorWindowInputs& window = {},
    const InspectorPending& pending = {});

}  // namespace florn::renderer::window
