// Generated valid records of every session record type. A generator walks a
// record's published form (its member list, each member's form, required
// members always, optional ones by chance) and draws valid values from a
// fixed seed, in the object form and in the array form of the record's
// declared member order. Each decodes, the array form to the same record as
// the object form; written back as the argument object, printed compact,
// parsed and decoded again, it comes back equal. Then ajv (strict, draft
// 2020-12) compiles every golden schema and checks every written argument
// object against its tool's.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/system/testing/checkout_folder.hpp"
#include "mcp/params/shared_records.hpp"
#include "mcp/prototype/tool_schema.hpp"
#include "mcp/session_params/batch_edits.hpp"
#include "mcp/session_params/export_records.hpp"
#include "mcp/session_params/interaction_records.hpp"
#include "mcp/session_params/path_records.hpp"
#include "mcp/session_params/project_records.hpp"
#include "mcp/session_params/property_records.hpp"
#include "mcp/session_params/session_tools.hpp"
#include "mcp/session_params/structure_records.hpp"
#include "mcp/session_params/style_records.hpp"
#include "mcp/session_params/text_records.hpp"
#include "mcp/testing/differential.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using json::Value;
using testing::json_of;
using testing::text_of;

// These patterns are compared with a form's "pattern" as plain strings and are not run as regular
// expressions. Changing one character of a published pattern makes text() throw until the constant
// here is changed too.
constexpr std::string_view kHandlePattern =
    "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$";
// A decimal number without a leading zero: "42" fits, "0" and "042" do not.
constexpr std::string_view kRootPattern = "^[1-9]\\d*$";
constexpr std::string_view kAssetPattern = "^b3-[0-9a-f]{64}$";

// Valid values of a published form.
class FormValues {
 public:
  // One seed gives one sequence of values, but only within one standard library: mt19937 is fixed
  // by the C++ standard, while the distributions that draw from it are left to the implementation.
  explicit FormValues(std::uint32_t seed) : rng_(seed) {}

  // Draws a value by looking at the form's keywords and recursing into nested forms. Unions,
  // constants and enums are handled before "type", since a form may carry both and the narrower
  // keyword has to win. A form this walk does not understand throws, so a new schema shape stops
  // the test instead of going unchecked.
  Value valid(const Value& form) {
    if (const Value* alternatives = union_of(form)) {
      const auto& list = alternatives->as_array();
      return valid(list[below(list.size())]);
    }
    if (const Value* constant = form.find("const")) return *constant;
    if (const Value* names = form.find("enum")) {
      const auto& list = names->as_array();
      return list[below(list.size())];
    }
    const Value* type = form.find("type");
    if (type == nullptr) throw std::logic_error("a form without a type: " + text_of(form));
    const std::string kind(type->as_string());
    if (kind == "null") return Value::null();
    if (kind == "boolean") return Value::boolean(below(2) == 1);
    if (kind == "string") return Value::string(text(form));
    if (kind == "integer") return whole(form);
    if (kind == "number") return number(form);
    if (kind == "array") return list(form);
    // Nested objects pass false, so their optional members are left out by chance even when the
    // outer record is drawn whole.
    if (kind == "object") return object(form, false);
    throw std::logic_error("an unknown type: " + kind);
  }

  // A record's object form, with every member when `all`.
  Value object(const Value& form, bool all) {
    Value::Object members;
    const Value* properties = form.find("properties");
    if (properties == nullptr) return Value::object({});
    for (const auto& member : properties->as_object()) {
      // An optional member is kept about six times in ten. The short circuit means a chance draw
      // is spent only on optional members when `all` is false, so making a member required shifts
      // the values drawn after it.
      if (all || is_required_member(form, member.name) || below(10) < 6) members.push_back({member.name, valid(member.value)});
    }
    return Value::object(std::move(members));
  }

  static bool is_required(const Value& form, std::string_view name) { return is_required_member(form, name); }

