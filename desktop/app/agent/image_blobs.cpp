/*
 * Turns PNG bytes into files named by their own hash and reads them back as base64. A store picks
 * the target size from the header, decodes, re-encodes only when the size changes, then hashes the
 * final bytes and publishes them. A resolve goes the other way: it checks the name, reads the file
 * and hashes it again before it trusts the dimensions. The coroutines at the end hand these two
 * static functions to the blocking pool. Stores in one process share a single counter, which keeps
 * their temporary names apart.
 */
#include "app/agent/image_blobs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <functional>

#include <openssl/evp.h>

#include "app/agent/internal/lanczos.hpp"
#include "app/agent/internal/png_codec.hpp"
#include "application/raster/png_encode.hpp"
#include "application/agent/ports/run_blocking.hpp"
#include "base/text/base64.hpp"
#include "base/text/format.hpp"

namespace florn::app::agent {

namespace {

using application::agent::ToolPart;
namespace fs = std::filesystem;

// Reading allows more than storing produces (1920 a side, 2073600 pixels), so with a large enough
// allowance a file written by `store_now` passes both limits.
constexpr std::uint64_t kResolveSideLimit = 2576;
constexpr std::uint64_t kResolvePixelLimit = 3750000;

// Part of the temporary name: the process id separates processes, this number separates stores
// within one process, even of the same image at the same time.
std::atomic<std::uint64_t> store_counter{0};

std::optional<std::string> sha256_hex(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32) {
    return std::nullopt;
  }
  // Lower case is required here, because `is_digest` rejects A to F and a stored name must resolve
  // again.
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned int i = 0; i < length; ++i) {
    out += kDigits[digest[i] >> 4];
    out += kDigits[digest[i] & 15];
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> read_whole(const fs::path& path) {
  // O_NOFOLLOW makes the open fail when the final name is a symbolic link, so a link is never read
  // as an image.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    out.insert(out.end(), chunk, chunk + got);
  }
  ::close(fd);
  return out;
}

// Every missing folder down to `dir`, private to this user.
bool make_folders(const fs::path& dir) {
  std::error_code error;
  if (fs::is_directory(dir, error)) return true;
  if (dir.has_parent_path() && dir.parent_path() != dir && !make_folders(dir.parent_path())) return false;
  // Another store may create the folder after the check above, so EEXIST counts as success; the
  // second look still rejects a plain file of that name.
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return fs::is_directory(dir, error);
  return false;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, otherwise the loop could spin without progress.
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Syncing a file does not by itself make its directory entry durable; the folder needs its own
// fsync.
bool sync_folder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

std::unexpected<std::string> failed() { return std::unexpected(std::string(kImageNotSaved)); }

// Writes `bytes` under "{digest}.png" through a temporary file and a hard
// link; an existing file must hold the same bytes.
bool publish(const fs::path& dir, const std::string& digest, std::span<const std::uint8_t> bytes) {
  const fs::path final_path = dir / (digest + ".png");
  const fs::path temporary = dir / fmt::format(".{}-{}-{}.tmp", digest, ::getpid(), store_counter.fetch_add(1));
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const auto abandon = [&] {
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  };
  // Contents are synced before the link is made, so the final name never stands for bytes that are
  // still unwritten.
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) return abandon();
  // Unlike a rename, a hard link never replaces an existing file; a taken name is reported as
  // EEXIST and compared below.
  if (::linkat(AT_FDCWD, temporary.c_str(), AT_FDCWD, final_path.c_str(), 0) != 0) {
    if (errno != EEXIST) return abandon();
    const auto existing = read_whole(final_path);
    if (!existing || !std::equal(existing->begin(), existing->end(), bytes.begin(), bytes.end())) return abandon();
  }
  ::unlink(temporary.c_str());
  // The parent is synced too, since `make_folders` may just have created `dir` in it. A failure
  // here returns false with the final file already in place; storing the same image again takes
  // the EEXIST path and repeats the syncs.
  bool synced = sync_folder(dir);
  if (synced && dir.has_parent_path()) synced = sync_folder(dir.parent_path());
  ::close(fd);
  return synced;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> ImageBlobs::target_size(std::uint32_t width, std::uint32_t height,
                                                                std::uint64_t budget) {
  const std::uint64_t limit = std::min(budget, kImagePixelLimit);
  const std::uint64_t area = std::uint64_t{width} * height;
  const double a = static_cast<double>(kImageSideLimit) / static_cast<double>(std::max(width, height));
  const double b = std::sqrt(static_cast<double>(limit) / static_cast<double>(area));
  // The tighter of the two limits wins, and 1.0 prevents enlarging. For 4000 × 100 at full budget,
  // a is 0.48 and b about 2.28, which gives 1920 × 48.
  const double s = std::min({a, b, 1.0});
  auto w = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor(s * width)));
  auto h = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor(s * height)));
  // Raising a side from 0 to 1 can break the budget, so both sides are capped again. For 1000 × 1
  // at budget 100, s is about 0.316, giving 316 × 1, and 100 / 1 cuts the width to 100.
  const auto p = static_cast<std::uint32_t>(limit);
  w = std::max<std::uint32_t>(1, std::min(w, p / h));
  h = std::max<std::uint32_t>(1, std::min(h, p / w));
  return {w, h};
}

