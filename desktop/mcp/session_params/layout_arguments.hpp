#pragma once
// How a node is sized and placed: set_sizing's two axes, set_auto_layout's
// optional layout with its padding, set_constraints' resize constraints and
// position, and the names of restack_node and combine_paths. An absent
// member's meaning (keep, default or remove) is the tool's.

#include <optional>
#include <variant>

#include "mcp/session_params/paint_arguments.hpp"

namespace florn::mcp::session_params {

enum class SetSizingSizingWidthMode { Fixed, Fill, Hug };
const json::Names<SetSizingSizingWidthMode>& sizing_mode_names();

// A bound of an axis: a number, or null (no bound, not zero).
struct SetSizingSizingWidthMin : std::variant<double, Null> {
  using Base = std::variant<double, Null>;
  using Base::Base;
  static std::string_view schema_name() { return "SetSizingSizingWidthMin"; }
  static std::string_view schema_id() { return "florn::mcp::session_params::SetSizingSizingWidthMin"; }
  // {"anyOf": [a length, null]}, with its description.
  static json::Value json_schema(params::SchemaGenerator& generator);
  static json::Read<SetSizingSizingWidthMin> read_json(json::Source& in);
};

struct SetSizingSizingWidthMax : std::variant<double, Null> {
  using Base = std::variant<double, Null>;
  using Base::Base;
  static std::string_view schema_name() { return "SetSizingSizingWidthMax"; }
  static std::string_view schema_id() { return "florn::mcp::session_params::SetSizingSizingWidthMax"; }
  // {"anyOf": [a length, null]}.
  static json::Value json_schema(params::SchemaGenerator& generator);
  static json::Read<SetSizingSizingWidthMax> read_json(json::Source& in);
};

// One axis; every member optional.
struct SetSizingSizingWidth {
  std::optional<SetSizingSizingWidthMode> mode;
  std::optional<SetSizingSizingWidthMin> min;
  std::optional<SetSizingSizingWidthMax> max;
  static const RecordSpec<SetSizingSizingWidth>& spec();
  bool operator==(const SetSizingSizingWidth&) const = default;
};

struct SetSizingSizing {
  SetSizingSizingWidth width;
  SetSizingSizingWidth height;
  static const RecordSpec<SetSizingSizing>& spec();
  bool operator==(const SetSizingSizing&) const = default;
};

// --- auto layout
enum class SetAutoLayoutAutoLayoutV0Direction { Horizontal, Vertical };
const json::Names<SetAutoLayoutAutoLayoutV0Direction>& layout_direction_names();
enum class SetAutoLayoutAutoLayoutV0Primary { Start, Center, End, SpaceBetween };
const json::Names<SetAutoLayoutAutoLayoutV0Primary>& layout_primary_names();
enum class SetAutoLayoutAutoLayoutV0Cross { Start, Center, End, Stretch };
const json::Names<SetAutoLayoutAutoLayoutV0Cross>& layout_cross_names();

struct SetAutoLayoutAutoLayoutV0Padding {
  std::optional<double> top;
  std::optional<double> right;
  std::optional<double> bottom;
  std::optional<double> left;
  static const RecordSpec<SetAutoLayoutAutoLayoutV0Padding>& spec();
  bool operator==(const SetAutoLayoutAutoLayoutV0Padding&) const = default;
};

struct SetAutoLayoutAutoLayoutV0 {
  std::optional<SetAutoLayoutAutoLayoutV0Direction> direction;
  std::optional<double> gap;
  std::optional<SetAutoLayoutAutoLayoutV0Padding> padding;
  std::optional<SetAutoLayoutAutoLayoutV0Primary> primary;
  std::optional<SetAutoLayoutAutoLayoutV0Cross> cross;
  std::optional<bool> wrap;
  static const RecordSpec<SetAutoLayoutAutoLayoutV0>& spec();
  bool operator==(const SetAutoLayoutAutoLayoutV0&) const = default;
};

// The member is optional: null (absent) removes the frame's auto layout.
struct SetAutoLayoutAutoLayout : std::variant<SetAutoLayoutAutoLayoutV0, Null> {
  using Base = std::variant<SetAutoLayoutAutoLayoutV0, Null>;
  using Base::Base;
  static std::string_view schema_description() {
    return "null takes the auto layout away and frees its children to be moved.";
  }
  static json::Read<SetAutoLayoutAutoLayout> read_json(json::Source& in);
};

// --- constraints (also the vertical axis)
enum class SetConstraintsConstraintsHorizontal { Start, End, Center, Stretch, Scale };
const json::Names<SetConstraintsConstraintsHorizontal>& constraint_names();

struct SetConstraintsConstraints {
  std::optional<SetConstraintsConstraintsHorizontal> horizontal;
  std::optional<SetConstraintsConstraintsHorizontal> vertical;
  static const RecordSpec<SetConstraintsConstraints>& spec();
  bool operator==(const SetConstraintsConstraints&) const = default;
};

enum class SetConstraintsPosition { Auto, Absolute };
const json::Names<SetConstraintsPosition>& constraint_position_names();

enum class RestackNodeOrder { Forward, Backward, Front, Back };
const json::Names<RestackNodeOrder>& restack_order_names();
enum class CombinePathsOperation { Union, Subtract, Intersect, Exclude };
const json::Names<CombinePathsOperation>& combine_operation_names();

}  // namespace florn::mcp::session_params
