/*
 * Builds labels, buttons, swatches, menus and drop indicators as scene nodes through a `Builder`.
 * The widgets insert their nodes under a given parent and return the id, so that the caller can
 * address them later. A menu also splits each item's label into text and shortcut, lets
 * `platform_legend` spell out the shortcut, and returns the rows that can be chosen together with
 * their intents. Child roles are formed by extending the parent's role, as in "/item/0/label".
 */
#include "ui/widgets/menu.hpp"

#include <algorithm>
#include <array>

#include "base/text/unicode.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "ui/widgets/key_legend.hpp"

namespace florn::ui {

using domain::Frame;
using domain::NodeData;
using domain::Text;

// `mono` changes the size along with the typeface: 11.5 rather than 12.
NodeId Label::build(Builder& builder, const NodeId& parent, std::string_view role, const Label& label) {
  const domain::TextSpan span = label.mono ? chrome_span(label.text, "JetBrains Mono", 11.5F,
                                                         builder.palette.rgba(Token::Foreground))
                                           : chrome_span(label.text, "Inter", 12.0F,
                                                         builder.palette.rgba(Token::Foreground));
  return builder.insert(parent, role, NodeData{Text::styled(span)});
}

NodeId Button::build(Builder& builder, const NodeId& parent, std::string_view role, const std::string& label,
                     float width) {
  const NodeId id = builder.insert(parent, role, NodeData{builder.field_box(width)});
  Label::build(builder, id, std::string(role) + "/label", Label{label, false});
  // The role goes on the box, not on the label inside it.
  builder.register_role(id, std::string(role), RoleKind::Button);
  return id;
}

NodeId Swatch::build(Builder& builder, const NodeId& parent, std::string_view role, domain::Rgba colour) {
  Frame swatch = Frame::with_size(28.0F, 28.0F);
  swatch.fill = {solid_paint(colour)};
  const NodeId id = builder.insert(parent, role, NodeData{swatch});
  builder.register_role(id, std::string(role), RoleKind::Swatch);
  return id;
}

// Cuts at the last space and keeps the tail as a legend only if it looks like a shortcut: "Cut ⌘X"
// gives "Cut" and "⌘X", while "Align left" stays whole with no legend.
LegendSplit Menu::split_legend(std::string_view label) {
  const std::size_t space = label.rfind(' ');
  if (space == std::string_view::npos) return {std::string(label), std::nullopt};
  const std::string_view tail = label.substr(space + 1);
  // The same four marks that `platform_legend` translates; a mark added to one list has to be
  // added to the other.
  static constexpr std::array<char32_t, 4> kModifiers = {U'\u2318', U'\u21e7', U'\u2325', U'\u2303'};
  const auto is_modifier = [](char32_t c) { return std::find(kModifiers.begin(), kModifiers.end(), c) != kModifiers.end(); };
  // Modifiers then one key of any kind ("⌘X", "⇧⌘S"), or marks, brackets
  // and digits with at least one mark or bracket ("⇧1", "]").
  std::size_t leading = 0;
  // Counts bytes, not characters: in "⌘X" the mark takes 3 of the 4 bytes.
  while (leading < tail.size() && is_modifier(base::decode_at(tail, leading).value)) {
    leading += base::decode_at(tail, leading).length;
  }
  // Something must follow the marks. A lone "⌘" is no chord, but still counts as a legend through
  // `plain` and `marked`.
  bool chord = leading > 0 && leading < tail.size();
  bool marked = false;
  bool plain = true;
  for (std::size_t at = 0; at < tail.size();) {
    const base::DecodedChar c = base::decode_at(tail, at);
    const bool modifier = is_modifier(c.value);
    // A mark after the leading run, as in "⌘X⇧", rules out a chord.
    if (modifier && at >= leading) chord = false;
    at += c.length;
    const bool bracket = c.value == U'[' || c.value == U']';
    const bool digit = c.value >= U'0' && c.value <= U'9';
    if (!modifier && !bracket && !digit) plain = false;
    marked = marked || modifier || bracket;
  }
  // Digits alone are not enough: the "12" of "Frame 12" is plain but unmarked, so it stays in the
  // label.
  if (!chord && !(plain && marked)) return {std::string(label), std::nullopt};
  std::string_view text = label.substr(0, space);
  // Steps back a whole character at a time to drop the padding before the legend, so "Align bottom
  // ⌥S" leaves "Align bottom".
  while (!text.empty()) {
    const std::size_t before = base::previous_char_start(text, text.size());
    if (!base::is_white_space(base::decode_at(text, before).value)) break;
    text = text.substr(0, before);
  }
  return {std::string(text), std::string(tail)};
}

// Clears the fill of `parent` as well as that of the new menu frame, so a caller that wants a
// background must set it afterwards.
MenuControls Menu::build(Builder& builder, const NodeId& parent, std::string_view role,
                         const std::vector<MenuItem>& items, float width) {
  // Menus up to 168 wide get taller rows, 32 instead of 28, with a gap of 2 between them.
  const bool narrow = width <= 168.0F;
  const NodeId menu = builder.frame(parent, role, domain::LayoutDirection::Vertical, width, 0.0F, 0.0F);
  domain::AutoLayout layout;
  layout.direction = domain::LayoutDirection::Vertical;
  layout.padding = domain::Padding{4.0F, 4.0F, 4.0F, 4.0F};
  layout.gap = narrow ? 2.0F : 0.0F;
  (void)domain::set_auto_layout(builder.scene, menu, layout);
  builder.register_role(menu, std::string(role), RoleKind::Decoration);
  (void)domain::set_fill(builder.scene, parent, {});
  (void)domain::set_fill(builder.scene, menu, {});

  MenuControls controls;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    const std::string row_role = std::string(role) + "/item/" + std::to_string(i);
    // The 8 taken off is the menu's padding of 4 on both sides: a menu 200 wide has rows 192 wide.
    const NodeId row = builder.frame(menu, row_role, domain::LayoutDirection::Horizontal, width - 8.0F,
                                     narrow ? 32.0F : 28.0F, 0.0F);
    domain::AutoLayout row_layout;
    row_layout.padding = domain::Padding{6.0F, 8.0F, 6.0F, 8.0F};
    (void)domain::set_auto_layout(builder.scene, row, row_layout);

    // The split looks for the marks themselves, so it has to run before they are turned into
    // words.
    const LegendSplit split = split_legend(item.label);
    builder.insert(row, row_role + "/label",
                   NodeData{Text::styled(chrome_span(split.text, "Inter", 12.0F, builder.palette.rgba(Token::Foreground)))});
    if (split.legend) {
      Text legend = Text::styled(
          chrome_span(platform_legend(*split.legend), "Inter", 12.0F, builder.palette.rgba(Token::Foreground)));
      legend.align = domain::TextAlign::Right;
      legend.resize = domain::TextResize::Fixed;
      // 24 is the menu's padding of 4 and the row's of 8, each on both sides.
      legend.size = base::Vec2{width - 24.0F, 16.0F};
      domain::Node node = chrome_node(row_role + "/key", NodeData{legend});
      // Filling the rest of the row lets the right-aligned text end at its far edge; equal minimum
      // and maximum pin the height at 16.
      node.sizing.width.mode = domain::SizingMode::Fill;
      node.sizing.height.min = 16.0F;
      node.sizing.height.max = 16.0F;
      // Reads `node.id`, so it must stay ahead of the insert, which moves `node` away.
      builder.register_role(node.id, row_role + "/key", RoleKind::Text);
      builder.insert_node(row, std::move(node), row_role + "/key");
    }
    builder.register_role(row, item.label, RoleKind::MenuRow);
    // An unavailable item keeps its row but gets no entry in `controls`. Positions in the result
    // therefore need not match positions in `items`; callers have to go by row id.
    if (item.intent.is<Intent::Unavailable>()) {
      builder.disabled(row);
      continue;
    }
    // `items` is const, so the intent is cloned rather than moved out.
    controls.emplace_back(row, item.intent.clone());
  }
  return controls;
}

