// The document session alone, without a window: commands, undo and redo,
// gestures, replacement, the selection and the journal's pacing, each with
// the change record the window fans out.

#include "editor/documents/document_session.hpp"

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene.hpp"
#include "editor/testing/session_testing.hpp"
#include "infrastructure/storage/document_package.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace cmd = florn::domain::command;
using window::DocumentChange;
using window::DocumentSession;
using window::JournalState;
using window::SessionLocks;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

domain::Document document_of(std::size_t scenes) {
  domain::Document document = domain::Document::untitled();
  for (std::size_t n = 1; n <= scenes; ++n) {
    document.add_scene(domain::Scene::new_with_root("Scene " + std::to_string(n),
                                                    domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  }
  return document;
}

DocumentChange change_of(bool document, bool dirtied, std::optional<std::size_t> activated = std::nullopt,
                         bool view_reset = false, bool selection = false, bool journal = false) {
  DocumentChange change;
  change.document = document;
  change.dirtied = dirtied;
  change.scene_activated = activated;
  change.scene_view_reset = view_reset;
  change.selection = selection;
  change.journal = journal;
  return change;
}

// A session over `scenes` 2D scenes on a held clock.
struct Session {
  explicit Session(std::size_t scenes) : session(document_of(scenes), clock) {}
  domain::SceneId scene(std::size_t index) const { return session.document().scenes()[index].id(); }
  std::string name(std::size_t index) const { return session.document().scenes()[index].name(); }
  domain::NodeId add_frame(std::size_t index) {
    domain::Node node = florn::renderer::scene_draw::testing::frame(10, 10);
    const domain::NodeId id = node.id;
    const domain::Scene& target = session.document().scenes()[index];
    EXPECT_TRUE(session.apply_command(cmd::InsertNode{target.id(), target.root(), kEnd, std::move(node)}, {}));
    return id;
  }
  window::EditorClock clock;
  DocumentSession session;
};

TEST(DocumentSession, OpensTheFirst2dSceneWithAFreshIdentity) {
  Session s(2);
  EXPECT_EQ(s.session.open_scene(), s.scene(0));
  EXPECT_EQ(s.session.revision(), 0U);
  EXPECT_FALSE(s.session.dirty());
  EXPECT_EQ(s.session.project_id().version(), 7);
  window::EditorClock clock;
  DocumentSession none(domain::Document::untitled(), clock);
  EXPECT_FALSE(none.open_scene().has_value());
  EXPECT_NE(none.project_id(), s.session.project_id());
}

// Each road through the history with the record it answers: the revision,
// the steps and the dirty flag after it.
TEST(DocumentSession, CommandsUndoAndRedoAnswerTheirChange) {
  Session s(1);
  s.clock.hold_at(std::chrono::steady_clock::time_point{} + std::chrono::hours(1));
  const auto scene = s.scene(0);
  auto applied = s.session.apply_command(cmd::RenameScene{scene, "A"}, {});
  ASSERT_TRUE(applied);
  EXPECT_EQ(*applied, change_of(true, true));
  EXPECT_EQ(s.session.revision(), 1U);
  EXPECT_TRUE(s.session.dirty());
  EXPECT_EQ(s.session.journal_state(), JournalState::Pending);
  EXPECT_EQ(s.session.journal_deadline(), s.clock.now() + std::chrono::seconds(1));

  auto undone = s.session.undo({});
  ASSERT_TRUE(undone && *undone);
  EXPECT_EQ(**undone, change_of(true, true));
  EXPECT_EQ(s.name(0), "Scene 1");
  auto redone = s.session.redo({});
  ASSERT_TRUE(redone && *redone);
  EXPECT_EQ(s.name(0), "A");
  EXPECT_EQ(s.session.revision(), 3U);
  auto nothing = s.session.redo({});
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(nothing->has_value()) << "nothing to redo changes nothing";
  EXPECT_EQ(s.session.revision(), 3U);
}

// Every refusal leaves the document, the revision and the history as they
// were; the checks run in their order.
TEST(DocumentSession, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    std::uint64_t revision;
    bool gesture;
    SessionLocks locks;
    const char* command;  // the apply_command refusal, empty when allowed
    const char* undo;     // the undo refusal, empty when allowed
    const char* begin;    // the begin_gesture refusal, empty when allowed
  };
  const Case cases[] = {
      {"a save commit", 5, false, {true, false, false}, "a save commit is in progress", "a save commit is in progress",
       "a save commit is in progress"},
      {"playback", 5, false, {false, true, false}, "", "", "document replacement is disabled during prototype playback"},
      {"a gizmo drag", 5, false, {false, false, true}, "", "", "a gizmo drag is in progress"},
      {"the last revision", kMax, false, {}, "the document revision is exhausted", "the document revision is exhausted",
       ""},
      {"one below it with a gesture open", kMax - 1, true, {}, "the document revision is exhausted",
       "a gesture is already open", "a gesture is already open"},
      {"a gesture and a save", 5, true, {true, false, false}, "a save commit is in progress",
       "a gesture is already open", "a gesture is already open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(1);
    ASSERT_TRUE(s.session.apply_command(cmd::RenameScene{s.scene(0), "kept"}, {}));
    if (c.gesture) {
      ASSERT_TRUE(s.session.begin_gesture({}));
    }
    s.session.put_revision(c.revision);
    const std::size_t steps = s.session.history().undo_entries().size();
    const auto check = [&](const std::string& got, const char* want) {
      EXPECT_EQ(got, want);
      if (*want == '\0') return;
      EXPECT_EQ(s.name(0), "kept");
      EXPECT_EQ(s.session.revision(), c.revision);
      EXPECT_EQ(s.session.history().undo_entries().size(), steps);
    };
    if (*c.command != '\0') {
      auto refused = s.session.apply_command(cmd::RenameScene{s.scene(0), "other"}, c.locks);
      check(refused ? "" : refused.error().message(), c.command);
    }
    if (*c.undo != '\0') {
      auto refused = s.session.undo(c.locks);
      check(refused ? "" : refused.error().message(), c.undo);
    }
    auto begun = s.session.begin_gesture(c.locks);
    EXPECT_EQ(begun ? std::string() : begun.error().message(), c.begin);
  }
}

// Commit makes the previews one step (or none for an empty gesture); abort
// and a restart put the document back; each answers what to refresh.
TEST(DocumentSession, GesturesCloseWithTheirChange) {
  struct Case {
    const char* name;
    std::vector<std::string> previews;
    bool commit;
    std::string name_after;
    std::size_t steps_after;  // over the one step made before
    std::uint64_t revision_after;
    bool dirty_after;
    DocumentChange change;
  };
  const Case cases[] = {
      {"an empty commit", {}, true, "before", 1, 1, false, change_of(true, false, {}, false, false, true)},
      {"a commit of three", {"B", "C", "D"}, true, "D", 2, 4, true, change_of(true, true)},
      {"an empty abort", {}, false, "before", 1, 1, false, change_of(true, false, {}, false, false, true)},
      {"an abort of two", {"B", "C"}, false, "before", 1, 4, false, change_of(true, false, {}, false, false, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(1);
    ASSERT_TRUE(s.session.apply_command(cmd::RenameScene{s.scene(0), "before"}, {}));
    s.session.mark_clean();
    ASSERT_TRUE(s.session.begin_gesture({}));
    for (const std::string& name : c.previews) {
      auto previewed = s.session.apply_command(cmd::RenameScene{s.scene(0), name}, {});
      ASSERT_TRUE(previewed);
      EXPECT_EQ(*previewed, change_of(true, false)) << "a preview is not dirty";
    }
    EXPECT_EQ(s.session.history().undo_entries().size(), 1U);
    DocumentChange change;
    auto closed = c.commit ? s.session.commit_gesture(change) : s.session.abort_gesture(change);
    ASSERT_TRUE(closed);
    EXPECT_FALSE(s.session.gesture().has_value());
    EXPECT_EQ(change, c.change);
    EXPECT_EQ(s.name(0), c.name_after);
    EXPECT_EQ(s.session.history().undo_entries().size(), c.steps_after);
    EXPECT_TRUE(s.session.history().redo_entries().empty());
    EXPECT_EQ(s.session.revision(), c.revision_after);
    EXPECT_EQ(s.session.dirty(), c.dirty_after);
    DocumentChange none;
    auto again = c.commit ? s.session.commit_gesture(none) : s.session.abort_gesture(none);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "there is no open gesture");
    EXPECT_TRUE(none.empty());
  }

  Session s(1);
  ASSERT_TRUE(s.session.begin_gesture({}));
  ASSERT_TRUE(s.session.apply_command(cmd::RenameScene{s.scene(0), "B"}, {}));
  DocumentChange restarted;
  ASSERT_TRUE(s.session.restart_gesture_previews(restarted));
  EXPECT_EQ(restarted, change_of(true, false));
  EXPECT_EQ(s.name(0), "Scene 1");
  ASSERT_TRUE(s.session.gesture().has_value()) << "a restart leaves the gesture open";
  EXPECT_TRUE(s.session.gesture()->commands.empty());
  EXPECT_EQ(s.session.revision(), 2U);
  DocumentChange untouched;
  ASSERT_TRUE(s.session.restart_gesture_previews(untouched));
  EXPECT_TRUE(untouched.empty()) << "nothing previewed, nothing to roll back";
}

// A held drag preview keeps every other change out until its release, so
// no step can start from a preview: a command, an undo, a gesture and a
// replacement are refused as during a gizmo drag, the revision and the
// journal stay where the press found them, and the release puts the nodes
// back and names the moves that record the drag as one step, whose undo
// lands where the press found them. A drag that came back to its press,
// or moved nothing, leaves nothing to record.
TEST(DocumentSession, AHeldDragPreviewKeepsEveryOtherChangeOutUntilItsRelease) {
  const auto x_of = [](const Session& s, const domain::NodeId& id) {
    return s.session.document().scenes()[0].node(id)->transform.translation.x;
  };
  const auto at_x = [](float x) {
    domain::Transform3 transform;
    transform.translation = {x, 0.0F, 0.0F};
    return transform;
  };
  Session s(1);
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  s.clock.hold_at(start);
  const domain::NodeId moved = s.add_frame(0);
  const domain::NodeId still = s.add_frame(0);
  const domain::NodeId loose = s.add_frame(0);
  const std::vector<domain::NodeId> held{moved, still};
  ASSERT_TRUE(s.session.hold_drag_preview(s.scene(0), held, {}));
  EXPECT_TRUE(s.session.drag_preview_held());
  const std::uint64_t revision = s.session.revision();
  for (float x : {40.0F, 80.0F}) {
    auto shown = s.session.preview_transform(0, at_x(x));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(*shown);
  }
  auto unheld = s.session.preview_transform(held.size(), at_x(60.0F));
  ASSERT_TRUE(unheld);
  EXPECT_FALSE(*unheld) << "past the nodes held, nothing moves";
  EXPECT_EQ(x_of(s, loose), 0.0F);
  EXPECT_EQ(x_of(s, moved), 80.0F);
  EXPECT_EQ(s.session.revision(), revision);

  const std::string drag = "a gizmo drag is in progress";
  auto command = s.session.apply_command(cmd::SetTransform{s.scene(0), moved, at_x(400.0F)}, {});
  ASSERT_FALSE(command);
  EXPECT_EQ(command.error().message(), drag);
  auto undo = s.session.undo({});
  ASSERT_FALSE(undo);
  EXPECT_EQ(undo.error().message(), drag);
  auto gesture = s.session.begin_gesture({});
  ASSERT_FALSE(gesture);
  EXPECT_EQ(gesture.error().message(), drag);
  auto replaced = s.session.replace_document(document_of(1), std::nullopt, {});
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().message(), drag);
  auto again = s.session.hold_drag_preview(s.scene(0), held, {});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), drag);
  s.clock.hold_at(start + std::chrono::seconds(5));
  EXPECT_EQ(s.session.take_journal_step(s.clock.now()), DocumentSession::JournalStep::None)
      << "the journal, due, waits for the release";
  EXPECT_EQ(x_of(s, moved), 80.0F) << "nothing refused changed the document";
  EXPECT_EQ(s.session.history().undo_entries().size(), 3U);
  EXPECT_EQ(s.session.revision(), revision);

  auto moves = s.session.release_drag_preview();
  ASSERT_TRUE(moves);
  EXPECT_FALSE(s.session.drag_preview_held());
  EXPECT_EQ(s.session.take_journal_step(s.clock.now()), DocumentSession::JournalStep::Record);
  ASSERT_EQ(moves->size(), 1U) << "only the moved node, not the one held still";
  EXPECT_EQ(x_of(s, moved), 0.0F) << "put back where the press found it";
  ASSERT_TRUE(s.session.apply_command(cmd::Batch(std::move(*moves)), {}));
  EXPECT_EQ(x_of(s, moved), 80.0F);
  EXPECT_EQ(s.session.history().undo_entries().size(), 4U) << "the drag is one step";
  ASSERT_TRUE(s.session.undo({}));
  EXPECT_EQ(x_of(s, moved), 0.0F);
  ASSERT_TRUE(s.session.redo({}));
  EXPECT_EQ(x_of(s, moved), 80.0F);

  // Back where it was pressed, and released without a preview held.
  ASSERT_TRUE(s.session.hold_drag_preview(s.scene(0), held, {}));
  ASSERT_TRUE(s.session.preview_transform(0, at_x(120.0F)));
  ASSERT_TRUE(s.session.preview_transform(0, at_x(80.0F)));
  auto back = s.session.release_drag_preview();
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->empty());
  auto none = s.session.release_drag_preview();
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  auto released = s.session.preview_transform(0, at_x(10.0F));
  ASSERT_FALSE(released) << "no preview is held";
  EXPECT_EQ(x_of(s, moved), 80.0F);
}

