// Document listings: scenes, scene instances, styles, approved roots,
// recovery states, the open project and pages of the icon catalogue.

#include <algorithm>
#include <utility>

#include "base/text/format.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/codec/event_fields.hpp"
#include "protocol/codec/reply_grammars.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/style_fields.hpp"

namespace florn::protocol::reply_grammar {
namespace {

// The highest count the styles reader accepts: 4096 passes and 4097 is refused before space is
// reserved.
constexpr std::uint64_t kMaxStyles = 4096;
// The highest number of names the reader accepts in one icon reply; the catalogue total stated
// beside it may be larger.
constexpr std::uint64_t kMaxIconPage = 200;
// The project reply's section of the assets a save left out: the word,
// their count and the ids, between the theme and the locator.
constexpr std::string_view kLeftOutAssets = "leftOutAssets";

// Empty: absent; otherwise read by `parse`. The outer optional is the
// verdict.
template <typename Parse>
auto optional_field(std::optional<std::string_view> field, Parse parse)
    -> std::optional<std::optional<typename std::invoke_result_t<Parse, std::string_view>::value_type>> {
  using T = typename std::invoke_result_t<Parse, std::string_view>::value_type;
  // Three outcomes, shown with `parse_u64`: `7` gives an outer value holding 7, an empty field
  // gives an outer value holding nothing, and `x` or a missing field gives no outer value, which
  // callers treat as a broken reply.
  if (!field) return std::nullopt;
  // Has to be an empty inner optional; `std::nullopt` here would turn a permitted absence into a
  // failure.
  if (field->empty()) return std::optional<T>{};
  auto value = parse(*field);
  if (!value) return std::nullopt;
  return std::optional<T>{std::move(*value)};
}

// A root field and an escaped path field: both empty, or both present with
// a valid root.
std::optional<std::optional<PackageLocator>> read_locator(FieldIter& fields) {
  // Both fields are taken before either is judged, so after a successful read the iterator stands
  // just past the pair, whether or not a locator was present.
  const auto root = fields.next();
  const auto path = fields.next();
  if (!root || !path) return std::nullopt;
  if (root->empty() && path->empty()) return std::optional<PackageLocator>{};
  // Reached only when at least one of the two has text, so this refuses a root without a path and
  // a path without a root.
  if (root->empty() || path->empty()) return std::nullopt;
  const auto id = parse_root(*root);
  if (!id) return std::nullopt;
  return std::optional<PackageLocator>{PackageLocator{*id, unescape_field(*path)}};
}

void write_locator(std::string& out, const std::optional<PackageLocator>& locator) {
  if (locator) {
    append_number(out, locator->root);
    append_field(out, escape_field(locator->path));
  } else {
    // Two bare separators make two empty fields, which `read_locator` takes as no locator. Leaving
    // them out would shift the fields that follow.
    out += US;
    out += US;
  }
}

}  // namespace

// The header holds the open scene, possibly empty, and then the row count. They must be read in
// that order because `record_count` takes whichever header field is next.
std::optional<Reply> read_scene_list(std::string_view text) {
  auto list = open_list(text, "scenelist");
  if (!list) return std::nullopt;
  const auto open = optional_field(list->header.next(), parse_scene_id);
  const auto count = record_count(*list);
  if (!open || !count || !list->header.done()) return std::nullopt;
  Reply::SceneList reply{*open, {}};
  // The count has already been matched against the records in the text, so the reservation can't
  // exceed what was really sent.
  reply.rows.reserve(*count);
  while (auto record = list->records.next()) {
    FieldIter fields = split_fields(*record, US);
    // `and_then` carries a missing field through as an empty result, so a missing id and a
    // malformed one are both caught by the single test below.
    const auto id = fields.next().and_then(parse_scene_id);
    const auto field = fields.next();
    // Comparing the optional field directly means a missing one equals neither `3d` nor `2d` and
    // is refused with the unknown words.
    const bool three_d = field == "3d";
    auto name = next_escaped(fields);
    if (!id || !(three_d || field == "2d") || !name) return std::nullopt;
    SceneHandleRow row{*id, three_d, std::move(*name), false, std::nullopt};
    // A row may stop after its name, leaving it not private and without a main scene. Once the
    // private flag is there the main field must be too, though it may be empty.
    if (const auto is_private = fields.next()) {
      const auto flag = parse_flag(*is_private);
      const auto main = optional_field(fields.next(), parse_scene_id);
      if (!flag || !main) return std::nullopt;
      row.is_private = *flag;
      row.main = *main;
    }
    reply.rows.push_back(std::move(row));
  }
  // An open scene must match exactly one row: an id not in the list is refused, and so is one
  // listed twice. With no open scene the rows aren't checked for repeats.
  if (reply.open &&
      std::ranges::count_if(reply.rows, [&](const SceneHandleRow& row) { return row.id == *reply.open; }) != 1) {
    return std::nullopt;
  }
  return Reply{std::move(reply)};
}

void write(std::string& out, const Reply::SceneList& reply) {
  out += "scenelist";
  append_optional_id(out, reply.open);
  append_number(out, reply.rows.size());
  for (const auto& row : reply.rows) {
    // `RS` starts each record and the id follows it directly. The append helpers put `US` ahead of
    // their value, so using one for the id would create an empty first field.
    fmt::format_to(std::back_inserter(out), "{}{}", RS, row.id);
    append_field(out, row.three_d ? "3d" : "2d");
    append_field(out, escape_field(row.name));
    append_field(out, flag_text(row.is_private));
    append_optional_id(out, row.main);
  }
}

std::optional<Reply> read_scene_instances(std::string_view text) {
  auto list = open_list(text, "sceneinstances");
  if (!list) return std::nullopt;
  const auto count = record_count(*list);
  if (!count || !list->header.done()) return std::nullopt;
  Reply::SceneInstances reply;
  reply.rows.reserve(*count);
  while (auto record = list->records.next()) {
    FieldIter fields = split_fields(*record, US);
    const auto scene = fields.next().and_then(parse_scene_id);
    const auto node = fields.next().and_then(parse_node_id);
    const auto overrides = fields.next().and_then(parse_u64);
    auto name = next_escaped(fields);
    if (!scene || !node || !overrides || !name || !fields.done()) return std::nullopt;
    // Rows are filled by position, so the values must keep the member order of the row type,
    // whatever order the fields arrive in.
    reply.rows.push_back({*scene, *node, *overrides, std::move(*name)});
  }
  return Reply{std::move(reply)};
}

void write(std::string& out, const Reply::SceneInstances& reply) {
  out += "sceneinstances";
  append_number(out, reply.rows.size());
  for (const auto& row : reply.rows) {
    fmt::format_to(std::back_inserter(out), "{}{}{}{}", RS, row.scene, US, row.node);
    append_number(out, row.overrides);
    append_field(out, escape_field(row.name));
  }
}

std::optional<Reply> read_styles(std::string_view text) {
  auto list = open_list(text, "styles");
  if (!list) return std::nullopt;
  const auto subject = optional_field(list->header.next(), parse_style_id);
  // Read by hand and not through `record_count`, so that the ceiling is applied before the records
  // are counted. The count of remaining pieces must be taken before the first record is consumed.
  const auto count = list->header.next().and_then(parse_u64);
  if (!subject || !count || *count > kMaxStyles || !list->header.done() ||
      *count != pieces_left(list->records, RS)) {
    return std::nullopt;
  }
  Reply::Styles reply{*subject, {}};
  reply.rows.reserve(*count);
  while (auto record = list->records.next()) {
    FieldIter fields = split_fields(*record, US);
    const auto id = fields.next().and_then(parse_style_id);
    const auto kind = fields.next().and_then(domain::from_wire<domain::StyleKind>);
    const auto users = fields.next().and_then(parse_u64);
    if (!id || !kind || !users) return std::nullopt;
    // The value is decoded from the same iterator and must come before the name, which is the
    // field following it.
    auto value = decode_style_value(fields);
    auto name = next_escaped(fields);
    // The kind is sent in its own field and is also implied by the decoded value; a row where the
    // two disagree is refused.
    if (!value || !name || !fields.done() || value->value_kind() != *kind) return std::nullopt;
    reply.rows.push_back({*id, *kind, *users, std::move(*value), std::move(*name)});
  }
  // The subject must be among the rows, but unlike the open scene above it need only be found, not
  // found once.
  if (reply.subject &&
      std::ranges::none_of(reply.rows, [&](const StyleRow& row) { return row.id == *reply.subject; })) {
    return std::nullopt;
  }
  return Reply{std::move(reply)};
}

void write(std::string& out, const Reply::Styles& reply) {
  out += "styles";
  append_optional_id(out, reply.subject);
  append_number(out, reply.rows.size());
  for (const auto& row : reply.rows) {
    fmt::format_to(std::back_inserter(out), "{}{}", RS, row.id);
    append_field(out, domain::to_wire(row.kind));
    append_number(out, row.users);
    // The value's fields go between the user count and the name, matching the point where the
    // reader calls `decode_style_value`.
    encode_style_value(out, row.value);
    append_field(out, escape_field(row.name));
  }
}

std::optional<Reply> read_roots(std::string_view text) {
  auto list = open_list(text, "roots");
  if (!list) return std::nullopt;
  const auto count = record_count(*list);
  if (!count || !list->header.done()) return std::nullopt;
  Reply::ProjectRoots reply;
  reply.rows.reserve(*count);
  while (auto record = list->records.next()) {
    FieldIter fields = split_fields(*record, US);
    const auto id = fields.next().and_then(parse_root);
    auto name = next_escaped(fields);
    auto path = next_escaped(fields);
    if (!id || !name || !path || !fields.done()) return std::nullopt;
    // Name and path are both strings filled by position, so swapping them would still compile and
    // silently exchange the two.
    reply.rows.push_back({*id, std::move(*name), std::move(*path)});
  }
  return Reply{std::move(reply)};
}

void write(std::string& out, const Reply::ProjectRoots& reply) {
  out += "roots";
  append_number(out, reply.rows.size());
  for (const auto& row : reply.rows) {
    fmt::format_to(std::back_inserter(out), "{}{}", RS, row.id);
    append_field(out, escape_field(row.display_name));
    append_field(out, escape_field(row.display_path));
  }
}

std::optional<Reply> read_recovery(std::string_view text) {
  auto list = open_list(text, "recovery");
  if (!list) return std::nullopt;
  const auto count = record_count(*list);
  if (!count || !list->header.done()) return std::nullopt;
  Reply::Recovery reply;
  reply.rows.reserve(*count);
  while (auto record = list->records.next()) {
    FieldIter fields = split_fields(*record, US);
    // The lambda converts the result of `from_str` into the `std::optional` that `and_then`
    // requires, dropping any detail about why the id was refused.
    const auto id = fields.next().and_then(
        [](std::string_view t) -> std::optional<application::recovery::RecoveryId> {
          auto read = application::recovery::RecoveryId::from_str(t);
          if (!read) return std::nullopt;
          return *read;
        });
    if (!id) return std::nullopt;
    auto locator = read_locator(fields);
    const auto scenes = fields.next().and_then(parse_u64);
    const auto written = fields.next().and_then(parse_u64);
    // An empty field means there is no saved time, which is different from a saved time of 0.
    const auto saved = optional_field(fields.next(), parse_u64);
    const auto stale = fields.next().and_then(parse_flag);
    auto name = next_escaped(fields);
    if (!locator || !scenes || !written || !saved || !stale || !name || !fields.done()) return std::nullopt;
    reply.rows.push_back({*id, std::move(*locator), *scenes, *written, *saved, *stale, std::move(*name)});
  }
  return Reply{std::move(reply)};
}

void write(std::string& out, const Reply::Recovery& reply) {
  out += "recovery";
  append_number(out, reply.rows.size());
  for (const auto& row : reply.rows) {
    fmt::format_to(std::back_inserter(out), "{}{}", RS, row.id);
    write_locator(out, row.locator);
    append_number(out, row.scenes);
    append_number(out, row.written_at_millis);
    // The separator is written even without a saved time, because the reader expects the field in
    // this place and takes an empty one as no value.
    out += US;
    if (row.saved_at_millis) fmt::format_to(std::back_inserter(out), "{}", *row.saved_at_millis);
    append_field(out, flag_text(row.stale));
    append_field(out, escape_field(row.name));
  }
}

// Reads a run of optional keyed sections and then a fixed tail of root, path, scene count and
// name. `field` always holds the next unread word: each section that matches consumes its own
// fields and then loads the word after them. The sections are tested once each in a fixed order,
// so one that arrives out of turn isn't recognised and is taken for the root.
std::optional<Reply> read_project(std::string_view text) {
  FieldIter fields = split_fields(text, US);
  (void)fields.next();
  Reply::Project reply;
  auto field = fields.next();
  if (field == "pixelGrid") {
    const auto grid = fields.next().and_then(parse_flag);
    const auto snap = fields.next().and_then(parse_flag);
    if (!grid || !snap) return std::nullopt;
    reply.pixel_grid = *grid;
    reply.snap_to_pixel = *snap;
    field = fields.next();
  }
  if (field == "libraries") {
    const auto json = fields.next();
    if (!json) return std::nullopt;
    auto libraries = library_refs_from_json(unescape_field(*json));
    if (!libraries) return std::nullopt;
    // One library that fails validation refuses the whole reply; none are dropped quietly.
    for (const auto& library : *libraries) {
      if (!library.validate()) return std::nullopt;
    }
    reply.libraries = std::move(*libraries);
    field = fields.next();
  }
  if (field == "activeTheme") {
    const auto theme = fields.next();
    if (!theme) return std::nullopt;
    // An empty theme field is accepted and leaves the theme unset, the same result as leaving the
    // section out.
    if (!theme->empty()) reply.active_theme = unescape_field(*theme);
    field = fields.next();
  }
  if (field == kLeftOutAssets) {
    const auto count = fields.next().and_then(parse_u64);
    // A count of zero is refused: when nothing was left out, the section has to be absent.
    if (!count || *count == 0) return std::nullopt;
    // The count isn't compared with the text beforehand, so no space is reserved from it. A count
    // larger than the ids present ends at the first field that is missing or isn't an asset id.
    for (std::uint64_t i = 0; i < *count; ++i) {
      const auto asset = fields.next();
      if (!asset) return std::nullopt;
      auto id = domain::AssetId::from_str(*asset);
      if (!id) return std::nullopt;
      reply.left_out_assets.push_back(*id);
    }
    field = fields.next();
  }
  const auto path = fields.next();
  if (!field || !path) return std::nullopt;
  // The root is already in `field` from the look-ahead, so the rule of `read_locator` is repeated
  // here: both empty means no locator, and a root with an empty path, or a path with an empty
  // root, is refused.
  if (!field->empty() || !path->empty()) {
    const auto root = parse_root(*field);
    if (!root || path->empty()) return std::nullopt;
    reply.locator = PackageLocator{*root, unescape_field(*path)};
  }
  const auto scenes = fields.next().and_then(parse_u64);
  // The name takes whatever fields remain, so it must stay last; a separator inside it doesn't end
  // it.
  auto name = join_remaining_fields(fields);
  if (!scenes || !name) return std::nullopt;
  reply.scenes = *scenes;
  reply.name = std::move(*name);
  return Reply{std::move(reply)};
}

void write(std::string& out, const Reply::Project& reply) {
  out += "project";
  // The grid and library sections are always written, even with no libraries. The theme and
  // left-out assets are written only when present. The order must match the order in which
  // `read_project` tests for them.
  append_field(out, "pixelGrid");
  append_field(out, flag_text(reply.pixel_grid));
  append_field(out, flag_text(reply.snap_to_pixel));
  append_field(out, "libraries");
  append_field(out, escape_field(library_refs_to_json(reply.libraries)));
  if (reply.active_theme) {
    append_field(out, "activeTheme");
    append_field(out, escape_field(*reply.active_theme));
  }
  if (!reply.left_out_assets.empty()) {
    append_field(out, kLeftOutAssets);
    append_number(out, reply.left_out_assets.size());
    for (const auto& id : reply.left_out_assets) append_field(out, id.to_string());
  }
  write_locator(out, reply.locator);
  append_number(out, reply.scenes);
  // Written without escaping, in contrast to the theme and path, because the reader joins the
  // remaining fields back into the name.
  append_field(out, reply.name);
}

// A flat layout with no records: the names follow the two counts as further `US` fields.
std::optional<Reply> read_icons(std::string_view text) {
  FieldIter fields = split_fields(text, US);
  if (fields.next() != "icons") return std::nullopt;
  const auto total = fields.next().and_then(parse_u64);
  const auto count = fields.next().and_then(parse_u64);
  // With a total of 500, a page of 200 passes if 200 names follow, while 201 is over the page
  // limit. A total of 3 with a count of 4 is refused as well, since a page can't hold more than
  // the catalogue.
  if (!total || !count || *count > kMaxIconPage || *count > *total || *count != pieces_left(fields, US)) {
    return std::nullopt;
  }
  Reply::Icons reply{*total, {}};
  reply.names.reserve(*count);
  while (auto name = fields.next()) reply.names.emplace_back(*name);
  return Reply{std::move(reply)};
}

void write(std::string& out, const Reply::Icons& reply) {
  out += "icons";
  // The total comes first and the size of this page second; the reader tells the two numbers apart
  // by position alone.
  append_number(out, reply.total);
  append_number(out, reply.names.size());
  for (const auto& name : reply.names) append_field(out, name);
}

}  // namespace florn::protocol::reply_grammar
