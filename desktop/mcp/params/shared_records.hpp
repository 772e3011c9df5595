#pragma once
// The parameter records of the server core's own read and navigation tools
// (no arguments, a subtree to list, nodes to select, a scene to open,
// screenshot settings) and the two values they share with other tools: a
// node or scene handle and a frame selector. Each record is declared once in
// its spec (record_spec.hpp), which gives both its decoder and its schema.
// Bounds and patterns live in the schemas; the decoders do not test them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/params/record_spec.hpp"

namespace florn::mcp::params {

// The handle of a node or scene as the editor hands it out (a UUID text).
// Decoding takes any string; validation checks its form.
struct Handle {
  std::string text;

  static std::string_view schema_name() { return "Handle"; }
  static std::string_view schema_id() { return "florn::mcp::params::Handle"; }
  // {"pattern": the handle pattern, "type": "string"}.
  static json::Value json_schema(SchemaGenerator& generator);
  // A string, else "invalid type: {}, expected a string".
  static json::Read<Handle> read_json(json::Source& in);
  json::Value to_json() const { return json::Value::string(text); }

  bool operator==(const Handle&) const = default;
};

// No members: the tools that take no arguments.
struct Empty {
  static const RecordSpec<Empty>& spec();
  bool operator==(const Empty&) const = default;
};

// Which content a framed screenshot shows: a node's subtree, or a scene
// other than the active one; neither pictures the active scene.
struct Frame {
  std::optional<Handle> scene;
  std::optional<Handle> node;

  static const RecordSpec<Frame>& spec();
  bool operator==(const Frame&) const = default;
};

// get_nodes.
struct Nodes {
  std::optional<Handle> under;

  static const RecordSpec<Nodes>& spec();
  bool operator==(const Nodes&) const = default;
};

// select_nodes.
struct Select {
  std::vector<Handle> nodes;

  static const RecordSpec<Select>& spec();
  bool operator==(const Select&) const = default;
};

// activate_scene.
struct Activate {
  std::uint64_t index = 0;

  static const RecordSpec<Activate>& spec();
  bool operator==(const Activate&) const = default;
};

// screenshot. An absent width leaves the choice to the tool.
struct Screenshot {
  std::optional<Frame> frame;
  std::optional<std::uint32_t> max_width;

  static const RecordSpec<Screenshot>& spec();
  bool operator==(const Screenshot&) const = default;
};

}  // namespace florn::mcp::params
