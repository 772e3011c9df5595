/*
 * Reads a zip package and replaces it as a whole. Opening checks the archive and keeps it with a
 * handle to its folder; writes gather in `pending_`, and reads and listings look there as well as
 * in the archive. A commit streams the merged entries through libzip callbacks into a new file in
 * the same folder, syncs it and renames it over the old one. The old archive has to stay open
 * until the new one is closed, because unchanged entries are read from it during that time.
 */
#include "infrastructure/storage/zip_container.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#include "infrastructure/storage/descriptor.hpp"

namespace florn::infrastructure::storage {

// Holds the libzip handle with the mutex that reading and listing take before they use it. It sits
// behind a pointer because a mutex cannot be moved, while the container can. `zip_discard` closes
// the handle without writing anything.
struct ZipContainer::Archive {
  std::mutex lock;
  zip_t* zip = nullptr;
  ~Archive() {
    if (zip != nullptr) zip_discard(zip);
  }
};

namespace {

// Entry names as libzip finds them by name: a name without the UTF-8 mark
// that is no UTF-8 text (or holds a control character) is read as CP437
// and given in UTF-8. Listing, reading and rewriting all use this form, so
// every listed entry can be read and written back.
constexpr zip_flags_t kZipNames = ZIP_FL_ENC_GUESS;

// Keeps the system's error where libzip carries one, so callers can still test for its kind.
// Anything else becomes `InvalidData` with libzip's own text, such as "Zip archive inconsistent".
IoError zip_io_error(zip_error_t* error) {
  const int system = zip_error_code_system(error);
  if (zip_error_system_type(error) == ZIP_ET_SYS && system != 0) return IoError::from_errno(system);
  return IoError{IoError::Kind::InvalidData, zip_error_strerror(error)};
}

IoError zip_archive_error(zip_t* zip) { return zip_io_error(zip_get_error(zip)); }

// The upper 16 bits of the attributes are a Unix mode only when the entry says it was made on
// Unix, so the system is checked first. An entry written by `commit` carries 0100644 there, a
// regular file, and gives false.
bool zip_entry_is_link(zip_t* zip, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return false;
  return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

// The writable source over the pending file of a commit.
struct ZipPendingFile {
  // Borrowed from `commit`, which still needs it for the sync after libzip has finished.
  int fd = -1;
  zip_error_t error{};
};

// Lets libzip write the new archive through a descriptor instead of a path. `state` lives on the
// stack of `commit` and must outlast the zip handle. A failing command records its error in
// `file->error` and returns -1; libzip then fetches the details with `ZIP_SOURCE_ERROR`.
zip_int64_t zip_pending_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* file = static_cast<ZipPendingFile*>(state);
  const auto fail_errno = [file] {
    zip_error_set(&file->error, ZIP_ER_WRITE, errno);
    return zip_int64_t{-1};
  };
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
          ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
          ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
          ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_OPEN:
      return ::lseek(file->fd, 0, SEEK_SET) < 0 ? fail_errno() : 0;
    case ZIP_SOURCE_READ: {
      const ssize_t got = ::read(file->fd, data, length);
      return got < 0 ? fail_errno() : got;
    }
    // Nothing is closed, renamed or undone here: the descriptor belongs to `commit`, which also
    // decides whether the file is renamed into place or removed.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      struct stat status{};
      if (::fstat(file->fd, &status) != 0) return fail_errno();
      stat->size = static_cast<zip_uint64_t>(status.st_size);
      stat->valid = ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&file->error, data, length);
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_SEEK_WRITE: {
      struct stat status{};
      if (::fstat(file->fd, &status) != 0) return fail_errno();
      const off_t current = ::lseek(file->fd, 0, SEEK_CUR);
      // Turns the request into an absolute position and refuses one outside the file. At position
      // 40 of a 100-byte file, a move of 10 from the current position gives 50. On refusal the
      // error is already in `file->error`, so `errno` must not be recorded over it.
      const zip_int64_t offset = zip_source_seek_compute_offset(
          static_cast<zip_uint64_t>(current), static_cast<zip_uint64_t>(status.st_size), data, length, &file->error);
      if (offset < 0) return -1;
      return ::lseek(file->fd, offset, SEEK_SET) < 0 ? fail_errno() : 0;
    }
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_TELL_WRITE: {
      const off_t current = ::lseek(file->fd, 0, SEEK_CUR);
      return current < 0 ? fail_errno() : current;
    }
    // Removing only empties the file and keeps its name, because `commit` still has to fill and
    // rename it when there are no entries.
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_REMOVE:
      if (::ftruncate(file->fd, 0) != 0 || ::lseek(file->fd, 0, SEEK_SET) < 0) return fail_errno();
      return 0;
    case ZIP_SOURCE_WRITE: {
      auto written = write_all(file->fd, std::string_view(static_cast<const char*>(data), length));
      if (!written) {
        zip_error_set(&file->error, ZIP_ER_WRITE, EIO);
        return -1;
      }
      return static_cast<zip_int64_t>(length);
    }
    default:
      zip_error_set(&file->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// One entry of a commit, loaded from the container only while libzip reads it.
struct ZipLazyEntry {
  const ZipContainer* container = nullptr;
  std::string name;
  // Points at a variable in `commit` shared by the entries of one commit, so the first read
  // failure is kept whichever entry meets it.
  std::optional<IoError>* first_failure = nullptr;
  std::string bytes;
  std::size_t offset = 0;
  bool loaded = false;
  zip_error_t error{};
};

// Loads the bytes once for a size request and the open that may follow. libzip's error can hold
// only a code, so the real `IoError` goes to `first_failure`, where a later failure does not
// replace it.
bool zip_lazy_load(ZipLazyEntry* entry) {
  if (entry->loaded) return true;
  auto bytes = entry->container->read(entry->name);
  if (!bytes) {
    if (!*entry->first_failure) *entry->first_failure = bytes.error();
    zip_error_set(&entry->error, ZIP_ER_READ, 0);
    return false;
  }
  entry->bytes = std::move(*bytes);
  entry->loaded = true;
  return true;
}

zip_int64_t zip_lazy_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* entry = static_cast<ZipLazyEntry*>(state);
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    case ZIP_SOURCE_OPEN:
      if (!zip_lazy_load(entry)) return -1;
      entry->offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // Gives at most what is left: with 10 bytes, an offset of 8 and a request for 4, it copies
      // 2, and the next call returns 0, which means the end.
      const std::size_t count = std::min<std::size_t>(length, entry->bytes.size() - entry->offset);
      std::memcpy(data, entry->bytes.data() + entry->offset, count);
      entry->offset += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      // Assigning a new string gives up the memory, which `clear` need not do. With `loaded`
      // reset, a later size request or open reads the entry again.
      entry->bytes = std::string();
      entry->loaded = false;
      return 0;
    case ZIP_SOURCE_STAT: {
      // The size is given so the local header needs no zip64 field.
      if (!zip_lazy_load(entry)) return -1;
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = entry->bytes.size();
      stat->valid = ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&entry->error, data, length);
    case ZIP_SOURCE_FREE:
      // libzip owns the entry once a source has been made from it, and this command is where it
      // ends. Code that frees the source must therefore not delete the entry too.
      delete entry;
      return 0;
    default:
      zip_error_set(&entry->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// The end record of an archive without entries: libzip removes such a file.
constexpr std::string_view kZipEmptyArchive{"PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22};

}  // namespace

ZipContainer::ZipContainer(std::shared_ptr<OwnedFd> parent, std::string name, std::unique_ptr<Archive> archive)
    : parent_(std::move(parent)), name_(std::move(name)), archive_(std::move(archive)) {}
ZipContainer::ZipContainer(ZipContainer&&) noexcept = default;
ZipContainer& ZipContainer::operator=(ZipContainer&&) noexcept = default;
ZipContainer::~ZipContainer() = default;

// Opens `name` inside `folder`, whose descriptor is duplicated so the caller may close its own.
// With `missing_is_empty`, an absent file gives a container without an archive, ready to be
// written and committed; other errors are still returned.
base::Result<ZipContainer, IoError> ZipContainer::open(int folder, std::string name, bool missing_is_empty) {
  FLORN_TRY(auto parent, duplicate_handle(folder));
  auto shared = std::make_shared<OwnedFd>(std::move(parent));
  if (!is_one_normal_component(name)) {
    return std::unexpected(IoError{IoError::Kind::InvalidInput, "package file name must be one normal relative component"});
  }
  // Without `O_NONBLOCK`, opening a named pipe would wait for a writer before the regular-file
  // check below could refuse it.
  auto file = open_beneath(folder, name, O_RDONLY | O_NONBLOCK);
  if (!file) {
    if (missing_is_empty && file.error().kind == IoError::Kind::NotFound) {
      return ZipContainer(std::move(shared), std::move(name), nullptr);
    }
    return std::unexpected(file.error());
  }
  struct stat status{};
  if (::fstat(file->get(), &status) != 0) return std::unexpected(IoError::from_errno(errno));
  if (!S_ISREG(status.st_mode)) return std::unexpected(IoError{IoError::Kind::InvalidData, "not a regular file"});
  int error_code = 0;
  zip_t* zip = zip_fdopen(file->get(), ZIP_RDONLY, &error_code);
  if (zip == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, error_code);
    // The text belongs to `error`, so the failure is built before `zip_error_fini` releases it.
    IoError failure = zip_io_error(&error);
    zip_error_fini(&error);
    return std::unexpected(failure);
  }
  file->release();  // the archive owns the descriptor now
  auto archive = std::make_unique<Archive>();
  archive->zip = zip;
  // Entries are found by name later, so two with one name would leave one of them out of reach.
  // Names are compared in the `kZipNames` form, the same one used for lookup, so spellings that
  // become equal there are refused as well.
  std::set<std::string, std::less<>> seen;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* entry = zip_get_name(zip, static_cast<zip_uint64_t>(i), kZipNames);
    if (entry == nullptr) return std::unexpected(zip_archive_error(zip));
    if (!seen.emplace(entry).second) return std::unexpected(IoError{IoError::Kind::InvalidData, "duplicate zip entry"});
  }
  return ZipContainer(std::move(shared), std::move(name), std::move(archive));
}

std::string ZipContainer::debug() const {
  return "ZipContainer { parent: " + std::to_string(parent_->get()) + ", name: " + name_ +
         ", archive: " + (archive_ ? "open" : "none") + ", pending: " + std::to_string(pending_.entries().size()) + " }";
}

// A pending write hides the archive's entry of the same name. The limit is applied twice, first to
// the declared size, before anything is unpacked, and then to the bytes that really arrive,
// because the declared size may be false.
base::Result<std::string, IoError> ZipContainer::read_bounded(std::string_view name, std::uint64_t limit) const {
  FLORN_TRY_VOID(validate_entry_name(name));
  if (const std::string* pending = pending_.find(name)) return copy_within_limit(*pending, limit);
  if (!archive_) return std::unexpected(IoError::from_errno(ENOENT));
  std::lock_guard guard(archive_->lock);
  zip_t* zip = archive_->zip;
  const std::string text(name);
  const zip_int64_t index = zip_name_locate(zip, text.c_str(), kZipNames);
  if (index < 0) return std::unexpected(IoError::from_errno(ENOENT));
  const auto at = static_cast<zip_uint64_t>(index);
  if (text.ends_with('/') || zip_entry_is_link(zip, at)) {
    return std::unexpected(IoError{IoError::Kind::InvalidData, "zip entry is not a regular file"});
  }
  zip_stat_t stat;
  if (zip_stat_index(zip, at, 0, &stat) != 0) return std::unexpected(zip_archive_error(zip));
  if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > limit) {
    return std::unexpected(IoError{IoError::Kind::FileTooLarge, "zip entry exceeds read limit"});
  }
  zip_file_t* file = zip_fopen_index(zip, at, 0);
  if (file == nullptr) return std::unexpected(zip_archive_error(zip));
  // libzip passes data longer than declared through; the cap bounds it.
  const std::uint64_t cap = limit == UINT64_MAX ? limit : limit + 1;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(cap, (stat.valid & ZIP_STAT_SIZE) ? stat.size + 1 : 65536)));
  char buffer[65536];
  // Goes on until libzip reports the end and does not stop at the declared size, since the
  // mismatch of size or CRC is reported only there. An entry of exactly `limit` bytes still gets
  // that last read, because `cap` leaves room for one more.
  while (bytes.size() < cap) {
    const auto want = static_cast<zip_uint64_t>(std::min<std::uint64_t>(sizeof buffer, cap - bytes.size()));
    const zip_int64_t got = zip_fread(file, buffer, want);
    if (got < 0) {
      // The error belongs to `file`, so it is taken before the close.
      IoError failure = zip_io_error(zip_file_get_error(file));
      zip_fclose(file);
      return std::unexpected(failure);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  zip_fclose(file);
  if (bytes.size() > limit) return std::unexpected(IoError{IoError::Kind::FileTooLarge, "package entry exceeds read limit"});
  return bytes;
}

// Changes memory only; the file on disk stays as it is until `commit`.
base::Result<void, IoError> ZipContainer::write(std::string_view name, std::string_view bytes) {
  return pending_.put(name, bytes);
}

std::vector<std::string> ZipContainer::list(std::string_view prefix) const {
  std::vector<std::string> names;
  if (archive_) {
    std::lock_guard guard(archive_->lock);
    const zip_int64_t count = zip_get_num_entries(archive_->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* entry = zip_get_name(archive_->zip, static_cast<zip_uint64_t>(i), kZipNames);
      // Folder entries end in a slash and hold no bytes, so they are left out here and thus also
      // dropped from a rewritten archive.
      if (entry != nullptr && !std::string_view(entry).ends_with('/')) names.emplace_back(entry);
    }
  }
  return pending_.listing(std::move(names), prefix);
}

bool ZipContainer::exists(std::string_view name) const {
  // The name serves as a prefix here, so the listing can also hold longer names; only an exact
  // match counts.
  const auto names = list(name);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Uses up the container: whatever the outcome, the archive is closed and the pending writes are
// dropped, so another attempt needs a newly opened container. Until the rename, the file at
// `name_` is not touched.
base::Result<void, IoError> ZipContainer::commit() && {
  const int folder = parent_->get();
  std::string pending_name;
  OwnedFd pending_file;
  // Only a name that is already taken leads to another try, 16 in all (0 to 15). `O_EXCL` ensures
  // that an existing file is never opened in its place.
  for (int attempt = 0;; ++attempt) {
    auto hex = random_hex(16);
    if (!hex) return std::unexpected(IoError{IoError::Kind::Other, "could not mint pending name: " + hex.error()});
    pending_name = std::string(kZipPendingPrefix) + *hex + std::string(kZipPendingSuffix);
    auto created = open_beneath(folder, pending_name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (created) {
      pending_file = std::move(*created);
      break;
    }
    if (created.error().kind != IoError::Kind::AlreadyExists || attempt == 15) return std::unexpected(created.error());
  }
  // Locked until the pending file is renamed or removed: the descriptor
  // written through is closed before the rename, this copy after it.
  auto held = [&]() -> base::Result<OwnedFd, IoError> {
    FLORN_TRY(auto copy, duplicate_handle(pending_file.get()));
    while (::flock(copy.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) return std::unexpected(IoError::from_errno(errno));
    }
    return copy;
  }();
  if (!held) {
    ::unlinkat(folder, pending_name.c_str(), 0);
    return std::unexpected(held.error());
  }
  const auto written = [&]() -> base::Result<void, IoError> {
    // This and `target` are declared ahead of the zip handle because the callbacks use them until
    // it is closed or discarded.
    std::optional<IoError> first_failure;
    ZipPendingFile target{pending_file.get(), {}};
    zip_error_init(&target.error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(zip_pending_callback, &target, &error);
    if (source == nullptr) return std::unexpected(zip_io_error(&error));
    zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
      zip_source_free(source);
      return std::unexpected(zip_io_error(&error));
    }
    // Merges the archive's entries with the pending ones, so unchanged entries are carried over
    // into the new file.
    const auto names = list("");
    for (const auto& name : names) {
      auto* entry = new ZipLazyEntry{this, name, &first_failure, {}, 0, false, {}};
      zip_error_init(&entry->error);
      zip_source_t* entry_source = zip_source_function(zip, zip_lazy_callback, entry);
      if (entry_source == nullptr) {
        // No source exists yet to free the entry, so it is deleted by hand. After a failed
        // `zip_file_add` below, freeing the source does it through the callback.
        delete entry;
        IoError failure = zip_archive_error(zip);
        zip_discard(zip);
        return std::unexpected(failure);
      }
      const zip_int64_t index = zip_file_add(zip, name.c_str(), entry_source, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        zip_source_free(entry_source);
        IoError failure = zip_archive_error(zip);
        zip_discard(zip);
        return std::unexpected(failure);
      }
      const auto at = static_cast<zip_uint64_t>(index);
      // Time, mode and compression level are fixed, so they depend neither on the clock nor on
      // what the old archive stated.
      if (zip_set_file_compression(zip, at, ZIP_CM_DEFLATE, 6) != 0 || zip_file_set_dostime(zip, at, 0, 0x21, 0) != 0 ||
          zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0) {
        IoError failure = zip_archive_error(zip);
        zip_discard(zip);
        return std::unexpected(failure);
      }
    }
    // This is where the entries are really read and written. When reading one fails, libzip knows
    // only a general read error, so `first_failure` is preferred. A failed close leaves the handle
    // open, hence the discard.
    if (zip_close(zip) != 0) {
      IoError failure = first_failure ? *first_failure : zip_archive_error(zip);
      zip_discard(zip);
      return std::unexpected(failure);
    }
    // Without entries libzip leaves no archive behind, so the 22-byte end record is written
    // directly and the file can be opened again as an empty zip.
    if (names.empty()) {
      if (::ftruncate(pending_file.get(), 0) != 0 || ::lseek(pending_file.get(), 0, SEEK_SET) < 0) {
        return std::unexpected(IoError::from_errno(errno));
      }
      FLORN_TRY_VOID(write_all(pending_file.get(), kZipEmptyArchive));
    }
    // The contents must reach the disk before the rename; otherwise a crash could leave `name_`
    // pointing at an incomplete file. The folder is synced last, so that the rename itself lasts.
    FLORN_TRY_VOID(full_sync(pending_file.get()));
    // Released first so that a failing `close` can be reported and the destructor does not close
    // the descriptor again.
    if (::close(pending_file.release()) != 0) return std::unexpected(IoError::from_errno(errno));
    if (::renameat(folder, pending_name.c_str(), folder, name_.c_str()) != 0) {
      return std::unexpected(IoError::from_errno(errno));
    }
    return full_sync(folder);
  }();
  // If only the folder sync failed, the pending name is already gone and this finds nothing to
  // remove; the new archive stays in place although an error is returned.
  if (!written) ::unlinkat(folder, pending_name.c_str(), 0);
  archive_.reset();
  pending_.entries().clear();
  return written;
}

}  // namespace florn::infrastructure::storage
