/*
 * Publishes the control token in a file, guards it with a lock and withdraws it on release.
 * `ControlCredential::publish` settles the path, locks the owner file through `acquire_owner`,
 * mints the token and lets `publish_private` write it under a pending name and rename it into
 * place. The object returned carries the lock, so the process keeps its claim for as long as the
 * object lives. The lock is taken before the token file is touched and given up only after the
 * file has been dealt with; both ends of that order matter. Failures come back as values that name
 * the path concerned or the system's reason.
 */
#include "infrastructure/credential/control_credential.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/random/random.hpp"
#include "base/system/constant_time.hpp"
#include "base/system/temporary_folder.hpp"
#include "base/text/hex.hpp"
#include "base/text/quoted.hpp"
#include "base/text/utf8.hpp"
#include "infrastructure/storage/descriptor.hpp"

namespace florn::infrastructure::control_credential {
namespace {

using Cases = ControlCredentialErrorCases;
using storage::OwnedFd;

std::string credential_quoted(const std::filesystem::path& path) { return base::quoted_path(path.native()); }
std::string credential_errno_text(int error) { return std::strerror(error); }

// The token file's name as text, bytes outside UTF-8 replaced.
std::string credential_name_text(const std::string& name) {
  if (base::is_valid_utf8(name)) return name;
  std::string text;
  // Once the name as a whole is invalid, every byte from 0x80 up is replaced, including those of
  // well-formed characters: the bytes C3 A9 FF become three replacement characters.
  for (const char c : name) text += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : "\xEF\xBF\xBD";
  return text;
}

// `count` is in bytes, so the text is twice as long: 32 gives 64 digits.
base::Result<std::string, ControlCredentialError> credential_random_hex(std::size_t count) {
  std::vector<std::byte> bytes(count);
  if (auto filled = base::try_fill_random(bytes); !filled) return std::unexpected(Cases::Mint{filled.error()});
  return lower_hex(bytes);
}

}  // namespace

std::string Cases::UnusablePath::message() const {
  return "the control credential path " + credential_quoted(path) + " has no file name or parent";
}
std::string Cases::Mint::message() const {
  return "the operating system could not mint a control credential: " + error;
}
// Arises when the owner lock stays held elsewhere, not when a token file is found: one left
// without a lock holder is simply replaced.
std::string Cases::AlreadyOwned::message() const {
  return "the control credential at " + credential_quoted(token_path) + " already exists";
}
std::string Cases::OpenOwner::message() const {
  return "the control credential owner file " + credential_quoted(lock_path) + " could not be opened: " + error;
}
std::string Cases::LockOwner::message() const {
  return "the control credential owner file " + credential_quoted(lock_path) + " could not be locked: " + error;
}
std::string Cases::WriteTemporary::message() const {
  return "the control credential temporary file " + credential_quoted(pending_path) + " could not be written: " + error;
}
std::string Cases::Publish::message() const {
  return "the control credential could not be published at " + credential_quoted(token_path) + ": " + error;
}

std::string lower_hex(std::span<const std::byte> bytes) { return base::lower_hex(bytes); }

base::Result<OwnedFd, ControlCredentialError> acquire_owner(const std::filesystem::path& lock_path,
                                                            const std::filesystem::path& token_path) {
  // O_CLOEXEC matters for the lock: a flock belongs to the open file description, so a program
  // started with an inherited descriptor would keep it held after this process let go. O_NONBLOCK
  // keeps the open from waiting on a special file, which the type check below then refuses.
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(Cases::OpenOwner{lock_path, credential_errno_text(errno)});
  OwnedFd owner(fd);
  struct stat status{};
  if (::fstat(owner.get(), &status) != 0) return std::unexpected(Cases::OpenOwner{lock_path, credential_errno_text(errno)});
  // Checked on the open descriptor and not by path, so the answer is about the very file that will
  // be locked.
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
    return std::unexpected(Cases::OpenOwner{lock_path, "not a regular file owned by this user"});
  }
  // flock has no time limit of its own, so the wait is made of non-blocking attempts up to a
  // deadline on a clock that setting the system time does not move.
  const auto deadline = std::chrono::steady_clock::now() + kOwnerWait;
  for (;;) {
    if (::flock(owner.get(), LOCK_EX | LOCK_NB) == 0) return owner;
    // EWOULDBLOCK means another holder and EINTR a signal; both lead to another attempt. Other
    // errors would not go away by waiting.
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return std::unexpected(Cases::LockOwner{lock_path, credential_errno_text(errno)});
    }
    // Tested after an attempt, so the lock is tried at least once. With 2 ms pauses, 250 ms allow
    // at most about 125 attempts.
    if (std::chrono::steady_clock::now() >= deadline) return std::unexpected(Cases::AlreadyOwned{token_path});
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

base::Result<void, ControlCredentialError> publish_private(const std::filesystem::path& pending_path,
                                                           const std::filesystem::path& token_path,
                                                           std::string_view token) {
  const auto fail = [&](int error) {
    return std::unexpected(ControlCredentialError(Cases::WriteTemporary{pending_path, credential_errno_text(error)}));
  };
  // O_EXCL refuses a name that already exists, so the token is not written into a file somebody
  // else created and may hold open. The mode applies from creation, leaving no moment with wider
  // access.
  const int fd = ::open(pending_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(errno);
  OwnedFd pending(fd);
  std::string content(token);
  content += '\n';
  if (auto written = storage::write_all(pending.get(), content); !written) {
    return std::unexpected(Cases::WriteTemporary{pending_path, written.error().message()});
  }
  // Synced before the rename, or a power loss could leave the final name on a file whose content
  // never reached the disk.
  if (auto synced = storage::full_sync(pending.get()); !synced) {
    return std::unexpected(Cases::WriteTemporary{pending_path, synced.error().message()});
  }
  pending.reset();
  // The rename swaps the file in one step: a reader finds the previous content or the whole new
  // token, not a part of it.
  if (::rename(pending_path.c_str(), token_path.c_str()) != 0) {
    // Saved first, because the unlink may overwrite errno.
    const int error = errno;
    ::unlink(pending_path.c_str());
    return std::unexpected(Cases::Publish{token_path, credential_errno_text(error)});
  }
  return {};
}

base::Result<ControlCredential, ControlCredentialError> ControlCredential::publish(
    const std::filesystem::path& asked_path) {
  std::filesystem::path token_path = asked_path;
  std::filesystem::path parent = token_path.parent_path();
  // "/" and "dir/" have no file name, and a bare "token" has an empty parent; the owner and
  // pending files need a folder to be placed in.
  if (!token_path.has_filename() || parent.empty() || parent == token_path) {
    return std::unexpected(Cases::UnusablePath{token_path});
  }
  // The default place is a folder of our own among the shared temporary
  // ones; it is made (or checked) before anything is put in it, and when
  // another user holds its name it is the one of ours made beside it.
  if (parent == base::private_temporary_folder()) {
    auto made = base::make_private_temporary_folder();
    if (!made) return std::unexpected(Cases::Publish{token_path, std::move(made.error())});
    // `path()` may thus differ from the path asked for. `*made` is used here before the next line
    // moves it away.
    token_path = *made / token_path.filename();
    parent = std::move(*made);
  }
  const std::string name = credential_name_text(token_path.filename().native());
  // For "t.token" the owner file is ".t.token.owner". It is left on disk after release: were it
  // removed, one process could hold the lock on the deleted file while another locks a new one of
  // the same name.
  FLORN_TRY(auto owner, acquire_owner(parent / ("." + name + ".owner"), token_path));
  FLORN_TRY(auto token, credential_random_hex(32));
  FLORN_TRY(auto suffix, credential_random_hex(8));
  // Lies in the token's own folder because a rename cannot cross file systems. Process id and 16
  // random digits keep it apart from pending files left by a crash, which O_EXCL would trip over.
  const std::filesystem::path pending =
      parent / ("." + name + ".pending-" + std::to_string(::getpid()) + "-" + suffix);
  // The unlink that follows runs in both outcomes: after a success the name is already gone and
  // nothing happens, after a failed write it removes the partial file.
  auto published = publish_private(pending, token_path, token);
  ::unlink(pending.c_str());
  if (!published) return std::unexpected(published.error());
  return ControlCredential(token_path, std::move(token), std::move(owner));
}

ControlCredential::~ControlCredential() {
  if (!owner_.valid()) return;  // moved from
  // A file that is gone or cannot be opened is passed over, as a destructor has nobody to report
  // to.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    const OwnedFd file(fd);
    // The token and its line feed are 65 bytes; reading one more tells a
    // longer file apart.
    auto content = storage::read_capped(file.get(), 65);
    // The whole content must match, line feed included. A file that was replaced or extended, or
    // that cannot be read, stays where it is.
    if (content && base::constant_time_equal(*content, token_ + "\n")) ::unlink(path_.c_str());
  }
  // Last on purpose: with the lock given up earlier, another process could publish between the
  // comparison and the unlink and lose its fresh token.
  owner_.reset();
}

// `presented` must come without the line feed that ends the token in the file; with it, the
// comparison fails.
bool ControlCredential::matches(std::string_view presented) const {
  return base::constant_time_equal(presented, token_);
}

std::string ControlCredential::debug_description() const {
  return "ControlCredential { path: " + credential_quoted(path_) + ", token: <redacted> }";
}

}  // namespace florn::infrastructure::control_credential
