/*
 * Gives the names and phrases of style slots and decides which node kinds may wear them, with no
 * state of its own.
 */
#include "domain/scene/style_kind.hpp"

#include <utility>

namespace florn::domain {

std::string_view style_kind_name(StyleKind kind) {
  switch (kind) {
    case StyleKind::Color:
      return "Color";
    case StyleKind::Text:
      return "Text";
    case StyleKind::Effect:
      return "Effect";
    case StyleKind::StrokeColor:
      return "StrokeColor";
    case StyleKind::TextColor:
      return "TextColor";
  }
  // Each enumerator returns above. Any other value, such as an unchecked cast from a byte, would
  // be undefined behaviour here.
  std::unreachable();
}

std::string_view style_slot_phrase(StyleKind slot) {
  switch (slot) {
    case StyleKind::Color:
    case StyleKind::StrokeColor:
    case StyleKind::TextColor:
      return "a color style";
    case StyleKind::Text:
      return "a text style";
    case StyleKind::Effect:
      return "an effect style";
  }
  std::unreachable();
}

bool node_may_wear(NodeKind kind, StyleKind slot) {
  switch (slot) {
    case StyleKind::Color:
      return kind == NodeKind::Frame || kind == NodeKind::Path;
    case StyleKind::Text:
    case StyleKind::TextColor:
      return kind == NodeKind::Text;
    case StyleKind::Effect:
      return true;
    case StyleKind::StrokeColor:
      // Wider than the fill slot: images and scene instances take a stroke colour but no fill
      // style.
      return kind == NodeKind::Frame || kind == NodeKind::Path || kind == NodeKind::Image ||
             kind == NodeKind::SceneInstance;
  }
  std::unreachable();
}

}  // namespace florn::domain
