/*
 * Writes a session's state into a description; a masked session gives its character count in place
 * of its text, while caret and anchor remain byte offsets.
 */
#include "ui/widgets/text_session_description.hpp"

#include "base/text/unicode.hpp"

namespace florn::ui {

void describe(base::Description& out, const TextSession& session) {
  out.record("TextSession");
  if (session.masked()) {
    out.field("length").unsigned_integer(base::char_count(session.text()));
  } else {
    out.field("text").string(session.text());
  }
  out.field("caret").unsigned_integer(session.caret()).field("anchor").unsigned_integer(session.anchor());
  out.field("masked").boolean(session.masked()).end_hidden();
}

}  // namespace florn::ui
