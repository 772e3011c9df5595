/*
 * Peeks at the next value first, so that anything but a string is refused before it is taken, and
 * copies the text into the path.
 */
#include "base/json/path_reader.hpp"

namespace florn::json {

Read<std::filesystem::path> json_read_path_string(Source& in) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != Shape::String) return std::unexpected(in.invalid_type("path string"));
  auto text = in.take_string();
  if (!text) return std::unexpected(std::move(text).error());
  return std::filesystem::path(std::string(*text));
}

}  // namespace florn::json
