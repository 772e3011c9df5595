/*
 * Turns an editor reply and the project version into the answer a tool gives, or into an error
 * text. read_reply first unwraps a reply that carries a diagnostics report, calling itself for the
 * nested one, and then picks a branch by the reply's kind. Most branches build a JSON value and
 * stamp the version on it; a state reply is written straight to text instead. Helpers copy
 * protocol and domain values into plain rows, whose JSON form is left to the readback writers.
 * Nothing is shared between calls.
 */
#include "mcp/lib/read_reply.hpp"

#include <array>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/text/format.hpp"
#include "mcp/readback/internal/json_bits.hpp"
#include "mcp/readback/json_out.hpp"
#include "mcp/readback/node_json.hpp"
#include "mcp/readback/reply_writers.hpp"
#include "mcp/readback/scenes_json.hpp"
#include "mcp/readback/state_json.hpp"
#include "mcp/readback/values_json.hpp"
#include "protocol/codec/reply_description.hpp"

namespace florn::mcp {
namespace {

using Outcome = ToolOutcome;
using readback::id_value;

using readback::internal::decimal;
using readback::internal::optional_text;
using readback::internal::text;
// Keeps the order and any duplicates; an empty list gives an empty array, not null.
json::Value text_array(const std::vector<std::string>& values) {
  json::Value::Array out;
  for (const auto& value : values) out.push_back(text(value));
  return json::Value::array(std::move(out));
}

// Adds "version" to a result object.
json::Value stamped(json::Value object, const protocol::ProjectVersion& version) {
  // The object comes in by value, so callers hand over a freshly built one and get it back with
  // the key added. It must be an object, as a key is set on it.
  object.set("version", readback::version(version));
  return object;
}

// Messages keep the order of the thread. A comment that is not attached to a node still has a
// "node" key, with null as its value, so the set of keys does not vary between threads.
json::Value comment_json(const protocol::CommentView& thread) {
  json::Value::Array messages;
  for (const auto& message : thread.messages) {
    messages.push_back(json::Value::object({{"activity", text_array(message.activity)},
                                            {"author", text(message.author)},
                                            {"text", text(message.text)},
                                            {"time", text(message.time)},
                                            {"turn", optional_text(message.turn)}}));
  }
  // Any state but Resolved is reported as "open", so a state added to the enum would read as open
  // until it is given a word here.
  const auto& target = thread.target;
  return json::Value::object({
      {"comment", text(thread.comment.to_string())},
      {"messages", json::Value::array(std::move(messages))},
      {"number", json::Value::unsigned_integer(thread.number)},
      {"scene", text(thread.scene.to_string())},
      {"state", text(thread.state == domain::CommentState::Resolved ? "resolved" : "open")},
      {"status", text(thread.status)},
      {"target", json::Value::object({{"name", optional_text(target.name)},
                                      {"node", target.node ? text(target.node->to_string()) : json::Value::null()},
                                      {"point", readback::f32_pair(target.point)}})},
  });
}

// One reason is spelled here and the rest use the protocol's own word. Because of the default, a
// reason added later compiles without a change and takes the protocol's word.
std::string_view reason_text(protocol::DiagnosticReason reason) {
  switch (reason) {
    case protocol::DiagnosticReason::UnknownKind: return "unknownKind";
    default: return protocol::diagnostic_reason_word(reason);
  }
}

// Gives a source the form that attach_library accepts as its argument: a built-in library named
// "lucide" becomes {"type":"builtIn","value":"lucide"}, and a file carries its path as the value.
json::Value library_json(const domain::LibraryRef& library) {
  // The source is taken to be either built in or a file. With a third alternative the std::get for
  // File would throw, so a new kind needs its own case here.
  const bool built_in = std::holds_alternative<domain::LibrarySource::BuiltIn>(library.source.kind);
  const std::string& value = built_in ? std::get<domain::LibrarySource::BuiltIn>(library.source.kind).name
                                      : std::get<domain::LibrarySource::File>(library.source.kind).path;
  return json::Value::object(
      {{"name", text(library.name)},
       {"source", json::Value::object({{"type", text(built_in ? "builtIn" : "file")}, {"value", text(value)}})}});
}

// "path" and "root" both come from the locator, so they are null together when the project has
// none. "leftOutAssets" is the only key that can be missing; a reader has to take its absence as
// an empty list.
json::Value project_json(const protocol::Reply::Project& project) {
  json::Value::Array libraries;
  for (const auto& library : project.libraries) libraries.push_back(library_json(library));
  json::Value out = json::Value::object({
      {"activeTheme", optional_text(project.active_theme)},
      {"libraries", json::Value::array(std::move(libraries))},
      {"name", text(project.name)},
      {"path", project.locator ? text(project.locator->path) : json::Value::null()},
      {"pixel_grid", json::Value::boolean(project.pixel_grid)},
      {"root", project.locator ? decimal(project.locator->root.value()) : json::Value::null()},
      {"scenes", json::Value::unsigned_integer(project.scenes)},
      {"snap_to_pixel", json::Value::boolean(project.snap_to_pixel)},
  });
  // Only a save that left assets out names them.
  if (!project.left_out_assets.empty()) {
    json::Value::Array left_out;
    for (const auto& id : project.left_out_assets) left_out.push_back(text(id.to_string()));
    out.set("leftOutAssets", json::Value::array(std::move(left_out)));
  }
  return out;
}

// Only the member that belongs to the style's kind is filled: paints, text or effects. The others
// keep their defaults, so "kind" has to be looked at before them.
readback::StyleRow style_row(const protocol::StyleRow& row) {
  readback::StyleRow out;
  out.style = row.id.uuid();
  out.name = row.name;
  out.uses = row.users;
  std::visit(
      [&](const auto& value) {
        using Value = std::decay_t<decltype(value)>;
        // The branches must be chosen at compile time, since each alternative has different
        // members. Whatever is neither colour nor text lands in the last branch, so a new
        // alternative without effects fails to compile there.
        if constexpr (std::is_same_v<Value, domain::StyleValue::Color>) {
          out.kind = readback::ReadStyleKind::Color;
          out.paints = readback::paints_json(value.paints);
        } else if constexpr (std::is_same_v<Value, domain::StyleValue::Text>) {
          out.kind = readback::ReadStyleKind::Text;
          const auto& style = value.style;
          // Filled by position, so the order here must follow the members of TextStyleRow. The
          // weight is cast by number, which holds only while both enums give the same value to the
          // same weight.
          out.text = readback::TextStyleRow{
              style.family,
              style.size,
              static_cast<session_params::CreateStyleValueV1TextWeight>(style.weight),
              style.style == domain::FontStyle::Italic ? session_params::CreateStyleValueV1TextStyle::Italic
                                                       : session_params::CreateStyleValueV1TextStyle::Normal,
              readback::Color32{style.color.red, style.color.green, style.color.blue, style.color.alpha},
              style.letter_spacing};
        } else {
          out.kind = readback::ReadStyleKind::Effect;
          out.effects = readback::effects_json(value.effects);
        }
      },
      row.value.kind);
  return out;
}

// Flattens the trigger and action variants into one row. Fields that the chosen trigger or action
// does not use stay at their defaults, so the row's kinds tell which of them mean something.
readback::InteractionRow interaction_row(const domain::Interaction& interaction) {
  readback::InteractionRow row;
  std::visit(
      [&](const auto& trigger) {
        using Trigger = std::decay_t<decltype(trigger)>;
        if constexpr (std::is_same_v<Trigger, domain::Trigger::Click>) {
          row.trigger = readback::ReadTrigger::Click;
        } else if constexpr (std::is_same_v<Trigger, domain::Trigger::Hover>) {
          row.trigger = readback::ReadTrigger::Hover;
          // The phase is reduced to a flag: true for End, false for the other phase. Press below
          // does the same.
          row.phase_end = trigger.phase == domain::PointerPhase::End;
        } else if constexpr (std::is_same_v<Trigger, domain::Trigger::Press>) {
          row.trigger = readback::ReadTrigger::Press;
          row.phase_end = trigger.phase == domain::PointerPhase::End;
        } else {
          // Takes the remaining trigger, the only one with a delay in milliseconds.
          row.trigger = readback::ReadTrigger::AfterDelay;
          row.delay_ms = trigger.ms;
        }
      },
      interaction.trigger.kind);
  std::visit(
      [&](const auto& action) {
        using Action = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<Action, domain::Action::Navigate>) {
          // One domain action becomes one of three row actions, depending on where it leads. The
          // target is a bare uuid, so the action word is what tells an artboard from a scene.
          if (const auto* artboard = std::get_if<domain::InteractionTarget::Artboard>(&action.to.kind)) {
            row.action = readback::ReadAction::NavigateArtboard;
            row.target = artboard->node.uuid();
          } else if (const auto* scene = std::get_if<domain::InteractionTarget::Scene>(&action.to.kind)) {
            row.action = readback::ReadAction::NavigateScene;
            row.target = scene->scene.uuid();
          } else {
            // Reached when the target is neither an artboard nor a scene. Going back has no
            // destination, so the row's target stays unset.
            row.action = readback::ReadAction::NavigateBack;
          }
        } else if constexpr (std::is_same_v<Action, domain::Action::OpenOverlay>) {
          row.action = readback::ReadAction::OpenOverlay;
          row.target = action.overlay.uuid();
        } else if constexpr (std::is_same_v<Action, domain::Action::CloseOverlay>) {
          // Closing names no overlay, hence no target.
          row.action = readback::ReadAction::CloseOverlay;
        } else {
          // Here "to" is an id itself, not a variant as in Navigate, so its uuid is read directly.
          row.action = readback::ReadAction::ScrollTo;
          row.target = action.to.uuid();
        }
      },
      interaction.action.kind);
  // The three casts below carry the numeric value over, so the domain enums and the tool enums
  // must list their members in step. Reordering one side would still compile and report the wrong
  // word.
  const domain::Transition& transition = interaction.transition;
  row.duration_ms = transition.duration_ms;
  row.kind = static_cast<interaction::AddInteractionTransitionKind>(transition.kind);
  row.easing = static_cast<interaction::AddInteractionTransitionEasing>(transition.easing);
  row.direction = static_cast<interaction::AddInteractionTransitionDirection>(transition.direction);
  return row;
}

// A position that is neither fixed nor sticky leaves the row as it was constructed. The edge,
// offset and until fields are set for sticky alone.
json::Value scroll_position_json(const domain::ScrollPosition& position) {
  readback::ScrollPositionRow row;
  if (std::holds_alternative<domain::ScrollPosition::Fixed>(position.kind)) row.kind = readback::ReadScrollPosition::Fixed;
  if (const auto* sticky = std::get_if<domain::ScrollPosition::Sticky>(&position.kind)) {
    row.kind = readback::ReadScrollPosition::Sticky;
    // Edge and until are again cast by number and depend on matching enumerators.
    row.edge = static_cast<prototype::StickyEdge>(sticky->edge);
    row.offset = sticky->offset;
    row.until = static_cast<prototype::StickyUntil>(sticky->until);
  }
  return readback::write_scroll_position(row);
}

// A missing behaviour goes to the writer as nullopt and not as a default row, so that "none set"
// stays distinct from a behaviour whose settings happen to be the defaults.
json::Value scroll_behaviour_json(const std::optional<domain::FrameScrollBehaviour>& behaviour) {
  if (!behaviour) return readback::write_scroll_behaviour(std::nullopt);
  readback::ScrollBehaviourRow row;
  row.snap = static_cast<prototype::BehaviourSnap>(behaviour->snap);
  row.scrollbars = static_cast<prototype::BehaviourScrollbars>(behaviour->scrollbars);
  row.bounce = behaviour->bounce;
  // Only a start at a layer has something to record; for any other start start_layer remains
  // unset.
  if (const auto* layer = std::get_if<domain::ScrollStart::Layer>(&behaviour->start.kind)) {
    row.start_layer = layer->node.uuid();
  }
  return readback::write_scroll_behaviour(row);
}

// The two-way settings are tested against one enumerator and the other word covers the rest: what
// is not Landscape is written "portrait", what is not ScreenOnly "deviceFrame", and what is not
// Hidden as simulated.
json::Value device_json(const domain::PrototypeDevice& device) {
  std::optional<readback::DeviceBackgroundRow> background;
  if (device.background) {
    // The row is created before its kind is known, so a background that is neither a colour nor an
    // HDRI still reaches the writer as present, with the row's default kind. A device without a
    // background passes an empty optional.
    background.emplace();
    if (const auto* color = std::get_if<domain::Background::Color>(&device.background->kind)) {
      background->kind = readback::ReadDeviceBackground::Color;
      background->color = {color->color.red, color->color.green, color->color.blue, color->color.alpha};
    } else if (std::holds_alternative<domain::Background::Hdri>(device.background->kind)) {
      background->kind = readback::ReadDeviceBackground::Hdri;
    }
  }
  return json::Value::object({
      {"background", readback::write_device_background(background)},
      {"finish", text(device.finish)},
      {"model", optional_text(device.model)},
      {"orientation", text(device.orientation == domain::DeviceOrientation::Landscape ? "landscape" : "portrait")},
      {"show", text(device.show == domain::DeviceShow::ScreenOnly ? "screenOnly" : "deviceFrame")},
      {"statusBar", readback::write_status_bar(device.status_bar == domain::StatusBar::Hidden
                                                   ? prototype::DeviceStatusBar::Hidden
                                                   : prototype::DeviceStatusBar::Simulated)},
  });
}

// {"hidden", "nodes", "version"}.
void write_node_list(readback::JsonOut& out, const std::vector<protocol::NodeView>& rows, std::uint64_t hidden,
                     const protocol::ProjectVersion& version) {
  // The writer emits keys in the order of these calls, so they are made alphabetically, and each
  // begin needs its end. The version is written once for the whole list, not in every row.
  out.begin_object();
  out.key("hidden").unsigned_integer(hidden);
  out.key("nodes").begin_array();
  for (const auto& row : rows) readback::write_node(out, row);
  out.end_array();
  readback::write_version(out.key("version"), version);
  out.end_object();
}

// A node event wins over node lists, and a list over the editor state.
std::expected<void, std::string> write_state_reply(readback::JsonOut& out, const protocol::Reply::State& state,
                                                   const protocol::ProjectVersion& version) {
  // The full pass for a node event comes before any list is looked at, so order among the events
  // does not matter: for a list event followed by a node event, the node is still the answer.
  // Returning right after a write keeps the output to a single JSON value.
  for (const auto& event : state.events) {
    if (const auto* node = std::get_if<protocol::Event::Node>(&event.value)) {
      // A lone node carries the version inside its own object, which is why it is passed here and
      // not for the rows of a list.
      readback::write_node(out, *node->node, &version);
      return {};
    }
  }
  for (const auto& event : state.events) {
    // Picked and plain node lists rank equally, and whichever comes first among the events is
    // written. A picked list brings no hidden count, so zero is written for it.
    if (const auto* picked = std::get_if<protocol::Event::Picked>(&event.value)) {
      write_node_list(out, picked->rows, 0, version);
      return {};
    }
    if (const auto* nodes = std::get_if<protocol::Event::Nodes>(&event.value)) {
      write_node_list(out, nodes->rows, nodes->hidden, version);
      return {};
    }
  }
  // Reached only when no event holds a node or a node list. This is also the one step whose error
  // is passed on to the caller.
  return readback::write_state(out, state.events, version);
}

// A guess at the answer's length: a full node record writes about 6 KB, a
// layer row a quarter of one. Reserved pages that stay unwritten cost
// nothing, so the guess errs high.
std::size_t expected_text_size(const protocol::Reply::State& state) {
  // Starts at 16 KiB and adds 8 KiB for each node row and 512 bytes for each layer row. For 100
  // node rows that is 16384 + 100 * 8192 = 835584 bytes; for 100 layer rows it is 67584. All
  // events are added up, although only some of them may end up in the answer.
  std::size_t size = 16 * 1024;
  for (const auto& event : state.events) {
    if (const auto* nodes = std::get_if<protocol::Event::Nodes>(&event.value)) size += nodes->rows.size() * 8 * 1024;
    if (const auto* picked = std::get_if<protocol::Event::Picked>(&event.value)) size += picked->rows.size() * 8 * 1024;
    if (const auto* layers = std::get_if<protocol::Event::Layers>(&event.value)) size += layers->rows->size() * 512;
  }
  return size;
}

// Written straight to text: a scene's nodes as a value tree would be some
// two hundred values a node, built only to be written out.
Outcome state_reply(const protocol::Reply::State& state, const protocol::ProjectVersion& version) {
  readback::TextOut out(expected_text_size(state));
  // On failure, the text written so far is dropped together with the writer and only the error
  // goes back, so a caller does not get half a JSON document.
  if (auto written = write_state_reply(out, state, version); !written) return std::unexpected(std::move(written.error()));
  return ToolAnswer::written(out.take());
}

// The answer for reply kinds that have no branch in read_reply: an error that describes the reply
// instead of an empty result.
Outcome not_read(const protocol::Reply& reply) {
  return std::unexpected(fmt::format("Unexpected editor reply: {}", protocol::describe_reply(reply)));
}

}  // namespace

