// The comments on screen: the `Comments` widget rebuilt from the open
// scene, the pointer over its panel, pins and popover, the reply field's
// keys, and the surfaces a frame draws. Geometry is in window points: the
// panel in the right panel's place under the top bar, pins and popover in
// the visible canvas area.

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
#include "editor/bands/agent_menus.hpp"
#include "editor/control/comment_rows.hpp"
#include "editor/editor_window.hpp"
#include "editor/input/field_keys.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/canvas/widgets/input/band_text_editing.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kCommentsTopBar = 48.0F;
constexpr float kCommentsSidePanel = 280.0F;
// The comments panel: its tabs, then rows of 64 every 72 points.
constexpr float kCommentsTabsTop = 48.0F;
constexpr float kCommentsTabsBottom = 76.0F;
constexpr float kCommentsResolvedTabLeft = 140.0F;
constexpr float kCommentsRowsTop = 92.0F;
constexpr float kCommentsRowPitch = 72.0F;
constexpr float kCommentsRowHeight = 64.0F;
// The popover: header buttons, footer and the reply text's inset.
constexpr float kCommentPopoverHeader = 40.0F;
constexpr float kCommentPopoverFooter = 44.0F;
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

const domain::Note* listed_comment_note(const domain::Node& node) {
  const auto* note = node.data.get_if<domain::Note>();
  return note != nullptr && note->kind == domain::NoteKind::Comment ? note : nullptr;
}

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
  if (!number || *number > std::numeric_limits<std::uint32_t>::max()) return 0;
  return static_cast<std::uint32_t>(*number);
}

}  // namespace

// ------------------------------------------------------------------ places

ui::Rect EditorWindow::comment_canvas_area() const {
  const float scale = static_cast<float>(std::max(scale_factor_, 0.1));
  const float width = static_cast<float>(window_size_.width) / scale;
  const float height = static_cast<float>(window_size_.height) / scale;
  const float top = std::min(height, kCommentsTopBar);
  const float left = left_panel_shown_ ? std::min(width, kCommentsSidePanel) : 0.0F;
  const float right = std::clamp(width - left, 0.0F, kCommentsSidePanel);
  return {left, top, std::max(width - left - right, 0.0F), std::max(height - top, 0.0F)};
}

// ----------------------------------------------------------------- rebuild

