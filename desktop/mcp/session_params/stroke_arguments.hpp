#pragma once
// Stroke arguments: the eight-member stroke shape (a list of paints or
// colours, width, alignment, cap, join, miter limit, dashes, dash offset)
// that set_node_strokes reads from the value tree and the node tools'
// optional strokes read through a union (nodes/node_strokes.hpp), and the
// two-member stroke of create_path. Start at `StrokeShape`.

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "mcp/session_params/paint_arguments.hpp"

namespace florn::mcp::session_params {

enum class StrokeAlignment { Inside, Center, Outside };
const json::Names<StrokeAlignment>& stroke_alignment_names();
enum class StrokeCap { Butt, Round, Square };
const json::Names<StrokeCap>& stroke_cap_names();
enum class StrokeJoin { Miter, Round, Bevel };
const json::Names<StrokeJoin>& stroke_join_names();

// `Names` gives the record's name, module and first member ("paints" or
// "colors"); `Element` that member's elements. "dashes" tells absent from
// empty.
template <typename Names, typename Element>
struct StrokeShape {
  std::vector<Element> paints;
  double width = 0;
  StrokeAlignment alignment = StrokeAlignment::Inside;
  std::optional<StrokeCap> cap;
  std::optional<StrokeJoin> join;
  std::optional<double> miter_limit;
  std::optional<std::vector<double>> dashes;
  std::optional<double> dash_offset;

  static const RecordSpec<StrokeShape>& spec();
  bool operator==(const StrokeShape&) const = default;
};

struct SetNodeStrokesStrokesItemNames {
  static constexpr std::string_view kName = "SetNodeStrokesStrokesItem";
  static constexpr std::string_view kModule = "florn::mcp::session_params";
  static constexpr std::string_view kFirst = "paints";
};

// One stroke of set_node_strokes, read straight from the value tree, so
// its own refusals reach the caller.
using SetNodeStrokesStrokesItem = StrokeShape<SetNodeStrokesStrokesItemNames, ApplyEditsEditsItemV14PaintsItem>;

// The names of the node tools' two strokes (nodes/node_strokes.hpp).
struct SetNodeStrokePaintsStrokeV0Names {
  static constexpr std::string_view kName = "SetNodeStrokePaintsStrokeV0";
  static constexpr std::string_view kModule = "florn::mcp::nodes";
  static constexpr std::string_view kFirst = "paints";
};

struct SetNodeStrokeStrokeV0Names {
  static constexpr std::string_view kName = "SetNodeStrokeStrokeV0";
  static constexpr std::string_view kModule = "florn::mcp::nodes";
  static constexpr std::string_view kFirst = "colors";
};

// The three strokes' members compile once, in stroke_arguments.cpp.
extern template struct StrokeShape<SetNodeStrokesStrokesItemNames, ApplyEditsEditsItemV14PaintsItem>;
extern template struct StrokeShape<SetNodeStrokePaintsStrokeV0Names, PaintItem<NodePaintFamily>>;
extern template struct StrokeShape<SetNodeStrokeStrokeV0Names, PaintColor<NodePaintFamily>>;

// create_path's stroke: one colour and a width.
struct CreatePathStrokeV0 {
  ApplyEditsEditsItemV13ColorsItem color;
  double width = 0;
  static const RecordSpec<CreatePathStrokeV0>& spec();
  bool operator==(const CreatePathStrokeV0&) const = default;
};

struct CreatePathStroke : std::variant<CreatePathStrokeV0, Null> {
  using Base = std::variant<CreatePathStrokeV0, Null>;
  using Base::Base;
  static json::Read<CreatePathStroke> read_json(json::Source& in);
};

}  // namespace florn::mcp::session_params
