/*
 * Turns the list of agent turns into a clipped, scrollable scene and turns keys and pointer events
 * into intents. `rebuild`, the two size setters and `scroll_by` only record state and raise
 * `needs_layout_`; `layout` is the one place that resets the surface, stacks the turns through
 * `build_turn`, and derives the content height, the viewport height and the scroll from the
 * result. Input reads the boxes and heights of the last layout, so a layout has to follow a change
 * before new events are judged by it.
 */
#include "ui/bands/thread/thread.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/text_payload.hpp"
#include "ui/band/project_menu.hpp"
#include "ui/bands/omnibar/context_row.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::thread {

namespace {

constexpr float kSide = 16.0F;       // the pieces' inset from the panel's sides
constexpr float kButtonHeight = 28.0F;
constexpr float kButtonPad = 20.0F;  // a button is its label plus this
constexpr float kButtonGap = 8.0F;

// The outcome text and whether the last output line moved into it.
struct Outcome {
  // Empty while the turn runs, or when a failed turn carries no failure text; the row then gets no
  // text node.
  std::string text;
  bool takes_last_line = false;
};

// A finished turn's last line becomes its outcome if it is an ordinary sentence, so it isn't shown
// twice. With the lines "Agent did: create_frame" and "Made the card." the row reads "Made the
// card." and one line stays above it. Activity and refusal lines stay in the list and the row
// reads "Done".
Outcome outcome_of(const ThreadTurn& turn) {
  switch (turn.outcome) {
    case TurnOutcome::Running: return {};
    case TurnOutcome::Stopped: return {"Stopped", false};
    case TurnOutcome::Failed: return {turn.failure, false};
    case TurnOutcome::Done: {
      if (turn.lines.empty()) return {"Done", false};
      const std::string& last = turn.lines.back();
      if (last.empty() || last.starts_with("Agent did:") || last.starts_with("Refused:")) return {"Done", false};
      return {last, true};
    }
  }
  // Reaching this is undefined behaviour, so a new enumerator needs its own case above.
  std::unreachable();
}

std::string_view status_text(ApprovalState state, bool running) {
  switch (state) {
    // A request still waiting when its turn ended has no buttons left, so it is shown as denied.
    case ApprovalState::Waiting: return running ? "" : "Denied";
    case ApprovalState::Allowed: return "Allowed";
    case ApprovalState::Denied: return "Denied";
    case ApprovalState::AlwaysAllowed: return "Allowed for this session";
    case ApprovalState::TimedOut: return "Denied \u2014 no answer after 120 s";
  }
  std::unreachable();
}

// Measures `text` on one line, without wrapping. A width that is negative or not finite counts as
// 0, which leaves a button at its padding.
float text_width(domain::layout::Measure& measure, const std::string& text, float size) {
  const domain::Text payload = domain::Text::styled(chrome_span(text, "Inter", size, domain::Rgba{0, 0, 0, 1}));
  const float width = measure.text(payload, false, 0.0F).width;
  return std::isfinite(width) && width > 0.0F ? width : 0.0F;
}

// The height of `text` wrapped at `width`, at least `least`.
float text_height(domain::layout::Measure& measure, const std::string& text, float size, float width, float least) {
  if (text.empty()) return least;
  const domain::Text payload = domain::Text::styled(chrome_span(text, "Inter", size, domain::Rgba{0, 0, 0, 1}));
  const float height = measure.text(payload, true, width).height;
  // The finite check has to come first: `std::max(NaN, least)` would return the NaN and spoil the
  // positions of all pieces below.
  return std::isfinite(height) ? std::max(height, least) : least;
}

// A wrapping text piece at (x, y) of the given box.
NodeId text_piece(WindowSurface& surface, const NodeId& parent, const std::string& role, const std::string& text,
                  float x, float y, float width, float height, float size, bool muted) {
  const NodeId id = Builder::label_top_aligned(surface, parent, role, text, x, y, width, height, size, muted);
  // The box was sized for all wrapped lines, so none of them may be cut to an ellipsis or dropped.
  edit_text_block(surface.scene, id, [](domain::TextBlock& block) { block.truncate = domain::TextTruncate::None; });
  return id;
}

}  // namespace

