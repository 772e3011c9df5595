// Key handling: what one key event of the editor window does (the settings
// window's Escape, releases, the file and panel rows, the colour picker,
// the panel keyboard, Space for panning) and the canvas shortcut
// dispatcher that runs the binding table's actions, the single-letter tool
// keys and the 3D gizmo keys.

#include <algorithm>
#include <cctype>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/text/describe_record.hpp"
#include "base/text/format.hpp"
#include "editor/input/command_runner.hpp"
#include "editor/input/selection_operations.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/shortcuts/binding.hpp"

namespace florn::renderer::window {

namespace {

using Kind = shortcuts::Action::Kind;

// A key is either a named key or text, so a key that arrives as the text " " does not count as
// NamedKey::space here.
bool named(const shell::LogicalKey& key, shell::NamedKey which) {
  const auto* n = std::get_if<shell::NamedKey>(&key);
  return n != nullptr && *n == which;
}

// The first row of the binding table that the key triggers.
const shortcuts::Binding* first_row(const shell::LogicalKey& key, shell::Modifiers modifiers) {
  // Table order decides: when two rows match the same key and modifiers, the earlier one hides the
  // later one.
  for (const shortcuts::Binding& binding : shortcuts::bindings()) {
    if (binding.matches(key, modifiers)) return &binding;
  }
  return nullptr;
}

// A one-character key text folded to lower case; 0 for anything else.
char single_letter(const shell::LogicalKey& key) {
  // The size is counted in bytes, so a character encoded in several bytes also gives 0. "R" gives
  // 'r', and "1" stays '1'. The cast to unsigned char is needed because std::tolower is undefined
  // for negative values.
  const auto* text = std::get_if<std::string>(&key);
  if (text == nullptr || text->size() != 1) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(text->front())));
}

// Also the answer for keys that were swallowed or ignored on purpose, so that they are not
// reported as refused shortcuts.
protocol::Reply ok() { return protocol::Reply{protocol::Reply::Ok{}}; }

// The table's Move is the protocol's Select. A new shortcuts::Tool value needs a case here,
// because leaving the switch reaches std::unreachable, which is undefined behaviour.
protocol::Tool tool_of(shortcuts::Tool tool) {
  switch (tool) {
    case shortcuts::Tool::Move:
      return protocol::Tool::Select;
    case shortcuts::Tool::Rectangle:
      return protocol::Tool::Rectangle;
    case shortcuts::Tool::Frame:
      return protocol::Tool::Frame;
    case shortcuts::Tool::Comment:
      return protocol::Tool::Comment;
    case shortcuts::Tool::Text:
      return protocol::Tool::Text;
    case shortcuts::Tool::Pen:
      return protocol::Tool::Pen;
    case shortcuts::Tool::Ellipse:
      return protocol::Tool::Ellipse;
    case shortcuts::Tool::Line:
      return protocol::Tool::Line;
    case shortcuts::Tool::Scale:
      return protocol::Tool::Scale;
  }
  std::unreachable();
}

domain::Align align_of(shortcuts::AlignEdge edge) {
  switch (edge) {
    case shortcuts::AlignEdge::Top:
      return domain::Align::Top;
    case shortcuts::AlignEdge::Left:
      return domain::Align::Left;
    case shortcuts::AlignEdge::Bottom:
      return domain::Align::Bottom;
    case shortcuts::AlignEdge::Right:
      return domain::Align::Right;
    case shortcuts::AlignEdge::CentreHorizontally:
      return domain::Align::HorizontalCenter;
    case shortcuts::AlignEdge::CentreVertically:
      return domain::Align::VerticalCenter;
  }
  std::unreachable();
}

