#pragma once
// `StyleEdit`: one change of a document's style table that applying a theme
// needs — a new style, or a new value for an existing one. The variants match
// the insert-style and set-style-value edit commands; the caller turns the
// list into one batch of them.

#include <variant>

#include "domain/scene/ids.hpp"
#include "domain/scene/style.hpp"

namespace florn::domain {

struct StyleEdit {
  struct InsertStyle {
    Style style;
    friend bool operator==(const InsertStyle&, const InsertStyle&) = default;
  };
  struct SetStyleValue {
    StyleId style;
    StyleValue value;
    friend bool operator==(const SetStyleValue&, const SetStyleValue&) = default;
  };

  using Kind = std::variant<InsertStyle, SetStyleValue>;

  Kind kind;

  friend bool operator==(const StyleEdit&, const StyleEdit&) = default;
};

}  // namespace florn::domain
