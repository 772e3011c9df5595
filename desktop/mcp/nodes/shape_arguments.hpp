#pragma once
// The node tools' geometry arguments: the parametric shape of create_shape
// and set_shape (ellipse, polygon, star or line, told apart by "kind"), and
// scale_nodes' origin and factors.

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "mcp/params/argument_readers.hpp"

namespace florn::mcp::nodes {

using params::Null;
using params::RecordSpec;
using params::Tag;

struct CreateShapeShapeV0 {
  Tag kind;
  std::optional<double> start;
  std::optional<double> sweep;
  std::optional<double> ratio;
  static const RecordSpec<CreateShapeShapeV0>& spec();
  bool operator==(const CreateShapeShapeV0&) const = default;
};

struct CreateShapeShapeV1 {
  Tag kind;
  std::optional<std::int64_t> sides;
  std::optional<double> radius;
  static const RecordSpec<CreateShapeShapeV1>& spec();
  bool operator==(const CreateShapeShapeV1&) const = default;
};

struct CreateShapeShapeV2 {
  Tag kind;
  std::optional<std::int64_t> points;
  std::optional<double> ratio;
  static const RecordSpec<CreateShapeShapeV2>& spec();
  bool operator==(const CreateShapeShapeV2&) const = default;
};

struct CreateShapeShapeV3 {
  Tag kind;
  static const RecordSpec<CreateShapeShapeV3>& spec();
  bool operator==(const CreateShapeShapeV3&) const = default;
};

// Ellipse, polygon, star or line.
struct CreateShapeShape
    : std::variant<CreateShapeShapeV0, CreateShapeShapeV1, CreateShapeShapeV2, CreateShapeShapeV3> {
  using Base = std::variant<CreateShapeShapeV0, CreateShapeShapeV1, CreateShapeShapeV2, CreateShapeShapeV3>;
  using Base::Base;
  static json::Read<CreateShapeShape> read_json(json::Source& in);
};

// A shape, or null, which clears the shape parameters and keeps the path's
// geometry as freeform. The member is required, so null reaches the union.
struct SetShapeShape : std::variant<CreateShapeShape, Null> {
  using Base = std::variant<CreateShapeShape, Null>;
  using Base::Base;
  static json::Read<SetShapeShape> read_json(json::Source& in);
};

// The centre of the selection: the name "centre".
struct ScaleNodesOriginV0 {
  static json::Read<ScaleNodesOriginV0> read_json(json::Source& in);
  json::Value to_json() const { return json::Value::string("centre"); }
  bool operator==(const ScaleNodesOriginV0&) const = default;
};

// A scene point.
struct ScaleNodesOriginV1 {
  double x = 0;
  double y = 0;
  static const RecordSpec<ScaleNodesOriginV1>& spec();
  bool operator==(const ScaleNodesOriginV1&) const = default;
};

struct ScaleNodesOrigin : std::variant<ScaleNodesOriginV0, ScaleNodesOriginV1> {
  using Base = std::variant<ScaleNodesOriginV0, ScaleNodesOriginV1>;
  using Base::Base;
  static json::Read<ScaleNodesOrigin> read_json(json::Source& in);
};

// The factors along x and y: [x, y].
struct ScaleNodesFactors {
  std::array<double, 2> factors{};
  static json::Read<ScaleNodesFactors> read_json(json::Source& in);
  json::Value to_json() const { return params::write_value(factors); }
  bool operator==(const ScaleNodesFactors&) const = default;
};

}  // namespace florn::mcp::nodes
