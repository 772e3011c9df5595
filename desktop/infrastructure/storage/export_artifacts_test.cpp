/*
 * Exercises the export store against real folders, checking the published bytes and modes, the
 * exact error texts, and what remains on disk afterwards. Each test opens a store on one temporary
 * root and goes through its prepare and export methods. Tests that hold a prepared export change
 * the folder before commit, or abort it, to see how the staging is cleaned up. Directory listings
 * include hidden names, so a forgotten staging file or folder makes a comparison fail.
 */
#include "infrastructure/storage/export_artifacts.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "application/html/html_export.hpp"
#include "application/raster/decode.hpp"
#include "base/system/testing/small_disk.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using application::exports::ExportLocator;
using application::exports::HtmlFiles;
using application::exports::PdfFile;
using application::images::DecodedImage;
using application::images::PixelBuffer;
using testing::ScratchFolder;

// Each store here is opened on a single folder, which the tests address as root 1.
ExportLocator export_at(std::string path) { return ExportLocator{*application::documents::ProjectRootId::from_value(1), std::move(path)}; }

// Fills the image with a pattern that varies in every channel, alpha included: the first pixel is
// 0, 7, 14, 21 and the second 29, 36, 43, 50, wrapping at 256. A lost alpha channel or swapped
// channels would therefore show in the round trip.
DecodedImage export_image(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7 + i / 4);
  return *DecodedImage::new_rgba8_srgb(width, height, PixelBuffer::copy_of(rgba));
}

// Directory order is unspecified, so the names are sorted to make them comparable with a fixed
// list.
std::vector<std::string> export_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps the permission bits and drops the file type. lstat reports on a link itself, not on its
// target.
unsigned export_mode(const std::filesystem::path& path) {
  struct stat status{};
  ::lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(ExportArtifacts, APngIsLaidOutChunkByChunkAndReadsBack) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  auto artifact = store->export_png(export_at("out/one.png"), export_image(1, 1), false);
  ASSERT_TRUE(artifact) << artifact.error().message();
  const std::string png = scratch.get("out/one.png");
  EXPECT_EQ(artifact->bytes, png.size());
  EXPECT_EQ(artifact->width, 1u);
  // The mode comes from the staging file, since publishing does not create a new one.
  EXPECT_EQ(export_mode(scratch.path() / "out" / "one.png"), 0600u);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::vector<std::string> chunks;
  // Walks the chunks after the 8-byte signature. Each has a 4-byte big-endian length, a 4-byte
  // type, the data and a 4-byte checksum, so it takes 12 bytes plus its length. An empty IEND
  // still fills 12 bytes, which is why the loop runs while that many remain.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    // Going through unsigned char avoids sign extension for bytes above 0x7F, which would spoil
    // the length.
    const auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(png[i])); };
    const std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    const std::string type = png.substr(at + 4, 4);
    chunks.push_back(type);
    if (type == "sRGB") {
      EXPECT_EQ(png.substr(at + 8, length), std::string("\x01", 1));
    }
    if (type == "IHDR") {
      // The chunk data starts at +8 and opens with width and height, four bytes each, so +16 is
      // the bit depth: 8 bits, colour type 6 (RGBA), then zero for compression, filter and
      // interlace.
      EXPECT_EQ(png.substr(at + 16, 5), std::string("\x08\x06\x00\x00\x00", 5));
    }
    at += 12 + length;
  }
  // Comparing the whole list also catches an extra chunk, such as a text or time stamp one.
  EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "sRGB", "IDAT", "IEND"}));

  // A larger image reads back exactly, through a real PNG reader.
  const DecodedImage image = export_image(37, 23);
  ASSERT_TRUE(store->export_png(export_at("out/big.png"), image, false));
  const std::string big = scratch.get("out/big.png");
  auto decoded = application::raster::decode(std::span(reinterpret_cast<const std::uint8_t*>(big.data()), big.size()));
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_TRUE(std::ranges::equal(decoded->rgba(), image.rgba()));
}

TEST(ExportArtifacts, FilesNeverReplaceWhatTheyMayNot) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  EXPECT_EQ(store->prepare_png(export_at("a.jpeg"), export_image(2, 2), false).error().message(),
            "export encoding failed: PNG export requires a .png destination");
  auto jpg = store->export_png(export_at("a.jpg"), export_image(2, 2), false);
  ASSERT_TRUE(jpg) << jpg.error().message();
  EXPECT_EQ(scratch.get("a.jpg").substr(1, 3), "PNG");

  EXPECT_EQ(store->prepare_png(export_at("a.jpg"), export_image(2, 2), false).error().message(),
            "export destination \"a.jpg\" already exists");
  // Created between prepare and commit: refused at commit, staging gone.
  auto prepared = store->prepare_png(export_at("late/b.png"), export_image(2, 2), false);
  ASSERT_TRUE(prepared) << prepared.error().message();
  // Plays another program that takes the name after prepare has found it free.
  scratch.put("late/b.png", "theirs");
  EXPECT_EQ(std::move(**prepared).commit().error().message(), "export destination \"late/b.png\" already exists");
  // The listing shows that the staging file is gone. The folder "late" was made for this export,
  // but it stays because it now holds someone else's file.
  EXPECT_EQ(export_names(scratch.path() / "late"), std::vector<std::string>{"b.png"});
  EXPECT_EQ(scratch.get("late/b.png"), "theirs");
  // With overwrite a file is replaced, a folder or a link never.
  ASSERT_TRUE(store->export_png(export_at("late/b.png"), export_image(2, 2), true));
  EXPECT_NE(scratch.get("late/b.png"), "theirs");
  std::filesystem::create_directory(scratch.path() / "dir.png");
  std::filesystem::create_symlink(scratch.path() / "a.jpg", scratch.path() / "link.png");
  // The link leads to a regular file and overwrite is on, so the refusal shows that the link
  // itself is judged and not its target.
  for (const char* target : {"dir.png", "link.png"}) {
    EXPECT_EQ(store->prepare_png(export_at(target), export_image(2, 2), true).error().message(),
              std::string("export destination \"") + target +
                  "\" is unusable: destination must be a regular file and not a link or directory");
  }
  // Abort removes the staging file and the folders made for it.
  auto aborted = store->prepare_png(export_at("x/y/z.png"), export_image(2, 2), false);
  ASSERT_TRUE(aborted);
  // The one entry is the staging file; "z.png" does not exist before a commit.
  EXPECT_EQ(export_names(scratch.path() / "x" / "y").size(), 1u);
  std::move(**aborted).abort();
  // Both levels, "x" and "x/y", were created by prepare, so both must go.
  EXPECT_FALSE(scratch.has("x"));
  EXPECT_EQ(store->export_png(ExportLocator{*application::documents::ProjectRootId::from_value(9), "a.png"},
                              export_image(1, 1), false)
                .error()
                .message(),
            "project root 9 is not approved");
}

