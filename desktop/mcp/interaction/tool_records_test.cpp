// The interaction tools' records as the tool table holds them: published
// schemas equal to their reviewed golden files (golden/<tool>.json) and
// compiled by ajv in strict mode, and the decoders' outcomes, written back
// as the argument objects the call path reads.
//
// After a deliberate change to a schema, rewrite the golden files with
// FLORN_UPDATE_GOLDEN=1 and review the difference.

#include "mcp/interaction/tool_records.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/system/testing/checkout_folder.hpp"
#include "mcp/lib/tool_table.hpp"
#include "mcp/testing/differential.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::interaction {
namespace FLORN_UNIT {

using testing::json_of;
using testing::text_of;

// The golden and ajv tests both walk this list, and the ajv test compares its compiled count with
// the list's size. A name added here therefore needs a golden file, which the update mode can
// write. stop_prototype and prototype_back share one record but have a golden file each.
constexpr std::string_view kRecordTools[] = {
    "click", "scroll", "move_cursor", "press_pointer", "press_key", "type_text", "start_prototype",
    "stop_prototype", "prototype_back", "trigger_prototype", "open_prototype_overlay", "scroll_prototype_to",
    "advance_prototype_clock", "get_interactions", "remove_interaction", "adopt_recovery", "discard_recovery",
    "get_recovery"};

// Both lookups are dereferenced unchecked, so the name has to be in the tool table and has to have
// an input schema.
std::string schema_text(std::string_view tool) { return text_of(*input_schema(*find_tool(tool))); }

// The argument object a call's arguments decode to, or the refusal.
std::string written(std::string_view tool, std::string_view arguments) {
  // Decoded through the table rather than by naming a record type, so a tool wired to the wrong
  // record shows up as a wrong outcome.
  const ToolSpec* spec = find_tool(tool);
  // An unknown name or a tool without a decoder becomes a plain text mismatch in the case table
  // instead of a null dereference.
  if (spec == nullptr || spec->decode == nullptr) return "no decoder";
  auto object = spec->decode(json_of(arguments));
  // Success and refusal fold into one string, which lets a single expected column hold either a
  // written object or an error message.
  return object ? text_of(*object) : object.error().message();
}

// The comparison is of exact text, so a changed member, bound, description or order counts as a
// difference.
TEST(InteractionRecords, SchemasEqualTheirGoldenFiles) {
  // The files are read from and written to the source checkout, so an update run changes the
  // working tree directly.
  const std::string folder = florn::base_testing::checkout_folder() + "/desktop/mcp/interaction/golden/";
  // Only the presence of the variable counts: FLORN_UPDATE_GOLDEN=0 rewrites the files just as 1
  // does.
  const bool update = std::getenv("FLORN_UPDATE_GOLDEN") != nullptr;
  for (const std::string_view tool : kRecordTools) {
    SCOPED_TRACE(tool);
    const std::string path = folder + std::string(tool) + ".json";
    const std::string text = schema_text(tool);
    // In update mode nothing is compared, so such a run says nothing about whether the schemas had
    // changed.
    if (update) {
      std::ofstream(path) << text << "\n";
      continue;
    }
    std::ifstream in(path);
    // A missing file ends the whole test here, leaving the later tools unchecked, while a
    // differing text further down only marks a failure and the loop goes on.
    ASSERT_TRUE(in) << "no golden file " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    // The update branch ends the file with a line feed that the schema text lacks. The trailing
    // line feeds are dropped before comparing, however many an editor left; other trailing
    // whitespace still counts as a difference.
    std::string expected = golden.str();
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(text, expected);
  }
}

// These texts are spelled out in the test itself, so rewriting the golden files is not enough to
// get a change of these schemas past it.
TEST(InteractionRecords, SchemasReadAsPublished) {
  // The count is published as a choice of three constants, and x and y are bounded to a million
  // either way. The decoder applies neither rule: the case with x 5000000 and count 7 further down
  // decodes. `required` leaves out the optional count.
  EXPECT_EQ(schema_text("click"),
            R"({"$schema":"https://json-schema.org/draft/2020-12/schema","additionalProperties":false,)"
            R"("properties":{"count":{"anyOf":[{"const":1,"type":"number"},{"const":2,"type":"number"},)"
            R"({"const":3,"type":"number"}]},"x":{"maximum":1000000,"minimum":-1000000,"type":"number"},)"
            R"("y":{"maximum":1000000,"minimum":-1000000,"type":"number"}},"required":["x","y"],"type":"object"})");
  EXPECT_EQ(schema_text("type_text"),
            R"({"$schema":"https://json-schema.org/draft/2020-12/schema","additionalProperties":false,)"
            R"("properties":{"text":{"maxLength":4096,"minLength":1,"type":"string"}},"required":["text"],)"
            R"("type":"object"})");
  // Kept in a named value because `properties` below refers into it; a temporary would be gone by
  // the next statement.
  const json::Value trigger = json_of(schema_text("trigger_prototype"));
  // `required` keeps the record's field order, while the members of an object are written in name
  // order. The optional phase is absent from it.
  EXPECT_EQ(text_of(*trigger.find("required")),
            R"(["prototypeSession","prototypeRevision","trigger","activation"])");
  const json::Value& properties = *trigger.find("properties");
  // The default stands in the published form only. The decoder leaves an omitted phase unset, and
  // the written object then has no phase member.
  EXPECT_EQ(text_of(*properties.find("phase")), R"({"default":"begin","enum":["begin","end"],"type":"string"})");
  // Two closed objects told apart by their constant `type`. Point coordinates start at 0 here,
  // unlike a click's, which may be negative.
  EXPECT_EQ(text_of(*properties.find("activation")),
            R"({"oneOf":[{"additionalProperties":false,"properties":{"node":{"pattern":)"
            R"("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$","type":"string"},)"
            R"("type":{"const":"node","type":"string"}},"required":["type","node"],"type":"object"},)"
            R"({"additionalProperties":false,"properties":{"type":{"const":"point","type":"string"},)"
            R"("x":{"maximum":1000000,"minimum":0,"type":"number"},"y":{"maximum":1000000,"minimum":0,)"
            R"("type":"number"}},"required":["type","x","y"],"type":"object"}]})");
  // The doubled backslash is the JSON escape of a single one. The pattern admits "0" and "7" but
  // not "07", so a revision has one spelling.
  EXPECT_EQ(text_of(*properties.find("prototypeRevision")), R"({"pattern":"^(0|[1-9]\\d*)$","type":"string"})");
  // Only the id is required; the two flags carry a published default of false instead. The id's
  // pattern takes lower-case hex digits only, whereas the node pattern above takes both cases.
  const json::Value adopt = json_of(schema_text("adopt_recovery"));
  EXPECT_EQ(text_of(*adopt.find("required")), R"(["recovery"])");
  EXPECT_EQ(text_of(*adopt.find("properties")),
            R"({"detached":{"default":false,"description":"True to open the recovered work with no path, )"
            R"(leaving any newer saved document alone.","type":"boolean"},"discard":{"default":false,)"
            R"("description":"True to replace the open document even though it has unsaved changes.",)"
            R"("type":"boolean"},"recovery":{"description":"Opaque recovery id from get_recovery.",)"
            R"("pattern":"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$","type":"string"}})");
  // The minimum of 0 is what keeps a negative step out, since the decoder alone passes -1, as a
  // case below shows.
  EXPECT_EQ(text_of(*json_of(schema_text("advance_prototype_clock")).find("properties")->find("ms")),
            R"({"description":"Milliseconds to advance. Zero is legal and observes without moving.",)"
            R"("maximum":9007199254740991,"minimum":0,"type":"integer"})");
}

