/*
 * Checks the listing of import notes over a document, the reader that decodes them and the search
 * for a first created node. The listing test builds a real scene, so it covers the walk and the
 * decoding together; the other two call their function directly.
 */
#include "renderer/interaction/import_notes/import_notes.hpp"

#include <variant>

#include <gtest/gtest.h>

namespace florn::renderer::import_notes {
namespace FLORN_UNIT {

domain::Node noted(std::vector<std::string> warnings) {
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.import_warnings = std::move(warnings);
  return node;
}

TEST(ImportNotes, ListsRecordsOfPrefixedWarningsInOrder) {
  domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const std::string two = std::string(note_prefix) +
                          R"([{"path":"a","message":"first"},{"path":"b","message":"second"}])";
  const std::string one = std::string(note_prefix) + R"([{"path":"c","message":"third"}])";
  ASSERT_TRUE(scene.insert(scene.root(), noted({two, one}), 0));
  // None of these five adds a record: nothing after the prefix, a lower-case prefix, an object
  // instead of an array, a record without a message, and no prefix.
  ASSERT_TRUE(scene.insert(scene.root(),
                           noted({std::string(note_prefix), "tovrek document notes: []",
                                  std::string(note_prefix) + R"({"path":"x","message":"y"})",
                                  std::string(note_prefix) + R"([{"path":"x"}])", "an unrelated warning"}),
                           1));
  domain::Document document = domain::Document::untitled();
  document.add_scene(std::move(scene));
  const auto notes = import_notes(document);
  EXPECT_EQ(notes, (std::vector<ProblemRecord>{{"a", "first"}, {"b", "second"}, {"c", "third"}}));
}

TEST(ImportNotes, TheProblemListReaderRefusesAnythingButAnArrayOfRecords) {
  // Tests that the optional holds a value, not that it has records: an empty array decodes to an
  // empty list, while empty text is refused.
  EXPECT_TRUE(problem_list_from_json("[]"));
  EXPECT_FALSE(problem_list_from_json(""));
  EXPECT_FALSE(problem_list_from_json("{}"));
  EXPECT_FALSE(problem_list_from_json("[1]"));
  EXPECT_FALSE(problem_list_from_json(R"([{"path":1,"message":"m"}])"));
}

TEST(ImportNotes, FirstCreatedNodeStopsAtTheFirstCreation) {
  struct SelectionChanged {};
  struct NodeCreated {
    domain::NodeId node;
  };
  using Event = std::variant<SelectionChanged, NodeCreated>;
  const domain::NodeId first = domain::NodeId::fresh();
  const domain::NodeId second = domain::NodeId::fresh();
  const std::vector<Event> events{SelectionChanged{}, NodeCreated{first}, NodeCreated{second}};
  // Counts the events looked at. The first creation is the second of three events, so a search
  // that stops there leaves 2.
  int read = 0;
  const auto created = [&](const Event& e) -> std::optional<domain::NodeId> {
    ++read;
    if (const auto* c = std::get_if<NodeCreated>(&e)) return c->node;
    return std::nullopt;
  };
  EXPECT_EQ(first_created_node(events, created), first);
  EXPECT_EQ(read, 2);
  EXPECT_EQ(first_created_node(std::vector<Event>{SelectionChanged{}}, created), std::nullopt);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::import_notes
