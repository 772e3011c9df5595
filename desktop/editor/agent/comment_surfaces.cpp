// The comments on screen: the `Comments` widget rebuilt from the open
// scene, the pointer over its panel, pins and popover, the reply field's
// keys, and the surfaces a frame draws. Geometry is in window points: the
// panel in the right panel's place under the top bar, pins and popover in
// the visible canvas area.

#include "editor/agent/comment_threads.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <variant>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/scene/note.hpp"
#include "editor/agent/reply_caret.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/agent/comment_rows.hpp"
#include "editor/agent/agent_state.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/panels/field_keys.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/canvas/widgets/input/band_text_editing.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {

namespace {

// The strips around the canvas, in window points: the bar across the top and the width of each
// side panel. comment_canvas_area and agent_panel_pointer both lay out from these two values.
constexpr float kCommentsTopBar = 48.0F;
constexpr float kCommentsSidePanel = 280.0F;
// The comments panel: its tabs, then rows of 64 every 72 points.
constexpr float kCommentsTabsTop = 48.0F;
// Tab and row offsets count down from the panel's own top edge, not from the window's, so a press
// has the top bar's height taken off before it is compared.
constexpr float kCommentsTabsBottom = 76.0F;
constexpr float kCommentsResolvedTabLeft = 140.0F;
constexpr float kCommentsRowsTop = 92.0F;
// A 64 point row in a 72 point pitch leaves an 8 point gap. Unscrolled, the first row covers 92 to
// 156 and the second starts at 164.
constexpr float kCommentsRowPitch = 72.0F;
constexpr float kCommentsRowHeight = 64.0F;
// The popover: header buttons, footer and the reply text's inset.
constexpr float kCommentPopoverHeader = 40.0F;
constexpr float kCommentPopoverFooter = 44.0F;
// Button edges count from the popover's left side. In the header, 256 up to 288 is resolve and 288
// onwards is close; in the footer, 264 onwards is send.
constexpr float kCommentResolveLeft = 256.0F;
constexpr float kCommentCloseLeft = 288.0F;
constexpr float kCommentSendLeft = 264.0F;
constexpr float kCommentReplyInset = 12.0F;
// The reply field's box for the text menu: this far above the popover's
// bottom, this wide and high.
constexpr float kCommentReplyFieldAboveBottom = 40.0F;
constexpr float kCommentReplyFieldWidth = 236.0F;
constexpr float kCommentReplyFieldHeight = 36.0F;
// Where a comment without anchor "sits": far outside any canvas area.
constexpr float kCommentNowhere = -1.0e6F;

// Notes of other kinds share the same payload type, so the kind is tested as well as the type.
// Null means the node is no comment.
const domain::Note* listed_comment_note(const domain::Node& node) {
  const auto* note = node.data.get_if<domain::Note>();
  return note != nullptr && note->kind == domain::NoteKind::Comment ? note : nullptr;
}

// While one of these menus is open the comment surfaces are hidden and take no pointer input, so a
// press meant for the menu can't reach a pin or row beneath it.
bool comments_menu_open(const Bands& bands) {
  return bands.floating_open() || bands.project_menu_open() || bands.agent_menus().open();
}

bool comments_turn_running(const AgentUi& ui) {
  return std::ranges::any_of(ui.turns,
                             [](const AgentTurnRecord& r) { return r.status.kind == TurnStatus::Kind::Running; });
}

// The number of a native turn id ("native-7" → 7); 0 for other ids.
std::uint32_t comments_message_turn(const std::optional<std::string>& turn) {
  if (!turn) return 0;
  const std::optional<std::uint64_t> number = native_turn_number(*turn);
  // A number too large for 32 bits becomes 0 like a foreign id. A plain cast would wrap it,
  // turning 4294967297 into 1 and tying the message to the wrong turn.
  if (!number || *number > std::numeric_limits<std::uint32_t>::max()) return 0;
  return static_cast<std::uint32_t>(*number);
}

}  // namespace

// ------------------------------------------------------------------ places

