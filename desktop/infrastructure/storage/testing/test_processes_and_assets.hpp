#pragma once
// Tests only: running a piece of a test in a real child process, and an
// asset source that holds fixed bytes under fixed ids (right or wrong).

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

#include "application/assets/asset_source.hpp"

namespace florn::infrastructure::storage::testing {

// Runs `body` in a forked child and waits for it: true when the child
// exited with 0, which it does when `body` gives true (or 0).
template <typename Body>
bool in_child_process(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    const auto result = body();
    if constexpr (std::is_same_v<decltype(result), const bool>) {
      ::_exit(result ? 0 : 1);
    } else {
      ::_exit(static_cast<int>(result));
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class MapAssetSource final : public application::assets::AssetSource {
 public:
  using Assets = std::map<domain::AssetId, application::assets::Bytes>;
  explicit MapAssetSource(Assets assets) : assets_(std::move(assets)) {}
  MapAssetSource(const domain::AssetId& id, application::assets::Bytes bytes) : assets_{{id, std::move(bytes)}} {}

  std::string debug_description() const override { return "MapAssetSource"; }
  base::Result<application::assets::Bytes, application::assets::AssetError> load(
      const domain::AssetId& id) const override {
    return load_bounded(id, application::assets::kDefaultAssetReadLimit);
  }
  base::Result<application::assets::Bytes, application::assets::AssetError> load_bounded(
      const domain::AssetId& id, std::uint64_t) const override {
    const auto found = assets_.find(id);
    if (found == assets_.end()) return std::unexpected(application::assets::AssetErrorCases::Missing{id});
    return found->second;
  }

 private:
  Assets assets_;
};

}  // namespace florn::infrastructure::storage::testing
