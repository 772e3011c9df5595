/*
 * Exercises the image payload in both directions. Typed images are written and read back through
 * the testing helpers, while raw JSON texts go through rewritten, which yields either the payload
 * written again or the refusal message. One table can therefore hold accepted and refused inputs
 * side by side, each with a single expected string.
 */
#include "infrastructure/format/image_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "infrastructure/format/testing/json_cases.hpp"
#include "infrastructure/format/testing/payload_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Image;
using testing::expect_round_trip;
using testing::rewritten;
using testing::written_payload;

struct Case {
  std::string text;
  std::string expected;
};

// Sixteen hexadecimal characters four times over, which makes the 64 digits an asset id needs
// after its prefix. The refusal cases below depend on that exact length.
const std::string kDigits = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kAsset = "b3-" + kDigits;

TEST(ImageJson, ImagesWithAssetIdsRoundTrip) {
  Image image;
  // The id is computed from the three bytes, so the expected text asks the image for it instead of
  // spelling it out.
  image.asset = domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3});
  image.size = {640.0F, 480.0F};
  EXPECT_EQ(written_payload(domain::NodeData{image}),
            R"({"asset":")" + image.asset.to_string() + R"(","size":[640.0,480.0],"type":"image"})");
  expect_round_trip(domain::NodeData{image});

  image.source_name = *domain::ImageSourceName::try_from("photo 1.png");
  image.strokes = {domain::Stroke::solid({0.0F, 0.0F, 0.0F, 1.0F}, 1.0F)};
  // Two corners at 4 are enough to make corner_radius_is_zero false, so all four radii are
  // written, the zeros too.
  image.corner_radius = {4.0F, 0.0F, 4.0F, 0.0F};
  expect_round_trip(domain::NodeData{image});
}

TEST(ImageJson, ImagesCheckTheirAssetAndSourceName) {
  const std::string head = R"({"type": "image", "size": [10, 10], )";
  // The first row shows that null, an empty list and an all-zero radius (with -0.0) are accepted
  // on reading but dropped on writing. With both required members absent, the asset is the one
  // reported. For the id, substr(1) leaves 63 digits: alone that is one too few, and with "A" in
  // front it is 64 characters again, so that row fails on the uppercase letter and not on the
  // length.
  const std::vector<Case> cases = {
      {head + R"("asset": ")" + kAsset +
           R"(", "sourceName": null, "strokes": [],)"
           R"( "cornerRadius": {"topLeft": 0, "topRight": -0.0, "bottomRight": 0, "bottomLeft": 0}})",
       R"({"asset":")" + kAsset + R"(","size":[10.0,10.0],"type":"image"})"},
      {head + R"("asset": ")" + kAsset + R"(", "sourceName": "cat.v2.png"})",
       R"({"asset":")" + kAsset + R"(","size":[10.0,10.0],"sourceName":"cat.v2.png","type":"image"})"},
      {R"({"type": "image", "size": [10, 10]})", "missing field `asset`"},
      {R"({"type": "image"})", "missing field `asset`"},
      {R"({"type": "image", "asset": ")" + kAsset + R"("})", "missing field `size`"},
      {head + R"("asset": "B3-)" + kDigits + R"("})",
       "asset identifier `B3-" + kDigits + "` does not start with `b3-`"},
      {head + R"("asset": "b3-)" + kDigits.substr(1) + R"("})",
       "asset identifier `b3-" + kDigits.substr(1) + "` is not 64 hexadecimal digits"},
      {head + R"("asset": "b3-A)" + kDigits.substr(1) + R"("})",
       "asset identifier `b3-A" + kDigits.substr(1) + "` is not 64 hexadecimal digits"},
      {head + R"("asset": 5})", "invalid type: integer `5`, expected a string"},
      {head + R"("asset": null})", "invalid type: null, expected a string"},
      {head + R"("asset": ")" + kAsset + R"(", "sourceName": "a/b.png"})",
       R"(image source name "a/b.png" must be one nonempty portable final filename)"},
      {head + R"("asset": ")" + kAsset + R"(", "sourceName": "c:d"})",
       R"(image source name "c:d" must be one nonempty portable final filename)"},
      {head + R"("asset": ")" + kAsset + R"(", "sourceName": ".."})",
       R"(image source name ".." must be one nonempty portable final filename)"},
      {head + R"("asset": ")" + kAsset + R"(", "sourceName": ""})",
       R"(image source name "" must be one nonempty portable final filename)"},
      {head + R"("asset": ")" + kAsset + R"(", "sourceName": "a\"b\\c\n.png"})",
       R"(image source name "a\"b\\c\n.png" must be one nonempty portable final filename)"},
      {head + R"("asset": ")" + kAsset + R"(", "sourceName": 3})", "invalid type: integer `3`, expected a string"},
      {head + R"("asset": ")" + kAsset + R"(", "cornerRadius": {"topLeft": 1}})", "missing field `topRight`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rewritten(c.text), c.expected);
  }
  // A NaN radius is written, as null, and cannot be read back.
  Image image;
  image.size = {1.0F, 1.0F};
  // NaN compares unequal to zero, so the radius is not left out as a default and the null reaches
  // the text.
  image.corner_radius.top_left = std::nanf("");
  EXPECT_EQ(rewritten(written_payload(domain::NodeData{image})), "invalid type: null, expected f32");
}

}  // namespace
}  // namespace florn::infrastructure::format
