/*
 * Exercises the asset store in its folder, read-only and zip forms, then whole package saves that
 * carry assets. The store tests insert and load through real descriptors, and damage files behind
 * the store's back to see which error kind results. The save tests build documents whose images
 * name assets by id, prepare and commit them through `ScopedPackageStore`, then reopen the package
 * and compare. Scratch folders keep the tests apart; the one shared archive is the one two
 * processes write at once.
 */
#include "infrastructure/storage/asset_store.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/storage/package_save.hpp"
#include "infrastructure/storage/testing/raw_zip.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "infrastructure/storage/testing/test_processes_and_assets.hpp"
#include "infrastructure/storage/zip_container.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using application::assets::AssetErrorCases;
using application::assets::Bytes;
using application::documents::PackageLocator;
using application::documents::ProjectRootId;
using domain::AssetId;
using testing::ScratchFolder;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Adds quotes without escaping, so it matches the store's messages just for paths that hold
// nothing to escape.
std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

TEST(AssetStore, FolderFormStoresByContentAndChecksEveryLoad) {
  ScratchFolder scratch;
  scratch.put("p.florn/document.json", "{}");
  const auto package = scratch.path() / "p.florn";
  // The store opens "assets" beneath this handle and keeps that one, not this.
  OwnedFd folder(::open(package.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  auto store = AssetStore::open(folder.get(), package);
  ASSERT_TRUE(store) << store.error().message();
  EXPECT_EQ(store->display_path(), package / "assets");

  const Bytes png = bytes_of("not really a png");
  const AssetId id = *store->insert(png);
  EXPECT_EQ(id, AssetId::from_content(png));
  // Inserting the same bytes again gives the same id. The listing below must then hold a single
  // file, which also shows that the atomic write leaves no temporary file behind.
  EXPECT_EQ(*store->insert(png), id);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(package / "assets")) {
    files.push_back(entry.path().filename());
  }
  EXPECT_EQ(files, std::vector<std::string>{id.to_string()});
  EXPECT_EQ(*store->load(id), png);
  // The text has 16 bytes: a limit of 16 passes here and the limit of 15 below fails.
  EXPECT_EQ(*store->load_bounded(id, png.size()), png);

  // One byte under the stored size is too large, through the store and the port.
  const std::string too_large = fmt::format("the asset `{}` exceeds the {}-byte read limit", id, png.size() - 1);
  EXPECT_EQ(store->load_stored(id, png.size() - 1).error().message(), too_large);
  EXPECT_EQ(store->load_bounded(id, png.size() - 1).error(),
            application::assets::AssetError(AssetErrorCases::TooLarge{id, png.size() - 1}));
  EXPECT_EQ(store->load_bounded(id, png.size() - 1).error().message(), too_large);

  // Bytes changed on disk no longer match their name.
  scratch.put("p.florn/assets/" + id.to_string(), "changed");
  // The file keeps the name `id` while its content now hashes to `found`, so the message must give
  // them in that order.
  const AssetId found = AssetId::from_content(bytes_of("changed"));
  const std::string mismatch = fmt::format(
      "the asset stored as `{}` hashes to `{}`; its bytes are not the bytes the document asked for", id, found);
  EXPECT_EQ(store->load(id).error().message(), mismatch);
  EXPECT_TRUE(store->load(id).error().is<AssetErrorCases::Mismatch>());

  const AssetId absent = AssetId::from_content(bytes_of("absent"));
  EXPECT_EQ(store->load(absent).error().message(), fmt::format("no asset `{}` is in this package", absent));
  EXPECT_TRUE(store->load(absent).error().is<AssetErrorCases::Missing>());

  // A link in place of an asset is not followed, and is a read failure.
  std::filesystem::create_symlink(package / "document.json", package / "assets" / absent.to_string());
  // The link's name exists, so Missing would be wrong, and its target is readable, so following it
  // would end in Mismatch on the bytes "{}". Read shows that the link itself was refused.
  auto linked = store->load(absent);
  ASSERT_FALSE(linked);
  EXPECT_TRUE(linked.error().is<AssetErrorCases::Read>()) << linked.error().message();
  // The prefix comes twice: the store words its read failure, and the port takes that whole
  // sentence as its reason.
  EXPECT_TRUE(linked.error().message().starts_with(
      fmt::format("the asset `{0}` could not be read: the asset `{0}` could not be read: ", absent)))
      << linked.error().message();
}

TEST(AssetStore, ReadOnlyWithoutAnAssetsFolderHoldsNothing) {
  ScratchFolder scratch;
  scratch.put("p.florn/document.json", "{}");
  const auto package = scratch.path() / "p.florn";
  OwnedFd folder(::open(package.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  auto store = AssetStore::read_only(folder.get(), package);
  ASSERT_TRUE(store) << store.error().message();
  const Bytes bytes = bytes_of("x");
  const AssetId id = AssetId::from_content(bytes);
  EXPECT_EQ(store->load(id).error().message(), fmt::format("no asset `{}` is in this package", id));
  // This error comes straight from the store, not through the port, so the prefix stands once.
  EXPECT_EQ(store->insert(bytes).error().message(),
            fmt::format("the asset `{}` could not be written: the package has no assets directory", id));
  EXPECT_FALSE(scratch.has("p.florn/assets"));

  // "assets" as a link out of the package is refused, never followed.
  std::filesystem::create_directory_symlink(scratch.path(), package / "assets");
  // A name that is present but cannot be opened as a folder is not the NotFound that `read_only`
  // accepts, so Prepare reaches the caller.
  auto refused = AssetStore::read_only(folder.get(), package);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message().starts_with("the package at " + quoted(package) +
                                                    " could not be prepared to hold assets: "))
      << refused.error().message();
  // Here `mkdirat` meets the link and reports EEXIST, which is let through; the open after it is
  // what refuses.
  EXPECT_FALSE(AssetStore::open(folder.get(), package));
}

TEST(AssetStore, ZipFormReadsAndRewritesTheArchive) {
  ScratchFolder scratch;
  // An insert opens the archive without asking for it to be created, so an empty one is committed
  // first.
  ASSERT_TRUE(std::move(*ZipContainer::open(scratch.fd(), "z.florn", true)).commit());
  auto store = AssetStore::in_zip(scratch.fd(), "z.florn", scratch.path() / "z.florn");
  ASSERT_TRUE(store) << store.error().message();
  EXPECT_EQ(store->display_path(), scratch.path() / "z.florn" / "assets");
  const Bytes bytes = bytes_of("zipped asset");
  const AssetId id = AssetId::from_content(bytes);
  // The archive opens but has no such entry, which is Missing and not Read.
  EXPECT_TRUE(store->load(id).error().is<AssetErrorCases::Missing>());
  ASSERT_EQ(*store->insert(bytes), id);
  EXPECT_EQ(*store->load(id), bytes);
  EXPECT_TRUE(store->load_bounded(id, 3).error().is<AssetErrorCases::TooLarge>());
  // Opened apart from the store to see what the commit really wrote: one entry, under its
  // "assets/" name.
  auto zip = ZipContainer::open(scratch.fd(), "z.florn");
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->list(""), std::vector<std::string>{asset_entry_name(id)});
  // The rewrite leaves the save lock and nothing else beside the archive.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) names.push_back(entry.path().filename());
  // Directory iteration has no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".florn-save.lock", "z.florn"}));

  // A file that is no archive is a read failure.
  scratch.put("bad.florn", "not a zip");
  auto bad = AssetStore::in_zip(scratch.fd(), "bad.florn", scratch.path() / "bad.florn");
  // Making the store succeeds because the archive is not read until the first load.
  ASSERT_TRUE(bad);
  EXPECT_TRUE(bad->load(id).error().is<AssetErrorCases::Read>());
}

TEST(AssetStore, ConcurrentZipInsertsFromTwoProcessesLoseNothing) {
  ScratchFolder scratch;
  ASSERT_TRUE(std::move(*ZipContainer::open(scratch.fd(), "z.florn", true)).commit());
  // The tag is part of each text, "a-0" to "a-11" and "b-0" to "b-11", so the two processes insert
  // 24 different assets.
  constexpr int kEach = 12;
  // Gives a plain result instead of using test assertions, since a failure recorded in the child
  // process would never reach the parent's report.
  const auto insert_all = [&](char tag) {
    auto store = AssetStore::in_zip(scratch.fd(), "z.florn", scratch.path() / "z.florn");
    for (int i = 0; i < kEach; ++i) {
      if (!store || !store->insert(bytes_of(fmt::format("{}-{}", tag, i)))) return false;
    }
    return true;
  };
  const pid_t other = ::fork();
  // `_exit` ends the child without running destructors or flushing buffers copied from the parent,
  // so the child does not destroy `scratch` while the parent still works in it.
  if (other == 0) ::_exit(insert_all('b') ? 0 : 1);
  EXPECT_TRUE(insert_all('a'));
  // The child must have ended before the archive is checked, or its last inserts could still be on
  // their way.
  int status = 0;
  ::waitpid(other, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto store = *AssetStore::in_zip(scratch.fd(), "z.florn", scratch.path() / "z.florn");
  for (const char tag : {'a', 'b'}) {
    for (int i = 0; i < kEach; ++i) {
      const Bytes bytes = bytes_of(fmt::format("{}-{}", tag, i));
      // A rewrite lost to the other process would show here as a Missing error for that tag and
      // number.
      EXPECT_EQ(store.load(AssetId::from_content(bytes)), bytes) << tag << i;
    }
  }
}

// --- packages saved with assets, end to end

PackageLocator at(std::string relative) { return PackageLocator{*ProjectRootId::from_value(1), std::move(relative)}; }

// A two-scene document whose first scene holds an image of each of `assets`.
domain::Document document_with_images(const std::vector<AssetId>& assets, std::string name) {
  domain::Document base = domain::Document::untitled();
  for (int i = 0; i < 2; ++i) {
    auto scene = domain::Scene::new_with_root(
        "Scene " + std::to_string(i + 1),
        domain::SceneCamera{domain::SceneCamera::Orthographic{{float(i), 0.0F}, 1.0F}});
    // The second scene stays without images, so the references all lie in the first.
    for (const AssetId& asset : i == 0 ? assets : std::vector<AssetId>{}) {
      domain::Image image;
      // The document holds the id alone; the bytes have to come from an asset source when it is
      // saved.
      image.asset = asset;
      image.size = {10, 10};
      EXPECT_TRUE(scene.push_root(domain::layout::testing::make_node(domain::NodeData{image})));
    }
    base.add_scene(std::move(scene));
  }
  // The document is built again from the parts of `base` so that it can take the given name.
  return domain::Document(base.id(), base.schema_version(), std::move(name), base.scenes(), base.styles(),
                          base.pixel_grid(), base.snap_to_pixel(), base.themes(), base.active_theme_name(),
                          base.libraries());
}

domain::Document document_with_image(const AssetId& asset, std::string name = "With image") {
  return document_with_images({asset}, std::move(name));
}

std::string text_of(const domain::Document& document) {
  // Documents are compared by their JSON text, so a difference in any written field fails the
  // test. The conversion must succeed, as its result is used unchecked.
  return json::to_text(*format::document_to_json_value(document));
}

TEST(PackageSaveWithAssets, FolderAndZipPackagesReopenEqualWithTheirAsset) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  const Bytes image = bytes_of("image bytes");
  const AssetId id = AssetId::from_content(image);
  const auto document = document_with_image(id);
  const auto source = std::make_shared<testing::MapAssetSource>(id, image);

  // The archive exists before the save, so "z.florn" is saved as a zip package, while
  // "sub/new.florn" does not exist and becomes a folder package.
  ASSERT_TRUE(std::move(*ZipContainer::open(scratch.fd(), "z.florn", true)).commit());
  for (const std::string relative : {"sub/new.florn", "z.florn"}) {
    SCOPED_TRACE(relative);
    auto prepared = store->prepare_save(at(relative), document, source);
    ASSERT_TRUE(prepared) << prepared.error().message();
    // Committing consumes the prepared save and gives back a source over the package just written,
    // which must already serve the asset.
    auto committed = std::move(**prepared).commit_with_assets();
    ASSERT_TRUE(committed) << committed.error().message();
    EXPECT_EQ((*committed)->load(id), image);

    auto reopened = store->open(at(relative));
    ASSERT_TRUE(reopened) << reopened.error().message();
    EXPECT_EQ(text_of(reopened->document), text_of(document));
    EXPECT_EQ(reopened->assets->load(id), image);
    // A second save needs no source: the package's own asset serves.
    auto again = store->save(at(relative), document_with_image(id, "Again"), nullptr);
    ASSERT_TRUE(again) << again.error().message();
  }
  // Read from disk without the store: the asset file holds the bytes as they were given, with
  // nothing added.
  EXPECT_EQ(scratch.get("sub/new.florn/assets/" + id.to_string()), "image bytes");
  struct stat status{};
  ASSERT_EQ(::stat((scratch.path() / "sub").c_str(), &status), 0);
  // The save had to create "sub" itself. The mask 07777 keeps the special bits as well as the
  // permissions, so the mode must be exactly 0700.
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  EXPECT_TRUE(ZipContainer::open(scratch.fd(), "z.florn")->exists(asset_entry_name(id)));
}

TEST(PackageSaveWithAssets, AMissingOrWrongSourceIsRefusedBeforeAnyFolder) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  const Bytes image = bytes_of("image bytes");
  const AssetId id = AssetId::from_content(image);
  const auto document = document_with_image(id);
  const std::string shown = quoted(scratch.path() / "d" / "x.florn");

  // The package does not exist yet, so it has no asset of its own to fall back on when the source
  // is null.
  auto none = store->prepare_save(at("d/x.florn"), document, nullptr);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "the document at " + shown + " could not be written: " +
                                        fmt::format("no source is available for referenced asset `{}`", id));
  // This source answers for `id` but with other bytes, so the save must hash what it receives and
  // not rely on the source.
  auto wrong = store->prepare_save(at("d/x.florn"), document, std::make_shared<testing::MapAssetSource>(id, bytes_of("other")));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "the document at " + shown + " could not be written: " +
                                         fmt::format("source bytes do not match referenced asset `{}`", id));
  // Both refusals come while preparing, before even the parent folder "d" is made.
  EXPECT_FALSE(scratch.has("d"));
}

