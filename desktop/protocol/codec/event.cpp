/*
 * Turns an event into one text and back, and compares two events by value. Encoding visits the
 * variant, and the `write` overload for the alternative held appends its verb, then fields after
 * US and, for lists, records after RS. Decoding picks a reader by the verb, and a reader that
 * cannot make sense of a field it needs gives up the whole event instead of returning part of it.
 * Fields carry no names, so a writer and its reader must keep the same order. Each verb is spelled
 * in its writer, in `decode` and in the table of `verb`, and the three must agree.
 */
#include "protocol/codec/event.hpp"

#include <utility>

#include "base/text/format.hpp"
#include "domain/scene/wire_names.hpp"
#include "infrastructure/themes/theme_package.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/event_fields.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/word_table.hpp"

namespace florn::protocol {
namespace {

// The words stand in the order of the values of `Applied`: No is "0", Yes is "1", Mixed is
// "mixed". Writer and reader share this table, so a new value needs its word at the same position.
constexpr std::array<std::string_view, 3> kAppliedWords = {"0", "1", "mixed"};

// Serves the alternatives that have their own `==`. For the four types overloaded below, overload
// resolution prefers the plain function over this template.
template <typename T>
bool deep_equal(const T& a, const T& b) {
  return a == b;
}
// This type and the next three hold only a shared handle and define no `==`, so the template could
// not compile for them. Comparing what the handles point at makes two separately decoded events
// with the same content equal.
bool deep_equal(const Event::Selected& a, const Event::Selected& b) { return *a.selection == *b.selection; }
bool deep_equal(const Event::StatusChanged& a, const Event::StatusChanged& b) { return *a.status == *b.status; }
bool deep_equal(const Event::Node& a, const Event::Node& b) { return *a.node == *b.node; }
bool deep_equal(const Event::Path& a, const Event::Path& b) { return *a.path == *b.path; }

std::string_view dimension_word(bool three_d) { return three_d ? "3d" : "2d"; }
// A missing field equals neither word, so it gives nothing, just as an unknown word does; callers
// need only one test.
std::optional<bool> read_dimension(std::optional<std::string_view> field) {
  if (field == "3d") return true;
  if (field == "2d") return false;
  return std::nullopt;
}

// ---- writing

void write(std::string& out, const Event::ProjectIdentity& e) {
  // Like the other writers, this one appends to `out` and never clears it, so a caller can put
  // text in front. Both names are free text and are escaped, which keeps a separator inside a name
  // from being taken for the end of a field.
  out += "identity";
  append_field(out, escape_field(e.workspace));
  append_field(out, escape_field(e.project));
}

void write(std::string& out, const Event::Appearance& e) {
  out += "appearance";
  append_field(out, e.choice.wire());
  append_field(out, flag_text(e.dark));
}

// The verb comes from the command's own encoding, and `read_prototype_mode` goes back through the
// command decoder. A change to that command's text therefore changes this event too, and `decode`
// and `verb` still look for "prototypemode".
void write(std::string& out, const Event::PrototypeMode& e) {
  out += Command{Command::PrototypeMode{e.view, e.index, e.running}}.encode();
}

void write(std::string& out, const Event::Component& e) {
  const ComponentView& c = e.component;
  out += "component";
  append_number(out, c.view);
  // The flag tells an absent main from one whose name is empty, since both put an empty text in
  // the main field below.
  append_field(out, flag_text(c.main.has_value()));
  out += US;
  // No current position leaves the field empty but keeps its US, because the main's name follows
  // and would otherwise move into this place.
  if (c.current) fmt::format_to(std::back_inserter(out), "{}", *c.current);
  append_field(out, escape_field(c.main.value_or("")));
  // Mains go out before overrides, and `read_component` refuses them the other way round. Their
  // order matters too: `current` is a position in this list.
  for (const auto& main : c.mains) {
    out += RS;
    out += "main";
    append_field(out, escape_field(main));
  }
  for (const auto& [path, key] : c.overrides) {
    out += RS;
    out += "override";
    append_field(out, escape_field(path));
    append_field(out, domain::to_wire(key));
  }
}

void write(std::string& out, const Event::ComponentRefused& e) {
  out += "componentrefused";
  append_field(out, escape_field(e.text));
}

void write(std::string& out, const Event::ThemeLibrary& e) {
  out += "themes";
  append_number(out, e.view);
  // Being last in the header, the active name can be left out altogether. The reader takes a
  // missing field and an empty one alike as no active theme.
  if (e.active) append_field(out, escape_field(*e.active));
  for (const auto& name : e.names) {
    out += RS;
    out += escape_field(name);
  }
}

void write(std::string& out, const Event::ThemeExport& e) {
  out += "themepackage";
  append_field(out, escape_field(e.package));
}

void write(std::string& out, const Event::StyleLibrary& e) {
  const StyleLibraryView& s = e.library;
  out += "stylelibrary";
  append_number(out, s.view);
  append_field(out, encode_style_kind_list(s.sources));
  append_field(out, encode_style_kind_list(s.applicable));
  append_field(out, encode_style_kind_list(s.detachable));
  for (const auto& row : s.rows) {
    out += RS;
    out += domain::to_wire(row.kind);
    append_field(out, escape_field(row.name));
    append_number(out, row.users);
    append_field(out, word_in_table(kAppliedWords, row.applied));
  }
}

void write(std::string& out, const Event::StyleRefused& e) {
  out += "stylerefused";
  append_field(out, escape_field(e.text));
}

void write(std::string& out, const Event::Selected& e) {
  out += "sel";
  append_selection(out, *e.selection);
}

void write(std::string& out, const Event::Deselected&) { out += "desel"; }

void write(std::string& out, const Event::SceneActivated& e) {
  out += "scene";
  append_number(out, e.position);
}

void write(std::string& out, const Event::ToolChanged& e) {
  out += "tool";
  append_field(out, e.tool.word());
}

void write(std::string& out, const Event::Layers& e) {
  out += "layers";
  append_number(out, e.hidden);
  for (const auto& row : *e.rows) {
    out += RS;
    out += escape_field(row.name);
    append_field(out, row.icon);
    append_number(out, row.depth);
    append_field(out, flag_text(row.selected));
    // The list's one stamp is repeated in each row and is not in the header, so a list without
    // rows loses it and reads back with view 0.
    append_number(out, e.view);
    append_field(out, flag_text(row.visible));
    append_field(out, flag_text(row.locked));
    // An empty field means the row cannot be expanded, which differs from a flag saying it is
    // collapsed.
    append_field(out, row.expanded ? flag_text(*row.expanded) : "");
  }
}

void write(std::string& out, const Event::StatusChanged& e) {
  const Status& s = *e.status;
  out += "status";
  append_number(out, s.scene);
  append_field(out, s.scene_name);
  append_field(out, dimension_word(s.three_d));
  append_number(out, s.frames);
  append_number(out, s.quads);
  append_number(out, s.glyphs);
  append_number(out, s.mesh_triangles);
  // The order here must match the list of pointers in `read_status`. Five decimals lose precision:
  // a zoom of 1/3 goes out as 0.33333, so the status read back is not equal to the one written.
  for (float value : {s.cursor[0], s.cursor[1], s.viewport[0], s.viewport[1], s.zoom, s.yaw, s.pitch, s.target[0],
                      s.target[1], s.target[2]}) {
    out += US;
    append_fixed(out, value, 5);
  }
  out += US;
  if (s.editing_path) {
    fmt::format_to(std::back_inserter(out), "{}", *s.editing_path);
  } else {
    // The dash holds the place of an absent path, so the fields after it keep their positions.
    out += '-';
  }
  append_number(out, s.instance_targets_rendered);
  for (double value : {s.cpu_ms, s.cpu_p50_ms, s.cpu_p99_ms}) {
    out += US;
    append_fixed(out, value, 6);
  }
  if (s.journal_warning) append_field(out, *s.journal_warning);
}

void write(std::string& out, const Event::Scenes& e) {
  out += "scenes";
  append_number(out, e.active);
  for (const auto& row : e.rows) {
    out += RS;
    out += row.name;
    append_field(out, dimension_word(row.three_d));
  }
}

void write(std::string& out, const Event::Node& e) {
  out += "node";
  out += US;
  append_node_view(out, *e.node);
}

void write(std::string& out, const Event::Nodes& e) {
  out += "nodes";
  // This is the event's own `hidden` value, not the number of records that follow; `read_nodes`
  // does not compare the two.
  append_number(out, e.hidden);
  for (const auto& row : e.rows) {
    out += RS;
    append_node_view(out, row);
  }
}

void write(std::string& out, const Event::Path& e) {
  out += "path";
  out += US;
  out += encode_path_view(*e.path);
}

void write(std::string& out, const Event::Picked& e) {
  out += "picked";
  // The number of records, which `read_picked` checks against what arrives, so a list that lost a
  // record is refused.
  append_number(out, e.rows.size());
  for (const auto& row : e.rows) {
    out += RS;
    append_node_view(out, row);
  }
}

// ---- reading

std::optional<Event> read_identity(FieldIter& fields) {
  auto workspace = next_escaped(fields);
  auto project = next_escaped(fields);
  // The `done` test refuses extra fields: an identity with three names is an error, not an
  // identity with one ignored.
  if (!workspace || !project || !fields.done()) return std::nullopt;
  return Event{Event::ProjectIdentity{std::move(*workspace), std::move(*project)}};
}

std::optional<Event> read_appearance(FieldIter& fields) {
  // A missing field and one that does not parse both end as an empty optional, so the single test
  // below covers both cases.
  const auto choice = fields.next().and_then(application::ThemeChoice::from_wire);
  const auto dark = fields.next().and_then(parse_flag);
  if (!choice || !dark || !fields.done()) return std::nullopt;
  return Event{Event::Appearance{*choice, *dark}};
}

// Takes the whole text, verb included, because the command decoder expects a full command. The
// text could decode as some other command, so the kind is checked before its values are taken.
std::optional<Event> read_prototype_mode(std::string_view text) {
  const auto command = Command::decode(text);
  if (!command) return std::nullopt;
  const auto* mode = std::get_if<Command::PrototypeMode>(&command->value);
  if (!mode) return std::nullopt;
  return Event{Event::PrototypeMode{mode->view, mode->index, mode->running}};
}

std::optional<Event> read_component(std::string_view text) {
  FieldIter records = split_fields(text, RS);
  // The header is the text before the first RS. The dereference relies on a split giving a first
  // piece even when the text is empty. The verb is then skipped, since `decode` has already
  // matched it.
  FieldIter head = split_fields(*records.next(), US);
  (void)head.next();
  const auto view = head.next().and_then(parse_canonical_u64);
  const auto flag = head.next().and_then(parse_flag);
  const auto current_field = head.next();
  auto main_text = next_escaped(head);
  if (!view || !flag || !current_field || !main_text || !head.done()) return std::nullopt;
  ComponentView component;
  component.view = *view;
  // An empty field means no current position, while a field with text that is not a number refuses
  // the event.
  if (!current_field->empty()) {
    component.current = parse_canonical_u64(*current_field);
    if (!component.current) return std::nullopt;
  }
  while (auto record = records.next()) {
    FieldIter fields = split_fields(*record, US);
    const auto word = fields.next();
    if (word == "main") {
      auto name = next_escaped(fields);
      // A main after an override is refused, so a given component has just one accepted order of
      // records: mains first, then overrides.
      if (!name || !fields.done() || !component.overrides.empty()) return std::nullopt;
      component.mains.push_back(std::move(*name));
    } else if (word == "override") {
      auto path = next_escaped(fields);
      const auto key = fields.next().and_then(domain::from_wire<domain::OverrideKey>);
      if (!path || !key || !fields.done()) return std::nullopt;
      component.overrides.emplace_back(std::move(*path), *key);
    } else {
      return std::nullopt;
    }
  }
  // This waits until the records are read, because a component without a main must have nothing
  // else either: no name, no current position, no mains and no overrides. This keeps the rule
  // stated on `ComponentView`.
  if (*flag) {
    component.main = std::move(*main_text);
  } else if (!main_text->empty() || component.current || !component.mains.empty() ||
             !component.overrides.empty()) {
    return std::nullopt;
  }
  // The position can be checked only now that the number of mains is known. With two mains, 0 and
  // 1 pass and 2 is refused; with none, any position is refused.
  if (component.current && *component.current >= component.mains.size()) return std::nullopt;
  return Event{Event::Component{std::move(component)}};
}

// The payload after the verb and US: one escaped text without US or RS.
std::optional<std::string> read_payload(std::string_view rest) {
  // The test comes before unescaping, because an escaped separator may turn into a real one in the
  // result. Looking at the raw text refuses just those that would split it into more fields or
  // records.
  if (rest.find(US) != std::string_view::npos || rest.find(RS) != std::string_view::npos) return std::nullopt;
  return unescape_field(rest);
}

std::optional<Event> read_themes(std::string_view rest) {
  FieldIter records = split_fields(rest, RS);
  FieldIter head = split_fields(*records.next(), US);
  const auto view = head.next().and_then(parse_canonical_u64);
  if (!view) return std::nullopt;
  Event::ThemeLibrary library{*view, {}, {}};
  // Only a name with text sets `active`; otherwise it stays absent. The `done` test that follows
  // refuses anything after this field.
  if (const auto active = head.next(); active && !active->empty()) library.active = unescape_field(*active);
  if (!head.done()) return std::nullopt;
  while (auto name = records.next()) library.names.push_back(unescape_field(*name));
  return Event{std::move(library)};
}

std::optional<Event> read_style_library(std::string_view text) {
  FieldIter records = split_fields(text, RS);
  FieldIter head = split_fields(*records.next(), US);
  (void)head.next();
  const auto view = head.next().and_then(parse_canonical_u64);
  auto sources = head.next().and_then(decode_style_kind_list);
  auto applicable = head.next().and_then(decode_style_kind_list);
  auto detachable = head.next().and_then(decode_style_kind_list);
  if (!view || !sources || !applicable || !detachable || !head.done()) return std::nullopt;
  StyleLibraryView library{*view, std::move(*sources), std::move(*applicable), std::move(*detachable), {}};
  // One bad row drops the whole library, so a caller never gets a list with rows silently left
  // out. A header with no records gives a library with empty `rows`.
  while (auto record = records.next()) {
    FieldIter fields = split_fields(*record, US);
    const auto kind = fields.next().and_then(domain::from_wire<domain::StyleKind>);
    auto name = next_escaped(fields);
    const auto users = fields.next().and_then(parse_u64);
    const auto applied = fields.next().and_then(
        [](std::string_view word) { return word_from_table<Applied>(kAppliedWords, word); });
    if (!kind || !name || !users || !applied || !fields.done()) return std::nullopt;
    library.rows.push_back({*kind, std::move(*name), *users, *applied});
  }
  return Event{Event::StyleLibrary{std::move(library)}};
}

std::optional<Event> read_layers(std::string_view text) {
  FieldIter records = split_fields(text, RS);
  FieldIter head = split_fields(*records.next(), US);
  (void)head.next();
  const auto hidden = head.next().and_then(parse_u64);
  if (!hidden || !head.done()) return std::nullopt;
  Event::Layers layers{{}, *hidden};
  // Rows go straight into the vector behind the shared handle. `layers` must not be copied before
  // the loop ends, since a copy would share rows that are still being added.
  std::vector<Layer>& rows = layers.rows.make_mut();
  while (auto record = records.next()) {
    FieldIter fields = split_fields(*record, US);
    auto name = next_escaped(fields);
    const auto icon = fields.next();
    const auto depth = fields.next().and_then(parse_u8);
    const auto selected = fields.next().and_then(parse_flag);
    const auto view = fields.next().and_then(parse_u64);
    const auto visible = fields.next().and_then(parse_flag);
    const auto locked = fields.next().and_then(parse_flag);
    // Two levels of optional: the outer one is empty when the field is missing or malformed and
    // refuses the row, while the inner one is empty when the row cannot be expanded and is stored
    // as it is.
    const auto expanded = next_optional_flag(fields);
    if (!name || !icon || !depth || !selected || !view || !visible || !locked || !expanded || !fields.done()) {
      return std::nullopt;
    }
    // Every row of one list carries the list's stamp.
    if (rows.empty()) {
      // The first row sets the stamp and later ones must repeat it: rows stamped 7, 7, 8 are
      // refused at the third. A list without rows keeps 0.
      layers.view = *view;
    } else if (*view != layers.view) {
      return std::nullopt;
    }
    rows.push_back({*visible, *locked, *expanded, std::move(*name), std::string(*icon), *depth, *selected});
  }
  return Event{std::move(layers)};
}

std::optional<Event> read_status(FieldIter& fields) {
  Status s;
  const auto scene = fields.next().and_then(parse_i32);
  const auto name = fields.next();
  const auto three_d = read_dimension(fields.next());
  const auto frames = fields.next().and_then(parse_u64);
  const auto quads = next_u32_field(fields);
  const auto glyphs = next_u32_field(fields);
  const auto triangles = next_u32_field(fields);
  // The fields are read one after another and tested together before any is dereferenced. The
  // scene is signed because -1 stands for no open scene.
  if (!scene || !name || !three_d || !frames || !quads || !glyphs || !triangles) return std::nullopt;
  s.scene = *scene;
  s.scene_name = std::string(*name);
  s.three_d = *three_d;
  s.frames = *frames;
  s.quads = *quads, s.glyphs = *glyphs, s.mesh_triangles = *triangles;
  // Each pointer takes the next field, so this list must keep the order of the one in the status
  // writer. A swap in only one of them would still parse and put values in the wrong members.
  for (float* value : {&s.cursor[0], &s.cursor[1], &s.viewport[0], &s.viewport[1], &s.zoom, &s.yaw, &s.pitch,
                       &s.target[0], &s.target[1], &s.target[2]}) {
    const auto read = next_f32_field(fields);
    if (!read) return std::nullopt;
    *value = *read;
  }
  const auto path = fields.next();
  if (!path) return std::nullopt;
  // Only the dash means that no path is edited. Anything else must be a node id, and an empty
  // field is not taken as none.
  if (*path != "-") {
    s.editing_path = parse_node_id(*path);
    if (!s.editing_path) return std::nullopt;
  }
  // Older writers stop before the last four fields: they read as 0.
  const auto targets = read_u32_or_zero(fields.next());
  const auto cpu = read_non_negative_or_zero(fields.next());
  const auto p50 = read_non_negative_or_zero(fields.next());
  const auto p99 = read_non_negative_or_zero(fields.next());
  // A field that is present but does not read refuses the status; only a missing one counts as 0.
  if (!targets || !cpu || !p50 || !p99) return std::nullopt;
  s.instance_targets_rendered = *targets;
  s.cpu_ms = *cpu, s.cpu_p50_ms = *p50, s.cpu_p99_ms = *p99;
  // The warning is found by position, so it can only follow the four fields above. A missing field
  // and an empty one both leave it absent.
  if (const auto warning = fields.next(); warning && !warning->empty()) s.journal_warning = std::string(*warning);
  return Event{Event::StatusChanged{base::Shared<Status>(std::move(s))}};
}

std::optional<Event> read_scenes(std::string_view text) {
  FieldIter records = split_fields(text, RS);
  FieldIter head = split_fields(*records.next(), US);
  (void)head.next();
  const auto active = head.next().and_then(parse_i32);
  if (!active) return std::nullopt;
  Event::Scenes scenes{{}, *active};
  while (auto record = records.next()) {
    FieldIter fields = split_fields(*record, US);
    const auto name = fields.next();
    const auto three_d = read_dimension(fields.next());
    // The name needs no test of its own: it comes before the dimension, so a record that yields a
    // dimension has yielded a name first.
    if (!three_d) return std::nullopt;
    scenes.rows.push_back({std::string(*name), *three_d});
  }
  return Event{std::move(scenes)};
}

// Every record after the header, each one node record.
std::optional<std::vector<NodeView>> read_node_records(FieldIter& records) {
  std::vector<NodeView> rows;
  while (auto record = records.next()) {
    auto node = decode_node_view(*record);
    // One unreadable node discards the rows gathered so far. The caller must already have taken
    // the header from `records`, or it would be read as a node.
    if (!node) return std::nullopt;
    rows.push_back(std::move(*node));
  }
  return rows;
}

std::optional<Event> read_nodes(std::string_view text) {
  FieldIter records = split_fields(text, RS);
  FieldIter head = split_fields(*records.next(), US);
  (void)head.next();
  const auto hidden = head.next().and_then(parse_u64);
  if (!hidden || !head.done()) return std::nullopt;
  auto rows = read_node_records(records);
  if (!rows) return std::nullopt;
  return Event{Event::Nodes{std::move(*rows), *hidden}};
}

std::optional<Event> read_picked(std::string_view text) {
  FieldIter records = split_fields(text, RS);
  FieldIter head = split_fields(*records.next(), US);
  (void)head.next();
  const auto count = head.next().and_then(parse_u64);
  // The records are counted before any is decoded, so a wrong count is refused early. A count of 3
  // followed by two records fails here, as does a count of 0 followed by one.
  if (!count || !head.done() || *count != pieces_left(records, RS)) return std::nullopt;
  auto rows = read_node_records(records);
  if (!rows) return std::nullopt;
  return Event{Event::Picked{std::move(*rows)}};
}

// The text after `verb` US, when the text begins so.
std::optional<std::string_view> after_prefix(std::string_view text, std::string_view verb) {
  // The verb must be followed directly by US, so "node" does not match a text that begins with
  // "nodes", nor "component" one that begins with "componentrefused". A bare verb gives nothing,
  // because at least the US must follow it.
  if (text.size() <= verb.size() || !text.starts_with(verb) || text[verb.size()] != US) return std::nullopt;
  return text.substr(verb.size() + 1);
}

}  // namespace

std::optional<Event> Event::decode(std::string_view text) {
  // The verbs tried first hand over everything after their US, without cutting at an RS. For a
  // refusal text such as "a", RS, "b", `read_payload` thus sees the RS and refuses, where a cut
  // would have kept "a" and dropped the rest.
  if (auto rest = after_prefix(text, "componentrefused")) {
    auto payload = read_payload(*rest);
    if (!payload) return std::nullopt;
    return Event{ComponentRefused{std::move(*payload)}};
  }
  if (auto rest = after_prefix(text, "themepackage")) {
    auto payload = read_payload(*rest);
    // The package is decoded only to prove that it reads; the result is dropped and the event
    // keeps the text. The writer makes no such check, so an event holding an invalid package can
    // be written but not read back.
    if (!payload || !infrastructure::themes::decode_package(*payload)) return std::nullopt;
    return Event{ThemeExport{std::move(*payload)}};
  }
  if (auto rest = after_prefix(text, "stylerefused")) {
    auto payload = read_payload(*rest);
    if (!payload) return std::nullopt;
    return Event{StyleRefused{std::move(*payload)}};
  }
  if (auto rest = after_prefix(text, "themes")) return read_themes(*rest);
  if (auto rest = after_prefix(text, "node")) {
    auto node = decode_node_view(*rest);
    if (!node) return std::nullopt;
    return Event{Node{base::Shared<NodeView>(std::move(*node))}};
  }
  if (auto rest = after_prefix(text, "path")) {
    auto path = decode_path_view(*rest);
    if (!path) return std::nullopt;
    return Event{Path{base::Shared<PathView>(std::move(*path))}};
  }

  // Cut at the first RS only to find the verb, which a list without header fields would otherwise
  // carry joined to its first record. The readers below get the whole text and split it again
  // themselves.
  const std::string_view first_record = text.substr(0, text.find(RS));
  FieldIter fields = split_fields(first_record, US);
  const std::string_view verb = *fields.next();
  if (verb == "component") return read_component(text);
  if (verb == "stylelibrary") return read_style_library(text);
  if (verb == "layers") return read_layers(text);
  if (verb == "scenes") return read_scenes(text);
  if (verb == "nodes") return read_nodes(text);
  if (verb == "picked") return read_picked(text);

  // The remaining verbs hold no records.
  fields = split_fields(text, US);
  (void)fields.next();
  // From here `fields` runs over the whole text with the verb already taken, so each reader starts
  // at the first value.
  if (verb == "sel") {
    auto selection = decode_selection(fields);
    if (!selection) return std::nullopt;
    return Event{Selected{base::Shared<Selection>(std::move(*selection))}};
  }
  if (verb == "desel") return Event{Deselected{}};
  if (verb == "scene") {
    const auto position = fields.next().and_then(parse_u64);
    if (!position) return std::nullopt;
    return Event{SceneActivated{*position}};
  }
  if (verb == "tool") {
    const auto tool = fields.next().and_then(Tool::from_wire);
    if (!tool) return std::nullopt;
    return Event{ToolChanged{*tool}};
  }
  if (verb == "status") return read_status(fields);
  if (verb == "identity") return read_identity(fields);
  if (verb == "appearance") return read_appearance(fields);
  if (verb == "prototypemode") return read_prototype_mode(text);
  return std::nullopt;
}

void Event::encode_into(std::string& out) const {
  // The overload is chosen at compile time, so a new alternative without its own `write` does not
  // build.
  std::visit([&](const auto& event) { write(out, event); }, value);
}

std::string Event::encode() const {
  std::string out;
  encode_into(out);
  return out;
}

std::string_view Event::verb() const {
  static constexpr std::string_view kVerbs[] = {
      "identity", "appearance", "prototypemode", "component", "componentrefused", "themes", "themepackage",
      "stylelibrary", "stylerefused", "sel", "desel", "scene", "tool", "layers", "status", "scenes",
      "node", "nodes", "path", "picked",
  };
  // The table is indexed by the variant's position, so its order must be that of `Variant`:
  // `Selected` has index 9 and finds "sel" there. The assertion catches a missing entry but not
  // two that are swapped.
  static_assert(std::size(kVerbs) == std::variant_size_v<Variant>);
  return kVerbs[value.index()];
}

bool operator==(const Event& a, const Event& b) {
  // Events of different kinds are unequal. Settling that first also ensures that `std::get` below
  // finds the type it asks for in `b` and does not throw.
  if (a.value.index() != b.value.index()) return false;
  return std::visit(
      [&](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        return deep_equal(left, std::get<T>(b.value));
      },
      a.value);
}

FLORN_WIRE_VALUE_DEFINITIONS(Event);

}  // namespace florn::protocol
