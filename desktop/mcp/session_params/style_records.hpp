#pragma once
// The parameter records of the shared-style and override tools.

#include <optional>
#include <string>
#include <vector>

#include "mcp/session_params/text_arguments.hpp"

namespace florn::mcp::session_params {

// create_style.
struct CreateStyle {
  CreateStyleValue value;
  std::string name;
  static const RecordSpec<CreateStyle>& spec();
  bool operator==(const CreateStyle&) const = default;
};

// set_style.
struct SetStyle {
  Handle style;
  CreateStyleValue value;
  static const RecordSpec<SetStyle>& spec();
  bool operator==(const SetStyle&) const = default;
};

// set_node_style: `slot` says which colour a colour style sets.
struct SetNodeStyle {
  std::optional<ColorStyleSlot> slot;
  Handle node;
  Handle style;
  static const RecordSpec<SetNodeStyle>& spec();
  bool operator==(const SetNodeStyle&) const = default;
};

// clear_node_style.
struct ClearNodeStyle {
  std::optional<ColorStyleSlot> slot;
  Handle node;
  ClearNodeStyleKind kind = ClearNodeStyleKind::Color;
  static const RecordSpec<ClearNodeStyle>& spec();
  bool operator==(const ClearNodeStyle&) const = default;
};

// set_override: `path` leads from the instance to the overridden node.
struct SetOverride {
  Handle instance;
  std::vector<Handle> path;
  SetOverrideValue value;
  static const RecordSpec<SetOverride>& spec();
  bool operator==(const SetOverride&) const = default;
};

}  // namespace florn::mcp::session_params
