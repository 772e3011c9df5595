/*
 * Tests the import and export lines mainly through Request, so that choosing the decoder by verb
 * is covered along with the field rules. Accepted lines must encode back to exactly the same text,
 * and refused lines must give no request at all. The image name rules and the path check are also
 * called directly, where the exact limits matter.
 */
#include "protocol/codec/file_request.hpp"

#include <string>

#include <gtest/gtest.h>

#include "protocol/testing/wire_line.hpp"

#include "protocol/codec/request.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

// The ids are already in the spelling that the encoders write, which the text comparison below
// depends on.
const std::string kScene = "0190a000-0000-7000-8000-000000000001";
const std::string kNode = "0190a000-0000-7000-8000-000000000002";

TEST(FileRequests, LinesReadAndWriteBack) {
  // The rows use the encoders' own spelling; a root of "+7" would decode but be written back as
  // "7". Between them they cover an empty and a filled parent, both export targets, both
  // backgrounds, the edge limits 1 and 8192, and a node export with and without a format.
  const std::string lines[] = {
      wire_line({"importpng", "7", "images/a.png", "", "0", "10.5", "-3", "Logo"}),
      wire_line({"importsvg", "7", "a\\ub.svg", kNode, "3", "0", "0", "two", "parts"}),
      wire_line({"importzqv", "1", "7", "dir/sub\\\\x.zqv"}),
      wire_line({"exporthtml", kNode, "3", "site/out"}),
      wire_line({"exportpng", "scene", kScene, "", "1", "8192", "transparent", "", "", "", "2", "0", "out/a.png"}),
      wire_line({"exportpng", "node", kScene, kNode, "64", "64", "solid", "1", "0.5", "0", "2", "1", "a.png"}),
      wire_line({"exportnode", kScene, kNode, "7", "transparent", "", "", "", "2", "0", "x/y.pdf"}),
      wire_line({"exportnode", kScene, kNode, "0", "solid", "0", "0", "0", "2", "1", "x.jpeg", "webp"}),
  };
  for (const auto& text : lines) {
    // PrintToString makes the separators, which are control characters, visible in a failure
    // message.
    SCOPED_TRACE(testing::PrintToString(text));
    const auto request = Request::decode(text);
    // Stops the test on a refusal, because the lines below dereference the optional.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->encode(), text);
    EXPECT_TRUE(request->is_mutation());
  }
  // The separator inside the name must survive, as the name takes the rest of the line, and the
  // "importsvg" verb must select the SVG alternative.
  const auto svg = Request::decode(wire_line({"importsvg", "7", "a.svg", "", "0", "0", "0", "x\x1fy"}));
  ASSERT_TRUE(svg && std::holds_alternative<Request::SvgImport>(svg->value));
  EXPECT_EQ(std::get<Request::SvgImport>(svg->value).import.name, "x\x1fy");
  // Calls the decoder directly to see the default name, and shows that a "+" before the root
  // number is accepted.
  const auto unnamed = decode_image_import(wire_line({"importpng", "+7", "a.png", "", "0", "0", "0", ""}));
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->name, "Image");
  EXPECT_EQ(unnamed->root.value(), 7u);
  std::string name;
  // Two bytes but one character each time, giving 512 bytes that still meet the 256-character
  // limit; the added "x" makes 257 characters.
  for (int i = 0; i < 256; ++i) name += "\xc3\xa9";
  EXPECT_TRUE(decode_image_import(wire_line({"importpng", "7", "a.png", "", "0", "0", "0", name})));
  EXPECT_FALSE(decode_image_import(wire_line({"importpng", "7", "a.png", "", "0", "0", "0", name + "x"})));
}

