/*
 * Checks the package store against real files: which package paths it accepts, how approved roots
 * are numbered, how links and missing or damaged packages are reported, and whether repeated opens
 * and saves give back their tree memory. The store tests open a store over roots in a scratch
 * folder and name a package by root number and relative path. A package may be a folder of files
 * or a single zip file, and both forms go through the same store calls. Messages are compared as
 * text, so new wording in the store, the JSON reader or libzip fails these tests.
 */
#include "infrastructure/storage/scoped_package_store.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/tree_blocks_alive.hpp"
#include "base/json/writer.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/storage/testing/raw_zip.hpp"
#include "infrastructure/storage/zip_container.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using application::documents::DocumentStoreError;
using application::documents::PackageLocator;
using application::documents::ProjectRootId;
using testing::raw_zip;
using testing::ScratchFolder;

// Dereferences the result of `from_value` unchecked, so `root` must be a number it accepts;
// whether a store has approved that root is a separate question, which tests ask with 7.
PackageLocator at(std::uint32_t root, std::string relative) {
  return PackageLocator{*ProjectRootId::from_value(root), std::move(relative)};
}

// Each refused text is paired with the rule that must name it. "P.FLORN" shows that the extension
// is matched by case, and ".florn" that an extension with nothing before it does not count as a
// package name.
TEST(PackagePath, RulesGiveTheirTexts) {
  const std::string portable = "package path must contain only portable normal relative components";
  const std::string extension = "package path must end in .florn";
  const std::pair<const char*, std::string> refused[] = {
      {"", "package path must not be empty"}, {"a//b.florn", portable}, {"/a.florn", portable},
      {"a/./b.florn", portable}, {"a/../b.florn", portable}, {"a/", portable}, {"C:x.florn", portable},
      {"a:b.florn", portable}, {"P.FLORN", extension}, {".florn", extension}, {"a.florn.bak", extension},
  };
  for (const auto& [text, detail] : refused) {
    SCOPED_TRACE(text);
    // The second argument is only the place named in the error: "/r/x" comes back unchanged in
    // `Unusable`, and nothing has to exist there.
    auto result = validate_package_path(text, "/r/x");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), DocumentStoreError(application::documents::DocumentStoreErrorCases::Unusable{"/r/x", detail}));
  }
  // An accepted path comes back split into its components, and further dots in the last one are
  // allowed.
  EXPECT_EQ(*validate_package_path("a/x.y.florn", "/r"), (std::vector<std::string>{"a", "x.y.florn"}));
  // A backslash does not separate components here, so this is one file name and not a folder "a"
  // holding "b.florn".
  EXPECT_EQ(*validate_package_path("a\\b.florn", "/r"), std::vector<std::string>{"a\\b.florn"});
}

TEST(ScopedPackageStore, RootsAreNumberedAndNamed) {
  ScratchFolder scratch;
  std::filesystem::create_directory(scratch.path() / "Projects");
  // Numbers follow the order of this list from 1, so "/" is root 1 and "Projects" is root 2. The
  // other tests rely on this when they use `at(1, ...)` for their single root.
  auto store = ScopedPackageStore::open({"/", scratch.path() / "Projects"});
  ASSERT_TRUE(store);
  const auto roots = (*store)->roots();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0].display_name, "/");
  EXPECT_EQ(roots[1].display_name, "Projects");
  EXPECT_EQ(roots[1].id.value(), 2u);
  EXPECT_EQ(ScopedPackageStore::open({"relative"}).error().message(),
            "approved project root \"relative\" could not be opened: approved project roots must be absolute paths");

  // With two roots open, 7 is a well-formed number that no root has, so the refusal must come from
  // the lookup of the root and not from the path.
  auto missing = (*store)->open_package(at(7, "x.florn"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "\"x.florn\" is not a usable place for a document: project root 7 is not approved");
}

