#pragma once
// FaceKind: whether a face is a proportional sans, a serif or a monospaced
// design. Fallback uses it to keep text that its face cannot draw in a face
// of the same kind. The kind comes from the face's OS/2 table (PANOSE, then
// the family class) and, where that says nothing, from its family names.
// Start with `classify_face`.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace florn::text {

enum class FaceKind : std::uint8_t { Unclassified, Sans, Serif, Monospace };

// The style bytes of a face's OS/2 table.
struct FaceStyle {
  std::uint8_t family_class = 0;  // the class byte of sFamilyClass
  std::array<std::uint8_t, 10> panose{};
};

// The style of face `index` of an OpenType or TrueType file (a collection
// included), reading only the few bytes it needs. None when the file is not
// such a font, has no such face, or its OS/2 table is missing or short.
[[nodiscard]] std::optional<FaceStyle> read_face_style(const std::string& path, std::uint32_t index);
// The same for a font file held in memory.
[[nodiscard]] std::optional<FaceStyle> read_face_style(std::span<const std::uint8_t> bytes,
                                                       std::uint32_t index);

// A face flagged monospaced is Monospace whatever else it says; then PANOSE
// (Latin text faces only), the family class, and last the words "Mono",
// "Sans" and "Serif" in the family names. Unclassified when none decides.
[[nodiscard]] FaceKind classify_face(const std::optional<FaceStyle>& style,
                                     std::span<const std::string> families, bool monospaced);

}  // namespace florn::text
