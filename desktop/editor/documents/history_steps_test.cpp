// Command steps, undo and redo over a domain-built document, on the
// history steps and the document's road as the window wires them (a real
// session, background work and gizmo drag flag, no window): the order of
// their refusals, what a refused step leaves alone, gestures, the exhausted
// revision and the step hints.

#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene.hpp"
#include "editor/changes/testing/document_changes_fixture.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;

// The highest revision a session can hold, 2^64−1. The tests set the session to kMax - 1 when
// exactly one more revision should fit.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// The scene's name matters: undoing the first rename has to bring back "Scene 1".
domain::Document one_scene() {
  domain::Document document = domain::Document::untitled();
  document.add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  return document;
}

// One open scene on the real session, with renames as the command under test, because a rename's
// effect can be read back from the document as plain text.
struct History {
  History() : scene(*f.session().open_scene()) {}
  std::expected<void, window::MutationError> rename(std::string name) {
    return f.changes.apply_command(domain::command::RenameScene{scene, std::move(name)});
  }
  std::string name() const { return f.session().document().scene(scene)->name(); }
  // Puts a save in its commit stage on the background work, which is what the steps look at before
  // they refuse. The receiving end of the reply channel moves into `replies`, so it lives as long
  // as the fixture and not just for this call.
  void committing_save() {
    auto [sender, receiver] = florn::base::channel<florn::protocol::ControlOutcome>();
    f.work.hold(window::PendingPersistence{
        window::PersistenceStage::Commit, 1, f.session().operation_context(),
        window::PackageLocator{*florn::application::documents::ProjectRootId::from_value(1), "Kept.florn"},
        window::PendingRequest{sender, florn::protocol::ControlClaim::posted()}});
    replies = std::move(receiver);
  }
  // Revision, list lengths and the dirty flag: what a refused step keeps.
  std::tuple<std::uint64_t, std::size_t, std::size_t, bool, std::string> state() const {
    return {f.session().revision(), f.session().history().undo_entries().size(),
            f.session().history().redo_entries().size(), f.session().dirty(), name()};
  }

  // Declared before `scene`, since members are initialised in declaration order and the
  // constructor reads the open scene out of `f`.
  window::DocumentChangesFixture f{one_scene()};
  domain::SceneId scene;
  std::optional<florn::base::Receiver<florn::protocol::ControlOutcome>> replies;
};

// Two renames and one undo leave an entry on both lists, so undo and redo each have work to do and
// their refusals can come only from the save, not from an empty list.
TEST(HistorySteps, ACommittingSaveRefusesEveryStepAndChangesNothing) {
  History h;
  ASSERT_TRUE(h.rename("one").has_value());
  ASSERT_TRUE(h.rename("two").has_value());
  ASSERT_TRUE(h.f.history.apply_undo().value());
  h.committing_save();
  const auto before = h.state();

  const auto applied = h.rename("three");
  ASSERT_FALSE(applied.has_value());
  EXPECT_EQ(applied.error().message(), "a save commit is in progress");
  const auto undone = h.f.history.apply_undo();
  ASSERT_FALSE(undone.has_value());
  EXPECT_EQ(undone.error().message(), "a save commit is in progress");
  const auto redone = h.f.history.apply_redo();
  ASSERT_FALSE(redone.has_value());
  EXPECT_EQ(redone.error().message(), "a save commit is in progress");
  // The tuple compares as a whole: three refused steps have spent no revision, moved no entry
  // between the lists and left the name at "one".
  EXPECT_EQ(h.state(), before);

  // A save still staging does not stand in the way.
  window::PendingPersistence staging = *h.f.work.take_persistence();
  // The same pending save goes back with nothing but its stage changed, so the stage alone decides
  // whether steps are refused. The redo below also shows that the entry for "two" outlived the
  // refusals.
  staging.stage = window::PersistenceStage::Staging;
  h.f.work.hold(std::move(staging));
  EXPECT_TRUE(h.f.history.apply_redo().value());
  EXPECT_EQ(h.name(), "two");
}

TEST(HistorySteps, WithAGestureOpenUndoRefusesWhileCommandsPreviewIntoIt) {
  History h;
  ASSERT_TRUE(h.rename("before").has_value());
  ASSERT_TRUE(h.f.changes.begin_gesture().has_value());
  // Read after the gesture opens, so the single revision counted below belongs to the previewed
  // command alone.
  const std::uint64_t revision = h.f.session().revision();

  ASSERT_TRUE(h.rename("previewed").has_value());
  EXPECT_EQ(h.name(), "previewed");
  // A previewed command lands in the gesture's own list. The one undo entry below is still the
  // rename to "before".
  EXPECT_EQ(h.f.session().gesture()->commands.size(), 1U);
  EXPECT_EQ(h.f.session().history().undo_entries().size(), 1U) << "the window's own list waits for the commit";
  EXPECT_EQ(h.f.session().revision(), revision + 1);

  // Nothing has been undone, so the redo list is empty, yet redo answers with the gesture's
  // refusal and not with false: the gesture is checked before the list.
  for (const bool back : {true, false}) {
    SCOPED_TRACE(back ? "undo" : "redo");
    const auto stepped = back ? h.f.history.apply_undo() : h.f.history.apply_redo();
    ASSERT_FALSE(stepped.has_value());
    EXPECT_EQ(stepped.error().message(), "a gesture is already open");
  }
  EXPECT_EQ(h.f.session().revision(), revision + 1);
  // The gesture is checked before the save.
  h.committing_save();
  // Both reasons to refuse hold at this point, so the message tells which check runs first.
  EXPECT_EQ(h.f.history.apply_undo().error().message(), "a gesture is already open");
}

