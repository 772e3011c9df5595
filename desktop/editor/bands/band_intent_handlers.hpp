#pragma once
// `EditorWindow::BandIntents`: the handlers the band host's intent table
// (bands/band_intents.cpp) routes each kind of intent to, grouped by the
// panel that sends them. A handler of one kind takes that kind's payload; a
// handler shared by several kinds takes the whole intent. Each answers
// whether it carried the intent out. The window's own files only.

#include <cstdint>
#include <optional>
#include <string>

#include "editor/editor_window.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {

// The window's flyout state as the bands left it (a row chosen, a press
// outside, Escape); bands/window_bands.cpp.
void follow_tool_flyouts(ToolFlyouts& flyouts, const Bands& bands);

struct EditorWindow::BandIntents {
  using I = ui::Intent;
  using C = protocol::Command;

  // -------------------------------------------- shared (band_intents.cpp)
  // The protocol command the intent stands for (`bands::command_for`),
  // executed; false when it stands for none.
  static bool command(EditorWindow& w, const ui::Intent& intent);
  // Nothing to do: the intent was seen and needs nothing more.
  static bool ignore(EditorWindow& w, const ui::Intent& intent);
  // A refusal that is the intent's outcome goes on as a report and shows
  // as "Refused: {text}".
  static void pass_on(EditorWindow& w, const std::string& text);

  // ------------------------------------ top bar, menus and floating bands
  static bool menu_key(EditorWindow& w, const I::MenuKey& key);
  static bool set_tool(EditorWindow& w, const I::SetTool& tool);
  static bool control_activated(EditorWindow& w, const I::ControlActivated& control);
  static bool gesture(EditorWindow& w, const ui::Intent& intent);
  static bool open_choice_menu(EditorWindow& w, const I::OpenChoiceMenu& menu);
  static bool show_context_menu(EditorWindow& w, const I::ShowContextMenu& menu);
  static bool close_menu(EditorWindow& w, const I::CloseMenu& close);
  static bool context_action(EditorWindow& w, const I::ContextAction& row);
  static bool prototype_popup(EditorWindow& w, const ui::Intent& intent);
  static bool set_mode(EditorWindow& w, const I::SetMode& mode);
  // The fields the bands keep themselves (`Bands::take_host_intent`).
  static bool bands_field(EditorWindow& w, const ui::Intent& intent);

  // --------------------------------- project menu and scene navigation
  static bool open_project_menu(EditorWindow& w, const I::OpenProjectMenu& open);
  static bool new_project(EditorWindow& w, const I::NewProject& entry);
  static bool open_project(EditorWindow& w, const I::OpenProject& entry);
  static bool save_project(EditorWindow& w, const I::SaveProject& entry);
  static bool open_recent(EditorWindow& w, const I::OpenRecent& entry);
  static bool scene_back(EditorWindow& w, const I::OpenBreadcrumbParent& back);
  static bool open_main_component(EditorWindow& w, const I::OpenMainComponent& open);

  // ------------------------------ libraries, components and the left panel
  static bool place_component(EditorWindow& w, const I::PlaceComponent& place);
  static bool attach_library(EditorWindow& w, const I::AttachLibrary& attach);
  static bool detach_library(EditorWindow& w, const I::DetachLibrary& detach);
  static bool open_attach_library(EditorWindow& w, const I::OpenAttachLibrary& open);
  static bool swap_component(EditorWindow& w, const I::SwapComponent& swap);
  static bool reset_override(EditorWindow& w, const I::ResetOverride& reset);
  static bool reset_all_overrides(EditorWindow& w, const I::ResetAllOverrides& reset);