NodeId DropIndicator::build(Builder& builder, const NodeId& parent, std::string_view role,
                            const DropIndicator& indicator) {
  const float inset = indicator.into ? 2.0F : 8.0F;
  const float height = indicator.into ? 24.0F : 2.0F;
  const float offset = indicator.into ? 2.0F : 0.0F;
  // Each depth level indents by 14. At depth 2 a line starts at 28 + 6 + 8 = 42 and is 274 - 42 -
  // 8 = 224 wide. At depth 19 the width would be -14, so it is held at 0.
  const float x = static_cast<float>(indicator.depth) * 14.0F + 6.0F + inset;
  Frame bar = Frame::with_size(std::max(274.0F - x - inset, 0.0F), height);
  bar.fill.clear();
  if (indicator.into) {
    domain::Stroke stroke = domain::Stroke::solid(builder.palette.rgba(Token::Foreground), 2.0F);
    // An inside stroke keeps the outline within the frame's own 24 units.
    stroke.alignment = domain::StrokeAlignment::Inside;
    bar.strokes = {stroke};
  } else {
    bar.fill = {builder.palette.solid(Token::Foreground)};
  }
  const NodeId id = builder.insert(parent, role, NodeData{bar});
  move_node(builder.scene, id, x, indicator.y + offset);
  return id;
}

NodeId StackDropIndicator::build(Builder& builder, const NodeId& parent, float x, float y) {
  constexpr std::string_view role = "inspector/stack-drop-indicator";
  Frame bar = Frame::with_size(248.0F, 2.0F);
  bar.fill = {builder.palette.solid(Token::Foreground)};
  // The bar is made absolute before it is moved, so that the parent's auto layout does not place
  // it and x and y hold.
  const NodeId id = builder.insert(parent, role, NodeData{bar});
  (void)domain::set_layout_position(builder.scene, id, domain::LayoutPosition::Absolute);
  move_node(builder.scene, id, x, y);
  return id;
}

}  // namespace florn::ui
