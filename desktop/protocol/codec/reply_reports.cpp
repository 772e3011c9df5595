// Reports and export results: capabilities, diagnostics, captures, asset
// readiness and the results of image, PDF and HTML exports.

#include <array>
#include <utility>

#include "application/html/html_export.hpp"
#include "base/text/format.hpp"
#include "protocol/codec/event_fields.hpp"
#include "protocol/codec/reply_grammars.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/word_table.hpp"

namespace florn::protocol {
namespace {

// The table holds bare words, so position alone ties a word to its DiagnosticReason; a reason
// added or moved in the enum needs the same change here. Reading and writing share the table, and
// spelling and letter case are part of the wire format: "Clipped away" does not match "clipped
// away".
constexpr std::array<std::string_view, 26> kReasonWords = {
    "unknownKind",
    "unsupported appearance",
    "asset unavailable",
    "degenerate geometry",
    "clipped away",
    "text truncated",
    "dangling override",
    "dangling style",
    "unsupported SVG text",
    "unsupported SVG filter",
    "unsupported SVG mask",
    "unsupported SVG clip paths",
    "unsupported SVG patterns",
    "unsupported SVG gradients",
    "unsupported SVG images",
    "unsupported SVG use",
    "unsupported SVG style",
    "unsupported SVG clip-path",
    "unsupported SVG stroke-dasharray",
    "unsupported SVG stroke-dashoffset",
    "unsupported SVG vector-effect",
    "unsupported SVG display",
    "unsupported SVG visibility",
    "unsupported SVG class",
    "unsupported SVG fill paint server",
    "unsupported SVG stroke paint server",
};

// Tied to LimitResource by position in the same way, and used for both directions of the "limit"
// error.
constexpr std::array<std::string_view, 7> kResourceWords = {
    "decode-time", "decoder-memory", "encoded-bytes", "width", "height", "pixels", "decoded-bytes",
};

// Written after the sizes of a ready asset and required word for word on reading, so "rgba8-srgb"
// is refused.
constexpr std::string_view kPixelFormat = "rgba8-srgb-straight";

}  // namespace

std::string_view diagnostic_reason_word(DiagnosticReason reason) { return word_in_table(kReasonWords, reason); }
std::optional<DiagnosticReason> diagnostic_reason_from_wire(std::string_view word) {
  return word_from_table<DiagnosticReason>(kReasonWords, word);
}

namespace reply_grammar {
namespace {

// Turns the result of from_str into a std::optional, the form that and_then needs to chain it
// after fields.next().
std::optional<domain::AssetId> parse_asset(std::string_view text) {
  auto id = domain::AssetId::from_str(text);
  if (!id) return std::nullopt;
  return *id;
}

// Words go out unescaped, so they must hold no US or RS. A list with one empty word writes the
// same text as an empty list and is read back as empty.
void append_words(std::string& out, const std::vector<std::string>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += US;
    out += words[i];
  }
}

}  // namespace

std::optional<Reply> read_capabilities(std::string_view text) {
  FieldIter pieces = split_fields(text, RS);
  // The lists have no count of their own; the number of pieces is the check. There must be one
  // piece per list plus one for the limits, even if all are empty. Passing this test is also what
  // allows the unchecked dereferences of pieces.next() below.
  if (pieces.next() != "caps" || pieces_left(pieces, RS) != CapabilityReport::kLists + 1) return std::nullopt;
  CapabilityReport report;
  for (auto& list : report.lists) {
    const std::string_view piece = *pieces.next();
    // An empty piece is how the writer sends a list without words, so the list stays empty.
    if (piece.empty()) continue;
    FieldIter words = split_fields(piece, US);
    while (auto word = words.next()) list.emplace_back(*word);
  }
  const std::string_view limits = *pieces.next();
  if (!limits.empty()) {
    FieldIter items = split_fields(limits, US);
    // Limits are a flat run of names and values in turn. In "nodes", "100000", "depth" the last
    // name has no value, and the whole report is refused.
    while (auto name = items.next()) {
      const auto value = items.next().and_then(parse_u64);
      if (!value) return std::nullopt;
      report.limits.emplace_back(std::string(*name), *value);
    }
  }
  return Reply{Reply::Capabilities{base::Shared<CapabilityReport>(std::move(report))}};
}

void write(std::string& out, const Reply::Capabilities& reply) {
  out += "caps";
  for (const auto& list : reply.report->lists) {
    out += RS;
    append_words(out, list);
  }
  // This separator is written even without limits, as the reader counts the limits piece like the
  // others.
  out += RS;
  for (std::size_t i = 0; i < reply.report->limits.size(); ++i) {
    if (i > 0) out += US;
    fmt::format_to(std::back_inserter(out), "{}{}{}", reply.report->limits[i].first, US,
                   reply.report->limits[i].second);
  }
}

// The header holds just the truncated flag and no row count, so rows are read until the records
// run out. One bad row refuses the whole list; the rows before it are not kept.
std::optional<Reply> read_diagnostics(std::string_view text) {
  auto list = open_list(text, "diag");
  if (!list) return std::nullopt;
  const auto truncated = list->header.next().and_then(parse_flag);
  // The header must end after the flag, so a field added there has to be read before this test.
  if (!truncated || !list->header.done()) return std::nullopt;
  Reply::Diagnostics reply{*truncated, {}};
  while (auto record = list->records.next()) {
    FieldIter fields = split_fields(*record, US);
    const auto scene = fields.next().and_then(parse_scene_id);
    const auto node = fields.next().and_then(parse_node_id);
    const auto reason = fields.next().and_then(diagnostic_reason_from_wire);
    if (!scene || !node || !reason || !fields.done()) return std::nullopt;
    reply.rows.push_back({*scene, *node, *reason});
  }
  return Reply{std::move(reply)};
}

void write(std::string& out, const Reply::Diagnostics& reply) {
  out += "diag";
  append_field(out, flag_text(reply.truncated));
  for (const auto& row : reply.rows) {
    fmt::format_to(std::back_inserter(out), "{}{}{}{}", RS, row.scene, US, row.node);
    append_field(out, diagnostic_reason_word(row.reason));
  }
}

// The first field is dropped without a comparison, so the caller must already have matched the
// reply word.
std::optional<Reply> read_shot(std::string_view text) {
  FieldIter fields = split_fields(text, US);
  (void)fields.next();
  const auto path = fields.next();
  const auto width = fields.next().and_then(parse_u32);
  const auto height = fields.next().and_then(parse_u32);
  // Path and JSON are taken as they stand, without unescaping, and the writer sends them the same
  // way. A US inside either would shift the fields and make the reply fail.
  const auto json = fields.next();
  if (!path || !width || !height || !json || !fields.done()) return std::nullopt;
  auto report = capture_report_from_json(*json);
  // Parsing is not enough: a report that parses must also pass CaptureReport::is_valid before it
  // becomes a reply.
  if (!report || !CaptureReport::is_valid(*report)) return std::nullopt;
  return Reply{Reply::Shot{std::string(*path), *width, *height, std::move(*report)}};
}

void write(std::string& out, const Reply::Shot& reply) {
  out += "shot";
  append_field(out, reply.path);
  append_number(out, reply.width);
  append_number(out, reply.height);
  // Goes out without escape_field, unlike the JSON in an HTML export result, because read_shot
  // does not unescape it.
  append_field(out, capture_report_to_json(reply.capture));
}

// The state word, and for errors the kind word, decides how many fields follow. The branches fill
// in readiness and leave the end of the line unchecked, so the tests for unknown words and for
// surplus fields sit together at the bottom.
std::optional<Reply> read_asset_status(std::string_view text) {
  using R = AssetReadiness;
  FieldIter fields = split_fields(text, US);
  if (fields.next() != "assetstatus") return std::nullopt;
  const auto asset = fields.next().and_then(parse_asset);
  const auto state = fields.next();
  if (!asset || !state) return std::nullopt;
  std::optional<R> readiness;
  if (state == "unloaded") {
    readiness = R{R::Unloaded{}};
  } else if (state == "loading") {
    readiness = R{R::Loading{}};
  } else if (state == "ready") {
    const auto width = fields.next().and_then(parse_u32);
    const auto height = fields.next().and_then(parse_u32);
    const auto bytes = fields.next().and_then(parse_u64);
    // The format word is consumed and compared in the same step; a missing field is an empty
    // optional and compares unequal too.
    if (!width || !height || !bytes || fields.next() != kPixelFormat) return std::nullopt;
    readiness = R{R::Ready{*width, *height, *bytes}};
  } else if (state == "error") {
    const auto kind = fields.next();
    if (kind == "missing") {
      readiness = R{R::Missing{}};
    } else if (kind == "unreadable" || kind == "unsupported" || kind == "invalid") {
      // These three kinds share one shape, a single escaped message. The kinds exclude each other,
      // so the message is moved out at most once by the tests that follow.
      auto message = next_escaped(fields);
      if (!message) return std::nullopt;
      if (kind == "unreadable") readiness = R{R::Unreadable{std::move(*message)}};
      if (kind == "unsupported") readiness = R{R::Unsupported{std::move(*message)}};
      if (kind == "invalid") readiness = R{R::Invalid{std::move(*message)}};
    } else if (kind == "corrupt") {
      // The extra field must itself be a valid asset id, separate from the asset the status is
      // about.
      const auto actual = fields.next().and_then(parse_asset);
      if (!actual) return std::nullopt;
      readiness = R{R::Corrupt{*actual}};
    } else if (kind == "limit") {
      const auto resource = fields.next().and_then(
          [](std::string_view word) { return word_from_table<LimitResource>(kResourceWords, word); });
      const auto limit = fields.next().and_then(parse_u64);
      // The third field may be empty but must be there. "pixels", "33554432", "" reads as a limit
      // with no actual value, while the same text without the last field is refused.
      const auto actual = fields.next();
      if (!resource || !limit || !actual) return std::nullopt;
      R::Limit error{*resource, *limit, std::nullopt};
      if (!actual->empty()) {
        // A filled field must be a number, so text that does not parse refuses the reply and is
        // not taken for "no actual value".
        error.actual = parse_u64(*actual);
        if (!error.actual) return std::nullopt;
      }
      readiness = R{error};
    } else if (kind == "cache-budget") {
      const auto needed = fields.next().and_then(parse_u64);
      const auto limit = fields.next().and_then(parse_u64);
      if (!needed || !limit) return std::nullopt;
      readiness = R{R::CacheBudget{*needed, *limit}};
    } else if (kind == "adapter-edge") {
      const auto width = fields.next().and_then(parse_u32);
      const auto height = fields.next().and_then(parse_u32);
      const auto edge = fields.next().and_then(parse_u32);
      if (!width || !height || !edge) return std::nullopt;
      readiness = R{R::AdapterEdge{*width, *height, *edge}};
    }
  }
  // An unknown state or kind has left readiness empty and fails here. So does a state with too
  // many fields: "loading" followed by an empty field is refused.
  if (!readiness || !fields.done()) return std::nullopt;
  return Reply{Reply::AssetStatus{*asset, std::move(*readiness)}};
}

void write(std::string& out, const Reply::AssetStatus& reply) {
  using R = AssetReadiness;
  fmt::format_to(std::back_inserter(out), "assetstatus{}{}", US, reply.asset);
  // The branches are chosen at compile time for each alternative of the variant, and the field
  // order in each must match read_asset_status.
  std::visit(
      [&](const auto& state) {
        using T = std::decay_t<decltype(state)>;
        if constexpr (std::is_same_v<T, R::Unloaded>) {
          append_field(out, "unloaded");
        } else if constexpr (std::is_same_v<T, R::Loading>) {
          append_field(out, "loading");
        } else if constexpr (std::is_same_v<T, R::Ready>) {
          append_field(out, "ready");
          append_number(out, state.width);
          append_number(out, state.height);
          append_number(out, state.decoded_bytes);
          append_field(out, kPixelFormat);
        } else {
          append_field(out, "error");
          if constexpr (std::is_same_v<T, R::Missing>) {
            append_field(out, "missing");
          } else if constexpr (std::is_same_v<T, R::Unreadable>) {
            append_field(out, "unreadable");
            append_field(out, escape_field(state.message));
          } else if constexpr (std::is_same_v<T, R::Corrupt>) {
            append_field(out, "corrupt");
            append_number(out, state.actual);
          } else if constexpr (std::is_same_v<T, R::Unsupported>) {
            append_field(out, "unsupported");
            append_field(out, escape_field(state.message));
          } else if constexpr (std::is_same_v<T, R::Invalid>) {
            append_field(out, "invalid");
            append_field(out, escape_field(state.message));
          } else if constexpr (std::is_same_v<T, R::Limit>) {
            append_field(out, "limit");
            append_field(out, word_in_table(kResourceWords, state.resource));
            append_number(out, state.limit);
            // The separator is written whether or not there is an actual value, since the reader
            // insists on the field.
            out += US;
            if (state.actual) fmt::format_to(std::back_inserter(out), "{}", *state.actual);
          } else if constexpr (std::is_same_v<T, R::CacheBudget>) {
            append_field(out, "cache-budget");
            append_number(out, state.needed);
            append_number(out, state.limit);
          } else {
            append_field(out, "adapter-edge");
            append_number(out, state.width);
            append_number(out, state.height);
            append_number(out, state.edge);
          }
        }
      },
      reply.readiness.value);
}

// Expects the reply word to be matched already, as read_shot does. The locator comes from two
// neighbouring fields, root and path, and the path is judged after unescaping.
std::optional<Reply> read_exported(std::string_view text) {
  FieldIter fields = split_fields(text, US);
  (void)fields.next();
  const auto root = fields.next().and_then(parse_root);
  auto path = next_escaped(fields);
  const auto width = fields.next().and_then(parse_u32);
  const auto height = fields.next().and_then(parse_u32);
  const auto bytes = fields.next().and_then(parse_u64);
  const auto hash = fields.next().and_then(parse_asset);
  if (!root || !path || !width || !height || !bytes || !hash || !fields.done()) return std::nullopt;
  // The path rule is applied to what comes in over the wire, not just when an export is requested.
  // "out/a.png" is accepted here and "out/a.PNG" is not.
  if (!application::exports::validate_export_path(*path)) return std::nullopt;
  return Reply{Reply::Exported{{*root, std::move(*path)}, *width, *height, *bytes, *hash}};
}

void write(std::string& out, const Reply::Exported& reply) {
  out += "exported";
  // Root, path, sizes, byte count and hash follow the order in which read_exported consumes them;
  // the reader tells them apart by position alone.
  append_number(out, reply.locator.root);
  append_field(out, escape_field(reply.locator.path));
  append_number(out, reply.width);
  append_number(out, reply.height);
  append_number(out, reply.bytes);
  append_number(out, reply.content_hash);
}

std::optional<Reply> read_html_exported(std::string_view text) {
  FieldIter fields = split_fields(text, US);
  (void)fields.next();
  const auto root = fields.next().and_then(parse_root);
  auto folder = next_escaped(fields);
  const auto bytes = fields.next().and_then(parse_u64);
  const auto hash = fields.next().and_then(parse_asset);
  const auto json = fields.next();
  if (!root || !folder || !bytes || !hash || !json || !fields.done()) return std::nullopt;
  // Folders have their own rule, apart from the one for exported files; an absolute folder such as
  // "/abs" is refused.
  if (!application::html::validate_folder_path(*folder)) return std::nullopt;
  // The warnings are one escaped JSON array in a single field, so their number does not change the
  // number of fields. No warnings is sent as an empty array, not as an empty field.
  auto warnings = string_list_from_json(unescape_field(*json));
  if (!warnings) return std::nullopt;
  return Reply{Reply::HtmlExported{*root, std::move(*folder), *bytes, *hash, std::move(*warnings)}};
}

void write(std::string& out, const Reply::HtmlExported& reply) {
  out += "htmlexported";
  append_number(out, reply.root);
  append_field(out, escape_field(reply.folder));
  append_number(out, reply.bytes);
  append_number(out, reply.content_hash);
  std::string json;
  // The array is built in a string of its own because it has to be escaped as a whole before it
  // joins the reply.
  write_json_string_array(reply.warnings, json);
  append_field(out, escape_field(json));
}

}  // namespace reply_grammar
}  // namespace florn::protocol
