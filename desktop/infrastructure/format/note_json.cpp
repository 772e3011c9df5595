/*
 * Converts notes, comment messages and comment targets to and from JSON values. Writing works from
 * the domain types directly, while reading a note goes through NoteRecord, whose defaults are
 * those of the file, and then moves the members into a domain::Note. The record readers are
 * function-local statics, built at the first call and returned by reference, so one can use
 * another whatever the order of static initialization.
 */
#include "infrastructure/format/note_json.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/readers.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/number_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::CommentMessage;
using domain::CommentTarget;
using json::Value;

// The note as the file has it: an absent kind is a context note, unlike a
// new note in memory.
struct NoteRecord {
  domain::NoteKind kind = domain::NoteKind::Context;
  std::string text;
  std::vector<CommentMessage> thread;
  std::optional<CommentTarget> target;
  domain::CommentState state = domain::CommentState::Open;
  std::uint32_t number = 0;
};

// The target reader is called while this record is built, so it is ready first. The thread reader
// is passed as a function and builds its own static at the first thread it reads.
const json::Record<NoteRecord>& note_record_reader() {
  static const json::Record<NoteRecord> record{
      "Note",
      // Optional members are declared defaulted (null still reads as none),
      // so that an array form may end before them: every member of a note
      // has a default.
      {json::defaulted("kind", &NoteRecord::kind, names_of<domain::NoteKind>()),
       json::defaulted("text", &NoteRecord::text), json::defaulted("thread", &NoteRecord::thread, &read_comment_thread),
       json::defaulted("target", &NoteRecord::target, json::optional(comment_target_reader())),
       json::defaulted("state", &NoteRecord::state, names_of<domain::CommentState>()),
       json::defaulted("number", &NoteRecord::number)},
      kTaggedRecord};
  return record;
}

}  // namespace

// All five members are written: no activity gives an empty array and no turn gives null.
json::Value comment_message_to_json_value(const domain::CommentMessage& message) {
  Value::Array activity;
  activity.reserve(message.activity.size());
  for (const std::string& line : message.activity) activity.push_back(Value::string(line));
  return Value::object({{"author", Value::string(message.author)},
                        {"time", Value::string(message.time)},
                        {"text", Value::string(message.text)},
                        {"activity", Value::array(std::move(activity))},
                        {"turn", message.turn ? Value::string(*message.turn) : Value::null()}});
}

// A target without a node still has its point, so node becomes null instead of being left out.
json::Value comment_target_to_json_value(const domain::CommentTarget& target) {
  return Value::object(
      {{"node", target.node ? id_value(*target.node) : Value::null()}, {"point", vec2_value(target.point)}});
}

// Appends to the caller's object without looking for members already there. The kind is written
// even when it is Context, so the text does not lean on the reader's default.
void note_members_to_json(const domain::Note& note, json::Value::Object& object) {
  object.push_back({"kind", name_value(note.kind)});
  object.push_back({"text", Value::string(note.text)});
  // Leaving out an empty thread loses nothing, since an absent one reads as empty.
  if (!note.thread.empty()) {
    Value::Array thread;
    thread.reserve(note.thread.size());
    for (const CommentMessage& message : note.thread) thread.push_back(comment_message_to_json_value(message));
    object.push_back({"thread", Value::array(std::move(thread))});
  }
  if (note.target) object.push_back({"target", comment_target_to_json_value(*note.target)});
  object.push_back({"state", name_value(note.state)});
  object.push_back({"number", Value::unsigned_integer(note.number)});
}

// Every member may be absent, and a null turn reads as none, which matches what the writer puts.
const json::Record<domain::CommentMessage>& comment_message_reader() {
  static const json::Record<CommentMessage> record{
      "CommentMessage",
      {json::defaulted("author", &CommentMessage::author), json::defaulted("time", &CommentMessage::time),
       json::defaulted("text", &CommentMessage::text), json::defaulted("activity", &CommentMessage::activity),
       json::defaulted("turn", &CommentMessage::turn, json::optional(&json::read_text))},
      {.null_word = json::NullWord::UnitValue}};
  return record;
}

json::Read<std::vector<domain::CommentMessage>> read_comment_thread(json::Source& in) {
  static const auto reader = json::list(comment_message_reader());
  return reader(in);
}

const json::Record<domain::CommentTarget>& comment_target_reader() {
  static const json::Record<CommentTarget> record{
      "CommentTarget",
      {json::defaulted("node", &CommentTarget::node, json::optional(&read_node_id)),
       json::defaulted("point", &CommentTarget::point, &read_vec2)},
      kTaggedRecord};
  return record;
}

// On failure the error is passed on and no partly filled note is returned. A member added to
// NoteRecord must be carried over here as well, or its value is read and then lost.
json::Read<domain::Note> read_note(json::Source& in) {
  auto read = note_record_reader()(in);
  if (!read) return std::unexpected(std::move(read).error());
  domain::Note note;
  note.kind = read->kind;
  note.text = std::move(read->text);
  note.thread = std::move(read->thread);
  note.target = std::move(read->target);
  note.state = read->state;
  note.number = read->number;
  return note;
}

}  // namespace florn::infrastructure::format
