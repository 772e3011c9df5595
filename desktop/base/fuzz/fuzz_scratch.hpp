#pragma once
// `fuzz_scratch_folder`: one private folder in the temporary folder for a
// fuzz target that reads files, made on first use and removed with its
// contents when the process exits normally.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace florn::base::fuzz {

inline const std::filesystem::path& fuzz_scratch_folder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "florn-fuzz-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace florn::base::fuzz
