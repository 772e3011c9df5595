#pragma once
// `BandIntents`: the handlers `PanelController`'s intent table
// (bands/band_intents.cpp) routes each kind of intent to, grouped by the
// panel that sends them. A handler of one kind takes that kind's payload; a
// handler shared by several kinds takes the whole intent. Each answers
// whether it carried the intent out. `PanelController`'s own files only.

#include <cstdint>
#include <optional>
#include <string>

#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "protocol/codec/command.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {

class PanelController;

struct BandIntents {
  using I = ui::Intent;
  using C = protocol::Command;

  // -------------------------------------------- shared (band_intents.cpp)
  // The protocol command the intent stands for (`bands::command_for`),
  // executed; false when it stands for none.
  static bool command(PanelController& w, const ui::Intent& intent);
  // Nothing to do: the intent was seen and needs nothing more.
  static bool ignore(PanelController& w, const ui::Intent& intent);
  // A refusal that is the intent's outcome goes on as a report and shows
  // as "Refused: {text}".
  static void pass_on(PanelController& w, const std::string& text);

  // ------------------------------------ top bar, menus and floating bands
  static bool menu_key(PanelController& w, const I::MenuKey& key);
  static bool set_tool(PanelController& w, const I::SetTool& tool);
  static bool control_activated(PanelController& w, const I::ControlActivated& control);
  static bool gesture(PanelController& w, const ui::Intent& intent);
  static bool open_choice_menu(PanelController& w, const I::OpenChoiceMenu& menu);
  static bool show_context_menu(PanelController& w, const I::ShowContextMenu& menu);
  static bool close_menu(PanelController& w, const I::CloseMenu& close);
  static bool context_action(PanelController& w, const I::ContextAction& row);
  static bool prototype_popup(PanelController& w, const ui::Intent& intent);
  static bool set_mode(PanelController& w, const I::SetMode& mode);
  // The fields the bands keep themselves (`Bands::take_host_intent`).
  static bool bands_field(PanelController& w, const ui::Intent& intent);

  // --------------------------------- project menu and scene navigation
  static bool open_project_menu(PanelController& w, const I::OpenProjectMenu& open);
  static bool new_project(PanelController& w, const I::NewProject& entry);
  static bool open_project(PanelController& w, const I::OpenProject& entry);
  static bool save_project(PanelController& w, const I::SaveProject& entry);
  static bool open_recent(PanelController& w, const I::OpenRecent& entry);
  static bool scene_back(PanelController& w, const I::OpenBreadcrumbParent& back);
  static bool open_main_component(PanelController& w, const I::OpenMainComponent& open);

  // ------------------------------ libraries, components and the left panel
  static bool place_component(PanelController& w, const I::PlaceComponent& place);
  static bool attach_library(PanelController& w, const I::AttachLibrary& attach);
  static bool detach_library(PanelController& w, const I::DetachLibrary& detach);
  static bool open_attach_library(PanelController& w, const I::OpenAttachLibrary& open);
  static bool swap_component(PanelController& w, const I::SwapComponent& swap);
  static bool reset_override(PanelController& w, const I::ResetOverride& reset);
  static bool reset_all_overrides(PanelController& w, const I::ResetAllOverrides& reset);

  // ------------------------------------------ layer rows and the selection
  static bool select_layer(PanelController& w, const I::SelectLayer& select);
  static bool rename_layer(PanelController& w, const I::RenameLayer& rename);
  static bool layer_visible(PanelController& w, const I::SetLayerVisible& shown);
  static bool layer_locked(PanelController& w, const I::SetLayerLocked& lock);
  static bool expand_layer(PanelController& w, const I::ExpandLayer& expand);
  static bool move_layer(PanelController& w, const I::MoveLayer& move);
  static bool rename_selection(PanelController& w, const I::RenameSelection& rename);
  static bool flip(PanelController& w, const I::Flip& flip);
  static bool set_mask(PanelController& w, const I::SetMask& mask);
  static bool set_proportional(PanelController& w, const I::SetProportional& proportional);
  // The row of `node` in the layer list when `scene` is the open scene's
  // index; none for another scene or a node no row shows.
  static std::optional<std::uint64_t> open_scene_row(PanelController& w, std::uint64_t scene,
                                                     const domain::NodeId& node);
  // A layer row's command; a refusal is logged.
  static void layer_command(PanelController& w, const protocol::Command& command);

