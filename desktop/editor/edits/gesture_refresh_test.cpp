// Gestures as one undo step and the refresh after every change (scene
// settling, the events it posts, what it asks the other areas to follow),
// on the document's road alone (changes/testing/document_changes_fixture.hpp).
// The comment mirror, which the window composes from the road's fan-out, is
// tested on the window (window_edits_test.cpp).

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "base/channel/channel.hpp"
#include "base/json/writer.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/changes/testing/document_changes_fixture.hpp"
#include "editor/events/pending.hpp"
#include "editor/testing/session_testing.hpp"
#include "infrastructure/format/document_json.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using renderer::window::DocumentChangesFixture;
using renderer::window::PersistenceStage;

// The document of `PageWindow` (testing/page_window.hpp) on the document's
// road alone: `pages` 2D scenes named "Page 1", …; the first holds `frames`
// frames named "A", "B", … of 100 × 50 at x = 0, 200, 400, …
struct Pages {
  // Runs document() inside the initialiser of rig, so the fixture starts with the finished
  // document while scenes and nodes are filled on the way.
  explicit Pages(std::size_t frames = 3, std::size_t pages = 1) : rig(document(frames, pages)) {}

  // Fills scenes and nodes as a side effect, in creation order, so a test can name a page or frame
  // by index. Only the first page gets frames; Pages(0, 3) gives three pages holding nothing but
  // their roots.
  domain::Document document(std::size_t frames, std::size_t pages) {
    domain::Document made = domain::Document::untitled();
    for (std::size_t p = 0; p < pages; ++p) {
      domain::Scene scene = domain::Scene::new_with_root("Page " + std::to_string(p + 1),
                                                         domain::SceneCamera{domain::SceneCamera::Orthographic{}});
      if (p == 0) {
        for (std::size_t i = 0; i < frames; ++i) {
          // The letter wraps after 26 frames, so frame 26 is called "A" again; tests that tell
          // frames apart by name must stay below that.
          domain::Node frame = renderer::scene_draw::new_node_owned_name(
              std::string(1, static_cast<char>('A' + i % 26)), domain::NodeData{domain::Frame::with_size(100, 50)});
          frame.transform.translation = {200.0F * static_cast<float>(i), 0, 0};
          // The id is copied before the frame is moved into the scene, as the local node must not
          // be read afterwards.
          nodes.push_back(frame.id);
          EXPECT_TRUE(scene.insert(scene.root(), std::move(frame), std::numeric_limits<std::uint64_t>::max()));
        }
      }
      // Recorded before the move below for the same reason as the frame ids.
      scenes.push_back(scene.id());
      made.add_scene(std::move(scene));
    }
    return made;
  }
  // Looks only in the first page and dereferences without a check, so the id has to come from
  // nodes and still be in that scene. The reference is into the live document: read it again after
  // an edit instead of keeping it.
  [[nodiscard]] const domain::Node& node(const domain::NodeId& id) const {
    return *rig.session().document().scene(scenes.front())->node(id);
  }
  // The document as its file's JSON text.
  [[nodiscard]] std::string text() const {
    // A failed conversion marks the test as failed but lets it run on with an empty text, so the
    // caller never dereferences a missing value.
    auto value = infrastructure::format::document_to_json_value(rig.session().document());
    EXPECT_TRUE(value.has_value());
    return value ? json::to_text(*value) : std::string();
  }

  // scenes and nodes must stay declared above rig. Members are initialised in declaration order,
  // and rig's initialiser pushes into both vectors; below it they would be used before they exist.
  std::vector<domain::SceneId> scenes;
  std::vector<domain::NodeId> nodes;
  DocumentChangesFixture rig;
};

// Builds a rename on the first page without applying it. The index is not checked against nodes,
// so it must be below the number of frames the page was made with.
template <class Document>
domain::command::Command rename(const Document& page, std::size_t node, std::string name) {
  return domain::command::SetName{page.scenes.front(), page.nodes[node], std::move(name)};
}

