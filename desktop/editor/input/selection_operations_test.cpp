// `SelectionOperations` without a window: what holds an action over the
// selection back before its step opens, and a refused edit rolling the
// action back; the entered container and the nodes around the selection.

#include "editor/input/selection_operations.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/passes/import/imported_meshes.hpp"

namespace FLORN_UNIT {
namespace {

namespace domain = florn::domain;
namespace protocol = florn::protocol;
namespace fx = florn::renderer::scene_draw::testing;
using namespace florn::renderer::window;

// The document road under the desk. Both `locks` and `transform` are plain fields read at the
// moment of the call, so a test can put a hold on after the selection has been made.
struct FakeHost final : DocumentEditsStub {
  SessionLocks locks;
  bool transform = false;
  int refreshes = 0;
  // Counted without looking at the change, so a test compares two readings of the counter and
  // doesn't rely on an absolute number.
  void document_changed(const DocumentChange& /*change*/, std::optional<StepHint> /*hint*/) override { ++refreshes; }
  SessionLocks session_locks() const override { return locks; }
};

// Refuses every edit with `refusal` and counts them.
struct RefusingEdits final : ProtocolEdits {
  std::string refusal = "refused here";
  int edits = 0;
  // The count goes up before the refusal is returned, so `edits` also shows how many edits were
  // tried before an action gave up.
  std::optional<protocol::Reply> apply_edit(protocol::Edit /*edit*/) override {
    ++edits;
    return protocol::Reply::refused(refusal);
  }
  void reorder_selection(std::uint8_t /*direction*/) override {}
};

// A frame A at the top level and a group G holding a frame C.
struct Desk {
  Desk() : parts(document()) {
    // Needs the session inside `parts`, and `scene` as filled by document(), so it runs in the
    // body and not in the initialiser list.
    parts.session.put_open_scene(scene);
  }

  domain::Document document() {
    fx::SceneFixture fixture;
    a = fixture.add(fx::at(fx::frame(100, 100), 100, 100));
    group = fixture.add(fx::at(fx::group(), 300, 300));
    child = fixture.add(fx::at(fx::frame(40, 20), 10, 5), group);
    root = fixture.scene.root();
    scene = fixture.scene.id();
    domain::Document built = domain::Document::untitled();
    built.add_scene(fixture.scene);
    return built;
  }

  // These ids and `scene` must stay declared above `parts`: document() assigns them while `parts`
  // is being initialised, and members are initialised in declaration order. Declared below it,
  // they would be constructed after being assigned and lose their values.
  domain::NodeId a, group, child, root;
  domain::SceneId scene;
  ContextFixture parts;
  florn::renderer::import::ImportedMeshes meshes;
  RefusingEdits road;
  FakeHost host;
  // Declared last because it is built from the members above. The lambda reads `host.transform`
  // anew on each call, so setting the flag later takes effect.
  SelectionOperations desk{parts.context, meshes, road, host, [this] { return host.transform; }};
};

TEST(SelectionOperations, EveryHoldRefusesAnActionBeforeItsStepOpens) {
  // One hold per case, with the rest left at their defaults. The last case leaves `locks` empty,
  // so there the refusal can come only from the callback given to the constructor, and it carries
  // the same text as a gizmo drag.
  const struct {
    const char* name;
    SessionLocks locks;
    bool transform;
    std::string refusal;
  } cases[] = {
      {"a save commits", {.save_committing = true}, false, MutationError::SaveInProgress{}.message()},
      {"playback runs", {.playback = true}, false, "document replacement is disabled during prototype playback"},
      {"the gizmo drags", {.gizmo_drag = true}, false, MutationError::GizmoDrag{}.message()},
      {"a transform drags", {}, true, MutationError::GizmoDrag{}.message()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desk d;
    // Selected before the hold is set, so the action has a node to work on and the refusal can't
    // be the one for an empty selection.
    ASSERT_TRUE(d.desk.select_by_ids({d.a}, false).has_value());
    d.host.locks = c.locks;
    d.host.transform = c.transform;
    const auto held = d.desk.apply_selection_action(SelectionAction{SelectionAction::Kind::Duplicate});
    ASSERT_FALSE(held.has_value());
    EXPECT_EQ(held.error(), c.refusal);
    // No edit tried, no gesture open and no undo entry: together they show that the action stopped
    // before opening its step, not that it opened one and rolled it back.
    EXPECT_EQ(d.road.edits, 0);
    EXPECT_FALSE(d.parts.session.gesture().has_value());
    EXPECT_TRUE(d.parts.session.history().undo_entries().empty());
    EXPECT_EQ(d.parts.session.selection(), std::vector{d.a});
  }
}

TEST(SelectionOperations, ARefusedEditRollsTheActionBackWithTheRefusal) {
  Desk d;
  ASSERT_TRUE(d.desk.select_by_ids({d.a}, false).has_value());
  // Read after selecting, so what the selection itself refreshed is not mistaken for the refresh
  // of the rollback.
  const int before = d.host.refreshes;
  const protocol::Reply reply = d.desk.selection_action_reply(SelectionAction{SelectionAction::Kind::ToggleMask});
  EXPECT_EQ(reply, protocol::Reply::refused("refused here"));
  // One node is selected, so one edit is tried. The step had therefore been opened, unlike in the
  // held cases above.
  EXPECT_EQ(d.road.edits, 1);
  EXPECT_FALSE(d.parts.session.gesture().has_value()) << "the step is closed again";
  EXPECT_TRUE(d.parts.session.history().undo_entries().empty());
  EXPECT_GT(d.host.refreshes, before) << "the rolled back step is refreshed";
  EXPECT_EQ(d.parts.session.selection(), std::vector{d.a});
}

TEST(SelectionOperations, LeavingTheEnteredContainerSelectsItAndNewNodesGoWhereItStands) {
  Desk d;
  EXPECT_EQ(d.desk.creation_parent(), d.root);
  d.desk.put_entered_container(d.group);
  EXPECT_EQ(d.desk.entered_container(), std::optional(d.group));
  EXPECT_EQ(d.desk.creation_parent(), d.group);
  // `child` lies inside the group, so its parent is the group and not the scene's root.
  ASSERT_TRUE(d.desk.select_by_ids({d.child}, false).has_value());
  EXPECT_EQ(d.desk.selection_parents(), std::vector{d.group});

  const int redraws = d.parts.redraws.count;
  // The group's parent is the root, which counts as the top level, so the slot ends up empty and
  // not holding the root's id.
  d.desk.leave_container();
  EXPECT_FALSE(d.desk.entered_container().has_value()) << "the group stands at the top level";
  EXPECT_EQ(d.parts.session.selection(), std::vector{d.group});
  EXPECT_EQ(d.desk.selection_children(), std::vector{d.child});
  EXPECT_EQ(d.desk.creation_parent(), d.root);
  EXPECT_GT(d.parts.redraws.count, redraws);

  // An entered container no longer in the scene counts as none.
  d.desk.put_entered_container(domain::NodeId::fresh());
  // The slot still holds the fresh id; entered_container() checks it against the open scene, and
  // creation_parent() then falls back to the root.
  EXPECT_FALSE(d.desk.entered_container().has_value());
  EXPECT_EQ(d.desk.creation_parent(), d.root);
}

}  // namespace
}  // namespace FLORN_UNIT