// The open scene and the selection stay valid as scenes and nodes go: a
// removed open scene gives way to its neighbour with the view reset and
// nothing selected; an undo drops the nodes it took away.
// A path of `points` corners joined by short straight runs: about 32 bytes
// a corner as a save writes it compact.
domain::Node long_path(int points) {
  std::vector<florn::base::Vec2> corners;
  corners.reserve(points);
  for (int k = 0; k < points; ++k) corners.push_back({float(k % 2), 0.0F});
  domain::Path path;
  path.subpaths = {domain::Subpath::polyline(corners, false)};
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.name = "Path";
  node.data = domain::NodeData{std::move(path)};
  return node;
}

// A step after which the document's files could not be written within the
// write limit is refused, naming the limit, and changes nothing: not the
// document, its history, its revision or its dirty flag. Previews of a
// gesture are not measured; its commit is, and rolls them back. Steps that
// keep the document within the limit go on.
TEST(DocumentSession, AStepPastTheWriteLimitIsRefusedNamingIt) {
  using florn::infrastructure::storage::compact_package_bytes;
  constexpr std::uint64_t kLimit = florn::infrastructure::storage::kDocumentWriteLimit;
  constexpr int kPoints = 32000;
  Session s(1);
  DocumentSession& session = s.session;
  const domain::SceneId scene = s.scene(0);
  const domain::NodeId root = session.document().scenes()[0].root();
  const auto insert = [&] {
    return session.apply_command(cmd::InsertNode{scene, root, kEnd, cmd::Boxed<domain::Node>(long_path(kPoints))}, {});
  };
  const std::uint64_t empty = *compact_package_bytes(session.document());
  ASSERT_TRUE(insert());
  // Each path also adds its id to the root's children.
  const std::uint64_t per_path = *compact_package_bytes(session.document()) - empty + 1;
  // As many paths as fit: the files then take `empty + paths * per_path - 1`
  // bytes, and one more path passes the limit.
  const std::uint64_t paths = (kLimit - empty + 1) / per_path;
  for (std::uint64_t n = 1; n < paths; ++n) ASSERT_TRUE(insert());

  const std::size_t nodes = session.document().scenes()[0].nodes().size();
  const std::size_t steps = session.history().undo_entries().size();
  const std::uint64_t revision = session.revision();
  session.mark_clean();
  auto refused = insert();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the document would exceed the 67108864-byte write limit");
  EXPECT_EQ(session.document().scenes()[0].nodes().size(), nodes);
  EXPECT_EQ(session.history().undo_entries().size(), steps);
  EXPECT_EQ(session.revision(), revision);
  EXPECT_FALSE(session.dirty());

  ASSERT_TRUE(session.begin_gesture({}));
  ASSERT_TRUE(insert()) << "a preview is not measured";
  DocumentChange change;
  auto committed = session.commit_gesture(change);
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().message(), "the document would exceed the 67108864-byte write limit");
  EXPECT_FALSE(session.gesture().has_value());
  EXPECT_EQ(session.document().scenes()[0].nodes().size(), nodes);
  EXPECT_EQ(session.history().undo_entries().size(), steps);
  EXPECT_FALSE(session.dirty());

  // A document put in the session's place (an import, a recovered state)
  // is refused the same way.
  domain::Document larger = session.document();
  ASSERT_TRUE(cmd::Command::apply(cmd::InsertNode{scene, root, kEnd, cmd::Boxed<domain::Node>(long_path(kPoints))},
                                  larger));
  auto replaced = session.replace_document(std::move(larger), std::nullopt, {});
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().message(), "the document would exceed the 67108864-byte write limit");
  EXPECT_EQ(session.document().scenes()[0].nodes().size(), nodes);

  ASSERT_TRUE(session.apply_command(cmd::RenameScene{scene, "Still savable"}, {}));
  EXPECT_EQ(session.history().undo_entries().size(), steps + 1);
  EXPECT_TRUE(session.dirty());
}

