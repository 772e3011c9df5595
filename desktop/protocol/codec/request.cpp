/*
 * Turns one line of protocol text into a typed request and back. Decoding takes the verb before
 * the first US, looks it up once in a shared word index, and uses the number found there to choose
 * between a bare read, a verb whose own rule settles the answer, and a chain of readers tried in a
 * fixed order. A reader that returns nothing passes the line on, while an own rule that returns
 * nothing ends the decoding. Encoding visits the held variant and writes the verb and fields in
 * the layout the decoder reads.
 */
#include "protocol/codec/request.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/text/format.hpp"
#include "base/text/utf8.hpp"
#include "protocol/json/comments.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/fields.hpp"
#include "protocol/wire/id_text.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/word_index.hpp"

namespace florn::protocol {
namespace {

// ---------------------------------------------------------------------------
// Field readers

bool is_lower_hex(std::string_view text) {
  // An empty text passes, since no character fails the test. `onboarding_endpoint` therefore
  // checks the length itself.
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Accepts 1 to 64 ASCII letters, digits, underscores and hyphens. None of these is a separator, so
// `Request::encode` appends the agent without `escape_field` and `agent_poll` reads it without
// unescaping.
bool is_agent_id(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-';
    if (!ok) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Step 1: bare reads

// Read verbs without fields: the line is exactly the verb.
const std::vector<std::pair<std::string_view, ReadRequest::Variant>>& bare_reads() {
  using R = ReadRequest;
  // The position of an entry is its number in `request_verbs`, and `Request::decode` indexes this
  // table with that number: `roots` is 0, `nodes` is 1. The number shares one byte with
  // `kNotBare`, so the table may hold at most 255 entries.
  static const std::vector<std::pair<std::string_view, ReadRequest::Variant>> table{
      {"roots", R::Roots{}},
      {"nodes", R::Nodes{}},
      {"status", R::Status{}},
      {"scenes", R::Scenes{}},
      {"styles", R::Styles{}},
      {"project", R::ProjectInfo{}},
      {"recovery", R::Recovery{}},
      {"libraries", R::Libraries{}},
      {"selection", R::Selection{}},
      {"screenshot", R::Screenshot{}},
      {"diagnostics", R::Diagnostics{}},
      {"capabilities", R::Capabilities{}},
      {"prototypeget", R::PrototypeGet{}},
      {"prototypesettingsget", R::PrototypeSettingsGet{}},
  };
  return table;
}

// ---------------------------------------------------------------------------
// Step 2: verbs with their own rules. Once a line is recognised as one of
// them, its answer is the answer: the request, or nothing when its fields
// do not read.

// A request of one kind, built where the caller's result lives: the
// request is not moved again on its way out.
template <typename Kind>
std::optional<Request> built_request(Kind&& kind) {
  // `Kind&&` forwards the argument as it came, so callers that hold a named value pass it through
  // `std::move` to avoid a copy.
  return std::optional<Request>(std::in_place, std::forward<Kind>(kind));
}

// Reads the comment id, then takes everything left as one escaped JSON body that yields the text
// and the activity. The body is not split any further, so `fields.done()` right after the id means
// that the body is missing.
std::optional<Request> comment_reply(std::string_view rest) {
  FieldIter fields = split_fields(rest, US);
  // `and_then` skips the parser when the field is missing, so the one test below covers an absent
  // id as well as a malformed one.
  const auto comment = fields.next().and_then(parse_uuid);
  if (!comment || fields.done()) return std::nullopt;
  auto body = comment_reply_from_json(unescape_field(fields.rest()));
  if (!body) return std::nullopt;
  return built_request(Request::CommentReply{*comment, std::move(body->text), std::move(body->activity)});
}

// Wants exactly two fields, an id and a flag. The final `done` test is what refuses a third.
std::optional<Request> comment_resolve(std::string_view rest) {
  FieldIter fields = split_fields(rest, US);
  const auto comment = fields.next().and_then(parse_uuid);
  const auto resolved = fields.next().and_then(parse_flag);
  if (!comment || !resolved || !fields.done()) return std::nullopt;
  return built_request(Request::CommentResolve{*comment, *resolved});
}

// Cuts at the first US only. A further US would end up inside the token, where the hex test
// refuses it, so extra fields need no check of their own.
std::optional<Request> onboarding_endpoint(std::string_view rest) {
  const std::size_t cut = rest.find(US);
  if (cut == std::string_view::npos) return std::nullopt;
  const auto port = parse_u16(rest.substr(0, cut));
  const std::string_view token = rest.substr(cut + 1);
  // Port 0 is refused, which leaves 1 to 65535. The token has to be 64 lower case hex digits;
  // upper case is refused, not folded.
  if (!port || *port == 0 || token.size() != 64 || !is_lower_hex(token)) return std::nullopt;
  return built_request(Request::OnboardingEndpoint{*port, std::string(token)});
}

// Works by fixed positions on the whole line: the 13 letters of the verb fill indexes 0 to 12, US
// sits at 13 and the one character flag at 14, 15 in all. A bare verb, an empty flag or trailing
// text changes the length and is refused.
std::optional<Request> identity_local(std::string_view line) {
  // The length is tested first because it is what makes `line[13]` and `substr(14)` valid.
  if (line.size() != 15 || line[13] != US) return std::nullopt;
  const auto flag = parse_flag(line.substr(14));
  if (!flag) return std::nullopt;
  return built_request(Request::IdentityLocal{*flag});
}

// `fields` must already stand past the verb, as `fields_after_verb` leaves it. The same holds for
// `agent_finish`.
std::optional<Request> agent_poll(FieldIter& fields) {
  const auto agent = fields.next();
  const auto flag = fields.next().and_then(parse_flag);
  if (!agent || !is_agent_id(*agent) || !flag || !fields.done()) return std::nullopt;
  // The field is a view into the line, so the agent is copied to let the request outlive it.
  return built_request(Request::AgentPoll{std::string(*agent), *flag});
}

std::optional<Request> agent_finish(FieldIter& fields) {
  const auto number = fields.next().and_then(parse_u64);
  const auto flag = fields.next().and_then(parse_flag);
  if (!number || !flag || !fields.done()) return std::nullopt;
  return built_request(Request::AgentFinish{*number, *flag});
}

// Separators are looked for before unescaping, so only raw ones refuse the line; characters that
// unescaping produces are not tested. An empty name is not refused here.
std::optional<Request> client(std::string_view rest) {
  if (rest.find_first_of("\x1f\x1e\x1d") != std::string_view::npos) return std::nullopt;
  std::string name = unescape_field(rest);
  // The limit applies to the unescaped name and counts characters, not bytes: 256 pass, 257 do
  // not. `icons` measures its query in bytes instead.
  if (base::count_chars(name) > 256) return std::nullopt;
  return built_request(Request::Client{std::move(name)});
}

// The US after the state is required even when no scene is given: `open` US reads as open comments
// without a scene, while `open` alone is refused. `encode_read` writes that trailing US for this
// reason.
std::optional<Request> comments(std::string_view rest) {
  const std::size_t cut = rest.find(US);
  if (cut == std::string_view::npos) return std::nullopt;
  const std::string_view state = rest.substr(0, cut);
  if (state != "open" && state != "resolved" && state != "all") return std::nullopt;
  const std::string_view scene_text = rest.substr(cut + 1);
  ReadRequest::Comments read{std::string(state), std::nullopt};
  if (!scene_text.empty()) {
    // An empty text has already been taken as "no scene", so a failed parse here means a malformed
    // id. It refuses the line instead of silently widening the read to no scene.
    read.scene = parse_scene_id(scene_text);
    if (!read.scene) return std::nullopt;
  }
  return built_request(ReadRequest{std::move(read)});
}

std::optional<Request> icons(FieldIter& fields) {
  const auto query = fields.next();
  const auto offset = fields.next().and_then(parse_u64);
  const auto limit = fields.next().and_then(parse_u64);
  // A limit of 0 is refused, and 200 is the largest accepted. The offset has no bound here beyond
  // fitting 64 bits.
  if (!query || !offset || !limit || *limit < 1 || *limit > 200 || !fields.done()) return std::nullopt;
  std::string text = unescape_field(*query);
  if (text.size() > 256) return std::nullopt;
  return built_request(ReadRequest{ReadRequest::Icons{std::move(text), *offset, *limit}});
}

// The verbs with their own rules. Most are recognised only when fields
// follow the verb; `IdentityLocal`, `AgentPoll` and `AgentFinish` always.
enum class OwnRule : std::uint8_t {
  // `None` has to stay first, with value 0: a word stored without rule bits shifts down to 0 in
  // `Request::decode` and so reads as having no rule.
  None, Comments, CommentReply, CommentResolve, OnboardingEndpoint, ExportHtml, ImportZqv, IdentityLocal,
  AgentPoll, AgentFinish, Client, Icons,
};

// `request_verbs` learns the rules from this table alone, so a new `OwnRule` is not reached until
// its verb is listed here and the array size is raised.
constexpr std::array<std::pair<std::string_view, OwnRule>, 11> kOwnRuleVerbs{{
    {"comments", OwnRule::Comments},
    {"commentreply", OwnRule::CommentReply},
    {"commentresolve", OwnRule::CommentResolve},
    {"onboardingendpoint", OwnRule::OnboardingEndpoint},
    {"exporthtml", OwnRule::ExportHtml},
    {"importzqv", OwnRule::ImportZqv},
    {"identitylocal", OwnRule::IdentityLocal},
    {"agentpoll", OwnRule::AgentPoll},
    {"agentfinish", OwnRule::AgentFinish},
    {"client", OwnRule::Client},
    {"icons", OwnRule::Icons},
}};

// The verb ends at the first US, so a line longer than its verb has fields. A bare `comments` is
// therefore left to the later readers, while a bare `agentpoll` is claimed here and then refused
// by `agent_poll`.
bool recognised(OwnRule rule, std::string_view line, std::string_view verb) {
  if (rule == OwnRule::None) return false;
  const bool always = rule == OwnRule::IdentityLocal || rule == OwnRule::AgentPoll || rule == OwnRule::AgentFinish;
  return always || line.size() > verb.size();
}

// The answer for a line `recognised` as the verb of `rule`.
std::optional<Request> own_rules(std::string_view line, std::string_view verb, OwnRule rule) {
  // The fields after the verb.
  const std::string_view rest = line.substr(std::min(line.size(), verb.size() + 1));
  // The fields from the one after the verb: none when the line is the verb.
  const auto fields_after_verb = [&] {
    // `rest` is empty both for a bare verb and for a verb followed by a lone US. Splitting the
    // whole line keeps the two apart.
    FieldIter fields = split_fields(line, US);
    fields.next();
    return fields;
  };
  switch (rule) {
    case OwnRule::Comments:
      return comments(rest);
    case OwnRule::CommentReply:
      return comment_reply(rest);
    case OwnRule::CommentResolve:
      return comment_resolve(rest);
    case OwnRule::OnboardingEndpoint:
      return onboarding_endpoint(rest);
    case OwnRule::ExportHtml: {
      auto request = decode_html_export(rest);
      if (!request) return std::nullopt;
      return built_request(std::move(*request));
    }
    case OwnRule::ImportZqv: {
      auto import = decode_zqv_import(rest);
      if (!import) return std::nullopt;
      return built_request(std::move(*import));
    }
    case OwnRule::IdentityLocal:
      return identity_local(line);
    case OwnRule::AgentPoll: {
      FieldIter fields = fields_after_verb();
      return agent_poll(fields);
    }
    case OwnRule::AgentFinish: {
      FieldIter fields = fields_after_verb();
      return agent_finish(fields);
    }
    case OwnRule::Client:
      return client(rest);
    case OwnRule::Icons: {
      // Splitting `rest` is enough here, because `recognised` lets `icons` through only when a US
      // follows the verb.
      FieldIter icon_fields = split_fields(rest, US);
      return icons(icon_fields);
    }
    // Not reached through `Request::decode`, since `recognised` turns `None` away.
    case OwnRule::None:
      break;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Step 3: read verbs with fields

std::optional<Request> read_with_fields(std::string_view line) {
  // The dereference below needs the split to give a first field. `Request::decode` comes here only
  // for verbs known to the index, so the line is not empty.
  FieldIter fields = split_fields(line, US);
  const std::string_view verb = *fields.next();
  if (fields.done()) return std::nullopt;
  // Taken before any further `next`, so it holds the whole text after the verb. The verbs with a
  // single id parse it in one piece, which hands any extra US to the id parser instead of dropping
  // it.
  const std::string_view rest = fields.rest();
  if (verb == "screenshotframe") {
    const auto scene = fields.next().and_then(parse_scene_id);
    const auto node_text = fields.next();
    const auto width = fields.next().and_then(parse_u32);
    // The width runs from 16 to 1024, both included. The node field must be present, though it may
    // be empty.
    if (!scene || !node_text || !width || *width < 16 || *width > 1024 || !fields.done()) return std::nullopt;
    ReadRequest::ScreenshotFrame frame{*scene, std::nullopt, *width};
    // An empty field means no node, and a field that is not an id refuses the read.
    if (!node_text->empty()) {
      frame.node = parse_node_id(*node_text);
      if (!frame.node) return std::nullopt;
    }
    return built_request(ReadRequest{frame});
  }
  if (verb == "asset") {
    auto asset = domain::AssetId::from_str(rest);
    if (!asset) return std::nullopt;
    return built_request(ReadRequest{ReadRequest::Asset{*asset}});
  }
  if (verb == "path" || verb == "interactions") {
    const auto node = parse_uuid(rest);
    if (!node) return std::nullopt;
    const auto id = domain::NodeId::from_uuid(*node);
    if (verb == "path") return built_request(ReadRequest{ReadRequest::Path{id}});
    return built_request(ReadRequest{ReadRequest::Interactions{id}});
  }
  if (verb == "instancenodes") {
    ReadRequest::InstanceNodes nodes;
    // One bad id refuses the whole path, so a caller never gets a shortened one. The order of the
    // ids is kept.
    while (auto piece = fields.next()) {
      const auto node = parse_uuid(*piece);
      if (!node) return std::nullopt;
      nodes.path.push_back(domain::NodeId::from_uuid(*node));
    }
    return built_request(ReadRequest{std::move(nodes)});
  }
  // Only the form with a scene arrives here; a bare `nodes` was answered from `bare_reads`.
  if (verb == "nodes") {
    const auto scene = parse_uuid(rest);
    if (!scene) return std::nullopt;
    return built_request(ReadRequest{ReadRequest::Nodes{domain::SceneId::from_uuid(*scene)}});
  }
  if (verb == "sceneinstances") {
    const auto scene = parse_scene_id(rest);
    if (!scene) return std::nullopt;
    return built_request(ReadRequest{ReadRequest::SceneInstances{*scene}});
  }
  // Nothing here means "not read", and `Request::decode` goes on to the next reader, unlike after
  // an own rule.
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Encoding reads

// US and a count in decimal.
void append_count_field(std::string& out, std::uint64_t count) {
  out += US;
  append_count(out, count);
}

// A verb and one identity: "path" US id.
template <typename Id>
std::string verb_with_id(std::string_view verb, const Id& id) {
  std::string out;
  // The 37 leaves room for the US and a 36 character id. It is only a reservation, so another
  // length would still be written correctly.
  out.reserve(verb.size() + 37);
  out += verb;
  out += US;
  append_id(out, id);
  return out;
}

// Writes the lines that `bare_reads`, `comments`, `icons` and `read_with_fields` take in, so a
// change of verb or field order has to be made on both sides.
std::string encode_read(const ReadRequest& read) {
  using R = ReadRequest;
  return std::visit(
      [](const auto& kind) -> std::string {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, R::Comments>) {
          std::string out = "comments";
          out += US;
          out += kind.state;
          out += US;
          if (kind.scene) append_id(out, *kind.scene);
          return out;
        } else if constexpr (std::is_same_v<T, R::Libraries>) {
          return "libraries";
        } else if constexpr (std::is_same_v<T, R::ProjectInfo>) {
          return "project";
        } else if constexpr (std::is_same_v<T, R::Roots>) {
          return "roots";
        } else if constexpr (std::is_same_v<T, R::Recovery>) {
          return "recovery";
        } else if constexpr (std::is_same_v<T, R::Capabilities>) {
          return "capabilities";
        } else if constexpr (std::is_same_v<T, R::Diagnostics>) {
          return "diagnostics";
        } else if constexpr (std::is_same_v<T, R::Status>) {
          return "status";
        } else if constexpr (std::is_same_v<T, R::Scenes>) {
          return "scenes";
        } else if constexpr (std::is_same_v<T, R::Nodes>) {
          // The one read with two forms: without a scene it is the bare verb, with one it carries
          // the id as a field.
          return kind.scene ? verb_with_id("nodes", *kind.scene) : std::string("nodes");
        } else if constexpr (std::is_same_v<T, R::InstanceNodes>) {
          std::string out = "instancenodes";
          out.reserve(out.size() + 37 * kind.path.size());
          for (const auto& node : kind.path) {
            out += US;
            append_id(out, node);
          }
          return out;
        } else if constexpr (std::is_same_v<T, R::SceneInstances>) {
          return verb_with_id("sceneinstances", kind.scene);
        } else if constexpr (std::is_same_v<T, R::Styles>) {
          return "styles";
        } else if constexpr (std::is_same_v<T, R::Icons>) {
          std::string out = "icons";
          out += US;
          // The query is free text, so it is escaped to keep separators in it from being read as
          // field ends; `icons` undoes this.
          out += escape_field(kind.query);
          append_count_field(out, kind.offset);
          append_count_field(out, kind.limit);
          return out;
        } else if constexpr (std::is_same_v<T, R::Path>) {
          return verb_with_id("path", kind.node);
        } else if constexpr (std::is_same_v<T, R::Interactions>) {
          return verb_with_id("interactions", kind.node);
        } else if constexpr (std::is_same_v<T, R::Selection>) {
          return "selection";
        } else if constexpr (std::is_same_v<T, R::Screenshot>) {
          return "screenshot";
        } else if constexpr (std::is_same_v<T, R::ScreenshotFrame>) {
          std::string out = verb_with_id("screenshotframe", kind.scene);
          out += US;
          // The US above is written even without a node, which leaves an empty field: scene, US,
          // US, width. Without it the width would be read as the node.
          if (kind.node) append_id(out, *kind.node);
          append_count_field(out, kind.width);
          return out;
        } else if constexpr (std::is_same_v<T, R::Asset>) {
          std::string out = "asset";
          out += US;
          out += kind.asset.to_string();
          return out;
        } else if constexpr (std::is_same_v<T, R::PrototypeGet>) {
          return "prototypeget";
        } else {
          // The last branch accepts whatever is left, so this assertion makes a newly added read
          // kind fail to compile until it has a branch of its own.
          static_assert(std::is_same_v<T, R::PrototypeSettingsGet>);
          return "prototypesettingsget";
        }
      },
      read.value);
}


// The first fields this codec looks at before the command reader. A word's
// number holds its place in `bare_reads` (`kNotBare` for the others),
// `kEarlierReader` when a reader asked before the edit reader may take a
// line with fields that starts with it, and `kEditVerb` and `kPlaybackVerb`
// for the verbs of edits and of playback requests; from `kRuleShift` up, the
// `OwnRule` of a verb with its own rules.
constexpr std::size_t kNotBare = 0xff;
// The flags start just above the low byte, so they can be combined with a bare number or with
// `kNotBare` without changing it.
constexpr std::size_t kEarlierReader = 0x100;
constexpr std::size_t kEditVerb = 0x200;
constexpr std::size_t kPlaybackVerb = 0x400;
// The highest flag is bit 10, so a shift of 12 keeps the rule clear of the flags. `commentreply`,
// rule 2, is stored as 0x2000 | 0x100 | 0xff = 0x21ff, and shifting down by 12 gives 2 again.
constexpr std::size_t kRuleShift = 12;

const WordIndex& request_verbs() {
  static const WordIndex verbs = [] {
    std::vector<std::pair<std::string_view, std::size_t>> words;
    // `words.size()` is read before the entry is added, so it equals the position in `bare_reads`.
    // This loop must run first, while `words` is still empty.
    for (const auto& [verb, value] : bare_reads()) words.emplace_back(verb, words.size());
    const auto mark = [&](std::string_view word, std::size_t flag) {
      // A word that is already listed gains the flag instead of a second entry. `nodes` is both a
      // bare read and a read with fields, so its 1 becomes 0x101.
      const auto known = std::ranges::find(words, word, &std::pair<std::string_view, std::size_t>::first);
      if (known != words.end()) {
        known->second |= flag;
      } else {
        words.emplace_back(word, kNotBare | flag);
      }
    };
    for (const auto& [word, rule] : kOwnRuleVerbs) {
      mark(word, kEarlierReader | (static_cast<std::size_t>(rule) << kRuleShift));
    }
    for (const std::string_view word : {
      // Read verbs with fields.
      "screenshotframe", "asset", "path", "interactions", "instancenodes", "nodes", "sceneinstances",
      // Project requests, imports and exports.
      "new", "save", "open", "adoptrecovery", "discardrecovery", "importpng", "importsvg", "exportpng",
      "exportnode"}) {
      mark(word, kEarlierReader);
    }
    // A verb named by several lists collects all their flags, and `Request::decode` then tries the
    // matching readers in its own order.
    for (const std::string_view word : Edit::verbs()) mark(word, kEditVerb);
    for (const std::string_view word : PrototypeRequest::verbs()) mark(word, kPlaybackVerb);
    return WordIndex(words);
  }();
  return verbs;
}

}  // namespace

std::optional<Request> Request::decode(std::string_view line) {
  // Without a US, `find` gives `npos` and the verb is the whole line. That is why equal sizes
  // below mean a line without fields.
  const std::string_view verb = line.substr(0, line.find(US));
  // An unknown word becomes plain `kNotBare`, with no flags and no rule, and so ends up at the
  // command reader.
  const std::size_t known = request_verbs().find(verb).value_or(kNotBare);
  if ((known & kNotBare) != kNotBare && verb.size() == line.size()) {
    return built_request(ReadRequest{bare_reads()[known & kNotBare].second});
  }
  // A bare `path` has no id to read. Stopping here keeps it from running on to the edit, project
  // and command readers below.
  if (line == "path") return std::nullopt;
  // Lines no earlier reader takes go only to the readers their verb may
  // belong to, in the same order: the answer is the same as asking every
  // reader in turn.
  if (!(known & kEarlierReader)) {
    // Verbs that start with `batch` go to the edit reader even when `Edit::verbs` does not list
    // them. If it declines, the line still goes on to the readers below.
    if ((known & kEditVerb) || verb.starts_with("batch")) {
      if (auto edit = Edit::decode(line)) return built_request(std::move(*edit));
    }
    if (known & kPlaybackVerb) {
      if (auto prototype = PrototypeRequest::decode(line)) return built_request(std::move(*prototype));
    }
    if (auto command = Command::decode(line)) return built_request(std::move(*command));
    return std::nullopt;
  }
  const auto rule = static_cast<OwnRule>(known >> kRuleShift);
  // This return is final even when empty, so a malformed line of such a verb is not offered to the
  // other readers.
  if (recognised(rule, line, verb)) return own_rules(line, verb, rule);
  if (auto read = read_with_fields(line)) return read;
  if (auto edit = Edit::decode(line)) return built_request(std::move(*edit));
  if (auto project = Project::decode(line)) return built_request(std::move(*project));
  if (auto image = decode_image_import(line)) return built_request(PngImport{std::move(*image)});
  // Both verbs have 9 letters, so swapping the first 9 characters lets the PNG decoder read the
  // same fields. The verb then decides that the result becomes an `SvgImport`; `Request::encode`
  // makes the reverse swap.
  if (line.starts_with("importsvg")) {
    std::string swapped(line);
    swapped.replace(0, 9, "importpng");
    if (auto image = decode_image_import(swapped)) return built_request(SvgImport{std::move(*image)});
  }
  if (line.starts_with("exportpng\x1f")) {
    // The offset 10 skips the 9 letters of `exportpng` and the US. For `exportnode` below it is 10
    // letters and the US, so 11.
    if (auto png = decode_png_export(line.substr(10))) return built_request(std::move(*png));
  }
  if (line.starts_with("exportnode\x1f")) {
    if (auto node = decode_node_export(line.substr(11))) return built_request(std::move(*node));
  }
  if (auto prototype = PrototypeRequest::decode(line)) return built_request(std::move(*prototype));
  if (auto command = Command::decode(line)) return built_request(std::move(*command));
  return std::nullopt;
}

// Picks the layout at compile time for each held kind. Kinds without a branch here have to offer
// their own `encode`, which the last branch calls.
std::string Request::encode() const {
  return std::visit(
      [](const auto& request) -> std::string {
        using T = std::decay_t<decltype(request)>;
        if constexpr (std::is_same_v<T, CommentReply>) {
          std::string out = verb_with_id("commentreply", request.comment);
          out += US;
          // The JSON is built first and escaped as a whole, the reverse of the order in
          // `comment_reply`.
          out += escape_field(comment_reply_to_json(request.text, request.activity));
          return out;
        } else if constexpr (std::is_same_v<T, CommentResolve>) {
          std::string out = verb_with_id("commentresolve", request.comment);
          out += US;
          out += flag_text(request.resolved);
          return out;
        } else if constexpr (std::is_same_v<T, OnboardingEndpoint>) {
          std::string out = "onboardingendpoint";
          append_count_field(out, request.port);
          out += US;
          out += request.token;
          return out;
        } else if constexpr (std::is_same_v<T, IdentityLocal>) {
          std::string out = "identitylocal";
          out += US;
          out += flag_text(request.flag);
          return out;
        } else if constexpr (std::is_same_v<T, AgentPoll>) {
          std::string out = "agentpoll";
          out += US;
          out += request.agent;
          out += US;
          out += flag_text(request.flag);
          return out;
        } else if constexpr (std::is_same_v<T, AgentFinish>) {
          std::string out = "agentfinish";
          append_count_field(out, request.number);
          out += US;
          out += flag_text(request.flag);
          return out;
        } else if constexpr (std::is_same_v<T, Client>) {
          std::string out = "client";
          out += US;
          out += escape_field(request.name);
          return out;
        } else if constexpr (std::is_same_v<T, ReadRequest>) {
          return encode_read(request);
        } else if constexpr (std::is_same_v<T, PngImport>) {
          return encode_image_import(request.import);
        } else if constexpr (std::is_same_v<T, SvgImport>) {
          std::string line = encode_image_import(request.import);
          // Relies on the encoded image import starting with a 9 letter verb, which is overwritten
          // in place.
          line.replace(0, 9, "importsvg");
          return line;
        } else if constexpr (std::is_same_v<T, ZqvImport>) {
          return encode_zqv_import(request);
        } else if constexpr (std::is_same_v<T, HtmlExport>) {
          return encode_html_export(request);
        } else if constexpr (std::is_same_v<T, PngExport>) {
          return encode_png_export(request);
        } else if constexpr (std::is_same_v<T, NodeExport>) {
          return encode_node_export(request);
        } else {
          return request.encode();
        }
      },
      value);
}

bool Request::is_agent_request() const {
  return std::holds_alternative<OnboardingEndpoint>(value) || std::holds_alternative<IdentityLocal>(value) ||
         std::holds_alternative<AgentPoll>(value) || std::holds_alternative<AgentFinish>(value);
}

// Answers true unless a kind is ruled out, so a kind added later counts as a mutation until it is
// listed here. Edits, project requests, imports, exports and comment changes all reach the final
// true.
bool Request::is_mutation() const {
  if (is_agent_request() || std::holds_alternative<Client>(value) || std::holds_alternative<ReadRequest>(value)) {
    return false;
  }
  if (const auto* prototype = std::get_if<PrototypeRequest>(&value)) {
    // Among playback requests only `Start` counts as a mutation.
    return std::holds_alternative<PrototypeRequest::Start>(prototype->value);
  }
  // Commands decide for themselves: one that is an observation is not a mutation.
  if (const auto* command = std::get_if<Command>(&value)) return !command->is_observation();
  return true;
}

FLORN_WIRE_VALUE_DEFINITIONS(ReadRequest);
// Compares member by member, so two reads are equal only when they hold the same kind with equal
// fields.
bool ReadRequest::operator==(const ReadRequest&) const = default;
FLORN_WIRE_VALUE_DEFINITIONS(Request);
bool Request::operator==(const Request&) const = default;

}  // namespace florn::protocol
