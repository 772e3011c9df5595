#pragma once
// `Edit`: a document edit on the control wire, with its line codec. The
// history steps travel as the bare verbs "undo" and "redo".

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace florn::protocol {

struct Edit {
  struct Undo {
    bool operator==(const Undo&) const = default;
  };
  struct Redo {
    bool operator==(const Redo&) const = default;
  };
  using Variant = std::variant<Undo, Redo>;

  // Nothing when the line is no edit.
  static std::optional<Edit> decode(std::string_view line);
  std::string encode() const;
  // The edit's wire verb.
  std::string_view verb() const;

  Variant value;
  bool operator==(const Edit&) const = default;
};

}  // namespace florn::protocol