// The version is not looked up here; the caller passes the one that belongs to the reply, and it
// goes into the answer unchanged.
ToolOutcome read_reply(protocol::Reply reply, const protocol::ProjectVersion& version) {
  using protocol::Reply;
  // Handled ahead of the visit because it wraps another reply: the nested one is read by the same
  // function, and the report is then added to its answer.
  if (auto* report = std::get_if<Reply::ZqvReport>(&reply.value)) {
    auto inner = read_reply(*report->nested, version);
    // A nested reply that cannot be read is returned with its own error, and the report rows are
    // not added to it.
    if (!inner) return inner;
    json::Value::Array diagnostics;
    for (const auto& row : report->report) {
      diagnostics.push_back(json::Value::object({{"message", text(row.message)}, {"path", text(row.path)}}));
    }
    // The rows go in beside the nested answer's own keys, so a project reply keeps its version and
    // gains "diagnostics". The key is set even when the report is empty, with an empty array.
    inner->value().set("diagnostics", json::Value::array(std::move(diagnostics)));
    return inner;
  }
  // The return type is spelled out because a visitor must return one type for every alternative,
  // while the branches yield JSON values, outcomes and errors.
  return std::visit(
      [&](const auto& kind) -> Outcome {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, Reply::Comments>) {
          json::Value::Array threads;
          for (const auto& thread : kind.threads) threads.push_back(comment_json(thread));
          return stamped(json::Value::object({{"comments", json::Value::array(std::move(threads))}}), version);
        } else if constexpr (std::is_same_v<Kind, Reply::State>) {
          // The version is passed along rather than stamped, as this answer is finished text and
          // no object to add a key to.
          return state_reply(kind, version);
        } else if constexpr (std::is_same_v<Kind, Reply::SceneList>) {
          // Takes the version as an argument too, so it is not stamped a second time.
          return readback::scenes_json(kind.rows, kind.open, version);
        } else if constexpr (std::is_same_v<Kind, Reply::Styles>) {
          // The rows are converted first because the writer takes the whole list at once.
          // "subject" is null when the reply has none.
          std::vector<readback::StyleRow> rows;
          for (const auto& row : kind.rows) rows.push_back(style_row(row));
          return stamped(
              json::Value::object({{"styles", readback::write_styles(rows)},
                                   {"subject", kind.subject ? text(kind.subject->to_string()) : json::Value::null()}}),
              version);
        } else if constexpr (std::is_same_v<Kind, Reply::Batched>) {
          // Ids are listed in the order in which the reply gives them.
          json::Value::Array nodes;
          for (const auto& node : kind.nodes) nodes.push_back(text(node.to_string()));
          return stamped(json::Value::object({{"nodes", json::Value::array(std::move(nodes))}}), version);
        } else if constexpr (std::is_same_v<Kind, Reply::Capabilities>) {
          return stamped(readback::capabilities_json(*kind.report), version);
        } else if constexpr (std::is_same_v<Kind, Reply::Diagnostics>) {
          // "truncated" is copied from the reply; no rows are cut here.
          json::Value::Array rows;
          for (const auto& row : kind.rows) {
            rows.push_back(json::Value::object({{"node", text(row.node.to_string())},
                                                {"reason", text(reason_text(row.reason))},
                                                {"scene", text(row.scene.to_string())}}));
          }
          return stamped(json::Value::object({{"rows", json::Value::array(std::move(rows))},
                                              {"truncated", json::Value::boolean(kind.truncated)}}),
                         version);
        } else if constexpr (std::is_same_v<Kind, Reply::Exported>) {
          // The byte count and the root id go through decimal, while width and height are written
          // as plain unsigned integers.
          return stamped(json::Value::object({{"bytes", decimal(kind.bytes)},
                                              {"contentHash", text(kind.content_hash.to_string())},
                                              {"height", json::Value::unsigned_integer(kind.height)},
                                              {"path", text(kind.locator.path)},
                                              {"root", decimal(kind.locator.root.value())},
                                              {"width", json::Value::unsigned_integer(kind.width)}}),
                         version);
        } else if constexpr (std::is_same_v<Kind, Reply::Project>) {
          return stamped(project_json(kind), version);
        } else if constexpr (std::is_same_v<Kind, Reply::ProjectRoots>) {
          // The id is written with the same helper as "root" in the project and export answers, so
          // a client can match them against this list.
          json::Value::Array roots;
          for (const auto& row : kind.rows) {
            roots.push_back(json::Value::object({{"displayName", text(row.display_name)},
                                                 {"displayPath", text(row.display_path)},
                                                 {"id", decimal(row.id.value())}}));
          }
          return stamped(json::Value::object({{"roots", json::Value::array(std::move(roots))}}), version);
        } else if constexpr (std::is_same_v<Kind, Reply::Interactions>) {
          // An empty list still goes through the writer, and the node is named in either case.
          std::vector<readback::InteractionRow> rows;
          for (const auto& interaction : kind.interactions) rows.push_back(interaction_row(interaction));
          return stamped(json::Value::object({{"interactions", readback::write_interactions(rows)},
                                              {"node", text(kind.node.to_string())}}),
                         version);
        } else if constexpr (std::is_same_v<Kind, Reply::PrototypeSettings>) {
          // The reference points into the reply, which this function holds until the visit is
          // over.
          const auto& settings = *kind.settings;
          json::Value::Array nodes;
          // Each node gets both keys, also when it has no scroll behaviour, since the helper then
          // writes the empty form.
          for (const auto& node : settings.nodes) {
            nodes.push_back(json::Value::object({{"node", text(node.node.to_string())},
                                                 {"scrollBehaviour", scroll_behaviour_json(node.scroll_behaviour)},
                                                 {"scrollPosition", scroll_position_json(node.scroll_position)}}));
          }
          return stamped(json::Value::object({{"nodes", json::Value::array(std::move(nodes))},
                                              {"prototypeDevice", device_json(settings.prototype_device)},
                                              {"scene", text(settings.scene.to_string())}}),
                         version);
        } else {
          // A reply kind added to the protocol compiles without a branch and ends up here as an
          // error at run time. The wrapped report kind does not get this far, as it has returned
          // above.
          return not_read(reply);
        }
      },
      reply.value);
}

}  // namespace florn::mcp
