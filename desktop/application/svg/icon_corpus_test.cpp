// Real icons of an installed icon theme (tango-icon-theme, a test package),
// drawn in an outside editor that leaves its own metadata elements in the
// files: every icon that carries such elements imports, with them reported
// and skipped.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/svg/import_svg.hpp"

namespace florn::application::svg {
namespace FLORN_UNIT {

const std::filesystem::path kTheme = "/usr/share/icons/Tango/scalable";

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IconCorpus, IconsCarryingEditorMetadataImportWithItSkipped) {
  ASSERT_TRUE(std::filesystem::is_directory(kTheme)) << kTheme << " is missing: scripts/install-deps installs it";
  // Each file once, however many names link to it, in name order.
  std::set<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kTheme)) {
    if (entry.path().extension() == ".svg") files.insert(std::filesystem::canonical(entry.path()));
  }
  std::size_t imported_count = 0;
  std::vector<std::string> refused;
  for (const std::filesystem::path& file : files) {
    const std::string text = read_all(file);
    if (text.find("<sodipodi:namedview") == std::string::npos) continue;
    const auto imported =
        import_svg(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!imported) {
      // What stays refused is refused for a feature of the format itself
      // (flowed text, say), never for an element of another vocabulary.
      const std::string message = imported.error().message();
      const std::string element = "unsupported element ";
      if (const auto at = message.find(element); at != std::string::npos) {
        EXPECT_EQ(message.find(':', at), std::string::npos) << file << ": " << message;
      }
      refused.push_back(file.string() + ": " + message);
      continue;
    }
    ++imported_count;
    const std::vector<std::string>& warnings = imported->nodes.front().import_warnings;
    EXPECT_NE(std::ranges::find(warnings, "skipped foreign element sodipodi:namedview"), warnings.end()) << file;
    EXPECT_GT(imported->nodes.size(), 1u) << file << " imported without any shape";
  }
  EXPECT_GE(imported_count, 50u);
  // Nearly all of them import: the few left are refused for what they draw.
  EXPECT_LE(refused.size() * 20, imported_count) << refused.size() << " refused, the first: " << refused.front();
}

}  // namespace FLORN_UNIT
}  // namespace florn::application::svg