// These numbers are the codes handed to reorder_selection, so they must stay in step with what it
// expects.
std::uint8_t arrange_direction(shortcuts::Arrange order) {
  switch (order) {
    case shortcuts::Arrange::BringForward:
      return 0;
    case shortcuts::Arrange::SendBackward:
      return 1;
    case shortcuts::Arrange::BringToFront:
      return 2;
    case shortcuts::Arrange::SendToBack:
      return 3;
  }
  std::unreachable();
}

}  // namespace

// -------------------------------------------------------------- key road

protocol::Reply CommandRunner::handle_key(const shell::events::KeyboardInput& key) {
  // The settings band swallows every key, releases included; only a pressed Escape acts on it.
  if (screens_.settings_band_open()) {
    if (key.pressed && named(key.key, shell::NamedKey::escape)) screens_.leave_settings();
    return ok();
  }
  // Releases matter only for Space. While a text entry is open and still fits, the release is
  // dropped; an entry that no longer fits is ended first, and the release then goes on to the
  // Space check.
  if (!key.pressed) {
    if (panel_keyboard_ || screens_.playback_running()) return ok();
    if (keyboard_.text_entry_open()) {
      if (keyboard_.text_entry_fits()) return ok();
      keyboard_.end_text_entry();
    }
    if (named(key.key, shell::NamedKey::space)) {
      // Clearing the flag stops later presses from panning, and ending the pan stops a running one
      // even though the mouse button may still be down.
      tools_.set_space_held(false);
      tools_.end_space_pan();
    }
    return ok();
  }
  const shell::Modifiers modifiers = key.modifiers;
  // A held key triggers these once. Its repeats skip both calls and go on down the method, where a
  // Save row that nobody else takes ends as an unbound key.
  if (!key.repeat && host_.save_shortcut_key(key.key, modifiers)) return ok();
  if (!key.repeat && host_.file_shortcut(key.key, view_.modifiers())) return ok();
  const shortcuts::Binding* row = first_row(key.key, modifiers);
  // This stands before the pickers and the panel keyboard check, so the left panel can be toggled
  // with a picker open, with a panel holding the keyboard or during playback.
  if (row != nullptr && row->action.kind == Kind::ToggleLeftPanel) {
    execute_command(protocol::Command{protocol::Command::ToggleLeftPanel{}});
    return ok();
  }
  // The pickers are asked before the panel keyboard check below, so they get their keys even while
  // a panel holds the keyboard.
  if (panels_.colour_picker_key(key)) return ok();
  if (panels_.font_picker_key(key)) return ok();
  if (row != nullptr && row->action.kind == Kind::Settings) {
    // During onboarding the shortcut is swallowed without effect. Otherwise the text entry and the
    // floating panels are closed before the settings appear over them.
    if (!screens_.onboarding_shown()) {
      keyboard_.end_text_entry();
      panels_.close_floating();
      screens_.open_settings();
    }
    return ok();
  }
  // From here on the key is meant for the canvas. Returning here also keeps Space from arming a
  // pan while a panel has the keyboard or a prototype plays.
  if (panel_keyboard_ || screens_.playback_running()) return ok();
  // While text is edited the arrange shortcuts never reach the canvas.
  if (keyboard_.text_entry_open() && (modifiers & shell::Modifier::command) != 0) {
    // The key is looked up again without modifiers, so Command plus a key whose bare row is
    // Arrange is swallowed, whatever other modifiers are held with it.
    const shortcuts::Binding* plain = first_row(key.key, shell::Modifiers{});
    if (plain != nullptr && plain->action.kind == Kind::Arrange) return ok();
  }
  // Text entry comes before the Space check, so a space typed into a text does not arm panning.
  if (keyboard_.text_entry_key(key)) return ok();
  if (named(key.key, shell::NamedKey::space)) tools_.set_space_held(true);
  return run_shortcut(key.key, key.text);
}

// -------------------------------------------------------- the dispatcher