  // ------------------- prototype intents that edit the open scene: each
  // refuses "no active scene" first
  // The open scene, or none after "no active scene" was passed on.
  static const domain::Scene* active_scene(PanelController& w);
  // Whether the per-layer prototype road took the intent; its refusal is
  // passed on.
  static bool layer_prototype(PanelController& w, const ui::Intent& intent);
  static bool prototype_device(PanelController& w, const ui::Intent& intent);
  static bool edit_interaction(PanelController& w, const I::EditInteraction& edit);
  static bool interaction_field(PanelController& w, const I::SetInteractionField& field);
  static bool scroll(PanelController& w, const ui::Intent& intent);

  // ------------------------------------ inspector rows (inspector_intents.cpp)
  static bool apply_style(PanelController& w, const I::ApplyStyle& apply);
  static bool detach_style(PanelController& w, const I::DetachStyle& detach);
  static bool create_style(PanelController& w, const I::CreateStyle& create);
  static bool set_shape_field(PanelController& w, const I::SetShapeField& field);
  static bool edit_effect(PanelController& w, const I::EditEffect& effect);
  static bool edit_paint_list(PanelController& w, const I::EditPaintList& list);
  static bool edit_paint(PanelController& w, const I::EditPaint& paint);
  static bool edit_mesh_gradient(PanelController& w, const I::EditMeshGradient& edit);
  static bool edit_angular_gradient(PanelController& w, const I::EditAngularGradient& edit);
  static bool open_colour_picker(PanelController& w, const I::OpenColourPicker& open);
  static bool open_font_picker(PanelController& w, const I::OpenFontPicker& open);
  static bool open_background_picker(PanelController& w, const I::OpenBackgroundPicker& open);

  // --------------------- the inspector's export section (exports/inspector_export.cpp)
  static bool choose_export_destination(PanelController& w, const I::ChooseExportDestination& chosen);
  static bool set_export_path(PanelController& w, const I::SetExportPath& path);
  static bool set_replace_existing(PanelController& w, const I::SetReplaceExisting& replace);
  static bool export_row(PanelController& w, const ui::Intent& intent);
  static bool run_export(PanelController& w, const I::RunExport& run);

  // ------------------------------------ agent panel (agent_intents.cpp)
  static bool remove_context_item(PanelController& w, const I::RemoveContextItem& item);
  static bool clear_skill(PanelController& w, const I::ClearSkill& clear);
  static bool choose_skill(PanelController& w, const I::ChooseSkill& skill_pick);
  static bool set_parallel_count(PanelController& w, const I::SetParallelCount& count);
  static bool set_parallel_mode(PanelController& w, const I::SetParallelMode& mode);
  static bool set_effort(PanelController& w, const I::SetEffort& effort);
  static bool choose_model(PanelController& w, const I::ChooseModel& picked);
  static bool choose_agent_model(PanelController& w, const I::ChooseAgentModel& agent);
  static bool add_providers(PanelController& w, const I::AddProviders& add);
  // The run count's drag: its steps come as run counts.
  static bool count_drag(PanelController& w, const ui::Intent& intent);
  static bool dismiss_thread(PanelController& w, const I::DismissThread& dismiss);
  static bool stop_turn(PanelController& w, const I::StopTurn& stop);
  static bool answer_approval(PanelController& w, const I::AnswerApproval& answer);
};

}  // namespace florn::renderer::window