ui::Rect CommentThreads::comment_canvas_area() const {
  // The window size is divided by the view scale to get points; the floor of 0.1 keeps a zero
  // scale from dividing by zero.
  const float scale = static_cast<float>(std::max(context_.view.scale, 0.1));
  const float width = static_cast<float>(window_.window_size.width) / scale;
  const float height = static_cast<float>(window_.window_size.height) / scale;
  const float top = std::min(height, kCommentsTopBar);
  const float left = window_.left_panel_shown ? std::min(width, kCommentsSidePanel) : 0.0F;
  // The left panel takes its width first and the right strip gets what remains, up to 280. At 800
  // points with the left panel shown, both get 280 and the canvas 240; at 400 points the right
  // strip shrinks to 120 and the canvas to 0. The right strip is kept free whether or not a panel
  // is drawn in it.
  const float right = std::clamp(width - left, 0.0F, kCommentsSidePanel);
  return {left, top, std::max(width - left - right, 0.0F), std::max(height - top, 0.0F)};
}

// ----------------------------------------------------------------- rebuild

void CommentThreads::rebuild_comments_widget() {
  // Gathers the scene's comments and the reply state into one input value, rebuilds the widget
  // from it, then redraws the reply field if needed. With no open scene the thread list is empty
  // but the rebuild still runs, so cards of an earlier scene don't linger.
  const AgentUi& agent_ui = bands_.agent_ui();
  const domain::Scene* scene =
      context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  const bool menu = comments_menu_open(bands_);
  // The first flag needs the Comment tool, the second a 2D scene or no scene at all. An open menu
  // clears both.
  bands_.show_comment_surfaces(window_.tool == protocol::Tool::Comment && !menu,
                               !menu && (scene == nullptr || scene->kind() == domain::SceneKind::TwoD));

  const float scale = static_cast<float>(std::max(context_.view.scale, 0.1));
  const ui::Rect area = comment_canvas_area();
  ui::CommentsInputs in;
  if (scene != nullptr) {
    const auto turn_state = [this](std::string_view turn) { return agent_state_.turn_state(turn); };
    for (const auto& entry : scene->nodes()) {
      const domain::Node* node = &*entry.node;
      const domain::Note* note = listed_comment_note(*node);
      if (note == nullptr) continue;
      ui::CommentThreadItem item;
      item.id = node->id.uuid();
      item.number = note->number;
      // A card is titled by the node it comments on; one pinned to a
      // canvas point, or on a node the scene lost, by the canvas.
      item.subject = "Canvas";
      if (note->target && note->target->node) {
        if (auto target = comment_target_node(*note->target->node)) item.subject = std::move(target->second);
        // The target id is kept even when the node can't be found; in that case just the title
        // falls back to "Canvas".
        item.target = note->target->node->to_string();
      }
      if (!note->thread.empty()) {
        const std::string& last = note->thread.back().text;
        // The preview is the first line of the newest message: "Moved it\nand resized" gives
        // "Moved it". Without a line break, find returns npos and substr takes the whole text.
        item.preview = last.substr(0, last.find('\n'));
      }
      item.state = thread_card_status(note->thread, turn_state);
      item.resolved = note->state == domain::CommentState::Resolved;
      // A comment without an anchor still gets its row in the panel; the far-off position merely
      // keeps its pin out of view.
      item.pin = base::Vec2{kCommentNowhere, kCommentNowhere};
      if (const std::optional<base::Vec2> anchor = comment_anchor(node->id)) {
        const base::Vec2 screen = context_.view.camera.scene_to_screen(*anchor);
        // Pins are stored relative to the canvas area, in points. A screen position of (1200, 400)
        // at scale 2 is (600, 200); with the area starting at (280, 48) the pin lands at (320,
        // 152).
        item.pin = base::Vec2{screen.x / scale - area.x, screen.y / scale - area.y};
      }
      for (const domain::CommentMessage& message : note->thread) {
        item.messages.push_back(ui::CommentMessage{message.author, message.text, message.time,
                                                   comments_message_turn(message.turn), message.activity});
      }
      in.threads.push_back(std::move(item));
    }
    // Numbered order: rows read top to bottom, and later pins lie over
    // earlier ones.
    std::ranges::stable_sort(in.threads, {}, &ui::CommentThreadItem::number);
  }
  if (replies_.target) in.open_thread = replies_.target->uuid();
  in.showing_resolved = replies_.resolved_tab;
  in.reply = replies_.field.text();
  in.viewport_width = area.width;
  in.viewport_height = area.height;
  const auto selected = std::ranges::find_if(agent_ui.models, &protocol::AgentModel::selected);
  // The model name is filled in only when the agent is connected and the selected model, if there
  // is one, is available. With no model selected the name is "Agent".
  if (agent_state_.composer().connected && (selected == agent_ui.models.end() || selected->available)) {
    in.model_name = selected != agent_ui.models.end() ? selected->name : "Agent";
  }
  // A queued prompt counts as running too. The send button in agent_panel_pointer makes the same
  // test, so what is shown and what a press does must change together.
  in.running = !agent_state_.prompt_queue().empty() || comments_turn_running(agent_ui);
  in.dark = is_dark(palette_);
  in.list_scroll = replies_.panel_scroll;
  in.thread_scroll = replies_.popover_scroll;

  layout::Shaper measure;
  BandIcons icons;
  // The inputs are moved into the widget and can't be read afterwards. Its scroll value is then
  // copied back, so the next wheel step starts from the position the widget holds.
  replies_.widget.rebuild(std::move(in), measure, icons);
  replies_.popover_scroll = replies_.widget.thread_scroll;

  // The reply field as shown: redrawn only when it or the popover changed.
  const std::string& text = replies_.field.text();
  // The field's caret is a byte offset, while the widget is given a character count: at the end of
  // "né" the caret is at byte 3 but character 2.
  const std::size_t caret = std::min(replies_.field.caret(), text.size());
  const auto shown = std::tuple{text, base::char_count(std::string_view(text).substr(0, caret)),
                                replies_.field.selection(), replies_.focused, replies_.widget.thread.scene.stamp()};
  // The scene stamp is part of the comparison, so a changed popover scene gets its field drawn
  // again even when the text, caret and focus are the same.
  if (replies_.shown == shown) return;
  const auto [from, to] = replies_.field.selection();
  replies_.widget.reply_editing(text, std::get<1>(shown), from, to, replies_.focused, measure);
  // The stamp is read again after reply_editing, which may itself change the scene. Storing the
  // earlier stamp could make an unchanged field look changed on the next rebuild.
  replies_.shown = std::tuple{text, std::get<1>(shown), replies_.field.selection(), replies_.focused,
                                    replies_.widget.thread.scene.stamp()};
}

