#pragma once
// A `ZqvAssets` for importer tests: images are real files in a temporary
// folder, a fixed list of installed families, a few lucide icons on the 24
// grid, and text measured with fixed metrics (or not at all).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "application/zqv/zqv_importer.hpp"
#include "domain/paint/stroke.hpp"

namespace florn::infrastructure::zqv::testing {

// A complete 1 by 1 PNG image.
inline const std::vector<std::uint8_t>& tiny_png() {
  static const std::vector<std::uint8_t> bytes{
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
      0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0,
      0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
      0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  return bytes;
}

class TestAssets final : public application::zqv::ZqvAssets {
 public:
  TestAssets() {
    std::random_device seed;
    folder_ = std::filesystem::temp_directory_path() / ("florn-zqv-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(folder_ / "sub");
    std::ofstream(folder_ / "sub" / "a.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(tiny_png().data()), static_cast<std::streamsize>(tiny_png().size()));
    std::ofstream(folder_ / "not-image.png", std::ios::binary) << "plain text";
  }
  ~TestAssets() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TestAssets(const TestAssets&) = delete;
  TestAssets& operator=(const TestAssets&) = delete;

  base::Result<std::vector<std::uint8_t>, std::string> image(std::string_view url) override {
    images_asked.emplace_back(url);
    std::ifstream in(folder_ / std::filesystem::path(std::string(url)), std::ios::binary);
    if (!in) return std::unexpected(std::string("image source is not approved or unavailable"));
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  bool font_available(std::string_view family) override {
    fonts_asked.emplace_back(family);
    return family == "Inter" || family == "sans-serif";
  }

  // "star": one closed outline on the 24 grid with a 2-wide stroke.
  std::optional<domain::Path> lucide_icon(std::string_view name) override {
    if (name != "star") return std::nullopt;
    domain::Path path;
    domain::Subpath outline;
    outline.start = base::Vec2{12.0F, 2.0F};
    outline.segments.push_back(domain::Segment{domain::Segment::Line{base::Vec2{22.0F, 22.0F}}});
    outline.segments.push_back(domain::Segment{domain::Segment::Line{base::Vec2{2.0F, 22.0F}}});
    outline.closed = true;
    path.subpaths.push_back(outline);
    path.strokes.push_back(domain::Stroke::solid(domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F}, 2.0F));
    return path;
  }

  // Ten units a character, twenty high; nothing when measuring is off.
  std::optional<domain::layout::Size> measure_text(const domain::Text& text, bool, float) override {
    if (!measures) return std::nullopt;
    return domain::layout::Size{10.0F * static_cast<float>(text.content().size()), 20.0F};
  }

  bool measures = true;
  std::vector<std::string> images_asked;
  std::vector<std::string> fonts_asked;

 private:
  std::filesystem::path folder_;
};

}  // namespace florn::infrastructure::zqv::testing
