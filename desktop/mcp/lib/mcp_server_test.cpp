// The server object: the tool list joined with the manifest, the call
// pipeline, the dispatcher, and the road of a tool whose call path is not
// built yet (the link lock, a real connection attempt, a refusal).

#include "mcp/lib/mcp_server.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/testing/json_text.hpp"
#include "mcp/testing/recording_link.hpp"
#include "mcp/testing/stand_in_editor.hpp"

namespace florn::mcp {
namespace FLORN_UNIT {

using testing::json_of;
using testing::text_of;

// The refusal a call gets when it needs the editor and the credential file is absent, which is the
// state server_without_editor sets up. A test that sees this text knows the call passed its
// argument checks and went on to the link.
constexpr std::string_view kMissing =
    "Florn is not running. The Florn control credential is missing. Restart Florn and this MCP server together.";
// Stands for a credential of 64 characters. The last test writes it to a file with a newline after
// it and still gets as far as the connection attempt, so the trailing newline must not spoil the
// credential.
const std::string kToken(64, 'a');

// Drives one coroutine to its end on a private io_context, so each call in a test is synchronous
// and leaves no work behind for the next one.
rpc::MethodResult run(std::function<asio::awaitable<rpc::MethodResult>()> body) {
  asio::io_context io;
  std::optional<rpc::MethodResult> out;
  // co_spawn gets the lambda itself and not the awaitable it returns, so asio keeps the lambda and
  // its captures alive while the coroutine is suspended. The captured locals outlive it because
  // io.run() below blocks until the context has no work left.
  asio::co_spawn(io, [&]() -> asio::awaitable<void> { out.emplace(co_await body()); }, asio::detached);
  io.run();
  // MethodResult is moved out through an optional because it has to exist before the coroutine has
  // produced a value.
  return std::move(*out);
}

// The tool records as a client receives them.
std::vector<json::Value> listed(const McpServer& server) {
  std::vector<json::Value> records;
  // to_json copies each record into a tree of its own, so the returned values stay usable after
  // the server is gone. Several tests rely on this by passing a temporary server.
  for (const ToolRecord& tool : server.tools()) records.push_back(tool.to_json());
  return records;
}

// The file "absent" is not created, so reading the credential fails and the port is not what the
// refusal complains about. The server keeps the path as a string; building it makes no connection.
McpServer server_without_editor(const testing::Folder& folder, std::uint16_t port = 1) {
  return McpServer(control::ControlConfig{port, std::chrono::milliseconds(5000), (folder.path / "absent").string()});
}

// "error: TEXT" for a refused tool result, "ok: TEXT" for another, "rpc CODE
// MESSAGE" for a protocol error.
std::string outcome_of(const rpc::MethodResult& result) {
  // A protocol error has no tool result to look into, so it has to be told apart before "content"
  // and "isError" are read. For example, code -32602 with the message "Unknown tool" becomes "rpc
  // -32602 Unknown tool".
  if (!result) return fmt::format("rpc {} {}", result.error().code, result.error().message);
  const auto& content = result->find("content")->as_array();
  // The text below is taken from the first content item, so a result with a second item would
  // otherwise lose it unnoticed.
  EXPECT_EQ(content.size(), 1u);
  const bool error = result->find("isError")->as_bool();
  return fmt::format("{}: {}", error ? "error" : "ok", content.front().find("text")->as_string());
}

// The link is compared as a shared_ptr, so the client must hold the very object given to
// with_link. Building the server must not connect, ask for a version or set a client name.
TEST(McpServer, AnInProcessServerCarriesTheFixedSettingsAndItsLink) {
  const auto link = std::make_shared<testing::RecordingLink>();
  const auto server = McpServer::with_link(link);
  const auto& client = server.link_state()->client;
  EXPECT_EQ(client.config().port, 0);
  EXPECT_EQ(client.config().timeout.count(), 15000);
  EXPECT_EQ(client.config().token_file, "");
  EXPECT_EQ(client.link(), link);
  EXPECT_FALSE(client.version().has_value());
  EXPECT_FALSE(client.connected());
  EXPECT_FALSE(server.session_state()->client.has_value());
}

TEST(McpServer, ListsEveryToolOnceByNameWithTheManifestsWords) {
  const testing::Folder folder;
  const McpServer server = server_without_editor(folder);
  const auto tools = listed(server);
  // A fatal check, because front() and back() below need a list that is not empty. A tool added or
  // removed changes this count, and the titled count or the hint table further down may have to
  // follow.
  ASSERT_EQ(tools.size(), 136u);
  EXPECT_EQ(tools.front().find("name")->as_string(), "activate_scene");
  EXPECT_EQ(tools.back().find("name")->as_string(), "ungroup_node");
  std::size_t titled = 0;
  // Counts tools by the exact text of their annotations, so a change to one hint of one tool moves
  // it from one group to another and shows up as two wrong counts.
  std::map<std::string, std::size_t> combinations;
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const json::Value& tool = tools[i];
    const std::string_view name = tool.find("name")->as_string();
    SCOPED_TRACE(name);
    if (i > 0) {
      // Strictly less proves two things at once: the order is by name, and no name occurs twice.
      EXPECT_LT(tools[i - 1].find("name")->as_string(), name);
    }
    for (const auto& member : tool.as_object()) {
      // Refuses any member beyond the five of the tool record, so a new field cannot reach clients
      // without this test being changed.
      EXPECT_TRUE(member.name == "name" || member.name == "title" || member.name == "description" ||
                  member.name == "inputSchema" || member.name == "annotations")
          << member.name;
    }
    if (tool.find("title") != nullptr) ++titled;
    EXPECT_NE(tool.find("description"), nullptr);
    EXPECT_EQ(tool.find("inputSchema")->find("type")->as_string(), "object");
    const json::Value& hints = *tool.find("annotations");
    // Exactly four members means all four hints are spelled out for each tool, and that the
    // annotations carry no title of their own.
    ASSERT_EQ(hints.as_object().size(), 4u);
    EXPECT_FALSE(hints.find("openWorldHint")->as_bool());
    ++combinations[text_of(hints)];
  }
  // The other 59 of the 136 tools have no title, and for them the member is left out of the record
  // altogether.
  EXPECT_EQ(titled, 77u);
  // Takes the hints in the order read-only, destructive, idempotent, but writes them in the order
  // the serialized text has, destructive first. The doubled braces are fmt's escape for literal
  // ones.
  const auto hints = [](bool read_only, bool destructive, bool idempotent) {
    return fmt::format(R"({{"destructiveHint":{},"idempotentHint":{},"openWorldHint":false,"readOnlyHint":{}}})",
                       destructive, idempotent, read_only);
  };
  // The groups add up to the whole list: 22 + 61 + 40 + 12 + 1 = 136. The single destructive tool
  // that is not idempotent is combine_paths, which a later test checks by name.
  EXPECT_EQ(combinations, (std::map<std::string, std::size_t>{{hints(true, false, true), 22},
                                                               {hints(false, false, true), 61},
                                                               {hints(false, false, false), 40},
                                                               {hints(false, true, true), 12},
                                                               {hints(false, true, false), 1}}));
  // Two listings are equal, and so is the list of an in-process server.
  EXPECT_EQ(listed(server), tools);
  // The list depends on the registry and the manifest and not on the way the editor is reached, so
  // both kinds of server must give the same one.
  EXPECT_EQ(listed(McpServer::with_link(std::make_shared<testing::RecordingLink>())), tools);
}

// tools/list sends the list written straight from the records, and a call
// looks its one record up: both as the joined list has them.
TEST(McpServer, WrittenListAndOneRecordLookupsMatchTheList) {
  const testing::Folder folder;
  const McpServer server = server_without_editor(folder);
  // Two separate ways of producing the list meet here: the tree from list_tools, and the text
  // written from the records when the server was built. They must agree byte for byte, member
  // order included.
  EXPECT_EQ(text_of(server.list_tools()), R"({"tools":)" + server.tool_list_text() + "}");
  for (const ToolRecord& record : server.tools()) {
    // tools() returns copies, while tool() points into the list the server holds, so the pointer
    // is good for as long as the server lives.
    const ToolRecord* one = server.tool(record.name);
    ASSERT_NE(one, nullptr) << record.name;
    EXPECT_EQ(text_of(one->to_json()), text_of(record.to_json()));
    // Comparing the shared_ptrs compares addresses, not contents. A deep copy of the schema would
    // pass the text comparison above and fail here.
    EXPECT_EQ(one->input_schema, record.input_schema) << "schemas are shared, not copied";
  }
  // The lookup is exact: neither a different case nor a trailing space finds a tool.
  EXPECT_EQ(server.tool("Screenshot"), nullptr);
  EXPECT_EQ(server.tool("get_state "), nullptr);
}

TEST(McpServer, ToolRecordsCarryTheirTitlesAndDescriptions) {
  const testing::Folder folder;
  std::map<std::string, json::Value> by_name;
  for (auto& tool : listed(server_without_editor(folder))) by_name[std::string(tool.find("name")->as_string())] = tool;
  // A sample of the tools without a title. The member must be absent, not present with a null or
  // empty value.
  for (const std::string_view untitled : {"list_scenes", "create_frame", "undo", "press_key"}) {
    EXPECT_EQ(by_name[std::string(untitled)].find("title"), nullptr) << untitled;
  }
  const std::pair<std::string, std::string> titles[] = {
      {"screenshot", "A picture of the canvas"},
      {"combine_paths", "Union, subtract, intersect or exclude paths"},
      {"import_zqv", "Import a Tovrek design, replacing the open document"},
      {"click", "Click a point on the canvas"},
      {"get_recovery", "Unsaved work left behind by a crash"},
      {"list_devices", "List prototype devices"},
  };
  for (const auto& [name, title] : titles) EXPECT_EQ(by_name[name].find("title")->as_string(), title) << name;
  EXPECT_EQ(by_name["list_comments"].find("description")->as_string(),
            "Read comments, their targets, list status and ordered messages. Defaults to open comments; optionally "
            "filter by scene. Observation only.");
  EXPECT_EQ(by_name["redo"].find("description")->as_string(),
            "Redo the most recently undone change, walking the undo history forward again. Reports an error when "
            "there is none.");
  // Pins the one combination of hints that a single tool has, so the group count in the listing
  // test cannot be met by some other tool.
  const auto combine = by_name["combine_paths"].find("annotations");
  EXPECT_TRUE(combine->find("destructiveHint")->as_bool());
  EXPECT_FALSE(combine->find("idempotentHint")->as_bool());
  // Neither tool takes arguments, so their published schemas must be the same text.
  EXPECT_EQ(text_of(*by_name["get_recovery"].find("inputSchema")), text_of(*by_name["get_state"].find("inputSchema")));
}

// What a tool's input schema offers a client: every member name at any
// depth, those that some object may leave out, and every word an "enum"
// or "const" allows.
struct SchemaWords {
  // Names from all depths are pooled, so a description may mention a nested member without saying
  // where it sits.
  std::set<std::string> members;
  // Kept by name alone: a name that one object requires and another lets out is in this set.
  std::set<std::string> optional;
  // Only string words are kept; numbers, booleans and null in an "enum" or "const" are passed
  // over.
  std::set<std::string> values;
};

// Walks the schema recursively and adds to `out`, which it does not clear. For {"properties":
// {"a": {"enum": ["x", "y"]}, "b": {}}, "required": ["a"]} it gives the members a and b, the
// optional name b and the values x and y.
void collect_words(const json::Value& schema, SchemaWords& out) {
  // Lists of alternative schemas are arrays, so each item is walked as a schema of its own. Plain
  // strings in an array end at the kind check below.
  if (schema.kind() == json::Value::Kind::Array) {
    for (const json::Value& item : schema.as_array()) collect_words(item, out);
    return;
  }
  if (schema.kind() != json::Value::Kind::Object) return;
  std::set<std::string> required;
  // Read before the members are walked, because "required" may stand after "properties" in the
  // object. It applies to this object only; each nested schema gathers its own set.
  if (const json::Value* listed = schema.find("required"); listed && listed->kind() == json::Value::Kind::Array) {
    for (const json::Value& name : listed->as_array()) required.insert(std::string(name.as_string()));
  }
  for (const auto& member : schema.as_object()) {
    if (member.name == "properties" && member.value.kind() == json::Value::Kind::Object) {
      for (const auto& property : member.value.as_object()) {
        out.members.emplace(property.name);
        if (!required.contains(property.name.str())) out.optional.emplace(property.name);
        // The property's name is data, but its value is again a schema, which may hold further
        // objects and enumerations.
        collect_words(property.value, out);
      }
    } else if (member.name == "enum" || member.name == "const") {
      // "const" holds one bare value where "enum" holds an array; wrapping it in an array lets one
      // loop serve both.
      const json::Value::Array one{member.value};
      for (const json::Value& word : member.name == "enum" ? member.value.as_array() : one) {
        if (word.kind() == json::Value::Kind::String) out.values.insert(std::string(word.as_string()));
      }
    } else if (member.name != "default" && member.name != "description") {
      // Reaches schemas nested under any other keyword. "default" and "description" are kept out
      // above because they hold a value and prose, and words found there are not ones the schema
      // allows.
      collect_words(member.value, out);
    }
  }
}

// The texts of `description` between pairs of `mark`; none when a mark is
// left unpaired.
std::optional<std::vector<std::string>> marked(std::string_view description, char mark) {
  // Stays empty for a text without marks, which is a valid result and different from nullopt. For
  // "`x`, `y`" the pairs are found at 0 and 2, then at 5 and 7, giving x and y.
  std::vector<std::string> found;
  for (std::size_t at = description.find(mark); at != std::string_view::npos; at = description.find(mark, at + 1)) {
    const std::size_t end = description.find(mark, at + 1);
    // An odd number of marks rejects the whole text, since it is not known which mark lacks its
    // partner.
    if (end == std::string_view::npos) return std::nullopt;
    found.emplace_back(description.substr(at + 1, end - at - 1));
    // Moves on to the closing mark, so that the next search starts after it and does not take it
    // for an opening one.
    at = end;
  }
  return found;
}

// A description names members in backticks and lists enumeration words in
// double quotes: each must be one the tool's schema offers (a backticked
// name may also be another tool's).
TEST(McpServer, EveryDescriptionNamesOnlyWhatItsSchemaOffers) {
  const testing::Folder folder;
  const auto tools = listed(server_without_editor(folder));
  // All names are gathered before any description is read, since a description may point to a tool
  // that comes later in the list.
  std::set<std::string> names;
  for (const json::Value& tool : tools) names.insert(std::string(tool.find("name")->as_string()));
  for (const json::Value& tool : tools) {
    const std::string_view name = tool.find("name")->as_string();
    SCOPED_TRACE(name);
    SchemaWords words;
    collect_words(*tool.find("inputSchema"), words);
    const std::string_view description = tool.find("description")->as_string();
    const auto members = marked(description, '`');
    const auto values = marked(description, '"');
    // Fatal, because the loops below dereference both optionals.
    ASSERT_TRUE(members.has_value()) << "an unpaired backtick in: " << description;
    ASSERT_TRUE(values.has_value()) << "an unpaired double quote in: " << description;
    for (const std::string& member : *members) {
      EXPECT_TRUE(words.members.contains(member) || names.contains(member))
          << "`" << member << "` is neither a member of the schema nor a tool";
    }
    for (const std::string& value : *values) {
      // Stricter than the check for backticks: a quoted word has to be an allowed value of this
      // tool's own schema, and another tool's name does not excuse it.
      EXPECT_TRUE(words.values.contains(value)) << "\"" << value << "\" is not a word the schema allows";
    }
  }
}

// The members a description calls optional: the backticked names of a
// sentence that opens "Optional:" (what they hold may be named beside
// them), and the one name that follows the word "optional".
struct CalledOptional {
  // Names from an "Optional:" sentence. Some may be nested or belong to something else, so the
  // caller filters them by the tool's own members.
  std::vector<std::string> listed;
  // Names directly after the word "optional", which are claims about that one member at whatever
  // depth it is declared.
  std::vector<std::string> named;
  bool operator==(const CalledOptional&) const = default;
};

CalledOptional called_optional(std::string_view description) {
  CalledOptional called;
  for (std::size_t at = description.find("Optional:"); at != std::string_view::npos;
       at = description.find("Optional:", at + 1)) {
    // A sentence ends at a full stop followed by a space, so a stop inside a number or a file name
    // does not cut it short. Without such an end the sentence runs to the end of the text.
    const std::size_t end = description.find(". ", at);
    const auto inside = marked(description.substr(at, end == std::string_view::npos ? end : end - at), '`');
    // A sentence with an unpaired backtick adds nothing here; the test before this one already
    // fails on a description with an odd number of them.
    if (inside) called.listed.insert(called.listed.end(), inside->begin(), inside->end());
  }
  // The lower-case word, the space and the backtick are all part of the match, so the "Optional:"
  // form is not counted a second time.
  constexpr std::string_view kWord = "optional `";
  for (std::size_t at = description.find(kWord); at != std::string_view::npos; at = description.find(kWord, at + 1)) {
    const std::size_t from = at + kWord.size();
    const std::size_t end = description.find('`', from);
    // Without a closing backtick the name has no end, so nothing is recorded.
    if (end != std::string_view::npos) called.named.emplace_back(description.substr(from, end - from));
  }
  return called;
}

// A member a description calls optional is one its schema lets a client
// leave out: a tool's own member listed after "Optional:" is not in its
// "required" (create_path's `index` is), and a member named "optional"
// may be left out where it is declared.
TEST(McpServer, EveryMemberADescriptionCallsOptionalMayBeLeftOut) {
  const testing::Folder folder;
  // Counts the claims really compared, so that the test cannot pass merely because no description
  // matched either wording.
  std::size_t checked = 0;
  for (const json::Value& tool : listed(server_without_editor(folder))) {
    const std::string_view name = tool.find("name")->as_string();
    SCOPED_TRACE(name);
    const json::Value& schema = *tool.find("inputSchema");
    SchemaWords words;
    collect_words(schema, words);
    std::set<std::string> own;
    std::set<std::string> required;
    // Only the top level of the schema, because `required` below is read from the top level too.
    for (const auto& property : schema.find("properties")->as_object()) own.insert(property.name.str());
    // A schema without "required" leaves the set empty, and each of its own members may then be
    // left out.
    if (const json::Value* listed = schema.find("required")) {
      for (const json::Value& member : listed->as_array()) required.insert(std::string(member.as_string()));
    }
    const CalledOptional called = called_optional(tool.find("description")->as_string());
    for (const std::string& member : called.listed) {
      // A nested member named beside an optional one is skipped, because the top-level "required"
      // says nothing about it.
      if (!own.contains(member)) continue;
      EXPECT_FALSE(required.contains(member)) << "`" << member << "` is listed as optional and is required";
      ++checked;
    }
    for (const std::string& member : called.named) {
      // Checked against the names gathered at any depth, since this wording may describe a member
      // of a nested object.
      EXPECT_TRUE(words.optional.contains(member)) << "`" << member << "` is called optional and is required";
      ++checked;
    }
  }
  EXPECT_GE(checked, 4u) << "the descriptions name their optional members";
  // Checks the parser itself. `fill` and `name` stand inside the "Optional:" sentence, `index`
  // comes after its full stop and is not counted, and `alpha` is found through the word before it.
  EXPECT_EQ(called_optional("Optional: a `fill` and a `name`. Then `index`, an optional `alpha`."),
            (CalledOptional{{"fill", "name"}, {"alpha"}}));
}

// Each description against what its tool's schema and handler do: what
// it must say, and the old promises it must no longer make.
TEST(McpServer, DescriptionsPromiseWhatTheToolsDo) {
  // The sentence the colour-taking tools in the table must share word for word. Its numbers hold:
  // 0x33 is 51 and 51/255 = 0.2, 0x66 is 102 and 102/255 = 0.4, and 0xFF gives 1.0.
  const std::string colour = "Red, green and blue are sRGB channels in 0..1, as in CSS (#3366FF = 0.2, 0.4, 1.0).";
  struct Row {
    // A tool may have more than one row, as import_svg and export_png do; each row is checked
    // separately.
    std::string tool;
    // Matched as exact pieces of text, case and punctuation included, so rewording a description
    // can mean editing its row.
    std::vector<std::string> says;
    // Must not occur anywhere in the description, not even inside a longer word: "scale" also
    // rules out "scaled".
    std::vector<std::string> never;
  };
  const std::vector<Row> rows{
      {"create_shape", {"\"ellipse\"", "\"polygon\"", "\"star\"", "\"line\"", "A rectangle is a frame", "`create_frame`"},
       {"rectangle, ellipse"}},
      {"set_text_style", {"paragraph properties", "takes its default", "`set_text_spans`"},
       {"typography: family", "Omitted members keep their values", "font limits"}},
      {"set_text_spans", {"whole text", "joined together become the node's text", "`set_node_text`", colour},
       {"decoration", "character range", "must not run past"}},
      {"create_text", {"`content`", "`x`, `y`", "`size`", "`parent`"}, {"optional typography", "font spellings"}},
      {"create_path", {"`subpaths`", "`index` places it", colour}, {"SVG path data", "with the child `index`"}},
      {"import_svg", {"`relative`", "`root`"}, {"SVG text"}},
      {"import_theme", {"`package`", "`export_theme`"}, {"relative path", "approved root"}},
      {"save_project", {"`path`", "`root`", "both are required"}, {"its own path"}},
      {"get_asset_status", {"one image or font asset", "`asset`"}, {"List the document's"}},
      {"export_node", {"`format`", "\"png\"", "\"jpeg\"", "\"webp\"", "\"pdf\"", "`setting`", colour},
       {"SVG", "by the suffix"}},
      {"export_png", {"`target`", "\"scene\"", "\"node\"", "\"artboard\"", "`width` by `height`", colour},
       {"selection", "scale"}},
      {"set_node_fill", {"solid colours", "`colors`", "`set_node_paints`", colour}, {"a gradient or an image paint"}},
      {"import_svg", {"Returns the group's fresh handle as the one entry of nodes", "hugs its children", "get_diagnostics"},
       {"readback"}},
      {"import_png", {"Returns the new node's fresh handle as the one entry of nodes", "get_nodes"}, {"exact readback"}},
      {"export_png", {"transient allocation limit that get_capabilities lists", "the largest size of the same shape"},
       {}},
      {"set_document_grid", {"`pixel_grid`", "`snap_to_pixel`"}, {"spacing", "subdivisions"}},
      {"set_node_blend_mode", {"\"normal\"", "\"multiply\"", "\"screen\"", "\"linear dodge\"", "\"exclusion\""},
       {"overlay", "and the rest"}},
      {"set_node_style",
       {"\"fill\"", "\"stroke\"", "\"text\"", "omit `slot`", "a text has no \"fill\" slot", "takes no slot"},
       {"effect slot", "a text style styles the text"}},
      {"clear_node_style",
       {"\"fill\" on a text clears its text colour", "without a refusal", "with the kind \"color\" only"},
       {"A slot with no style is refused"}},
      {"detach_style", {"with the kind \"color\" only", "`slot`"}, {}},
      // What the handlers accept, said as accepted: an empty scene or style
      // name, any mode or constraint on any node, a slot or override that
      // holds nothing, an index past the end.
      {"rename_scene", {"may be empty", "256 characters"}, {"An empty name is refused"}},
      {"rename_style", {"may be empty", "256 characters"}, {"An empty name is refused"}},
      {"set_sizing", {"Every node takes every mode", "`min` and `max`"}, {"Hug needs", "anything else is refused"}},
      {"clear_override", {"without a refusal", "more than two handles"}, {"A property with no override is refused"}},
      {"create_scene_instance", {"past the end appends"}, {}},
      {"set_constraints", {"Every node stores its constraints", "`position`"}, {"others are refused"}},
      {"set_override", {"one or two handles", "100000 characters"}, {}},
      {"set_point_kind", {"`smooth` true", "a corner"}, {"symmetric"}},
      {"move_path_handle", {"\"outgoing\"", "\"incoming\"", "Only that handle moves"}, {"stay in line"}},
      {"get_path", {"segments", "bounds", "no stored kind"}, {"every point, its kind"}},
      {"add_path_point", {"`point`", "0 puts it before the start", "n + 1 after the end"}, {"at the end of one subpath"}},
      {"move_node", {"`x`, `y`", "not an offset"}, {"or by an offset"}},
      {"get_project", {"attached libraries"}, {"unsaved changes"}},
      {"group_nodes", {"one or more"}, {"two or more"}},
      {"get_instance_nodes", {"`path`", "stored values", "resolvedAppearance"},
       {"which of their properties are overridden"}},
      {"create_style", {"\"color\"", "\"text\"", "\"effect\"", "style list", "subject", colour},
       {"return its fresh handle"}},
      {"create_scene", {"scene list", "the end when omitted"}, {"handle and index"}},
      {"align_nodes", {"readback of the first node"}, {"readback of each node"}},
      {"distribute_nodes", {"readback of the first node"}, {"readback of each node"}},
      {"ungroup_node", {"first child it released"}, {"the children's readback"}},
      {"scale_nodes", {"the handles it was given"}, {"Returns the exact readback"}},
      {"export_html", {"one frame node", "`node`"}, {"a scene or frame", "Export a scene"}},
      {"get_state", {"without handles", "`get_nodes`"}, {"the layer tree"}},
  };
  const testing::Folder folder;
  std::map<std::string, std::string> descriptions;
  for (const json::Value& tool : listed(server_without_editor(folder))) {
    descriptions[std::string(tool.find("name")->as_string())] = std::string(tool.find("description")->as_string());
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tool);
    // Has to come before the lookup by operator[], which would insert an empty description for a
    // misspelled tool, and an empty text passes all the `never` checks.
    ASSERT_TRUE(descriptions.contains(row.tool));
    const std::string& description = descriptions[row.tool];
    for (const std::string& said : row.says) EXPECT_NE(description.find(said), std::string::npos) << said;
    for (const std::string& unsaid : row.never) EXPECT_EQ(description.find(unsaid), std::string::npos) << unsaid;
  }
}

