#pragma once
// Test records that between them take every published form: a note record
// shaped like create_note's, and records with every scalar, text pattern,
// enumeration, list, tuple and union form. The schema tests pin their
// published text; the differential check runs them against ajv.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mcp/params/record_spec.hpp"
#include "mcp/params/shared_records.hpp"

namespace florn::mcp::testing {

// --- the note record
// A parent handle that may also be sent as null.
struct NoteParent {
  std::optional<params::Handle> handle;
  static std::string_view schema_name() { return "NoteParent"; }
  static std::string_view schema_id() { return "florn::mcp::testing::NoteParent"; }
  static json::Value json_schema(params::SchemaGenerator& generator);
  static json::Read<NoteParent> read_json(json::Source& in);
};

enum class NoteKind { Prompt, Context };

struct NoteSample {
  std::optional<NoteParent> parent;
  NoteKind kind = NoteKind::Prompt;
  std::string text;
  double x = 0;
  double y = 0;
  static const params::RecordSpec<NoteSample>& spec();
};

// --- every other form
struct Modifiers {
  std::optional<bool> alt;
  std::optional<bool> shift;
  static const params::RecordSpec<Modifiers>& spec();
};

struct Nothing {
  static const params::RecordSpec<Nothing>& spec();
};

struct Point {
  double x = 0;
  double y = 0;
  static const params::RecordSpec<Point>& spec();
};

// A paint told apart by its "type": a solid colour or an image.
struct PaintSample {
  static std::string_view schema_name() { return "PaintSample"; }
  static std::string_view schema_id() { return "florn::mcp::testing::PaintSample"; }
  static json::Value json_schema(params::SchemaGenerator& generator);
};

// The word "centre" or a point.
struct OriginSample {
  static std::string_view schema_name() { return "OriginSample"; }
  static std::string_view schema_id() { return "florn::mcp::testing::OriginSample"; }
  static json::Value json_schema(params::SchemaGenerator& generator);
};

// A choice of three numbers.
struct ClicksSample {
  static std::string_view schema_name() { return "ClicksSample"; }
  static std::string_view schema_id() { return "florn::mcp::testing::ClicksSample"; }
  static json::Value json_schema(params::SchemaGenerator& generator);
};

// One radius or four.
struct RadiusSample {
  static std::string_view schema_name() { return "RadiusSample"; }
  static std::string_view schema_id() { return "florn::mcp::testing::RadiusSample"; }
  static json::Value json_schema(params::SchemaGenerator& generator);
};

// A tagged shape, or null.
struct ShapeSample {
  static std::string_view schema_name() { return "ShapeSample"; }
  static std::string_view schema_id() { return "florn::mcp::testing::ShapeSample"; }
  static json::Value json_schema(params::SchemaGenerator& generator);
};

// Members of every scalar, text, enumeration, list and tuple form.
struct ScalarSample {
  double ratio = 0;
  std::int64_t offset = 0;
  std::uint32_t count = 0;
  std::uint64_t big = 0;
  std::optional<bool> flag;
  std::string label;
  params::Handle node;
  std::optional<params::Handle> style;
  std::optional<params::Handle> target;
  std::optional<std::string> recovery;
  std::optional<std::string> asset;
  std::optional<std::string> root;
  std::optional<std::string> revision;
  std::optional<std::string> view;
  std::optional<std::string> name;
  std::optional<std::string> file;
  std::string align;
  std::optional<std::string> format;
  std::optional<std::string> unit;
  std::vector<params::Handle> nodes;
  std::optional<json::Value> size;
  std::optional<Modifiers> modifiers;
  std::optional<Nothing> empty;
  static const params::RecordSpec<ScalarSample>& spec();
};

// Members of every union form.
struct UnionSample {
  std::optional<NoteParent> parent;
  std::vector<json::Value> paints;
  std::optional<json::Value> origin;
  std::optional<json::Value> clicks;
  std::optional<json::Value> radius;
  json::Value shape;
  static const params::RecordSpec<UnionSample>& spec();
};

// The published schemas of the samples, each under the tool name its checks
// run with.
struct SampleSchema {
  std::string tool;
  std::shared_ptr<const json::Value> schema;
};
std::vector<SampleSchema> sample_schemas();

}  // namespace florn::mcp::testing
