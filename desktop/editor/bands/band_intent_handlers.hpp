#pragma once
// `BandIntents`: the handlers the band desk's intent table
// (bands/band_intents.cpp) routes each kind of intent to, grouped by the
// panel that sends them. A handler of one kind takes that kind's payload; a
// handler shared by several kinds takes the whole intent. Each answers
// whether it carried the intent out. The band desk's own files only.

#include <cstdint>
#include <optional>
#include <string>

#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "protocol/codec/command.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {

class BandDesk;

struct BandIntents {
  using I = ui::Intent;
  using C = protocol::Command;

  // -------------------------------------------- shared (band_intents.cpp)
  // The protocol command the intent stands for (`bands::command_for`),
  // executed; false when it stands for none.
  static bool command(BandDesk& w, const ui::Intent& intent);
  // Nothing to do: the intent was seen and needs nothing more.
  static bool ignore(BandDesk& w, const ui::Intent& intent);
  // A refusal that is the intent's outcome goes on as a report and shows
  // as "Refused: {text}".
  static void pass_on(BandDesk& w, const std::string& text);

  // ------------------------------------ top bar, menus and floating bands
  static bool menu_key(BandDesk& w, const I::MenuKey& key);
  static bool set_tool(BandDesk& w, const I::SetTool& tool);
  static bool control_activated(BandDesk& w, const I::ControlActivated& control);
  static bool gesture(BandDesk& w, const ui::Intent& intent);
  static bool open_choice_menu(BandDesk& w, const I::OpenChoiceMenu& menu);
  static bool show_context_menu(BandDesk& w, const I::ShowContextMenu& menu);
  static bool close_menu(BandDesk& w, const I::CloseMenu& close);
  static bool context_action(BandDesk& w, const I::ContextAction& row);
  static bool prototype_popup(BandDesk& w, const ui::Intent& intent);
  static bool set_mode(BandDesk& w, const I::SetMode& mode);
  // The fields the bands keep themselves (`Bands::take_host_intent`).
  static bool bands_field(BandDesk& w, const ui::Intent& intent);

  // --------------------------------- project menu and scene navigation
  static bool open_project_menu(BandDesk& w, const I::OpenProjectMenu& open);
  static bool new_project(BandDesk& w, const I::NewProject& entry);
  static bool open_project(BandDesk& w, const I::OpenProject& entry);
  static bool save_project(BandDesk& w, const I::SaveProject& entry);
  static bool open_recent(BandDesk& w, const I::OpenRecent& entry);
  static bool scene_back(BandDesk& w, const I::OpenBreadcrumbParent& back);
  static bool open_main_component(BandDesk& w, const I::OpenMainComponent& open);

  // ------------------------------ libraries, components and the left panel
  static bool place_component(BandDesk& w, const I::PlaceComponent& place);
  static bool attach_library(BandDesk& w, const I::AttachLibrary& attach);
  static bool detach_library(BandDesk& w, const I::DetachLibrary& detach);
  static bool open_attach_library(BandDesk& w, const I::OpenAttachLibrary& open);
  static bool swap_component(BandDesk& w, const I::SwapComponent& swap);
  static bool reset_override(BandDesk& w, const I::ResetOverride& reset);
  static bool reset_all_overrides(BandDesk& w, const I::ResetAllOverrides& reset);

  // ------------------------------------------ layer rows and the selection
  static bool select_layer(BandDesk& w, const I::SelectLayer& select);
  static bool rename_layer(BandDesk& w, const I::RenameLayer& rename);
  static bool layer_visible(BandDesk& w, const I::SetLayerVisible& shown);
  static bool layer_locked(BandDesk& w, const I::SetLayerLocked& lock);
  static bool expand_layer(BandDesk& w, const I::ExpandLayer& expand);
  static bool move_layer(BandDesk& w, const I::MoveLayer& move);
  static bool rename_selection(BandDesk& w, const I::RenameSelection& rename);
  static bool flip(BandDesk& w, const I::Flip& flip);
  static bool set_mask(BandDesk& w, const I::SetMask& mask);
  static bool set_proportional(BandDesk& w, const I::SetProportional& proportional);
  // The row of `node` in the layer list when `scene` is the open scene's
  // index; none for another scene or a node no row shows.
  static std::optional<std::uint64_t> open_scene_row(BandDesk& w, std::uint64_t scene,
                                                     const domain::NodeId& node);
  // A layer row's command; a refusal is logged.
  static void layer_command(BandDesk& w, const protocol::Command& command);

