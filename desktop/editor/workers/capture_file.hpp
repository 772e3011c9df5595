#pragma once
// Screenshot files: `write_capture_file` puts the encoded bytes of one
// capture under "florn-<pid>-<n>.bmp" in a folder, trying up to 16 numbers,
// so that readers of the final name never see a partial file. Used by the
// capture worker; start with `write_capture_file`.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace florn::renderer::window {

// How many numbers one capture tries before giving up.
inline constexpr std::uint64_t capture_file_attempts = 16;

struct CaptureFile {
  std::filesystem::path path;
  std::uint64_t number = 0;  // the number in the file's name
};

// "florn-<pid>-<number>.bmp" inside `folder`.
[[nodiscard]] std::filesystem::path capture_path(const std::filesystem::path& folder, std::uint32_t pid,
                                                 std::uint64_t number);

// Writes `bytes` to the first free name numbered `first`, `first` + 1, …:
// each attempt creates "<name>.stage" exclusively (mode 0600, never through
// a link), writes and syncs it, hard-links it to the final name (which is
// never replaced) and unlinks the staging name. A taken staging or final
// name moves to the next number. Errors are whole messages:
// "could not write screenshot: 16 capture paths already exist" when every
// name is taken (or the numbers overflow), "could not write screenshot: "
// and the system's error text otherwise; a failed attempt leaves nothing.
[[nodiscard]] std::expected<CaptureFile, std::string> write_capture_file(std::span<const std::uint8_t> bytes,
                                                                         const std::filesystem::path& folder,
                                                                         std::uint32_t pid, std::uint64_t first);

}  // namespace florn::renderer::window