TEST(InteractionRecords, SchemasCompileStrictWithAjv) {
  std::vector<testing::ToolSchema> schemas;
  for (const std::string_view tool : kRecordTools) {
    schemas.push_back({std::string(tool), input_schema(*find_tool(tool))});
  }
  // These have to meet the published forms and not just the decoders: the recovery id is a full
  // lower-case UUID, where the decoder cases get by with "R", and the point lies at non-negative
  // coordinates.
  const std::vector<testing::ToolValue> values = {
      {"click", json_of(R"({"x": 10, "y": 20, "count": 2})")},
      {"press_key", json_of(R"({"key": "a", "modifiers": {"shift": true}, "action": "press"})")},
      {"trigger_prototype", json_of(R"({"prototypeSession": "0190a0b0-0000-7000-8000-000000000001",
          "prototypeRevision": "7", "trigger": "click", "activation": {"type": "point", "x": 1, "y": 2}})")},
      {"start_prototype", json_of(R"({"screen": {"type": "artboard",
          "scene": "0190a0b0-0000-7000-8000-000000000001", "node": "0190a0b0-0000-7000-8000-000000000002"}})")},
      {"adopt_recovery", json_of(R"({"recovery": "0190a0b0-0000-7000-8000-000000000001", "detached": true})")},
  };
  const auto check = testing::check_with_ajv(schemas, values);
  // Without a result there is neither a count nor a fault list to read, so the test stops here and
  // shows the error.
  ASSERT_TRUE(check) << check.error();
  // Guards against a schema that was skipped without being reported as a fault.
  EXPECT_EQ(check->compiled, std::size(kRecordTools));
  for (const std::string& fault : check->faults) ADD_FAILURE() << fault;
}