std::string context_text(std::span<const std::string> names) {
  // Returning early keeps a bare "Context: " from being shown.
  if (names.empty()) return {};
  return "Context: " + omnibar::context_names({names.begin(), names.end()});
}

// ----------------------------------------------------------------- rebuild

bool Thread::rebuild(std::span<const ThreadTurn> turns, bool open, bool dark) {
  const bool same_turns = std::ranges::equal(turns, turns_);
  // `dark_` is empty until the first call, so that call is never taken for unchanged. Answering
  // the pending flag, not false, also reports a layout asked for by a scroll or a new size.
  if (open == open_ && same_turns && dark_ == dark) return needs_layout_;
  // A change of theme alone doesn't pin, so the reader keeps their place.
  if ((open && !open_) || !same_turns) pin_to_end_ = true;
  // The span belongs to the caller, so the turns are copied for later layouts and for the next
  // comparison.
  if (!same_turns) turns_.assign(turns.begin(), turns.end());
  open_ = open;
  dark_ = dark;
  needs_layout_ = true;
  return true;
}

void Thread::set_width(float width) {
  // Done before the comparison: a stored NaN would never equal itself and would ask for a layout
  // on each call.
  if (!std::isfinite(width) || width < 0.0F) width = 0.0F;
  if (width == width_) return;
  width_ = width;
  needs_layout_ = true;
}

void Thread::set_window_height(float height) {
  if (!std::isfinite(height) || height < 0.0F) height = 0.0F;
  if (height == window_height_) return;
  window_height_ = height;
  needs_layout_ = true;
}

// ------------------------------------------------------------------ layout

