/*
 * Writes packages into scratch folders, damages some of them on purpose, and checks what loading,
 * digesting and error conversion make of them. Most tests turn a `Document` into files with
 * `package_files_of`, put those on disk, open the folder through `folder_package` and compare
 * either the document's JSON text or the exact refusal. Damage is done to the parsed JSON or the
 * raw bytes between writing and opening, so the files differ from good ones only in the point
 * under test. The expected messages are literal because they are part of what is checked: a change
 * of wording fails here.
 */
#include "infrastructure/storage/document_package.hpp"

#include <fcntl.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/format/testing/every_number_document.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "infrastructure/storage/zip_container.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using domain::Document;
using domain::Scene;
using domain::SceneCamera;
using testing::ScratchFolder;

// The scenes differ in name and camera, so a reader that swaps or drops one changes the text
// compared later. Their order fixes the file positions the tests index by: 0 and 1 are the scenes,
// 2 is "document.json".
Document two_scene_document() {
  Document document = Document::untitled();
  document.add_scene(Scene::new_with_root("First", SceneCamera{SceneCamera::Orthographic{{0.0F, 0.0F}, 1.0F}}));
  document.add_scene(Scene::new_with_root("Second", SceneCamera{SceneCamera::Orthographic{{5.0F, 2.0F}, 2.0F}}));
  return document;
}

// Stands in for equality of documents: two count as equal when they serialise to the same JSON.
std::string text_of(const Document& document) { return json::to_text(*format::document_to_json_value(document)); }

void write_folder_package(const ScratchFolder& scratch, const std::string& package, const Document& document) {
  // The vector is copied out of the result first: looping over `*package_files_of(document)`
  // directly could leave the loop reading files of a temporary that is already gone.
  for (const auto& file : std::vector<PackageFile>(*package_files_of(document))) scratch.put(package + "/" + file.name, file.bytes);
}

