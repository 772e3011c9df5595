/*
 * Runs a tool button and the list that drops from it: raw pointer and key events go in, and at
 * most one intent comes out. Three flags carry the state between calls: `open` for the list,
 * `armed` for a press that began on the button, and `dirty` for a window that no longer matches
 * `open`. Input only changes flags and `rebuild` makes or empties the rows, so the host has to
 * rebuild and lay out after input before rows can be hit. The rows come from two static tables,
 * one for each kind.
 */
#include "ui/band/shape_flyout.hpp"

#include <array>
#include <cctype>
#include <span>

#include "base/text/format.hpp"
#include "ui/band/project_menu.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::top_bar {

namespace flyout_detail {

struct Row {
  std::string_view label;
  std::string_view icon;
  std::string_view legend;  // also the row's letter, lower-cased
  Intent intent;
};

// A row's index is also its shape number: `rebuild` marks the row whose index equals `current`,
// and the row answers `ChooseShape` with that number. Reordering the rows alone would break the
// match.
const std::array<Row, 5>& shape_rows() {
  static const std::array<Row, 5> rows = {{{"Rectangle", "square", "R", Intent::ChooseShape{0}},
                                           {"Ellipse", "circle", "O", Intent::ChooseShape{1}},
                                           {"Polygon", "triangle", "", Intent::ChooseShape{2}},
                                           {"Star", "star", "", Intent::ChooseShape{3}},
                                           {"Line", "minus", "L", Intent::ChooseShape{4}}}};
  return rows;
}

const std::array<Row, 2>& move_rows() {
  static const std::array<Row, 2> rows = {{{"Move", "mouse-pointer-2", "V", Intent::ChooseMoveTool{}},
                                           {"Scale", "scaling", "K", Intent::ChooseScaleTool{}}}};
  return rows;
}

// The span points into a function-local static array, so it stays valid after the call.
std::span<const Row> rows_of(FlyoutKind kind) {
  if (kind == FlyoutKind::Shape) return shape_rows();
  return move_rows();
}

std::string_view root_role(FlyoutKind kind) { return kind == FlyoutKind::Shape ? "shape-flyout" : "move-flyout"; }

}  // namespace flyout_detail

ShapeFlyout::ShapeFlyout(FlyoutKind flyout_kind, float anchor_x, float anchor_y)
    : anchor{anchor_x, anchor_y}, kind(flyout_kind) {}

ShapeFlyout::ShapeFlyout(float anchor_x, float anchor_y) : ShapeFlyout(FlyoutKind::Shape, anchor_x, anchor_y) {}

ShapeFlyout ShapeFlyout::for_move(float anchor_x, float anchor_y) {
  return ShapeFlyout(FlyoutKind::Move, anchor_x, anchor_y);
}

// Leaves the old rows in the surface and marks it dirty, so the next `rebuild` empties it.
// Disarming keeps the release that follows a closing press from counting as a click on the button.
void ShapeFlyout::close() {
  open = false;
  armed = false;
  dirty = true;
  surface.focused.reset();
}

bool ShapeFlyout::in_trigger(float x, float y) const {
  const float tx = x - anchor.x;
  const float ty = y - anchor.y;
  // Left and top edges count, right and bottom don't: with a width of 36, an offset of 35.9 is
  // inside and 36.0 is not.
  return tx >= 0.0F && tx < kTriggerWidth && ty >= 0.0F && ty < kTriggerHeight;
}

std::optional<Rect> ShapeFlyout::list_bounds() const {
  return surface.bounds_of(role_id(flyout_detail::root_role(kind)));
}

Intent ShapeFlyout::pick() const {
  if (kind == FlyoutKind::Shape) return Intent::ChooseShape{current};
  // The move flyout ignores `current`: a plain click gives the move tool, even after Scale was
  // chosen.
  return Intent::ChooseMoveTool{};
}

// ---------------------------------------------------------------------------
// Rebuild

