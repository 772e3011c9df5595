#pragma once
// `platform_legend`: a shortcut legend as a person on this platform reads
// it. Legends are written with the modifier marks "⌘", "⌥", "⇧" and "⌃"
// (the bindings' own names for Command, Option, Shift and Control); here
// they read "Ctrl", "Alt", "Shift" and "Super".

#include <string>
#include <string_view>

namespace florn::ui {

// Every run of modifier marks in `text` becomes the words "Ctrl", "Alt",
// "Shift", "Super" (in that order, whatever the marks' order) joined by
// "+" and followed by "+" when a key follows: "⇧⌘S" reads "Ctrl+Shift+S",
// "Cut ⌘X" reads "Cut Ctrl+X", a lone "⌘" reads "Ctrl". Text without
// marks is answered unchanged.
[[nodiscard]] std::string platform_legend(std::string_view text);

}  // namespace florn::ui