TEST(McpServer, DispatcherMatchesNamesExactlyAndDecodesTheRecord) {
  const testing::Folder folder;
  McpServer server = server_without_editor(folder);
  // The last two cases show the order of work: the arguments are decoded before the editor is
  // sought, or they would end in the missing credential text. The wording names one missing field,
  // not a list of problems.
  const std::pair<std::string, std::string> cases[] = {
      {"Get_state", "rpc -32602 Unknown tool"},
      {"get_state ", "rpc -32602 Unknown tool"},
      {"", "rpc -32602 Unknown tool"},
      {"select_nodes", "error: failed to deserialize parameters: missing field `nodes`"},
      {"activate_scene", "error: failed to deserialize parameters: missing field `index`"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(outcome_of(run([&] { return server.call_tool_by_name(name, json_of("{}")); })), expected) << name;
  }
  // Calling the dispatcher directly skips the pipeline's check, so this refusal comes from
  // decoding the record and is worded differently from the one the pipeline test expects for the
  // same arguments.
  EXPECT_EQ(outcome_of(run([&] { return server.call_tool_by_name("get_state", json_of(R"({"bogus": 1})")); })),
            "error: failed to deserialize parameters: unknown field `bogus`, there are no fields");
  // Decoded, or not decoded at all while the record is undeclared: both go
  // on to the editor, which is not there.
  for (const std::string_view name : {"get_state", "undo", "get_recovery", "get_prototype"}) {
    EXPECT_EQ(outcome_of(run([&] { return server.call_tool_by_name(std::string(name), json_of("{}")); })),
              fmt::format("error: {}", kMissing))
        << name;
  }
  EXPECT_EQ(outcome_of(run([&] { return server.call_tool_by_name("undo", json_of(R"({"scene": 1})")); })),
            "error: failed to deserialize parameters: unknown field `scene`, there are no fields");
  // The device catalogue needs no editor.
  const std::string devices = outcome_of(run([&] { return server.call_tool_by_name("list_devices", json_of("{}")); }));
  // Succeeds on a server that has no credential, which shows that the handler does not go through
  // the link.
  EXPECT_TRUE(devices.starts_with("ok: ")) << devices;
  EXPECT_NE(devices.find("iphone-se"), std::string::npos);
}

// The same server as in the dispatcher test, entered one step earlier. The differing texts show
// which step refused: "No such tool" with the name comes from the pipeline, "Unknown tool" from
// the dispatcher.
TEST(McpServer, PipelineFindsChecksAndDispatches) {
  const testing::Folder folder;
  McpServer server = server_without_editor(folder);
  const auto call = [&](std::string name, std::optional<std::string_view> arguments) {
    // Keeps absent arguments apart from an empty object, because the pipeline takes an optional
    // and fills in the empty object itself.
    std::optional<json::Value> value;
    if (arguments) value = json_of(*arguments);
    // Moving `value` is fine because run calls the body once.
    return outcome_of(run([&] { return server.run_tool_call(name, std::move(value)); }));
  };
  EXPECT_EQ(call("Screenshot", "{}"), "rpc -32602 No such tool: Screenshot");
  EXPECT_EQ(call("get_state", R"({"bogus": 1})"),
            "error: get_state was called with arguments it cannot use:\n  (root): Unrecognized key: \"bogus\"");
  EXPECT_EQ(call("undo", R"({"scene": 1})"),
            "error: undo was called with arguments it cannot use:\n  (root): Unrecognized key: \"scene\"");
  // Absent arguments are the empty object.
  EXPECT_EQ(call("get_state", std::nullopt), fmt::format("error: {}", kMissing));
  // 1025 is one above the limit for a framed picture, and the refusal names the member concerned.
  const std::string framed = call("screenshot", R"({"frame": {}, "maxWidth": 1025})");
  EXPECT_EQ(framed,
            "error: screenshot was called with arguments it cannot use:\n  maxWidth: framed screenshot maxWidth must "
            "be at most 1024");
  // Without `frame` that limit does not apply, so even 4000 passes the argument check and the call
  // goes on to the missing editor.
  EXPECT_EQ(call("screenshot", R"({"maxWidth": 4000})"), fmt::format("error: {}", kMissing));
}

TEST(McpServer, ACommentReplyRecordsTheClientsNameEvenWhenRefused) {
  const testing::Folder folder;
  McpServer server = server_without_editor(folder);
  const auto call = [&](std::string_view params, std::string client) {
    return outcome_of(run([&] { return server.call_tool(json_of(params), rpc::RequestContext{client}); }));
  };
  // 300 characters, the first two of two bytes each: 256 of them are kept.
  std::string long_name = "éé" + std::string(298, 'n');
  // Three problems come back in one refusal: the malformed handle, the absent text and the extra
  // key. The call is refused, yet the name must still be recorded, which shows that recording
  // comes before the check.
  EXPECT_EQ(call(R"({"name": "reply_to_comment", "arguments": {"comment": "x", "extra": 1}})", long_name),
            "error: reply_to_comment was called with arguments it cannot use:\n  comment: must be a node handle "
            "from a create tool or get_nodes\n  text: Invalid input: expected string, received undefined\n  (root): "
            "Unrecognized key: \"extra\"");
  // The cut counts characters, not bytes: 2 + 254 = 256 characters are 258 bytes. A cut at 256
  // bytes would leave only 252 of the n's.
  EXPECT_EQ(server.session_state()->client, "éé" + std::string(254, 'n'));
  (void)call(R"({"name": "reply_to_comment"})", "");
  // A later reply replaces the recorded name, even by an empty one, and the optional stays set.
  EXPECT_EQ(server.session_state()->client, "");
  // Other tools leave the label alone.
  (void)call(R"({"name": "get_state"})", "other");
  EXPECT_EQ(server.session_state()->client, "");
  // A name that is not a string is a protocol error and not a refused tool result, since there is
  // no tool to answer for.
  EXPECT_EQ(call(R"({"name": 3})", "x"), "rpc -32602 Invalid params: the tool name is missing");
}

TEST(McpServer, AToolWithNothingListeningNamesThePort) {
  const testing::Folder folder;
  // With a credential that can be read, the link gets past the step at which the other tests stop,
  // and really tries to connect.
  const auto token = folder.write("token", kToken + "\n");
  const std::uint16_t port = testing::unused_port();
  McpServer server(control::ControlConfig{port, std::chrono::milliseconds(5000), token.string()});
  // The port appears twice in the refusal, in the address tried and in the setting to start the
  // editor with, and both must be the configured one.
  EXPECT_EQ(outcome_of(run([&] { return server.call_tool_by_name("get_state", json_of("{}")); })),
            fmt::format("error: Florn is not running. Nothing is listening on 127.0.0.1:{}. Start Florn with "
                        "FLORN_CONTROL_PORT={}.",
                        port, port));
  // The failed attempt must give the link lock back, or the next tool that needs the editor could
  // not take it.
  EXPECT_FALSE(server.link_state()->lock.held());
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp
