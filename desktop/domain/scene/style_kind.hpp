#pragma once
// `StyleKind`: the five slots of a node that a style can dress. The first
// three double as the names of the three kinds of style value (colour, text,
// effect); `style_value_kind` maps a slot to the kind of value it takes.

#include <cstdint>
#include <string_view>
#include <utility>

#include "domain/scene/node_kind.hpp"

namespace florn::domain {

// Control and document words: "color", "text", "effect", "strokeColor",
// "textColor".
enum class StyleKind : std::uint8_t {
  Color,        // the node's fill paints
  Text,         // the text style of every span of a text node
  Effect,       // the node's effect list
  StrokeColor,  // the paints of every stroke of the node
  TextColor,    // the colour of spans that name no colour style of their own
};

// The kind of value a slot takes: `Color` for the three colour slots, else
// the slot itself.
[[nodiscard]] constexpr StyleKind style_value_kind(StyleKind slot) {
  switch (slot) {
    case StyleKind::Color:
    case StyleKind::StrokeColor:
    case StyleKind::TextColor:
      return StyleKind::Color;
    case StyleKind::Text:
      return StyleKind::Text;
    case StyleKind::Effect:
      return StyleKind::Effect;
  }
  std::unreachable();
}

// The variant's own name ("Color", "StrokeColor", ...), as refusals print it.
[[nodiscard]] std::string_view style_kind_name(StyleKind kind);

// What a slot dresses a node in, as messages word it: "a color style",
// "a text style" or "an effect style".
[[nodiscard]] std::string_view style_slot_phrase(StyleKind slot);

// Whether a node of `kind` may wear a style in `slot`.
[[nodiscard]] bool node_may_wear(NodeKind kind, StyleKind slot);

}  // namespace florn::domain
