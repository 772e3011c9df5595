/*
 * Checks the mesh format from outside, mostly through the node data reader and writer, so that the
 * "type" dispatch is covered along with the mesh members. A shared sample mesh and a payload
 * template supply the inputs, and the tests vary one part of them at a time. Exact output text,
 * round trips, alternative spellings of the tag and the wording of errors are each pinned down. A
 * change to a member name, a variant's order or a message is therefore expected to show up here.
 */
#include "infrastructure/format/mesh_json.hpp"

#include <string>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "infrastructure/format/node_data_json.hpp"
#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Material;
using domain::Mesh;
using domain::MeshSource;
using domain::NodeData;
using domain::TextureSource;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

// A well-formed asset id, with lower-case digits after the prefix. The tests parse it without
// checking the result, so it has to stay valid.
constexpr std::string_view kAsset = "b3-00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
// The same material that `unit_sphere` builds, but with whole numbers such as 1 and 0, which the
// reader accepts for f32 members.
constexpr std::string_view kMaterial =
    R"({"baseColor": [1, 1, 1, 1], "baseColorTexture": {"type": "none"}, "metallic": 0, "roughness": 0.5,)"
    R"( "emissive": [0, 0, 0, 1], "opacity": 1})";

// Goes through the node data writer, so the text carries "type":"mesh" as a full payload does. If
// writing fails, the expectation records it and an empty string comes back, which lets the calling
// test go on without dereferencing an error.
std::string written(const Mesh& mesh) {
  auto value = node_data_to_json_value(NodeData{mesh});
  EXPECT_TRUE(value);
  return value ? compact(*value) : std::string();
}

// Texture and shading are left at their defaults, which the first test shows to be "none" and
// "smooth".
Mesh unit_sphere() {
  Mesh mesh;
  mesh.source.kind = MeshSource::Sphere{1.0F, 32};
  mesh.material = Material{{1, 1, 1, 1}, {}, 0.0F, 0.5F, {0, 0, 0, 1}, 1.0F};
  return mesh;
}

// A mesh payload with one member replaced.
std::string payload(std::string_view source, std::string_view material = kMaterial,
                    std::string_view shading = R"("smooth")") {
  // Doubled braces are how fmt writes a literal brace; the single pairs take the arguments. These
  // are pasted in as raw JSON, so a string argument must bring its own quotes, as the default
  // shading does.
  return fmt::format(R"({{"type": "mesh", "source": {}, "material": {}, "shading": {}}})", source, material, shading);
}

// Members come out sorted by name at each level, whatever order the writers push them in: "alpha"
// stands before "red", and "type" ends up last. Whole floats keep a decimal point (1.0) while the
// integer segments do not (32).
TEST(MeshJson, AUnitSphereWritesEveryMemberInByteOrder) {
  EXPECT_EQ(written(unit_sphere()),
            R"({"material":{"baseColor":{"alpha":1.0,"blue":1.0,"green":1.0,"red":1.0},)"
            R"("baseColorTexture":{"type":"none"},"emissive":{"alpha":1.0,"blue":0.0,"green":0.0,"red":0.0},)"
            R"("metallic":0.0,"opacity":1.0,"roughness":0.5},"shading":"smooth",)"
            R"("source":{"radius":1.0,"segments":32,"type":"sphere"},"type":"mesh"})");
}

// Four sources times four textures give 16 meshes. The scene texture appears twice, with and
// without an artboard, to cover both the id and the null.
TEST(MeshJson, EverySourceAndTextureRoundTrips) {
  const auto asset = *domain::AssetId::from_str(kAsset);
  const auto scene = domain::SceneId::fresh();
  std::vector<Mesh> meshes;
  for (MeshSource::Kind source : std::vector<MeshSource::Kind>{
           MeshSource::Imported{asset}, MeshSource::Box{{1.0F, 2.0F, 3.5F}}, MeshSource::Sphere{0.25F, 3},
           MeshSource::Plane{{4.0F, 0.1F}}}) {
    for (TextureSource::Kind texture : std::vector<TextureSource::Kind>{
             TextureSource::None{}, TextureSource::Image{asset}, TextureSource::Scene{scene, std::nullopt},
             TextureSource::Scene{scene, domain::NodeId::fresh()}}) {
      Mesh mesh = unit_sphere();
      mesh.source.kind = source;
      mesh.material.base_color_texture.kind = texture;
      // 0.1 has no exact binary form. Widened from float to double it prints as
      // 0.10000000149011612, and the search below looks for exactly those digits, so a writer that
      // shortened them would fail.
      mesh.material.metallic = 0.1F;
      // The size is taken before the push, so the shading alternates: mesh 0 is flat, mesh 1
      // smooth, and so on, eight of each.
      mesh.shading = meshes.size() % 2 == 0 ? domain::MeshShading::Flat : domain::MeshShading::Smooth;
      meshes.push_back(mesh);
    }
  }
  for (const Mesh& mesh : meshes) {
    const std::string text = written(mesh);
    SCOPED_TRACE(text);
    EXPECT_NE(text.find(R"("metallic":0.10000000149011612)"), std::string::npos);
    auto read = read_from(text, &read_node_data, Context::Tree);
    // An assertion rather than an expectation, because the next line dereferences the result.
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, NodeData{mesh});
  }
}