TEST(DocumentSession, TheOpenSceneAndSelectionStayValid) {
  Session s(3);
  open_listed_scene(s.session, s.scene(2));
  const domain::NodeId node = s.add_frame(2);
  EXPECT_EQ(s.session.set_selection({node}), change_of(false, false, {}, false, true));
  EXPECT_TRUE(s.session.set_selection({node}).empty()) << "the same list is no change";

  auto removed = s.session.apply_command(cmd::RemoveScene{s.scene(2)}, {});
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, change_of(true, true, 1, true));
  EXPECT_EQ(s.session.open_scene(), s.scene(1));
  EXPECT_TRUE(s.session.selection().empty());

  // Moving the open scene's index activates it where it is now.
  auto shifted = s.session.apply_command(cmd::RemoveScene{s.scene(0)}, {});
  ASSERT_TRUE(shifted);
  EXPECT_EQ(shifted->scene_activated, std::optional<std::size_t>(0));
  EXPECT_FALSE(shifted->scene_view_reset);

  Session u(1);
  const domain::NodeId kept = u.add_frame(0);
  const domain::NodeId undone = u.add_frame(0);
  EXPECT_TRUE(u.session.set_selection({kept, undone}).selection);
  auto stepped = u.session.undo({});
  ASSERT_TRUE(stepped && *stepped);
  EXPECT_EQ(**stepped, change_of(true, true, {}, false, true));
  EXPECT_EQ(u.session.selection(), std::vector<domain::NodeId>{kept});

  // The last scene gone: none open, no event.
  auto last = u.session.apply_command(cmd::RemoveScene{u.scene(0)}, {});
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, change_of(true, true, {}, true));
  EXPECT_FALSE(u.session.open_scene().has_value());
}