StoredImage ImageBlobs::store_now(const fs::path& dir, std::span<const std::uint8_t> png, std::uint64_t budget) {
  if (budget == 0) return failed();
  const std::uint64_t limit = std::min(budget, kImagePixelLimit);
  const auto header = internal::read_png_header(png);
  if (!header) return failed();
  const auto [width, height] = target_size(header->width, header->height, limit);
  const auto image = internal::decode_png(png);
  if (!image) return failed();
  std::vector<std::uint8_t> resized;
  // `bytes` views the caller's PNG unless a resize happens; then it views `resized`, which must
  // live until `publish` returns. An image that fits is stored unchanged.
  std::span<const std::uint8_t> bytes = png;
  if (width != image->width || height != image->height) {
    const auto rgba = internal::to_rgba(*image);
    if (!rgba) return failed();
    const auto pixels = internal::resize_lanczos3(*rgba, image->width, image->height, width, height);
    auto encoded = application::raster::encode_rgba_png(pixels, width, height);
    if (!encoded) return failed();
    resized = std::move(*encoded);
    bytes = resized;
  }
  const auto digest = sha256_hex(bytes);
  // Folders are made only after decoding and encoding succeeded, so a bad image leaves nothing on
  // disk.
  if (!digest || !make_folders(dir) || !publish(dir, *digest, bytes)) return failed();
  return ToolPart::Image{*digest, width, height, std::nullopt};
}

bool ImageBlobs::is_digest(std::string_view source) {
  return source.size() == 64 &&
         std::all_of(source.begin(), source.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::string> ImageBlobs::resolve_now(const fs::path& dir, std::string_view source,
                                                   std::uint64_t allowance_pixels) {
  // Must come before the path is built: 64 hexadecimal digits can hold neither a slash nor a dot,
  // so the name cannot leave `dir`.
  if (!is_digest(source)) return std::nullopt;
  const auto bytes = read_whole(dir / (std::string(source) + ".png"));
  if (!bytes) return std::nullopt;
  const auto digest = sha256_hex(*bytes);
  if (!digest || *digest != source) return std::nullopt;
  const auto header = internal::read_png_header(*bytes);
  if (!header) return std::nullopt;
  if (std::max(header->width, header->height) > kResolveSideLimit) return std::nullopt;
  if (std::uint64_t{header->width} * header->height > std::min(allowance_pixels, kResolvePixelLimit)) {
    return std::nullopt;
  }
  return base::base64_encode(*bytes);
}

std::string ImageBlobs::debug_description() const { return fmt::format("ImageBlobs {{ dir: \"{}\" }}", dir_.string()); }

asio::awaitable<StoredImage> ImageBlobs::store(std::vector<std::uint8_t> png, std::uint64_t budget) const {
  if (budget == 0) co_return failed();
  // Named before they are awaited: GCC 12 mishandles temporaries inside a
  // co_await expression.
  std::function<StoredImage()> work = [dir = dir_, png = std::move(png), budget] {
    return store_now(dir, png, budget);
  };
  auto storing = application::agent::ports::run_blocking<StoredImage>(*pool_, std::move(work), failed());
  co_return co_await std::move(storing);
}

asio::awaitable<std::optional<std::string>> ImageBlobs::resolve(std::string source,
                                                                std::uint64_t allowance_pixels) const {
  if (!is_digest(source)) co_return std::nullopt;
  std::function<std::optional<std::string>()> work = [dir = dir_, source = std::move(source), allowance_pixels] {
    return resolve_now(dir, source, allowance_pixels);
  };
  auto reading = application::agent::ports::run_blocking<std::optional<std::string>>(*pool_, std::move(work),
                                                                                    std::nullopt);
  co_return co_await std::move(reading);
}

}  // namespace florn::app::agent