  // ------------------- prototype intents that edit the open scene: each
  // refuses "no active scene" first
  // The open scene, or none after "no active scene" was passed on.
  static const domain::Scene* active_scene(BandDesk& w);
  // Whether the per-layer prototype road took the intent; its refusal is
  // passed on.
  static bool layer_prototype(BandDesk& w, const ui::Intent& intent);
  static bool prototype_device(BandDesk& w, const ui::Intent& intent);
  static bool edit_interaction(BandDesk& w, const I::EditInteraction& edit);
  static bool interaction_field(BandDesk& w, const I::SetInteractionField& field);
  static bool scroll(BandDesk& w, const ui::Intent& intent);

  // ------------------------------------ inspector rows (inspector_intents.cpp)
  static bool apply_style(BandDesk& w, const I::ApplyStyle& apply);
  static bool detach_style(BandDesk& w, const I::DetachStyle& detach);
  static bool create_style(BandDesk& w, const I::CreateStyle& create);
  static bool set_shape_field(BandDesk& w, const I::SetShapeField& field);
  static bool edit_effect(BandDesk& w, const I::EditEffect& effect);
  static bool edit_paint_list(BandDesk& w, const I::EditPaintList& list);
  static bool edit_paint(BandDesk& w, const I::EditPaint& paint);
  static bool edit_mesh_gradient(BandDesk& w, const I::EditMeshGradient& edit);
  static bool edit_angular_gradient(BandDesk& w, const I::EditAngularGradient& edit);
  static bool open_colour_picker(BandDesk& w, const I::OpenColourPicker& open);
  static bool open_font_picker(BandDesk& w, const I::OpenFontPicker& open);
  static bool open_background_picker(BandDesk& w, const I::OpenBackgroundPicker& open);

  // --------------------- the inspector's export section (exports/inspector_export.cpp)
  static bool choose_export_destination(BandDesk& w, const I::ChooseExportDestination& chosen);
  static bool set_export_path(BandDesk& w, const I::SetExportPath& path);
  static bool set_replace_existing(BandDesk& w, const I::SetReplaceExisting& replace);
  static bool export_row(BandDesk& w, const ui::Intent& intent);
  static bool run_export(BandDesk& w, const I::RunExport& run);

  // ------------------------------------ agent panel (agent_intents.cpp)
  static bool remove_context_item(BandDesk& w, const I::RemoveContextItem& item);
  static bool clear_skill(BandDesk& w, const I::ClearSkill& clear);
  static bool choose_skill(BandDesk& w, const I::ChooseSkill& skill_pick);
  static bool set_parallel_count(BandDesk& w, const I::SetParallelCount& count);
  static bool set_parallel_mode(BandDesk& w, const I::SetParallelMode& mode);
  static bool set_effort(BandDesk& w, const I::SetEffort& effort);
  static bool choose_model(BandDesk& w, const I::ChooseModel& picked);
  static bool choose_agent_model(BandDesk& w, const I::ChooseAgentModel& agent);
  static bool add_providers(BandDesk& w, const I::AddProviders& add);
  // The run count's drag: its steps come as run counts.
  static bool count_drag(BandDesk& w, const ui::Intent& intent);
  static bool dismiss_thread(BandDesk& w, const I::DismissThread& dismiss);
  static bool stop_turn(BandDesk& w, const I::StopTurn& stop);
  static bool answer_approval(BandDesk& w, const I::AnswerApproval& answer);
};

}  // namespace florn::renderer::window
