/*
 * Keeps one recovery state per editor session in a private folder and uses a `flock` on a hidden
 * owner file to tell live sessions from ended ones. `open_as` locks its own session first and then
 * clears leftover owner files. Recording stores the referenced assets before it replaces the
 * state, so a state is not written when one of its assets could not be stored. Listing, reading
 * and discarding deal with other sessions, and each takes that session's lock before touching its
 * state. States are checked for size, format, session and time before they are offered.
 */
#include "infrastructure/recovery/file_recovery_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <spdlog/spdlog.h>

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "base/json/writer.hpp"
#include "base/system/temporary_folder.hpp"
#include "base/text/format.hpp"
#include "base/text/quoted.hpp"
#include "base/text/utf8.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/records/member_readers.hpp"
#include "infrastructure/storage/asset_store.hpp"
#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/document_package.hpp"
#include "infrastructure/storage/private_folder.hpp"

namespace florn::infrastructure::recovery {
namespace {

using application::recovery::RecoveredState;
using application::recovery::RecoveryError;
using application::recovery::RecoveryId;
using application::recovery::RecoverySummary;
using Cases = application::recovery::RecoveryErrorCases;
using storage::IoError;
using storage::OwnedFd;

constexpr std::string_view kStateSuffix = ".recovery.json";
constexpr std::string_view kAssetFolder = "assets";

// These two names tie a state to its lock, and `journal_id_in` parses them back.
// `sweep_orphaned_owners` spells out "." and ".owner" again, so a change to the owner name must be
// made in both places.
std::string state_name(const RecoveryId& id) { return id.to_string() + std::string(kStateSuffix); }
std::string owner_name(const RecoveryId& id) { return "." + id.to_string() + ".owner"; }

// The id of a canonical "<uuid><suffix>" name, or none.
std::optional<RecoveryId> journal_id_in(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
  // Prefix and suffix may overlap: ".owner" starts with "." and ends with ".owner", yet has 6
  // characters where 7 are needed. Without this test the length below would wrap around and
  // "owner" would be taken as the middle.
  if (name.size() < prefix.size() + suffix.size()) return std::nullopt;
  const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  auto id = RecoveryId::from_str(middle);
  // The id must print back to the same text. Otherwise a file with another spelling of the id
  // would be listed, while `state_name` would point to a different file.
  if (!id || id->to_string() != middle) return std::nullopt;
  return *id;
}

// Opens a session's owner file (0600, never following a link); it must be
// a regular file of this user.
base::Result<OwnedFd, IoError> journal_open_owner(int folder, const RecoveryId& id) {
  // `O_CREAT` means that probing a session without an owner file makes one. `O_NONBLOCK` keeps the
  // open from waiting on a special file, such as a FIFO, before its type is checked below.
  FLORN_TRY(auto owner, storage::open_beneath(folder, owner_name(id), O_RDWR | O_CREAT | O_NONBLOCK, 0600));
  struct stat status{};
  // Asks the open descriptor, not the path, so the file checked is the very one that gets locked.
  if (::fstat(owner.get(), &status) != 0) return std::unexpected(IoError::from_errno(errno));
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
    return std::unexpected(IoError{IoError::Kind::PermissionDenied, "the owner file is not a regular file of this user"});
  }
  return owner;
}

// Does not wait. Any error other than an interrupted call gives false, so callers treat a lock
// they could not test as taken.
bool journal_try_lock(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Whether `path` lies in the temporary folder or "/tmp".
bool journal_in_shared_temporary(const std::filesystem::path& path) {
  // Compares whole path components, so "/tmp/a" lies below "/tmp" but "/tmpfiles" does not.
  const auto below = [&](const std::filesystem::path& base) {
    auto it = path.begin();
    for (const auto& part : base) {
      if (it == path.end() || *it != part) return false;
      ++it;
    }
    // Reached once every part of the base has matched, so a path equal to the base counts as well.
    return true;
  };
  return below(base::temporary_folder()) || below("/tmp");
}

// The latest writing time a state may give: the last whole millisecond the
// wall clock's nanosecond count holds (9223372036854, in the year 2262).
constexpr std::uint64_t kLatestWrittenMillis = static_cast<std::uint64_t>(
    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::duration::max()).count());

std::uint64_t journal_now_millis() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 gives 0; the cast to unsigned would otherwise turn the negative count
  // into a huge time.
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// The member names must match the keys that `write_state` writes by hand. If a required one were
// renamed on one side only, the store would refuse its own states.
const json::Record<RecoveryRecord>& journal_record_reader() {
  static const json::Record<RecoveryRecord> record{
      "RecoveryRecord",
      {json::required("recoveryFormatVersion", &RecoveryRecord::format_version),
       json::required("session", &RecoveryRecord::session, &records::read_session),
       json::required("name", &RecoveryRecord::name),
       json::required("scenes", &RecoveryRecord::scenes, &records::read_scene_count),
       json::required("writtenAtMillis", &RecoveryRecord::written_at_millis, &records::read_written_at_millis),
       json::defaulted("locatorRoot", &RecoveryRecord::locator_root, &records::read_locator_root),
       json::defaulted("locatorRelative", &RecoveryRecord::locator_relative, &records::read_locator_relative),
       json::defaulted("origin", &RecoveryRecord::origin, &records::read_origin),
       json::required("document", &RecoveryRecord::document)}};
  return record;
}

}  // namespace

