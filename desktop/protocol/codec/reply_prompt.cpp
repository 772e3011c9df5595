// Agent prompts, comment threads, prototype settings and the prototype
// playback state.

#include <algorithm>
#include <utility>

#include "base/text/format.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/codec/event_fields.hpp"
#include "protocol/codec/field_rules.hpp"
#include "protocol/codec/reply_grammars.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol::reply_grammar {
namespace {

// Upper bound for the run count. read_run also demands 1 <= agent <= count, so an agent number can
// be no higher than 4.
constexpr std::uint64_t kMaxRuns = 4;
// Exclusive bound on the absolute value of both scroll coordinates: 16777215 is read and 16777216
// is refused.
constexpr float kMaxScroll = 16777216.0F;

// These prefixes mark the optional fields at the end of an agent prompt. The writer puts them in
// the order resolved, skill, run, and read_agent_prompt takes them off from the back, so the two
// orders must stay mirrored.
constexpr std::string_view kResolvedPrefix = "resolved=";
constexpr std::string_view kSkillPrefix = "skill=";
constexpr std::string_view kRunPrefix = "run=";

// Compares against literal ranges, so the answer does not depend on the C locale as std::isalnum
// does, and bytes outside ASCII fail.
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool is_skill_name(std::string_view text) {
  // The empty test is needed because all_of is true for an empty range, which would let a bare
  // "skill=" through.
  return !text.empty() && std::ranges::all_of(text, [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; });
}

std::string_view run_mode_word(AgentRunMode mode) { return mode == AgentRunMode::Side ? "side" : "split"; }

// Reads the part after "run=", five pieces joined by "=". For example
// "2=3=split=open-ai=gpt-5.1/mini_x" is agent 2 of 3 in split mode. A sixth piece, such as one
// made by "=" inside the model, fails the done() test.
std::optional<AgentRun> read_run(std::string_view text) {
  FieldIter parts = split_fields(text, '=');
  const auto agent = parts.next().and_then(parse_u64);
  const auto count = parts.next().and_then(parse_u64);
  const auto mode = parts.next();
  const auto provider = parts.next();
  const auto model = parts.next();
  if (!agent || !count || !mode || !provider || !model || !parts.done()) return std::nullopt;
  // Agent numbers start at 1 and cannot pass the count: "4=3" fails because 4 > 3, and "1=5" fails
  // because 5 > kMaxRuns.
  if (*count < 1 || *count > kMaxRuns || *agent < 1 || *agent > *count) return std::nullopt;
  AgentRun run{*agent, *count, AgentRunMode::Side, std::string(*provider), std::string(*model)};
  // The run was built as Side, so "split" changes the mode, "side" leaves it, and another word
  // refuses the run.
  if (*mode == "split") {
    run.mode = AgentRunMode::Split;
  } else if (*mode != "side") {
    return std::nullopt;
  }
  if (!is_run_identifier(run.provider) || !is_run_identifier(run.model)) return std::nullopt;
  return run;
}

// Takes an optional so that records.next() can be handed in directly; a list that has run out then
// reads as a failed screen.
std::optional<PrototypeScreen> read_screen(std::optional<std::string_view> record) {
  if (!record) return std::nullopt;
  return decode_interaction_target(*record);
}

}  // namespace