protocol::Reply CommandRunner::run_shortcut(const shell::LogicalKey& key, const std::optional<std::string>& text) {
  // The order of the stages is the rule here: mesh and path editing, then the omnibar and the
  // comment reply field, then the pen, and only then the table's actions. Moving a stage changes
  // who owns keys such as Escape and Enter.
  const shell::Modifiers modifiers = view_.modifiers();
  const shortcuts::Binding* row = first_row(key, modifiers);
  const std::optional<shortcuts::Action> action = row != nullptr ? std::optional(row->action) : std::nullopt;
  const auto is = [&](Kind kind) { return action && action->kind == kind; };

  // The mesh point editor and path editing take Escape and Enter first.
  if ((is(Kind::ClearCancelLeave) || is(Kind::SelectChildrenOrFinishPath)) && tools_.mesh_point_editing()) {
    tools_.leave_mesh_point_edit();
    return ok();
  }
  // This runs before path_editing() is read, so the test below sees the settled state.
  tools_.settle_path_edit();
  if (tools_.path_editing() && action) {
    switch (action->kind) {
      case Kind::SelectTool:
        return ok();
      case Kind::ClearCancelLeave:
      case Kind::SelectChildrenOrFinishPath:
        tools_.end_path_edit(false);
        return ok();
      // remove_selected_points returns a message only when it refuses; an empty result means that
      // the points were removed.
      case Kind::RemoveSelectedPoints: {
        if (auto refused = tools_.remove_selected_points()) return protocol::Reply::refused(std::move(*refused));
        return ok();
      }
      case Kind::ConnectEndpoints:
        if (tools_.path_points_selected() != 2) {
          return protocol::Reply::refused("connect_points needs two selected endpoints");
        }
        break;
      default:
        break;
    }
  }
  // Checked ahead of the focused fields, so this shortcut reaches the omnibar even while the
  // comment reply field has the focus.
  if (is(Kind::FocusAgent)) {
    focus_omnibar();
    return ok();
  }
  // The focused omnibar takes the key instead of the canvas actions.
  if (keyboard_.omnibar_focused()) return keyboard_.omnibar_key(key, text, view_.modifiers());
  // So does the open comment's reply field.
  if (keyboard_.comment_reply_focused()) return keyboard_.comment_reply_key(key, text, view_.modifiers());
  // Enter is matched by name and not by its table row, so it finishes the pen whatever modifiers
  // are held.
  if (named(key, shell::NamedKey::enter) &&
      (tools_.tool() == protocol::Tool::Pen || tools_.pen_in_progress())) {
    tools_.finish_pen();
    return ok();
  }
  if (!action) return unbound_key(key);

