#pragma once
// `ControlCredential`: the secret token a control client presents, published
// in a private token file (64 lower-case hex digits and a line feed, mode
// 0600) while an owner lock file beside it (".<name>.owner") stays locked
// by this process. Releasing it removes the token file only while it still
// holds this process's token. The token never appears in a debug text.

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <variant>

#include "base/error/error_family.hpp"
#include "infrastructure/storage/owned_fd.hpp"

namespace florn::infrastructure::control_credential {

struct ControlCredentialErrorCases {
  struct UnusablePath {
    std::filesystem::path path;
    std::string message() const;
    bool operator==(const UnusablePath&) const = default;
  };
  struct Mint {
    std::string error;
    std::string message() const;
    bool operator==(const Mint&) const = default;
  };
  struct AlreadyOwned {
    std::filesystem::path token_path;
    std::string message() const;
    bool operator==(const AlreadyOwned&) const = default;
  };
  struct OpenOwner {
    std::filesystem::path lock_path;
    std::string error;
    std::string message() const;
    bool operator==(const OpenOwner&) const = default;
  };
  struct LockOwner {
    std::filesystem::path lock_path;
    std::string error;
    std::string message() const;
    bool operator==(const LockOwner&) const = default;
  };
  struct WriteTemporary {
    std::filesystem::path pending_path;
    std::string error;
    std::string message() const;
    bool operator==(const WriteTemporary&) const = default;
  };
  struct Publish {
    std::filesystem::path token_path;
    std::string error;
    std::string message() const;
    bool operator==(const Publish&) const = default;
  };
  using Variant = std::variant<UnusablePath, Mint, AlreadyOwned, OpenOwner, LockOwner, WriteTemporary, Publish>;
};

class ControlCredentialError : public base::ErrorVariant<ControlCredentialErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

// How long `acquire_owner` waits for a lock held elsewhere.
inline constexpr std::chrono::milliseconds kOwnerWait{250};

// Opens (creating, mode 0600, never following a link) and locks the owner
// file: the file must be a regular file of this user (`OpenOwner`); a lock
// still held elsewhere after `kOwnerWait` is `AlreadyOwned` naming
// `token_path`.
[[nodiscard]] base::Result<storage::OwnedFd, ControlCredentialError> acquire_owner(
    const std::filesystem::path& lock_path, const std::filesystem::path& token_path);
// Writes the token and a line feed into the new file `pending_path` (0600),
// syncs it and renames it over `token_path`.
[[nodiscard]] base::Result<void, ControlCredentialError> publish_private(const std::filesystem::path& pending_path,
                                                                         const std::filesystem::path& token_path,
                                                                         std::string_view token);
// Two lower-case hex digits a byte, high nibble first.
std::string lower_hex(std::span<const std::byte> bytes);

class ControlCredential {
 public:
  // Takes the owner lock beside `token_path`, mints a token and publishes
  // it; on failure the lock is released again and no pending file is left.
  [[nodiscard]] static base::Result<ControlCredential, ControlCredentialError> publish(
      const std::filesystem::path& token_path);

  ControlCredential(ControlCredential&&) noexcept = default;
  ControlCredential& operator=(ControlCredential&&) = delete;
  ~ControlCredential();

  const std::filesystem::path& path() const { return path_; }
  // For the control server, which compares auth lines against it.
  const std::string& token() const { return token_; }
  // Whether `presented` is the token, in time independent of where it
  // differs.
  bool matches(std::string_view presented) const;
  // The path only; the token is never shown.
  std::string debug_description() const;

 private:
  ControlCredential(std::filesystem::path path, std::string token, storage::OwnedFd owner)
      : path_(std::move(path)), token_(std::move(token)), owner_(std::move(owner)) {}

  std::filesystem::path path_;
  std::string token_;
  storage::OwnedFd owner_;
};

}  // namespace florn::infrastructure::control_credential