// The fixed fields come first, then an optional selection of variable length, then up to three
// prefixed fields. Since the selection has no count, the prefixed fields are peeled from the end
// and whatever remains must be the selection.
std::optional<Reply> read_agent_prompt(std::string_view text) {
  FieldIter fields = split_fields(text, US);
  if (fields.next() != "agentprompt") return std::nullopt;
  const auto number = fields.next().and_then(parse_u64);
  auto prompt = next_escaped(fields);
  auto second = next_escaped(fields);
  if (!number || !prompt || !second || prompt->size() > kMaxPromptBytes) return std::nullopt;
  // Number 0 goes only with an empty prompt. The run, skill and selection branches below refuse
  // number 0 as well.
  if (*number == 0 && !prompt->empty()) return std::nullopt;
  Reply::AgentPrompt reply{*number, std::move(*prompt), std::move(*second), {}, {}, {}, {}};

  std::vector<std::string_view> rest = fields.remaining().value_or(std::vector<std::string_view>{});
  // Run has to be tested first because it is written last. With "run=..." before "skill=x", the
  // skill is peeled, the run is left over, and it then fails below as a scene id.
  if (!rest.empty() && rest.back().starts_with(kRunPrefix)) {
    reply.run = read_run(rest.back().substr(kRunPrefix.size()));
    if (!reply.run || reply.number == 0) return std::nullopt;
    rest.pop_back();
  }
  if (!rest.empty() && rest.back().starts_with(kSkillPrefix)) {
    // The name is checked after unescaping, so the character rule applies to the text that is
    // stored and not to its wire form.
    std::string skill = unescape_field(rest.back().substr(kSkillPrefix.size()));
    if (!is_skill_name(skill) || reply.number == 0) return std::nullopt;
    reply.skill = std::move(skill);
    rest.pop_back();
  }
  if (!rest.empty() && rest.back().starts_with(kResolvedPrefix)) {
    auto context = agent_context_from_json(unescape_field(rest.back().substr(kResolvedPrefix.size())));
    if (!context) return std::nullopt;
    reply.resolved = std::move(*context);
    rest.pop_back();
  }
  // A selection is a scene id followed by at least one node field. A scene id alone fails the size
  // test, and a field that matched no prefix lands here and is refused too.
  if (!rest.empty()) {
    const auto scene = parse_scene_id(rest.front());
    if (!scene || rest.size() < 2 || reply.number == 0) return std::nullopt;
    PromptSelection selection{*scene, {}};
    selection.nodes.reserve(rest.size() - 1);
    for (std::size_t i = 1; i < rest.size(); ++i) {
      // Cuts at the first "=", so the label may hold more of them: a node id followed by "=a=b"
      // gives the label "a=b".
      const auto cut = rest[i].find('=');
      if (cut == std::string_view::npos) return std::nullopt;
      const auto node = parse_node_id(rest[i].substr(0, cut));
      if (!node) return std::nullopt;
      // A node may appear once. The list is scanned for each new entry, which keeps the nodes in
      // wire order at a cost that grows with the square of their number.
      if (std::ranges::any_of(selection.nodes, [&](const auto& entry) { return entry.first == *node; })) {
        return std::nullopt;
      }
      selection.nodes.emplace_back(*node, unescape_field(rest[i].substr(cut + 1)));
    }
    reply.selection = std::move(selection);
  }
  return Reply{std::move(reply)};
}

// Emits the optional parts in the one order read_agent_prompt accepts: selection, resolved, skill,
// run. An absent part writes nothing at all, not even a separator, because an empty extra field
// would be taken for part of the selection.
void write(std::string& out, const Reply::AgentPrompt& reply) {
  out += "agentprompt";
  append_number(out, reply.number);
  append_field(out, escape_field(reply.prompt));
  append_field(out, escape_field(reply.second));
  if (const auto& selection = reply.selection) {
    fmt::format_to(std::back_inserter(out), "{}{}", US, selection->scene);
    for (const auto& [node, label] : selection->nodes) {
      // The "=" goes out raw and the label after it is escaped, matching the reader, which cuts
      // first and unescapes afterwards.
      fmt::format_to(std::back_inserter(out), "{}{}=", US, node);
      out += escape_field(label);
    }
  }
  if (reply.resolved) {
    out += US;
    out += kResolvedPrefix;
    out += escape_field(agent_context_to_json(*reply.resolved));
  }
  if (reply.skill) {
    out += US;
    out += kSkillPrefix;
    out += escape_field(*reply.skill);
  }
  if (const auto& run = reply.run) {
    // Unlike the skill and the resolved context, the run is written without escaping and read
    // without unescaping. Provider and model must therefore hold neither "=" nor a field
    // separator.
    fmt::format_to(std::back_inserter(out), "{}{}{}={}={}={}={}", US, kRunPrefix, run->agent, run->count,
                   run_mode_word(run->mode), run->provider, run->model);
  }
}

std::optional<Reply> read_comments(std::string_view text) {
  // Skips the word and one separator without checking them, so the text must be at least 9
  // characters long; substr throws std::out_of_range if the start lies past the end. The rest is
  // one escaped JSON value.
  auto threads = comments_from_json(unescape_field(text.substr(std::string_view("comments").size() + 1)));
  if (!threads) return std::nullopt;
  return Reply{Reply::Comments{std::move(*threads)}};
}