  const domain::Scene* scene = context_.session.open_scene_ptr();
  // With no open scene this is false, so the 2D branches apply.
  const bool three_d = scene != nullptr && scene->kind() == domain::SceneKind::ThreeD;
  switch (action->kind) {
    case Kind::SelectTool:
      // In a 3D scene R sets the gizmo to scale instead of choosing the tool its row names. W and
      // E are handled in unbound_key.
      if (three_d && single_letter(key) == 'r') {
        set_gizmo_mode(GizmoMode::Scale);
        return ok();
      }
      execute_command(protocol::Command{protocol::Command::SelectTool{tool_of(action->tool)}});
      return ok();
    case Kind::Unavailable:
      return protocol::Reply::refused(fmt::format("{} is unavailable: no existing tool or edit verb", action->feature));
    case Kind::ToggleMask:
      return selection_.selection_action_reply(SelectionAction{SelectionAction::Kind::ToggleMask});
    case Kind::Duplicate:
      return selection_.selection_action_reply(SelectionAction{SelectionAction::Kind::Duplicate});
    case Kind::Group:
      return selection_.selection_action_reply(SelectionAction{SelectionAction::Kind::Group});
    case Kind::Ungroup:
      return selection_.selection_action_reply(SelectionAction{SelectionAction::Kind::Ungroup});
    case Kind::AddAutoLayout:
    case Kind::RemoveAutoLayout: {
      SelectionAction layout{SelectionAction::Kind::AutoLayout};
      layout.add = action->kind == Kind::AddAutoLayout;
      return selection_.selection_action_reply(layout);
    }
    case Kind::Nudge: {
      SelectionAction nudge{SelectionAction::Kind::Nudge};
      // The cast drops any fraction, so a step of 1.0 becomes 1 but one of 0.5 would become 0.
      nudge.dx = static_cast<std::int32_t>(action->nudge.x);
      nudge.dy = static_cast<std::int32_t>(action->nudge.y);
      return selection_.selection_action_reply(nudge);
    }
    case Kind::Align: {
      SelectionAction align{SelectionAction::Kind::Align};
      align.align = align_of(action->align);
      return selection_.selection_action_reply(align);
    }
    case Kind::PixelGrid:
    case Kind::SnapToPixel: {
      // Only the field of the pressed shortcut is filled in, with the opposite of the document's
      // current value: if the pixel grid is on, pixel_grid becomes false and snap_to_pixel stays
      // unset.
      protocol::Edit::DocumentGrid grid;
      if (action->kind == Kind::PixelGrid) grid.pixel_grid = !context_.session.document().pixel_grid();
      if (action->kind == Kind::SnapToPixel) grid.snap_to_pixel = !context_.session.document().snap_to_pixel();
      auto reply = edits_.apply_edit(protocol::Edit{std::move(grid)});
      if (reply && std::holds_alternative<protocol::Reply::Refused>(reply->value)) return *reply;
      return ok();
    }
    case Kind::SelectAll: {
      const domain::NodeId parent = selection_.creation_parent();
      selection_.select_visible_ids(
          selection_.node_children(parent).value_or(std::vector<domain::NodeId>{}));
      return ok();
    }
    case Kind::SelectParent:
      selection_.select_visible_ids(selection_.selection_parents());
      return ok();
    case Kind::ActualSize:
      if (three_d) return protocol::Reply::refused("100% zoom is only available in 2D");
      // Actual size is the display scale and not 1: on a display of scale 2 the camera zoom
      // becomes 2. Half the viewport as anchor keeps the centre in place.
      context_.view.camera.set_zoom_at(static_cast<float>(context_.view.scale), context_.view.camera.viewport.x * 0.5F,
                                       context_.view.camera.viewport.y * 0.5F);
      return ok();
    case Kind::Undo:
      edits_.undo();
      return ok();
    case Kind::Redo:
      edits_.redo();
      return ok();
    case Kind::Arrange:
      edits_.reorder_selection(arrange_direction(action->arrange));
      return ok();
    case Kind::ZoomIn:
    case Kind::ZoomOut:
      // The factors are reciprocal, 1.25 x 0.8 = 1, so zooming in and out once returns to the
      // starting zoom. In 3D the key is accepted but does nothing.
      if (!three_d) zoom_about_centre(action->kind == Kind::ZoomIn ? 1.25F : 0.8F);
      return ok();
    case Kind::ZoomToFit:
      zoom_to_fit();
      return ok();
    case Kind::ZoomToSelection:
      execute_command(protocol::Command{protocol::Command::ZoomSelection{}});
      return ok();
    case Kind::ZoomToPointer:
      if (three_d) return ok();
      keyboard_.end_text_entry();
      context_.view.camera.zoom_by_at(1.25F, static_cast<float>(view_.cursor().x),
                                      static_cast<float>(view_.cursor().y));
      return ok();
    case Kind::ClearCancelLeave:
      escape_canvas();
      return ok();
    case Kind::SelectChildrenOrFinishPath:
      // Enter was already taken above while the pen is in use, so this serves any other key bound
      // to the same row.
      if (tools_.tool() == protocol::Tool::Pen || tools_.pen_in_progress()) {
        tools_.finish_pen();
        return ok();
      }
      // Path editing is tried only for a single selected node. If that node cannot enter it, the
      // key falls back to selecting the children.
      if (context_.session.selection().size() == 1 &&
          tools_.enter_path_edit(context_.session.selection().front()))
        return ok();
      selection_.select_visible_ids(selection_.selection_children());
      return ok();
    case Kind::PanCanvas:
      return ok();
    // These rows act in handle_key or earlier in this method. One that still arrives, such as a
    // repeated Save, is answered as an unbound key.
    case Kind::RemoveSelectedPoints:
    case Kind::ConnectEndpoints:
    case Kind::NewProject:
    case Kind::Open:
    case Kind::Save:
    case Kind::SaveAs:
    case Kind::ToggleLeftPanel:
    case Kind::Settings:
    case Kind::FocusAgent:
      return unbound_key(key);
  }
  std::unreachable();
}

