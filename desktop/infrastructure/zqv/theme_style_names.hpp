#pragma once
// The names the outside-tool import gives the theme styles it builds: a walk
// over its colour-style table (name to style, in name byte order) that
// passes over names of white space only and names longer than 256
// characters.

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "domain/scene/ids.hpp"

namespace florn::infrastructure::zqv {

using ColourStyleTable = std::map<std::string, domain::StyleId>;

// A position in a table; a fresh cursor starts at the smallest name. The
// table must outlive the cursor and stay unchanged.
struct ColourStyleCursor {
  explicit ColourStyleCursor(const ColourStyleTable& table)
      : next(table.begin()), end(table.end()), remaining(table.size()) {}

  ColourStyleTable::const_iterator next;
  ColourStyleTable::const_iterator end;
  std::size_t remaining = 0;
};

// The next name holding a character outside Unicode White_Space and at most
// 256 scalar values long (white space included), copied untrimmed; none
// once the table is passed, and again on every later call.
std::optional<std::string> next_theme_style_name(ColourStyleCursor& cursor);

}  // namespace florn::infrastructure::zqv
