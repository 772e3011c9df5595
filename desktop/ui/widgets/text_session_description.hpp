#pragma once
// The debug description of a `TextSession`. A masked session holds a
// secret: its description gives the text's length in characters, never the
// text.

#include "base/text/description.hpp"
#include "ui/widgets/text_session.hpp"

namespace florn::ui {

// "TextSession { text: \"abc\", caret: 3, anchor: 0, masked: false, .. }";
// masked: "TextSession { length: 12, caret: 3, anchor: 0, masked: true, .. }".
void describe(base::Description& out, const TextSession& session);

}  // namespace florn::ui
