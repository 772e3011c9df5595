/*
 * Turns replies into text and back. Reply::decode looks at how the text begins and hands it to a
 * reader, while Reply::encode visits the variant and calls the write overload for the alternative
 * held, so a reader and its write must agree on field order and separators. US parts fields, RS
 * parts records and GS parts the events of a state reply. The counted lists here go through
 * open_list first, which checks the verb, and then need a count equal to the number of records.
 * The readers here give nothing at the first piece that fails, not a partial reply.
 */
#include "protocol/codec/reply.hpp"

#include <utility>

#include "base/text/format.hpp"
#include "protocol/codec/event_fields.hpp"
#include "protocol/codec/reply_grammars.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace reply_grammar {
namespace {

constexpr std::uint64_t kMaxBatched = 256;

std::optional<Reply> read_state(std::string_view text) {
  // Skips the five letters of "state". When events follow, the remaining text begins with GS, so
  // the first piece is empty and is dropped; a bare "state" gives a reply with no events.
  FieldIter pieces = split_fields(text.substr(5), GS);
  (void)pieces.next();
  Reply::State state;
  while (auto piece = pieces.next()) {
    auto event = Event::decode(*piece);
    if (!event) return std::nullopt;
    state.events.push_back(std::move(*event));
  }
  return Reply{std::move(state)};
}

std::optional<Reply> read_batched(std::string_view text) {
  auto list = open_list(text, "batched");
  if (!list) return std::nullopt;
  const auto count = list->header.next().and_then(parse_u64);
  // The cap and the match with the records are both checked before the reserve below, so a huge
  // count in the text cannot ask for memory.
  if (!count || *count > kMaxBatched || !list->header.done() || *count != pieces_left(list->records, RS)) {
    return std::nullopt;
  }
  Reply::Batched batched;
  batched.nodes.reserve(*count);
  while (auto record = list->records.next()) {
    auto node = parse_node_id(*record);
    if (!node) return std::nullopt;
    batched.nodes.push_back(*node);
  }
  return Reply{std::move(batched)};
}

std::optional<Reply> read_interactions(std::string_view text) {
  auto list = open_list(text, "interactions");
  if (!list) return std::nullopt;
  const auto node = list->header.next().and_then(parse_node_id);
  // Consumes the header field after the node, so it must stay below the node's read.
  const auto count = record_count(*list);
  if (!node || !count || !list->header.done()) return std::nullopt;
  Reply::Interactions reply{*node, {}};
  reply.interactions.reserve(*count);
  while (auto record = list->records.next()) {
    FieldIter fields = split_fields(*record, US);
    auto interaction = decode_interaction(fields);
    // One record must hold exactly one interaction; fields left over refuse the whole reply.
    if (!interaction || !fields.done()) return std::nullopt;
    reply.interactions.push_back(std::move(*interaction));
  }
  return Reply{std::move(reply)};
}

std::optional<Reply> read_zqv_report(std::string_view text) {
  // The offset is in range because decode comes here only after matching the verb together with
  // its separator.
  const std::string_view rest = text.substr(std::string_view("zqvreport").size() + 1);
  const auto cut = rest.find(RS);
  if (cut == std::string_view::npos) return std::nullopt;
  auto report = problem_list_from_json(unescape_field(rest.substr(0, cut)));
  if (!report) return std::nullopt;
  // Only the first RS divides the two parts; later ones belong to the nested reply and stay in its
  // text.
  const std::string_view nested_text = rest.substr(cut + 1);
  // Testing the verb before decoding keeps a report from nesting another report, so this reader is
  // not entered again for the nested text.
  if (!nested_text.starts_with("project\x1f") && !nested_text.starts_with("diag\x1f")) return std::nullopt;
  auto nested = Reply::decode(nested_text);
  if (!nested || !(std::holds_alternative<Reply::Project>(nested->value) ||
                   std::holds_alternative<Reply::Diagnostics>(nested->value))) {
    return std::nullopt;
  }
  return Reply{Reply::ZqvReport{std::move(*report), base::Shared<Reply>(std::move(*nested))}};
}

}  // namespace

void write(std::string& out, const Reply::Ok&) { out += "ok"; }

void write(std::string& out, const Reply::Refused& reply) {
  out += "no";
  append_field(out, reply.message);
}

void write(std::string& out, const Reply::State& reply) {
  out += "state";
  for (const auto& event : reply.events) {
    out += GS;
    event.encode_into(out);
  }
}

void write(std::string& out, const Reply::Batched& reply) {
  out += "batched";
  append_number(out, reply.nodes.size());
  for (const auto& node : reply.nodes) fmt::format_to(std::back_inserter(out), "{}{}", RS, node);
}

