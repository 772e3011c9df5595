/*
 * Runs identify and validate_import over tables of short byte strings and file names, comparing
 * either the format or the exact refusal text. The samples hold little more than signatures, which
 * is enough because neither function decodes. One further test builds a buffer at the size limit
 * and then one byte beyond it.
 */
#include "application/raster/identify.hpp"

#include <gtest/gtest.h>

namespace florn::application::raster {
namespace FLORN_UNIT {

using domain::ExportFormat;
using Bytes = std::vector<std::uint8_t>;

// The eight signature bytes and four more, so a case can cut the sample to the bare signature or
// one byte short of it.
const Bytes kPng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
const Bytes kJpeg = {0xFF, 0xD8};
// The size field is zero, which does not match the sample's length; identification passes over it.
const Bytes kWebp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
const Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0};
constexpr const char* kUnrecognized =
    "unsupported image: unrecognized image signature; expected PNG, JPEG or WebP";

TEST(Identify, TellsFormatsFromLeadingBytes) {
  struct Case {
    const char* name;
    Bytes bytes;
    // Empty means that the bytes must be refused as unrecognised.
    std::optional<ExportFormat> format;
  };
  const std::vector<Case> cases = {
      {"png", kPng, ExportFormat::Png},
      {"png signature only", Bytes(kPng.begin(), kPng.begin() + 8), ExportFormat::Png},
      {"seven png bytes", Bytes(kPng.begin(), kPng.begin() + 7), std::nullopt},
      {"jpeg soi alone", kJpeg, ExportFormat::Jpeg},
      {"webp header", kWebp, ExportFormat::Webp},
      {"riff of 11 bytes", Bytes(kWebp.begin(), kWebp.begin() + 11), std::nullopt},
      {"riff wave", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, std::nullopt},
      {"gif", kGif, std::nullopt},
      {"empty", {}, std::nullopt},
      {"one ff", {0xFF}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto format = identify(c.bytes);
    if (c.format) {
      ASSERT_TRUE(format.has_value()) << format.error().message();
      EXPECT_EQ(*format, *c.format);
    } else {
      ASSERT_FALSE(format.has_value());
      EXPECT_EQ(format.error().message(), kUnrecognized);
    }
  }
}

TEST(Identify, RefusesMoreThanThirtyTwoMebibytesWhateverTheContent) {
  // 33554432 is 32 * 1024 * 1024, the largest size accepted.
  Bytes bytes(33554432, 0);
  std::copy(kPng.begin(), kPng.end(), bytes.begin());
  EXPECT_EQ(identify(bytes), ExportFormat::Png);
  // The PNG signature is still in place, so only the extra byte can cause the refusal.
  bytes.push_back(0);
  const auto refused = identify(bytes);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "image encoded bytes is 33554433, exceeding the limit of 33554432");
}

TEST(ValidateImport, ExtensionMustNameTheIdentifiedFormat) {
  struct Case {
    Bytes bytes;
    const char* name;
    const char* message;  // nullptr: accepted
  };
  const char* bad_extension = "unsupported image: image extension must be png, jpg, jpeg or webp";
  const char* disagrees = "invalid image: image extension disagrees with content signature";
  // The names cover letter case, several dots, a directory part, a missing or empty extension and
  // an unknown one. The GIF named x.png expects the signature message, which fixes the order of
  // the checks: content first, then name.
  const std::vector<Case> cases = {
      {kPng, "photo.PNG", nullptr},
      {kPng, "a.b.png", nullptr},
      {kPng, "dir/x.png", nullptr},
      {kJpeg, "x.JPEG", nullptr},
      {kJpeg, "x.jpg", nullptr},
      {kWebp, "x.WebP", nullptr},
      {kPng, "photo.jpg", disagrees},
      {kWebp, "x.png", disagrees},
      {kPng, "photo", bad_extension},
      {kPng, "photo.", bad_extension},
      {kPng, "photo.gif", bad_extension},
      {kPng, "photo.pn g", bad_extension},
      {kGif, "x.png", kUnrecognized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = validate_import(c.bytes, c.name);
    if (c.message == nullptr) {
      EXPECT_TRUE(checked.has_value()) << checked.error().message();
    } else {
      // Stops this test before error() is read from a result that holds none.
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error().message(), c.message);
    }
  }
}

}  // namespace
}  // namespace florn::application::raster
