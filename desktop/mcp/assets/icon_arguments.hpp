#pragma once
// create_icon's optional parent, stroke width and colour. What the tool
// does with an absent member (its fallback width, the colour's alpha) is
// the tool's.

#include <optional>
#include <string>
#include <variant>

#include "mcp/params/argument_readers.hpp"

namespace florn::mcp::assets {

struct CreateIconParent : std::variant<std::string, params::Null> {
  using Base = std::variant<std::string, params::Null>;
  using Base::Base;
  static json::Read<CreateIconParent> read_json(json::Source& in);
};

// In scene units.
struct CreateIconStrokeWidth : std::variant<double, params::Null> {
  using Base = std::variant<double, params::Null>;
  using Base::Base;
  static std::string_view schema_name() { return "CreateIconStrokeWidth"; }
  static std::string_view schema_id() { return "florn::mcp::assets::CreateIconStrokeWidth"; }
  // {"anyOf": [a width above 0 and below 1000000, null], "default": null}.
  static json::Value json_schema(params::SchemaGenerator& generator);
  static json::Read<CreateIconStrokeWidth> read_json(json::Source& in);
};

struct CreateIconColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  std::optional<double> alpha;
  static const params::RecordSpec<CreateIconColor>& spec();
  bool operator==(const CreateIconColor&) const = default;
};

}  // namespace florn::mcp::assets
