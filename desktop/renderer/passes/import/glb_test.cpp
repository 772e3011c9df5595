/*
 * Feeds hand-built glTF bytes to glb::parse and checks the parts or the refusal that comes back.
 * Doc holds a valid one-triangle document as JSON fragments; a test overwrites some of them, and
 * bytes() joins the resulting JSON with the data of triangle_bin into one container. Refusals are
 * mostly compared through reason_of, which also checks the asset id. The container tests instead
 * cut or patch finished bytes, so they depend on the chunk layout that glb_bytes writes.
 */
#include "renderer/passes/import/glb.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "renderer/passes/import/testing_glb_writer.hpp"

namespace florn::renderer::import {
namespace FLORN_UNIT {

using testing::glb_bytes;

// Made from three arbitrary bytes, not from the files parsed below; the tests only need to see the
// same id come back inside an error.
const domain::AssetId asset = domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3});

// One triangle: positions (view 0, 36 bytes), normals (view 1, 36 bytes),
// uvs (view 2, 24 bytes), u16 indices (view 3, 6 bytes, padded to 8).
std::vector<std::uint8_t> triangle_bin(std::initializer_list<std::uint16_t> indices = {0, 1, 2}) {
  std::vector<std::uint8_t> bin;
  testing::put_floats(bin, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  testing::put_floats(bin, {0, 0, 1, 0, 0, 1, 0, 0, 1});
  testing::put_floats(bin, {0, 0, 1, 0, 0, 1});
  // Three indices take 6 bytes and get two of padding, four take 8 and get none. Either way the
  // data ends at 96 + 8 = 104 bytes, the length Doc declares for its buffer and last view.
  testing::put_u16s(bin, indices);
  while (bin.size() % 4 != 0) bin.push_back(0);
  return bin;
}

// Each field is pasted into the JSON as it stands, so a fragment brings its own commas: scenes
// ends with one, primitive_extra and mode begin with one. That is why an empty string removes the
// whole entry and still leaves valid JSON.
struct Doc {
  std::string attributes = R"("POSITION":0,"NORMAL":1,"TEXCOORD_0":2)";
  std::string primitive_extra = R"(,"indices":3)";
  std::string nodes = R"([{"mesh":0}])";
  std::string scenes = R"("scene":0,"scenes":[{"nodes":[0]}],)";
  std::string materials = R"([{"pbrMetallicRoughness":{"baseColorFactor":[0.5,1,0,0.25],"metallicFactor":0.1,"roughnessFactor":0.7}}])";
  // Independent of the indices passed to bytes(): a fourth index is only read when this is raised
  // to 4 as well.
  int index_count = 3;
  std::string buffer = R"({"byteLength":104})";
  std::string position_accessor = R"({"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"})";
  std::string normal_count = "3";
  std::string uv_count = "3";
  std::string mode;

  // Doubled braces are literal ones to fmt and a single pair takes the next argument, so the
  // argument list must keep the order of the placeholders. The four buffer views are fixed to the
  // layout of triangle_bin and must change with it.
  std::string json() const {
    return fmt::format(
        R"({{"asset":{{"version":"2.0"}},{}"nodes":{},"meshes":[{{"primitives":[{{"attributes":{{{}}}{},"material":0{}}}]}}],)"
        R"("materials":{},"buffers":[{}],)"
        R"("bufferViews":[{{"buffer":0,"byteOffset":0,"byteLength":36}},{{"buffer":0,"byteOffset":36,"byteLength":36}},)"
        R"({{"buffer":0,"byteOffset":72,"byteLength":24}},{{"buffer":0,"byteOffset":96,"byteLength":8}}],)"
        R"("accessors":[{},{{"bufferView":1,"componentType":5126,"count":{},"type":"VEC3"}},)"
        R"({{"bufferView":2,"componentType":5126,"count":{},"type":"VEC2"}},)"
        R"({{"bufferView":3,"componentType":5123,"count":{},"type":"SCALAR"}}]}})",
        scenes, nodes, attributes, primitive_extra, mode, materials, buffer, position_accessor, normal_count,
        uv_count, index_count);
  }
  std::vector<std::uint8_t> bytes(std::initializer_list<std::uint16_t> indices = {0, 1, 2}) const {
    return glb_bytes(json(), triangle_bin(indices));
  }
};

// Gives a bracketed marker for a success or another error kind, so comparing with an expected
// reason fails with readable text instead of reading an absent error.
std::string reason_of(const base::Result<ImportedParts, ImportError>& result) {
  if (result) return "(parsed)";
  const auto* not_gltf = result.error().get_if<ImportError::NotGltf>();
  if (not_gltf == nullptr) return "(another error)";
  EXPECT_EQ(not_gltf->id, asset);
  return not_gltf->reason;
}

TEST(GlbParse, ReadsATrianglePrimitiveWithItsMaterial) {
  const auto parts = glb::parse(asset, Doc{}.bytes());
  ASSERT_TRUE(parts) << reason_of(parts);
  ASSERT_EQ(parts->size(), 1U);
  const mesh::MeshGeometry& g = *(*parts)[0].geometry;
  EXPECT_EQ(g.positions.size(), 3U);
  EXPECT_EQ(g.positions[1], (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(g.normals[0], (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(g.uvs[1], (std::array<float, 2>{1, 0}));
  EXPECT_EQ(g.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  const domain::Material& m = (*parts)[0].material;
  // The factor is linear and the material's colour is sRGB encoded: 1.055 * 0.5^(1/2.4) - 0.055 is
  // about 0.7354. Alpha is not encoded and stays at 0.25 exactly.
  EXPECT_NEAR(m.base_color.red, 0.7354F, 1e-4F);
  EXPECT_NEAR(m.base_color.green, 1.0F, 1e-6F);
  EXPECT_EQ(m.base_color.alpha, 0.25F);
  EXPECT_FLOAT_EQ(m.metallic, 0.1F);
  EXPECT_FLOAT_EQ(m.roughness, 0.7F);
}

TEST(GlbParse, NodesPlaceTheirInstancesAndMirroringSwapsWinding) {
  Doc doc;
  // The scene lists only node 0, which has no mesh, so both parts are reached through its
  // children. Each instance becomes a part with its own placed positions.
  doc.nodes = R"([{"children":[1,2]},{"mesh":0,"translation":[10,0,0]},{"mesh":0,"scale":[-1,1,1]}])";
  const auto parts = glb::parse(asset, doc.bytes());
  ASSERT_TRUE(parts) << reason_of(parts);
  ASSERT_EQ(parts->size(), 2U);
  EXPECT_EQ((*parts)[0].geometry->positions[1], (std::array<float, 3>{11, 0, 0}));
  EXPECT_EQ((*parts)[0].geometry->indices, (std::vector<std::uint32_t>{0, 1, 2}));
  // Scaling x by -1 moves (1,0,0) to (-1,0,0) and would turn the triangle's face away. Swapping
  // the last two indices, 0 1 2 to 0 2 1, keeps the winding in agreement with the normal, which
  // still points along +z.
  EXPECT_EQ((*parts)[1].geometry->positions[1], (std::array<float, 3>{-1, 0, 0}));
  EXPECT_EQ((*parts)[1].geometry->indices, (std::vector<std::uint32_t>{0, 2, 1}));
  EXPECT_EQ((*parts)[1].geometry->normals[0], (std::array<float, 3>{0, 0, 1}));
}

TEST(GlbParse, MissingNormalsGiveFaceNormals) {
  Doc doc;
  doc.attributes = R"("POSITION":0)";
  doc.scenes = R"("scenes":[{"nodes":[0]}],)";  // no default scene: the first is used
  const auto parts = glb::parse(asset, doc.bytes());
  ASSERT_TRUE(parts) << reason_of(parts);
  const mesh::MeshGeometry& g = *(*parts)[0].geometry;
  EXPECT_EQ(g.positions.size(), 3U);
  // The edges (1,0,0) and (0,1,0) have the cross product (0,0,1), so a counter-clockwise triangle
  // faces +z.
  EXPECT_EQ(g.normals[2], (std::array<float, 3>{0, 0, 1}));
}

TEST(GlbParse, RefusalsCarryTheirExactReasons) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string reason;
  };
  std::vector<Case> cases;
  {
    const std::string json =
        R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"mesh.bin"}]})";
    // Passed as bare JSON without a binary container, which covers the other input form the parser
    // accepts.
    cases.push_back({"external buffer in glTF JSON", std::vector<std::uint8_t>(json.begin(), json.end()),
                     "buffer 0 lives outside the file at `mesh.bin`; only self-contained `.glb` is supported"});
    // A data URI carries its bytes inside the JSON, yet it is refused with the same reason as an
    // external file.
    Doc data_uri;
    data_uri.buffer = R"({"byteLength":4,"uri":"data:application/octet-stream;base64,AAAAAA=="})";
    cases.push_back({"data URI buffer", glb_bytes(data_uri.json(), std::nullopt),
                     "buffer 0 lives outside the file at `data:application/octet-stream;base64,AAAAAA==`; only "
                     "self-contained `.glb` is supported"});
  }
  cases.push_back({"no binary chunk", glb_bytes(Doc{}.json(), std::nullopt),
                   "it declares a buffer and carries no binary chunk, so there are no vertices behind it; only a "
                   "self-contained `.glb` is supported"});
  {
    Doc doc;
    doc.scenes = "";
    cases.push_back({"no scene", doc.bytes(), "it declares no scene"});
  }
  {
    Doc doc;
    doc.attributes = R"("NORMAL":1)";
    cases.push_back({"no position", doc.bytes(), "a primitive has no POSITION attribute"});
  }
  {
    Doc doc;
    doc.normal_count = "2";
    cases.push_back({"normal count", doc.bytes(), "a primitive has 3 positions and 2 normals"});
  }
  {
    Doc doc;
    doc.uv_count = "2";
    cases.push_back({"uv count", doc.bytes(), "a primitive has 3 positions and 2 texture coordinates"});
  }
  // The count stays at 3, so only the range of the last index is wrong; with three vertices the
  // highest valid index is 2.
  cases.push_back(
      {"index past the end", Doc{}.bytes({0, 1, 3}), "an index of 3 points past the primitive's 3 vertices"});
  {
    Doc doc;
    doc.index_count = 4;
    // Four indices, one of them out of range, break two rules at once. The expected reason fixes
    // the order: the range is checked before the whole-triangle count.
    cases.push_back({"index before count", doc.bytes({0, 1, 2, 5}),
                     "an index of 5 points past the primitive's 3 vertices"});
    // Here the indices are all in range, so the count of 4 is what gets refused.
    Doc whole;
    whole.index_count = 4;
    cases.push_back({"partial triangle", whole.bytes({0, 1, 2, 0}),
                     "a triangle primitive has 4 indices, which is not a whole number of triangles"});
  }
  {
    Doc doc;
    // Mode 5 is a triangle strip in glTF. The expected reason speaks of the whole file, because no
    // part is left once its only primitive is passed over.
    doc.mode = R"(,"mode":5)";
    cases.push_back({"strips only", doc.bytes(),
                     "it holds no triangle geometry: every mesh in it is empty or uses a primitive mode other than "
                     "triangles"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = glb::parse(asset, c.bytes);
    EXPECT_EQ(reason_of(result), c.reason);
    // A wrongly accepted file has no error to read, so the full message is compared only after a
    // refusal.
    if (!result) {
      EXPECT_EQ(result.error().message(),
                fmt::format("the imported mesh `{}` is not a glTF file this can read: {}", asset, c.reason));
    }
  }
}

TEST(GlbParse, MalformedFilesAreRefusedWithoutReadingOutOfBounds) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;
  cases.emplace_back("empty", std::vector<std::uint8_t>{});
  cases.emplace_back("not glTF", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'});
  {
    // The header keeps its old length, which is now 40 bytes more than the data that follows.
    std::vector<std::uint8_t> truncated = Doc{}.bytes();
    truncated.erase(truncated.end() - 40, truncated.end());
    cases.emplace_back("truncated", truncated);
  }
  {
    Doc doc;
    // Four positions need 48 bytes and the view has 36. The other counts are raised too, so that a
    // mismatch between attributes is not what gets refused.
    doc.position_accessor = R"({"bufferView":0,"componentType":5126,"count":4,"type":"VEC3"})";
    doc.normal_count = "4";
    doc.uv_count = "4";
    cases.emplace_back("accessor past its view", doc.bytes());
  }
  {
    Doc doc;
    // In 32-bit arithmetic 4294967295 + 36 wraps round to 35, which would seem to fit the 36-byte
    // view.
    doc.position_accessor = R"({"bufferView":0,"byteOffset":4294967295,"componentType":5126,"count":3,"type":"VEC3"})";
    cases.emplace_back("huge offset", doc.bytes());
  }
  {
    Doc doc;
    doc.position_accessor = R"({"bufferView":0,"componentType":5127,"count":3,"type":"VEC3"})";
    cases.emplace_back("bad component type", doc.bytes());
  }
  {
    Doc doc;
    // Node 0 leads to node 1 and back to node 0, so a walk that did not look for cycles would
    // never end.
    doc.nodes = R"([{"mesh":0,"children":[1]},{"children":[0]}])";
    cases.emplace_back("node cycle", doc.bytes());
  }
  {
    Doc doc;
    doc.nodes = R"([{"mesh":0,"children":[7]}])";
    cases.emplace_back("missing child", doc.bytes());
  }
  {
    Doc doc;
    doc.buffer = R"({"byteLength":4000})";
    cases.emplace_back("buffer past the binary chunk", doc.bytes());
  }
  {
    Doc doc;
    // At 12 bytes a point this claims 12,000,000,000 bytes, more than 32 bits can hold, from a
    // view of 36.
    doc.position_accessor = R"({"bufferView":0,"componentType":5126,"count":1000000000,"type":"VEC3"})";
    cases.emplace_back("accessor count bomb", doc.bytes());
  }
  // Only the error kind and a non-empty reason are required here, so the wording for these files
  // may change freely.
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const auto result = glb::parse(asset, bytes);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is<ImportError::NotGltf>());
    EXPECT_FALSE(reason_of(result).empty());
  }
}

