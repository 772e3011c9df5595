/*
 * Writes and reads the scroll position of a node and the scroll behaviour of a frame, alone or as
 * a pair. The writers append a complete value to a json::Writer, so inside an object the caller
 * writes the key first. Reading a position is left to the document's reader, while the behaviour
 * has its own record here, built once and shared by the plain, optional and pair readers.
 */
#include "protocol/json/scroll_records.hpp"

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/frame_json.hpp"
#include "infrastructure/format/prototype_json.hpp"
#include "protocol/json/body_writer.hpp"

namespace florn::protocol {

namespace {

using domain::FrameScrollBehaviour;
using domain::ScrollPosition;
using domain::ScrollStart;
using infrastructure::format::names_of;

// The document's reader yields only the kind of start, so it is wrapped here to fit the
// behaviour's "start" member.
json::Read<ScrollStart> read_scroll_start(json::Source& in) {
  auto kind = infrastructure::format::scroll_start_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return ScrollStart{std::move(*kind)};
}

// The order of the members is also the order of the array form, so moving one changes which
// element it is read from. {} reads as the default behaviour.
const json::Record<FrameScrollBehaviour>& behaviour_reader() {
  static const json::Record<FrameScrollBehaviour> record{
      "FrameScrollBehaviour",
      {json::defaulted("snap", &FrameScrollBehaviour::snap, names_of<domain::ScrollSnap>()),
       json::defaulted("scrollbars", &FrameScrollBehaviour::scrollbars, names_of<domain::ScrollbarMode>()),
       json::defaulted("bounce", &FrameScrollBehaviour::bounce),
       json::defaulted("start", &FrameScrollBehaviour::start, &read_scroll_start)},
      {.deny_unknown = true}};
  return record;
}

}  // namespace

void write_scroll_position(json::Writer& out, const domain::ScrollPosition& position) {
  out.begin_object();
  std::visit(
      [&](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, ScrollPosition::ScrollWithParent>) {
          string_member(out, "type", "scrollWithParent");
        } else if constexpr (std::is_same_v<T, ScrollPosition::Fixed>) {
          string_member(out, "type", "fixed");
        } else {
          // Stops a new kind of position from being written as sticky.
          static_assert(std::is_same_v<T, ScrollPosition::Sticky>);
          string_member(out, "type", "sticky");
          name_member(out, "edge", kind.edge);
          // The range is not checked on writing: an offset of 10000.5 is written, and
          // read_scroll_position then refuses it.
          float_member(out, "offset", kind.offset);
          name_member(out, "until", kind.until);
        }
      },
      position.kind);
  out.end_object();
}

void write_frame_scroll_behaviour(json::Writer& out, const domain::FrameScrollBehaviour& behaviour) {
  out.begin_object();
  name_member(out, "snap", behaviour.snap);
  name_member(out, "scrollbars", behaviour.scrollbars);
  bool_member(out, "bounce", behaviour.bounce);
  out.key("start");
  out.begin_object();
  // Whatever is not a layer is written as "top", with no assert to catch a new kind, so one would
  // need its own branch here.
  if (const auto* layer = std::get_if<ScrollStart::Layer>(&behaviour.start.kind)) {
    string_member(out, "type", "layer");
    id_member(out, "node", layer->node);
  } else {
    string_member(out, "type", "top");
  }
  out.end_object();
  out.end_object();
}

json::Read<domain::ScrollPosition> read_scroll_position(json::Source& in) {
  return infrastructure::format::read_scroll_position(in);
}

json::Read<domain::FrameScrollBehaviour> read_frame_scroll_behaviour(json::Source& in) { return behaviour_reader()(in); }

json::Read<std::optional<domain::FrameScrollBehaviour>> read_optional_frame_scroll_behaviour(json::Source& in) {
  static const auto reader = json::optional(behaviour_reader());
  return reader(in);
}

std::string scroll_pair_to_json(const domain::ScrollPosition& position,
                                const std::optional<domain::FrameScrollBehaviour>& behaviour) {
  json::Writer out = body_writer();
  out.begin_array();
  write_scroll_position(out, position);
  // The second element is written even without a behaviour, as null, because the reader insists on
  // two.
  write_or_null(out, behaviour, write_frame_scroll_behaviour);
  out.end_array();
  return out.take();
}

base::Result<ScrollPair, json::Error> scroll_pair_from_json(std::string_view text) {
  static const auto reader =
      json::tuple("a tuple of size 2", &infrastructure::format::read_scroll_position,
                  json::optional(behaviour_reader()));
  auto read = json::decode_text(text, reader);
  if (!read) return std::unexpected(std::move(read).error());
  // The names refer to the elements inside the result, so the moves below take them out of it
  // without a copy.
  auto& [position, behaviour] = *read;
  return ScrollPair{std::move(position), std::move(behaviour)};
}

}  // namespace florn::protocol
