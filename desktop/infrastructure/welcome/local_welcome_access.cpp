/*
 * Serves the welcome window by reading and updating the recent list and by passing package work to
 * the store. Opening locates and opens the package first, then moves its path to the front of the
 * list; creating saves a new document and then goes through the same open. The list file is read
 * afresh for each call rather than cached, so changes by other processes are seen. The in-process
 * mutex is not recursive and is taken in recents and remember alone, so a caller of remember must
 * not already hold it.
 */
#include "infrastructure/welcome/local_welcome_access.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "application/themes/builtin_themes.hpp"
#include "base/json/decode.hpp"
#include "base/json/readers.hpp"
#include "base/json/record.hpp"
#include "base/json/writer.hpp"
#include "base/text/quoted.hpp"
#include "base/text/utf8.hpp"
#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/private_folder.hpp"

namespace florn::infrastructure::welcome {
namespace {

using application::documents::DocumentStoreError;
using application::welcome::OpenedProject;
using application::welcome::RecentProject;
using Store = application::documents::DocumentStoreErrorCases;
using storage::IoError;
using storage::OwnedFd;

constexpr std::string_view kRecentPrefix = "Recent projects could not be read: ";

std::string recent_list_text(const std::vector<std::string>& paths) {
  json::Writer writer;
  writer.begin_array();
  for (const auto& path : paths) writer.string(path);
  writer.end_array();
  return writer.take();
}

// An empty name has no non-blank character, so the last test refuses it together with names made
// only of blanks. The limit leaves room for the suffix create adds: 249 bytes plus the 6 of
// ".florn" make 255.
bool recent_name_is_usable(std::string_view name) {
  // The explicit length 3 keeps the leading NUL in the set; without it the literal would end at
  // once and no character would be refused.
  if (name.size() >= 250 || name.find_first_of(std::string_view("\0/\\", 3)) != std::string_view::npos) return false;
  if (name == "." || name == "..") return false;
  return name.find_first_not_of(" \t\n\v\f\r") != std::string_view::npos;
}

}  // namespace

base::Result<std::vector<std::string>, std::string> read_recent_list(const std::filesystem::path& file) {
  const auto fail = [](std::string_view reason) { return std::unexpected(std::string(kRecentPrefix) + std::string(reason)); };
  const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    // A folder that does not exist yet means nothing was remembered so far, which is an empty list
    // and not a failure.
    if (errno == ENOENT) return std::vector<std::string>{};
    return fail(IoError::from_errno(errno).message());
  }
  const OwnedFd owned(folder);
  const std::string name = file.filename().native();
  auto bytes = storage::read_file_bounded(
      folder, name, kRecentListReadLimit,
      name + " exceeds the " + std::to_string(kRecentListReadLimit) + "-byte read limit");
  if (!bytes) {
    if (bytes.error().kind == IoError::Kind::NotFound) return std::vector<std::string>{};
    return fail(bytes.error().message());
  }
  auto list = json::decode_text(*bytes, json::default_reader<std::vector<std::string>>());
  if (!list) return fail(list.error().message());
  return std::move(*list);
}

std::string LocalWelcomeAccess::debug_description() const {
  return "LocalWelcomeAccess { recent_file: " + base::quoted_path(recent_file_.native()) + " }";
}

base::Result<std::vector<RecentProject>, std::string> LocalWelcomeAccess::recents() const {
  std::lock_guard guard(lock_);
  FLORN_TRY(auto paths, read_recent_list(recent_file_));
  std::vector<RecentProject> out;
  for (const auto& path : paths) {
    bool available = false;
    // An entry whose path cannot be located, cannot be inspected or holds no package stays in the
    // result as unavailable, so the result matches the file entry for entry.
    if (auto locator = store_->locate(path)) {
      auto inspected = store_->inspect(*locator);
      available = inspected && inspected->has_value();
    }
    out.push_back({path, available});
  }
  return out;
}

base::Result<application::documents::ProjectRoot, std::string> LocalWelcomeAccess::grant(
    const std::filesystem::path& folder) const {
  return store_->approve_root(folder);
}

