/*
 * Builds the comment pins, the comment list and the thread popover as three separate surfaces from
 * one `CommentsInputs` value. `rebuild` resets and refills all three, unless the inputs equal
 * those of the last run, and leaves the popover's size, origin and clamped scroll in members.
 * `reply_editing` then patches the caret and selection into the finished thread surface, so it has
 * to run after a rebuild and relies on the popover size found there. `tooltip_target` only reads
 * the thread surface. Nodes are first placed under the root in surface coordinates; scrolling rows
 * and messages are moved into their container afterwards.
 */
#include "ui/widgets/comments.hpp"

#include <algorithm>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/text_field.hpp"

namespace florn::ui {

using domain::Node;
using domain::Text;

namespace {

// Works on a copy of the spans and writes it back through the setter, as the payload is only
// readable here. A missing node or one that is not text is left alone.
void edit_spans(WindowSurface& surface, const NodeId& id, const std::function<void(domain::TextSpan&)>& change) {
  const Text* text = payload_of<Text>(surface.scene, id);
  if (text == nullptr) return;
  std::vector<domain::TextSpan> spans = text->spans;
  for (domain::TextSpan& span : spans) change(span);
  (void)domain::set_text_spans(surface.scene, id, spans);
}

// Root nodes whose role path starts with `prefix` move under `container`,
// their y shifted up by `lift`.
void gather(WindowSurface& surface, std::string_view prefix, const NodeId& container, float lift) {
  // A copy, because `reparent` changes the root's child list while the loop runs.
  const std::vector<NodeId> roots = surface.scene.node(surface.scene.root())->children;
  for (const NodeId& id : roots) {
    const Node* node = surface.scene.node(id);
    if (node == nullptr || !node->name.starts_with(prefix)) continue;
    const base::Vec3 at = node->transform.translation;
    // A node whose move is refused stays under the root at its old place, without the shift.
    if (!surface.scene.reparent(id, container, UINT64_MAX)) continue;
    move_node(surface.scene, id, at.x, at.y - lift);
  }
}

// Replaces the entry the insert registered. `name` is the readable name, while the node itself
// keeps its role path as name; `tooltip_target` falls back to the readable name for a button
// without a tooltip.
void set_role(WindowSurface& surface, const NodeId& id, std::string name, RoleKind kind,
              std::optional<std::string> tooltip = std::nullopt) {
  RoleEntry entry = RoleEntry::named(std::move(name), kind);
  entry.tooltip = std::move(tooltip);
  surface.roles.insert(id, std::move(entry));
}

// Width of the first `chars` characters of `text` in the reply style.
float reply_width(const std::string& text, std::size_t bytes, domain::layout::Measure& measure) {
  // The cut is a byte offset, so callers must pass one on a character boundary. The style has to
  // match the reply label, Inter at 13, or the caret drifts away from the text.
  return TextField::measure_width(text.substr(0, bytes), chrome_span("", "Inter", 13.0F, {}), measure);
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

void comment_glyph(WindowSurface& surface, IconCache& cache, const Resources& resources, std::string_view role,
                   float x, float y, float size, const std::string& icon, Rgb colour) {
  // An unknown icon adds neither node nor role.
  std::optional<domain::Path> geometry = cache.get(icon, resources);
  if (!geometry) return;
  for (domain::Stroke& stroke : geometry->strokes) stroke.paints = {solid_paint(colour.rgba())};
  // A path without strokes gets one 1 wide, so that `colour` has something to paint.
  if (geometry->strokes.empty()) geometry->strokes = {domain::Stroke::solid(colour.rgba(), 1.0F)};
  surface.record_role_name(role);
  const NodeId id = surface.builder().insert(surface.scene.root(), role, domain::NodeData{std::move(*geometry)});
  set_role(surface, id, icon, RoleKind::Icon);
  domain::Transform3 transform;
  transform.translation = base::Vec3{x, y, 0.0F};
  // Icon geometry is treated as 16 units wide, so size 14 gives a scale of 0.875.
  transform.scale = base::Vec3{size / 16.0F, size / 16.0F, 1.0F};
  (void)domain::set_transform(surface.scene, id, transform);
}

NodeId medium_label(WindowSurface& surface, std::string_view role, const std::string& text, float x, float y,
                    float width, float height, float font_size, bool muted) {
  const NodeId id =
      Builder::label_text(surface, surface.scene.root(), role, text, x, y, width, height, font_size, muted);
  edit_spans(surface, id, [](domain::TextSpan& span) { span.style.weight = domain::FontWeight::Medium; });
  return id;
}

// The number is a sibling of the box under the root, not its child. Both role paths share the
// caller's prefix, which lets `gather` move them together.
NodeId number_badge(WindowSurface& surface, std::string_view role, std::uint32_t number, bool filled_muted, float x,
                    float y, float size) {
  const NodeId id = Builder::rect(surface, surface.scene.root(), role,
                                  surface.palette.rgb(filled_muted ? Token::Muted : Token::Primary), x, y, size, size);
  if (filled_muted) surface.set_border(id);
  // Centres the 14 high label in the box: 5 down for a size of 24, 3 down for 20.
  const NodeId label = medium_label(surface, std::string(role) + "/number", std::to_string(number), x,
                                    y + (size - 14.0F) / 2.0F, size, 14.0F, 11.0F, filled_muted);
  edit_text_block(surface.scene, label, [](domain::TextBlock& block) { block.align = domain::TextAlign::Center; });
  // The label helper only chooses between muted and normal text, so digits on the Primary fill are
  // recoloured here.
  if (!filled_muted) {
    const domain::Rgba digits = surface.palette.rgba(Token::PrimaryForeground);
    edit_spans(surface, label, [&digits](domain::TextSpan& span) { span.style.color = digits; });
  }
  return id;
}

// ---------------------------------------------------------------------------
// Rebuild

void Comments::rebuild(CommentsInputs in, domain::layout::Measure& measure, const Resources& resources) {
  // `last` holds the scroll after clamping, so a caller that passes the clamped value back
  // compares equal and nothing is rebuilt.
  if (last && *last == in) return;
  pins.reset(in.dark);
  thread.reset(in.dark);
  list.reset(in.dark);
  list_scroll = in.list_scroll;
  thread_scroll = in.thread_scroll;

  // Resolved pins join the open ones when they are shown, unlike the list, which shows either open
  // or resolved threads.
  for (const CommentThreadItem& item : in.threads) {
    if (item.resolved && !in.showing_resolved) continue;
    number_badge(pins, fmt::format("comment/pin/{}", item.id.to_string()), item.number, item.resolved, item.pin.x,
                 item.pin.y, 24.0F);
  }
  build_list(in);

  // A size of zero means that no popover is up. It stays zero when the open thread's id is not
  // among the threads, and `reply_editing` tests for it.
  popover_size = base::Vec2{0.0F, 0.0F};
  if (in.open_thread) {
    const auto found = std::find_if(in.threads.begin(), in.threads.end(),
                                    [&in](const CommentThreadItem& item) { return item.id == *in.open_thread; });
    if (found != in.threads.end()) build_thread(in, *found, measure, resources);
  }
  // `build_thread` may have clamped the scroll, and `last` must record the value actually used.
  in.thread_scroll = thread_scroll;
  for (WindowSurface* surface : {&pins, &thread, &list}) {
    surface->capture_visuals();
    surface->layout(measure);
  }
  // Moved only now, since the builders and `found` read from `in` up to this point.
  last = std::move(in);
}

void Comments::build_list(const CommentsInputs& in) {
  const NodeId root = list.scene.root();
  Builder::rect(list, root, "comments", list.palette.rgb(Token::Sidebar), 0, 0, 280, in.viewport_height);
  medium_label(list, "comments/title", "Comments", 16, 16, 248, 20, 13, false);
  Builder::rect(list, root, "comments/tabs", list.palette.rgb(Token::Muted), 16, 48, 248, 28);
  // Each tab is half of the 248 wide strip, so the second one starts at 16 + 124 = 140.
  Builder::rect(list, root, "comments/tab/selected", list.palette.rgb(Token::Card), in.showing_resolved ? 140 : 16, 48,
                124, 28);
  Builder::label_text(list, root, "comments/tab/0", "Open", 60, 54, 100, 16, 12, false);
  Builder::label_text(list, root, "comments/tab/1", "Resolved", 184, 54, 100, 16, 12, false);

  std::size_t i = 0;
  for (const CommentThreadItem& item : in.threads) {
    if (item.resolved != in.showing_resolved) continue;
    // Counted before the visibility checks, so a row's role path follows its place in the shown
    // tab and does not change with scrolling.
    const std::size_t index = i++;
    // Rows are 64 high with a gap of 8. At scroll 100, row 0 lands at -8 and ends at 56, above 92,
    // so it is skipped; row 1 lands at 64, ends at 128 and is built.
    const float y = 92.0F + 72.0F * static_cast<float>(index) - list_scroll;
    if (y + 64.0F < 92.0F) continue;
    // `y` only grows with the index, so no later row can be visible either.
    if (y > in.viewport_height) break;
    const std::string row = fmt::format("comments/row/{}", index);
    const bool open = in.open_thread && *in.open_thread == item.id;
    const NodeId id = Builder::rect(list, root, row, list.palette.rgb(open ? Token::Muted : Token::Sidebar), 8, y, 264,
                                    64);
    set_role(list, id, item.subject, RoleKind::Button);
    number_badge(list, row + "/pin", item.number, in.showing_resolved, 16, y + 10, 20);
    medium_label(list, row + "/subject", item.subject, 44, y + 10, 220, 16, 12, false);
    Builder::label_text(list, root, row + "/preview", item.preview, 44, y + 28, 220, 16, 12, false);
    Builder::label_text(list, root, row + "/state", item.state, 44, y + 46, 220, 16, 11, true);
  }
  // Inserted after the rows, which are then moved into it. The lift equals the container's own y,
  // so a row at 92 gets y 8 inside and stays where it was on the surface. The role "comments/rows"
  // does not match the prefix "comments/row/", which keeps the container from being gathered into
  // itself.
  const NodeId rows = Builder::rect(list, root, "comments/rows", list.palette.rgb(Token::Sidebar), 0, 84, 280,
                                    std::max(in.viewport_height - 84.0F, 0.0F));
  gather(list, "comments/row/", rows, 84.0F);
}

void Comments::build_thread(const CommentsInputs& in, const CommentThreadItem& item, domain::layout::Measure& measure,
                            const Resources& resources) {
  // Messages are laid out from the top without any scroll, because their measured heights decide
  // where the footer goes and how far the thread can scroll. Only then is the scroll clamped and
  // applied, as the messages are gathered.
  WindowSurface& s = thread;
  const NodeId root = s.scene.root();
  const Palette& palette = s.palette;
  Builder::rect(s, root, "comment/header", palette.rgb(Token::Card), 0, 0, 320, 40);
  medium_label(s, "comment/title", fmt::format("#{} \u00b7 {}", item.number, item.subject), 16, 12, 232, 16, 12, false);
  const NodeId resolve = Builder::rect(s, root, "comment/resolve", palette.rgb(Token::Card), 256, 8, 24, 24);
  // The name gives the action a click offers, not the present state.
  set_role(s, resolve, item.resolved ? "Reopen" : "Resolve", RoleKind::Button);
  comment_glyph(s, icons, resources, "comment/resolve/glyph", 261, 13, 14, "check", palette.rgb(Token::MutedForeground));
  const NodeId close = Builder::rect(s, root, "comment/close", palette.rgb(Token::Card), 288, 8, 24, 24);
  set_role(s, close, "Close", RoleKind::Button);
  comment_glyph(s, icons, resources, "comment/close/glyph", 293, 13, 14, "x", palette.rgb(Token::MutedForeground));
  Builder::rect(s, root, "comment/header/line", palette.blend(Token::Border, Token::Card), 0, 40, 320, 1);

  // 12 below the header, whose line ends at 41.
  float top = 53.0F;
  for (std::size_t m = 0; m < item.messages.size(); ++m) {
    const CommentMessage& message = item.messages[m];
    const std::string base_role = fmt::format("comment/message/{}", m);
    const bool mine = message.author == "person";
    // Messages by others are indented to leave room for the glyph: 16 + 12 + a gap of 6.
    const float author_x = mine ? 16.0F : 34.0F;
    if (!mine) {
      comment_glyph(s, icons, resources, base_role + "/sparkles", 16, top + 2, 12, "sparkles",
                    palette.rgb(Token::Foreground));
    }
    const std::string author = mine ? "You" : message.author;
    // The name is measured so that the time can follow it by 6 and take the rest up to 304. At the
    // cap of 186 an indented name still leaves 304 - 34 - 186 - 6 = 78 for the time.
    const float author_width = std::min(
        TextField::measure_width(author, chrome_span("", "Inter", 12.0F, {}, domain::FontWeight::Medium), measure),
        186.0F);
    medium_label(s, base_role + "/author", author, author_x, top, author_width, 16, 12, false);
    Builder::label_text(s, root, base_role + "/time", message.time, author_x + author_width + 6, top,
                        std::max(304.0F - author_x - author_width - 6.0F, 0.0F), 16, 11, true);
    for (std::size_t k = 0; k < message.activity.size(); ++k) {
      Builder::label_text(s, root, fmt::format("{}/activity/{}", base_role, k), message.activity[k], 16,
                          top + 20 + 20 * static_cast<float>(k), 288, 16, 12, true);
    }
    const float v = top + 20.0F + 20.0F * static_cast<float>(message.activity.size());
    // The probe must keep the font, line height and width of 288 that the body label gets below,
    // or the height reserved here will not fit the wrapped text.
    Text probe = Text::styled(chrome_span(message.text, "Inter", 13.0F, palette.rgba(Token::Foreground)));
    probe.line_height.kind = domain::LineHeight::Multiple{1.4F};
    // An empty message still takes one line of 16.
    const float h = std::max(measure.text(probe, true, 288.0F).height, 16.0F);
    const NodeId body = Builder::label_text(s, root, base_role + "/text", message.text, 16, v, 288, h, 13, false);
    // `label_text` makes a one-line label, so wrapping needs these settings changed afterwards.
    edit_text_block(s.scene, body, [](domain::TextBlock& block) {
      block.line_height.kind = domain::LineHeight::Multiple{1.4F};
      block.resize = domain::TextResize::AutoHeight;
      block.truncate = domain::TextTruncate::None;
    });
    top = v + h + 12.0F;
  }
  // The footer follows the messages but leaves 45 for itself at the bottom of the viewport. With
  // messages ending at 900 in a viewport 600 high, it sits at 555 and the scroll limit is 345. The
  // lower bounds, 64 and 40, cover an empty thread and a very low viewport.
  const float footer = std::min(std::max(top, 64.0F), std::max(in.viewport_height - 45.0F, 40.0F));
  thread_scroll_limit = std::max(top - footer, 0.0F);
  thread_scroll = std::clamp(thread_scroll, 0.0F, thread_scroll_limit);
  const NodeId messages = Builder::rect(s, root, "comment/thread", palette.rgb(Token::Card), 0, 41, 320,
                                        std::max(footer - 41.0F, 0.0F));
  // The lift is the container's y plus the scroll: the first message, at 53, gets y 12 unscrolled
  // and -88 at scroll 100.
  gather(s, "comment/message/", messages, thread_scroll + 41.0F);
  Builder::rect(s, root, "comment/footer/line", palette.blend(Token::Border, Token::Card), 0, footer, 320, 1);

  const bool has_reply = !in.reply.empty();
  std::string shown = in.reply;
  if (!has_reply) shown = in.model_name ? fmt::format("Reply to {}\u2026", *in.model_name) : "No model connected";
  const NodeId reply = Builder::label_text(s, root, "comment/reply", shown, 12, footer + 13, 236, 20, 13, !has_reply);
  set_role(s, reply, "Reply", RoleKind::TextField);
  // While a run is on, the button is Stop and stays available whatever the reply holds. Otherwise
  // it needs a model and a reply that is more than white space.
  const bool ready = in.running || (in.model_name && !base::trim_white_space(in.reply).empty());
  const NodeId send =
      Builder::rect(s, root, "comment/send", palette.rgb(ready ? Token::Primary : Token::Muted), 272, footer + 9, 40, 28);
  set_role(s, send, in.running ? "Stop" : "Send", RoleKind::Button, ready ? "enabled" : "disabled");
  comment_glyph(s, icons, resources, "comment/send/glyph", 284, footer + 15, 16, in.running ? "square" : "arrow-up",
                palette.rgb(ready ? Token::PrimaryForeground : Token::MutedForeground));

  popover_size = base::Vec2{320.0F, footer + 45.0F};
  // Opens 32 right of the pin's left edge, which is 8 past the 24 wide badge, or 8 to its left
  // where the right side lacks room. In a viewport 1000 wide, a pin at 600 gives 632; a pin at 700
  // would end at 1052, so the popover goes to 372.
  float x = in.viewport_width < item.pin.x + 32.0F + 320.0F ? item.pin.x - 8.0F - 320.0F : item.pin.x + 32.0F;
  float y = item.pin.y;
  // The inner `max` keeps the upper bound from falling below 0, which `std::clamp` does not allow.
  // A popover larger than the viewport therefore starts at 0.
  x = std::clamp(x, 0.0F, std::max(in.viewport_width - popover_size.x, 0.0F));
  y = std::clamp(y, 0.0F, std::max(in.viewport_height - popover_size.y, 0.0F));
  popover_origin = base::Vec2{x, y};
}

// ---------------------------------------------------------------------------
// Reply editing and tooltips

void Comments::reply_editing(const std::string& reply, std::size_t caret_chars, std::size_t selection_start,
                             std::size_t selection_end, bool editing, domain::layout::Measure& measure) {
  const NodeId field = role_id("comment/reply");
  if (RoleEntry* entry = thread.roles.get_mut(field)) entry->focused = editing;
  // The old caret and selection go first, since inserting a role path that is still present stops
  // the program.
  for (const char* part : {"comment/reply/caret", "comment/reply/selection"}) {
    const NodeId id = role_id(part);
    if (thread.scene.node(id) != nullptr) (void)thread.scene.remove(id);
    thread.roles.remove(id);
  }
  // Set before the early return, so that taking the caret away at the end of editing is marked as
  // a change too.
  thread.dirty = true;
  if (!editing || popover_size.y == 0.0F) return;
  // The height is the footer's y plus 45, so this is footer + 13, the y of the reply label.
  const float y = popover_size.y - 32.0F;
  // An offset past the end or inside a multi-byte character counts as the end of the reply. The
  // cap of 234 keeps the caret within the 236 wide label when the text is longer.
  const auto width_at = [&](std::size_t byte) {
    if (byte > reply.size() || base::floor_char_boundary(reply, byte) != byte) byte = reply.size();
    return std::min(reply_width(reply, byte, measure), 234.0F);
  };
  if (selection_start < selection_end) {
    const float from = width_at(selection_start);
    const NodeId selection = Builder::rect(thread, thread.scene.root(), "comment/reply/selection",
                                           thread.palette.rgb(Token::Selection), 12 + from, y,
                                           std::max(width_at(selection_end) - from, 0.0F), 18);
    (void)domain::set_opacity(thread.scene, selection, 0.2F);
  }
  // The caret comes in characters, the selection in bytes. For "né" a caret of 2 becomes 1 + 2 = 3
  // bytes; a caret beyond the text stops at its end.
  std::size_t caret_bytes = 0;
  for (std::size_t i = 0; i < caret_chars && caret_bytes < reply.size(); ++i) {
    caret_bytes += base::decode_at(reply, caret_bytes).length;
  }
  Builder::rect(thread, thread.scene.root(), "comment/reply/caret", thread.palette.rgb(Token::Foreground),
                width_at(caret_bytes) + 12.0F, y, 1, 18);
  thread.capture_visuals();
  thread.layout(measure);
}

// Returns the smallest box under the point that has something to tell, so an inner node wins over
// the one around it. Nodes without a tip do not compete, whatever their size.
std::optional<Target> Comments::tooltip_target(float x, float y, domain::layout::Measure& measure) const {
  const domain::Scene& scene = thread.scene;
  std::optional<Target> best;
  float best_area = 0.0F;
  // Walks from the node to the root, so a hidden, opened or focused ancestor silences everything
  // inside it as well.
  const auto blocked = [&](const Node& node) {
    for (const Node* walk = &node; walk != nullptr;) {
      if (!walk->visible) return true;
      if (const RoleEntry* entry = thread.roles.get(walk->id)) {
        if (entry->no_tooltip) return true;
        if (entry->open == Tri::On && (entry->kind == RoleKind::Button || entry->kind == RoleKind::Popup)) return true;
        if (entry->focused && (entry->kind == RoleKind::TextField || entry->kind == RoleKind::NumberField)) return true;
      }
      // The node's own clip is passed over because the caller has already tested its box. An
      // ancestor without known bounds counts as clipping the point away.
      if (const auto* frame = walk->data.get_if<domain::Frame>(); frame != nullptr && frame->clips_content &&
                                                                   walk != &node) {
        const auto clip = thread.bounds_of(walk->id);
        if (!clip || !clip->contains(x, y)) return true;
      }
      walk = walk->parent ? scene.node(*walk->parent) : nullptr;
    }
    return false;
  };
  for (const NodeId& id : scene.subtree(scene.root())) {
    const Node* node = scene.node(id);
    const auto box = thread.bounds_of(id);
    // The order matters: the null test guards `*node`, and the walk up the tree runs only for
    // boxes under the point.
    if (node == nullptr || !box || !box->contains(x, y) || blocked(*node)) continue;
    const RoleEntry* entry = thread.roles.get(id);
    std::optional<std::string> tip;
    if (const Text* text = node->data.get_if<Text>()) {
      const std::string content = text->content();
      std::string t = content;
      if (entry != nullptr && entry->tooltip) {
        t = *entry->tooltip;
      } else if (entry != nullptr && entry->kind == RoleKind::Text && entry->name != node->name) {
        t = entry->name;
      }
      // The shown text counts as shortened when it differs from the full one and is empty or
      // contains an ellipsis.
      const bool cut = t != content && (content.empty() || content.find("\u2026") != std::string::npos);
      bool overflow = false;
      // Only a fixed box can be too narrow for its text. The text is measured again unwrapped and
      // uncut; the 0.1 margin absorbs rounding, so 220.05 in a box of 220 gives no tip.
      if (text->resize == domain::TextResize::Fixed) {
        Text line = *text;
        line.resize = domain::TextResize::AutoWidth;
        line.truncate = domain::TextTruncate::None;
        overflow = measure.text(line, false, 0.0F).width > box->width + 0.1F;
      }
      if (cut || overflow) tip = t;
    } else if (entry != nullptr && (entry->kind == RoleKind::Button || entry->kind == RoleKind::Disclosure)) {
      // A button that already shows text inside it needs no tip; one with only a glyph is named by
      // its tooltip or else its role name.
      bool labelled = false;
      for (const NodeId& inner : scene.subtree(id)) {
        const Node* child = scene.node(inner);
        if (inner == id || child == nullptr || !child->visible) continue;
        if (const Text* inner_text = child->data.get_if<Text>(); inner_text != nullptr && !inner_text->content().empty()) labelled = true;
      }
      if (labelled) continue;
      std::string t = entry->tooltip.value_or(entry->name);
      if (node->name.starts_with("top-bar/") && node->name.find("/tool-") != std::string::npos) {
        // Keeps the first word only; without a space `find` gives `npos` and the whole string
        // stays.
        t = t.substr(0, t.find(' '));
      } else if (const std::size_t cut = t.find(" \u2014 unavailable"); cut != std::string::npos) {
        t = t.substr(0, cut);
      }
      tip = t;
    }
    if (!tip) continue;
    const float area = box->width * box->height;
    // On equal areas the node met first in the subtree order stays.
    if (best && !(area < best_area)) continue;
    best = Target{node->name, *tip, std::nullopt, id, *box};
    best_area = area;
  }
  return best;
}

}  // namespace florn::ui
