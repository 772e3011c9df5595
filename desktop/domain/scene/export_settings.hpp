#pragma once
// `ExportSetting`: one export a node asks for — a format, a scale and a
// suffix for the file name — and the checks on a node's list of them.
// A failing list is refused with `SceneError::InvalidExports`, whose text
// states the limits below.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace florn::domain {

enum class ExportFormat { Png, Jpeg, Webp, Pdf };

struct ExportSetting {
  ExportFormat format = ExportFormat::Png;
  // Applied to the node's visual bounds to give the image's pixel size; a
  // PDF is one vector page in points whatever the scale.
  float scale = 1.0F;
  // Spliced into the file name just before the format's extension; empty
  // leaves the name alone.
  std::string suffix;

  friend bool operator==(const ExportSetting&, const ExportSetting&) = default;
};

namespace exports {

// The most export settings a node may hold.
inline constexpr std::size_t max_settings = 8;
// The largest scale; a scale must also be above zero.
inline constexpr float max_scale = 16.0F;
// The longest suffix, in characters.
inline constexpr std::size_t max_suffix_chars = 32;

// At most 8 settings, each with a finite scale in (0, 16] and a portable
// suffix. An empty list is valid; the format plays no part.
[[nodiscard]] bool exports_are_valid(std::span<const ExportSetting> settings);

// Whether `suffix` is safe in a file name on every platform: at most 32
// characters, none of them a control character (below U+0020 or within
// U+007F..=U+009F) or one of < > " * / : ? \ |, and not ending in a full stop
// or a space. The empty suffix is portable.
[[nodiscard]] bool suffix_is_portable(std::string_view suffix);

}  // namespace exports

}  // namespace florn::domain
