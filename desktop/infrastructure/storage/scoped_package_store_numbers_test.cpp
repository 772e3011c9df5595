// Numbers beyond the f32 range in a package on disk. The reader takes them
// as infinities, which the writer can only write as null and the reader
// then refuses; so every one must be refused when the package opens, at
// the member that holds it, or the document must save and reopen equal.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "infrastructure/format/testing/every_number_document.hpp"
#include "infrastructure/storage/document_package.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "infrastructure/storage/testing/test_processes_and_assets.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using application::documents::PackageLocator;
using application::documents::ProjectRootId;
using format::testing::every_number_asset;
using format::testing::every_number_document;
using testing::ScratchFolder;

// The id is fixed at 1, so the path resolves only when the store gave that id to its single root;
// the base case fails first if it did not.
PackageLocator at(std::string relative) { return PackageLocator{*ProjectRootId::from_value(1), std::move(relative)}; }

// One JSON file of a package, with its path below the package folder. It is held parsed so that a
// case can change one number in a copy.
struct PackageText {
  std::string name;
  json::Value value;
};

// The package's files as a save writes them, parsed.
std::vector<PackageText> package_texts(const domain::Document& document) {
  // Both results here are dereferenced unchecked, so the document must be writable and its files
  // must all parse as JSON. The asset's bytes are not among them; `put_package` writes those
  // itself.
  const std::vector<PackageFile> files = *package_files_of(document);
  std::vector<PackageText> out;
  for (const PackageFile& file : files) out.push_back({file.name, *json::parse(file.bytes)});
  return out;
}

// 1e39 is finite as a double, so it reaches the disk as a number, not as null.
std::string pretty(const json::Value& value) {
  return json::to_text(value, json::WriterOptions{json::Layout::Pretty, json::FloatPolicy::Shortest}) + "\n";
}

void put_package(ScratchFolder& scratch, const std::string& package, const std::vector<PackageText>& texts) {
  // The cases share one package name, so files left by the previous case, or by its save, must go
  // first.
  std::filesystem::remove_all(scratch.path() / "root" / package);
  for (const PackageText& text : texts) scratch.put("root/" + package + "/" + text.name, pretty(text.value));
  // The file name is computed from the same bytes that are written, so id and content cannot
  // disagree.
  const std::vector<std::uint8_t>& asset = every_number_asset();
  scratch.put(fmt::format("root/{}/assets/{}", package, domain::AssetId::from_content(asset)),
              std::string(asset.begin(), asset.end()));
}

// Every number in `value`, by its path ("size[0]", "data.fill[1].rotation").
void number_paths(const json::Value& value, const std::string& path, std::vector<std::string>& out) {
  switch (value.kind()) {
    // Integers are collected too, so members that the reader takes as u8 or u32 also get the
    // oversized numbers.
    case json::Value::Kind::Unsigned:
    case json::Value::Kind::Negative:
    case json::Value::Kind::Double: out.push_back(path); return;
    case json::Value::Kind::Array:
      for (std::size_t i = 0; i < value.as_array().size(); ++i) {
        number_paths(value.as_array()[i], fmt::format("{}[{}]", path, i), out);
      }
      return;
    case json::Value::Kind::Object:
      for (const auto& member : value.as_object()) {
        // A top-level member gets no leading dot. The test relies on this when it looks for "
        // nodes.{" or " camera." straight after the file name.
        number_paths(member.value, path.empty() ? member.name.str() : path + "." + member.name.str(), out);
      }
      return;
    case json::Value::Kind::Null:
    case json::Value::Kind::Bool:
    case json::Value::Kind::String: return;
  }
}

// The inverse of `number_paths`, returning a reference so that the caller can overwrite the value
// in place. "data.fill[1].rotation" is taken as "data", "fill", index 1, "rotation". The path must
// come from the same value: an unknown name is skipped silently and an index is not checked.
json::Value& member_at(json::Value& value, std::string_view path) {
  json::Value* at = &value;
  while (!path.empty()) {
    if (path.front() == '.') path.remove_prefix(1);
    if (path.front() == '[') {
      const std::size_t end = path.find(']');
      // For "[12]" `end` is 3, so two characters from position 1 give "12".
      at = &at->as_array()[std::stoul(std::string(path.substr(1, end - 1)))];
      path.remove_prefix(end + 1);
      continue;
    }
    const std::size_t end = path.find_first_of(".[");
    const std::string_view name = path.substr(0, end);
    // The range is bound once, before the loop, so moving `at` inside it does not disturb the
    // iteration.
    for (auto& member : at->as_object()) {
      if (member.name == name) at = &member.value;
    }
    path.remove_prefix(end == std::string_view::npos ? path.size() : end);
  }
  return *at;
}