void write(std::string& out, const Reply::Comments& reply) {
  out += "comments";
  append_field(out, escape_field(comments_to_json(reply.threads)));
}

std::optional<Reply> read_prototype_settings(std::string_view text) {
  auto settings =
      prototype_settings_from_json(unescape_field(text.substr(std::string_view("prototypesettings").size() + 1)));
  if (!settings) return std::nullopt;
  return Reply{Reply::PrototypeSettings{base::Shared<PrototypeSettings>(std::move(*settings))}};
}

void write(std::string& out, const Reply::PrototypeSettings& reply) {
  out += "prototypesettings";
  append_field(out, escape_field(prototype_settings_to_json(*reply.settings)));
}

// The header record carries the state and three counts. The records after it are, in order, the
// current screen, the back stack, the overlays, the scrolls and, during a transition, the screen
// being left.
std::optional<Reply> read_prototype(std::string_view text) {
  FieldIter records = split_fields(text, RS);
  FieldIter header = split_fields(*records.next(), US);
  if (header.next() != "prototype") return std::nullopt;
  const auto session = header.next().and_then(parse_uuid);
  const auto revision = header.next().and_then(parse_u64);
  const auto state = header.next();
  if (!session || !revision || !state) return std::nullopt;
  PrototypeSnapshot snapshot{*session, *revision, std::nullopt};
  // A stopped prototype has nothing after the state word, so a single trailing record separator is
  // enough to refuse it.
  if (state == "stopped") {
    if (!header.done() || !records.done()) return std::nullopt;
    return Reply{Reply::Prototype{base::Shared<PrototypeSnapshot>(std::move(snapshot))}};
  }
  if (state != "running") return std::nullopt;
  const auto back = header.next().and_then(parse_u64);
  const auto overlays = header.next().and_then(parse_u64);
  const auto scrolls = header.next().and_then(parse_u64);
  const auto elapsed = header.next().and_then(parse_u64);
  const auto duration = header.next();
  const auto easing = header.next();
  const auto hovered = header.next();
  const auto pressed = header.next();
  // All eight fields must be present even when they hold nothing; duration, easing, hovered and
  // pressed may be empty strings.
  if (!back || !overlays || !scrolls || !elapsed || !duration || !easing || !hovered || !pressed) return std::nullopt;
  PrototypeRunning running;
  running.elapsed_ms = *elapsed;
  // An empty field leaves its slot unset. A field with text must parse, so a damaged node id
  // refuses the reply and is not read as "no node".
  for (auto [field, slot] : {std::pair{*hovered, &running.hovered}, std::pair{*pressed, &running.pressed}}) {
    if (field.empty()) continue;
    *slot = parse_node_id(field);
    if (!*slot) return std::nullopt;
  }
  std::optional<domain::Transition> transition;
  // Both fields empty means no transition. With just one filled, as in "300" and "", the branch is
  // entered and the empty one fails to parse.
  if (!duration->empty() || !easing->empty()) {
    const auto ms = parse_u32(*duration);
    const auto curve = domain::from_wire<domain::Easing>(*easing);
    if (!ms || !curve) return std::nullopt;
    // Dissolve and Left are the values the writer leaves out, so they are set before
    // decode_transition looks at what remains of the header.
    transition = domain::Transition{*ms, *curve, domain::TransitionKind::Dissolve, domain::TransitionDirection::Left};
    if (!decode_transition(header, *transition)) return std::nullopt;
  }
  if (!header.done()) return std::nullopt;

  // Every record the counts promise, and the screen a transition leaves.
  const std::uint64_t records_left = pieces_left(records, RS);
  // Each count is compared with the records left before they are added, which stops huge 64-bit
  // counts from wrapping round to a matching sum. With counts 0, 0, 1 and no transition, 1 + 0 + 0
  // + 1 = 2 records must follow.
  if (records_left == 0 || *back > records_left || *overlays > records_left || *scrolls > records_left ||
      1 + *back + *overlays + *scrolls + (transition ? 1 : 0) != records_left) {
    return std::nullopt;
  }
  auto current = read_screen(records.next());
  if (!current) return std::nullopt;
  running.current = std::move(*current);
  for (std::uint64_t i = 0; i < *back; ++i) {
    auto screen = read_screen(records.next());
    if (!screen) return std::nullopt;
    running.back_stack.push_back(std::move(*screen));
  }
  for (std::uint64_t i = 0; i < *overlays; ++i) {
    const auto node = records.next().and_then(parse_node_id);
    if (!node) return std::nullopt;
    running.overlays.push_back(*node);
  }
  for (std::uint64_t i = 0; i < *scrolls; ++i) {
    // The count check above guarantees this record, so the optional is dereferenced without a
    // test.
    FieldIter fields = split_fields(*records.next(), US);
    const auto node = fields.next().and_then(parse_node_id);
    const auto x = fields.next().and_then(parse_finite_f32);
    const auto y = fields.next().and_then(parse_finite_f32);
    if (!node || !x || !y || !fields.done() || std::abs(*x) >= kMaxScroll || std::abs(*y) >= kMaxScroll) {
      return std::nullopt;
    }
    running.scrolls.push_back({*node, {*x, *y}});
  }
  // A map: one entry per node, kept in node order.
  std::ranges::sort(running.scrolls, {}, [](const auto& entry) { return entry.first; });
  // After the sort, equal nodes stand next to each other, so comparing neighbours finds any
  // repeated node; a repeat refuses the whole reply.
  if (std::ranges::adjacent_find(running.scrolls, {}, [](const auto& entry) { return entry.first; }) !=
      running.scrolls.end()) {
    return std::nullopt;
  }
  if (transition) {
    auto from = read_screen(records.next());
    if (!from) return std::nullopt;
    running.transition = ActiveTransition{*transition, std::move(*from)};
  }
  snapshot.running = std::move(running);
  return Reply{Reply::Prototype{base::Shared<PrototypeSnapshot>(std::move(snapshot))}};
}