// ----------------------------------------------------------------- pointer

bool CommentThreads::agent_panel_pointer(std::uint8_t kind, base::Vec2 point, float delta) {
  // Kind 1 is a left press and kind 3 a wheel step, as comment_pointer_event sends them. Areas are
  // tried from the top down: panel, popover, pins. True means the event was used here; false
  // leaves it to the caller.
  reload_agent_threads();
  if (comments_menu_open(bands_) || (kind != 1 && kind != 3)) return false;
  const float scale = static_cast<float>(std::max(context_.view.scale, 0.1));
  const float x = point.x / scale;
  const float y = point.y / scale;
  const float width = static_cast<float>(window_.window_size.width) / scale;
  const float height = static_cast<float>(window_.window_size.height) / scale;
  // These edges repeat the arithmetic of comment_canvas_area and have to stay equal to it, or
  // presses would miss what is drawn.
  const float top = std::min(height, kCommentsTopBar);
  const float left = window_.left_panel_shown ? std::min(width, kCommentsSidePanel) : 0.0F;
  const float right = std::clamp(width - left, 0.0F, kCommentsSidePanel);
  const AgentUi& agent_ui = bands_.agent_ui();
  const std::vector<ui::CommentThreadItem> none;
  // This refers into the widget's last inputs instead of copying them. Opening a comment or
  // reloading may replace those inputs, so the list isn't read after such a call.
  const std::vector<ui::CommentThreadItem>& threads = replies_.widget.last ? replies_.widget.last->threads : none;

  // 1. The comments panel; squeezed to nothing, it holds no point.
  if (agent_ui.comments_panel && right > 0.0F && x >= width - right && y >= top) {
    const float m = y - top;
    std::vector<domain::NodeId> rows;
    // Keeps the threads of the tab being shown, in list order, so that a row index found from the
    // pointer names the card drawn there.
    for (const ui::CommentThreadItem& item : threads) {
      if (item.resolved == replies_.resolved_tab) rows.push_back(domain::NodeId::from_uuid(item.id));
    }
    if (kind == 1 && m >= kCommentsTabsTop && m < kCommentsTabsBottom) {
      replies_.resolved_tab = x - (width - right) >= kCommentsResolvedTabLeft;
      // The two tabs hold lists of different length, so a scroll offset from one has no meaning in
      // the other.
      replies_.panel_scroll = 0.0F;
    } else if (kind == 1 && m >= kCommentsRowsTop) {
      // With no scroll, a press at m = 200 gives offset 108: row 1, 36 points into it, so that
      // comment opens. At m = 160 the offset is 68, past the 64 points of row 0, and the press
      // lands in the gap.
      const float offset = m - kCommentsRowsTop + replies_.panel_scroll;
      const auto index = static_cast<std::size_t>(std::floor(offset / kCommentsRowPitch));
      if (std::fmod(offset, kCommentsRowPitch) < kCommentsRowHeight && index < rows.size()) open_comment(rows[index], true);
    } else if (kind == 3) {
      // How far the rows overflow the space below the tabs. Ten rows need 720 points; a panel 652
      // high leaves 560, so the list scrolls by up to 160. A list that fits gives a negative
      // value, which the clamp turns into 0.
      const float content =
          kCommentsRowPitch * static_cast<float>(rows.size()) - (std::max(height - top, 0.0F) - kCommentsRowsTop);
      replies_.panel_scroll = std::clamp(replies_.panel_scroll + delta, 0.0F, std::max(content, 0.0F));
    }
    reload_agent_threads();
    // The panel uses up presses in gaps and empty space as well, so they don't fall through to
    // what lies behind it.
    return true;
  }

  // 2. The canvas area: the open popover, then the pins.
  if (x < left || x > width - right || y < top) return false;
  // The conversation band lies over the canvas, pins and popover included.
  if (bands_.covers(x, y)) return false;
  const ui::Rect area = comment_canvas_area();
  if (replies_.target && replies_.widget.popover_size.y > 0.0F) {
    // From here positions count from the popover's top left corner, the origin the button edges
    // are measured from.
    const float local_x = x - area.x - replies_.widget.popover_origin.x;
    const float local_y = y - area.y - replies_.widget.popover_origin.y;
    const base::Vec2 size = replies_.widget.popover_size;
    if (local_x >= 0.0F && local_y >= 0.0F && local_x <= size.x && local_y <= size.y) {
      if (kind == 3) {
        replies_.popover_scroll =
            std::clamp(replies_.popover_scroll + delta, 0.0F, replies_.widget.thread_scroll_limit);
      } else if (local_y < kCommentPopoverHeader) {
        // Close is tested before resolve because resolve has no right limit of its own. A press
        // further left in the header does nothing but is still used up.
        if (local_x >= kCommentCloseLeft) {
          close_comment(false);
        } else if (local_x >= kCommentResolveLeft) {
          toggle_comment_resolved();
        }
      } else if (local_y >= size.y - kCommentPopoverFooter) {
        if (local_x >= kCommentSendLeft) {
          // While a turn runs or a prompt waits, a press here goes to the agent's prompt dispatch
          // instead of sending the reply.
          if (!agent_state_.prompt_queue().empty() || comments_turn_running(agent_ui)) {
            agent_.dispatch_agent_prompt();
          } else {
            send_comment_reply();
          }
        } else {
          // Focus moves from the omnibar to the reply field, so the two don't both claim the
          // keyboard. The inset is taken off to get a position within the text: 112 points into
          // the popover is 100 into the text.
          replies_.focused = true;
          agent_state_.set_omnibar_focus(false);
          replies_.field.place(reply_caret_index(replies_.field.text(), local_x - kCommentReplyInset), false,
                                     false);
        }
      }
      reload_agent_threads();
      return true;
    }
  }
  // A wheel step outside the panel and popover isn't used here, even above a pin.
  if (kind != 1) return false;
  if (agent_ui.comment_pins) {
    // Walks the pins backwards, since later ones are drawn over earlier ones: where two overlap,
    // the one on top opens.
    for (auto item = threads.rbegin(); item != threads.rend(); ++item) {
      const std::optional<ui::Rect> frame =
          replies_.widget.pins.bounds_of(ui::role_id(fmt::format("comment/pin/{}", item->id.to_string())));
      if (!frame) continue;
      const float px = x - area.x;
      const float py = y - area.y;
      if (px < frame->x || py < frame->y || px > frame->x + frame->width || py > frame->y + frame->height) continue;
      open_comment(domain::NodeId::from_uuid(item->id), false);
      return true;
    }
  }
  // A press on bare canvas closes the open comment and drops the reply draft. It still returns
  // false, so the same press can also act on the canvas.
  if (replies_.target) {
    replies_.target.reset();
    replies_.focused = false;
    replies_.field.begin("");
    reload_agent_threads();
  }
  return false;
}