TEST(FileRequests, LinesThatFitNothing) {
  // The rows are near misses of valid lines: a missing name, root ids of zero or beyond 32 bits,
  // an extra empty field at the end, edges of 0 and 8193, a node field that contradicts the target
  // word, and channels that don't suit the background kind.
  const std::string lines[] = {
      wire_line({"importpng", "7", "a.png", "", "0", "0", "0"}),
      wire_line({"importpng", "0", "a.png", "", "0", "0", "0", "n"}),
      wire_line({"importpng", "+0", "a.png", "", "0", "0", "0", "n"}),
      wire_line({"importpng", "-1", "a.png", "", "0", "0", "0", "n"}),
      wire_line({"importpng", "4294967296", "a.png", "", "0", "0", "0", "n"}),
      wire_line({"importpng", "7", "", "", "0", "0", "0", "n"}),
      wire_line({"importpng", "7", "a.png", "", "0", "16777216", "0", "n"}),
      wire_line({"importzqv", "1", "7", "/a.zqv"}),
      wire_line({"exporthtml", kNode, "3", "../site"}),
      wire_line({"exporthtml", kNode, "0", "site"}),
      wire_line({"exporthtml", kNode, "3", "site", ""}),
      wire_line({"importzqv", "1", "7", "a.zqv", ""}),
      wire_line({"exportpng", "scene", kScene, "", "0", "1", "transparent", "", "", "", "2", "0", "a.png"}),
      wire_line({"exportpng", "scene", kScene, "", "1", "8193", "transparent", "", "", "", "2", "0", "a.png"}),
      wire_line({"exportpng", "scene", kScene, "", "1", "1", "transparent", "", "", "", "2", "0", "a.PNG"}),
      wire_line({"exportpng", "scene", kScene, "", "1", "1", "transparent", "", "", "", "2", "0", "a.jpeg"}),
      wire_line({"exportpng", "scene", kScene, kNode, "1", "1", "transparent", "", "", "", "2", "0", "a.png"}),
      wire_line({"exportpng", "node", kScene, "", "1", "1", "transparent", "", "", "", "2", "0", "a.png"}),
      wire_line({"exportpng", "scene", kScene, "", "1", "1", "solid", "1.5", "0", "0", "2", "0", "a.png"}),
      wire_line({"exportpng", "scene", kScene, "", "1", "1", "solid", "", "0", "0", "2", "0", "a.png"}),
      wire_line({"exportpng", "scene", kScene, "", "1", "1", "transparent", "0", "", "", "2", "0", "a.png"}),
      wire_line({"exportpng", "scene", kScene, "", "1", "1", "transparent", "", "", "", "2", "0", "../a.png"}),
      wire_line({"exportnode", kScene, kNode, "8", "transparent", "", "", "", "2", "0", "x.pdf"}),
      wire_line({"exportnode", kScene, kNode, "0", "transparent", "", "", "", "2", "0", "x.pdf", ""}),
      wire_line({"exportnode", kScene, kNode, "0", "transparent", "", "", "", "2", "0", "x.gif"}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    // Only the refusal is checked, not which rule caused it, so a new row should differ from a
    // valid line in a single field.
    EXPECT_FALSE(Request::decode(text));
  }
}

TEST(FileRequests, ZqvPaths) {
  // Either slash may separate folders, and a name that is nothing but the extension is allowed.
  for (const char* path : {"a.zqv", "dir/sub\\x.zqv", ".zqv"}) EXPECT_TRUE(is_valid_zqv_path(path)) << path;
  // Covers empty, "." and ".." components, a colon, an upper-case extension and text without the
  // extension.
  for (const char* path : {"/a.zqv", "a//b.zqv", "./a.zqv", "../a.zqv", "a.ZQV", "c:a.zqv", "zqv", "a/"}) {
    EXPECT_FALSE(is_valid_zqv_path(path)) << path;
  }
  // 4092 letters plus the four-byte extension make exactly 4096 bytes; one letter more is over the
  // limit.
  EXPECT_TRUE(is_valid_zqv_path(std::string(4092, 'a') + ".zqv"));
  EXPECT_FALSE(is_valid_zqv_path(std::string(4093, 'a') + ".zqv"));
  // The explicit length of 7 keeps the NUL and what follows it; without it the string would end
  // after "a" and fail for lacking the extension instead.
  EXPECT_FALSE(is_valid_zqv_path(std::string("a\0b.zqv", 7)));
}

}  // namespace
}  // namespace florn::protocol