float Thread::build_turn(domain::layout::Measure& measure, const NodeId& content, std::size_t index, float y) {
  // Builds one turn with its top at `y` of the content and returns its bottom in the same
  // coordinates. Inside, `at` and `bottom` count from the turn's own top.
  const ThreadTurn& turn = turns_[index];
  const bool running = turn.outcome == TurnOutcome::Running;
  const std::string role = fmt::format("thread/turn/{}", index);
  const float inner = std::max(width_ - 2.0F * kSide, 0.0F);
  // The height is unknown until the pieces are measured, so the block starts at 0 and gets its
  // size at the end.
  const NodeId block = Builder::rect(surface, content, role, std::nullopt, 0.0F, y, width_, 0.0F);
  const Outcome outcome = outcome_of(turn);

  float at = 0.0F;  // the next piece's top inside the turn
  float bottom = 0.0F;
  const auto piece = [&](const std::string& name, const std::string& text, float size, float least, bool muted) {
    const float height = text_height(measure, text, size, inner, least);
    text_piece(surface, block, role + "/" + name, text, kSide, at, inner, height, size, muted);
    bottom = at + height;
    at = bottom + kGap;
  };

  piece("prompt", turn.title, 13.0F, 17.33F, false);
  if (!turn.context.empty()) piece("context", context_text(turn.context), 11.0F, 16.0F, true);
  // The last line is taken only when there is one, so the subtraction can't wrap below zero.
  const std::size_t shown_lines = turn.lines.size() - (outcome.takes_last_line ? 1 : 0);
  for (std::size_t k = 0; k < shown_lines; ++k) piece(fmt::format("line/{}", k), turn.lines[k], 12.0F, 16.0F, false);

  if (!turn.approvals.empty()) {
    // With the 4-point gap already in `at`, the first approval starts 12 below the last piece.
    float block_y = at + 8.0F;
    const float block_width = inner;
    // 56 is the 16-point inset on both sides plus 12 inside the box on both sides: a width of 432
    // leaves 376.
    const float label_width = std::max(width_ - 56.0F, 0.0F);
    for (std::size_t j = 0; j < turn.approvals.size(); ++j) {
      const ThreadApproval& approval = turn.approvals[j];
      const bool waiting = running && approval.state == ApprovalState::Waiting;
      const float height = waiting ? kWaitingBlock : kAnsweredBlock;
      const std::string name = fmt::format("{}/approval/{}", role, j);
      const NodeId box =
          Builder::rect(surface, block, name, surface.palette.rgb(Token::Muted), kSide, block_y, block_width, height);
      Builder::label_text(surface, box, name + "/tool", approval.tool, 12.0F, 12.0F, label_width, 18.0F, 13.0F, false);
      Builder::label_text(surface, box, name + "/reason", approval.reason, 12.0F, 38.0F, label_width, 16.0F, 11.0F,
                          true);
      if (waiting) {
        struct Choice {
          std::string_view role;
          std::string_view label;
          std::uint8_t answer;
          bool primary;
        };
        // The array order is the order from left to right; `answer` is the number sent with the
        // intent.
        constexpr Choice kChoices[] = {
            {"allow", "Allow", 0, true}, {"deny", "Deny", 1, false}, {"always", "Always allow", 2, false}};
        float x = 12.0F;
        for (const Choice& choice : kChoices) {
          const std::string label(choice.label);
          const float width = text_width(measure, label, 13.0F) + kButtonPad;
          const NodeId button = surface.button(
              box, name + "/" + std::string(choice.role), label, width, kButtonHeight, true, choice.primary,
              SurfaceAction{SurfaceAction::UseIntent{Intent::AnswerApproval{approval.id, choice.answer}}});
          // The buttons start at 62 and are 28 high, so they end at 90 and leave 12 below them in
          // the 102-point box.
          move_node(surface.scene, button, x, 62.0F);
          x += width + kButtonGap;
        }
      } else {
        Builder::label_text(surface, box, name + "/status", std::string(status_text(approval.state, running)), 12.0F,
                            62.0F, label_width, 16.0F, 11.0F, true);
      }
      // `bottom` leaves out the gap after the box, so the last approval adds no 16-point gap
      // before the outcome row.
      bottom = block_y + height;
      block_y = bottom + kBlockGap;
    }
    // 4 here and the usual gap of 4 put the outcome row 8 below the last approval.
    bottom += 4.0F;
    at = bottom + kGap;
  }

  // The outcome row; while the turn runs it holds Stop at its right end.
  const float result_height = text_height(measure, outcome.text, 12.0F, inner, running ? kButtonHeight : 16.0F);
  const NodeId row =
      Builder::rect(surface, block, role + "/result", std::nullopt, kSide, at, inner, result_height);
  surface.roles.insert(row, RoleEntry::named("Result row", RoleKind::Plain));
  if (!outcome.text.empty()) {
    text_piece(surface, row, role + "/result/text", outcome.text, 0.0F, 0.0F, inner, result_height, 12.0F, false);
  }
  if (running) {
    const float width = text_width(measure, "Stop", 13.0F) + kButtonPad;
    const NodeId stop = surface.button(row, role + "/result/stop", "Stop", width, kButtonHeight, true, false,
                                       SurfaceAction{SurfaceAction::UseIntent{Intent::StopTurn{turn.id}}});
    // Right-aligned in the row: a 46-point button in 400 starts at 354. On a very narrow panel it
    // stays at the left edge.
    move_node(surface.scene, stop, std::max(inner - width, 0.0F), 0.0F);
  }
  bottom = at + result_height;
  (void)domain::set_size(surface.scene, block, base::Vec2{width_, bottom});
  return y + bottom;
}

