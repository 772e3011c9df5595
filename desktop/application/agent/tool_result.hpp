#pragma once
// ToolResult: what one tool call of the design agent answers — its parts
// (texts and images) and whether the call failed.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace florn::application::agent {

struct ToolPart {
  struct Text {
    std::string text;
    bool operator==(const Text&) const = default;
  };
  struct Image {
    std::string source;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<std::uint64_t> downscale_to_pixels;
    bool operator==(const Image&) const = default;
  };
  std::variant<Text, Image> kind;
  bool operator==(const ToolPart&) const = default;
};

struct ToolResult {
  std::vector<ToolPart> parts;
  bool is_error = false;

  // A successful result of exactly one Text part holding `text` unchanged
  // (the empty text included); nothing is checked or shortened.
  [[nodiscard]] static ToolResult from_text(std::string text);

  bool operator==(const ToolResult&) const = default;
};

}  // namespace florn::application::agent
