#include "base/system/temporary_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"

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

std::filesystem::path private_temporary_folder() {
  if (auto runtime = absolute_variable("XDG_RUNTIME_DIR")) return *runtime;
  return temporary_folder() / ("florn-" + std::to_string(::geteuid()));
}

std::expected<std::filesystem::path, std::string> make_private_temporary_folder() {
  if (auto runtime = absolute_variable("XDG_RUNTIME_DIR")) return *runtime;
  const std::filesystem::path folder = private_temporary_folder();
  const auto refused = [&folder](std::string_view why) {
    return std::unexpected(fmt::format("the folder {} {}", quoted_path(folder.string()), why));
  };
  if (::mkdir(folder.c_str(), 0700) == 0) {
    // The umask may have taken more than group and others.
    if (::chmod(folder.c_str(), 0700) != 0) return refused(fmt::format("could not be made private: {}", std::strerror(errno)));
  } else if (errno != EEXIST) {
    return refused(fmt::format("could not be made: {}", std::strerror(errno)));
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return refused(fmt::format("could not be read: {}", std::strerror(errno)));
  if (S_ISLNK(info.st_mode)) return refused("is a link, not a private folder");
  if (!S_ISDIR(info.st_mode)) return refused("is not a folder");
  if (info.st_uid != ::geteuid()) return refused("belongs to another user");
  if ((info.st_mode & 07777) != 0700) return refused(fmt::format("has mode {:04o}, not 0700", info.st_mode & 07777));
  return folder;
}

std::optional<std::filesystem::path> user_data_folder() {
  if (auto data = absolute_variable("XDG_DATA_HOME")) return *data;
  if (auto home = absolute_variable("HOME")) return *home / ".local" / "share";
  return std::nullopt;
}

}  // namespace florn::base