std::string RecoveryOpenError::message() const {
  return "the recovery journal at " + base::quoted_path(path.native()) + " could not be opened: " + error.message();
}

// The written time must be at most `kLatestWrittenMillis`, as `read_state` makes sure; a later one
// would overflow when converted to the clock's finer ticks.
RecoverySummary summary_from_record(const RecoveryRecord& record, const RecoveryId& id) {
  RecoverySummary summary{id, record.name, record.scenes,
                          std::chrono::system_clock::time_point(std::chrono::milliseconds(record.written_at_millis)),
                          std::nullopt, std::nullopt};
  // A locator needs both halves and a root value that `from_value` accepts. If any of that is
  // lacking the summary simply has no locator, and the state can still be offered.
  if (record.locator_root && record.locator_relative) {
    if (auto root = application::documents::ProjectRootId::from_value(*record.locator_root)) {
      summary.locator = application::documents::PackageLocator{*root, *record.locator_relative};
    }
  }
  if (record.origin) summary.origin = record.origin->string();
  return summary;
}

// ------------------------------------------------------------------ opening

base::Result<std::shared_ptr<FileRecoveryStore>, RecoveryOpenError> FileRecoveryStore::open_as(
    const std::filesystem::path& folder, const RecoveryId& session) {
  auto directory = storage::open_private_folder(folder);
  if (!directory) return std::unexpected(RecoveryOpenError{folder, directory.error()});
  // Other users can write to a shared temporary folder, so ownership and mode are checked again
  // there. The mask 022 picks the write bits of group and others: mode 0700 gives 0 and passes,
  // 0770 gives 020 and is refused.
  if (journal_in_shared_temporary(folder)) {
    struct stat status{};
    if (::fstat(directory->get(), &status) != 0) {
      return std::unexpected(RecoveryOpenError{folder, IoError::from_errno(errno)});
    }
    if (status.st_uid != ::geteuid() || (status.st_mode & 022) != 0) {
      return std::unexpected(RecoveryOpenError{
          folder, IoError{IoError::Kind::PermissionDenied,
                          "a shared temporary recovery folder must belong to this user and be writable by nobody else"}});
    }
  }
  const std::filesystem::path lock_path = folder / owner_name(session);
  auto owner = journal_open_owner(directory->get(), session);
  if (!owner) return std::unexpected(RecoveryOpenError{lock_path, owner.error()});
  // Asks without waiting, so a second process that opens the same session gets `AlreadyExists` at
  // once instead of hanging until the first one ends.
  while (::flock(owner->get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      return std::unexpected(RecoveryOpenError{
          lock_path, IoError{IoError::Kind::AlreadyExists, "another process already owns this recovery session"}});
    }
    return std::unexpected(RecoveryOpenError{lock_path, IoError::from_errno(errno)});
  }
  // The store takes over both descriptors. The lock lasts only while the owner descriptor is open,
  // so that descriptor must live as long as the session is to count as live.
  std::shared_ptr<FileRecoveryStore> store(
      new FileRecoveryStore(std::move(*directory), folder, session, std::move(*owner)));
  // Runs only once this session's own lock is held. It reports nothing, so a failed sweep does not
  // stop the store from opening.
  store->sweep_orphaned_owners();
  return store;
}