// A package whose document uses two images, one of them damaged on disk:
// saving it elsewhere writes everything else and names the one left out;
// saving it in place is refused with what its bytes met, and so is saving
// the copy in place, which has no bytes for it at all.
TEST(PackageSaveWithAssets, ASaveElsewhereLeavesOutADamagedAssetWhileSavingInPlaceRefuses) {
  const Bytes kept = bytes_of("the picture that reads");
  const Bytes damaged = bytes_of("the picture that is damaged");
  const AssetId good = AssetId::from_content(kept);
  const AssetId bad = AssetId::from_content(damaged);
  struct Case {
    std::string name;
    bool zip;
    // Damages `bad` in the package "src.florn" of `scratch`.
    std::function<void(ScratchFolder&)> damage;
    std::string reason;
  };
  const std::string entry = asset_entry_name(bad);
  // Each damage leads to its own reason: a shortened file no longer hashes to its id, a removed
  // one has no source, and a broken checksum fails the read before any hash is compared.
  const std::vector<Case> cases = {
      {"a folder package's asset file cut short", false,
       [&](ScratchFolder& scratch) { scratch.put("src.florn/" + entry, "the picture"); },
       fmt::format("source bytes do not match referenced asset `{}`", bad)},
      {"a folder package's asset file gone", false,
       [&](ScratchFolder& scratch) { std::filesystem::remove(scratch.path() / "src.florn" / entry); },
       fmt::format("no source is available for referenced asset `{}`", bad)},
      {"a zip package's asset entry failing its check", true,
       [&](ScratchFolder& scratch) {
         // The archive is changed as raw bytes and written back whole, since writing the entry
         // through `ZipContainer` would give it a matching checksum.
         std::string archive = scratch.get("src.florn");
         ASSERT_TRUE(testing::break_entry_crc(archive, entry));
         scratch.put("src.florn", archive);
       },
       fmt::format("the asset `{0}` could not be read: the asset `{0}` could not be read: CRC error", bad)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    auto store = *ScopedPackageStore::open({scratch.path()});
    if (c.zip) {
      ASSERT_TRUE(std::move(*ZipContainer::open(scratch.fd(), "src.florn", true)).commit());
    }
    // Both assets are intact at this first save; the damage comes after it, so the package on disk
    // refers to an asset it can no longer give.
    const auto before = document_with_images({good, bad}, "Before");
    ASSERT_TRUE(store->save(at("src.florn"), before,
                            std::make_shared<testing::MapAssetSource>(
                                testing::MapAssetSource::Assets{{good, kept}, {bad, damaged}})));
    c.damage(scratch);
    // Opening must succeed despite the damage, which comes to light when the asset's bytes are
    // asked for.
    auto opened = store->open(at("src.florn"));
    ASSERT_TRUE(opened) << opened.error().message();
    const auto edited = document_with_images({good, bad}, "Edited");

    auto in_place = store->prepare_save(at("src.florn"), edited, opened->assets);
    ASSERT_FALSE(in_place);
    EXPECT_EQ(in_place.error().message(),
              "the document at " + quoted(scratch.path() / "src.florn") + " could not be written: " + c.reason);
    // Asking for `Refuse` by name ends as the call above did without naming a policy.
    EXPECT_FALSE(store->prepare_save(at("src.florn"), edited, opened->assets,
                                     application::documents::UnreadableAssets::Refuse));

    auto prepared = store->prepare_save(at("out/copy.florn"), edited, opened->assets,
                                        application::documents::UnreadableAssets::LeaveOut);
    ASSERT_TRUE(prepared) << prepared.error().message();
    // One entry is expected: the damaged asset with the same reason the save in place gave. The
    // good one must not be listed.
    EXPECT_EQ((*prepared)->left_out_assets(),
              (std::vector<application::documents::LeftOutAsset>{{bad, c.reason}}));
    auto committed = std::move(**prepared).commit_with_assets();
    ASSERT_TRUE(committed) << committed.error().message();
    EXPECT_EQ((*committed)->load(good), kept);

    // The copy holds the edit, both references and the asset that read.
    auto copy = store->open(at("out/copy.florn"));
    ASSERT_TRUE(copy) << copy.error().message();
    EXPECT_EQ(text_of(copy->document), text_of(edited));
    EXPECT_EQ(copy->assets->load(good), kept);
    // The copied document still refers to `bad`, so loading it is Missing and not a mismatch: no
    // damaged bytes were carried over.
    EXPECT_TRUE(copy->assets->load(bad).error().is<AssetErrorCases::Missing>());
    EXPECT_FALSE(scratch.has("out/copy.florn/" + entry));
    // Without a source the save relies on the copy's own assets. `good` is there but `bad` is not,
    // so leaving an asset out once does not excuse it in a later save in place.
    auto copy_in_place = store->save(at("out/copy.florn"), edited, nullptr);
    ASSERT_FALSE(copy_in_place);
    EXPECT_EQ(copy_in_place.error().message(), "the document at " + quoted(scratch.path() / "out" / "copy.florn") +
                                                   " could not be written: " +
                                                   fmt::format("no source is available for referenced asset `{}`", bad));

    // The damaged package is as it was.
    auto source = store->open(at("src.florn"));
    ASSERT_TRUE(source) << source.error().message();
    // The name "Before" shows that neither the refused saves nor the copy wrote the edited
    // document into the source package.
    EXPECT_EQ(source->document.name(), "Before");
  }
}

}  // namespace
}  // namespace florn::infrastructure::storage