void EditorWindow::rebuild_comments_widget() {
  AgentUi& agent_ui = bands_.agent_ui();
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  const bool menu = comments_menu_open(bands_);
  agent_ui.comments_panel = tool_ == protocol::Tool::Comment && !menu;
  agent_ui.comment_pins = !menu && (scene == nullptr || scene->kind() == domain::SceneKind::TwoD);

  const float scale = static_cast<float>(std::max(scale_factor_, 0.1));
  const ui::Rect area = comment_canvas_area();
  ui::CommentsInputs in;
  if (scene != nullptr) {
    const auto turn_state = [this](std::string_view turn) { return agent_desk_.turn_state(turn); };
    for (const auto& entry : scene->nodes()) {
      const domain::Node* node = &*entry.node;
      const domain::Note* note = listed_comment_note(*node);
      if (note == nullptr) continue;
      ui::CommentThreadItem item;
      item.id = node->id.uuid();
      item.number = note->number;
      item.subject = node->name;
      if (note->target && note->target->node) {
        if (auto target = comment_target_node(*note->target->node)) item.subject = std::move(target->second);
        item.target = note->target->node->to_string();
      }
      if (!note->thread.empty()) {
        const std::string& last = note->thread.back().text;
        item.preview = last.substr(0, last.find('\n'));
      }
      item.state = std::string(comment_activity(note->thread, turn_state));
      item.resolved = note->state == domain::CommentState::Resolved;
      item.pin = base::Vec2{kCommentNowhere, kCommentNowhere};
      if (const std::optional<base::Vec2> anchor = comment_anchor(node->id)) {
        const base::Vec2 screen = camera_.scene_to_screen(*anchor);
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
  if (agent_desk_.comments().target) in.open_thread = agent_desk_.comments().target->uuid();
  in.showing_resolved = agent_desk_.comments().resolved_tab;
  in.reply = agent_desk_.comments().field.text();
  in.viewport_width = area.width;
  in.viewport_height = area.height;
  const auto selected = std::ranges::find_if(agent_ui.models, &protocol::AgentModel::selected);
  if (agent_desk_.composer().connected && (selected == agent_ui.models.end() || selected->available)) {
    in.model_name = selected != agent_ui.models.end() ? selected->name : "Agent";
  }
  in.running = !agent_desk_.prompt_queue().empty() || comments_turn_running(agent_ui);
  in.dark = palette_is_dark();
  in.list_scroll = agent_desk_.comments().panel_scroll;
  in.thread_scroll = agent_desk_.comments().popover_scroll;

  layout::Shaper measure;
  BandIcons icons;
  agent_desk_.comments().widget.rebuild(std::move(in), measure, icons);
  agent_desk_.comments().popover_scroll = agent_desk_.comments().widget.thread_scroll;

  // The reply field as shown: redrawn only when it or the popover changed.
  const std::string& text = agent_desk_.comments().field.text();
  const std::size_t caret = std::min(agent_desk_.comments().field.caret(), text.size());
  const auto shown = std::tuple{text, base::char_count(std::string_view(text).substr(0, caret)),
                                agent_desk_.comments().field.selection(), agent_desk_.comments().focused, agent_desk_.comments().widget.thread.scene.stamp()};
  if (agent_desk_.comments().shown == shown) return;
  const auto [from, to] = agent_desk_.comments().field.selection();
  agent_desk_.comments().widget.reply_editing(text, std::get<1>(shown), from, to, agent_desk_.comments().focused, measure);
  agent_desk_.comments().shown = std::tuple{text, std::get<1>(shown), agent_desk_.comments().field.selection(), agent_desk_.comments().focused,
                                    agent_desk_.comments().widget.thread.scene.stamp()};
}

// ----------------------------------------------------------------- pointer

bool EditorWindow::agent_panel_pointer(std::uint8_t kind, base::Vec2 point, float delta) {
  reload_agent_threads();
  if (comments_menu_open(bands_) || (kind != 1 && kind != 3)) return false;
  const float scale = static_cast<float>(std::max(scale_factor_, 0.1));
  const float x = point.x / scale;
  const float y = point.y / scale;
  const float width = static_cast<float>(window_size_.width) / scale;
  const float height = static_cast<float>(window_size_.height) / scale;
  const float top = std::min(height, kCommentsTopBar);
  const float left = left_panel_shown_ ? std::min(width, kCommentsSidePanel) : 0.0F;
  const float right = std::clamp(width - left, 0.0F, kCommentsSidePanel);
  const AgentUi& agent_ui = bands_.agent_ui();
  const std::vector<ui::CommentThreadItem> none;
  const std::vector<ui::CommentThreadItem>& threads = agent_desk_.comments().widget.last ? agent_desk_.comments().widget.last->threads : none;

  // 1. The comments panel; squeezed to nothing, it holds no point.
  if (agent_ui.comments_panel && right > 0.0F && x >= width - right && y >= top) {
    const float m = y - top;
    std::vector<domain::NodeId> rows;
    for (const ui::CommentThreadItem& item : threads) {
      if (item.resolved == agent_desk_.comments().resolved_tab) rows.push_back(domain::NodeId::from_uuid(item.id));
    }
    if (kind == 1 && m >= kCommentsTabsTop && m < kCommentsTabsBottom) {
      agent_desk_.comments().resolved_tab = x - (width - right) >= kCommentsResolvedTabLeft;
      agent_desk_.comments().panel_scroll = 0.0F;
    } else if (kind == 1 && m >= kCommentsRowsTop) {
      const float offset = m - kCommentsRowsTop + agent_desk_.comments().panel_scroll;
      const auto index = static_cast<std::size_t>(std::floor(offset / kCommentsRowPitch));
      if (std::fmod(offset, kCommentsRowPitch) < kCommentsRowHeight && index < rows.size()) open_comment(rows[index], true);
    } else if (kind == 3) {
      const float content =
          kCommentsRowPitch * static_cast<float>(rows.size()) - (std::max(height - top, 0.0F) - kCommentsRowsTop);
      agent_desk_.comments().panel_scroll = std::clamp(agent_desk_.comments().panel_scroll + delta, 0.0F, std::max(content, 0.0F));
    }
    reload_agent_threads();
    request_redraw();
    return true;
  }

  // 2. The canvas area: the open popover, then the pins.
  if (x < left || x > width - right || y < top) return false;
  // The conversation band lies over the canvas, pins and popover included.
  if (bands_.covers(x, y)) return false;
  const ui::Rect area = comment_canvas_area();
  if (agent_desk_.comments().target && agent_desk_.comments().widget.popover_size.y > 0.0F) {
    const float local_x = x - area.x - agent_desk_.comments().widget.popover_origin.x;
    const float local_y = y - area.y - agent_desk_.comments().widget.popover_origin.y;
    const base::Vec2 size = agent_desk_.comments().widget.popover_size;
    if (local_x >= 0.0F && local_y >= 0.0F && local_x <= size.x && local_y <= size.y) {
      if (kind == 3) {
        agent_desk_.comments().popover_scroll = std::clamp(agent_desk_.comments().popover_scroll + delta, 0.0F, agent_desk_.comments().widget.thread_scroll_limit);
      } else if (local_y < kCommentPopoverHeader) {
        if (local_x >= kCommentCloseLeft) {
          close_comment(false);
        } else if (local_x >= kCommentResolveLeft) {
          toggle_comment_resolved();
        }
      } else if (local_y >= size.y - kCommentPopoverFooter) {
        if (local_x >= kCommentSendLeft) {
          if (!agent_desk_.prompt_queue().empty() || comments_turn_running(agent_ui)) {
            dispatch_agent_prompt();
          } else {
            send_comment_reply();
          }
        } else {
          agent_desk_.comments().focused = true;
          agent_desk_.composer().omnibar_focus = false;
          agent_desk_.comments().field.place(reply_caret_index(agent_desk_.comments().field.text(), local_x - kCommentReplyInset), false,
                                     false);
        }
      }
      reload_agent_threads();
      request_redraw();
      return true;
    }
  }
  if (kind != 1) return false;
  if (agent_ui.comment_pins) {
    for (auto item = threads.rbegin(); item != threads.rend(); ++item) {
      const std::optional<ui::Rect> frame =
          agent_desk_.comments().widget.pins.bounds_of(ui::role_id(fmt::format("comment/pin/{}", item->id.to_string())));
      if (!frame) continue;
      const float px = x - area.x;
      const float py = y - area.y;
      if (px < frame->x || py < frame->y || px > frame->x + frame->width || py > frame->y + frame->height) continue;
      open_comment(domain::NodeId::from_uuid(item->id), false);
      return true;
    }
  }
  if (agent_desk_.comments().target) {
    agent_desk_.comments().target.reset();
    agent_desk_.comments().focused = false;
    agent_desk_.comments().field.begin("");
    reload_agent_threads();
    request_redraw();
  }
  return false;
}

bool EditorWindow::comment_pointer_event(const shell::WindowEvent& event) {
  const base::Vec2 at{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  const float scale = static_cast<float>(std::max(scale_factor_, 0.1));
  if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
    if (button->button != shell::MouseButton::left || !button->pressed) return false;
    return agent_panel_pointer(1, at, 0.0F);
  }
  if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
    return agent_panel_pointer(3, at, -lines->dy * 28.0F);
  }
  if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
    return agent_panel_pointer(3, at, static_cast<float>(-pixels->dy) / scale);
  }
  return false;
}

// --------------------------------------------------------------------- keys

protocol::Reply EditorWindow::comment_reply_key(const shell::LogicalKey& key, const std::optional<std::string>& text) {
  const bool command = (modifiers_ & shell::Modifier::command) != 0;
  // Typing a space never arms the canvas pan.
  space_held_ = false;
  if (const auto* named = std::get_if<shell::NamedKey>(&key)) {
    switch (*named) {
      case shell::NamedKey::enter:
        send_comment_reply();
        return protocol::Reply{protocol::Reply::Ok{}};
      case shell::NamedKey::escape:
        close_comment(true);
        return protocol::Reply{protocol::Reply::Ok{}};
      case shell::NamedKey::home:
      case shell::NamedKey::end:
        agent_desk_.comments().field.place(*named == shell::NamedKey::home ? 0 : agent_desk_.comments().field.text().size(),
                                   (modifiers_ & shell::Modifier::shift) != 0, false);
        reload_agent_threads();
        request_redraw();
        return protocol::Reply{protocol::Reply::Ok{}};
      case shell::NamedKey::arrow_left:
      case shell::NamedKey::arrow_right:
      case shell::NamedKey::backspace:
      case shell::NamedKey::delete_key:
      case shell::NamedKey::space:
        break;
      default:
        if (command) return unbound_key(key);
        break;
    }
  } else {
    const auto& characters = std::get<std::string>(key);
    const char lower = characters.size() == 1
                           ? static_cast<char>(std::tolower(static_cast<unsigned char>(characters[0])))
                           : '\0';
    if (command && lower != 'a' && lower != 'z' && lower != 'c' && lower != 'x' && lower != 'v') {
      return unbound_key(key);
    }
  }
  std::optional<std::string> typed = text;
  if ((!typed || typed->empty()) && std::holds_alternative<std::string>(key) && !command) {
    typed = std::get<std::string>(key);
  }
  if (const std::optional<ui::KeyEvent> edit = field_key(key, typed, ui_modifiers(modifiers_), SpaceKey::Typed)) {
    // Cut, copy and paste go through the window's clipboard.
    (void)widgets::input::serve_clipboard(agent_desk_.comments().field, clipboard_.get(), agent_desk_.comments().field.apply(*edit));
  }
  reload_agent_threads();
  request_redraw();
  return protocol::Reply{protocol::Reply::Ok{}};
}

std::optional<bool> EditorWindow::comment_reply_text_context(base::Vec2 p) {
  if (!agent_desk_.comments().target || comments_menu_open(bands_) || agent_desk_.comments().widget.popover_size.y <= 0.0F) return std::nullopt;
  const ui::Rect area = comment_canvas_area();
  const float x = area.x + agent_desk_.comments().widget.popover_origin.x + kCommentReplyInset;
  const float y = area.y + agent_desk_.comments().widget.popover_origin.y + agent_desk_.comments().widget.popover_size.y - kCommentReplyFieldAboveBottom;
  if (p.x < x || p.y < y || p.x > x + kCommentReplyFieldWidth || p.y > y + kCommentReplyFieldHeight) {
    return std::nullopt;
  }
  agent_desk_.comments().focused = true;
  agent_desk_.composer().omnibar_focus = false;
  reload_agent_threads();
  return agent_desk_.comments().field.can_copy();
}

void EditorWindow::comment_reply_menu_key(const ui::KeyEvent& key) {
  if (!agent_desk_.comments().target) return;
  (void)widgets::input::serve_clipboard(agent_desk_.comments().field, clipboard_.get(), agent_desk_.comments().field.apply(key));
  agent_desk_.comments().focused = true;
  reload_agent_threads();
}

// ------------------------------------------------------------------ drawing

std::pair<selection::Overlay, selection::Overlay> EditorWindow::comment_overlays(const camera::Camera2d& view) const {
  const AgentUi& agent_ui = bands_.agent_ui();
  const auto scale = static_cast<float>(scale_factor_);
  const ui::Rect area = comment_canvas_area();
  std::vector<BandView> under;
  if (agent_ui.comment_pins && area.width > 0.0F && area.height > 0.0F) {
    under.push_back(BandView{&agent_desk_.comments().widget.pins.scene, {area.x, area.y, area.x + area.width, area.y + area.height}});
  }
  if (agent_ui.comments_panel) {
    const float width = area.x + area.width;
    const float right = static_cast<float>(window_size_.width) / std::max(scale, 0.1F) - width;
    if (right > 0.0F && area.height > 0.0F) {
      under.push_back(BandView{&agent_desk_.comments().widget.list.scene, {width, area.y, width + right, area.y + area.height}});
    }
  }
  std::vector<BandView> over;
  if (agent_desk_.comments().target && !comments_menu_open(bands_) && agent_desk_.comments().widget.popover_size.y > 0.0F) {
    const float x = area.x + agent_desk_.comments().widget.popover_origin.x;
    const float y = area.y + agent_desk_.comments().widget.popover_origin.y;
    over.push_back(BandView{&agent_desk_.comments().widget.thread.scene,
                            {x, y, x + agent_desk_.comments().widget.popover_size.x, y + agent_desk_.comments().widget.popover_size.y}});
  }
  return {render_bands(under, view, scale), render_bands(over, view, scale)};
}

}  // namespace florn::renderer::window
