// libFuzzer target for document packages in folder form: the input holds
// the package's files, "document.json" first, each further file after a
// line "=== <entry name>"; names other than "document.json",
// "scenes/<name>.json" and "assets/<name>" (names of letters, digits, "-"
// and "_") are dropped. The package "p.florn" made of them is opened,
// inspected and, when it opens, saved back and reopened
// (package_round_trip.hpp).

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "infrastructure/storage/fuzz/package_round_trip.hpp"

namespace FLORN_UNIT {

bool plain_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '-' && c != '_') return false;
  }
  return true;
}

bool entry_allowed(std::string_view entry) {
  if (entry == "document.json") return true;
  if (entry.starts_with("scenes/") && entry.ends_with(".json")) {
    return plain_name(entry.substr(7, entry.size() - 12));
  }
  return entry.starts_with("assets/") && plain_name(entry.substr(7));
}

void put(const std::filesystem::path& package, std::string_view entry, std::string_view bytes) {
  if (!entry_allowed(entry)) return;
  const auto path = package / entry;
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  using namespace florn::infrastructure::storage::fuzz;
  const auto package = package_root() / "p.florn";
  std::error_code ignored;
  std::filesystem::remove_all(package, ignored);
  std::filesystem::create_directories(package);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string entry = "document.json";
  for (;;) {
    const std::size_t header = rest.starts_with("=== ") ? 0 : rest.find("\n=== ");
    const std::string_view bytes = rest.substr(0, header);
    if (!(header == 0 && entry == "document.json")) put(package, entry, bytes);
    if (header == std::string_view::npos) break;
    rest.remove_prefix(header + (header == 0 ? 4 : 5));
    const std::size_t line = rest.find('\n');
    entry = std::string(rest.substr(0, line));
    if (line == std::string_view::npos) break;
    rest.remove_prefix(line + 1);
  }
  // What stands in the folder before the save, entry by entry.
  const auto contents = [&] {
    std::string all;
    std::error_code error;
    for (const auto& file : std::filesystem::recursive_directory_iterator(package, error)) {
      if (!file.is_regular_file()) continue;
      std::ifstream in(file.path(), std::ios::binary);
      all += file.path().string() + '\0' + std::string(std::istreambuf_iterator<char>(in), {}) + '\0';
    }
    return all;
  };
  const std::string before = contents();
  check_package([&] { return contents() == before; });
  return 0;
}
