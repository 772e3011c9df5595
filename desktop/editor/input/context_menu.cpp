// The canvas context menu: opening it for the selection under a secondary
// press (or the layer row there), its hover and presses, the row the
// floating band answers, and the chosen action carried out as one undo
// step.

#include "editor/events/control_requests.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/events/command_executor.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include <spdlog/spdlog.h>

#include "editor/events/panel_requests.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/context/list_helpers.hpp"
#include "editor/documents/node_description.hpp"
#include "editor/documents/selection_changes.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer::window {

namespace {

namespace context_menus = widgets::context_menu;
using MenuAction = widgets::context_menu::Action;

// Both limits are in points, not pixels. A press at or above 48 points opens no menu from 88
// points rightwards; further left, such as at (50, 20), it goes on to the row test.
constexpr float kMenuTopBandPoints = 48.0F;
constexpr float kMenuTopBandLeftPoints = 88.0F;

bool menu_refused(const protocol::Reply &reply) {
  return std::holds_alternative<protocol::Reply::Refused>(reply.value);
}

// Call only after menu_refused() has returned true: std::get throws for a reply of another kind.
const std::string &menu_refusal_text(const protocol::Reply &reply) {
  return std::get<protocol::Reply::Refused>(reply.value).message;
}

// Writes the low byte first and fills eight bytes from `at`, which must leave room for them. With
// `at` 8, the value 0x0102 puts 0x02 in byte 8 and 0x01 in byte 9.
void put_menu_u64(context_menus::MenuContext &out, std::size_t at, std::uint64_t value) {
  for (std::size_t i = 0; i < 8; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Whether the window point maps into one of the 2D entries' rectangles
// (edges included).
bool inside_flat_entry(const std::vector<SelectionEntry> &entries, base::Vec2 canvas_point) {
  for (const SelectionEntry &entry : entries) {
    const auto *flat = std::get_if<SelectionEntry::Flat>(&entry.value);
    if (flat == nullptr) continue;
    // The point is taken into the node's own space, so a rotated node is tested against its real
    // outline and not against an upright box around it.
    const base::Vec2 local = flat->hit.transform.inverse().transform_point(canvas_point);
    const hit::LocalBounds &b = flat->hit.bounds;
    if (local.x >= b.x && local.x <= b.x + b.width && local.y >= b.y && local.y <= b.y + b.height) return true;
  }
  return false;
}

// The reorder direction of actions 6 to 9.
std::uint8_t menu_reorder_code(std::uint8_t action) {
  // The codes do not follow the order of the enumerators, so they are spelled out. Without a
  // default label, a compiler's switch warning can point at an action added later.
  switch (static_cast<MenuAction>(action)) {
    case MenuAction::Front:
      return 2;
    case MenuAction::Forward:
      return 0;
    case MenuAction::Backward:
      return 1;
    case MenuAction::Back:
      return 3;
    case MenuAction::Copy:
    case MenuAction::Paste:
    case MenuAction::Duplicate:
    case MenuAction::Delete:
    case MenuAction::Group:
    case MenuAction::Ungroup:
    case MenuAction::Lock:
    case MenuAction::Hide:
      break;
  }
  // This value is also Forward's code, so the result means something only for the four reorder
  // actions; run() calls this for no others.
  return 0;
}

}  // namespace

// ------------------------------------------------------------ pure rules

widgets::context_menu::Enabled context_menu_enabled(const domain::Scene &scene,
                                                    const std::vector<domain::NodeId> &targets, bool can_paste) {
  // Everything starts enabled and four actions are then narrowed. For two siblings, one a group
  // and one not, Copy and Ungroup are off, Group is on, and Paste depends on `can_paste`.
  context_menus::Enabled enabled{};
  enabled.fill(true);
  enabled[static_cast<std::size_t>(MenuAction::Copy)] = targets.size() == 1;
  enabled[static_cast<std::size_t>(MenuAction::Paste)] = can_paste;
  bool groupable = targets.size() >= 2;
  if (groupable) {
    const domain::Node *first = scene.node(targets.front());
    const std::optional<domain::NodeId> parent = first != nullptr ? first->parent : std::nullopt;
    // The parent must exist as well as match, so a first target without one rules grouping out. A
    // target missing from the scene rules it out too.
    groupable = parent.has_value() && std::ranges::all_of(targets, [&](const domain::NodeId &id) {
                  const domain::Node *node = scene.node(id);
                  return node != nullptr && node->parent == parent;
                });
  }
  enabled[static_cast<std::size_t>(MenuAction::Group)] = groupable;
  // The empty check is needed because all_of is true for an empty list.
  enabled[static_cast<std::size_t>(MenuAction::Ungroup)] =
      !targets.empty() && std::ranges::all_of(targets, [&](const domain::NodeId &id) {
        const domain::Node *node = scene.node(id);
        return node != nullptr && node->data.get_if<domain::Group>() != nullptr;
      });
  return enabled;
}

// --------------------------------------------------------------- opening

CanvasContextMenu::CanvasContextMenu(EditorContext &context, Bands &bands, PanelRequests &panel_controller,
                                     SelectionChanges &selection, ProtocolEdits &edits, CommandExecutor &commands,
                                     KeyboardFocus &keys, ControlRequests &requests, ContextMenuFields &fields)
    : context_(context),
      bands_(bands),
      panel_controller_(panel_controller),
      selection_(selection),
      edits_(edits),
      commands_(commands),
      keys_(keys),
      requests_(requests),
      fields_(fields) {}

void CanvasContextMenu::open(base::Vec2 cursor, shell::PhysicalSize window) {
  if (!fields_.prepare_context_menu()) return;
  const DocumentSession &document_session = context_.session;
  // The lower bound keeps the divisions by scale below from dividing by zero. At scale 2 a cursor
  // at pixel (300, 200) becomes point (150, 100).
  const double scale = std::max(context_.view.scale, 0.1);
  const base::Vec2 point{static_cast<float>(cursor.x / scale), static_cast<float>(cursor.y / scale)};
  if (point.y <= kMenuTopBandPoints && point.x >= kMenuTopBandLeftPoints) return;

  // Synced first so that the row index and the row model read below belong to the current
  // document.
  panel_controller_.sync();
  if (const std::optional<std::size_t> row = bands_.context_row_at(point.x, point.y)) {
    const domain::NodeId node = bands_.left_panel_model()->rows[*row].node;
    // A press on a row already selected keeps the whole selection, so the menu can act on several
    // nodes. Any other row becomes the sole selection, and the panels are synced again before
    // their fingerprint goes into the stamp.
    if (std::ranges::find(document_session.selection(), node) == document_session.selection().end()) {
      selection_.set_selection({node});
      panel_controller_.sync();
    }
  } else {
    const domain::Scene *scene =
        document_session.open_scene() ? document_session.document().scene(*document_session.open_scene()) : nullptr;
    if (scene == nullptr) return;
    const camera::Camera2d &camera = context_.view.camera;
    const base::Vec2 pixel = cursor;
    // Inverts the camera in window pixels, hence `cursor` and not `point`. With an 800 × 600
    // viewport, zoom 2 and centre (400, 300), pixel (500, 300) maps to (450, 300).
    const base::Vec2 canvas_point{(pixel.x - camera.viewport.x * 0.5F) / camera.zoom + camera.center.x,
                                  (pixel.y - camera.viewport.y * 0.5F) / camera.zoom + camera.center.y};
    // On the canvas the selection is left as it is: a press outside the selected 2D entries opens
    // nothing, even over another node.
    if (!inside_flat_entry(selection_.selection_entries(), canvas_point)) return;
  }

  // Looked up after the selection may have changed. The checks that follow ensure that the
  // selection is not empty and that its nodes are in this scene, which context_menu_enabled()
  // takes for granted.
  const domain::Scene *scene =
      document_session.open_scene() ? document_session.document().scene(*document_session.open_scene()) : nullptr;
  if (scene == nullptr || document_session.selection().empty()) return;
  for (const domain::NodeId &id : document_session.selection()) {
    if (scene->node(id) == nullptr) return;
  }
  const std::set<domain::NodeId> chosen(document_session.selection().begin(), document_session.selection().end());
  std::vector<domain::NodeId> targets = without_selected_ancestors(document_session.selection(), chosen, *scene);
  const context_menus::Enabled enabled = context_menu_enabled(*scene, targets, fields_.menu_can_paste());

  // Comes after the last early return, so a press that opens no menu does not take the keyboard
  // from these fields.
  fields_.menu_leave_fields();

  // The area is converted to points to match `point`: a window 1600 pixels wide at scale 2 gives
  // 800.
  const base::Vec2 area{static_cast<float>(window.width / scale), static_cast<float>(window.height / scale)};
  ContextMenuSession session{context_menus::ContextMenu::open(enabled, point, area), document_session.selection(),
                             std::move(targets), context_.session.operation_context(), document_session.open_scene()};
  // The serial goes up with each menu opened here, so two menus differ in their stamps even for
  // the same selection and document. The panel fingerprint and the document revision fill the next
  // two groups of eight bytes.
  put_menu_u64(session.stamp, 0, ++serial_);
  put_menu_u64(session.stamp, 8, panel_controller_.context_fingerprint());
  put_menu_u64(session.stamp, 16, document_session.revision());
  const widgets::surface::Rect placed{session.menu.surface.origin, session.menu.surface.size};
  // The band gets the rectangle the widget settled on, so the rows shown and the widget's own hit
  // area coincide. Rows and rectangle are read before the session is moved into the member.
  bands_.open_floating_at(context_menus::menu_rows(enabled, session.stamp),
                          ui::Rect{placed.origin.x, placed.origin.y, placed.size.x, placed.size.y});
  session_.emplace(std::move(session));
  shown_.moved();
  keys_.restore_keyboard_focus();
}

bool CanvasContextMenu::current(const ContextMenuSession &session) const {
  const DocumentSession &document_session = context_.session;
  // The selections are compared as lists, so the same nodes in another order also count as a
  // change.
  return session.context == context_.session.operation_context() &&
         session.open_scene == document_session.open_scene() && session.selected == document_session.selection();
}

void CanvasContextMenu::drop() {
  if (!session_) return;
  // Cleared before the band is closed, so a drop() reached again from that call would return at
  // once.
  session_.reset();
  shown_.moved();
  panel_controller_.close_floating();
}

// ----------------------------------------------------------------- input

void CanvasContextMenu::hover(float x, float y) {
  if (!session_) return;
  shown_.moved();
  // Moving out of an optional leaves it engaged with a moved-from value, hence the reset. Each
  // path must then either put the session back or close the band.
  ContextMenuSession session = std::move(*session_);
  session_.reset();
  // The first movement after a primary release closes the menu here; until then the session
  // survives, so choose() can still match a picked row's stamp.
  if (session.closing) {
    panel_controller_.close_floating();
    return;
  }
  (void)session.menu.pointer(widgets::surface::PointerPhase::Move, {x, y});
  session_.emplace(std::move(session));
}

void CanvasContextMenu::pointer(bool pressed, bool primary, base::Vec2 point) {
  if (!session_) return;
  shown_.moved();
  ContextMenuSession session = std::move(*session_);
  session_.reset();
  // Stays at this value on a release, so only a press can choose an action here.
  std::uint8_t action = context_menus::no_action;
  if (pressed) {
    action = session.menu.pointer(widgets::surface::PointerPhase::Press, point);
  } else if (primary) {
    // The rows answered the click already; the release only ends the menu.
    session.closing = true;
  }
  // The member is already empty and the band closed when the action runs, so a stale-menu check
  // reached during the edits finds no menu to drop.
  if (action < context_menus::action_count) {
    panel_controller_.close_floating();
    run(action, session.targets);
    return;
  }
  // A session marked as closing is put back too, to be ended by hover(). A secondary release
  // changes nothing in it, so letting go of the button that opened the menu leaves the menu up.
  if (!session.menu.surface.closed) {
    session_.emplace(std::move(session));
  } else {
    panel_controller_.close_floating();
  }
}

void CanvasContextMenu::choose(const widgets::context_menu::MenuContext &stamp, std::uint8_t action) {
  // A row of a menu that is no longer the one shown changes nothing.
  if (!session_ || session_->stamp != stamp || action >= context_menus::action_count) return;
  ContextMenuSession session = std::move(*session_);
  session_.reset();
  shown_.moved();
  panel_controller_.close_floating();
  // Checked after the band has closed: if the selection, the scene or the operation context has
  // changed since opening, the menu goes away and the action is not run.
  if (!current(session)) return;
  run(action, session.targets);
}

// ---------------------------------------------------------------- actions

void CanvasContextMenu::run(std::uint8_t action, std::vector<domain::NodeId> targets) {
  const DocumentSession &document_session = context_.session;
  if (action >= context_menus::action_count) return;
  const auto kind = static_cast<MenuAction>(action);
  // Reordering works on the current selection and ignores `targets`. It returns before the gesture
  // below is begun.
  if (kind == MenuAction::Front || kind == MenuAction::Forward || kind == MenuAction::Backward ||
      kind == MenuAction::Back) {
    edits_.reorder_selection(menu_reorder_code(action));
    return;
  }
  const domain::Scene *scene =
      document_session.open_scene() ? document_session.document().scene(*document_session.open_scene()) : nullptr;
  if (scene == nullptr || targets.empty()) return;
  std::map<domain::NodeId, std::size_t> order;
  // Ranks nodes by their place in the scene's subtree listing, the first getting 0, so the edits
  // follow scene order and not the order of selection. Ids not found rank last and, as the sort is
  // stable, keep their relative order.
  for (const domain::NodeId &id : scene->subtree(scene->root())) order.emplace(id, order.size());
  const auto position = [&](const domain::NodeId &id) {
    const auto found = order.find(id);
    return found != order.end() ? found->second : order.size();
  };
  std::ranges::stable_sort(targets, {}, position);

  // Copy takes one node, matching the menu's rule of exactly one target, and runs outside a
  // gesture.
  if (kind == MenuAction::Copy) {
    (void)edits_.apply_edit(protocol::Edit{protocol::Edit::Copy{targets.front()}});
    return;
  }
  std::vector<protocol::Edit> edits;
  switch (kind) {
    case MenuAction::Paste: {
      const domain::Node *first = scene->node(targets.front());
      protocol::Edit::Paste paste;
      if (first != nullptr && first->parent) {
        paste.parent = *first->parent;
        if (const domain::Node *parent = scene->node(*first->parent)) {
          const auto at = std::ranges::find(parent->children, targets.front());
          // Pastes just after the first target among its siblings: for a target at index 1 the
          // paste goes to index 2. Without a parent, the paste keeps its default parent and index.
          if (at != parent->children.end()) paste.index = static_cast<std::uint64_t>(at - parent->children.begin()) + 1;
        }
      }
      edits.push_back(protocol::Edit{std::move(paste)});
      break;
    }
    case MenuAction::Group:
      // Grouping is one edit over the whole list, while the actions below make one edit per
      // target.
      edits.push_back(protocol::Edit{protocol::Edit::Group{"Group", targets}});
      break;
    case MenuAction::Duplicate:
    case MenuAction::Delete:
    case MenuAction::Ungroup:
    case MenuAction::Lock:
    case MenuAction::Hide:
      // The targets from open() hold no node with a selected ancestor, so deleting a parent is not
      // followed by an edit on its already erased child.
      for (const domain::NodeId &id : targets) {
        if (kind == MenuAction::Duplicate) edits.push_back(protocol::Edit{protocol::Edit::Duplicate{id}});
        if (kind == MenuAction::Delete) edits.push_back(protocol::Edit{protocol::Edit::Erase{id}});
        if (kind == MenuAction::Ungroup) edits.push_back(protocol::Edit{protocol::Edit::Ungroup{id}});
        if (kind == MenuAction::Lock) edits.push_back(protocol::Edit{protocol::Edit::Locked{id, true}});
        if (kind == MenuAction::Hide) edits.push_back(protocol::Edit{protocol::Edit::Visible{id, false}});
      }
      break;
    case MenuAction::Copy:
    case MenuAction::Front:
    case MenuAction::Forward:
    case MenuAction::Backward:
    case MenuAction::Back:
      return;
  }

  // The gesture joins the edits into one undo step. It is begun through control() because the
  // reply is needed: if it is refused, no edit may be applied.
  const protocol::Reply begun =
      requests_.control(protocol::Request{protocol::Command{protocol::Command::BeginGesture{}}});
  if (menu_refused(begun)) {
    spdlog::warn("context menu gesture refused reason={}", menu_refusal_text(begun));
    return;
  }
  const bool creates = kind == MenuAction::Paste || kind == MenuAction::Duplicate || kind == MenuAction::Group;
  std::vector<domain::NodeId> created;
  for (protocol::Edit &edit : edits) {
    const std::optional<protocol::Reply> reply = edits_.apply_edit(std::move(edit));
    if (reply && menu_refused(*reply)) {
      // Aborting undoes the edits already made in this gesture: if the third of four is refused,
      // the first two are rolled back and the fourth is not tried. The selection is left alone.
      commands_.execute_command(protocol::Command{protocol::Command::AbortGesture{}});
      spdlog::warn("context menu operation refused reason={}", menu_refusal_text(*reply));
      return;
    }
    // Replies are read for new nodes only for Paste, Duplicate and Group. For other actions
    // `created` stays empty, and the function returns after the commit without setting a
    // selection.
    if (!creates || !reply) continue;
    std::ranges::copy(reported_nodes(*reply), std::back_inserter(created));
  }
  commands_.execute_command(protocol::Command{protocol::Command::CommitGesture{}});
  if (created.empty()) return;
  std::vector<domain::NodeId> selected;
  for (const domain::NodeId &id : created) {
    // Created nodes that may not be selected are left out. If that removes all of them, the
    // selection is still set, to an empty list.
    if (fields_.menu_selectable(id)) selected.push_back(id);
  }
  selection_.set_selection(std::move(selected));
}

}  // namespace florn::renderer::window