  // ------------------------------------------ layer rows and the selection
  static bool select_layer(EditorWindow& w, const I::SelectLayer& select);
  static bool rename_layer(EditorWindow& w, const I::RenameLayer& rename);
  static bool layer_visible(EditorWindow& w, const I::SetLayerVisible& shown);
  static bool layer_locked(EditorWindow& w, const I::SetLayerLocked& lock);
  static bool expand_layer(EditorWindow& w, const I::ExpandLayer& expand);
  static bool move_layer(EditorWindow& w, const I::MoveLayer& move);
  static bool rename_selection(EditorWindow& w, const I::RenameSelection& rename);
  static bool flip(EditorWindow& w, const I::Flip& flip);
  static bool set_mask(EditorWindow& w, const I::SetMask& mask);
  static bool set_proportional(EditorWindow& w, const I::SetProportional& proportional);
  // The row of `node` in the layer list when `scene` is the open scene's
  // index; none for another scene or a node no row shows.
  static std::optional<std::uint64_t> open_scene_row(EditorWindow& w, std::uint64_t scene,
                                                     const domain::NodeId& node);
  // A layer row's command; a refusal is logged.
  static void layer_command(EditorWindow& w, const protocol::Command& command);

  // ------------------- prototype intents that edit the open scene: each
  // refuses "no active scene" first
  static bool prototype_device(EditorWindow& w, const ui::Intent& intent);
  static bool edit_interaction(EditorWindow& w, const I::EditInteraction& edit);
  static bool interaction_field(EditorWindow& w, const I::SetInteractionField& field);
  static bool scroll(EditorWindow& w, const ui::Intent& intent);

  // ------------------------------------ inspector rows (inspector_intents.cpp)
  static bool apply_style(EditorWindow& w, const I::ApplyStyle& apply);
  static bool detach_style(EditorWindow& w, const I::DetachStyle& detach);
  static bool create_style(EditorWindow& w, const I::CreateStyle& create);
  static bool set_shape_field(EditorWindow& w, const I::SetShapeField& field);
  static bool edit_effect(EditorWindow& w, const I::EditEffect& effect);
  static bool edit_paint_list(EditorWindow& w, const I::EditPaintList& list);
  static bool edit_paint(EditorWindow& w, const I::EditPaint& paint);
  static bool edit_mesh_gradient(EditorWindow& w, const I::EditMeshGradient& edit);
  static bool edit_angular_gradient(EditorWindow& w, const I::EditAngularGradient& edit);
  static bool open_colour_picker(EditorWindow& w, const I::OpenColourPicker& open);
  static bool open_font_picker(EditorWindow& w, const I::OpenFontPicker& open);
  static bool open_background_picker(EditorWindow& w, const I::OpenBackgroundPicker& open);

  // --------------------- the inspector's export section (exports/inspector_export.cpp)
  static bool choose_export_destination(EditorWindow& w, const I::ChooseExportDestination& chosen);
  static bool set_export_path(EditorWindow& w, const I::SetExportPath& path);
  static bool set_replace_existing(EditorWindow& w, const I::SetReplaceExisting& replace);
  static bool export_row(EditorWindow& w, const ui::Intent& intent);
  static bool run_export(EditorWindow& w, const I::RunExport& run);

  // ------------------------------------ agent panel (agent_intents.cpp)
  static bool remove_context_item(EditorWindow& w, const I::RemoveContextItem& item);
  static bool clear_skill(EditorWindow& w, const I::ClearSkill& clear);
  static bool choose_skill(EditorWindow& w, const I::ChooseSkill& skill_pick);
  static bool set_parallel_count(EditorWindow& w, const I::SetParallelCount& count);
  static bool set_parallel_mode(EditorWindow& w, const I::SetParallelMode& mode);
  static bool set_effort(EditorWindow& w, const I::SetEffort& effort);
  static bool choose_model(EditorWindow& w, const I::ChooseModel& picked);
  static bool choose_agent_model(EditorWindow& w, const I::ChooseAgentModel& agent);
  static bool add_providers(EditorWindow& w, const I::AddProviders& add);
  // The run count's drag: its steps come as run counts.
  static bool count_drag(EditorWindow& w, const ui::Intent& intent);
  static bool dismiss_thread(EditorWindow& w, const I::DismissThread& dismiss);
  static bool stop_turn(EditorWindow& w, const I::StopTurn& stop);
  static bool answer_approval(EditorWindow& w, const I::AnswerApproval& answer);
};

}  // namespace florn::renderer::window
