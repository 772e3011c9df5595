#include "protocol/codec/request.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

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

constexpr char US = kUnitSeparator;

// ---------------------------------------------------------------------------
// Field readers

bool is_lower_hex(std::string_view text) {
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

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

std::optional<ReadRequest::Variant> bare_read(std::string_view line) {
  using R = ReadRequest;
  if (line == "roots") return R::Roots{};
  if (line == "nodes") return R::Nodes{};
  if (line == "status") return R::Status{};
  if (line == "scenes") return R::Scenes{};
  if (line == "styles") return R::Styles{};
  if (line == "project") return R::ProjectInfo{};
  if (line == "recovery") return R::Recovery{};
  if (line == "libraries") return R::Libraries{};
  if (line == "selection") return R::Selection{};
  if (line == "screenshot") return R::Screenshot{};
  if (line == "diagnostics") return R::Diagnostics{};
  if (line == "capabilities") return R::Capabilities{};
  if (line == "prototypeget") return R::PrototypeGet{};
  if (line == "prototypesettingsget") return R::PrototypeSettingsGet{};
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Step 2: verbs with their own rules. The outer optional says whether the
// verb was recognised; the inner one whether its fields read.

using Own = std::optional<std::optional<Request::Variant>>;

std::optional<Request::Variant> comment_reply(std::string_view rest) {
  FieldIter fields = split_fields(rest, US);
  const auto comment = fields.next().and_then(parse_uuid);
  if (!comment || fields.done()) return std::nullopt;
  auto body = comment_reply_from_json(unescape_field(fields.rest()));
  if (!body) return std::nullopt;
  return Request::CommentReply{*comment, std::move(body->text), std::move(body->activity)};
}

std::optional<Request::Variant> comment_resolve(std::string_view rest) {
  FieldIter fields = split_fields(rest, US);
  const auto comment = fields.next().and_then(parse_uuid);
  const auto resolved = fields.next().and_then(parse_flag);
  if (!comment || !resolved || !fields.done()) return std::nullopt;
  return Request::CommentResolve{*comment, *resolved};
}

std::optional<Request::Variant> onboarding_endpoint(std::string_view rest) {
  const std::size_t cut = rest.find(US);
  if (cut == std::string_view::npos) return std::nullopt;
  const auto port = parse_u16(rest.substr(0, cut));
  const std::string_view token = rest.substr(cut + 1);
  if (!port || *port == 0 || token.size() != 64 || !is_lower_hex(token)) return std::nullopt;
  return Request::OnboardingEndpoint{*port, std::string(token)};
}

std::optional<Request::Variant> agent_poll(FieldIter& fields) {
  const auto agent = fields.next();
  const auto flag = fields.next().and_then(parse_flag);
  if (!agent || !is_agent_id(*agent) || !flag || !fields.done()) return std::nullopt;
  return Request::AgentPoll{std::string(*agent), *flag};
}

std::optional<Request::Variant> agent_finish(FieldIter& fields) {
  const auto number = fields.next().and_then(parse_u64);
  const auto flag = fields.next().and_then(parse_flag);
  if (!number || !flag || !fields.done()) return std::nullopt;
  return Request::AgentFinish{*number, *flag};
}

std::optional<Request::Variant> client(std::string_view rest) {
  if (rest.find_first_of("\x1f\x1e\x1d") != std::string_view::npos) return std::nullopt;
  std::string name = unescape_field(rest);
  if (base::count_chars(name) > 256) return std::nullopt;
  return Request::Client{std::move(name)};
}

std::optional<Request::Variant> comments(std::string_view rest) {
  const std::size_t cut = rest.find(US);
  if (cut == std::string_view::npos) return std::nullopt;
  const std::string_view state = rest.substr(0, cut);
  if (state != "open" && state != "resolved" && state != "all") return std::nullopt;
  const std::string_view scene_text = rest.substr(cut + 1);
  ReadRequest::Comments read{std::string(state), std::nullopt};
  if (!scene_text.empty()) {
    read.scene = parse_scene_id(scene_text);
    if (!read.scene) return std::nullopt;
  }
  return ReadRequest{read};
}

std::optional<Request::Variant> icons(FieldIter& fields) {
  const auto query = fields.next();
  const auto offset = fields.next().and_then(parse_u64);
  const auto limit = fields.next().and_then(parse_u64);
  if (!query || !offset || !limit || *limit < 1 || *limit > 200 || !fields.done()) return std::nullopt;
  std::string text = unescape_field(*query);
  if (text.size() > 256) return std::nullopt;
  return ReadRequest{ReadRequest::Icons{std::move(text), *offset, *limit}};
}

Own own_rules(std::string_view line) {
  const auto after = [&](std::string_view verb) -> std::optional<std::string_view> {
    if (line.size() > verb.size() && line.starts_with(verb) && line[verb.size()] == US) {
      return line.substr(verb.size() + 1);
    }
    return std::nullopt;
  };
  if (auto rest = after("comments")) return comments(*rest);
  if (auto rest = after("commentreply")) return comment_reply(*rest);
  if (auto rest = after("commentresolve")) return comment_resolve(*rest);
  if (auto rest = after("onboardingendpoint")) return onboarding_endpoint(*rest);
  if (auto rest = after("exporthtml")) {
    auto request = decode_html_export(*rest);
    if (!request) return std::optional<Request::Variant>{};
    return std::optional<Request::Variant>{std::move(*request)};
  }
  if (auto rest = after("importzqv")) {
    auto import = decode_zqv_import(*rest);
    if (!import) return std::optional<Request::Variant>{};
    return std::optional<Request::Variant>{std::move(*import)};
  }

  FieldIter fields = split_fields(line, US);
  const std::string_view verb = *fields.next();
  if (verb == "identitylocal") {
    if (line.size() != 15 || line[13] != US) return std::optional<Request::Variant>{};
    const auto flag = parse_flag(line.substr(14));
    if (!flag) return std::optional<Request::Variant>{};
    return std::optional<Request::Variant>{Request::IdentityLocal{*flag}};
  }
  if (verb == "agentpoll") return agent_poll(fields);
  if (verb == "agentfinish") return agent_finish(fields);
  if (auto rest = after("client")) return client(*rest);
  if (auto rest = after("icons")) {
    FieldIter icon_fields = split_fields(*rest, US);
    return icons(icon_fields);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Step 3: read verbs with fields

std::optional<ReadRequest::Variant> read_with_fields(std::string_view line) {
  FieldIter fields = split_fields(line, US);
  const std::string_view verb = *fields.next();
  if (fields.done()) return std::nullopt;
  const std::string_view rest = fields.rest();
  if (verb == "screenshotframe") {
    const auto scene = fields.next().and_then(parse_scene_id);
    const auto node_text = fields.next();
    const auto width = fields.next().and_then(parse_u32);
    if (!scene || !node_text || !width || *width < 16 || *width > 1024 || !fields.done()) return std::nullopt;
    ReadRequest::ScreenshotFrame frame{*scene, std::nullopt, *width};
    if (!node_text->empty()) {
      frame.node = parse_node_id(*node_text);
      if (!frame.node) return std::nullopt;
    }
    return frame;
  }
  if (verb == "asset") {
    auto asset = domain::AssetId::from_str(rest);
    if (!asset) return std::nullopt;
    return ReadRequest::Asset{*asset};
  }
  if (verb == "path" || verb == "interactions") {
    const auto node = parse_uuid(rest);
    if (!node) return std::nullopt;
    const auto id = domain::NodeId::from_uuid(*node);
    if (verb == "path") return ReadRequest::Path{id};
    return ReadRequest::Interactions{id};
  }
  if (verb == "instancenodes") {
    ReadRequest::InstanceNodes nodes;
    while (auto piece = fields.next()) {
      const auto node = parse_uuid(*piece);
      if (!node) return std::nullopt;
      nodes.path.push_back(domain::NodeId::from_uuid(*node));
    }
    return nodes;
  }
  if (verb == "nodes") {
    const auto scene = parse_uuid(rest);
    if (!scene) return std::nullopt;
    return ReadRequest::Nodes{domain::SceneId::from_uuid(*scene)};
  }
  if (verb == "sceneinstances") {
    const auto scene = parse_scene_id(rest);
    if (!scene) return std::nullopt;
    return ReadRequest::SceneInstances{*scene};
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Encoding reads

// A verb and one identity: "path" US id.
template <typename Id>
std::string verb_with_id(std::string_view verb, const Id& id) {
  std::string out;
  out.reserve(verb.size() + 37);
  out += verb;
  out += US;
  append_id(out, id);
  return out;
}

std::string encode_read(const ReadRequest& read) {
  using R = ReadRequest;
  return std::visit(
      [](const auto& kind) -> std::string {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, R::Comments>) {
          return fmt::format("comments{}{}{}{}", US, kind.state, US, kind.scene ? kind.scene->to_string() : "");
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
          return fmt::format("icons{}{}{}{}{}{}", US, escape_field(kind.query), US, kind.offset, US, kind.limit);
        } else if constexpr (std::is_same_v<T, R::Path>) {
          return verb_with_id("path", kind.node);
        } else if constexpr (std::is_same_v<T, R::Interactions>) {
          return verb_with_id("interactions", kind.node);
        } else if constexpr (std::is_same_v<T, R::Selection>) {
          return "selection";
        } else if constexpr (std::is_same_v<T, R::Screenshot>) {
          return "screenshot";
        } else if constexpr (std::is_same_v<T, R::ScreenshotFrame>) {
          return fmt::format("screenshotframe{}{}{}{}{}{}", US, kind.scene, US,
                             kind.node ? kind.node->to_string() : "", US, kind.width);
        } else if constexpr (std::is_same_v<T, R::Asset>) {
          return fmt::format("asset{}{}", US, kind.asset.to_string());
        } else if constexpr (std::is_same_v<T, R::PrototypeGet>) {
          return "prototypeget";
        } else {
          static_assert(std::is_same_v<T, R::PrototypeSettingsGet>);
          return "prototypesettingsget";
        }
      },
      read.value);
}


// Whether a reader asked before the command reader may take a line whose
// first field is `verb`. Lines no earlier reader takes go straight to the
// command reader: the answer is the same as asking every reader in turn.
bool earlier_reader_may_take(std::string_view verb) {
  static const WordIndex verbs = [] {
    std::vector<std::pair<std::string_view, std::size_t>> words;
    for (const std::string_view word : {
      // Verbs with their own rules.
      "comments", "commentreply", "commentresolve", "onboardingendpoint", "exporthtml", "importzqv",
      "identitylocal", "agentpoll", "agentfinish", "client", "icons",
      // Read verbs with fields.
      "screenshotframe", "asset", "path", "interactions", "instancenodes", "nodes", "sceneinstances",
      // Project requests, imports and exports.
      "new", "save", "open", "adoptrecovery", "discardrecovery", "importpng", "importsvg", "exportpng",
      "exportnode"}) {
      words.emplace_back(word, 0);
    }
    return WordIndex(words);
  }();
  return verbs.contains(verb) || Edit::is_verb(verb) || PrototypeRequest::is_verb(verb);
}

}  // namespace

std::optional<Request> Request::decode(std::string_view line) {
  if (auto read = bare_read(line)) return Request{ReadRequest{std::move(*read)}};
  if (line == "path") return std::nullopt;
  if (!earlier_reader_may_take(line.substr(0, line.find(US)))) {
    if (auto command = Command::decode(line)) return Request{std::move(*command)};
    return std::nullopt;
  }
  if (auto own = own_rules(line)) {
    if (!*own) return std::nullopt;
    return Request{std::move(**own)};
  }
  if (auto read = read_with_fields(line)) return Request{ReadRequest{std::move(*read)}};
  if (auto edit = Edit::decode(line)) return Request{std::move(*edit)};
  if (auto project = Project::decode(line)) return Request{std::move(*project)};
  if (auto image = decode_image_import(line)) return Request{PngImport{std::move(*image)}};
  if (line.starts_with("importsvg")) {
    std::string swapped(line);
    swapped.replace(0, 9, "importpng");
    if (auto image = decode_image_import(swapped)) return Request{SvgImport{std::move(*image)}};
  }
  if (line.starts_with("exportpng\x1f")) {
    if (auto png = decode_png_export(line.substr(10))) return Request{std::move(*png)};
  }
  if (line.starts_with("exportnode\x1f")) {
    if (auto node = decode_node_export(line.substr(11))) return Request{std::move(*node)};
  }
  if (auto prototype = PrototypeRequest::decode(line)) return Request{std::move(*prototype)};
  if (auto command = Command::decode(line)) return Request{std::move(*command)};
  return std::nullopt;
}

std::string Request::encode() const {
  return std::visit(
      [](const auto& request) -> std::string {
        using T = std::decay_t<decltype(request)>;
        if constexpr (std::is_same_v<T, CommentReply>) {
          return fmt::format("commentreply{}{}{}{}", US, request.comment.to_string(), US,
                             escape_field(comment_reply_to_json(request.text, request.activity)));
        } else if constexpr (std::is_same_v<T, CommentResolve>) {
          return fmt::format("commentresolve{}{}{}{}", US, request.comment.to_string(), US,
                             flag_text(request.resolved));
        } else if constexpr (std::is_same_v<T, OnboardingEndpoint>) {
          return fmt::format("onboardingendpoint{}{}{}{}", US, request.port, US, request.token);
        } else if constexpr (std::is_same_v<T, IdentityLocal>) {
          return fmt::format("identitylocal{}{}", US, flag_text(request.flag));
        } else if constexpr (std::is_same_v<T, AgentPoll>) {
          return fmt::format("agentpoll{}{}{}{}", US, request.agent, US, flag_text(request.flag));
        } else if constexpr (std::is_same_v<T, AgentFinish>) {
          return fmt::format("agentfinish{}{}{}{}", US, request.number, US, flag_text(request.flag));
        } else if constexpr (std::is_same_v<T, Client>) {
          return fmt::format("client{}{}", US, escape_field(request.name));
        } else if constexpr (std::is_same_v<T, ReadRequest>) {
          return encode_read(request);
        } else if constexpr (std::is_same_v<T, PngImport>) {
          return encode_image_import(request.import);
        } else if constexpr (std::is_same_v<T, SvgImport>) {
          std::string line = encode_image_import(request.import);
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

bool Request::is_mutation() const {
  if (is_agent_request() || std::holds_alternative<Client>(value) || std::holds_alternative<ReadRequest>(value)) {
    return false;
  }
  if (const auto* prototype = std::get_if<PrototypeRequest>(&value)) {
    return std::holds_alternative<PrototypeRequest::Start>(prototype->value);
  }
  if (const auto* command = std::get_if<Command>(&value)) return !command->is_observation();
  return true;
}

}  // namespace florn::protocol