void write(std::string& out, const Reply::Prototype& reply) {
  const PrototypeSnapshot& s = *reply.snapshot;
  fmt::format_to(std::back_inserter(out), "prototype{}{}{}{}", US, s.session.to_string(), US, s.revision);
  if (!s.running) {
    append_field(out, "stopped");
    return;
  }
  const PrototypeRunning& r = *s.running;
  append_field(out, "running");
  append_number(out, r.back_stack.size());
  append_number(out, r.overlays.size());
  append_number(out, r.scrolls.size());
  append_number(out, r.elapsed_ms);
  const auto& transition = r.transition;
  // Duration and easing are written as empty fields when there is no transition, because the
  // reader needs them to find hovered and pressed by position.
  out += US;
  if (transition) fmt::format_to(std::back_inserter(out), "{}", transition->transition.duration_ms);
  append_field(out, transition ? domain::to_wire(transition->transition.easing) : "");
  for (const auto& node : {r.hovered, r.pressed}) {
    out += US;
    if (node) fmt::format_to(std::back_inserter(out), "{}", *node);
  }
  // Kind and direction are both written or both left out. Dissolve to the left is left out since
  // the reader starts from that pair.
  if (transition && !(transition->transition.kind == domain::TransitionKind::Dissolve &&
                      transition->transition.direction == domain::TransitionDirection::Left)) {
    append_field(out, transition_kind_word(transition->transition.kind));
    append_field(out, transition_direction_word(transition->transition.direction));
  }
  out += RS;
  out += encode_interaction_target(r.current);
  for (const auto& screen : r.back_stack) {
    out += RS;
    out += encode_interaction_target(screen);
  }
  for (const auto& node : r.overlays) fmt::format_to(std::back_inserter(out), "{}{}", RS, node);
  // The reply is const, so a copy is sorted. Node order makes the text independent of the order in
  // memory and equal to the order the reader restores.
  auto scrolls = r.scrolls;
  std::ranges::stable_sort(scrolls, {}, [](const auto& entry) { return entry.first; });
  for (const auto& [node, offset] : scrolls) {
    fmt::format_to(std::back_inserter(out), "{}{}", RS, node);
    for (float value : offset) {
      out += US;
      append_f32(out, value);
    }
  }
  if (transition) {
    out += RS;
    out += encode_interaction_target(transition->from);
  }
}

}  // namespace florn::protocol::reply_grammar
