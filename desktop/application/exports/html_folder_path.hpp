#pragma once
// The rule for an HTML export's folder and for every file name inside it: a
// portable relative path of 1 to 4096 bytes.

#include <string>
#include <string_view>

#include "base/error/error.hpp"

namespace florn::application::html {

inline constexpr std::string_view kNotPortableFolder = "HTML destination must be a portable relative folder path";

// Components between "/" are not empty, "." or "..", end in no space or
// ".", and hold no control character, backslash or < > : " | ? *. The
// refusal is the text above.
[[nodiscard]] base::Result<void, std::string> validate_folder_path(std::string_view path);

}  // namespace florn::application::html