TEST(ExportArtifacts, AFullDiskIsNamedAsTheCauseAndLeavesNothingBehind) {
  const base_testing::SmallDisk disk(256 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  auto store = *ScopedPackageStore::open({disk.path()});
  // The disk is filled after the store is opened, so that only the exports run out of space.
  disk.fill();
  HtmlFiles html;
  html.files["index.html"] = std::vector<std::uint8_t>(100, 'h');
  html.files["styles.css"] = std::vector<std::uint8_t>(100, 'c');
  struct Case {
    std::string destination;
    std::function<base::Result<application::exports::ExportArtifact, application::exports::ExportError>()> run;
  };
  // The cases cover a file in the root, a file that needs a new parent folder, and an HTML folder.
  // They share one disk, so anything left by one would also show up in the next listing.
  const Case cases[] = {
      {"big.png", [&] { return store->export_png(export_at("big.png"), export_image(64, 64), false); }},
      {"deep/big.png", [&] { return store->export_png(export_at("deep/big.png"), export_image(64, 64), false); }},
      {"site", [&] {
         auto prepared = store->prepare_html(export_at("site"), html);
         // Both returns of the lambda must have the same type for it to be deduced, so the error
         // is wrapped in the full Result here.
         if (!prepared) return base::Result<application::exports::ExportArtifact, application::exports::ExportError>(
                            std::unexpected(prepared.error()));
         return std::move(**prepared).commit();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    auto exported = c.run();
    ASSERT_FALSE(exported.has_value());
    // The system's own reason appears only when writing or flushing the staged bytes fails. A
    // failure to create a folder or file would give the general path text instead, so this also
    // pins down the step that failed.
    EXPECT_EQ(exported.error().message(),
              "export destination \"" + c.destination + "\" could not be written: No space left on device");
    // No staging file or folder, and no folder made for it, is left.
    EXPECT_EQ(export_names(disk.path()), std::vector<std::string>{".filler"});
  }
}

TEST(ExportArtifacts, PdfFilesNeedOnePageAndAPdfName) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  const std::string text = "%PDF-1.7\n%%EOF\n";
  // The fractional width is there to test rounding: 100.2 must be reported as 101.
  PdfFile pdf{std::vector<std::uint8_t>(text.begin(), text.end()), {{100.2F, 50.0F}}};
  const std::string refusal = "export encoding failed: PDF publication requires one PDF page and a .pdf destination";
  EXPECT_EQ(store->prepare_pdf(export_at("a.png"), pdf, false).error().message(), refusal);
  PdfFile two = pdf;
  two.pages.push_back({1, 1});
  EXPECT_EQ(store->prepare_pdf(export_at("a.pdf"), two, false).error().message(), refusal);
  // Four bytes are too short for the "%PDF-" signature, so this input is refused by the size test,
  // before any comparison. Its page count and destination are valid, leaving the signature as the
  // only cause.
  PdfFile not_pdf{{'%', 'P', 'D', 'F'}, {{1, 1}}};
  EXPECT_EQ(store->prepare_pdf(export_at("a.pdf"), not_pdf, false).error().message(), refusal);
  auto prepared = store->prepare_pdf(export_at("a.pdf"), pdf, false);
  ASSERT_TRUE(prepared) << prepared.error().message();
  EXPECT_EQ((*prepared)->artifact().width, 101u);
  ASSERT_TRUE(std::move(**prepared).commit());
  EXPECT_EQ(scratch.get("a.pdf"), text);
}

TEST(ExportArtifacts, AnHtmlExportIsPublishedAsOneFolder) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  // The page as the HTML exporter writes it.
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::layout::testing::empty_scene();
  auto frame_node = domain::layout::testing::frame_node(200, 100);
  frame_node.name = "Page";
  const auto frame = domain::layout::testing::add(scene, scene.root(), frame_node);
  document.add_scene(scene);
  domain::layout::testing::FixedMeasure measure;
  auto page = application::html::export_html(document, frame, measure, {});
  ASSERT_TRUE(page) << page.error().message();
  HtmlFiles html{page->files, {page->frame_width, page->frame_height}};

  auto prepared = store->prepare_html(export_at("site/page"), html);
  ASSERT_TRUE(prepared) << prepared.error().message();
  EXPECT_EQ((*prepared)->artifact().width, 200u);
  // A second export of the same destination may be prepared while the first is pending, as each
  // has its own staging name and nothing is published yet. Equal input must give an equal hash, so
  // the staging name cannot be part of it.
  auto again = store->prepare_html(export_at("site/page"), html);
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->artifact().content_hash, (*prepared)->artifact().content_hash);
  auto committed = std::move(**prepared).commit();
  ASSERT_TRUE(committed) << committed.error().message();
  for (const auto& [name, bytes] : html.files) {
    EXPECT_EQ(scratch.get("site/page/" + name), std::string(bytes.begin(), bytes.end())) << name;
  }
  // The published folder keeps the mode that its staging folder was created with.
  EXPECT_EQ(export_mode(scratch.path() / "site" / "page"), 0700u);
  // The second staged copy finds the folder taken; nothing is left behind.
  EXPECT_EQ(std::move(**again).commit().error().message(), "export destination \"site/page\" already exists");
  EXPECT_EQ(export_names(scratch.path() / "site"), std::vector<std::string>{"page"});
  EXPECT_EQ(store->prepare_html(export_at("site/page"), html).error().message(),
            "export destination \"site/page\" already exists");

  // Each variant below alters one thing in a valid export. The first two must be refused before
  // anything is staged, and the last must be accepted with a different hash.
  HtmlFiles missing = html;
  missing.files.erase("styles.css");
  EXPECT_EQ(store->prepare_html(export_at("other"), missing).error().message(),
            "export encoding failed: HTML export must contain index.html and styles.css");
  HtmlFiles stray = html;
  // A well-formed relative path, refused only because it lies outside "assets/".
  stray.files["images/a.png"] = {1};
  EXPECT_EQ(store->prepare_html(export_at("other"), stray).error().message(),
            "export path \"other\" is invalid: HTML export files must be index.html, styles.css or assets/*");
  HtmlFiles renamed = html;
  renamed.files["assets/x.png"] = {1};
  auto changed = store->prepare_html(export_at("other"), renamed);
  ASSERT_TRUE(changed);
  // `again` failed to commit, but its object still exists and commit leaves the artifact in place,
  // so its hash can still be read.
  EXPECT_NE((*changed)->artifact().content_hash, (*again.value()).artifact().content_hash);
  std::move(**changed).abort();
  // Neither the refused exports nor the aborted one may leave a trace beside "site".
  EXPECT_EQ(export_names(scratch.path()), (std::vector<std::string>{"site"}));
}

}  // namespace
}  // namespace florn::infrastructure::storage
