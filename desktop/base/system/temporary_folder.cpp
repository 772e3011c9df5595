#include "base/system/temporary_folder.hpp"

#include <cstdlib>
#include <string_view>

namespace florn::base {
namespace {

std::optional<std::filesystem::path> absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::filesystem::path temporary_folder() {
  if (auto runtime = absolute_variable("XDG_RUNTIME_DIR")) return *runtime;
  if (auto temporary = absolute_variable("TMPDIR")) return *temporary;
  return "/tmp";
}

std::optional<std::filesystem::path> user_data_folder() {
  if (auto data = absolute_variable("XDG_DATA_HOME")) return *data;
  if (auto home = absolute_variable("HOME")) return *home / ".local" / "share";
  return std::nullopt;
}

}  // namespace florn::base