void Thread::layout(domain::layout::Measure& measure) {
  if (!needs_layout_) return;
  needs_layout_ = false;
  // Comes before any piece is built, since the pieces read their colours from the palette chosen
  // here.
  surface.reset(dark_.value_or(false));
  if (!open_) {
    // Zero heights also make `max_scroll` 0. A pending pin isn't used up here; it waits for the
    // next open layout.
    viewport_height_ = 0.0F;
    content_height_ = 0.0F;
    surface.capture_visuals();
    (void)surface.layout(measure);
    return;
  }
  const NodeId panel = Builder::rect(surface, surface.scene.root(), "thread", surface.palette.rgb(Token::Card), 0.0F,
                                     0.0F, width_, 0.0F);
  surface.roles.insert(panel, RoleEntry::named("Thread", RoleKind::Clip));
  (void)domain::set_clips_content(surface.scene, panel, true);
  // The turns hang on this inner node, so scrolling moves one node behind the fixed, clipping
  // panel.
  const NodeId content = Builder::rect(surface, panel, "thread/content", std::nullopt, 0.0F, 0.0F, width_, 0.0F);

  float y = kTop;
  float last_bottom = 0.0F;
  for (std::size_t i = 0; i < turns_.size(); ++i) {
    last_bottom = build_turn(measure, content, i, y);
    if (i + 1 == turns_.size()) break;
    // The rule between turns: 12 below the gap after the turn, the next
    // turn 21 below that gap.
    const float gap_end = last_bottom + kGap;
    const NodeId rule =
        Builder::rect(surface, content, fmt::format("thread/turn/{}/separator", i),
                      surface.palette.blend(Token::Border, Token::Card), kSide,
                      gap_end + 12.0F, std::max(width_ - 2.0F * kSide, 0.0F), 1.0F);
    surface.roles.insert(rule, RoleEntry::named("Turn separator", RoleKind::Divider));
    // Measured from the turn's bottom, the rule is at 4 + 12 = 16 and the next turn at 4 + 21 =
    // 25, which leaves 8 below the 1-point rule.
    y = gap_end + 21.0F;
  }
  // Without turns the panel collapses to nothing instead of showing its margins.
  content_height_ = turns_.empty() ? 0.0F : last_bottom + kSide;
  viewport_height_ = std::min(kMostHeight * window_height_, content_height_);
  // Both heights must be set by now, as `max_scroll` reads them: content of 300 in a 400-point
  // window gives a viewport of 240 and a furthest scroll of 60. The clamp catches content that
  // shrank or a window that grew.
  scroll_ = pin_to_end_ ? max_scroll() : std::clamp(scroll_, 0.0F, max_scroll());
  // The pin works once, so later layouts respect where the user scrolled.
  pin_to_end_ = false;

  (void)domain::set_size(surface.scene, panel, base::Vec2{width_, viewport_height_});
  (void)domain::set_size(surface.scene, content, base::Vec2{width_, content_height_});
  move_node(surface.scene, content, 0.0F, -scroll_);
  surface.capture_visuals();
  (void)surface.layout(measure);
}

// ------------------------------------------------------------------- input

float Thread::max_scroll() const { return std::max(content_height_ - viewport_height_, 0.0F); }

void Thread::scroll_by(float delta) {
  const float next = std::clamp(scroll_ + delta, 0.0F, max_scroll());
  // A scroll already at its limit changes nothing and asks for no layout.
  if (next == scroll_) return;
  scroll_ = next;
  scroll_changed_ = true;
  needs_layout_ = true;
}

std::vector<Intent> Thread::key(const KeyEvent& event) {
  if (!open_) return {};
  if (event.key == KeyName::Escape) return {Intent::DismissThread{}};
  // The arrows are taken before the surface sees them, so they scroll and never move the focus.
  if (event.key == KeyName::ArrowUp || event.key == KeyName::ArrowDown) {
    scroll_by(event.key == KeyName::ArrowUp ? -kScrollStep : kScrollStep);
    return {};
  }
  return top_bar::intent_of(surface.key(event));
}

std::vector<Intent> Thread::pointer(const PointerEvent& event) {
  if (!open_) return {};
  // Without a laid-out panel there is no box, and all points count as outside.
  const std::optional<Rect> panel = surface.bounds_of(role_id("thread"));
  // Left and top edges inside, right and bottom outside.
  const bool inside = panel && event.x >= panel->x && event.y >= panel->y && event.x < panel->x + panel->width &&
                      event.y < panel->y + panel->height;
  // Only the press dismisses. A release outside still goes to the surface, which can then end a
  // press that began on a button.
  if (event.kind == PointerEvent::Kind::Press && !inside) return {Intent::DismissThread{}};
  if (event.kind == PointerEvent::Kind::Scroll) {
    // The wheel outside the panel is swallowed without scrolling or dismissing.
    if (inside) scroll_by(event.delta);
    return {};
  }
  return top_bar::intent_of(surface.pointer(event));
}

}  // namespace florn::ui::thread