  // A uniform index from 0 to count - 1. The count must be at least 1, because 0 - 1 wraps round
  // to the largest size_t.
  std::size_t below(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng_);
  }

 private:
  static const Value* union_of(const Value& form) {
    if (const Value* any = form.find("anyOf")) return any;
    return form.find("oneOf");
  }

  // A form without a "required" list counts each of its members as optional.
  static bool is_required_member(const Value& form, std::string_view name) {
    const Value* required = form.find("required");
    if (required == nullptr) return false;
    for (const Value& entry : required->as_array()) {
      if (entry.as_string() == name) return true;
    }
    return false;
  }

  // Reads a numeric keyword as a double whichever way the JSON value stores it, or gives
  // `otherwise` when the keyword is absent. Integers beyond 2^53 may be rounded here; whole()
  // clamps its inclusive bounds to a million either way, so the rounding does not reach its draws.
  static double bound(const Value& form, std::string_view keyword, double otherwise) {
    const Value* value = form.find(keyword);
    if (value == nullptr) return otherwise;
    switch (value->kind()) {
      case Value::Kind::Unsigned:
        return static_cast<double>(value->as_unsigned());
      case Value::Kind::Negative:
        return static_cast<double>(value->as_negative());
      default:
        return value->as_double();
    }
  }

  std::string hex(std::size_t count, std::string_view digits) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += digits[below(digits.size())];
    return out;
  }

  // A known pattern settles the whole string, and the length keywords are then not consulted. An
  // unknown pattern throws, so each new one needs its own branch here.
  std::string text(const Value& form) {
    const Value* pattern = form.find("pattern");
    if (pattern != nullptr) {
      const std::string wanted(pattern->as_string());
      constexpr std::string_view kMixed = "0123456789abcdefABCDEF";
      if (wanted == kHandlePattern) {
        return hex(8, kMixed) + "-" + hex(4, kMixed) + "-" + hex(4, kMixed) + "-" + hex(4, kMixed) + "-" +
               hex(12, kMixed);
      }
      if (wanted == kRootPattern) {
        // The smallest root number, an ordinary one, and the largest value of an unsigned 32-bit
        // integer.
        static constexpr std::string_view kRoots[] = {"1", "42", "4294967295"};
        return std::string(kRoots[below(3)]);
      }
      if (wanted == kAssetPattern) return "b3-" + hex(64, "0123456789abcdef");
      throw std::logic_error("no values for the pattern " + wanted);
    }
    const auto least = static_cast<std::size_t>(bound(form, "minLength", 0));
    // Long limits are cut to eight pieces above the minimum: minLength 1 with maxLength 4096 gives
    // least 1 and most 9, so one to nine pieces are drawn. The maximum must not be below the
    // minimum, or the unsigned subtraction wraps.
    const auto most = std::min(static_cast<std::size_t>(bound(form, "maxLength", 1e9)), least + 8);
    // Each piece is one character, as JSON Schema counts length, although "é" and the emoji take
    // several UTF-8 bytes. The quote, backslash and newline make the printer escape and the parser
    // unescape.
    static constexpr std::string_view kPieces[] = {"a", "Z", " ", "é", "-", "\"", "\\", "\n", "😀"};
    std::string out;
    for (std::size_t n = least + below(most - least + 1); n > 0; --n) out += kPieces[below(std::size(kPieces))];
    return out;
  }

  Value whole(const Value& form) {
    // Without bounds the draw runs from -1000 to 1000. Declared inclusive bounds are clamped to a
    // million either way, so an index allowed up to the largest safe integer is drawn from 0 to
    // 1000000.
    auto least = static_cast<std::int64_t>(std::max(bound(form, "minimum", -1000), -1e6));
    auto most = static_cast<std::int64_t>(std::min(bound(form, "maximum", 1000), 1e6));
    // An exclusive bound replaces the inclusive one and is moved one step inwards:
    // exclusiveMinimum 0 makes the least value 1.
    if (form.find("exclusiveMinimum") != nullptr) least = static_cast<std::int64_t>(bound(form, "exclusiveMinimum", 0)) + 1;
    if (form.find("exclusiveMaximum") != nullptr) most = static_cast<std::int64_t>(bound(form, "exclusiveMaximum", 0)) - 1;
    // The + 1 makes the upper end reachable: bounds 0 and 7 give eight choices, 0 to 7. `most`
    // must not be below `least`.
    const std::int64_t value = least + static_cast<std::int64_t>(below(static_cast<std::size_t>(most - least + 1)));
    // The JSON value keeps negative and unsigned integers as separate kinds, so the sign decides
    // which constructor is used.
    return value < 0 ? Value::integer(value) : Value::unsigned_integer(static_cast<std::uint64_t>(value));
  }

  Value number(const Value& form) {
    // An inclusive bound wins over an exclusive one, and the plain default applies only when
    // neither is present.
    const double least = std::max(bound(form, "minimum", bound(form, "exclusiveMinimum", -1000)), -1e6);
    const double most = std::min(bound(form, "maximum", bound(form, "exclusiveMaximum", 1000)), 1e6);
    // The factor lies between 0.05 and 0.95, which keeps the draw off both ends, so exclusive
    // bounds need no branch of their own. The price is that a bound itself is not drawn here.
    const double x = least + (most - least) * (0.05 + 0.9 * std::uniform_real_distribution<double>(0, 1)(rng_));
    // Now and then a whole number inside the bounds, as a JSON integer.
    if (below(4) == 0) {
      const double whole = std::round(x);
      // Rounding can land on a bound, which may be exclusive, so both comparisons are strict. For
      // a range of 0 to 1 the rounded value is 0 or 1, both are refused, and the fraction below is
      // returned instead.
      if (whole > least && whole < most) {
        return whole < 0 ? Value::integer(static_cast<std::int64_t>(whole))
                         : Value::unsigned_integer(static_cast<std::uint64_t>(whole));
      }
    }
    // Rounding to three decimals moves the value by at most 0.0005, which the five percent margin
    // absorbs for ranges wider than 0.01.
    return Value::floating(std::round(x * 1000) / 1000);
  }

  Value list(const Value& form) {
    Value::Array elements;
    // A tuple gets exactly one element for each listed form, in order, and the item counts are not
    // looked at.
    if (const Value* tuple = form.find("prefixItems")) {
      for (const Value& element : tuple->as_array()) elements.push_back(valid(element));
      return Value::array(std::move(elements));
    }
    const auto least = static_cast<std::size_t>(bound(form, "minItems", 0));
    // At most three elements above the minimum: minItems 1 without a maximum gives one to four.
    // This keeps nested lists, such as the edits of a batch, small.
    const auto most = std::min(static_cast<std::size_t>(bound(form, "maxItems", 1e9)), least + 3);
    // "items" is dereferenced unchecked, so a list form that is not a tuple must have it whenever
    // an element is drawn.
    for (std::size_t n = least + below(most - least + 1); n > 0; --n) elements.push_back(valid(*form.find("items")));
    return Value::array(std::move(elements));
  }

  // Each draw advances this one generator, so adding, removing or reordering draws changes the
  // values that follow.
  std::mt19937 rng_;
};