// The container's layout is checked before the reader sees it. A binary
// chunk cut short by its last 1, 4 or 8 bytes, the header's length following
// the cut, would have the reader take the chunk's data up to 8 bytes past the
// end (each case is a block of exactly its size, so the sanitizer would say).
TEST(GlbParse, AContainerWhoseChunksRunPastItsLengthIsRefused) {
  const std::vector<std::uint8_t> whole = Doc{}.bytes();
  const auto set_length = [](std::vector<std::uint8_t>& bytes, std::size_t length) {
    // The container stores its total length in bytes 8 to 11, lowest byte first.
    for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  };
  // The file header takes 12 bytes and the JSON chunk's header 8, and bytes 12 to 15 give the JSON
  // length. The sum is where the binary chunk's header starts.
  const std::size_t bin_at = 20 + (whole[12] | whole[13] << 8 | whole[14] << 16 | whole[15] << 24);
  for (const std::size_t cut : {1, 4, 8}) {
    SCOPED_TRACE(cut);
    std::vector<std::uint8_t> bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(cut));
    set_length(bytes, bytes.size());
    EXPECT_EQ(reason_of(glb::parse(asset, bytes)),
              fmt::format("chunk 1 at byte {} ends at byte {}, past the {} bytes the file's header gives", bin_at,
                          whole.size(), bytes.size()));
  }
  {
    // The binary chunk's own header cut in half.
    std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(bin_at + 4));
    set_length(bytes, bytes.size());
    const auto result = glb::parse(asset, bytes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(),
              fmt::format("the imported mesh `{}` is not a glTF file this can read: chunk 1 at byte {} is cut short: "
                          "its 8-byte header runs past the {} bytes the file's header gives",
                          asset, bin_at, bytes.size()));
  }
  {
    // The header's length past the bytes given; bytes past it are ignored.
    std::vector<std::uint8_t> bytes = whole;
    set_length(bytes, whole.size() + 1);
    EXPECT_EQ(reason_of(glb::parse(asset, bytes)),
              fmt::format("its binary header gives a length of {} bytes, but the file has {}", whole.size() + 1,
                          whole.size()));
    // One extra byte with the true length restored: data after the declared end does not cause a
    // refusal.
    bytes.push_back(0);
    set_length(bytes, whole.size());
    EXPECT_TRUE(glb::parse(asset, bytes));
  }
  EXPECT_EQ(reason_of(glb::parse(asset, std::vector<std::uint8_t>(whole.begin(), whole.begin() + 11))),
            "its binary header is cut short: it takes 12 bytes and the file has 11");
}

TEST(GlbParse, ManyInstancesOfABigMeshAreRefusedBeforeDecoding) {
  // 4000 nodes instance one mesh: each instance decodes again and counts.
  Doc doc;
  std::string nodes = "[{\"children\":[";
  for (int i = 1; i <= 4000; ++i) nodes += fmt::format("{}{}", i == 1 ? "" : ",", i);
  nodes += "]}";
  for (int i = 1; i <= 4000; ++i) nodes += ",{\"mesh\":0}";
  nodes += "]";
  doc.nodes = nodes;
  // A sparse position accessor without a view: a million zero points cost
  // nothing in the file.
  doc.position_accessor = R"({"componentType":5126,"count":999999,"type":"VEC3"})";
  doc.attributes = R"("POSITION":0)";
  doc.primitive_extra = "";
  const auto result = glb::parse(asset, doc.bytes());
  EXPECT_EQ(reason_of(result), "it decodes to more than 536870912 bytes of geometry");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::import