protocol::Reply CommandRunner::unbound_key(const shell::LogicalKey& key) {
  const shell::Modifiers modifiers = view_.modifiers();
  // Shift is left out on purpose, so a capital letter still counts as a plain key: Shift with W
  // folds to 'w'.
  const bool chorded = (modifiers & (shell::Modifier::command | shell::Modifier::alt | shell::Modifier::control)) != 0;
  const char letter = single_letter(key);
  const auto unbound = [&] {
    return protocol::Reply::refused(fmt::format("unbound chord: {}", shortcuts::chord(key, modifiers)));
  };
  // Named keys leave here as well, so std::get<std::string> below cannot throw.
  if (chorded || !std::holds_alternative<std::string>(key)) return unbound();
  const domain::Scene* scene = context_.session.open_scene_ptr();
  if (scene != nullptr && scene->kind() == domain::SceneKind::ThreeD) {
    // The comma runs the mode change and then returns ok(). The 3D letters come before the tool
    // lookup and therefore win over a tool on the same letter.
    if (letter == 'w') return set_gizmo_mode(GizmoMode::Translate), ok();
    if (letter == 'e') return set_gizmo_mode(GizmoMode::Rotate), ok();
    if (letter == 'r') return set_gizmo_mode(GizmoMode::Scale), ok();
  }
  if (auto tool = protocol::Tool::from_key(std::get<std::string>(key))) {
    execute_command(protocol::Command{protocol::Command::SelectTool{*tool}});
    return ok();
  }
  return unbound();
}

// ------------------------------------------------------- small operations

void CommandRunner::escape_canvas() {
  // Each Escape undoes one layer and returns: pen, transform, marquee, scene, container,
  // selection. With nodes selected the scene is not left, so the selection has to be emptied
  // before Escape can go back a scene.
  if (tools_.pen_in_progress() || tools_.tool() == protocol::Tool::Pen) {
    tools_.finish_pen();
    return;
  }
  if (tools_.transform_active()) {
    tools_.cancel_transform();
    execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Select}});
    return;
  }
  if (tools_.marquee_active()) {
    tools_.cancel_marquee();
    return;
  }
  if (context_.session.selection().empty() && selection_.scene_back_available()) {
    selection_.scene_back();
    return;
  }
  if (selection_.entered_container()) {
    selection_.leave_container();
    return;
  }
  selection_.set_selection({});
}

void CommandRunner::set_gizmo_mode(GizmoMode mode) {
  // A drag keeps the mode it started with.
  if (edits_.canvas_drag_in_progress() || mode == view_.gizmo_mode()) return;
  view_.set_gizmo_mode(mode);
  spdlog::info("gizmo mode changed mode={}", base::description_of(mode));
  request_redraw();
}

void CommandRunner::zoom_about_centre(float factor) {
  // The anchor is half the viewport, for example (640, 400) for 1280 by 800, so the scene point at
  // the centre stays where it is.
  context_.view.camera.zoom_by_at(factor, context_.view.camera.viewport.x * 0.5F,
                                  context_.view.camera.viewport.y * 0.5F);
}

}  // namespace florn::renderer::window
