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
  std::unreachable();
}

}  // namespace florn::domain
