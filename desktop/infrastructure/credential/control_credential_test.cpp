/*
 * Runs the credential through publishing, competition and release on real files in scratch
 * folders. Release happens in the destructor, so the tests steer it by inner scopes or by
 * resetting an optional, and look at the folder afterwards. A forked child plays the second
 * process that wants the same token file. Refusals are provoked through unsuitable paths where
 * that is possible, and otherwise only their message texts are checked.
 */
#include "infrastructure/credential/control_credential.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::control_credential {
namespace FLORN_UNIT {

using storage::testing::ScratchFolder;

// The mask drops the file type and keeps the permission bits. The status starts zeroed, so a
// missing path gives 0 and fails a comparison with 0600.
unsigned credential_mode(const std::filesystem::path& path) {
  struct stat status{};
  ::lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// Opens the file anew, because flock conflicts between separate opens even within one process; a
// lock held by this test is therefore seen too. A lock gained here ends with the close. A missing
// file counts as not free.
bool lock_is_free(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

TEST(ControlCredential, PublishesAPrivateTokenBesideItsOwnerLock) {
  ScratchFolder scratch;
  const auto token_path = scratch.path() / "florn-control-4319.token";
  // An optional, so that the credential can be released in the middle of the test.
  std::optional<ControlCredential> credential;
  {
    auto published = ControlCredential::publish(token_path);
    ASSERT_TRUE(published) << published.error().message();
    // `published` is destroyed, moved from, at the end of this block. Its destructor must neither
    // remove the token file nor drop the lock, which the checks below depend on.
    credential.emplace(std::move(*published));
  }
  const std::string content = scratch.get("florn-control-4319.token");
  ASSERT_EQ(content.size(), 65u);
  // The first character that is not a hex digit is at index 64, the line feed, so all 64 before it
  // are lower-case hex.
  EXPECT_EQ(content.find_first_not_of("0123456789abcdef"), 64u);
  EXPECT_EQ(content.back(), '\n');
  EXPECT_EQ(content.substr(0, 64), credential->token());
  EXPECT_EQ(credential_mode(token_path), 0600u);
  EXPECT_EQ(credential_mode(scratch.path() / ".florn-control-4319.token.owner"), 0600u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // Exactly two names: the pending file has become the token file, and no other trace remains.
  EXPECT_EQ(names, (std::vector<std::string>{".florn-control-4319.token.owner", "florn-control-4319.token"}));
  EXPECT_TRUE(credential->matches(credential->token()));
  // The line feed belongs to the file and not to the token.
  EXPECT_FALSE(credential->matches(credential->token() + "\n"));
  EXPECT_EQ(credential->debug_description().find(credential->token()), std::string::npos);

  // A second process with the same token file waits about 250 ms, then
  // gives up without touching the token.
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  // The child has to leave through `_exit`: a normal exit path could run its copies of the
  // parent's objects, and the copied credential would find its own token in the file and delete
  // it. The child inherits the locked descriptor, but `publish` opens the owner file again and so
  // still meets the lock.
  if (child == 0) {
    auto second = ControlCredential::publish(token_path);
    ::_exit(!second && second.error().is<ControlCredentialErrorCases::AlreadyOwned>() &&
                    second.error().message() == "the control credential at \"" + token_path.string() +
                                                    "\" already exists"
                ? 0
                : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child reports through its exit status, which is 0 only for `AlreadyOwned` with the exact
  // message.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The bound is 10 ms below `kOwnerWait`. There is no upper bound, so a slow machine does not
  // fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(240));
  EXPECT_EQ(scratch.get("florn-control-4319.token"), content);

  // Releasing removes the token file but leaves the owner file, now unlocked, for the next process
  // to lock.
  credential.reset();
  EXPECT_FALSE(scratch.has("florn-control-4319.token"));
  EXPECT_TRUE(scratch.has(".florn-control-4319.token.owner"));
  EXPECT_TRUE(lock_is_free(scratch.path() / ".florn-control-4319.token.owner"));
}

TEST(ControlCredential, ReleaseLeavesATokenThatIsNoLongerOurs) {
  ScratchFolder scratch;
  const auto token_path = scratch.path() / "t.token";
  // A stale token of a crashed editor is replaced.
  scratch.put("t.token", "stale\n");
  // Four contents that are not ours: other text, nothing, the token without its line feed (64
  // bytes) and the token with one too many (66 bytes). The last is told apart only because release
  // looks beyond the expected 65 bytes.
  for (const std::string replacement : {"other\n", "", "TOKEN", "TOKEN\n\n"}) {
    SCOPED_TRACE(replacement);
    std::string left;
    {
      // The credential dies at the end of this inner block, before the file is compared. The next
      // round relies on that too, since its `publish` needs the lock again and replaces what this
      // round left.
      auto credential = ControlCredential::publish(token_path);
      ASSERT_TRUE(credential) << credential.error().message();
      EXPECT_NE(scratch.get("t.token"), "stale\n");
      const std::string token = credential->token();
      // The two "TOKEN" entries are markers, as the real token is known only after publishing.
      left = replacement == "TOKEN" ? token : replacement == "TOKEN\n\n" ? token + "\n\n" : replacement;
      scratch.put("t.token", left);
    }
    EXPECT_EQ(scratch.get("t.token"), left);
  }
  // A token file gone before exit is no error.
  {
    auto credential = ControlCredential::publish(token_path);
    ASSERT_TRUE(credential);
    std::filesystem::remove(token_path);
  }
  EXPECT_FALSE(scratch.has("t.token"));
}

TEST(ControlCredential, RefusalsNameTheirPaths) {
  auto root = ControlCredential::publish("/");
  ASSERT_FALSE(root);
  EXPECT_EQ(root.error().message(), "the control credential path \"/\" has no file name or parent");
  // A bare name has an empty parent path and is refused like "/", before any file is created.
  EXPECT_TRUE(ControlCredential::publish("token").error().is<ControlCredentialErrorCases::UnusablePath>());

  ScratchFolder scratch;
  // The missing folder is not created. The owner file is the first one opened, so the error names
  // it and not the token file.
  auto missing = ControlCredential::publish(scratch.path() / "no" / "t.token");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "the control credential owner file \"" +
                                           (scratch.path() / "no" / ".t.token.owner").string() +
                                           "\" could not be opened: No such file or directory");
  // An owner file that is a link is never followed.
  scratch.put("elsewhere", "");
  // The link leads to an existing regular file of this user, which would pass the type and owner
  // checks; only the refusal to follow links stops it.
  std::filesystem::create_symlink(scratch.path() / "elsewhere", scratch.path() / ".t.token.owner");
  auto linked = ControlCredential::publish(scratch.path() / "t.token");
  ASSERT_FALSE(linked);
  EXPECT_TRUE(linked.error().is<ControlCredentialErrorCases::OpenOwner>()) << linked.error().message();
  EXPECT_FALSE(scratch.has("t.token"));

  // This message and the next three are built straight from their cases, since such system
  // failures are hard to bring about; no file is involved.
  EXPECT_EQ(ControlCredentialError(ControlCredentialErrorCases::Mint{"Function not implemented"}).message(),
            "the operating system could not mint a control credential: Function not implemented");
  EXPECT_EQ(ControlCredentialError(ControlCredentialErrorCases::LockOwner{"/t/.a.owner", "Bad file descriptor"}).message(),
            "the control credential owner file \"/t/.a.owner\" could not be locked: Bad file descriptor");
  EXPECT_EQ(ControlCredentialError(ControlCredentialErrorCases::WriteTemporary{"/t/.a.pending", "No space left on device"})
                .message(),
            "the control credential temporary file \"/t/.a.pending\" could not be written: No space left on device");
  EXPECT_EQ(ControlCredentialError(ControlCredentialErrorCases::Publish{"/t/a", "Is a directory"}).message(),
            "the control credential could not be published at \"/t/a\": Is a directory");

  // Publishing over a folder fails and leaves no pending file.
  std::filesystem::create_directory(scratch.path() / "d.token");
  scratch.put("d.token/inside", "x");
  // Locking, minting and writing all succeed here; the rename fails, because a file cannot replace
  // a folder. The loop below then shows that the finished pending file was removed again.
  auto over_folder = ControlCredential::publish(scratch.path() / "d.token");
  ASSERT_FALSE(over_folder);
  EXPECT_TRUE(over_folder.error().is<ControlCredentialErrorCases::Publish>()) << over_folder.error().message();
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".pending-"), std::string::npos);
  }
}

TEST(ControlCredential, LowerHex) {
  // 0x00 shows that leading zeros are kept, and 0xAB gives both the digit order and the lower
  // case.
  const std::array<std::byte, 3> bytes{std::byte{0x00}, std::byte{0xAB}, std::byte{0xFF}};
  EXPECT_EQ(lower_hex(bytes), "00abff");
  EXPECT_EQ(lower_hex({}), "");
}

}  // namespace
}  // namespace florn::infrastructure::control_credential
