// The outside-tool import as the workers run it, over a real approved root:
// the document named after its file with the import's notes on its first
// root, images stored in a fresh workspace, and every url that could read
// something other than a regular file below the root refused.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "editor/testing/store_fixture.hpp"
#include "editor/workers/persistence_worker.hpp"
#include "editor/workers/zqv_import.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/zqv/import_zqv.hpp"
#include "infrastructure/zqv/testing/test_assets.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using testing::StoreFixture;

// Parent folders are made first because an output stream doesn't create them. The stream is a
// temporary that closes at the end of the statement, so the bytes are on disk before the caller
// starts an import. The view carries its length, so zero bytes are written too.
void put(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copies the shared test image into a string, the form `put` takes and whose size the tests
// compare with what the provider read and counted.
std::string png_bytes() {
  const auto& png = infrastructure::zqv::testing::tiny_png();
  return std::string(png.begin(), png.end());
}

// The image url is relative, so it is found only when the picture lies in an `img` folder beside
// the board itself.
const std::string kBoard =
    R"({"version": "2.21", "children": [{"id": "r", "type": "rectangle", "width": 10, "height": 10,)"
    R"( "fill": [{"type": "image", "url": "./img/a.png"}]}]})";

// A store of its own for each test. A test asks for an ordinary request and then changes just the
// field it is about: the read limit, the root id or the importer.
struct ImportRoot {
  StoreFixture fixture;
  ZqvImportRequest request(std::string relative) const {
    return ZqvImportRequest{StoreFixture::at(std::move(relative)),
                            std::make_shared<const infrastructure::zqv::TovrekImporter>(), fixture.store(),
                            fixture.store()};
  }
};

TEST(ZqvImport, NamesTheDocumentAfterItsFileNotesItsWarningsAndStoresItsImages) {
  ImportRoot root;
  // The picture sits below `boards`, not at the root's top level, so the url must be joined to the
  // board's folder: `boards` and `./img/a.png` give `boards/img/a.png`.
  put(root.fixture.root() / "boards" / "img" / "a.png", png_bytes());
  put(root.fixture.root() / "boards" / "Board.zqv", kBoard);
  auto imported = run_zqv_import(root.request("boards/Board.zqv"));
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(imported->document.name(), "Board");
  const domain::Scene& first = imported->document.scenes().front();
  // Asserted, not just expected, because the next check indexes the first warning.
  ASSERT_EQ(first.node(first.root())->import_warnings.size(), 1U);
  EXPECT_TRUE(first.node(first.root())->import_warnings[0].starts_with("Tovrek document notes: ["))
      << first.node(first.root())->import_warnings[0];
  // An asset's id is derived from its bytes, so the test can work out the id by itself and ask the
  // workspace for exactly this image.
  const auto id = domain::AssetId::from_content(infrastructure::zqv::testing::tiny_png());
  ASSERT_TRUE(imported->workspace);
  EXPECT_TRUE(imported->workspace->load(id)) << "the image went into the import's workspace";

  // Only an exact ".zqv" ending is taken off; with no warnings the note is [].
  put(root.fixture.root() / "Plain.ZQV", R"({"version": "2.21", "children": []})");
  auto plain = run_zqv_import(root.request("Plain.ZQV"));
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(plain->document.name(), "Plain.ZQV");
  // A document without children may come back without scenes, and `front()` on an empty list is
  // undefined.
  if (!plain->document.scenes().empty()) {
    const domain::Scene& scene = plain->document.scenes().front();
    EXPECT_EQ(scene.node(scene.root())->import_warnings,
              std::vector<std::string>{"Tovrek document notes: " + std::string(plain->warnings.empty() ? "[]" : "")})
        << "with warnings the note lists them";
  }
}

TEST(ZqvImport, RefusalsOfTheSource) {
  ImportRoot root;
  // C3 opens a two-byte UTF-8 sequence and needs a byte from 80 to BF after it; 28 is not one. The
  // JSON around it is well formed, so the encoding alone causes the refusal.
  put(root.fixture.root() / "bad.zqv", std::string("{\"version\": \"\xC3\x28\"}"));
  // Valid UTF-8 and valid JSON, but an array where the importer expects an object: it passes the
  // reading step and is refused by the importer.
  put(root.fixture.root() / "broken.zqv", "[]");
  // A folder that carries the document ending, to show that the name alone does not make it a
  // source.
  std::filesystem::create_directories(root.fixture.root() / "folder.zqv");
  struct Case {
    std::string path, refusal;
  };
  // Missing, not a regular file and outside the root share one text, so the message does not tell
  // the caller which of them it was.
  const Case cases[] = {
      {"bad.zqv", "Tovrek source is not UTF-8"},
      {"missing.zqv", "Tovrek source is not approved or unavailable"},
      {"folder.zqv", "Tovrek source is not approved or unavailable"},
      {"../outside.zqv", "Tovrek source is not approved or unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto refused = run_zqv_import(root.request(c.path));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), c.refusal);
  }
  // The same file was refused above for its encoding. Under a root id that the store has not
  // approved the text must be the approval one, which shows that the root is checked before the
  // content.
  auto request = root.request("bad.zqv");
  request.source.root = *application::documents::ProjectRootId::from_value(7);
  EXPECT_EQ(run_zqv_import(request).error(), "Tovrek source is not approved or unavailable");
  // The importer's refusal keeps its one prefix.
  auto broken = run_zqv_import(root.request("broken.zqv"));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(),
            "Tovrek import refused: JSON: invalid type: sequence, expected struct ZqvDocument at line 1 column 1");

  // A source past the read limit is not read.
  auto limited = root.request("broken.zqv");
  // The file holds the two bytes `[]`, one more than this limit. The text differs from the
  // importer's refusal above, so the importer never saw it.
  limited.limits.read = 1;
  EXPECT_EQ(run_zqv_import(limited).error(), "Tovrek source is not approved or unavailable");
}

// An importer that hands back one scene whose root holds `child` and had
// import warnings of its own.
struct OneSceneImporter final : application::zqv::ZqvImporter {
  // Filled in by the test before the import starts; `import` is const and inserts it below the
  // root.
  domain::Node child;
  std::string debug_description() const override { return "one scene"; }
  base::Result<application::zqv::ZqvImport, application::zqv::ZqvRefusal> import(
      std::string_view, application::zqv::ZqvAssets&) const override {
    // The root gets the warning `earlier` so that the test can tell replacing the list from
    // appending to it.
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    (void)scene.edit_node(scene.root(), [](domain::Node& root) { root.import_warnings = {"earlier"}; });
    (void)scene.insert(scene.root(), child, 0);
    domain::Document document = domain::Document::untitled();
    document.add_scene(std::move(scene));
    // One warning as a pair of path and message; the note spells it as a JSON object with those
    // two keys.
    return application::zqv::ZqvImport{std::move(document), {{"version", "read with the newest schema"}}};
  }
};

// The note reaches the document through the scene's stored form: the root's
// earlier warnings give way to the one note, and a scene that could not be
// stored and read back fails the import with the writer's words.
TEST(ZqvImport, TheNoteIsSetThroughTheStoredSceneWhichMustReadBack) {
  ImportRoot root;
  // The importer ignores the text, but the import still reads the source first, so a readable file
  // must exist.
  put(root.fixture.root() / "Doc.zqv", R"({"version": "2.21", "children": []})");
  // An empty `refusal` means that the import must succeed.
  struct Case {
    const char* what;
    domain::NodeData data;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"a frame", domain::NodeData{domain::Frame::with_size(10, 10)}, std::nullopt},
      {"a kept payload that is no object",
       domain::NodeData{domain::UnknownNode{"widget", json::Value::array({json::Value::integer(1)})}},
       "unknown node payload must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto importer = std::make_shared<OneSceneImporter>();
    // The id is kept in the importer so that the node can be looked up by it after the scene was
    // stored and read back.
    importer->child.id = domain::NodeId::fresh();
    importer->child.data = c.data;
    ZqvImportRequest request = root.request("Doc.zqv");
    request.importer = importer;
    auto imported = run_zqv_import(request);
    // Ends the test on a mismatch, so the branches below may use the error or the value without
    // asking again.
    ASSERT_EQ(imported.has_value(), !c.refusal.has_value());
    if (c.refusal) {
      EXPECT_EQ(imported.error(), *c.refusal);
      continue;
    }
    const domain::Scene& scene = imported->document.scenes().front();
    // Compares the whole list: `earlier` must be gone and the note must be the only entry.
    EXPECT_EQ(scene.node(scene.root())->import_warnings,
              std::vector<std::string>{
                  R"(Tovrek document notes: [{"path":"version","message":"read with the newest schema"}])"});
    EXPECT_NE(scene.node(importer->child.id), nullptr);
  }
}

TEST(ZqvImportAssets, TheProviderRefusesUrlsOutsideTheSourceAndReadsOnesThatStayInside) {
  StoreFixture fixture;
  // The file exists, so the refusals below come from how the url is written, not from a missing
  // image.
  put(fixture.root() / "x.png", png_bytes());
  auto workspace = fixture.store()->create_workspace();
  ASSERT_TRUE(workspace);
  // The source sits at the root's top level.
  ZqvImportAssets assets(fixture.store(), StoreFixture::at("").root, {}, *workspace);
  struct Case {
    std::string url, refusal;
  };
  // The url with a zero byte is built with its length, 6, because a plain literal would end at
  // `x`. The last url passes through a folder `a` that was never made: the path is worked out as
  // text before anything is opened.
  const Case cases[] = {
      {"../x.png", "image URL leaves the approved root"},
      {"/x.png", "image URL must be relative to the .zqv file"},
      {"c:x.png", "image URL must be relative to the .zqv file"},
      {std::string("x\0.png", 6), "image URL must be relative to the .zqv file"},
      {"./a/../x.png", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto read = assets.image(c.url);
    if (c.refusal.empty()) {
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(read->size(), png_bytes().size());
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.refusal);
    }
  }
}

TEST(ZqvImportAssets, ImagesMayFillTheBudgetExactlyAndOneByteMoreIsRefused) {
  // The defaults, written once.
  EXPECT_EQ(ZqvImportLimits{}.read, 33554432U);
  // 268435456 is 256 × 1048576 and the read limit is 32 × 1048576, so the default budget holds
  // eight images of the largest size.
  EXPECT_EQ(ZqvImportLimits{}.images, 268435456U);
  EXPECT_EQ(zqv_image_budget_refusal(ZqvImportLimits{}.images), "imported images exceed the 256 MiB limit");

  StoreFixture fixture;
  constexpr std::uint64_t kMiB = 1048576;
  put(fixture.root() / "a.bin", std::string(kMiB, 'a'));
  put(fixture.root() / "b.bin", std::string(kMiB, 'b'));
  put(fixture.root() / "c.bin", "c");
  // One byte past the read limit of 1 MiB set below.
  put(fixture.root() / "big.bin", std::string(kMiB + 1, 'd'));
  auto workspace = fixture.store()->create_workspace();
  ASSERT_TRUE(workspace);
  ZqvImportAssets assets(fixture.store(), StoreFixture::at("").root, {}, *workspace, ZqvImportLimits{kMiB, 2 * kMiB});
  // One image past the read limit is not read and not counted.
  EXPECT_EQ(assets.image("big.bin").error(), "image source is not approved or unavailable");
  EXPECT_EQ(assets.imported_bytes(), 0U);
  EXPECT_TRUE(assets.image("a.bin"));
  // With `a.bin` this reaches 2097152 bytes, exactly the budget, and is still accepted; the single
  // byte of `c.bin` would make 2097153.
  EXPECT_TRUE(assets.image("b.bin"));
  EXPECT_EQ(assets.imported_bytes(), 2 * kMiB);
  EXPECT_EQ(assets.image("c.bin").error(), "imported images exceed the 2 MiB limit");
}

TEST(ZqvImportAssets, ResolvesUrlsBelowTheSourceFolderOnly) {
  struct Case {
    std::vector<std::string> folder;
    std::string url, resolved, refusal;
  };
  // No files are made here, as resolving works on text only. From folder `x`, `..\y/b.png` steps
  // out of `x` and gives `y/b.png`, so a backslash separates like a slash; the empty part in
  // `sub//c.png` is dropped. From the top level a single `..` already leaves the root.
  const Case cases[] = {
      {{}, "a.png", "a.png", ""},
      {{}, "./sub/../a.png", "a.png", ""},
      {{"x"}, "..\\y/b.png", "y/b.png", ""},
      {{"x"}, "sub//c.png", "x/sub/c.png", ""},
      {{}, "../a.png", "", "image URL leaves the approved root"},
      {{}, "/a.png", "", "image URL must be relative to the .zqv file"},
      {{}, "\\a.png", "", "image URL must be relative to the .zqv file"},
      {{}, "c:a.png", "", "image URL must be relative to the .zqv file"},
      {{}, std::string("a\0.png", 6), "", "image URL must be relative to the .zqv file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto resolved = resolve_zqv_image_url(c.folder, c.url);
    if (c.refusal.empty()) {
      EXPECT_EQ(resolved, c.resolved);
    } else {
      EXPECT_EQ(resolved.error(), c.refusal);
    }
  }
}

// The importer hands urls through as the document spells them: whatever
// they name, only a regular file below the root is ever read.
TEST(ZqvImportAssets, RefusesFoldersLinksAndSpecialFilesWithoutReadingThem) {
  StoreFixture fixture;
  const auto root = fixture.root();
  put(root / "boards" / "pic.png", png_bytes());
  // Reached below through the `up` link, so its refusal shows that a link in the middle of a path
  // is refused, not just one at its end.
  put(fixture.scratch().path() / "secret.png", png_bytes());
  std::filesystem::create_directories(root / "boards" / "folder.png");
  // The target is the very file that can be read directly, so only its being a link can explain
  // the refusal.
  std::filesystem::create_symlink(root / "boards" / "pic.png", root / "boards" / "link.png");
  std::filesystem::create_symlink(fixture.scratch().path(), root / "boards" / "up");
  // Nothing writes to the FIFO: a plain blocking open for reading would hang the test instead of
  // failing it.
  ASSERT_EQ(::mkfifo((root / "boards" / "fifo.png").c_str(), 0600), 0);
  auto workspace = fixture.store()->create_workspace();
  ASSERT_TRUE(workspace);
  ZqvImportAssets assets(fixture.store(), StoreFixture::at("").root, {"boards"}, *workspace);

  // Read before the refusals, so that the counter starts from a known size that is not zero.
  EXPECT_TRUE(assets.image("pic.png"));
  EXPECT_EQ(assets.imported_bytes(), png_bytes().size());
  // From `boards`, `..` names the root itself and `sub/..` names `boards`: both stay inside, but
  // they are folders.
  for (const char* url : {"folder.png", "folder.png/", "link.png", "fifo.png", "up/secret.png", ".", "", "..",
                          "sub/..", "/dev/zero"}) {
    SCOPED_TRACE(url);
    auto refused = assets.image(url);
    ASSERT_FALSE(refused);
    // Either text is accepted for each url, as `/dev/zero` is refused for its form and the folders
    // and links for what they are.
    const bool relative_refusal = refused.error() == "image URL must be relative to the .zqv file";
    EXPECT_TRUE(refused.error() == "image source is not approved or unavailable" || relative_refusal)
        << refused.error();
  }
  EXPECT_EQ(assets.imported_bytes(), png_bytes().size()) << "nothing refused was counted";

  EXPECT_TRUE(assets.font_available("inter")) << "the editor's own family, ASCII case folded";
  EXPECT_FALSE(assets.font_available("No Such Family 12345"));
  EXPECT_TRUE(assets.lucide_icon("star"));
  EXPECT_FALSE(assets.lucide_icon("no-such-icon"));
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