// Takes everything out of the outbox and keeps one kind, so the other events are gone afterwards.
// A test that needs two kinds from the same step has to call take() itself and search the result.
template <class Kind>
std::vector<Kind> posted(protocol::Outbox& outbox) {
  std::vector<Kind> found;
  for (protocol::Event& event : outbox.take()) {
    if (auto* kind = std::get_if<Kind>(&event.value)) found.push_back(std::move(*kind));
  }
  return found;
}

// Compares whole document texts, so anything an undo or redo leaves behind in any node fails the
// test, not only a wrong name.
TEST(Gesture, ThreePreviewsCommitAsOneStepThatUndoesAndRedoesByteForByte) {
  Pages page;
  DocumentChangesFixture& w = page.rig;
  const std::string before = page.text();
  ASSERT_TRUE(w.changes.begin_gesture());
  // Three renames of one node and then one of another: the single history entry checked below has
  // to cover both nodes, and only the last name, "Z", may survive on the first.
  for (const char* name : {"X", "Y", "Z"}) ASSERT_TRUE(w.changes.apply_command(rename(page, 0, name)));
  ASSERT_TRUE(w.changes.apply_command(rename(page, 1, "W")));
  EXPECT_EQ(page.node(page.nodes[0]).name, "Z") << "previews show at once";
  EXPECT_TRUE(w.session().history().undo_entries().empty());
  EXPECT_FALSE(w.session().dirty()) << "previews leave the dirty flag alone";
  ASSERT_TRUE(w.changes.commit_gesture());
  // Taken after the commit, as this is the state that redo has to bring back.
  const std::string after = page.text();
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  EXPECT_TRUE(w.session().history().redo_entries().empty());
  EXPECT_TRUE(w.session().dirty());
  EXPECT_FALSE(w.session().gesture().has_value());

  w.history.undo();
  EXPECT_EQ(page.text(), before);
  w.history.redo();
  EXPECT_EQ(page.text(), after);
}

TEST(Gesture, CommittingNothingKeepsHistoryRevisionAndDirtyFlag) {
  Pages page;
  DocumentChangesFixture& w = page.rig;
  const std::uint64_t revision = w.session().revision();
  ASSERT_TRUE(w.changes.begin_gesture());
  (void)w.base.outbox.take();
  // The outbox was emptied just before, so the one scenes event counted below can only come from
  // the commit.
  ASSERT_TRUE(w.changes.commit_gesture());
  EXPECT_TRUE(w.session().history().undo_entries().empty());
  EXPECT_EQ(w.session().revision(), revision);
  EXPECT_FALSE(w.session().dirty());
  EXPECT_EQ(posted<protocol::Event::Scenes>(w.base.outbox).size(), 1U) << "the window is still refreshed";
}

// Two rounds: a gesture aborted untouched, then one aborted after two previews.
TEST(Gesture, AbortRestoresAndBumpsTheRevisionOnceOnlyAfterAPreview) {
  Pages page;
  DocumentChangesFixture& w = page.rig;
  const std::string before = page.text();
  const std::uint64_t start = w.session().revision();

  ASSERT_TRUE(w.changes.begin_gesture());
  ASSERT_TRUE(w.changes.abort_gesture());
  EXPECT_EQ(w.session().revision(), start) << "nothing previewed, nothing to bump";

  ASSERT_TRUE(w.changes.begin_gesture());
  ASSERT_TRUE(w.changes.apply_command(rename(page, 0, "X")));
  ASSERT_TRUE(w.changes.apply_command(rename(page, 0, "Y")));
  // Read after the previews, so the check below measures the abort alone, whatever the previews
  // did to the number. Two previews still give one step up, not two.
  const std::uint64_t previewed = w.session().revision();
  ASSERT_TRUE(w.changes.abort_gesture());
  EXPECT_EQ(w.session().revision(), previewed + 1);
  EXPECT_EQ(page.text(), before);
  EXPECT_TRUE(w.session().history().undo_entries().empty());
  EXPECT_FALSE(w.session().dirty());
}