// What the rounds leave behind: the written argument objects with their tool names, for ajv, and a
// count of the rounds that ran to their end.
struct Generated {
  std::vector<testing::ToolValue> written;
  std::size_t records = 0;
};

// The record form of a published input schema: the schema without "$schema".
Value record_form(const Value& schema) {
  // A copy, so that removing the member leaves the caller's schema as it was.
  Value form = schema;
  (void)form.remove("$schema");
  return form;
}

// Draws `rounds` records of T from `seed` and checks each.
template <typename T>
void check_generated(std::string_view tool, const Value& schema, std::uint32_t seed, int rounds, Generated& out) {
  FormValues values(seed);
  const Value form = record_form(schema);
  // The declared member order, which gives each member its place in the array form.
  const auto names = T::spec().member_names();
  for (int round = 0; round < rounds; ++round) {
    // Every member for the array form, cut after a random position past the
    // last required one; the object form leaves optional members out by chance.
    const bool all = round % 2 == 1;
    const Value object = values.object(form, all);
    SCOPED_TRACE(std::string(tool) + " " + text_of(object));
    const auto decoded = params::decode<T>(object);
    // A fatal assertion returns from this function only. The tool's remaining rounds are skipped,
    // the other tools still run, and the record count comes out short.
    ASSERT_TRUE(decoded) << decoded.error().message();
    if (all) {
      // The whole array, and one cut short past the last required member: a
      // member held by position refuses the short array by its length.
      std::size_t first_cut = 0;
      // Ends one past the last required member, so an optional member standing before it cannot be
      // cut. In ImportPng `y` is the sixth of seven members and only `name` follows, so first_cut
      // is 6 and the random cut is 6 or 7, with `parent` kept either way.
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (FormValues::is_required(form, names[i])) first_cut = i + 1;
      }
      for (const std::size_t cut : {names.size(), first_cut + values.below(names.size() - first_cut + 1)}) {
        Value::Array elements;
        // The lookup cannot come back empty, because the object was drawn with all its members. It
        // goes by name, since the schema's property order need not be the declared order.
        for (std::size_t i = 0; i < cut; ++i) elements.push_back(*object.find(names[i]));
        Value trimmed = object;
        // Removes the same tail from the object form, so both decodes describe one record and can
        // be compared.
        for (std::size_t i = cut; i < names.size(); ++i) (void)trimmed.remove(names[i]);
        const auto by_position = params::decode<T>(Value::array(std::move(elements)));
        const auto by_name = params::decode<T>(trimmed);
        ASSERT_TRUE(by_name) << by_name.error().message();
        // Only a shortened array may be refused, and only with the length message. The full array
        // falls through to the assertion below.
        if (!by_position && cut < names.size()) {
          EXPECT_TRUE(by_position.error().message().starts_with("invalid length " + std::to_string(cut) + ", "))
              << by_position.error().message();
          continue;
        }
        ASSERT_TRUE(by_position) << "cut after " << cut << ": " << by_position.error().message();
        EXPECT_EQ(*by_position, *by_name) << "cut after " << cut;
      }
    }
    // Goes through text rather than decoding the written value directly, so escapes and number
    // spelling are tested as well.
    const Value written = T::spec().write(*decoded);
    const std::string text = text_of(written);
    const auto again = params::decode<T>(json_of(text));
    ASSERT_TRUE(again) << text << ": " << again.error().message();
    EXPECT_EQ(*again, *decoded) << text;
    out.written.push_back({std::string(tool), written});
    ++out.records;
  }
}

