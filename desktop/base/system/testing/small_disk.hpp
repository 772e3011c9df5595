#pragma once
// Tests only: a small tmpfs mounted over a fresh folder, so that writes meet
// a full disk for real. Mounting needs root, as CI runs; elsewhere
// `mounted()` is false and the test skips. A disk given a number of files
// also runs out of them (its own folder counts as one): on a disk full of
// bytes a new folder is still made, since it needs none.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace florn::base_testing {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes, std::size_t files = 0) {
    std::string pattern = (std::filesystem::temp_directory_path() / "florn-small-disk-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (files > 0) options += ",nr_inodes=" + std::to_string(files);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Writes a file named `name` until the disk has no room for one more byte.
  // Makes empty files until the disk holds no more of them; their names.
  std::vector<std::string> use_up_files() const {
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
      const std::string name = ".file-" + std::to_string(i);
      const int fd = ::open((path_ / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) return names;
      ::close(fd);
      names.push_back(name);
    }
  }

  void fill(const std::string& name = ".filler") const {
    const int fd = ::open((path_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
  }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

}  // namespace florn::base_testing