TEST(Gesture, RefusalsComeInTheirOrderAndAClosedGestureIsNamed) {
  Pages page;
  DocumentChangesFixture& w = page.rig;
  // Neither call has a gesture to close here, and both must answer with the same text.
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "abort");
    auto closed = commit ? w.changes.commit_gesture() : w.changes.abort_gesture();
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().message(), "there is no open gesture");
  }
  ASSERT_TRUE(w.changes.begin_gesture());
  // The sender goes into the held request below; the receiver is never read and only keeps the
  // other end alive for the length of the test.
  auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
  // Puts a save in its commit stage by hand, without writing a file. From here both reasons to
  // refuse a new gesture hold at once, which is what shows their order.
  w.work.hold(renderer::window::PendingPersistence{
      PersistenceStage::Commit, 1, w.session().operation_context(),
      renderer::window::PackageLocator{*application::documents::ProjectRootId::from_value(1), "Saving.florn"},
      renderer::window::PendingRequest{sender, protocol::ControlClaim::posted()}});
  auto twice = w.changes.begin_gesture();
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message(), "a gesture is already open") << "the open gesture is checked first";
  // Closing a gesture still works while the save is held; with the gesture gone, the save is the
  // only reason left for the refusal that follows.
  ASSERT_TRUE(w.changes.abort_gesture());
  auto saving = w.changes.begin_gesture();
  ASSERT_FALSE(saving);
  EXPECT_EQ(saving.error().message(), "a save commit is in progress");
  (void)w.work.take_persistence();
}

TEST(Gesture, RestartingPreviewsKeepsTheGestureOpenAndCommitsOnlyTheNewOnes) {
  Pages page;
  DocumentChangesFixture& w = page.rig;
  ASSERT_TRUE(w.changes.begin_gesture());
  ASSERT_TRUE(w.changes.apply_command(rename(page, 0, "X")));
  // Node 0 drops back from "X" to "A", yet the gesture stays open, so the next rename is still a
  // preview and not a step of its own.
  ASSERT_TRUE(w.changes.restart_gesture_previews());
  EXPECT_EQ(page.node(page.nodes[0]).name, "A");
  ASSERT_TRUE(w.session().gesture().has_value());
  ASSERT_TRUE(w.changes.apply_command(rename(page, 1, "Y")));
  ASSERT_TRUE(w.changes.commit_gesture());
  EXPECT_EQ(page.node(page.nodes[0]).name, "A");
  EXPECT_EQ(page.node(page.nodes[1]).name, "Y");
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
}

// One document is shrunk from three scenes to none, each removal building on the state the one
// before it left.
TEST(Refresh, RemovingTheOpenSceneOpensItsNeighbourAndPostsItsIndex) {
  Pages page(0, 3);
  DocumentChangesFixture& w = page.rig;
  open_listed_scene(w.session(), page.scenes[2]);
  (void)w.base.outbox.take();
  ASSERT_TRUE(w.changes.apply_command(domain::command::RemoveScene{page.scenes[2]}));
  EXPECT_EQ(w.session().open_scene(), page.scenes[1]);
  const auto activated = posted<protocol::Event::SceneActivated>(w.base.outbox);
  ASSERT_EQ(activated.size(), 1U);
  // Positions count from zero in the list after the removal: with "Page 3" gone, "Page 2" is at 1.
  EXPECT_EQ(activated[0].position, 1U);

  // A scene before the open one goes: the open scene moved, so it is posted.
  ASSERT_TRUE(w.changes.apply_command(domain::command::RemoveScene{page.scenes[0]}));
  EXPECT_EQ(w.session().open_scene(), page.scenes[1]);
  const auto moved = posted<protocol::Event::SceneActivated>(w.base.outbox);
  ASSERT_EQ(moved.size(), 1U);
  // The same scene stays open but slides from 1 to 0, as "Page 1" was listed before it.
  EXPECT_EQ(moved[0].position, 0U);

  // An edit that leaves it in place posts no "scene".
  ASSERT_TRUE(w.changes.apply_command(domain::command::RenameScene{page.scenes[1], "Kept"}));
  EXPECT_TRUE(posted<protocol::Event::SceneActivated>(w.base.outbox).empty());

  // The only scene goes: none is open and nothing is posted.
  ASSERT_TRUE(w.changes.apply_command(domain::command::RemoveScene{page.scenes[1]}));
  EXPECT_FALSE(w.session().open_scene().has_value());
  // Taken once and searched twice, because the outbox is empty after a take and both the absence
  // of one kind and the content of another are checked.
  const std::vector<protocol::Event> last = w.base.outbox.take();
  EXPECT_TRUE(std::none_of(last.begin(), last.end(), [](const protocol::Event& e) {
    return std::holds_alternative<protocol::Event::SceneActivated>(e.value);
  }));
  std::vector<protocol::Event::Scenes> scenes;
  for (const protocol::Event& e : last) {
    if (const auto* listed = std::get_if<protocol::Event::Scenes>(&e.value)) scenes.push_back(*listed);
  }
  ASSERT_EQ(scenes.size(), 1U);
  // With no scene open, the active index is -1 and not 0, which would name a first row.
  EXPECT_EQ(scenes[0].active, -1);
  EXPECT_TRUE(scenes[0].rows.empty());
}