bool ShapeFlyout::rebuild(std::uint8_t choice, bool dark_theme, const Resources& resources) {
  if (current == choice && !dirty && dark == dark_theme) return false;
  // Has to run before `dark` is overwritten below, as the old value is what shows that the theme
  // changed.
  if (dark != dark_theme) icons.clear();
  current = choice;
  dark = dark_theme;
  dirty = false;
  surface.reset(dark_theme);
  // A closed flyout ends with an empty surface. `dirty` is already cleared, so the next call with
  // the same choice and theme answers false.
  if (!open) {
    surface.capture_visuals();
    return true;
  }
  const std::string root_role(flyout_detail::root_role(kind));
  const std::span<const flyout_detail::Row> rows = flyout_detail::rows_of(kind);
  // Rows are 34 apart with 6 over: 5 × 34 + 6 = 176 and 2 × 34 + 6 = 74. A new row in a table
  // needs a new height here.
  const float height = kind == FlyoutKind::Shape ? 176.0F : 74.0F;
  // No fill: the host draws the flyout's panel (shadow, border and
  // background) once, under the rows.
  const NodeId root = Builder::rect(surface, surface.scene.root(), root_role, std::nullopt, 0.0F, 0.0F, 168.0F, height);
  surface.roles.insert(root, RoleEntry::named(root_role, RoleKind::Decoration));
  Builder builder = surface.builder();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const flyout_detail::Row& row = rows[i];
    const bool selected = kind == FlyoutKind::Shape ? i == current : i == 0;
    const std::string role = fmt::format("{}/row/{}", root_role, i);
    const std::optional<Rgb> fill = selected ? std::optional(surface.palette.rgb(Token::Muted)) : std::nullopt;
    const NodeId id = Builder::rect(surface, root, role, fill, 4.0F, 34.0F * static_cast<float>(i) + 4.0F, 160.0F,
                                    32.0F);
    RoleEntry entry = RoleEntry::named(std::string(row.label), RoleKind::MenuRow);
    entry.selected = tri(selected);
    surface.roles.insert(id, std::move(entry));
    Builder::label_text(surface, id, role + "/label", std::string(row.label), 36.0F, 8.0F, 100.0F, 16.0F, 12.0F,
                        false);
    if (!row.legend.empty()) {
      Builder::label_text(surface, id, role + "/key", std::string(row.legend), 132.0F, 8.0F, 20.0F, 16.0F, 12.0F,
                          false);
    }
    // An icon the resources don't have leaves the row without a glyph; its label and control are
    // still made.
    if (std::optional<domain::Path> glyph = icons.get(std::string(row.icon), resources)) {
      const bool strong = kind == FlyoutKind::Shape || selected;
      glyph->strokes = {domain::Stroke::solid(
          surface.palette.rgba(strong ? Token::Foreground : Token::MutedForeground), 1.1666666F)};
      const std::string glyph_role = role + "/glyph";
      domain::Node node = chrome_node(glyph_role, domain::NodeData{std::move(*glyph)});
      node.transform.translation = base::Vec3{10.0F, 9.0F, 0.0F};
      node.transform.scale = base::Vec3{0.875F, 0.875F, 1.0F};
      surface.record_role_name(glyph_role);
      builder.register_role(node.id, glyph_role, RoleKind::Icon);
      builder.insert_node(id, std::move(node), glyph_role);
    }
    surface.controls.emplace_back(id, SurfaceAction{SurfaceAction::UseIntent{row.intent.clone()}});
  }
  surface.capture_visuals();
  return true;
}

// ---------------------------------------------------------------------------
// Input

std::vector<Intent> ShapeFlyout::pointer(const PointerEvent& event) {
  const float wx = event.x - anchor.x;
  // The list hangs at a fixed top, not below `anchor.y`, while its left edge follows the button.
  // With the anchor at (580, 10), the point (664, 106) becomes (84, 54), inside row 1, which spans
  // 38 to 70.
  const float wy = event.y - kListTop;
  PointerEvent in_window = event;
  in_window.x = wx;
  in_window.y = wy;
  switch (event.kind) {
    case PointerEvent::Kind::Move:
      if (open) (void)surface.pointer(in_window);
      return {};
    case PointerEvent::Kind::Press: {
      // The open list is tested before the button, so a press on the button while the list shows
      // closes it instead of opening it again.
      if (open) {
        const auto list = list_bounds();
        if (list && list->contains(wx, wy)) {
          (void)surface.pointer(in_window);
          return {};
        }
        close();
        return {Intent::CloseMenu{}};
      }
      if (!in_trigger(event.x, event.y)) {
        armed = false;
        return {};
      }
      armed = true;
      // `armed` stays set while the list opens, so the same press can be dragged onto a row.
      if (event.x >= anchor.x + kChevronX || event.modifiers.option) {
        open = true;
        dirty = true;
      }
      return {};
    }
    case PointerEvent::Kind::Release: {
      if (open && armed) {
        if (in_trigger(event.x, event.y)) {
          // The opening click is over. Disarming sends the next release down the plain click path
          // below, not the drag path.
          armed = false;
          return {};
        }
        // A press dragged off the button picks the row it is released on.
        for (const auto& [id, action] : surface.controls) {
          // Bounds are tested directly, because the press went to the button and the surface never
          // saw one on this row. This needs the list rebuilt and laid out since that press.
          const auto box = surface.bounds_of(id);
          if (!box || !box->contains(wx, wy)) continue;
          std::vector<Intent> out = intent_of(action);
          close();
          return out;
        }
        close();
        return {};
      }
      if (open) {
        // The list closes whether or not the release chose a row, so releasing on its padding
        // closes it with no intent.
        std::vector<Intent> out = intent_of(surface.pointer(in_window));
        close();
        return out;
      }
      // The exchange comes first, so the press is used up even when the release lands off the
      // button.
      if (!std::exchange(armed, false) || !in_trigger(event.x, event.y)) return {};
      return {pick()};
    }
    case PointerEvent::Kind::Scroll: return {};
    case PointerEvent::Kind::Cancel:
      close();
      return {};
  }
  std::unreachable();
}

std::vector<Intent> ShapeFlyout::key(const KeyEvent& event) {
  if (!open) return {};
  if (event.key == KeyName::Escape) {
    close();
    return {Intent::CloseMenu{}};
  }
  const Modifiers& mods = event.modifiers;
  // Shift is allowed, so "L" works like "l", but command, control and option leave the letter to
  // other uses. The size counts bytes, so a character of several bytes is not matched.
  if (event.key == KeyName::Typed && !mods.command && !mods.control && !mods.option && event.text.size() == 1) {
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(event.text.front())));
    for (const flyout_detail::Row& row : flyout_detail::rows_of(kind)) {
      if (row.legend.empty() || std::tolower(static_cast<unsigned char>(row.legend.front())) != letter) continue;
      Intent intent = row.intent.clone();
      close();
      return {std::move(intent)};
    }
  }
  std::vector<Intent> out = intent_of(surface.key(arrows_as_tab(event)));
  // Moving the focus gives no intent and keeps the list open; only a choice closes it.
  if (!out.empty()) close();
  return out;
}

}  // namespace florn::ui::top_bar
