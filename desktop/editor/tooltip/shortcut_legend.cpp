/*
 * Turns a control's key and label into the `Action` it triggers, then looks that action up in the
 * shortcut table. `action_of` is the hand-kept map from keys to actions, and `same_action` decides
 * which table row matches. `attach_shortcut_legend` joins the two and overwrites the target with
 * the first matching row. A control that the map or the table doesn't know keeps its own text and
 * detail.
 */
#include "editor/tooltip/shortcut_legend.hpp"

#include <optional>
#include <string_view>

#include "renderer/interaction/shortcuts/binding.hpp"

namespace florn::renderer::window {

namespace {

using shortcuts::Action;
using shortcuts::AlignEdge;
using shortcuts::Tool;

std::optional<Action> legend_tool(Tool t) { return Action{.kind = Action::Kind::SelectTool, .tool = t}; }
std::optional<Action> legend_kind(Action::Kind k) { return Action{.kind = k}; }
std::optional<Action> legend_align(AlignEdge edge) { return Action{.kind = Action::Kind::Align, .align = edge}; }

// Gives the whole text when it has no space: "Line tool" finds the space at 4 and yields "Line",
// while "Line" comes back as it is.
std::string_view legend_first_word(std::string_view text) {
  const std::size_t space = text.find(' ');
  return space == std::string_view::npos ? text : text.substr(0, space);
}

std::optional<Action> action_of(std::string_view key, std::string_view label) {
  if (key == "top-bar/tool-select") return legend_tool(Tool::Move);
  if (key == "top-bar/tool-frame") return legend_tool(Tool::Frame);
  if (key == "top-bar/tool-text") return legend_tool(Tool::Text);
  if (key == "top-bar/tool-pen") return legend_tool(Tool::Pen);
  if (key == "top-bar/tool-comment") return legend_tool(Tool::Comment);
  // One button stands for several shapes under a single key, so the label's first word tells which
  // one is meant. Any other word counts as the rectangle.
  if (key == "top-bar/tool-rectangle") {
    const std::string_view word = legend_first_word(label);
    // Without this line both shapes would fall through to the last return and be given the
    // rectangle's shortcut.
    if (word == "Polygon" || word == "Star") return std::nullopt;
    if (word == "Line") return legend_tool(Tool::Line);
    if (word == "Ellipse") return legend_tool(Tool::Ellipse);
    return legend_tool(Tool::Rectangle);
  }
  if (key == "top-bar/zoom-fit") return legend_kind(Action::Kind::ZoomToFit);
  if (key == "top-bar/zoom-selection") return legend_kind(Action::Kind::ZoomToSelection);
  if (key == "top-bar/settings-open") return legend_kind(Action::Kind::Settings);
  if (key == "top-bar/panel-left") return legend_kind(Action::Kind::ToggleLeftPanel);
  if (key == "cluster/zoom-in") return legend_kind(Action::Kind::ZoomIn);
  if (key == "cluster/zoom-out") return legend_kind(Action::Kind::ZoomOut);
  if (key == "inspector/position/alignment/left") return legend_align(AlignEdge::Left);
  // "center" is the horizontal axis here and "middle", below, the vertical one.
  if (key == "inspector/position/alignment/center") return legend_align(AlignEdge::CentreHorizontally);
  if (key == "inspector/position/alignment/right") return legend_align(AlignEdge::Right);
  if (key == "inspector/position/alignment/top") return legend_align(AlignEdge::Top);
  if (key == "inspector/position/alignment/middle") return legend_align(AlignEdge::CentreVertically);
  if (key == "inspector/position/alignment/bottom") return legend_align(AlignEdge::Bottom);
  return std::nullopt;
}

// For the kinds not named here, equal kinds are enough; their other fields are ignored.
bool same_action(const Action& row, const Action& wanted) {
  if (row.kind != wanted.kind) return false;
  // Tools, alignments and arrangements also compare their argument.
  if (wanted.kind == Action::Kind::SelectTool) return row.tool == wanted.tool;
  if (wanted.kind == Action::Kind::Align) return row.align == wanted.align;
  if (wanted.kind == Action::Kind::Arrange) return row.arrange == wanted.arrange;
  return true;
}

}  // namespace

void attach_shortcut_legend(ui::Target& target) {
  // The label must be read before the loop replaces `target.text`, since the shape button depends
  // on it.
  const std::optional<Action> wanted = action_of(target.role, target.text);
  if (!wanted) return;
  for (const shortcuts::Binding& binding : shortcuts::bindings()) {
    if (!same_action(binding.action, *wanted)) continue;
    target.text = std::string(binding.label);
    target.detail = binding.shown_legend();
    return;
  }
}

}  // namespace florn::renderer::window