// Removes owner files that have no state beside them. A live session that has not recorded yet
// looks just the same, so its lock decides.
void FileRecoveryStore::sweep_orphaned_owners() const {
  auto names = storage::list_folder(directory_.get());
  if (!names) return;
  for (const auto& name : *names) {
    if (!base::is_valid_utf8(name)) continue;
    const auto id = journal_id_in(name, ".", ".owner");
    if (!id || *id == session_) continue;
    struct stat status{};
    // A state that exists keeps its owner file, and so does any error except `ENOENT`, since the
    // state might be there. Links are not followed, so even a dangling link counts as present.
    if (::fstatat(directory_.get(), state_name(*id).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
      continue;
    }
    // `lock` lives to the end of this statement, so the name is removed while the lock is still
    // held.
    if (auto lock = probe_session_owner(*id)) ::unlinkat(directory_.get(), name.c_str(), 0);
  }
}

// Success returns the lock itself: the caller holds the session for as long as it keeps the
// descriptor. `flock` belongs to the open file, not the process, so probing this store's own
// locked session fails too. An owner file that cannot be opened gives none, just like a live
// session.
std::optional<OwnedFd> FileRecoveryStore::probe_session_owner(const RecoveryId& id) const {
  auto owner = journal_open_owner(directory_.get(), id);
  if (!owner || !journal_try_lock(owner->get())) return std::nullopt;
  return std::move(*owner);
}

std::string FileRecoveryStore::debug_description() const {
  return "FileRecoveryStore { display_path: " + base::quoted_path(display_path_.native()) +
         ", session: " + session_.to_string() + " }";
}

// ------------------------------------------------------------------ states

base::Result<void, RecoveryError> FileRecoveryStore::write_state(
    const domain::Document& document, const std::optional<application::documents::PackageLocator>& locator,
    const std::optional<std::string>& origin) const {
  // The state is read back through the package's checks; one they would
  // refuse is not written, so the previous state stays the one offered.
  if (auto storable = storage::check_storable(document, display_path_ / state_name(session_)); !storable) {
    return std::unexpected(Cases::Write{storable.error().message()});
  }
  // Conversion and the UTF-8 check come before anything is written, so a failure in either leaves
  // the previous state in place.
  auto value = format::document_to_json_value(document);
  if (!value) return std::unexpected(Cases::Write{value.error().message()});
  if (origin && !base::is_valid_utf8(*origin)) {
    return std::unexpected(Cases::Write{"path contains invalid UTF-8 characters"});
  }
  json::Writer writer;
  writer.begin_object();
  writer.key("recoveryFormatVersion");
  writer.unsigned_integer(kRecoveryFormatVersion);
  writer.key("session");
  writer.string(session_.to_string());
  writer.key("name");
  writer.string(document.name());
  writer.key("scenes");
  writer.unsigned_integer(document.scenes().size());
  writer.key("writtenAtMillis");
  writer.unsigned_integer(journal_now_millis());
  writer.key("locatorRoot");
  // Root and relative path are written together or are both null; `summary_from_record` ignores
  // one without the other.
  if (locator) {
    writer.unsigned_integer(locator->root.value());
  } else {
    writer.null();
  }
  writer.key("locatorRelative");
  if (locator) {
    writer.string(locator->relative);
  } else {
    writer.null();
  }
  writer.key("origin");
  if (origin) {
    writer.string(*origin);
  } else {
    writer.null();
  }
  writer.key("document");
  // The document, the bulk of the state, goes through the writer's fast
  // whole-tree path.
  std::string text = writer.take();
  // `text` now ends just after the "document" key, with its object still open. The document is
  // appended as that key's value, and the brace added below closes the object; the extra 1 in the
  // reserve is for that brace.
  const std::string document_text = json::to_text(*value);
  text.reserve(text.size() + document_text.size() + 1);
  text += document_text;
  text += '}';
  // The same limit bounds `read_state`, so a state too large to be read back is never written. A
  // text of exactly the limit passes.
  if (text.size() > kRecoveryStateLimit) {
    return std::unexpected(Cases::Write{fmt::format("the state exceeds the {}-byte write limit", kRecoveryStateLimit)});
  }
  // The replacement is atomic: a reader finds the old state or the new one, not a half-written
  // mixture.
  if (auto written = storage::write_file_atomic(directory_.get(), state_name(session_), text); !written) {
    return std::unexpected(Cases::Write{written.error().message()});
  }
  return {};
}

// Takes no lock itself; `abandoned` and `read` hold the session's lock around the call. A file
// that is not there is reported as `Missing`, apart from one that cannot be read or does not
// decode.
base::Result<RecoveryRecord, RecoveryError> FileRecoveryStore::read_state(const RecoveryId& id) const {
  auto bytes = storage::read_file_bounded(directory_.get(), state_name(id), kRecoveryStateLimit);
  if (!bytes) {
    switch (bytes.error().kind) {
      case IoError::Kind::NotFound: return std::unexpected(Cases::Missing{id});
      case IoError::Kind::FileTooLarge:
        return std::unexpected(
            Cases::Read{id, fmt::format("the state exceeds the {}-byte read limit", kRecoveryStateLimit)});
      default: return std::unexpected(Cases::Read{id, bytes.error().message()});
    }
  }
  auto record = json::decode_text(*bytes, journal_record_reader());
  if (!record) return std::unexpected(Cases::Invalid{id, record.error().message()});
  if (record->format_version != kRecoveryFormatVersion) {
    return std::unexpected(Cases::Invalid{id, fmt::format("the state was written in journal format {} and this build reads {}",
                                                          record->format_version, kRecoveryFormatVersion)});
  }
  // The id comes from the file name and the session from the content. They must agree, so a state
  // copied or renamed to another id is not offered as that session's.
  if (RecoveryId(record->session) != id) {
    return std::unexpected(Cases::Invalid{id, "the state names session " + record->session.to_string()});
  }
  // A time past the clock's range cannot become the summary's written time.
  if (record->written_at_millis > kLatestWrittenMillis) {
    return std::unexpected(Cases::Read{
        id, fmt::format("it was written {} ms after the epoch, a time this system cannot represent",
                        record->written_at_millis)});
  }
  return std::move(*record);
}

// ------------------------------------------------------------------ the port

base::Result<void, RecoveryError> FileRecoveryStore::record(
    const domain::Document& document, const std::optional<application::documents::PackageLocator>& locator) const {
  // Writes the state alone and does not look at the assets the document refers to;
  // `record_with_assets` copies those as well.
  return write_state(document, locator, std::nullopt);
}

base::Result<void, RecoveryError> FileRecoveryStore::record_with_assets(
    const domain::Document& document, const std::optional<application::documents::PackageLocator>& locator,
    std::shared_ptr<const application::assets::AssetSource> assets) const {
  return record_with_origin(document, locator, std::move(assets), std::nullopt);
}

// Assets go first and the state last. Any failure on the way returns early, so the previous state
// stays; assets already inserted by then remain in the folder.
base::Result<void, RecoveryError> FileRecoveryStore::record_with_origin(
    const domain::Document& document, const std::optional<application::documents::PackageLocator>& locator,
    std::shared_ptr<const application::assets::AssetSource> assets, const std::optional<std::string>& origin) const {
  const auto referenced = document.referenced_assets();
  // A document without assets skips all of this, so a null `assets` is accepted and no folder is
  // made.
  if (!referenced.empty()) {
    if (!assets) {
      return std::unexpected(Cases::Write{fmt::format("no source for recovered asset {}", *referenced.begin())});
    }
    // The journal's own folders are private like the folder itself.
    if (::mkdirat(directory_.get(), std::string(kAssetFolder).c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(Cases::Write{IoError::from_errno(errno).message()});
    }
    auto store = storage::AssetStore::open(directory_.get(), display_path_);
    if (!store) return std::unexpected(Cases::Write{store.error().message()});
    for (const auto& id : referenced) {
      // An asset the journal can already load is not fetched again, so recording the same document
      // repeatedly costs the source nothing.
      if (store->load_stored(id, application::assets::kDefaultAssetReadLimit)) continue;
      auto bytes = assets->load(id);
      if (!bytes) {
        if (bytes.error().is<application::assets::AssetErrorCases::Mismatch>()) {
          return std::unexpected(Cases::Write{fmt::format("recovered asset {} failed verification", id)});
        }
        return std::unexpected(Cases::Write{bytes.error().message()});
      }
      // The id is derived from the content, so it is worked out again from the bytes received.
      // Bytes that differ would be stored under another id, and the document's reference would
      // find nothing.
      if (domain::AssetId::from_content(*bytes) != id) {
        return std::unexpected(Cases::Write{fmt::format("recovered asset {} failed verification", id)});
      }
      if (auto inserted = store->insert(*bytes); !inserted) {
        return std::unexpected(Cases::Write{inserted.error().message()});
      }
    }
  }
  return write_state(document, locator, origin);
}

std::shared_ptr<const application::assets::AssetSource> FileRecoveryStore::assets() const {
  auto store = storage::AssetStore::read_only(directory_.get(), display_path_);
  // Null when the asset store cannot be opened, so callers must test the pointer.
  if (!store) return nullptr;
  return std::make_shared<const storage::AssetStore>(std::move(*store));
}

// May be called again or before anything was recorded, since a missing state counts as success.
// Only the state file goes; the owner lock and the stored assets stay.
base::Result<void, RecoveryError> FileRecoveryStore::release() const {
  if (::unlinkat(directory_.get(), state_name(session_).c_str(), 0) != 0 && errno != ENOENT) {
    return std::unexpected(Cases::Write{IoError::from_errno(errno).message()});
  }
  return {};
}

base::Result<std::vector<RecoverySummary>, RecoveryError> FileRecoveryStore::abandoned() const {
  auto names = storage::list_folder(directory_.get());
  if (!names) return std::unexpected(Cases::List{names.error().message()});
  std::vector<RecoveryId> ids;
  for (const auto& name : *names) {
    auto id = journal_id_in(name, "", kStateSuffix);
    if (id && *id != session_) ids.push_back(*id);
  }
  // Sorted by the id's bytes, because a folder listing has no dependable order.
  std::sort(ids.begin(), ids.end(), [](const RecoveryId& a, const RecoveryId& b) {
    return a.uuid().bytes < b.uuid().bytes;
  });
  std::vector<RecoverySummary> summaries;
  for (const auto& id : ids) {
    // Held until the end of this pass, so the session cannot be opened through `open_as` while its
    // state is read. Sessions whose lock cannot be taken are left out without a message.
    auto lock = probe_session_owner(id);
    if (!lock) continue;
    auto record = read_state(id);
    // One bad state is logged and skipped, so it does not hide the others.
    if (!record) {
      spdlog::warn("skipping an unreadable recovery state error={}", record.error().message());
      continue;
    }
    summaries.push_back(summary_from_record(*record, id));
  }
  return summaries;
}

base::Result<RecoveredState, RecoveryError> FileRecoveryStore::read(const RecoveryId& id) const {
  auto lock = probe_session_owner(id);
  if (!lock) return std::unexpected(Cases::Read{id, "this recovery belongs to a live editor"});
  FLORN_TRY(auto record, read_state(id));
  // Made before the document is moved out of the record, while the record is still whole.
  auto summary = summary_from_record(record, id);
  auto document = storage::decode_document_value(std::move(record.document), display_path_ / state_name(id));
  if (!document) return std::unexpected(Cases::Invalid{id, document.error().message()});
  return RecoveredState{std::move(*document), std::move(summary)};
}

base::Result<void, RecoveryError> FileRecoveryStore::discard(const RecoveryId& id) const {
  // Without this test the probe below would fail on the store's own lock and report a live editor,
  // which would be misleading here.
  if (id == session_) return std::unexpected(Cases::Write{"this session's own recovery state is not abandoned"});
  auto lock = probe_session_owner(id);
  if (!lock) return std::unexpected(Cases::Read{id, "this recovery belongs to a live editor"});
  // Unlike in `release`, a missing state is an error here. The owner file is left behind; once no
  // state stands beside it, a later `open_as` on this folder can sweep it away.
  if (::unlinkat(directory_.get(), state_name(id).c_str(), 0) != 0) {
    if (errno == ENOENT) return std::unexpected(Cases::Missing{id});
    return std::unexpected(Cases::Write{IoError::from_errno(errno).message()});
  }
  return {};
}

}  // namespace florn::infrastructure::recovery