// Runs without schema validation, so the rows show what the decoders do on their own: kinds, names
// and presence are checked, while bounds and patterns are not.
TEST(InteractionRecords, DecodersRefuseAndWriteBack) {
  // Rows have no label; the tool and its arguments identify one in a failure.
  struct Case {
    std::string_view tool;
    // An object or an array. An array gives the fields by position in record order, so "[10, 20]"
    // is x and y.
    std::string_view arguments;
    // Compact JSON on success, else the complete refusal message, so rewording a message breaks
    // its row.
    std::string_view outcome;
  };
  // Trailing optional fields may be left off an array, yet the message counts them: "[10]" lacks y
  // and is told 3 elements. A null optional counts as unset and is not written back. A double
  // field writes 10 as 10.0, an integer field keeps 3 as 3 and refuses 2.5. The map form {"press":
  // null} is written back as plain "press". With several fields missing the first in record order
  // is named, so "{}" for remove_interaction reports `node`.
  const Case cases[] = {
      {"click", R"({"x": 10, "y": 20})", R"({"x":10.0,"y":20.0})"},
      {"click", "[10, 20]", R"({"x":10.0,"y":20.0})"},
      {"click", "[10]", "invalid length 1, expected struct Click with 3 elements"},
      {"click", "[1, 2, 3, 4]", "invalid length 4, expected fewer elements in array"},
      {"click", R"({"x": 10, "y": 20, "z": 1})", "unknown field `z`, expected one of `x`, `y`, `count`"},
      {"click", R"({"x": 10, "y": 20, "count": null})", R"({"x":10.0,"y":20.0})"},
      {"click", R"({"x": 5000000, "y": 0, "count": 7})", R"({"count":7.0,"x":5000000.0,"y":0.0})"},
      {"click", R"("x")", R"(invalid type: string "x", expected struct Click)"},
      {"scroll", R"({"x": 1, "y": 2, "dx": 3})", "missing field `dy`"},
      {"press_pointer", R"({"pressed": true})", R"({"pressed":true})"},
      {"press_pointer", R"({"pressed": 1})", "invalid type: integer `1`, expected a boolean"},
      {"press_pointer", R"({"pressed": true, "modifiers": {"shift": true}})",
       R"({"modifiers":{"shift":true},"pressed":true})"},
      {"press_pointer", R"({"pressed": true, "z": 1})", "unknown field `z`, expected `pressed` or `modifiers`"},
      {"move_cursor", R"({"x": 1, "y": 2, "modifiers": {"meta": true}})",
       "unknown field `meta`, expected one of `command`, `shift`, `alt`, `control`"},
      {"move_cursor", R"({"x": 1, "y": 2, "modifiers": 3})",
       "invalid type: integer `3`, expected struct MoveCursorModifiers"},
      {"press_key", R"({"key": "a", "action": "hold"})",
       "unknown variant `hold`, expected one of `tap`, `press`, `release`"},
      {"press_key", R"({"key": "a", "action": {"press": null}})", R"({"action":"press","key":"a"})"},
      {"press_key", R"({"key": "a", "action": 1})", "invalid type: integer `1`, expected string or map"},
      {"type_text", R"({"text": 5})", "invalid type: integer `5`, expected a string"},
      {"type_text", "[]", "invalid length 0, expected struct TypeText with 1 element"},
      {"start_prototype", R"({"screen": {"type": "scene", "scene": "S", "node": "N"}})",
       "data did not match any variant of untagged enum StartPrototypeScreen"},
      {"start_prototype", R"({"screen": {"type": "artboard", "scene": "S", "node": "N"}})",
       R"({"screen":{"node":"N","scene":"S","type":"artboard"}})"},
      {"stop_prototype", R"({"prototypeSession": "S", "prototypeRevision": "7"})",
       R"({"prototypeRevision":"7","prototypeSession":"S"})"},
      {"prototype_back", R"({"prototypeSession": "S"})", "missing field `prototypeRevision`"},
      {"prototype_back", R"({"prototypeSession": "S", "prototypeRevision": 7})",
       "invalid type: integer `7`, expected a string"},
      {"trigger_prototype",
       R"({"prototypeSession": "S", "prototypeRevision": "0", "trigger": "after delay", "phase": null,
           "activation": {"type": "point", "x": 10, "y": 20}})",
       R"({"activation":{"type":"point","x":10.0,"y":20.0},"prototypeRevision":"0","prototypeSession":"S",)"
       R"("trigger":"after delay"})"},
      {"trigger_prototype",
       R"({"prototypeSession": "S", "prototypeRevision": "0", "trigger": "click", "zone": 1,
           "activation": {"type": "area"}})",
       "data did not match any variant of untagged enum TriggerPrototypeActivation"},
      {"trigger_prototype", R"(["S", "0", "click", null])",
       "invalid length 4, expected struct TriggerPrototype with 5 elements"},
      {"advance_prototype_clock", R"({"prototypeSession": "S", "prototypeRevision": "0", "ms": 2.5})",
       "invalid type: floating point `2.5`, expected i64"},
      {"advance_prototype_clock", R"({"prototypeSession": "S", "prototypeRevision": "0", "ms": -1})",
       R"({"ms":-1,"prototypeRevision":"0","prototypeSession":"S"})"},
      {"get_prototype", "{}", "{}"},
      {"get_prototype", "[]", "{}"},
      {"get_prototype", R"({"authored": true, "all": true})", "unknown field `all`, expected `authored`"},
      {"remove_interaction", R"({"node": "N"})", "missing field `index`"},
      {"remove_interaction", "{}", "missing field `node`"},
      {"remove_interaction", R"(["N", 3])", R"({"index":3,"node":"N"})"},
      {"remove_interaction", R"(["N", 3, 4])", "invalid length 3, expected fewer elements in array"},
      {"remove_interaction", R"({"node": "N", "index": 2.5})", "invalid type: floating point `2.5`, expected i64"},
      {"adopt_recovery", R"({"recovery": "R", "discard": null})", R"({"recovery":"R"})"},
      {"adopt_recovery", R"({"recovery": "R", "discard": 1})", "invalid type: integer `1`, expected a boolean"},
      {"adopt_recovery", R"({"recovery": "R", "force": true})",
       "unknown field `force`, expected one of `recovery`, `discard`, `detached`"},
      {"adopt_recovery", R"(["R"])", R"({"recovery":"R"})"},
      {"discard_recovery", R"({})", "missing field `recovery`"},
      {"get_recovery", R"({"a": 1})", "unknown field `a`, there are no fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
    // A non-fatal check, so one run reports every differing row.
    EXPECT_EQ(written(c.tool, c.arguments), c.outcome);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::interaction