TEST(Refresh, ScenesEventListsEveryScenesNameAndKindWithTheOpenIndex) {
  Pages page(0, 2);
  DocumentChangesFixture& w = page.rig;
  open_listed_scene(w.session(), page.scenes[1]);
  // Calls the refresh directly with no edit before it, so the event comes from the refresh itself.
  // Both pages were made with an orthographic camera, hence false in both rows.
  w.changes.document_changed();
  const auto scenes = posted<protocol::Event::Scenes>(w.base.outbox);
  ASSERT_EQ(scenes.size(), 1U);
  EXPECT_EQ(scenes[0].active, 1);
  EXPECT_EQ(scenes[0].rows, (std::vector<protocol::SceneRow>{{"Page 1", false}, {"Page 2", false}}));
}

TEST(Refresh, AnOpenGesturePostsNeitherLayersNorScenes) {
  Pages page;
  DocumentChangesFixture& w = page.rig;
  // The "layers" event is the layer rows' to post (the panels' area): the
  // road is seen asking the panels to follow the document, which posts it,
  // only once the gesture has closed.
  ASSERT_TRUE(w.changes.begin_gesture());
  (void)w.base.outbox.take();
  // A baseline, since opening the gesture may already have asked; the later checks compare with it
  // and not with zero.
  const std::size_t asked = w.followers.count("panels_follow_document");
  ASSERT_TRUE(w.changes.apply_command(rename(page, 0, "X")));
  EXPECT_TRUE(posted<protocol::Event::Scenes>(w.base.outbox).empty());
  // Even an explicit refresh has to stay quiet while the gesture is open, not only the one that
  // follows a preview.
  w.changes.document_changed();
  const std::vector<protocol::Event> events = w.base.outbox.take();
  for (const protocol::Event& event : events) {
    EXPECT_FALSE(std::holds_alternative<protocol::Event::Layers>(event.value));
    EXPECT_FALSE(std::holds_alternative<protocol::Event::Scenes>(event.value));
  }
  EXPECT_EQ(w.followers.count("panels_follow_document"), asked);
  ASSERT_TRUE(w.changes.commit_gesture());
  const std::vector<protocol::Event> closed = w.base.outbox.take();
  // The argument is passed for its type alone; its value is never read.
  const auto has = [&](auto kind) {
    return std::any_of(closed.begin(), closed.end(), [](const protocol::Event& e) {
      return std::holds_alternative<decltype(kind)>(e.value);
    });
  };
  // Exactly one more request, so the previews held back are not made up for one by one when the
  // gesture closes.
  EXPECT_EQ(w.followers.count("panels_follow_document"), asked + 1);
  EXPECT_TRUE(has(protocol::Event::Scenes{}));
}

}  // namespace
}  // namespace FLORN_UNIT
