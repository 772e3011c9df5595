#pragma once
// `FolderSource`: an asset source over files named by their asset id in a
// folder, read from disk on every load, for tests of what reads assets.

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "application/assets/asset_source.hpp"

namespace florn::renderer::import::testing {

// A new empty folder under the temporary folder, unique across the test
// processes that run side by side.
inline std::filesystem::path fresh_folder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::filesystem::filesystem_error("mkdtemp", std::error_code(errno, std::generic_category()));
  }
  return pattern;
}

class FolderSource final : public application::assets::AssetSource {
 public:
  explicit FolderSource(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::string debug_description() const override { return "FolderSource"; }
  base::Result<application::assets::Bytes, application::assets::AssetError> load(
      const domain::AssetId& id) const override {
    ++loads;
    std::ifstream in(folder_ / id.to_string(), std::ios::binary);
    if (!in) return std::unexpected(application::assets::AssetError::Missing{id});
    return application::assets::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  base::Result<application::assets::Bytes, application::assets::AssetError> load_bounded(
      const domain::AssetId& id, std::uint64_t) const override {
    return load(id);
  }
  // Writes `bytes` as the asset they name; answers its id.
  domain::AssetId write(const std::vector<std::uint8_t>& bytes) const {
    const domain::AssetId id = domain::AssetId::from_content(bytes);
    std::ofstream out(folder_ / id.to_string(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return id;
  }

  mutable int loads = 0;

 private:
  std::filesystem::path folder_;
};

}  // namespace florn::renderer::import::testing
