#pragma once
// The driver's pipeline cache kept on disk between runs: where it lives,
// whether a file read back may be handed to this device (the driver's own
// header names the device it was made on), and the atomic write-back.
// Start at `read_pipeline_cache`.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace florn::gpu {

// What a cache file has to match: the physical device's identity.
struct PipelineCacheIdentity {
  std::uint32_t vendor_id = 0;
  std::uint32_t device_id = 0;
  std::uint8_t uuid[16] = {};
};

// Why a cache file was not handed to the driver.
enum class PipelineCacheDiscard : std::uint8_t {
  absent,
  unreadable,
  not_a_file,
  too_large,
  truncated,
  wrong_header,
  foreign_vendor,
  foreign_device,
  foreign_uuid,
};
std::string_view discard_reason(PipelineCacheDiscard reason);

// `$XDG_CACHE_HOME/florn/pipeline-cache.bin`, with `~/.cache` when the
// variable is unset or not absolute; empty when no home folder is known.
std::filesystem::path user_pipeline_cache_path();

// Checks the driver's version-one header at the start of `bytes` against
// `identity`.
std::expected<void, PipelineCacheDiscard> check_pipeline_cache(std::span<const std::byte> bytes,
                                                               const PipelineCacheIdentity& identity);

// The file's bytes when they were made for `identity`; never throws, and
// any fault of the file (missing, a folder, cut short, foreign) is a discard.
std::expected<std::vector<std::byte>, PipelineCacheDiscard> read_pipeline_cache(
    const std::filesystem::path& path, const PipelineCacheIdentity& identity);

// Writes `bytes` to `path` by a staged file (0600, synced) renamed over it,
// the folder synced after; missing folders are made 0700. On failure no
// staged file is left behind and the text says what failed.
std::expected<void, std::string> write_pipeline_cache(const std::filesystem::path& path,
                                                      std::span<const std::byte> bytes);

}  // namespace florn::gpu
