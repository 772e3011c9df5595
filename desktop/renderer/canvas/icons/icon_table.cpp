/*
 * Compiles the rows of the `.inc` text into one constexpr array and hands it out as a span.
 */
#include "renderer/canvas/icons/icon_table.hpp"

#include <array>

namespace florn::renderer::icons {
namespace icon_table_detail {

constexpr IconEntry kIconTable[] = {
#include "renderer/canvas/icons/icon_table.inc"
};

}  // namespace icon_table_detail

std::span<const IconEntry> icon_table() { return icon_table_detail::kIconTable; }

}  // namespace florn::renderer::icons