// Links are refused both as a folder on the way and as the package itself, even where the target
// lies inside the approved root, so the root's boundary alone does not decide the result.
TEST(ScopedPackageStore, ResolvesFolderByFolderWithoutLinks) {
  ScratchFolder scratch;
  const domain::Document document = [] {
    auto d = domain::Document::untitled();
    d.add_scene(domain::Scene::new_with_root("S", domain::SceneCamera{domain::SceneCamera::Orthographic{{0.0F, 0.0F}, 1.0F}}));
    return d;
  }();
  // The files are held in a vector of their own because a range-for keeps alive just the object it
  // binds to; looping straight over the dereferenced temporary could leave it with a destroyed
  // result.
  for (const auto& file : std::vector<PackageFile>(*package_files_of(document))) scratch.put("root/a/b.florn/" + file.name, file.bytes);
  std::filesystem::create_directory(scratch.path() / "outside");
  std::filesystem::create_directory_symlink(scratch.path() / "root" / "a", scratch.path() / "root" / "link");
  // Here the last component is the link, while "link" above stands in for a parent folder; the two
  // cases are refused with the same ending.
  std::filesystem::create_directory_symlink(scratch.path() / "root" / "a" / "b.florn", scratch.path() / "root" / "c.florn");
  auto store = *ScopedPackageStore::open({scratch.path() / "root"});

  auto opened = store->open_document(at(1, "a/b.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  // Comparing the JSON texts checks that the document read from disk carries the same content as
  // the one the files were made from.
  EXPECT_EQ(json::to_text(*format::document_to_json_value(*opened)),
            json::to_text(*format::document_to_json_value(document)));
  // Opening a document also records it in `observed()`, under the full path of the package.
  EXPECT_TRUE(store->observed()->find(scratch.path() / "root" / "a" / "b.florn").has_value());

  for (const char* relative : {"link/b.florn", "c.florn"}) {
    SCOPED_TRACE(relative);
    auto refused = store->open_package(at(1, relative));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message().ends_with("is not a usable place for a document: path is not approved or unavailable"))
        << refused.error().message();
  }
  auto missing = store->open_package(at(1, "a/none.florn"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "no document is at \"" + (scratch.path() / "root/a/none.florn").string() + "\"");
}

// `open` gives one and the same message for an absent package, an empty folder, a link, a path
// that climbs out and an unknown root, so the caller cannot tell from it which was the case.
// `open_package`, tested above, does tell them apart.
TEST(ScopedPackageStore, OpenNamesNoPathItCannotReach) {
  ScratchFolder scratch;
  const std::filesystem::path root = scratch.path() / "r";
  const auto files = *package_files_of(domain::Document::untitled());
  for (const auto& file : files) scratch.put("r/real.florn/" + file.name, file.bytes);
  std::filesystem::create_directories(root / "e.florn");
  std::filesystem::create_directory_symlink(root / "real.florn", root / "link.florn");
  std::filesystem::create_directory_symlink(root, root / "linked");
  scratch.put("r/bad.florn/document.json", "{");
  scratch.put("r/newer.florn/document.json", R"({"schemaVersion":99})");
  std::filesystem::create_directories(root / "dir.florn" / "document.json");
  auto store = *ScopedPackageStore::open({root});
  // Shows that the package itself is good, so the link cases below can fail only because of the
  // way they reach it.
  ASSERT_TRUE(store->open(at(1, "real.florn"))) << "the package the links lead to opens";

  // "../r/real.florn" would lead back to the good package if it were resolved, and still must not
  // open.
  const std::pair<std::uint32_t, const char*> unreachable[] = {
      {1, "e.florn"},           {1, "none.florn"}, {1, "sub/none.florn"}, {1, "link.florn"},
      {1, "linked/real.florn"}, {1, "../r/real.florn"}, {7, "a.florn"},
  };
  for (const auto& [id, relative] : unreachable) {
    SCOPED_TRACE(relative);
    auto opened = store->open(at(id, relative));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message(), "that document is not available");
  }

  // A package that is there but cannot be read as a document says so.
  const std::string shown = (root / "").string();
  const std::pair<const char*, std::string> refused[] = {
      {"dir.florn", "the document at \"" + shown + "dir.florn/document.json\" could not be read: not a regular file"},
      {"bad.florn", "the document at \"" + shown +
                        "bad.florn/document.json\" is not readable as one: EOF while parsing an object at line 1 "
                        "column 1"},
      {"newer.florn", "the document at \"" + shown +
                          "newer.florn/document.json\" cannot be opened by this build: document schema version 99 "
                          "is not supported (this build writes 8)"},
  };
  for (const auto& [relative, text] : refused) {
    SCOPED_TRACE(relative);
    auto opened = store->open(at(1, relative));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message(), text);
  }
}

