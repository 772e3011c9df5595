/*
 * Gives a test a folder of its own, reachable by path and by descriptor, with helpers that take
 * paths relative to it. Construction creates and opens the folder, and destruction closes the
 * descriptor and removes the tree.
 */
#pragma once
// A fresh folder under the system's temporary folder for one test, opened
// as a handle, removed with everything in it when the test ends.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace florn::infrastructure::storage::testing {

class ScratchFolder {
 public:
  ScratchFolder() {
    // `mkdtemp` replaces the X's in place, so the path may be taken from `pattern` only after the
    // call.
    std::string pattern = (std::filesystem::temp_directory_path() / "florn-storage-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~ScratchFolder() {
    ::close(fd_);
    std::error_code ignored;
    // Read-only folders made by a test would stop the removal.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      // Changing permissions follows links, so links are skipped to leave their targets alone.
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would close the same descriptor and remove the same folder a second time.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_; }

  void put(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string; `has` tells the two apart.
  std::string get(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool has(const std::string& relative) const {
    std::error_code ignored;
    // Does not follow links, so a dangling link counts as present.
    return std::filesystem::exists(std::filesystem::symlink_status(path_ / relative, ignored));
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace florn::infrastructure::storage::testing
