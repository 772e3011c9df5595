/*
 * Maps tools to wire words and single keys to tools through two constant tables. The word table is
 * indexed by the enumerator's value in both directions, so its order must follow `Tool::Value`.
 */
#include "protocol/codec/tool.hpp"

#include <array>
#include <utility>

namespace florn::protocol {
namespace {

// A list shorter than `kCount` would still compile and leave empty words at the end, which
// `from_wire("")` would then match.
constexpr std::array<std::string_view, Tool::kCount> kToolWords{
    "select", "scale", "frame", "rectangle", "ellipse", "polygon", "star",
    "line",   "pen",   "text",  "image",     "comment", "agent",
};

// Polygon, Star, Image and Agent have no key.
constexpr std::array<std::pair<char, Tool::Value>, 9> kKeys{{
    {'v', Tool::Select},
    {'k', Tool::Scale},
    {'f', Tool::Frame},
    {'r', Tool::Rectangle},
    {'o', Tool::Ellipse},
    {'l', Tool::Line},
    {'p', Tool::Pen},
    {'t', Tool::Text},
    {'c', Tool::Comment},
}};

}  // namespace

std::string_view Tool::word() const { return kToolWords[value_]; }

std::optional<Tool> Tool::from_wire(std::string_view word) {
  for (std::size_t i = 0; i < kToolWords.size(); ++i) {
    if (kToolWords[i] == word) return Tool(static_cast<Value>(i));
  }
  return std::nullopt;
}

std::optional<Tool> Tool::from_key(std::string_view key) {
  if (key.size() != 1) return std::nullopt;
  char c = key.front();
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto& [letter, tool] : kKeys) {
    if (letter == c) return Tool(tool);
  }
  return std::nullopt;
}

}  // namespace florn::protocol