bool CommentThreads::comment_pointer_event(const shell::WindowEvent& event, base::Vec2 cursor) {
  const base::Vec2 at = cursor;
  const float scale = static_cast<float>(std::max(context_.view.scale, 0.1));
  if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
    // Other buttons and the release of the left button are left to the caller.
    if (button->button != shell::MouseButton::left || !button->pressed) return false;
    return agent_panel_pointer(1, at, 0.0F);
  }
  if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
    // The sign is flipped because scroll offsets grow downwards. One line counts as 28 points and
    // needs no scaling, whereas pixel steps are divided by the scale: dy of -60 at scale 2 scrolls
    // 30 points down.
    return agent_panel_pointer(3, at, -lines->dy * 28.0F);
  }
  if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
    return agent_panel_pointer(3, at, static_cast<float>(-pixels->dy) / scale);
  }
  return false;
}

// --------------------------------------------------------------------- keys

protocol::Reply CommentThreads::comment_reply_key(const shell::LogicalKey& key, const std::optional<std::string>& text,
                                                  shell::Modifiers modifiers,
                                                  const application::clipboard::Clipboard* clipboard) {
  // Enter, Escape, Home and End are handled directly; other keys go to the shared field editing,
  // except command combinations the field has no use for, which are passed to the window's unbound
  // keys.
  const bool command = (modifiers & shell::Modifier::command) != 0;
  // Typing a space never arms the canvas pan.
  pan_key_.release_pan_key();
  if (const auto* named = std::get_if<shell::NamedKey>(&key)) {
    switch (*named) {
      // Modifiers aren't looked at, so Shift+Enter sends too and doesn't start a new line.
      case shell::NamedKey::enter:
        send_comment_reply();
        return protocol::Reply{protocol::Reply::Ok{}};
      case shell::NamedKey::escape:
        close_comment(true);
        return protocol::Reply{protocol::Reply::Ok{}};
      case shell::NamedKey::home:
      case shell::NamedKey::end:
        replies_.field.place(*named == shell::NamedKey::home ? 0 : replies_.field.text().size(),
                                   (modifiers & shell::Modifier::shift) != 0, false);
        reload_agent_threads();
        return protocol::Reply{protocol::Reply::Ok{}};
      // These keys leave the switch even with command held, so the field gets its editing
      // combinations before any window shortcut.
      case shell::NamedKey::arrow_left:
      case shell::NamedKey::arrow_right:
      case shell::NamedKey::backspace:
      case shell::NamedKey::delete_key:
      case shell::NamedKey::space:
        break;
      default:
        if (command) return keys_.unbound_key(key);
        break;
    }
  } else {
    if (command && !field_takes_command_letter(std::get<std::string>(key))) return keys_.unbound_key(key);
  }
  std::optional<std::string> typed = text;
  // When the event carries no text, the key's own letter is typed. Command combinations are left
  // out, or a copy shortcut would also insert its letter.
  if ((!typed || typed->empty()) && std::holds_alternative<std::string>(key) && !command) {
    typed = std::get<std::string>(key);
  }
  if (const std::optional<ui::KeyEvent> edit = field_key(key, typed, ui_modifiers(modifiers), SpaceKey::Typed)) {
    // Cut, copy and paste go through the window's clipboard.
    (void)widgets::input::serve_clipboard(replies_.field, clipboard, replies_.field.apply(*edit));
  }
  reload_agent_threads();
  return protocol::Reply{protocol::Reply::Ok{}};
}