// A damaged zip package is there: whoever opens it learns it cannot be
// read, never that no document is at its place. An archive that holds no
// "document.json" is the zip form of an empty package folder, which holds
// no document.
TEST(ScopedPackageStore, ADamagedZipPackageIsAReadError) {
  ScratchFolder scratch;
  const std::filesystem::path root = scratch.path() / "r";
  std::filesystem::create_directories(root);
  const auto files = *package_files_of(domain::Document::untitled());
  const std::string& document = files.front().bytes;
  // `files.front()` must be the document, since its bytes are stored under that name in the
  // archives below; a change of file order would otherwise make the later failures misleading.
  ASSERT_EQ(files.front().name, "document.json");
  const auto size = static_cast<std::uint32_t>(document.size());
  scratch.put("r/whole.florn", raw_zip({{"document.json", document, size}}));
  scratch.put("r/twice.florn", raw_zip({{"document.json", document, size}, {"document.json", document, size}}));
  // The end record claims 3 entries where one is present, which libzip reports when it opens the
  // archive.
  scratch.put("r/count.florn", raw_zip({{"document.json", document, size}}, 3));
  // The declared size is 10 bytes more than the data here and one byte less in the next archive.
  // Both open normally, and the mismatch appears when the entry is read to its end.
  scratch.put("r/short.florn", raw_zip({{"document.json", document, size + 10}}));
  scratch.put("r/long.florn", raw_zip({{"document.json", document, size - 1}}));
  // The local header takes 30 bytes and the name 13, so 40 bytes end inside the name, with no end
  // record left to recognise an archive by.
  scratch.put("r/cut.florn", raw_zip({{"document.json", document, size}}).substr(0, 40));
  scratch.put("r/empty.florn", raw_zip({}));
  auto store = *ScopedPackageStore::open({root});
  ASSERT_TRUE(store->open(at(1, "whole.florn"))) << "the sound archive opens";

  const std::string shown = (root / "").string();
  const std::pair<const char*, std::string> refused[] = {
      {"twice.florn", "the document at \"" + shown + "twice.florn\" could not be read: duplicate zip entry"},
      {"count.florn", "the document at \"" + shown + "count.florn\" could not be read: Zip archive inconsistent"},
      {"short.florn", "the document at \"" + shown + "short.florn/document.json\" could not be read: Zip archive inconsistent"},
      {"long.florn", "the document at \"" + shown + "long.florn/document.json\" could not be read: Zip archive inconsistent"},
      {"cut.florn", "the document at \"" + shown + "cut.florn\" could not be read: Not a zip archive"},
      {"empty.florn", "that document is not available"},
  };
  for (const auto& [relative, text] : refused) {
    SCOPED_TRACE(relative);
    auto opened = store->open(at(1, relative));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message(), text);
  }
}

// A document of 600 scenes has a scene index past the size of text from
// which the reader gives a tree blocks of its own, and opening it changes
// that tree (each index entry takes its scene file's members). Opened,
// edited, saved (the save reads the staged package back) and reopened, in
// both package forms and round after round, it gives back every block.
TEST(ScopedPackageStore, ALargeDocumentOpenedEditedSavedAndReopenedGivesBackEveryTreeBlock) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  domain::Document document = domain::Document::untitled();
  std::vector<domain::SceneId> scenes;
  for (int n = 0; n < 600; ++n) {
    scenes.push_back(document.add_scene(domain::Scene::new_with_root(
        "Scene " + std::to_string(n), domain::SceneCamera{domain::SceneCamera::Orthographic{{0.0F, 0.0F}, 1.0F}})));
  }
  // Committing a container whose file is missing leaves an empty but valid zip, so the first save
  // finds a zip file at "z.florn" and nothing at "f.florn". That is how the two package forms are
  // set up.
  ASSERT_TRUE(std::move(*ZipContainer::open(scratch.fd(), "z.florn", true)).commit());
  for (const std::string relative : {"f.florn", "z.florn"}) {
    SCOPED_TRACE(relative);
    auto saved = store->save(at(1, relative), document, nullptr);
    ASSERT_TRUE(saved) << saved.error().message();
    const auto index = *store->open_package(at(1, relative))->read_document_json();
    // Confirms that the index really is at least 65536 bytes, about 110 for each of the 600
    // scenes; with a smaller one the test would pass without reaching the case it is for.
    ASSERT_GE(index.size(), std::size_t{64} << 10);
  }
  std::size_t first = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Both forms still hold the state from before this round's rename, so each is compared with
    // this copy, and with `document` once it has been edited and saved.
    const domain::Document before = document;
    // Picks scenes 7, 107 and 207, so each round changes a different scene file.
    ASSERT_TRUE(document.rename_scene(scenes[round * 100 + 7], "Renamed in round " + std::to_string(round)));
    for (const std::string relative : {"f.florn", "z.florn"}) {
      SCOPED_TRACE(relative);
      auto opened = store->open(at(1, relative));
      ASSERT_TRUE(opened) << opened.error().message();
      ASSERT_EQ(opened->document, before);
      ASSERT_TRUE(opened->document.rename_scene(scenes[round * 100 + 7], "Renamed in round " + std::to_string(round)));
      auto saved = store->save(at(1, relative), opened->document, opened->assets);
      ASSERT_TRUE(saved) << saved.error().message();
      auto reopened = store->open(at(1, relative));
      ASSERT_TRUE(reopened) << reopened.error().message();
      EXPECT_EQ(reopened->document, document);
    }
    // Each thread that read keeps the block it fills, and no more.
    if (round == 0) first = json::tree_blocks_alive();
    EXPECT_EQ(json::tree_blocks_alive(), first);
  }
  EXPECT_LE(first, 2u);
}

}  // namespace
}  // namespace florn::infrastructure::storage
