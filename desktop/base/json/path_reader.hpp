#pragma once
// The file-system path reader: a JSON string taken as a path exactly as
// written; another kind is refused expecting "path string".

#include <filesystem>

#include "base/json/source.hpp"

namespace florn::json {

Read<std::filesystem::path> json_read_path_string(Source& in);

}  // namespace florn::json
