#pragma once
// The folder rule of HTML exports, on its own so that readers of export
// requests can apply it without the exporter: a relative folder path of 1 to
// 4096 bytes whose components are not empty, "." or "..", do not end in a
// space or ".", and hold no control character nor any of \ < > : " | ? *.

#include <string_view>

namespace florn::application::html {

[[nodiscard]] bool folder_path_is_portable(std::string_view path);

}  // namespace florn::application::html
