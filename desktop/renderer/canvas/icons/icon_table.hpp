#pragma once
// The built-in icon table: every icon's name and markup (the child elements
// of its 24-unit svg element), sorted by name in byte order. Generated at
// build time from the pinned icon package; static, read-only data.

#include <span>
#include <string_view>

namespace florn::renderer::icons {

struct IconEntry {
  std::string_view name;
  std::string_view markup;
};

// The whole table; positions are stable for the life of the program.
[[nodiscard]] std::span<const IconEntry> icon_table();

}  // namespace florn::renderer::icons