// Ids in texts as the names of what they identify, so that the table reads.
std::string named(std::string text) {
  // The numbers are those passed to `every_number_uuid`. The keys and the expected texts below use
  // these names, so renaming an entry means changing them too; an id not listed stays as it is.
  const std::pair<std::uint8_t, const char*> names[] = {
      {1, "page"},     {2, "component"}, {3, "world"},   {10, "root"},   {11, "frame"},  {12, "other"},
      {13, "text"},    {14, "lines"},    {15, "path"},   {16, "ellipse"}, {17, "polygon"}, {18, "star"},
      {19, "note"},    {20, "croot"},    {21, "card"},   {22, "image"},  {23, "instance"}, {30, "wroot"},
      {31, "box"},     {32, "sphere"},   {33, "plane"},  {34, "point"},  {35, "spot"},   {36, "sun"},
      {37, "camera"},  {38, "sky"},      {40, "brand"},  {41, "body"},   {42, "lift"},   {50, "document"},
  };
  for (const auto& [n, name] : names) {
    const std::string id = format::testing::every_number_uuid(n).to_string();
    // Each search starts again from the front, and it ends because the replacement, such as
    // "{page}", no longer holds the id.
    for (std::size_t at = text.find(id); at != std::string::npos; at = text.find(id)) {
      text.replace(at, id.size(), fmt::format("{{{}}}", name));
    }
  }
  return text;
}

constexpr std::string_view kReadsBack = "reads back equal";

// What became of the package: its refusal at open (with the package's
// place cut off), or that it saved and reopened equal.
std::string outcome(const ScopedPackageStore& store, const std::string& package, const std::filesystem::path& root) {
  // Each result is returned as text instead of asserted, so one bad case does not stop the others
  // from being collected.
  auto opened = store.open(at(package));
  if (!opened) {
    std::string text = opened.error().message();
    const std::string place = (root / package).string();
    const std::size_t found = text.find(place);
    if (found != std::string::npos) text.replace(found, place.size(), "…");
    return named(text);
  }
  // The open above has to come first: a save compares against the digest last seen, and
  // `put_package` changed the folder without going through the store.
  auto saved = store.save(at(package), opened->document, opened->assets);
  if (!saved) return "the opened document did not save: " + saved.error().message();
  auto again = store.open(at(package));
  if (!again) return "the saved document did not reopen: " + again.error().message();
  if (!(again->document == opened->document)) return "the saved document reopened different";
  return std::string(kReadsBack);
}

