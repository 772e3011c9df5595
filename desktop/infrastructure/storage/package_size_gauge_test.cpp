/*
 * Checks the gauge against the real package files: after every edit its incremental result must
 * equal the size of those files parsed and written again compactly. A single gauge lives through
 * the whole test, so a stale size kept from an earlier step would show up in a later one.
 */
#include "infrastructure/storage/package_size_gauge.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "domain/scene/command/command.hpp"
#include "infrastructure/format/testing/every_number_document.hpp"
#include "infrastructure/storage/document_package.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

namespace cmd = domain::command;

// What the package files take when the whole of each is written compact.
std::uint64_t written_compact(const domain::Document& document) {
  // Parsing and rewriting removes whatever layout the files have; the 1 added for each file is its
  // final line feed.
  std::uint64_t total = 0;
  const auto files = package_files_of(document);
  EXPECT_TRUE(files);
  for (const auto& file : *files) total += json::to_text(*json::parse(file.bytes)).size() + 1;
  return total;
}

// The fresh id makes each group a distinct node, even when names repeat.
domain::Node group_named(std::string name) {
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.name = std::move(name);
  node.data = domain::NodeData{domain::Group{}};
  return node;
}

// One gauge follows a document through edits that split, copy and drop
// node chunks, rename scenes and add one: after each, its measure is what
// the files take written compact, and measuring twice gives the same.
TEST(PackageSizeGauge, FollowsADocumentThroughItsEdits) {
  domain::Document document = format::testing::every_number_document();
  const domain::SceneId scene = document.scenes()[0].id();
  const domain::NodeId root = document.scenes()[0].root();
  PackageSizeGauge gauge;
  // The second measure finds the document unchanged, so it runs on the sizes the first one kept.
  const auto step = [&](const char* what) {
    SCOPED_TRACE(what);
    const std::uint64_t expected = written_compact(document);
    EXPECT_EQ(gauge.measure(document), expected);
    EXPECT_EQ(gauge.measure(document), expected);
  };
  step("as built");
  std::vector<domain::NodeId> added;
  for (int i = 0; i < 1300; ++i) {
    domain::Node node = group_named("Group " + std::to_string(i));
    // The id is noted before the node is moved into the command.
    added.push_back(node.id);
    ASSERT_TRUE(cmd::Command::apply(cmd::InsertNode{scene, root, 0, cmd::Boxed<domain::Node>(std::move(node))},
                                    document));
  }
  step("1300 groups inserted");
  // The quote and the tab must be escaped in JSON, so the record grows by more bytes than the name
  // has characters.
  ASSERT_TRUE(cmd::Command::apply(cmd::SetName{scene, added[700], std::string(5000, 'x') + "\"\t"}, document));
  step("a group renamed");
  // Leaves 400 of the 1300 groups; the renamed one, at 700, is among those removed.
  for (std::size_t i = 0; i < 900; ++i) ASSERT_TRUE(cmd::Command::apply(cmd::RemoveNode{scene, added[i]}, document));
  step("900 groups removed");
  ASSERT_TRUE(cmd::Command::apply(cmd::RenameScene{scene, "Renamed \"scene\""}, document));
  step("the scene renamed");
  const domain::Document copy = document;
  ASSERT_TRUE(cmd::Command::apply(
      cmd::InsertScene{cmd::Boxed<domain::Scene>(domain::Scene::new_with_root(
                           "Added", domain::SceneCamera{domain::SceneCamera::Orthographic{}})),
                       0},
      document));
  step("a scene added");
  // The gauge now remembers the copy, which lacks the added scene, so the step below has to
  // measure that scene as new.
  EXPECT_EQ(gauge.measure(copy), written_compact(copy));
  step("back to the document after measuring an earlier copy");
}

}  // namespace FLORN_UNIT
}  // namespace florn::infrastructure::storage