void write(std::string& out, const Reply::Interactions& reply) {
  fmt::format_to(std::back_inserter(out), "interactions{}{}{}{}", US, reply.node, US, reply.interactions.size());
  for (const auto& interaction : reply.interactions) {
    out += RS;
    out += encode_interaction(interaction);
  }
}

void write(std::string& out, const Reply::ZqvReport& reply) {
  out += "zqvreport";
  // read_zqv_report cuts at the first RS and unescapes before parsing the JSON, so the report must
  // be written escaped and without a raw RS.
  append_field(out, escape_field(problem_list_to_json(reply.report)));
  out += RS;
  out += reply.nested->encode();
}

std::optional<CountedList> open_list(std::string_view text, std::string_view verb) {
  CountedList list{split_fields({}, US), split_fields(text, RS)};
  // The first RS piece is the header, which is why the header starts as an empty placeholder. For
  // a verb, a count of 2 and two nodes, the caller gets the header standing at the count and the
  // records standing at the first node.
  list.header = split_fields(*list.records.next(), US);
  // Compares the whole verb, so a longer word that passed decode's prefix test is refused here.
  if (list.header.next() != verb) return std::nullopt;
  return list;
}

std::optional<std::uint64_t> record_count(CountedList& list) {
  const auto count = list.header.next().and_then(parse_u64);
  // Compares with the records still unread, so it must be called before the first one is taken.
  if (!count || *count != pieces_left(list.records, RS)) return std::nullopt;
  return count;
}

}  // namespace reply_grammar

// Compares the nested replies themselves, going back through Reply's own comparison. It is defined
// here because Reply is still incomplete where ZqvReport is declared.
bool operator==(const Reply::ZqvReport& a, const Reply::ZqvReport& b) {
  return a.report == b.report && *a.nested == *b.nested;
}

Reply Reply::refused(std::string message) { return Reply{Refused{std::move(message)}}; }

bool operator==(const Reply& a, const Reply& b) { return a.value == b.value; }

std::optional<Reply> Reply::decode(std::string_view text) {
  using namespace reply_grammar;
  if (text.starts_with("comments\x1f")) return read_comments(text);
  if (text.starts_with("agentprompt")) return read_agent_prompt(text);
  if (text.starts_with("scenelist")) return read_scene_list(text);
  if (text.starts_with("sceneinstances")) return read_scene_instances(text);
  if (text.starts_with("roots")) return read_roots(text);
  if (text.starts_with("recovery")) return read_recovery(text);
  if (text.starts_with("icons")) return read_icons(text);
  if (text.starts_with("styles")) return read_styles(text);
  if (text.starts_with("zqvreport\x1f")) return read_zqv_report(text);
  if (text.starts_with("caps")) return read_capabilities(text);
  if (text.starts_with("diag")) return read_diagnostics(text);
  if (text.starts_with("batched")) return read_batched(text);
  if (text.starts_with("assetstatus")) return read_asset_status(text);
  if (text.starts_with("interactions")) return read_interactions(text);
  // Must come before the "prototype" test, which matches this text too and would send settings to
  // the playback reader.
  if (text.starts_with("prototypesettings\x1f")) return read_prototype_settings(text);
  if (text.starts_with("prototype")) return read_prototype(text);
  if (text.starts_with("state")) return read_state(text);

  FieldIter fields = split_fields(text, kUnitSeparator);
  // From here the whole first field must match, unlike the prefix tests above, so a verb such as
  // "nothing" is not taken for "no".
  const std::string_view verb = *fields.next();
  if (verb == "ok") return Reply{Ok{}};
  if (verb == "no") {
    const auto message = fields.next();
    if (!message) return std::nullopt;
    return Reply{Refused{std::string(*message)}};
  }
  if (verb == "shot") return read_shot(text);
  if (verb == "project") return read_project(text);
  if (verb == "exported") return read_exported(text);
  if (verb == "htmlexported") return read_html_exported(text);
  return std::nullopt;
}

std::string Reply::encode() const {
  std::string out;
  // Overload resolution picks the writer for each alternative, so a reply type added to Variant
  // without a write overload stops the build.
  std::visit([&](const auto& reply) { reply_grammar::write(out, reply); }, value);
  return out;
}

void drop_unresolved_context(Reply& reply) {
  if (auto* prompt = std::get_if<Reply::AgentPrompt>(&reply.value)) prompt->resolved.reset();
}

FLORN_WIRE_VALUE_DEFINITIONS(Reply);

}  // namespace florn::protocol
