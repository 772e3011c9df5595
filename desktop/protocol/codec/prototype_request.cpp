/*
 * Translates playback requests to and from one line of separated fields, verb first. Decoding
 * finds the verb's index in kVerbs; index 0 hands the rest of the line to
 * decode_interaction_target, and the other indexes go through read_steering, which consumes the
 * same FieldIter field by field. Encoding takes the verb from the variant's index and appends the
 * fields in the order the readers take them. A new request kind therefore needs matching changes
 * in the table, the variant, the reader and encode.
 */
#include "protocol/codec/prototype_request.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/wire/fields.hpp"
#include "protocol/wire/id_text.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace {

// The order must match the alternatives of PrototypeRequest::Variant, since verb() looks up by the
// variant's index and read_steering switches on the same number. "prototypeback" is entry 5, case
// 5 builds Back, and Back is alternative 5.
constexpr std::array<std::string_view, 7> kVerbs{
    "prototypestart",    "prototypetrigger", "prototypeadvance", "prototypeopenoverlay",
    "prototypescrollto", "prototypeback",    "prototypestop",
};

std::optional<TriggerTarget> read_target(FieldIter& fields) {
  // A missing word compares unequal to both literals, so it is refused below just as an unknown
  // word is.
  const auto word = fields.next();
  if (word == "node") {
    const auto node = fields.next().and_then(parse_node_id);
    if (!node) return std::nullopt;
    return TriggerTarget{TriggerTarget::Node{*node}};
  }
  if (word != "point") return std::nullopt;
  // Each next() moves the shared iterator, so x has to be taken before y, in a statement of its
  // own.
  const auto x = fields.next().and_then(parse_coordinate);
  const auto y = fields.next().and_then(parse_coordinate);
  if (!x || !y) return std::nullopt;
  return TriggerTarget{TriggerTarget::Point{*x, *y}};
}

// Leaves surplus fields unread; decode refuses them afterwards through done().
std::optional<PrototypeRequest::Variant> read_steering(std::size_t verb, FieldIter& fields) {
  const auto session = fields.next().and_then(parse_uuid);
  const auto revision = fields.next().and_then(parse_u64);
  if (!session || !revision) return std::nullopt;
  switch (verb) {
    case 1: {
      const auto kind = fields.next().and_then(domain::from_wire<domain::TriggerKind>);
      const auto phase = fields.next().and_then(domain::from_wire<domain::PointerPhase>);
      if (!kind || !phase) return std::nullopt;
      auto target = read_target(fields);
      if (!target) return std::nullopt;
      return PrototypeRequest::Trigger{*session, *revision, *kind, *phase, *target};
    }
    case 2: {
      const auto ms = fields.next().and_then(parse_u64);
      if (!ms) return std::nullopt;
      return PrototypeRequest::Advance{*session, *revision, *ms};
    }
    case 3:
    // Both verbs carry just a node after the revision, so they share the parsing and differ only
    // in the alternative built.
    case 4: {
      const auto node = fields.next().and_then(parse_node_id);
      if (!node) return std::nullopt;
      if (verb == 3) return PrototypeRequest::OpenOverlay{*session, *revision, *node};
      return PrototypeRequest::ScrollTo{*session, *revision, *node};
    }
    case 5:
      return PrototypeRequest::Back{*session, *revision};
    case 6:
      return PrototypeRequest::Stop{*session, *revision};
  }
  // Reached only for an index without a case. decode handles 0 itself and the table ends at 6, so
  // a verb added to the table without a case would be refused here.
  return std::nullopt;
}

}  // namespace

std::optional<PrototypeRequest> PrototypeRequest::decode(std::string_view line) {
  FieldIter fields = split_fields(line, kUnitSeparator);
  const std::string_view verb = *fields.next();
  std::size_t index = kVerbs.size();
  for (std::size_t i = 0; i < kVerbs.size(); ++i) {
    // Compares whole words; index keeps the table size, which is no valid position, when nothing
    // matches.
    if (kVerbs[i] == verb) index = i;
  }
  if (index == kVerbs.size()) return std::nullopt;
  if (index == 0) {
    // The start's fields are exactly an interaction target.
    auto screen = decode_interaction_target(fields.rest());
    if (!screen) return std::nullopt;
    return PrototypeRequest{Start{std::move(*screen)}};
  }
  auto value = read_steering(index, fields);
  if (!value || !fields.done()) return std::nullopt;
  return PrototypeRequest{std::move(*value)};
}

// The span points into a constant with static storage, so callers may keep it.
std::span<const std::string_view> PrototypeRequest::verbs() { return kVerbs; }

std::string_view PrototypeRequest::verb() const { return kVerbs[value.index()]; }

std::string PrototypeRequest::encode() const {
  return std::visit(
      [&](const auto& request) -> std::string {
        using T = std::decay_t<decltype(request)>;
        // Start has no session or revision, so the choice must be made at compile time for the
        // other branch to build.
        if constexpr (std::is_same_v<T, Start>) {
          std::string out(verb());
          out += US;
          out += encode_interaction_target(request.screen);
          return out;
        } else {
          std::string out(verb());
          out += US;
          append_id(out, request.session);
          out += US;
          append_count(out, request.revision);
          // Back and Stop match none of these branches and end after the revision. An Advance of
          // 16 milliseconds at revision 7 gives the verb, the session, 7 and 16.
          if constexpr (std::is_same_v<T, Trigger>) {
            out += US;
            out += domain::to_wire(request.kind);
            out += US;
            out += domain::to_wire(request.phase);
            if (const auto* node = std::get_if<TriggerTarget::Node>(&request.target.value)) {
              out += US;
              out += "node";
              out += US;
              append_id(out, node->node);
            } else {
              const auto& point = std::get<TriggerTarget::Point>(request.target.value);
              out += US;
              out += "point";
              out += US;
              out += base::display_f32(point.x);
              out += US;
              out += base::display_f32(point.y);
            }
          } else if constexpr (std::is_same_v<T, Advance>) {
            out += US;
            append_count(out, request.milliseconds);
          } else if constexpr (std::is_same_v<T, OpenOverlay>) {
            out += US;
            append_id(out, request.overlay);
          } else if constexpr (std::is_same_v<T, ScrollTo>) {
            out += US;
            append_id(out, request.node);
          }
          return out;
        }
      },
      value);
}

}  // namespace florn::protocol