std::optional<bool> CommentThreads::comment_reply_text_context(base::Vec2 p) {
  // None means the point isn't on a visible reply field; otherwise the result says whether there
  // is something to copy. The point is compared without dividing by the scale, so it must already
  // be in window points, unlike the one agent_panel_pointer takes.
  if (!replies_.target || comments_menu_open(bands_) || replies_.widget.popover_size.y <= 0.0F) return std::nullopt;
  const ui::Rect area = comment_canvas_area();
  const float x = area.x + replies_.widget.popover_origin.x + kCommentReplyInset;
  // With the popover's bottom at 500, the field covers 460 to 496. Sideways it runs from 12 to 248
  // inside the popover, clear of the send button at 264.
  const float y =
      area.y + replies_.widget.popover_origin.y + replies_.widget.popover_size.y - kCommentReplyFieldAboveBottom;
  if (p.x < x || p.y < y || p.x > x + kCommentReplyFieldWidth || p.y > y + kCommentReplyFieldHeight) {
    return std::nullopt;
  }
  // The field takes focus before the menu opens, so the field the menu was opened on is also the
  // one that shows the selection.
  replies_.focused = true;
  agent_state_.set_omnibar_focus(false);
  reload_agent_threads();
  return replies_.field.can_copy();
}

void CommentThreads::comment_reply_menu_key(const ui::KeyEvent& key,
                                            const application::clipboard::Clipboard* clipboard) {
  // The comment may have been closed while the menu was up; its command is then dropped instead of
  // editing a field nobody sees.
  if (!replies_.target) return;
  (void)widgets::input::serve_clipboard(replies_.field, clipboard, replies_.field.apply(key));
  replies_.focused = true;
  reload_agent_threads();
}