// The journal is due a second after the first unsaved change, not again
// for later ones, never while a gesture is open, and reset on replacement.
TEST(DocumentSession, TheJournalIsDueASecondAfterTheFirstChange) {
  Session s(1);
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(2);
  s.clock.hold_at(start);
  EXPECT_EQ(s.session.take_journal_step(start), DocumentSession::JournalStep::None);
  ASSERT_TRUE(s.session.apply_command(cmd::RenameScene{s.scene(0), "A"}, {}));
  s.clock.hold_at(start + std::chrono::milliseconds(500));
  ASSERT_TRUE(s.session.apply_command(cmd::RenameScene{s.scene(0), "B"}, {}));
  EXPECT_EQ(s.session.journal_deadline(), start + std::chrono::seconds(1));
  EXPECT_EQ(s.session.take_journal_step(start + std::chrono::milliseconds(999)), DocumentSession::JournalStep::None);
  ASSERT_TRUE(s.session.begin_gesture({}));
  EXPECT_EQ(s.session.take_journal_step(start + std::chrono::seconds(5)), DocumentSession::JournalStep::None);
  DocumentChange change;
  ASSERT_TRUE(s.session.abort_gesture(change));
  EXPECT_EQ(s.session.take_journal_step(start + std::chrono::seconds(1)), DocumentSession::JournalStep::Record);
  EXPECT_EQ(s.session.take_journal_step(start + std::chrono::seconds(9)), DocumentSession::JournalStep::None);
  EXPECT_FALSE(s.session.journal_deadline().has_value());

  auto replaced = s.session.replace_document(document_of(2), std::nullopt, {});
  ASSERT_TRUE(replaced);
  EXPECT_EQ(*replaced, change_of(true, false));
  EXPECT_FALSE(s.session.dirty());
  EXPECT_EQ(s.session.open_scene(), s.scene(0));
  EXPECT_TRUE(s.session.history().undo_entries().empty());
  EXPECT_EQ(s.session.take_journal_step(start), DocumentSession::JournalStep::Release);
  EXPECT_EQ(s.session.journal_state(), JournalState::Idle);
}

TEST(DocumentSession, ReplacementIsRefusedInItsOrder) {
  struct Case {
    const char* name;
    bool gesture;
    SessionLocks locks;
    std::uint64_t revision;
    const char* refusal;
  };
  const Case cases[] = {
      {"a gesture before playback", true, {true, true, false}, 3, "a gesture is already open"},
      {"playback before a save", false, {true, true, false}, 3,
       "document replacement is disabled during prototype playback"},
      {"a save", false, {true, false, false}, 3, "a save commit is in progress"},
      {"the last revision", false, {}, kMax, "the document revision is exhausted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(1);
    if (c.gesture) {
      ASSERT_TRUE(s.session.begin_gesture({}));
    }
    s.session.put_revision(c.revision);
    const domain::SceneId before = s.scene(0);
    auto refused = s.session.replace_document(document_of(2), std::nullopt, c.locks);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), c.refusal);
    EXPECT_EQ(s.session.document().scenes().size(), 1U);
    EXPECT_EQ(s.session.open_scene(), before);
    EXPECT_EQ(s.session.revision(), c.revision);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
