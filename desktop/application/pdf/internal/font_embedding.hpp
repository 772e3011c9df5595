#pragma once
// Embeds every font the text used, once all pages are drawn: a Type0 font
// over a CID font with a subset of the font file (TrueType or CFF outlines),
// widths, a descriptor, a ToUnicode map, and the code-to-glyph map the kind
// needs (CIDToGIDMap for TrueType, an encoding CMap for CFF).

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/pdf/internal/writer_state.hpp"

namespace florn::application::pdf::internal {

[[nodiscard]] std::expected<void, PdfError> embed_fonts(WriterState& state);

// The ToUnicode CMap of (code, text) pairs, in blocks of at most 100.
[[nodiscard]] std::string to_unicode_map(
    const std::vector<std::pair<std::uint16_t, std::string>>& pairs);

// Six capital letters naming subset `index`: AAAAAA, BAAAAA, … ABAAAA.
[[nodiscard]] std::string subset_tag(std::size_t index);

}  // namespace florn::application::pdf::internal