// ------------------------------------------------------------------ drawing

std::pair<selection::Overlay, selection::Overlay> CommentThreads::comment_overlays(const camera::Camera2d& view) const {
  // The first overlay holds the pins and the panel, the second the popover, so the caller can draw
  // other surfaces between them. Each band gives its rectangle as left, top, right and bottom
  // edges, not as a size.
  const AgentUi& agent_ui = bands_.agent_ui();
  const auto scale = static_cast<float>(context_.view.scale);
  const ui::Rect area = comment_canvas_area();
  std::vector<BandView> under;
  if (agent_ui.comment_pins && area.width > 0.0F && area.height > 0.0F) {
    under.push_back(BandView{&replies_.widget.pins.scene, {area.x, area.y, area.x + area.width, area.y + area.height}});
  }
  if (agent_ui.comments_panel) {
    // This is the canvas area's right edge, where the panel begins; the panel fills the rest of
    // the window and is skipped once nothing remains.
    const float width = area.x + area.width;
    const float right = static_cast<float>(window_.window_size.width) / std::max(scale, 0.1F) - width;
    if (right > 0.0F && area.height > 0.0F) {
      under.push_back(BandView{&replies_.widget.list.scene, {width, area.y, width + right, area.y + area.height}});
    }
  }
  std::vector<BandView> over;
  if (const std::optional<CommentPopover> popover = comment_popover()) {
    const ui::Rect& at = popover->place;
    over.push_back(BandView{&replies_.widget.thread.scene, {at.x, at.y, at.x + at.width, at.y + at.height}});
  }
  return {render_bands(under, view, scale), render_bands(over, view, scale)};
}

// The callback set by install_comment_popover captures this object, so it is cleared here; bands_
// would otherwise be left calling into a destroyed object.
CommentThreads::~CommentThreads() { bands_.set_comment_popover({}); }

void CommentThreads::install_comment_popover() {
  // The place is worked out anew at each call, so it follows window resizes, the left panel and a
  // closed comment without being installed again.
  bands_.set_comment_popover([this] { return comment_popover(); });
}

std::optional<CommentPopover> CommentThreads::comment_popover() const {
  if (!replies_.target || comments_menu_open(bands_) || replies_.widget.popover_size.y <= 0.0F) return std::nullopt;
  const ui::Rect area = comment_canvas_area();
  const ui::Comments& widget = replies_.widget;
  // The result points at the widget held by this object and must not be kept beyond its lifetime.
  // The rectangle is moved from canvas area to window points.
  return CommentPopover{&widget, ui::Rect{area.x + widget.popover_origin.x, area.y + widget.popover_origin.y,
                                          widget.popover_size.x, widget.popover_size.y}};
}

}  // namespace florn::renderer::window
