/*
 * Runs `History` on copies of the fixture's document and judges the results mainly by comparing
 * whole documents, so a value that undo fails to put back shows up wherever it sits. Edits that
 * belong to the step under test go through `history.apply` or `History::record`, while surrounding
 * changes use `Command::apply` or the document directly and so stay off the undo list. Several
 * tests go on to redo the step and compare again, because the redoing entry is built by the undo
 * itself.
 */
#include "domain/scene/command/history.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/command/internal/command_fixture.hpp"
#include "domain/scene/interaction_edits.hpp"

namespace florn::domain::command {
namespace FLORN_UNIT {

using internal::CommandFixture;

// The size tests that fill the list count against this value, so 201 edits are the fewest that
// force a drop.
constexpr std::uint64_t kEditorLimit = 200;

// A default transform apart from its x, so two moves differ exactly when their x does.
Transform3 moved_to(float x) {
  Transform3 transform;
  transform.translation = base::Vec3{x, 0, 0};
  return transform;
}

// Dereferences both lookups unchecked: the page and `node` must still exist in `document`.
float opacity_of(const Document& document, const CommandFixture& fixture, const NodeId& node) {
  return document.scene(fixture.page)->node(node)->opacity;
}

TEST(History, UndoOfNothingAnswersFalse) {
  const CommandFixture fixture;
  // Edits go to a copy, so `fixture.document` stays untouched as the state to compare with.
  Document document = fixture.document;
  History history(kEditorLimit);
  EXPECT_EQ(history.undo(document), false);
  EXPECT_EQ(history.redo(document), false);
  EXPECT_EQ(document, fixture.document);
}

// Every edit sets a different opacity, from 0.001 to 0.201, so the value left at the end tells how
// many steps were undone.
TEST(History, KeepsAtMostItsLimit) {
  const CommandFixture fixture;
  Document document = fixture.document;
  History history(kEditorLimit);
  for (int i = 1; i <= 201; ++i) {
    ASSERT_TRUE(history.apply(document, SetOpacity{fixture.page, fixture.path, static_cast<float>(i) / 1000.0F}));
  }
  // 201 steps were applied. The entry dropped is the one that would have restored the fixture's
  // 1.0, leaving those that return to 0.200 down to 0.001.
  EXPECT_EQ(history.undo_entries().size(), kEditorLimit);
  for (std::uint64_t i = 0; i < kEditorLimit; ++i) ASSERT_EQ(history.undo(document), true);
  EXPECT_EQ(history.undo(document), false);
  // The first step was dropped, so its opacity is as far back as undo goes.
  EXPECT_EQ(opacity_of(document, fixture, fixture.path), 0.001F);
}

TEST(History, UndoAndRedoMoveOneStep) {
  const CommandFixture fixture;
  Document document = fixture.document;
  History history(kEditorLimit);
  ASSERT_TRUE(history.apply(document, SetOpacity{fixture.page, fixture.path, 0.5F}));
  ASSERT_EQ(history.undo(document), true);
  EXPECT_EQ(document, fixture.document);
  // The undone step must now sit on the redo list; the redo below would answer false without it.
  EXPECT_EQ(history.redo_entries().size(), 1U);
  ASSERT_EQ(history.redo(document), true);
  EXPECT_EQ(opacity_of(document, fixture, fixture.path), 0.5F);
  // A second undo checks that redo produced a working reversal of its own, since the first one was
  // consumed.
  ASSERT_EQ(history.undo(document), true);
  EXPECT_EQ(opacity_of(document, fixture, fixture.path), 1.0F);

  // A new edit drops what could have been redone.
  ASSERT_TRUE(history.apply(document, SetName{fixture.page, fixture.path, "Renamed"}));
  EXPECT_TRUE(history.redo_entries().empty());
  EXPECT_EQ(history.redo(document), false);
}

// Checks both the number of entries kept and that the shortened batch still restores the document.
// Keeping a later restore instead of a node's first would give the same count but fail the
// comparison after undo.
TEST(History, BatchesCoalesceRunsOfTransformRestores) {
  const CommandFixture fixture;
  const Transform3 before = fixture.node(fixture.frame).transform;
  struct Case {
    std::string name;
    std::vector<std::pair<NodeId, bool>> steps;  // node, and whether a transform (else an opacity) change
    // Reversing entries expected in the recorded batch, not commands applied.
    std::size_t entries;
  };
  // In the second case the opacity change clears the run, so the frame's later transform restore
  // is kept too: 3 entries. In the third the run remembers frame and path separately, so
  // interleaving them still leaves 2.
  const std::vector<Case> cases{
      {"ten moves of one node", std::vector<std::pair<NodeId, bool>>(10, {fixture.frame, true}), 1},
      {"an opacity change ends the run", {{fixture.frame, true}, {fixture.frame, false}, {fixture.frame, true}}, 3},
      {"moves of two nodes keep one each",
       {{fixture.frame, true}, {fixture.path, true}, {fixture.frame, true}, {fixture.path, true}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document document = fixture.document;
    History history(kEditorLimit);
    Batch batch;
    float x = 1;
    for (const auto& [node, transform] : c.steps) {
      // Advances on each step, so no two moves share a target. The ten moves go to x = 2 through
      // 11, and undo must return to the fixture's transform, not to x = 10.
      x += 1;
      if (transform) {
        batch.commands.emplace_back(SetTransform{fixture.page, node, moved_to(x)});
      } else {
        batch.commands.emplace_back(SetOpacity{fixture.page, node, 0.5F});
      }
    }
    ASSERT_TRUE(history.apply(document, std::move(batch)));
    ASSERT_EQ(history.undo_entries().size(), 1U);
    // Points into the entry held by the undo list, so it may be read only before the undo below
    // takes that entry away.
    const auto* recorded = history.undo_entries().back().get_if<HistoryEntry::Batch>();
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->entries.size(), c.entries);

    ASSERT_EQ(history.undo(document), true);
    EXPECT_EQ(document, fixture.document);
    EXPECT_EQ(document.scene(fixture.page)->node(fixture.frame)->transform, before);
  }
}

// The inner batch's reversal lists its members newest first: name, then transform. Flattening
// takes them oldest first, the opacity follows, and the finished list runs backwards through all
// three.
TEST(History, NestedBatchesFlattenInTheOrderTheyHappened) {
  const CommandFixture fixture;
  Document document = fixture.document;
  Batch inner;
  inner.commands.emplace_back(SetTransform{fixture.page, fixture.frame, moved_to(1)});
  inner.commands.emplace_back(SetName{fixture.page, fixture.frame, "A"});
  Batch outer;
  outer.commands.emplace_back(std::move(inner));
  outer.commands.emplace_back(SetOpacity{fixture.page, fixture.frame, 0.5F});
  // `record` is static and hands the reversal straight to the caller, so no undo list is involved.
  auto entry = History::record(std::move(outer), document);
  ASSERT_TRUE(entry.has_value());
  const auto* batch = entry->get_if<HistoryEntry::Batch>();
  ASSERT_NE(batch, nullptr);
  ASSERT_EQ(batch->entries.size(), 3U);
  // Newest first: the opacity, the name, the transform.
  const auto command_of = [&](std::size_t i) -> const Command& {
    // Assumes the entry is a plain command step; for a raw restore or a batch `get_if` gives null
    // and this would dereference it.
    return batch->entries[i].get_if<HistoryEntry::CommandStep>()->command;
  };
  EXPECT_TRUE(command_of(0).is<SetOpacity>());
  EXPECT_TRUE(command_of(1).is<SetName>());
  EXPECT_TRUE(command_of(2).is<SetTransform>());
  // Consumes the entry, so `batch` and `command_of` must not be used after this.
  ASSERT_TRUE(History::revert(std::move(*entry), document));
  EXPECT_EQ(document, fixture.document);
}

// The second command is the one refused, so the style binding before it has already been made and
// must be reverted.
TEST(History, RefusedBatchChangesNothing) {
  const CommandFixture fixture;
  Document document = fixture.document;
  History history(kEditorLimit);
  // Applying and undoing a rename leaves one redo entry, which lets the end of the test show that
  // a refusal does not empty the redo list.
  ASSERT_TRUE(history.apply(document, SetName{fixture.page, fixture.path, "Before"}));
  ASSERT_EQ(history.undo(document), true);
  const Document before = document;

  Batch batch;
  batch.commands.emplace_back(SetNodeStyleAt{fixture.page, fixture.path, StyleKind::Color, fixture.brand});
  batch.commands.emplace_back(SetOpacity{fixture.page, fixture.path, 2.0F});
  batch.commands.emplace_back(SetName{fixture.page, fixture.path, "Never"});
  const auto refused = history.apply(document, std::move(batch));
  ASSERT_FALSE(refused.has_value());
  // The message shows that the opacity stopped the batch, and so that the style binding had
  // passed.
  EXPECT_EQ(refused.error().message(), "an opacity is not a number a document may hold");
  EXPECT_EQ(document, before);
  EXPECT_TRUE(history.undo_entries().empty());
  EXPECT_EQ(history.redo_entries().size(), 1U);
}

// Even with no commands the batch counts as a new edit: it takes a place on the undo list and
// empties the redo list seeded here.
TEST(History, EmptyBatchIsOneStepThatChangesNothing) {
  const CommandFixture fixture;
  Document document = fixture.document;
  History history(kEditorLimit);
  ASSERT_TRUE(history.apply(document, SetName{fixture.page, fixture.path, "Before"}));
  ASSERT_EQ(history.undo(document), true);
  ASSERT_TRUE(history.apply(document, Batch{}));
  EXPECT_EQ(history.undo_entries().size(), 1U);
  EXPECT_TRUE(history.redo_entries().empty());
  EXPECT_EQ(document, fixture.document);
}

TEST(History, ScalingIsOneStep) {
  const CommandFixture fixture;
  Document document = fixture.document;
  Transform3 doubled;
  doubled.scale = base::Vec3{2, 2, 1};
  // Set up outside the history, as is the path's offset below, so that the single undo returns to
  // this scaled state and not to the fixture's.
  ASSERT_TRUE(Command::apply(SetTransform{fixture.page, fixture.frame, doubled}, document));
  Transform3 offset;
  offset.translation = base::Vec3{5, 6, 0};
  ASSERT_TRUE(Command::apply(SetTransform{fixture.page, fixture.path, offset}, document));
  const Document before = document;

  History history(kEditorLimit);
  // Both factors are 1, so the visible change comes from the frame's own scale of 2 being folded
  // into its contents: size 100 by 80 becomes 200 by 160, the path's offset (5, 6) becomes (10,
  // 12) and its square's side goes from 20 to 40.
  ASSERT_TRUE(history.apply(document, ScaleNodes{fixture.page, {fixture.frame}, 1, 1, 0, 0}));
  EXPECT_EQ(history.undo_entries().size(), 1U);
  const Scene& scaled_scene = *document.scene(fixture.page);
  const Node& frame = *scaled_scene.node(fixture.frame);
  EXPECT_EQ(frame.transform.scale.x, 1.0F);
  EXPECT_EQ(frame.transform.scale.y, 1.0F);
  EXPECT_EQ(frame.data.get_if<Frame>()->size, (base::Vec2{200, 160}));
  const Node& path = *scaled_scene.node(fixture.path);
  EXPECT_EQ(path.transform.translation.x, 10.0F);
  EXPECT_EQ(path.transform.translation.y, 12.0F);
  EXPECT_EQ(path.data.get_if<Path>()->subpaths, std::vector<Subpath>{internal::square(40)});

  const Document scaled = document;
  ASSERT_EQ(history.undo(document), true);
  EXPECT_EQ(document, before);
  ASSERT_EQ(history.redo(document), true);
  EXPECT_EQ(document, scaled);
}

// The raw restores put old values back even once a reference inside them
// no longer passes the checks of the forward edit.
TEST(History, RestoresValuesThatNoLongerPassTheirChecks) {
  const CommandFixture fixture;

  {
    SCOPED_TRACE("an interaction navigating to a deleted scene");
    Document document = fixture.document;
    Interaction go;
    go.action = Action{Action::Navigate{InteractionTarget{InteractionTarget::Scene{fixture.spare}}}};
    // Index 1 places it after the interaction the fixture gives the panel, so the undo has to
    // restore the position as well as the value.
    ASSERT_TRUE(Command::apply(AddInteraction{fixture.page, fixture.panel, 1, go}, document));
    History history(kEditorLimit);
    ASSERT_TRUE(history.apply(document, RemoveInteraction{fixture.page, fixture.panel, 1}));
    // Removes the navigation target behind the history's back; the undo must then restore an
    // action that names no existing scene.
    ASSERT_TRUE(document.remove_scene_with_index(fixture.spare));
    ASSERT_EQ(history.undo(document), true);
    const auto& interactions = document.scene(fixture.page)->node(fixture.panel)->interactions;
    ASSERT_EQ(interactions.size(), 2U);
    EXPECT_EQ(interactions[1], go);
    ASSERT_EQ(history.redo(document), true);
    EXPECT_EQ(document.scene(fixture.page)->node(fixture.panel)->interactions.size(), 1U);
  }
  {
    SCOPED_TRACE("a scroll start that is no longer below the frame");
    Document document = fixture.document;
    FrameScrollBehaviour from_child;
    from_child.start = ScrollStart{ScrollStart::Layer{fixture.child}};
    ASSERT_TRUE(Command::apply(SetScrollBehaviour{fixture.page, fixture.panel, from_child}, document));
    History history(kEditorLimit);
    ASSERT_TRUE(history.apply(document, SetScrollBehaviour{fixture.page, fixture.panel, FrameScrollBehaviour{}}));
    // Moves the child out of the panel. A forward `SetScrollBehaviour` refuses such a start, as
    // the last test shows, so undo cannot go through that command.
    ASSERT_TRUE(document.scene_mut(fixture.page)->reparent(fixture.child, fixture.root, 0));
    ASSERT_EQ(history.undo(document), true);
    const Frame& panel = *document.scene(fixture.page)->node(fixture.panel)->data.get_if<Frame>();
    EXPECT_EQ(panel.start, from_child.start);
  }
  {
    SCOPED_TRACE("an override whose node the main no longer has");
    Document document = fixture.document;
    History history(kEditorLimit);
    ASSERT_TRUE(history.apply(document, ClearOverride{fixture.page, fixture.instance, {fixture.card_frame},
                                                      OverrideKey::Opacity}));
    // The override's path now leads to a node the card lacks, yet its opacity of 0.5 must come
    // back.
    ASSERT_TRUE(document.scene_mut(fixture.card)->remove(fixture.card_frame));
    ASSERT_EQ(history.undo(document), true);
    const auto& overrides = document.scene(fixture.page)->node(fixture.instance)->data.get_if<SceneInstance>()->overrides;
    EXPECT_EQ(overrides, fixture.node(fixture.instance).data.get_if<SceneInstance>()->overrides);
  }
}

TEST(History, StyleReferencesRestoreInOneStep) {
  const CommandFixture fixture;
  struct Case {
    std::string name;
    // Called once per case to make the command; the lambdas capture `fixture` by reference, so it
    // must outlive them.
    std::function<Command()> build;
  };
  const std::vector<Case> cases{
      {"detaching a colour style", [&] { return DetachStyle{fixture.page, fixture.frame, StyleKind::Color}; }},
      {"detaching a text style", [&] { return DetachStyle{fixture.page, fixture.text, StyleKind::Text}; }},
      {"binding a style by its kind", [&] { return SetNodeStyle{fixture.page, fixture.text, fixture.unused}; }},
      {"binding over a bound slot",
       [&] { return SetNodeStyleAt{fixture.page, fixture.frame, StyleKind::Color, fixture.unused}; }},
      {"clearing a slot", [&] { return ClearNodeStyle{fixture.page, fixture.frame, StyleKind::Color}; }},
      {"fill colours over a colour style", [&] { return SetFillColors{fixture.page, fixture.frame, {Rgba{0, 0, 0, 1}}}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document document = fixture.document;
    History history(kEditorLimit);
    ASSERT_TRUE(history.apply(document, c.build()));
    // Without this a command that did nothing would pass, since undo would trivially match the
    // fixture.
    EXPECT_NE(document, fixture.document);
    const Document edited = document;
    ASSERT_EQ(history.undo(document), true);
    EXPECT_EQ(document, fixture.document);
    ASSERT_EQ(history.redo(document), true);
    EXPECT_EQ(document, edited);
  }
}

TEST(History, RefusalsOfItsOwnSteps) {
  const CommandFixture fixture;
  Document document = fixture.document;

  // The panel holds a single interaction, so index 5 lies past the end and the restore is refused
  // rather than moved to the last place.
  const auto past_the_end = History::revert(
      HistoryEntry::RestoreInteraction{fixture.page, fixture.panel, 5, Interaction{}}, document);
  ASSERT_FALSE(past_the_end.has_value());
  EXPECT_EQ(past_the_end.error().message(),
            fmt::format("node {} has no interaction at index 5", fixture.panel.to_string()));

  FrameScrollBehaviour from_outside;
  // The text lies below the other frame, so it exists in the scene but is no descendant of the
  // panel.
  from_outside.start = ScrollStart{ScrollStart::Layer{fixture.text}};
  const auto outside = History::record(SetScrollBehaviour{fixture.page, fixture.panel, from_outside}, document);
  ASSERT_FALSE(outside.has_value());
  EXPECT_EQ(outside.error().message(), "scroll.start: must name a descendant of the frame");

  FrameScrollBehaviour from_itself;
  // A frame does not count as its own descendant.
  from_itself.start = ScrollStart{ScrollStart::Layer{fixture.panel}};
  const auto itself = History::record(SetScrollBehaviour{fixture.page, fixture.panel, from_itself}, document);
  ASSERT_FALSE(itself.has_value());
  EXPECT_EQ(itself.error().message(), "scroll.start: must name a descendant of the frame");
  // The three refusals share one document, so this covers them all.
  EXPECT_EQ(document, fixture.document);
}

}  // namespace
}  // namespace florn::domain::command
