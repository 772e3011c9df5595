/*
 * Writes comment lists and comment replies as JSON text and reads them back. Writing fills one
 * json::Writer member by member and ends with take(); reading hands the text to json::decode_text
 * with a reader built on the first call and kept in a function static. The writers spell out
 * member names and order by hand, apart from the reader records, so a member added or renamed on
 * one side needs the same change on the other for a list to round-trip.
 */
#include "protocol/json/comments.hpp"

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/note_json.hpp"
#include "protocol/json/body_writer.hpp"

namespace florn::protocol {

namespace {

using domain::CommentMessage;
using infrastructure::format::names_of;

// The order of the entries matters for reading too: a target may be an array, taken by position as
// node, name, point. Being optional lets an object leave a member out, but does not shorten the
// array: [null,null] is refused for its length.
const json::Record<CommentTargetView>& target_reader() {
  static const json::Record<CommentTargetView> record{
      "CommentTargetView",
      {json::optional("node", &CommentTargetView::node, &infrastructure::format::read_node_id),
       json::optional("name", &CommentTargetView::name), json::required("point", &CommentTargetView::point)}};
  return record;
}

const json::Record<CommentView>& view_reader() {
  static const json::Record<CommentView> record{
      "CommentView",
      {json::required("comment", &CommentView::comment), json::required("number", &CommentView::number),
       json::required("state", &CommentView::state, names_of<domain::CommentState>()),
       json::required("scene", &CommentView::scene, &infrastructure::format::read_scene_id),
       json::required("target", &CommentView::target, target_reader()), json::required("status", &CommentView::status),
       json::required("messages", &CommentView::messages, json::list(infrastructure::format::comment_message_reader()))}};
  return record;
}

// The matching reader is comment_message_reader in the format library, so the names written here
// must stay the ones it accepts.
void write_message(json::Writer& out, const CommentMessage& message) {
  out.begin_object();
  string_member(out, "author", message.author);
  string_member(out, "time", message.time);
  string_member(out, "text", message.text);
  strings_member(out, "activity", message.activity);
  opt_string_member(out, "turn", message.turn);
  out.end_object();
}

void write_view(json::Writer& out, const CommentView& view) {
  out.begin_object();
  uuid_member(out, "comment", view.comment);
  out.key("number");
  out.unsigned_integer(view.number);
  name_member(out, "state", view.state);
  id_member(out, "scene", view.scene);
  out.key("target");
  out.begin_object();
  out.key("node");
  // The key is already out, so a value must follow even without a node; null fills the place and
  // reads back as none.
  write_or_null(out, view.target.node,
                [](json::Writer& writer, const domain::NodeId& node) { writer.string(node.to_string()); });
  opt_string_member(out, "name", view.target.name);
  out.key("point");
  out.begin_array();
  // JSON has no infinity: such a coordinate comes out as null, which the reader then refuses as an
  // f32.
  for (const float coordinate : view.target.point) float_element(out, coordinate);
  out.end_array();
  out.end_object();
  string_member(out, "status", view.status);
  out.key("messages");
  out.begin_array();
  for (const CommentMessage& message : view.messages) write_message(out, message);
  out.end_array();
  out.end_object();
}

}  // namespace

std::string comments_to_json(std::span<const CommentView> comments) {
  json::Writer out = body_writer();
  out.begin_array();
  for (const CommentView& view : comments) write_view(out, view);
  out.end_array();
  return out.take();
}

base::Result<std::vector<CommentView>, json::Error> comments_from_json(std::string_view text) {
  static const auto reader = json::list(view_reader());
  return json::decode_text(text, reader);
}

std::string comment_reply_to_json(std::string_view text, std::span<const std::string> activity) {
  json::Writer out = body_writer();
  out.begin_array();
  out.string(text);
  // Without activity this still writes [], giving ["thanks",[]], because the reader insists on two
  // elements.
  write_strings(out, activity);
  out.end_array();
  return out.take();
}

base::Result<CommentReplyBody, json::Error> comment_reply_from_json(std::string_view text) {
  // The label is the wording refusals use, as in "expected a tuple of size 2".
  static const auto reader = json::tuple("a tuple of size 2", &json::read_text, json::list(&json::read_text));
  auto read = json::decode_text(text, reader);
  if (!read) return std::unexpected(std::move(read).error());
  // These are references into the result held by `read`, so the moves below take its strings
  // without copying.
  auto& [reply, activity] = *read;
  return CommentReplyBody{std::move(reply), std::move(activity)};
}

}  // namespace florn::protocol