// The same rename from the same revision, kMax - 1, is accepted without a gesture and refused
// inside one, where a further revision has to remain after the preview.
TEST(HistorySteps, TheLastRevisionRefusesACommandOnlyWhenAGestureWouldNeedOneMore) {
  History h;
  h.f.session().put_revision(kMax - 1);
  ASSERT_TRUE(h.rename("without a gesture").has_value());
  EXPECT_EQ(h.f.session().revision(), kMax);
  const auto at_max = h.rename("at the end");
  ASSERT_FALSE(at_max.has_value());
  EXPECT_EQ(at_max.error().message(), "the document revision is exhausted");

  // Back to one revision below the end, so that the open gesture is the only difference from the
  // accepted rename above.
  h.f.session().put_revision(kMax - 1);
  ASSERT_TRUE(h.f.changes.begin_gesture().has_value());
  const auto before = h.state();
  const auto refused = h.rename("inside a gesture");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "the document revision is exhausted");
  EXPECT_EQ(h.state(), before);
  EXPECT_TRUE(h.f.session().gesture()->commands.empty());
  // The gesture has to be closed before the undo steps that follow, which would otherwise be
  // refused because it is open.
  ASSERT_TRUE(h.f.changes.abort_gesture().has_value());

  // Undo at 2^64−2 still steps; at 2^64−1 an empty list answers false first.
  h.f.session().put_revision(kMax - 1);
  // The only entry to undo is the rename made without a gesture. Undoing it uses the last revision
  // and moves the entry to the redo list.
  EXPECT_TRUE(h.f.history.apply_undo().value());
  EXPECT_EQ(h.f.session().revision(), kMax);
  ASSERT_TRUE(h.f.history.apply_undo().has_value());
  EXPECT_FALSE(*h.f.history.apply_undo()) << "nothing to undo comes before the revision check";
  // That entry is still waiting on the redo list, so redo gets past the empty-list answer and
  // reaches the revision check, unlike the undo above.
  const auto redo = h.f.history.apply_redo();
  ASSERT_FALSE(redo.has_value());
  EXPECT_EQ(redo.error().message(), "the document revision is exhausted");
}

TEST(HistorySteps, StepsCountOneRevisionEachAndRedoIsClearedByANewCommand) {
  History h;
  const std::uint64_t start = h.f.session().revision();
  ASSERT_TRUE(h.rename("a").has_value());
  ASSERT_TRUE(h.rename("b").has_value());
  EXPECT_TRUE(h.f.session().dirty());
  EXPECT_TRUE(h.f.history.apply_undo().value());
  EXPECT_EQ(h.name(), "a");
  EXPECT_TRUE(h.f.history.apply_redo().value());
  EXPECT_EQ(h.name(), "b");
  EXPECT_TRUE(h.f.history.apply_undo().value());
  // The undo just before left "b" on the redo list, so the empty list below is the work of this
  // new command.
  ASSERT_TRUE(h.rename("c").has_value());
  EXPECT_TRUE(h.f.session().history().redo_entries().empty());
  // An empty list is no error: the step succeeds with the value false and takes no revision.
  EXPECT_FALSE(*h.f.history.apply_redo());
  // Three renames, two undos and one redo make six. The last redo had nothing to do and does not
  // count.
  EXPECT_EQ(h.f.session().revision(), start + 6);
}

// `undo()` and `redo()` return nothing to inspect, unlike the `apply_` forms, so the scene's name
// is the evidence of whether a step ran.
TEST(HistorySteps, TheWindowUndoDoesNothingDuringADragAndLogsARefusal) {
  History h;
  ASSERT_TRUE(h.rename("a").has_value());
  h.f.gizmo_drag = true;
  h.f.history.undo();
  EXPECT_EQ(h.name(), "a") << "a drag in progress holds undo back";
  h.f.gizmo_drag = false;
  h.f.history.undo();
  EXPECT_EQ(h.name(), "Scene 1");
  h.f.history.redo();
  EXPECT_EQ(h.name(), "a");
}

TEST(HistorySteps, AStepWithoutTheFollowFlagClearsTheHintsAndSetsTheStepMarker) {
  History h;
  // A step that named a node it created, then a client's run that the
  // canvas does not follow.
  h.f.history.record_step_hint(
      window::StepHint{{window::HintedNode{h.scene, domain::NodeId{}}}, std::nullopt, true});
  // The hint is recorded first and the run started with a false flag second, so the rename is the
  // step that has to drop a non-empty hint.
  h.f.history.start_followed_run(false);
  ASSERT_TRUE(h.rename("x").has_value());
  EXPECT_TRUE(h.f.history.command_hints().nodes.empty());
  EXPECT_FALSE(h.f.history.command_hints().hit.has_value());
  EXPECT_FALSE(h.f.history.command_hints().created);
  EXPECT_TRUE(h.f.history.command_hints().step);
}

}  // namespace
}  // namespace FLORN_UNIT