const SessionTool& tool_named(std::string_view name) {
  for (const SessionTool& tool : session_tools()) {
    if (tool.name == name) return tool;
  }
  // A misspelt tool name ends the test here instead of drawing from the wrong schema.
  throw std::logic_error("no such tool");
}

Value published_schema(std::string_view tool) {
  // This tool has no input_schema function of its own in the session table, so it must be caught
  // before the call below.
  if (tool == "add_interaction") return *prototype::tool_schema(tool);
  return *tool_named(tool).input_schema();
}

template <typename T>
void generate(std::string_view tool, Generated& out) {
  // Each tool its own seed, so that adding one leaves the others' values.
  std::uint32_t seed = 20261217;
  // Unsigned overflow wraps and is well defined. The seed depends on the tool's spelling alone, so
  // reordering the calls in generate_all keeps the values and renaming a tool changes them.
  for (char c : tool) seed = seed * 31 + static_cast<unsigned char>(c);
  // Of the 24 rounds, the twelve even ones drop optional members by chance and the twelve odd ones
  // draw the whole record and also try the array form.
  check_generated<T>(tool, published_schema(tool), seed, 24, out);
}

Generated generate_all() {
  Generated out;
  generate<OpenProject>("open_project", out);
  generate<NewProject>("new_project", out);
  generate<SaveProject>("save_project", out);
  generate<GetStyles>("get_styles", out);
  for (std::string_view empty :
       {"list_project_roots", "get_project", "list_scenes", "get_state", "get_capabilities", "get_diagnostics"}) {
    // Six tools share the one empty record, yet each still counts as a tool with its own seed and
    // rounds.
    generate<params::Empty>(empty, out);
  }
  generate<ExportPng>("export_png", out);
  generate<ExportNode>("export_node", out);
  generate<ImportPng>("import_png", out);
  generate<ApplyEdits>("apply_edits", out);
  generate<CreateFrame>("create_frame", out);
  generate<CreateText>("create_text", out);
  generate<CreateScene>("create_scene", out);
  generate<CreateSceneInstance>("create_scene_instance", out);
  generate<DeleteNode>("delete_node", out);
  generate<RenameNode>("rename_node", out);
  generate<RenameScene>("rename_scene", out);
  generate<RestackNode>("restack_node", out);
  generate<CreateStyle>("create_style", out);
  generate<SetStyle>("set_style", out);
  generate<SetNodeStyle>("set_node_style", out);
  generate<ClearNodeStyle>("clear_node_style", out);
  generate<SetOverride>("set_override", out);
  generate<SetTextStyle>("set_text_style", out);
  generate<SetTextSpans>("set_text_spans", out);
  generate<SetNodeText>("set_node_text", out);
  generate<CreatePath>("create_path", out);
  generate<CombinePaths>("combine_paths", out);
  generate<SetSizing>("set_sizing", out);
  generate<SetConstraints>("set_constraints", out);
  generate<SetAutoLayout>("set_auto_layout", out);
  generate<SetFrameScroll>("set_frame_scroll", out);
  generate<SetNodeFill>("set_node_fill", out);
  generate<SetNodeStrokes>("set_node_strokes", out);
  generate<SetNodeEffects>("set_node_effects", out);
  generate<SetNodeExports>("set_node_exports", out);
  generate<SetNodeCornerRadius>("set_node_corner_radius", out);
  generate<AddInteraction>("add_interaction", out);
  generate<params::Nodes>("get_nodes", out);
  generate<params::Select>("select_nodes", out);
  generate<params::Activate>("activate_scene", out);
  generate<params::Screenshot>("screenshot", out);
  return out;
}

