#pragma once
// `PrivateKeyring`: a private session bus with an unlocked keyring daemon
// on it and every XDG folder in a temporary folder, for tests of the
// agent's provider key. Started once per test suite; `skip` says why it
// could not start (a missing tool). The variables it sets are put back
// when it ends.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace florn::app::agent::testing {

class PrivateKeyring {
 public:
  PrivateKeyring();
  ~PrivateKeyring();
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;

  // Empty when the daemon runs.
  const std::string& skip() const { return skip_; }
  const std::filesystem::path& folder() const { return folder_; }
  // The secret of (service, account) as another program reads it.
  std::string lookup(const std::string& service, const std::string& account) const;
  // Removes the item of (service, account).
  void clear(const std::string& service, const std::string& account) const;

 private:
  std::string skip_;
  std::filesystem::path folder_;
  // The environment as it was, put back at the end.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  pid_t bus_ = -1;
  pid_t keyring_ = -1;
};

}  // namespace florn::app::agent::testing
