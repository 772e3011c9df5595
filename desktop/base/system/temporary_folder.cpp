/*
 * Picks folders from environment variables and, for private files in a shared folder, finds or
 * makes one that belongs to this user with mode 0700. The lookup and the making call share the
 * same name rule and the same search for a sibling folder, so a later lookup can find what was
 * made. Ownership and mode are read from the file system on each call; nothing is remembered
 * between calls.
 */
#include "base/system/temporary_folder.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"

namespace florn::base {
namespace {

// The slash test also rejects an empty value, whose first character is the terminating NUL.
std::optional<std::filesystem::path> absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

std::string own_folder_name() { return "florn-" + std::to_string(::geteuid()); }

// Something in the folder's place that another user owns.
bool held_by_another(const std::filesystem::path& folder) {
  // `lstat` judges a link by its own owner, not its target's. A name that does not exist gives
  // false, meaning it is still free to take.
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && info.st_uid != ::geteuid();
}

bool ours_and_private(const std::filesystem::path& folder) {
  struct stat info {};
  // The mask 07777 includes the setuid, setgid and sticky bits, so mode 02700 fails as well as
  // 0755.
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 07777) == 0700;
}

// The first by name of our private folders `name`-XXXXXX in `shared`.
std::optional<std::filesystem::path> other_folder_of_ours(const std::filesystem::path& shared,
                                                          const std::string& name) {
  DIR* listing = ::opendir(shared.c_str());
  // A folder that cannot be listed looks the same to callers as one without a match.
  if (listing == nullptr) return std::nullopt;
  std::vector<std::string> candidates;
  const std::string prefix = name + "-";
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entry_name(entry->d_name);
    // The 6 matches the XXXXXX that `make_private_folder_in` gives to `mkdtemp`; change both
    // together, or folders made earlier are no longer found.
    if (entry_name.size() == prefix.size() + 6 && entry_name.starts_with(prefix)) candidates.emplace_back(entry_name);
  }
  ::closedir(listing);
  // `readdir` promises no order. Sorting lets separate processes that see the same folders choose
  // the same one.
  std::ranges::sort(candidates);
  for (const std::string& candidate : candidates) {
    if (ours_and_private(shared / candidate)) return shared / candidate;
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path temporary_folder() {
  if (auto runtime = absolute_variable("XDG_RUNTIME_DIR")) return *runtime;
  if (auto temporary = absolute_variable("TMPDIR")) return *temporary;
  return "/tmp";
}

std::filesystem::path private_temporary_folder() {
  if (auto runtime = absolute_variable("XDG_RUNTIME_DIR")) return *runtime;
  return private_folder_in(temporary_folder(), own_folder_name());
}

std::expected<std::filesystem::path, std::string> make_private_temporary_folder() {
  // The runtime folder is returned as it is, with nothing created or checked.
  if (auto runtime = absolute_variable("XDG_RUNTIME_DIR")) return *runtime;
  return make_private_folder_in(temporary_folder(), own_folder_name());
}

std::filesystem::path private_folder_in(const std::filesystem::path& shared, const std::string& name) {
  const std::filesystem::path folder = shared / name;
  if (!held_by_another(folder)) return folder;
  // When no sibling is ours yet, this still returns the name another user holds, so callers about
  // to write need `make_private_folder_in`.
  return other_folder_of_ours(shared, name).value_or(folder);
}

std::expected<std::filesystem::path, std::string> make_private_folder_in(const std::filesystem::path& shared,
                                                                         const std::string& name) {
  const std::filesystem::path folder = shared / name;
  const auto refused = [](const std::filesystem::path& what, std::string_view why) {
    return std::unexpected(fmt::format("the folder {} {}", quoted_path(what.string()), why));
  };
  // Trying `mkdir` first leaves no gap between a test and the creation. EEXIST says only that
  // something has the name, even a dangling link, so the checks below decide what it is.
  if (::mkdir(folder.c_str(), 0700) == 0) {
    // The umask may have taken more than group and others.
    if (::chmod(folder.c_str(), 0700) != 0) {
      return refused(folder, fmt::format("could not be made private: {}", std::strerror(errno)));
    }
  } else if (errno != EEXIST) {
    return refused(folder, fmt::format("could not be made: {}", std::strerror(errno)));
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    return refused(folder, fmt::format("could not be read: {}", std::strerror(errno)));
  }
  // The owner is tested before type and mode: another user's entry leads to a sibling folder,
  // while a wrong entry of our own falls through to an error.
  if (info.st_uid != ::geteuid()) {
    // Whatever another user put there is theirs: nothing goes through it.
    if (auto ours = other_folder_of_ours(shared, name)) return *ours;
    std::string pattern = (shared / (name + "-XXXXXX")).string();
    // `mkdtemp` writes the chosen name over the X's, so `pattern` must be writable, and creates
    // the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) {
      return refused(folder, fmt::format("belongs to another user, and no other could be made beside it: {}",
                                         std::strerror(errno)));
    }
    // Two of our processes making one at once settle on the same one.
    const std::filesystem::path made = pattern;
    // If "-aaaaaa" and "-bbbbbb" both exist when two processes search, both choose "-aaaaaa" and
    // the maker of the other removes its own. Should the search find nothing, the new folder is
    // used.
    const std::filesystem::path chosen = other_folder_of_ours(shared, name).value_or(made);
    if (chosen != made) ::rmdir(made.c_str());
    return chosen;
  }
  // Links come first because `S_ISDIR` is false for them too, and they would get the vaguer
  // message.
  if (S_ISLNK(info.st_mode)) return refused(folder, "is a link, not a private folder");
  if (!S_ISDIR(info.st_mode)) return refused(folder, "is not a folder");
  if ((info.st_mode & 07777) != 0700) {
    return refused(folder, fmt::format("has mode {:04o}, not 0700", info.st_mode & 07777));
  }
  return folder;
}

std::optional<std::filesystem::path> user_data_folder() {
  if (auto data = absolute_variable("XDG_DATA_HOME")) return *data;
  // Only the path is put together; the folder may not exist yet.
  if (auto home = absolute_variable("HOME")) return *home / ".local" / "share";
  return std::nullopt;
}

}  // namespace florn::base