TEST(GeneratedRecords, DecodeWriteBackAndDecodeEqualForEveryTool) {
  const Generated generated = generate_all();
  // 46 tools at 24 rounds each make 1104 records. A new tool needs a generate call and a higher
  // count here and in the test below.
  EXPECT_EQ(generated.records, 46u * 24u);
}

TEST(GeneratedRecords, GoldenSchemasCompileStrictAndAcceptEveryWrittenObject) {
  const std::string folder = florn::base_testing::checkout_folder() + "/desktop/mcp/session_params/golden/";
  std::vector<testing::ToolSchema> schemas;
  for (const SessionTool& tool : session_tools()) {
    std::string name(tool.name);
    if (tool.input_schema == nullptr) {
      // add_interaction publishes the prototype tools' own form.
      schemas.push_back({name, prototype::tool_schema(tool.name)});
      continue;
    }
    // The schemas checked here come from the golden files, while the values are drawn from the
    // published ones, so a disagreement between the two can surface as a refused object.
    std::ifstream in(folder + name + ".json");
    ASSERT_TRUE(in) << "no golden file for " << name;
    std::stringstream text;
    text << in.rdbuf();
    schemas.push_back({name, std::make_shared<const Value>(json_of(text.str()))});
  }
  // Generated afresh, so this test does not depend on the other having run; the fixed seeds give
  // the same records.
  const Generated generated = generate_all();
  const auto check = testing::check_with_ajv(schemas, generated.written);
  ASSERT_TRUE(check) << check.error();
  EXPECT_EQ(check->compiled, 46u);
  // Each fault is reported as a separate non-fatal failure, so one run shows them together.
  for (const std::string& fault : check->faults) ADD_FAILURE() << fault;
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params
