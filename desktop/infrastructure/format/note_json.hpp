#pragma once
// The note payload in the document's JSON form, with the comment thread's
// messages and the note's target. Every note member may be absent (an
// absent kind is "context"); every message member too. The payload union
// of node_data_json.cpp calls `read_note` for "type": "note".

#include <vector>

#include "base/json/record.hpp"
#include "base/json/source.hpp"
#include "base/json/value.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/note.hpp"

namespace florn::infrastructure::format {

// All five members every time; "turn" null when there is none.
json::Value comment_message_to_json_value(const domain::CommentMessage& message);
// Both members every time; "node" null when there is none.
json::Value comment_target_to_json_value(const domain::CommentTarget& target);
// Adds the note's members: "thread" only when it is not empty and "target"
// only when there is one; the rest always.
void note_members_to_json(const domain::Note& note, json::Value::Object& object);

// "struct CommentMessage": no member required; a found null reads "unit
// value", and only "turn" takes it (as none). At most five elements in the
// array form.
const json::Record<domain::CommentMessage>& comment_message_reader();
// An array of messages ("a sequence"); the first fault ends it.
json::Read<std::vector<domain::CommentMessage>> read_comment_thread(json::Source& in);
// "struct CommentTarget": node (null or absent: none) and point (absent:
// [0.0, 0.0]).
const json::Record<domain::CommentTarget>& comment_target_reader();
// The payload record "Note".
json::Read<domain::Note> read_note(json::Source& in);

}  // namespace florn::infrastructure::format