TEST(ScopedPackageStore, ANumberPastTheF32RangeIsRefusedAtItsMemberOrReadsBackEqual) {
  ScratchFolder scratch;
  const domain::Document document = every_number_document();
  ASSERT_EQ(document.validation_problems(), std::vector<domain::ValidationProblem>{});
  const std::vector<PackageText> texts = package_texts(document);
  // The store keeps an open handle on its root, so the folder must exist before it is opened.
  std::filesystem::create_directories(scratch.path() / "root");
  auto store = *ScopedPackageStore::open({scratch.path() / "root"});
  put_package(scratch, "base.florn", texts);
  // The unchanged package must pass, or a refusal below could not be put down to the changed
  // number.
  ASSERT_EQ(outcome(*store, "base.florn", scratch.path() / "root"), kReadsBack);

  std::map<std::string, std::string> found;
  for (std::size_t file = 0; file < texts.size(); ++file) {
    std::vector<std::string> paths;
    number_paths(texts[file].value, "", paths);
    for (const std::string& path : paths) {
      // The largest finite f32 is about 3.4e38, so 1e39 fits a double but not an f32.
      for (const double number : {1e39, -1e39}) {
        std::vector<PackageText> changed = texts;
        member_at(changed[file].value, path) = json::Value::floating(number);
        put_package(scratch, "case.florn", changed);
        const std::string key = named(fmt::format("{} {} = {}", texts[file].name, path, number));
        found[key] = outcome(*store, "case.florn", scratch.path() / "root");
      }
    }
  }
  // Guards the loop below, which would pass without checking anything if the walk found no
  // numbers.
  ASSERT_GT(found.size(), 200u);

  // Every outcome: read back equal, or refused naming what holds the
  // number. Integers are refused by the reader as integers, without a
  // place; so is a sticky offset, by the reader's own range rule.
  const std::string refused = "the document at \"…/document.json\" is not readable as one: ";
  for (const auto& [key, text] : found) {
    SCOPED_TRACE(key);
    if (text == kReadsBack) continue;
    // This also fails a document that opened but then did not save, did not reopen or came back
    // different, as those texts begin otherwise.
    ASSERT_TRUE(text.starts_with(refused)) << text;
    const std::string why = text.substr(refused.size());
    if (why.ends_with("expected u8") || why.ends_with("expected u32") ||
        why == "scroll_position.offset must be finite and in 0..=10000") {
      continue;
    }
    // The leading space ties the match to a top-level member. From "scenes/{page}.json
    // nodes.{frame}.effects[0].blur = 1e+39" the owner becomes "nodes.{frame}", closing brace
    // included.
    const std::size_t node = key.find(" nodes.{");
    std::string owner;
    if (node != std::string::npos) {
      owner = key.substr(node + 1, key.find('}', node) - node);
    } else if (key.find(" camera.") != std::string::npos) {
      owner = "camera";
    } else if (key.find(" prototypeDevice.") != std::string::npos) {
      owner = "prototype_device";
    } else if (key.find(" styles[") != std::string::npos) {
      // The key gives a style by index while the refusal gives it by id, so only the common
      // beginning can be compared.
      owner = "styles.{";
    } else if (key.find(" themes[") != std::string::npos) {
      owner = "themes: ";
    }
    // Needed because an empty owner is found in any text, so the check after it would pass.
    EXPECT_FALSE(owner.empty()) << "a number outside every record this test knows: " << text;
    EXPECT_NE(why.find(owner), std::string::npos) << text;
  }

  // The members the fault was found in, in full.
  const std::string colour = "colour channels must be finite and between zero and one";
  const std::string overrides = "scenes[0].nodes.{instance}.data.overrides";
  // Left is the JSON path, right the place as the refusal words it, and the two can differ:
  // `gradient.stops[1].color.red` is reported at `colors[1]`.
  const std::pair<std::string, std::string> cases[] = {
      {"nodes.{instance}.data.overrides[1].colors[0].green", overrides + "[1].colors[0]: " + colour},
      {"nodes.{instance}.data.overrides[1].colors[1].alpha", overrides + "[1].colors[1]: " + colour},
      {"nodes.{instance}.data.overrides[3].opacity",
       overrides + "[3].opacity: opacity must be finite and between zero and one"},
      {"nodes.{instance}.data.overrides[4].radius.topRight",
       overrides + "[4].radius: corner radii must be finite and non-negative"},
      {"nodes.{instance}.data.overrides[5].paints[0].gradient.stops[1].color.red",
       overrides + "[5].paints[0].colors[1]: " + colour},
      {"nodes.{instance}.data.overrides[5].paints[0].gradient.rotation",
       overrides +
           "[5].paints[0]: a gradient needs finite placement and 1..=32 stops at non-decreasing positions in 0..=1"},
      {"nodes.{frame}.effects[0].blur", "scenes[0].nodes.{frame}.effects[0]: an effect's numbers must be finite"},
      {"nodes.{frame}.effects[1].color.alpha",
       "scenes[0].nodes.{frame}.effects[1]: an effect's numbers must be finite"},
      {"nodes.{frame}.effects[3].radius", "scenes[0].nodes.{frame}.effects[3]: an effect's numbers must be finite"},
  };
  for (const auto& [member, problem] : cases) {
    for (const char* sign : {"", "-"}) {
      // The doubled braces print as single ones, giving "scenes/{page}.json … = -1e+39" for the
      // negative sign, the form in which the keys were stored.
      const std::string key = fmt::format("scenes/{{page}}.json {} = {}1e+39", member, sign);
      SCOPED_TRACE(key);
      ASSERT_TRUE(found.contains(key));
      EXPECT_EQ(found.at(key), refused + problem);
    }
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::infrastructure::storage