base::Result<void, std::string> LocalWelcomeAccess::remember(const std::filesystem::path& package) const {
  std::lock_guard guard(lock_);
  const std::filesystem::path parent = recent_file_.parent_path();
  if (parent.empty()) return std::unexpected(std::string("Recent list has no parent"));
  auto folder = storage::open_private_folder(parent);
  if (!folder) return std::unexpected(folder.error().message());
  // A path such as "/data/florn/" has a parent but no file name, so the parent test above does not
  // catch it.
  if (!recent_file_.has_filename()) return std::unexpected(std::string("Recent list has no filename"));
  // The stem drops the last extension: "recent-projects.json" gives "recent-projects.lock".
  const std::string lock_name = recent_file_.stem().native() + ".lock";
  auto lock_file = storage::open_beneath(folder->get(), lock_name, O_RDWR | O_CREAT, 0600);
  if (!lock_file) return std::unexpected(lock_file.error().message());
  // A signal can interrupt the wait, so EINTR tries again. The lock belongs to the open
  // descriptor, so lock_file has to stay alive until the new list is written.
  while (::flock(lock_file->get(), LOCK_EX) != 0) {
    if (errno != EINTR) return std::unexpected(IoError::from_errno(errno).message());
  }
  // The list is read only once both locks are held. Read earlier, it could miss an entry another
  // process adds in between, and the write below would then drop that entry.
  FLORN_TRY(auto paths, read_recent_list(recent_file_));
  // Paths are compared element by element, so "/a//b.florn" equals "/a/b.florn", but symbolic
  // links and ".." are not resolved. Removing every match before the insert keeps the package in
  // the list once.
  std::erase_if(paths, [&](const std::string& path) { return std::filesystem::path(path).compare(package) == 0; });
  // The list is JSON text, so a path that is not UTF-8 is refused here, before the file is
  // touched.
  if (!base::is_valid_utf8(package.native())) {
    return std::unexpected(std::string("path contains invalid UTF-8 characters"));
  }
  paths.insert(paths.begin(), package.native());
  if (auto written = storage::write_file_atomic(folder->get(), recent_file_.filename().native(), recent_list_text(paths));
      !written) {
    return std::unexpected(written.error().message());
  }
  return {};
}

base::Result<OpenedProject, DocumentStoreError> LocalWelcomeAccess::open(const std::filesystem::path& package) const {
  FLORN_TRY(auto locator, store_->locate(package));
  FLORN_TRY(auto opened, store_->open(locator));
  // Reached only after the package has opened, so one that fails to open never enters the list. A
  // failure to remember is returned as a read error for the package.
  if (auto remembered = remember(package); !remembered) {
    return std::unexpected(Store::Read{package, remembered.error()});
  }
  return OpenedProject{std::move(opened), std::move(locator)};
}

base::Result<OpenedProject, std::string> LocalWelcomeAccess::create(const std::filesystem::path& folder,
                                                                    std::string_view name) const {
  if (!recent_name_is_usable(name)) {
    return std::unexpected(
        std::string("Project name must be non-empty, at most 249 UTF-8 bytes, and contain no path separators"));
  }
  // The suffix is appended to the name instead of replacing an extension, so "v1.2" becomes
  // "v1.2.florn".
  const std::filesystem::path package = folder / (std::string(name) + ".florn");
  auto locator = store_->locate(package);
  if (!locator) return std::unexpected(locator.error().message());
  auto inspected = store_->inspect(*locator);
  if (!inspected) return std::unexpected(inspected.error().message());
  if (inspected->has_value()) return std::unexpected("A project already exists at " + package.string());
  auto document = application::themes::new_project(name);
  if (!document) return std::unexpected(document.error().message());
  document->add_scene(
      domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  if (auto saved = store_->save(*locator, *document, nullptr); !saved) return std::unexpected(saved.error().message());
  // Opening by path returns the document as the store reads it back and puts the new project first
  // in the recent list.
  auto opened = open(package);
  if (!opened) return std::unexpected(opened.error().message());
  return std::move(*opened);
}

}  // namespace florn::infrastructure::welcome
