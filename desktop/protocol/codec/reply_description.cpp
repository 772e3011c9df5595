/*
 * Turns a `Reply` into the text described in the header by visiting its variant and driving a
 * `Description` builder, where tuple, record, list and some open a level and `end()` closes it.
 * Kinds whose printed shape or labels differ from their members are spelled out by hand in
 * `describe_reply`; the others fall to its last branch, served by the macro lines above it. The
 * small helpers write one value each into the same builder, so a caller opens a field first and
 * then calls the helper. Every opened level has to be closed by the same path, or later output
 * nests in the wrong place.
 */
#include "protocol/codec/reply_description.hpp"

#include <array>
#include <string_view>
#include <type_traits>

namespace florn::protocol {
namespace {

using base::Description;

// Wraps an identifier's text in a type name chosen by the caller, giving `NodeId(…)`. The text
// goes through `name`, not `string`, so it carries no quotes.
template <typename Id>
void uuid_id(Description& out, std::string_view type, const Id& id) {
  out.tuple(type).name(id.to_string()).end();
}

// Prints the identifier as a list of byte values inside a tuple, `AssetId([1, 2, …])`, not as its
// text form. The first `end()` closes the list, the second the tuple.
void asset(Description& out, const domain::AssetId& id) {
  out.tuple("AssetId").list();
  for (const auto byte : id.bytes()) out.unsigned_integer(byte);
  out.end().end();
}

void strings(Description& out, const std::vector<std::string>& texts) {
  out.list();
  for (const auto& text : texts) out.string(text);
  out.end();
}

// `write` runs only when a value is present and must write exactly one value, since `some()` is
// already open around it and is closed here afterwards.
template <typename T, typename F>
void optional(Description& out, const std::optional<T>& value, F write) {
  if (!value) {
    out.none();
    return;
  }
  out.some();
  write(*value);
  out.end();
}

// Labels and order are fixed here and don't follow the struct: `id` is shown as `recovery`, and
// the name and scene count come before the locator.
void recovery_row(Description& out, const RecoveryRow& row) {
  out.record("RecoveryRow").field("recovery");
  uuid_id(out, "RecoveryId", row.id.uuid());
  out.field("name").string(row.name).field("scenes").unsigned_integer(row.scenes).field("locator");
  // The preceding `field("locator")` is still waiting for its value, so this call has to come
  // directly after it.
  base::describe_value(out, row.locator);
  out.field("written_at_millis").unsigned_integer(row.written_at_millis).field("saved_at_millis");
  optional(out, row.saved_at_millis, [&](std::uint64_t at) { out.unsigned_integer(at); });
  out.field("stale").boolean(row.stale).end();
}

// Indexed by the numeric value of a limit's `resource`, so the order must match that enum: value 3
// prints `Width`. A new enumerator needs an entry here, because `at` throws `std::out_of_range`
// for an index of 7 or more.
constexpr std::array<std::string_view, 7> kResources = {"DecodeTime", "WorkerMemory", "EncodedBytes", "Width",
                                                        "Height",     "Pixels",       "DecodedBytes"};

// The variant is flat, but the text is nested: the three ordinary states stand alone, while the
// failure states are grouped under `Error(…)`. The last inner branch reads `width`, `height` and
// `edge`, so a new failure state needs its own branch ahead of it.
void readiness(Description& out, const AssetReadiness& status) {
  std::visit(
      [&](const auto& state) {
        using State = std::decay_t<decltype(state)>;
        if constexpr (std::is_same_v<State, AssetReadiness::Unloaded>) {
          out.name("Unloaded");
        } else if constexpr (std::is_same_v<State, AssetReadiness::Loading>) {
          out.name("Loading");
        } else if constexpr (std::is_same_v<State, AssetReadiness::Ready>) {
          out.tuple("Ready").record("ImageMetadata").field("width").unsigned_integer(state.width);
          out.field("height").unsigned_integer(state.height).field("decoded_bytes").unsigned_integer(state.decoded_bytes);
          // The pixel format is a fixed word, not read from the state. The two `end()` calls close
          // `ImageMetadata`, then `Ready`.
          out.field("pixel_format").name("Rgba8SrgbStraightAlpha").end().end();
        } else {
          // Stays open across the whole inner chain and is closed once after it; each inner branch
          // closes only its own record.
          out.tuple("Error");
          if constexpr (std::is_same_v<State, AssetReadiness::Missing>) {
            out.name("Missing");
          } else if constexpr (std::is_same_v<State, AssetReadiness::Unreadable>) {
            out.record("Unreadable").field("reason").string(state.message).end();
          } else if constexpr (std::is_same_v<State, AssetReadiness::Corrupt>) {
            out.record("Corrupt").field("actual");
            asset(out, state.actual);
            out.end();
          } else if constexpr (std::is_same_v<State, AssetReadiness::Unsupported>) {
            out.record("Unsupported").field("reason").string(state.message).end();
          } else if constexpr (std::is_same_v<State, AssetReadiness::Invalid>) {
            out.record("Invalid").field("reason").string(state.message).end();
          } else if constexpr (std::is_same_v<State, AssetReadiness::Limit>) {
            out.record("Limit").field("resource").name(kResources.at(static_cast<std::size_t>(state.resource)));
            out.field("limit").unsigned_integer(state.limit).field("actual");
            // The measured amount may be absent, so it is written as an optional, while the limit
            // is always a plain number.
            optional(out, state.actual, [&](std::uint64_t actual) { out.unsigned_integer(actual); });
            out.end();
          } else if constexpr (std::is_same_v<State, AssetReadiness::CacheBudget>) {
            out.record("CacheBudget").field("bytes").unsigned_integer(state.needed);
            out.field("limit").unsigned_integer(state.limit).end();
          } else {
            // `edge` is printed as `limit`: width 9000, height 100 and edge 8192 give
            // `Error(AdapterEdge { width: 9000, height: 100, limit: 8192 })`.
            out.record("AdapterEdge").field("width").unsigned_integer(state.width);
            out.field("height").unsigned_integer(state.height).field("limit").unsigned_integer(state.edge).end();
          }
          out.end();
        }
      },
      status.value);
}

}  // namespace

FLORN_DESCRIBE_RECORD_AS(Reply::Comments, "Comments", threads)
FLORN_DESCRIBE_RECORD_AS(Reply::State, "State", events)
FLORN_DESCRIBE_RECORD_AS(Reply::SceneList, "SceneList", open, rows)
FLORN_DESCRIBE_RECORD_AS(Reply::Styles, "Styles", subject, rows)
FLORN_DESCRIBE_RECORD_AS(Reply::Capabilities, "Capabilities", report)
FLORN_DESCRIBE_RECORD_AS(Reply::Diagnostics, "Diagnostics", truncated, rows)
FLORN_DESCRIBE_RECORD_AS(Reply::Exported, "Exported", locator, width, height, bytes, content_hash)
FLORN_DESCRIBE_RECORD_AS(Reply::Project, "Project", locator, scenes, active_theme, libraries, pixel_grid,
                         snap_to_pixel, name, left_out_assets)
FLORN_DESCRIBE_RECORD_AS(Reply::ProjectRoots, "ProjectRoots", rows)
FLORN_DESCRIBE_RECORD_AS(Reply::Interactions, "Interactions", node, interactions)
FLORN_DESCRIBE_RECORD_AS(Reply::PrototypeSettings, "PrototypeSettings", settings)

void describe_reply(Description& out, const Reply& reply) {
  // The hand-written branches come first and the derived form last, so a kind listed in both
  // places would use the hand-written one.
  std::visit(
      [&](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, Reply::Ok>) {
          out.name("Ok");
        } else if constexpr (std::is_same_v<Kind, Reply::Icons>) {
          out.record("Icons").field("total").unsigned_integer(kind.total).field("names");
          strings(out, kind.names);
          out.end();
        } else if constexpr (std::is_same_v<Kind, Reply::Refused>) {
          out.tuple("Refused").string(kind.message).end();
        } else if constexpr (std::is_same_v<Kind, Reply::Recovery>) {
          // A tuple directly around the list, hence `Recovery([])` when there are no rows, unlike
          // `SceneInstances`, which names its list `rows`.
          out.tuple("Recovery").list();
          for (const auto& row : kind.rows) recovery_row(out, row);
          out.end().end();
        } else if constexpr (std::is_same_v<Kind, Reply::SceneInstances>) {
          out.record("SceneInstances").field("rows").list();
          for (const auto& row : kind.rows) {
            // Written out instead of using the row's derived description: the ids gain their type
            // names, and the name comes before the override count.
            out.record("SceneInstanceRow").field("scene");
            uuid_id(out, "SceneId", row.scene);
            out.field("node");
            uuid_id(out, "NodeId", row.node);
            out.field("name").string(row.name).field("overrides").unsigned_integer(row.overrides).end();
          }
          out.end().end();
        } else if constexpr (std::is_same_v<Kind, Reply::Shot>) {
          out.record("Shot").field("capture");
          describe(out, kind.capture);
          out.field("path").string(kind.path).field("width").unsigned_integer(kind.width);
          out.field("height").unsigned_integer(kind.height).end();
        } else if constexpr (std::is_same_v<Kind, Reply::HtmlExported>) {
          out.record("HtmlExported").field("root");
          describe(out, kind.root);
          // Two members appear under other labels: `folder` as `path` and `warnings` as
          // `diagnostics`.
          out.field("path").string(kind.folder).field("bytes").unsigned_integer(kind.bytes).field("content_hash");
          asset(out, kind.content_hash);
          out.field("diagnostics");
          strings(out, kind.warnings);
          out.end();
        } else if constexpr (std::is_same_v<Kind, Reply::AssetStatus>) {
          out.record("AssetStatus").field("asset");
          asset(out, kind.asset);
          out.field("status");
          readiness(out, kind.readiness);
          out.end();
        } else if constexpr (std::is_same_v<Kind, Reply::Prototype>) {
          // Dereferenced without a test, so a `Prototype` reply must hold a snapshot.
          const PrototypeSnapshot& snapshot = *kind.snapshot;
          out.tuple("Prototype").record("PrototypeSnapshot").field("version").record("PrototypeVersion");
          out.field("session");
          uuid_id(out, "PrototypeSessionId", snapshot.session);
          // This `end()` closes `PrototypeVersion`, which puts `state` beside `version` in the
          // snapshot and not inside it.
          out.field("revision").unsigned_integer(snapshot.revision).end().field("state");
          if (snapshot.running) {
            out.tuple("Running");
            describe(out, *snapshot.running);
            out.end();
          } else {
            out.name("Stopped");
          }
          out.end().end();
        } else if constexpr (std::is_same_v<Kind, Reply::AgentPrompt>) {
          out.record("AgentPrompt").field("id").unsigned_integer(kind.number).field("prompt").string(kind.prompt);
          out.field("workspace").string(kind.second).field("skill");
          optional(out, kind.skill, [&](const std::string& skill) { out.string(skill); });
          out.end();
        } else if constexpr (std::is_same_v<Kind, Reply::ZqvReport>) {
          // The labels cross the member names: the nested reply is shown as `report`, and the rows
          // in `report` are shown as `diagnostics`. The nested reply goes through this same
          // function, so it may itself be any kind and adds one level of recursion.
          out.record("ZqvReport").field("report");
          describe_reply(out, *kind.nested);
          out.field("diagnostics").list();
          for (const auto& row : kind.report) {
            out.record("Diagnostic").field("path").string(row.path).field("message").string(row.message).end();
          }
          out.end().end();
        } else if constexpr (std::is_same_v<Kind, Reply::Batched>) {
          out.record("Batched").field("nodes").list();
          for (const auto& node : kind.nodes) uuid_id(out, "NodeId", node);
          out.end().end();
        } else {
          // The rest in the derived form, their members under their own
          // names.
          describe(out, kind);
        }
      },
      reply.value);
}

// The layout is fixed when the builder is created, so the overload that appends to an existing
// builder takes none and follows that builder's layout.
std::string describe_reply(const Reply& reply, base::DescriptionLayout layout) {
  Description out(layout);
  describe_reply(out, reply);
  return out.take();
}

}  // namespace florn::protocol