// The input leaves "artboard" out altogether while the output names it with null, so reading and
// writing again does not reproduce the same text.
TEST(MeshJson, ASceneTextureWithoutArtboardIsWrittenWithNull) {
  const auto scene = domain::SceneId::fresh();
  const std::string texture = fmt::format(R"({{"scene": "{}", "type": "scene"}})", scene);
  auto read = read_from(texture, &read_texture_source, Context::Buffered);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, (TextureSource{TextureSource::Scene{scene, std::nullopt}}));
  EXPECT_EQ(compact(texture_source_to_json_value(*read)),
            fmt::format(R"({{"artboard":null,"scene":"{}","type":"scene"}})", scene));
}

TEST(MeshJson, SourcesReadByNameIndexOrArrayForm) {
  struct Case {
    std::string_view text;
    MeshSource expected;
  };
  // Index 2 picks the sphere by its place among the variants. In the array form the tag comes
  // first and the members follow in record order. The last case gives a box a "radius" of the
  // wrong type, which does no harm because unknown members are skipped unread.
  const Case cases[] = {
      {R"({"type": "sphere", "radius": 1, "segments": 32})", {MeshSource::Sphere{1.0F, 32}}},
      {R"({"type": 2, "radius": 1, "segments": 32})", {MeshSource::Sphere{1.0F, 32}}},
      {R"(["sphere", 0.5, 16])", {MeshSource::Sphere{0.5F, 16}}},
      {R"({"type": "box", "size": [1, 2, 3], "radius": "ignored"})", {MeshSource::Box{{1.0F, 2.0F, 3.0F}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = read_from(c.text, &read_mesh_source, Context::Buffered);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, c.expected);
  }
}

TEST(MeshJson, BadPayloadsAreRefusedWithTheirMessages) {
  // One run of upper-case letters amid lower-case digits is enough for refusal, with the same
  // message that speaks of 64 hexadecimal digits.
  const std::string upper = "b3-00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
  const std::string material_without_texture =
      R"({"baseColor": [1, 1, 1, 1], "metallic": 0, "roughness": 0.5, "emissive": [0, 0, 0, 1], "opacity": 1})";
  const std::string sphere = R"({"type": "sphere", "radius": 1, "segments": 32})";
  // The texts are owned strings because many rows are built by `fmt::format` or `payload`, whose
  // temporary results would be gone before the loop if a view were stored.
  struct Case {
    std::string text;
    std::string message;
  };
  // Some rows fix details that are easy to get wrong. Tag 4 is one past the last index, 3. The
  // length reported for ["sphere", 0.5] is 1, as the tag is not counted. A null texture is an
  // invalid type, not a missing field.
  const Case cases[] = {
      {R"({"type": "mesh", "material": {}, "shading": "smooth"})", "missing field `baseColor`"},
      {fmt::format(R"({{"type": "mesh", "material": {}, "shading": "smooth"}})", kMaterial), "missing field `source`"},
      {fmt::format(R"({{"type": "mesh", "source": {}, "material": {}}})", sphere, kMaterial),
       "missing field `shading`"},
      {payload(R"({"type": "cylinder"})"), "unknown variant `cylinder`, expected one of `imported`, `box`, `sphere`, `plane`"},
      {payload(R"({"type": 4, "radius": 1})"), "invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {payload(R"({"radius": 1, "segments": 8})"), "missing field `type`"},
      {payload(R"({"type": "sphere", "radius": 1})"), "missing field `segments`"},
      {payload(R"({"type": "sphere", "radius": 1, "segments": 32.0})"), "invalid type: floating point `32.0`, expected u32"},
      {payload(R"({"type": "sphere", "radius": 1, "segments": -1})"), "invalid value: integer `-1`, expected u32"},
      {payload(R"({"type": "sphere", "radius": "1", "segments": 3})"), "invalid type: string \"1\", expected f32"},
      {payload(R"(["sphere", 0.5])"), "invalid length 1, expected struct variant MeshSource::Sphere with 2 elements"},
      {payload(R"(["box", [1, 1, 1], 2])"), "invalid length 2, expected 1 element in sequence"},
      {payload(R"({"type": "box", "size": [1, 2]})"), "invalid length 2, expected a sequence of 3 f32 values"},
      {payload(R"({"type": "plane", "size": [1, 2, 3]})"), "invalid length 3, expected 2 elements in sequence"},
      {payload(R"({"type": "imported", "asset": 5})"), "invalid type: integer `5`, expected a string"},
      {payload(R"({"type": "imported", "asset": ""})"), "asset identifier `` does not start with `b3-`"},
      {payload(fmt::format(R"({{"type": "imported", "asset": "{}"}})", upper)),
       fmt::format("asset identifier `{}` is not 64 hexadecimal digits", upper)},
      {payload(sphere, material_without_texture), "missing field `baseColorTexture`"},
      {payload(sphere, R"({"baseColor": [1, 1, 1, 1], "baseColorTexture": null, "metallic": 0, "roughness": 0.5,)"
                       R"( "emissive": [0, 0, 0, 1], "opacity": 1})"),
       "invalid type: null, expected internally tagged enum TextureSource"},
      {payload(sphere, R"({"baseColor": [1, 1, 1, 1], "baseColorTexture": {"type": "video"}, "metallic": 0,)"
                       R"( "roughness": 0.5, "emissive": [0, 0, 0, 1], "opacity": 1})"),
       "unknown variant `video`, expected one of `none`, `image`, `scene`"},
      {payload(sphere, R"({"baseColor": [1, 1, 1, 1], "baseColorTexture": {"type": "image"}, "metallic": 0,)"
                       R"( "roughness": 0.5, "emissive": [0, 0, 0, 1], "opacity": 1})"),
       "missing field `asset`"},
      {payload(sphere, R"({"baseColor": [1, 1, 1, 1], "baseColorTexture": {"type": "none"}, "metallic": null,)"
                       R"( "roughness": 0.5, "emissive": [0, 0, 0, 1], "opacity": 1})"),
       "invalid type: null, expected f32"},
      {payload(sphere, R"([[1, 1, 1, 1], {"type": "none"}, 0, 0.5, [0, 0, 0, 1]])"),
       "invalid length 5, expected struct Material with 6 elements"},
      {payload(sphere, kMaterial, R"("Flat")"), "unknown variant `Flat`, expected `smooth` or `flat`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_node_data, Context::Tree), c.message);
  }
}

TEST(MeshJson, TheFormatLeavesRangesToValidation) {
  // A material of metallic 2 with an unknown member, and a NaN roughness
  // written as null that no longer reads.
  const std::string loose =
      payload(R"({"type": "sphere", "radius": -1, "segments": 0})",
              R"({"baseColor": [1, 1, 1, 1], "baseColorTexture": {"type": "none", "asset": 1}, "metallic": 2,)"
              R"( "roughness": 0.5, "emissive": [0, 0, 0, 1], "opacity": -1, "normalTexture": {"x": 1}})");
  auto read = read_from(loose, &read_node_data, Context::Tree);
  ASSERT_TRUE(read) << read.error().message();
  // `std::get` would throw if the payload had been kept as an `UnknownNode`, so this also confirms
  // that it was read as a mesh.
  const Mesh& mesh = std::get<Mesh>(read->kind);
  EXPECT_EQ(mesh.material.metallic, 2.0F);
  // The unknown "normalTexture" was skipped on reading, so it is gone once the mesh is written
  // again.
  EXPECT_EQ(written(mesh).find("normalTexture"), std::string::npos);

  Mesh nan = unit_sphere();
  // Writing succeeds with "roughness":null in the text; it is the reader that objects, since a
  // required f32 does not take null.
  nan.material.roughness = std::nanf("");
  EXPECT_EQ(outcome(written(nan), &read_node_data, Context::Tree), "invalid type: null, expected f32");
}

}  // namespace
}  // namespace florn::infrastructure::format