DocumentPackage folder_package(const ScratchFolder& scratch, const std::string& package) {
  // O_DIRECTORY makes the open fail for anything but a folder. Each call opens a new handle, which
  // the package then owns, so a test can change files and call again.
  OwnedFd folder(::open((scratch.path() / package).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return *DocumentPackage::open_directory_read_only(std::move(folder), scratch.path() / package);
}

std::string load_message(const DocumentPackage& package) {
  auto loaded = package.load();
  // A package that loads against expectation yields "loaded", which fails the message checks
  // readably and avoids asking a successful result for its error.
  return loaded ? std::string("loaded") : loaded.error().message();
}

TEST(PackageFiles, ScenesFirstThenAnIndexOfFourMembers) {
  const Document document = two_scene_document();
  const auto files = *package_files_of(document);
  // Two scenes plus the index. This must stop the test on failure, since the lines below index up
  // to position 2.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].name, "scenes/" + fmt::format("{}", document.scenes()[0].id()) + ".json");
  EXPECT_EQ(files[2].name, "document.json");
  for (const auto& file : files) {
    EXPECT_TRUE(file.bytes.ends_with("}\n")) << file.name;
    // A line feed followed by two spaces can only be indentation, because JSON strings hold line
    // feeds escaped.
    EXPECT_NE(file.bytes.find("\n  "), std::string::npos) << file.name;  // pretty-printed
  }
  const auto index = *json::parse(files[2].bytes);
  for (const auto& entry : index.find("scenes")->as_array()) {
    std::vector<std::string> names;
    for (const auto& member : entry.as_object()) names.emplace_back(member.name);
    // Comparing the whole list catches an extra member as well as a missing one.
    EXPECT_EQ(names, (std::vector<std::string>{"file", "id", "kind", "name"}));
  }
}

// The measure of a document's compact files, taken a piece at a time, is
// what the files take when the whole of each is written compact.
TEST(PackageFiles, CompactBytesAreWhatTheFilesTakeWrittenCompact) {
  Document quoted = two_scene_document();
  quoted = Document(quoted.id(), quoted.schema_version(), "A \"name\"\twith\u0001escapes", quoted.scenes(),
                    quoted.styles(), true, true, quoted.themes(), quoted.active_theme_name(), quoted.libraries());
  const Document cases[] = {Document::untitled(), two_scene_document(), format::testing::every_number_document(),
                            quoted};
  for (const Document& document : cases) {
    SCOPED_TRACE(document.name());
    std::uint64_t written = 0;
    const auto files = package_files_of(document);
    ASSERT_TRUE(files);
    // Reparsing and rewriting drops the indentation, and the 1 is the line feed that ends every
    // file. A body of {"nodes":{}} would count 12 + 1 = 13.
    for (const auto& file : *files) written += json::to_text(*json::parse(file.bytes)).size() + 1;
    EXPECT_EQ(compact_package_bytes(document), written);
  }
}

TEST(DocumentPackage, FolderAndZipPackagesReopenEqual) {
  ScratchFolder scratch;
  const Document document = two_scene_document();
  write_folder_package(scratch, "a.florn", document);
  auto from_folder = folder_package(scratch, "a.florn").load();
  ASSERT_TRUE(from_folder) << from_folder.error().message();
  EXPECT_EQ(text_of(*from_folder), text_of(document));

  auto zip = *ZipContainer::open(scratch.fd(), "b.florn", true);
  for (const auto& file : std::vector<PackageFile>(*package_files_of(document))) ASSERT_TRUE(zip.write(file.name, file.bytes));
  ASSERT_TRUE(std::move(zip).commit());
  // Opened only after the commit went through, because `open_zip` reads the central directory at
  // once and the archive has to be complete by then. The name is looked up inside the scratch
  // folder's handle.
  auto package = DocumentPackage::open_zip(scratch.fd(), "b.florn", scratch.path() / "b.florn");
  ASSERT_TRUE(package);
  auto from_zip = package->load();
  ASSERT_TRUE(from_zip) << from_zip.error().message();
  EXPECT_EQ(text_of(*from_zip), text_of(document));
}

TEST(DocumentPackage, RefusesBadScenesWithExactMessages) {
  const Document document = two_scene_document();
  const std::string id = fmt::format("{}", document.scenes()[0].id());
  struct Case {
    const char* name;
    // Gets the index and the first scene's body, both parsed; a case alters one and leaves the
    // other as written.
    std::function<void(json::Value& index, json::Value& scene)> change;
    std::string message;
  };
  const Case cases[] = {
      {"index entry is a string", [](json::Value& index, json::Value&) {
         json::Value scenes = index.remove("scenes");
         scenes.as_array()[0] = json::Value::string("x");
         index.set("scenes", std::move(scenes));
       }, "v8 scene index requires file"},
      {"file in other letter case", [&id](json::Value& index, json::Value&) {
         json::Value scenes = index.remove("scenes");
         // The file name is compared as text, letter case included, so the refusal is the same on
         // a file system that would find the file under either spelling.
         scenes.as_array()[0].set("file", json::Value::string("Scenes/" + id + ".json"));
         index.set("scenes", std::move(scenes));
       }, "scene file must match its scene id"},
      {"scene body holds a name", [](json::Value&, json::Value& scene) { scene.set("name", json::Value::string("n")); },
       "scene body may not override index fields"},
      {"version 9", [](json::Value& index, json::Value&) { index.set("schemaVersion", json::Value::unsigned_integer(9)); },
       "cannot be opened by this build: document schema version 9 is not supported (this build writes 8)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so no file of an earlier one can influence the next.
    ScratchFolder scratch;
    auto files = *package_files_of(document);
    json::Value scene = *json::parse(files[0].bytes);
    json::Value index = *json::parse(files[2].bytes);
    c.change(index, scene);
    files[0].bytes = json::to_text(scene);
    files[2].bytes = json::to_text(index);
    for (const auto& file : files) scratch.put("p.florn/" + file.name, file.bytes);
    const std::string message = load_message(folder_package(scratch, "p.florn"));
    // Start and end are checked apart, leaving the words between them free. The path is that of
    // "document.json" in all four cases, even where the scene body is at fault.
    EXPECT_TRUE(message.ends_with(c.message)) << message;
    EXPECT_TRUE(message.starts_with("the document at \"" + (scratch.path() / "p.florn" / "document.json").string() + "\""))
        << message;
  }
}

TEST(DocumentPackage, ScenePathsNeverLeaveThePackage) {
  ScratchFolder scratch;
  // Valid JSON beside the packages. The link made further down points at it, so a reader that
  // followed the link would not fail with the read error expected there.
  scratch.put("x.json", R"({"nodes":{}})");
  scratch.put("p.florn/document.json",
              R"({"id":"01890a5d-ac96-774b-bcce-b302099a8057","name":"D","schemaVersion":8,)"
              R"("scenes":[{"id":"a/../../x","file":"scenes/a/../../x.json","name":"S","kind":"twoD"}]})");
  // The id and the file name agree with each other here, which leaves the ".." parts of the path
  // as the ground for refusal.
  EXPECT_NE(load_message(folder_package(scratch, "p.florn")).find("invalid package entry path"), std::string::npos);

  scratch.put("q.florn/document.json",
              R"({"id":"01890a5d-ac96-774b-bcce-b302099a8057","name":"D","schemaVersion":8,)"
              R"("scenes":[{"id":"s","file":"scenes/s.json","name":"S","kind":"twoD"}]})");
  std::filesystem::create_directories(scratch.path() / "q.florn" / "scenes");
  // This time the entry's name is in order and the file itself is a link out of the package. The
  // refusal is a read error that names the scene file; the system's own reason after the colon is
  // left open.
  std::filesystem::create_symlink(scratch.path() / "x.json", scratch.path() / "q.florn" / "scenes" / "s.json");
  const std::string message = load_message(folder_package(scratch, "q.florn"));
  EXPECT_TRUE(message.starts_with("the document at \"" + (scratch.path() / "q.florn" / "scenes/s.json").string() +
                                  "\" could not be read: "))
      << message;
}

TEST(DocumentPackage, BudgetCountsTheDocumentAndItsScenes) {
  ScratchFolder scratch;
  std::string document = R"({"id":"01890a5d-ac96-774b-bcce-b302099a8057","name":"D","schemaVersion":8,)"
                         R"("scenes":[{"id":"s","file":"scenes/s.json","name":"S","kind":"twoD"}]})";
  // Trailing spaces are legal JSON whitespace, so the document still parses and fills the budget
  // to the last byte. The two bytes of "{}" then bring the total to 67108866, over the limit of
  // 67108864.
  document.resize(kDocumentReadBudget, ' ');
  scratch.put("p.florn/document.json", document);
  scratch.put("p.florn/scenes/s.json", "{}");
  auto loaded = folder_package(scratch, "p.florn").load();
  ASSERT_FALSE(loaded);
  // The error names "document.json" although the scene file is what passed the limit.
  EXPECT_EQ(loaded.error(), DocumentPackageError(DocumentPackageErrorCases::TooLarge{
                                kDocumentReadBudget, scratch.path() / "p.florn" / "document.json"}));

  // One byte more, 67108865 in all, and the document is too large on its own.
  document.push_back(' ');
  scratch.put("p.florn/document.json", document);
  EXPECT_TRUE(folder_package(scratch, "p.florn").load().error().is<DocumentPackageErrorCases::TooLarge>());
}

TEST(ContentDigest, CoversTheDocumentAndItsSceneFilesOnly) {
  ScratchFolder scratch;
  const Document document = two_scene_document();
  write_folder_package(scratch, "p.florn", document);
  const auto files = *package_files_of(document);
  // Reopens the package on every call, so files changed in between are seen. It unwraps the result
  // but not the optional, which lets a missing document be compared as a value.
  const auto digest = [&] { return *content_digest(folder_package(scratch, "p.florn")); };
  const ContentDigest first = digest();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(folder_package(scratch, "p.florn").document_identity(), document.id());

  scratch.put("p.florn/assets/b3-x", "asset");
  EXPECT_EQ(digest(), first);

  // A trailing space leaves the JSON's meaning alone but changes the digest, which covers raw
  // bytes. Putting the old bytes back restores the first value, so file times play no part.
  scratch.put("p.florn/" + files[1].name, files[1].bytes + " ");
  EXPECT_NE(digest(), first);
  scratch.put("p.florn/" + files[1].name, files[1].bytes);
  EXPECT_EQ(digest(), first);

  // Every part carries its length: moving a byte between parts is a change.
  scratch.put("p.florn/document.json", files[2].bytes.substr(0, files[2].bytes.size() - 1));
  // The line feed cut from the end of "document.json" now begins the first scene file, the next
  // part hashed. Joined without lengths, the bytes would be the same as before; with them, lengths
  // n and m become n - 1 and m + 1.
  scratch.put("p.florn/" + files[0].name, "\n" + files[0].bytes);
  EXPECT_NE(digest(), first);

  std::filesystem::remove(scratch.path() / "p.florn" / files[0].name);
  // The index is whole again and still names the removed scene file, so that file is the one cause
  // of the error.
  scratch.put("p.florn/document.json", files[2].bytes);
  auto missing = content_digest(folder_package(scratch, "p.florn"));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message().starts_with(
      "the document at \"" + (scratch.path() / "p.florn" / files[0].name).string() + "\" could not be read"));

  scratch.put("p.florn/document.json", "not json");
  // Text that is no JSON names no scene files but still has a fingerprint, while the identity
  // needs a readable envelope.
  EXPECT_TRUE(digest().has_value());
  EXPECT_EQ(folder_package(scratch, "p.florn").document_identity(), std::nullopt);
  std::filesystem::remove(scratch.path() / "p.florn" / "document.json");
  // A missing "document.json" is a success holding no digest, unlike a missing scene file, which
  // is an error.
  EXPECT_EQ(digest(), std::nullopt);
}

TEST(DocumentPackage, StoreErrorsKeepThePath) {
  const std::filesystem::path path = "/p.florn/document.json";
  using Store = application::documents::DocumentStoreErrorCases;
  // The store has no case of its own for size here: the limit moves into the text of a read error.
  EXPECT_EQ(document_store_error_from_package_error(DocumentPackageErrorCases::TooLarge{67108864, path}),
            application::documents::DocumentStoreError(
                Store::Read{path, "document exceeds the 67108864-byte read limit"}));
  EXPECT_EQ(document_store_error_from_package_error(DocumentPackageErrorCases::Invalid{path, {{"a", "b"}, {"c", "d"}}}),
            application::documents::DocumentStoreError(Store::Invalid{path, "a: b; c: d"}));
  EXPECT_EQ(DocumentPackageError(DocumentPackageErrorCases::Invalid{path, {{"a", "b\""}}}).message(),
            "the document at \"/p.florn/document.json\" failed structural validation: "
            "[DocumentValidationError { location: \"a\", problem: \"b\\\"\" }]");
}

// Documents on disk that break the tree and scene rules, refused whole at
// both ends of the road: the package's own message, which lists each
// problem in the debug form of its record, and the store's, which a person
// and a client are shown. Scene ids in these problems are written
// SceneId(…) and a child's declared parent as an optional node id, None or
// Some(NodeId(…)); node ids otherwise bare.
TEST(DocumentPackage, StructuralProblemsAreRefusedWithTheirWholeTexts) {
  ScratchFolder scratch;
  const auto in_parens = [](std::string_view type, const auto& id) { return fmt::format("{}({})", type, id); };
  const auto camera = SceneCamera{SceneCamera::Orthographic{{0.0F, 0.0F}, 1.0F}};
  struct Case {
    std::string package;
    std::vector<std::pair<std::string, std::string>> problems;
  };
  std::vector<Case> cases;
  {
    // Three index entries of one scene id.
    Document document = Document::untitled();
    const domain::SceneId id = document.add_scene(Scene::new_with_root("First", camera));
    write_folder_package(scratch, "twice.florn", document);
    json::Value index = *json::parse(scratch.get("twice.florn/document.json"));
    json::Value::Array& entries = index.find_mutable("scenes")->as_array();
    for (const char* name : {"Second", "Third"}) {
      // The copy keeps id and file, so all three entries lead to the one scene file that exists
      // and only the repeated id is wrong.
      json::Value entry = entries[0];
      entry.set("name", json::Value::string(name));
      entries.push_back(std::move(entry));
    }
    scratch.put("twice.florn/document.json", json::to_text(index));
    const std::string problem =
        "scene id " + in_parens("SceneId", id.to_string()) + " duplicates an earlier scene named \"First\"";
    // Both problems name "First": a repeat is reported against the earliest holder of the id, so
    // the third entry does not mention "Second".
    cases.push_back({"twice.florn", {{"scenes[1].id", problem}, {"scenes[2].id", problem}}});
  }
  {
    // The root lists two children; the second declares the first its parent.
    Scene scene = Scene::new_with_root("Tree", camera);
    const domain::Node first = domain::layout::testing::make_node(domain::NodeData{domain::Group{}});
    const domain::Node second = domain::layout::testing::make_node(domain::NodeData{domain::Group{}});
    ASSERT_TRUE(scene.push_root(first));
    ASSERT_TRUE(scene.push_root(second));
    Document document = Document::untitled();
    const domain::SceneId id = document.add_scene(scene);
    write_folder_package(scratch, "parent.florn", document);
    const std::string file = "parent.florn/scenes/" + id.to_string() + ".json";
    json::Value body = *json::parse(scratch.get(file));
    // Only the second node's own record changes; the root still lists it. One edit thus breaks two
    // rules: the root's child at position 1 declares another parent, and that declared parent
    // lists the node 0 times.
    body.find_mutable("nodes")->find_mutable(second.id.to_string())->set("parent",
                                                                          json::Value::string(first.id.to_string()));
    scratch.put(file, json::to_text(body));
    const std::string root = scene.root().to_string();
    cases.push_back({"parent.florn",
                     {{"scenes[0].nodes." + root + ".children[1]",
                       "child " + second.id.to_string() + " declares parent Some(" +
                           in_parens("NodeId", first.id.to_string()) + "), not " + root},
                      {"scenes[0].nodes." + second.id.to_string() + ".parent",
                       "parent " + first.id.to_string() + " lists this node 0 times; expected exactly once"}}});
  }
  {
    // Two scenes that instance each other.
    std::vector<Scene> scenes{Scene::new_with_root("One", camera), Scene::new_with_root("Two", camera)};
    for (std::size_t i = 0; i < 2; ++i) {
      domain::SceneInstance instance;
      // `1 - i` picks the other scene: 0 instances 1 and 1 instances 0.
      instance.scene = scenes[1 - i].id();
      instance.size = {10, 10};
      ASSERT_TRUE(scenes[i].push_root(domain::layout::testing::make_node(domain::NodeData{instance})));
    }
    // Ids are new on each run, so the one the message names, the lower of the two, has to be
    // worked out here.
    const domain::SceneId lower = std::min(scenes[0].id(), scenes[1].id());
    const Document good = Document::untitled();
    const Document document(good.id(), good.schema_version(), good.name(), scenes, good.styles(), good.pixel_grid(),
                            good.snap_to_pixel(), good.themes(), good.active_theme_name(), good.libraries());
    write_folder_package(scratch, "cycle.florn", document);
    cases.push_back({"cycle.florn",
                     {{"scenes", "cross-scene dependency cycle reaches scene " + in_parens("SceneId", lower.to_string())}}});
  }
  // The texts above hold no backslash or control character.
  const auto quoted = [](std::string text) {
    // The search resumes two places on, past the inserted backslash and the quote. For a"b the
    // quote moves from 1 to 2 and the search goes on at 3; resuming any earlier would find the
    // same quote forever.
    for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 2)) text.insert(at, "\\");
    return "\"" + text + "\"";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    const std::string path = (scratch.path() / c.package / "document.json").string();
    std::string listed;
    std::string joined;
    // Builds both texts from one list of problems: the record form with quotes escaped and ", "
    // between, and the plain form with "; " between. Order counts in both.
    for (const auto& [location, problem] : c.problems) {
      listed += std::string(listed.empty() ? "" : ", ") + "DocumentValidationError { location: " +
                quoted(location) + ", problem: " + quoted(problem) + " }";
      joined += std::string(joined.empty() ? "" : "; ") + location + ": " + problem;
    }
    auto loaded = folder_package(scratch, c.package).load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message(),
              "the document at \"" + path + "\" failed structural validation: [" + listed + "]");
    EXPECT_EQ(document_store_error_from_package_error(loaded.error()).message(),
              "the document at \"" + path + "\" is not readable as one: " + joined);
  }
}

}  // namespace
}  // namespace florn::infrastructure::storage
