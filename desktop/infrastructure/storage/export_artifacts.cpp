/*
 * Publishes exports inside an approved root in two steps. The prepare methods check the request,
 * make the folders the destination lacks, and write and flush the bytes under a temporary name
 * beside the destination. The object they return owns that staging until commit() or abort(), and
 * dropping it counts as an abort. Single-file formats meet in prepare_file_export, while
 * prepare_html builds a whole folder and hands it to PreparedHtml. Both work from an open handle
 * of the parent folder plus a bare name, so a file's commit does not walk the path again.
 */
#include "infrastructure/storage/export_artifacts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "application/html/html_export.hpp"
#include "application/raster/encode.hpp"
#include "base/text/quoted.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/destination.hpp"
#include "infrastructure/storage/export_png.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"

namespace florn::infrastructure::storage {
namespace {

using application::exports::ExportArtifact;
using application::exports::ExportError;
using application::exports::ExportLocator;
using application::exports::PreparedPngExport;
using ExportCases = application::exports::ExportErrorCases;

constexpr std::string_view kRegularFileText = "destination must be a regular file and not a link or directory";

// Rounds a page edge up to whole units, so 100.2 becomes 101 and 200.0 stays 200. The negated
// comparison also sends NaN to 0, along with zero and negative values. The upper test comes before
// the cast because converting a double beyond the range of uint32 is undefined; infinity ends up
// at the maximum too.
std::uint32_t export_edge(float value) {
  if (!(value > 0.0F)) return 0;
  const double up = std::ceil(static_cast<double>(value));
  if (up >= double(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(up);
}

// Splits at each '/' and keeps empty parts: "site/page" gives "site" and "page", "a//b" gives "a",
// "" and "b", and an empty path gives one empty part. Nothing is rejected here, so the callee has
// to deal with empty or special names.
std::vector<std::string> export_components(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('/', start);
    parts.emplace_back(path.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// What is at `name` in `folder`, for a file export: nothing or a file that
// may be replaced is fine.
base::Result<void, ExportError> export_check_target(int folder, const std::string& name, bool overwrite,
                                                    const std::string& shown) {
  struct stat status{};
  // Without following links, a symlink is seen as itself and fails the regular-file test below,
  // even when it points to a regular file.
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return std::unexpected(ExportCases::Unusable{shown, std::string(kUnavailablePathText)});
  }
  // The type is tested before `overwrite`, so a folder or link is reported as unusable whatever
  // the flag says, and Exists is kept for regular files.
  if (!S_ISREG(status.st_mode)) return std::unexpected(ExportCases::Unusable{shown, std::string(kRegularFileText)});
  if (!overwrite) return std::unexpected(ExportCases::Exists{shown});
  return {};
}

// Writes and flushes a staged file's bytes. A failure here is the
// storage's own (a full disk, a failing device), not the path's, so its
// text is the reason shown.
base::Result<void, ExportError> export_write_synced(int fd, std::span<const std::uint8_t> bytes,
                                                    const std::string& shown) {
  auto written = write_all(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The flush runs only after a complete write, so `written` holds the first failure and its
  // message is the one reported.
  if (written) written = full_sync(fd);
  if (!written) return std::unexpected(ExportCases::Write{shown, written.error().message()});
  return {};
}

// The staged file of `bytes` beside the destination: its name.
base::Result<std::string, ExportError> export_stage_file(int folder, std::span<const std::uint8_t> bytes,
                                                         const std::string& shown) {
  const auto unavailable = [&shown] { return std::unexpected(ExportCases::Write{shown, std::string(kUnavailablePathText)}); };
  // O_EXCL makes the open fail when the name is taken, and only that failure is retried with a
  // fresh random suffix. Other errors end the loop at once, since another name would not cure
  // them.
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto hex = random_hex(16);
    if (!hex) return unavailable();
    std::string name = ".florn-export-stage-" + std::to_string(::getpid()) + "-" + *hex;
    // The mode set here is also the mode of the published file, because commit links or renames
    // this same inode.
    auto file = open_beneath(folder, name, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!file) {
      if (file.error().kind == IoError::Kind::AlreadyExists) continue;
      return unavailable();
    }
    auto written = export_write_synced(file->get(), bytes, shown);
    // No PreparedScopedPng exists yet to clean up, so the partly written file has to be removed
    // here.
    if (!written) {
      ::unlinkat(folder, name.c_str(), 0);
      return std::unexpected(written.error());
    }
    return name;
  }
  return unavailable();
}

}  // namespace

// ------------------------------------------------------------ one file

PreparedScopedPng::~PreparedScopedPng() { finish(false); }

// Ends the staging, whichever way it went. It can run twice, because the destructor calls
// finish(false) even after a commit or abort: `staging_live_` stops a second unlink, and the code
// relies on keep() leaving a later remove() nothing to take away.
void PreparedScopedPng::finish(bool committed) {
  // After linkat the staged file has two names and this drops the temporary one. After renameat
  // that name is already gone, so the unlink fails harmlessly and its result is ignored.
  if (staging_live_) ::unlinkat(folder_->get(), staging_.c_str(), 0);
  staging_live_ = false;
  if (committed) {
    parents_.keep();
  } else {
    parents_.remove();
  }
}

std::string PreparedScopedPng::debug_description() const {
  return "PreparedScopedPng { destination: " + base::quoted_path(artifact_.locator.path) +
         ", overwrite: " + (overwrite_ ? "true" : "false") + ", staging_live: " + (staging_live_ ? "true" : "false") +
         " }";
}

base::Result<ExportArtifact, ExportError> PreparedScopedPng::commit() && {
  const std::string& shown = artifact_.locator.path;
  // The destination is checked again because it may have changed since prepare; a folder or link
  // put there meanwhile is refused with its own message.
  auto checked = export_check_target(folder_->get(), name_, overwrite_, shown);
  if (!checked) {
    finish(false);
    return std::unexpected(checked.error());
  }
  const int folder = folder_->get();
  // Both calls publish a finished file in one step, so a reader does not see half of it. renameat
  // replaces an existing file, whereas linkat fails with EEXIST, which keeps the no-overwrite
  // promise even if a file appears after the check above.
  const bool published = overwrite_ ? ::renameat(folder, staging_.c_str(), folder, name_.c_str()) == 0
                                    : ::linkat(folder, staging_.c_str(), folder, name_.c_str(), 0) == 0;
  if (!published) {
    // errno is saved first because finish() makes system calls that may change it.
    const int error = errno;
    finish(false);
    if (error == EEXIST) return std::unexpected(ExportCases::Exists{shown});
    return std::unexpected(ExportCases::Write{shown, std::string(kUnavailablePathText)});
  }
  (void)full_sync(folder);
  finish(true);
  return artifact_;
}

void PreparedScopedPng::abort() && { finish(false); }

// ------------------------------------------------------------ HTML folder

std::string PreparedHtmlExport::debug_description() const {
  return "PreparedHtml { destination: " + base::quoted_path(artifact_.locator.path) + " }";
}

base::Result<ExportArtifact, ExportError> PreparedHtmlExport::commit() && {
  // `staged_` is emptied by commit and by abort, so a later commit on the same object ends here
  // with a write error.
  if (!staged_) return std::unexpected(ExportCases::Write{artifact_.locator.path, std::string(kUnavailablePathText)});
  auto committed = PreparedHtml::commit(std::move(*staged_));
  staged_.reset();
  if (!committed) {
    if (committed.error().kind == IoError::Kind::AlreadyExists) {
      return std::unexpected(ExportCases::Exists{artifact_.locator.path});
    }
    return std::unexpected(ExportCases::Write{artifact_.locator.path, std::string(kUnavailablePathText)});
  }
  return artifact_;
}

void PreparedHtmlExport::abort() && { staged_.reset(); }

// ------------------------------------------------------------ the store

base::Result<std::unique_ptr<PreparedPngExport>, ExportError> ScopedPackageStore::prepare_file_export(
    const ExportLocator& locator, std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
    bool overwrite) const {
  const auto handle = root_handle(locator.root);
  if (!handle) return std::unexpected(ExportCases::UnapprovedRoot{locator.root});
  const std::string& shown = locator.path;
  // Missing parent folders are created here and recorded in `created`. The record travels into the
  // prepared object; on an early return it is dropped with `destination`, which takes the new
  // folders away again.
  auto destination = prepare_destination_parent(handle->first->get(), export_components(locator.path));
  if (!destination) return std::unexpected(ExportCases::Unusable{shown, std::string(kUnavailablePathText)});
  FLORN_TRY_VOID(export_check_target(destination->folder.get(), destination->name, overwrite, shown));
  FLORN_TRY(auto staging, export_stage_file(destination->folder.get(), bytes, shown));
  // For a single file, the size and the content id both describe exactly the bytes that were
  // staged.
  ExportArtifact artifact{locator, width, height, bytes.size(), domain::AssetId::from_content(bytes)};
  return std::make_unique<PreparedScopedPng>(std::move(artifact), overwrite,
                                             std::make_shared<OwnedFd>(std::move(destination->folder)),
                                             std::move(destination->name), std::move(staging),
                                             std::move(destination->created));
}

base::Result<std::unique_ptr<PreparedPngExport>, ExportError> ScopedPackageStore::prepare_raster(
    const ExportLocator& locator, const application::images::DecodedImage& image, bool overwrite) const {
  std::vector<std::uint8_t> encoded;
  // PNG has its own encoder, whose error is plain text and is wrapped as Encode here; errors from
  // the general encoder are passed on as they are.
  if (locator.format() == domain::ExportFormat::Png) {
    auto png = encode_export_png(image.width(), image.height(), image.rgba());
    if (!png) return std::unexpected(ExportCases::Encode{png.error()});
    encoded = std::move(*png);
  } else {
    FLORN_TRY(auto other, application::raster::encode(image, locator.format()));
    encoded = std::move(other);
  }
  return prepare_file_export(locator, encoded, image.width(), image.height(), overwrite);
}

base::Result<std::unique_ptr<PreparedPngExport>, ExportError> ScopedPackageStore::prepare_png(
    const ExportLocator& locator, const application::images::DecodedImage& image, bool overwrite) const {
  if (locator.format() != domain::ExportFormat::Png) {
    return std::unexpected(ExportCases::Encode{"PNG export requires a .png destination"});
  }
  return prepare_raster(locator, image, overwrite);
}

base::Result<ExportArtifact, ExportError> ScopedPackageStore::export_png(
    const ExportLocator& locator, const application::images::DecodedImage& image, bool overwrite) const {
  FLORN_TRY(auto prepared, prepare_png(locator, image, overwrite));
  return std::move(*prepared).commit();
}

base::Result<std::unique_ptr<PreparedPngExport>, ExportError> ScopedPackageStore::prepare_pdf(
    const ExportLocator& locator, const application::exports::PdfFile& pdf, bool overwrite) const {
  const auto& bytes = pdf.bytes;
  // The size test must come first, as the view reads five bytes. Only this signature is checked,
  // not the rest of the PDF.
  const bool is_pdf = bytes.size() >= 5 && std::string_view(reinterpret_cast<const char*>(bytes.data()), 5) == "%PDF-";
  // Requiring exactly one page is also what makes reading pages[0] below valid.
  if (locator.format() != domain::ExportFormat::Pdf || !is_pdf || pdf.pages.size() != 1) {
    return std::unexpected(ExportCases::Encode{"PDF publication requires one PDF page and a .pdf destination"});
  }
  return prepare_file_export(locator, bytes, export_edge(pdf.pages[0].width), export_edge(pdf.pages[0].height),
                             overwrite);
}

// Stages a folder export. There is no overwrite option: anything already at the destination is
// refused. The path and file names are checked before the disk is touched, so a request refused
// for those reasons creates no folders.
base::Result<std::unique_ptr<PreparedPngExport>, ExportError> ScopedPackageStore::prepare_html(
    const ExportLocator& locator, const application::exports::HtmlFiles& html) const {
  const std::string& shown = locator.path;
  if (auto valid = application::html::validate_folder_path(locator.path); !valid) {
    return std::unexpected(ExportCases::InvalidPath{shown, valid.error().message()});
  }
  if (!html.files.contains("index.html") || !html.files.contains("styles.css")) {
    return std::unexpected(ExportCases::Encode{"HTML export must contain index.html and styles.css"});
  }
  for (const auto& [name, bytes] : html.files) {
    if (auto valid = application::html::validate_folder_path(name); !valid) {
      return std::unexpected(ExportCases::InvalidPath{shown, valid.error().message()});
    }
    if (name != "index.html" && name != "styles.css" && !name.starts_with("assets/")) {
      return std::unexpected(ExportCases::InvalidPath{shown, "HTML export files must be index.html, styles.css or assets/*"});
    }
  }
  const auto handle = root_handle(locator.root);
  if (!handle) return std::unexpected(ExportCases::UnapprovedRoot{locator.root});
  // Returning std::unexpected rather than a Result lets the same lambda serve this method and the
  // inner one below, whose value types differ.
  const auto unusable = [&] { return std::unexpected(ExportError(ExportCases::Unusable{shown, std::string(kUnavailablePathText)})); };
  auto destination = prepare_destination_parent(handle->first->get(), export_components(locator.path));
  if (!destination) return unusable();
  struct stat status{};
  // Success means that something has the name, be it a file, a folder or a dangling link. Only
  // ENOENT counts as free.
  if (::fstatat(destination->folder.get(), destination->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return std::unexpected(ExportCases::Exists{shown});
  }
  if (errno != ENOENT) return unusable();

  const std::string staging = ".florn-html-" + base::new_v7().to_string();
  if (::mkdirat(destination->folder.get(), staging.c_str(), 0700) != 0) return unusable();
  // PreparedHtml takes ownership of a handle, while `destination->folder` is still needed to fill
  // the staging folder, hence the duplicate.
  auto parent = duplicate_handle(destination->folder.get());
  if (!parent) {
    // Nothing owns the staging folder until `staged` is built, so this path removes it by hand.
    remove_tree_at(destination->folder.get(), staging);
    return unusable();
  }
  PreparedHtml staged(std::move(*parent), staging, destination->name, std::move(destination->created));
  std::string hashed;
  std::uint64_t total = 0;
  // Appends a length as eight bytes, lowest first: 10, the length of "index.html", becomes 0A and
  // seven zero bytes. Putting lengths before names and contents keeps the boundaries in the hash,
  // so name "ab" with content "c" differs from name "a" with content "bc".
  const auto put64 = [&hashed](std::uint64_t value) {
    for (int i = 0; i < 8; ++i) hashed += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const auto written = [&]() -> base::Result<void, ExportError> {
    auto folder = open_folder_beneath(destination->folder.get(), staging);
    // "assets" is made up front, so the published folder has one even when the export holds no
    // assets.
    if (!folder || ::mkdirat(folder->get(), "assets", 0700) != 0) return unusable();
    for (const auto& [name, bytes] : html.files) {
      // Names may be nested, such as "assets/x.png", so the parent is resolved inside the staging
      // folder in the same way as a destination.
      auto inside = prepare_destination_parent(folder->get(), export_components(name));
      if (!inside) return unusable();
      inside->created.keep();  // the whole staging folder goes on failure
      auto file = open_beneath(inside->folder.get(), inside->name, O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (!file) return unusable();
      FLORN_TRY_VOID(export_write_synced(file->get(), bytes, shown));
      total += bytes.size();
      put64(name.size());
      hashed += name;
      put64(bytes.size());
      hashed.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return {};
  }();
  if (!written) return std::unexpected(written.error());  // `staged` removes the staging folder and the created parents
  const auto* data = reinterpret_cast<const std::uint8_t*>(hashed.data());
  // `total` counts file contents only, while the id covers names and lengths as well, so renaming
  // an asset changes the id but not the size.
  ExportArtifact artifact{locator, export_edge(html.page.width), export_edge(html.page.height), total,
                          domain::AssetId::from_content(std::span(data, hashed.size()))};
  return std::make_unique<PreparedHtmlExport>(std::move(artifact), std::move(staged));
}

}  // namespace florn::infrastructure::storage
