// The "batch" edit over a real document and history: its limits, the verbs
// that travel alone, all-or-nothing translation with the earlier members
// applied, and one undo step, checked on the document's saved JSON text;
// the edit verbs without a window (edits/testing/edit_verbs_rig.hpp, over a
// page of frames as inspector_edits_rig.hpp's `FramePage` lays it out).

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/command/command_kinds.hpp"
#include "editor/edits/testing/inspector_edits_rig.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using protocol::Edit;
using renderer::window::EditTranslation;
using renderer::window::EditTranslator;
using renderer::window::EditVerbsRig;
using renderer::window::FramePage;
using renderer::window::TranslatedEdit;

// A small translator in the manner of the edit executor: each member reads
// the node as the session's document has it when it is translated.
struct Translator {
  // Not owned: BatchPage passes its own address, so the page outlives the translator that is a
  // member of it.
  const FramePage* page;
  // Counts each call, refused ones included, so a test can tell how far a batch got and that no
  // member was translated twice.
  int calls = 0;

  EditTranslation operator()(Edit edit) {
    ++calls;
    const domain::SceneId scene = page->scenes.front();
    // The document is fetched from the session on each lookup, not kept from an earlier call; that
    // is how a member sees the changes of those before it. The result is used unchecked, so tests
    // must name nodes that exist.
    const auto node_of = [&](const domain::NodeId& id) {
      return page->rig.session().document().scene(scene)->node(id);
    };
    if (auto* move = std::get_if<Edit::Move>(&edit.value)) {
      const domain::Node* node = node_of(move->node);
      domain::Transform3 t = node->transform;
      // An Edit::Move carries x and y alone, so z is taken from the node's current translation.
      t.translation = {move->x, move->y, t.translation.z};
      return TranslatedEdit{move->node, domain::command::SetTransform{scene, move->node, t}};
    }
    if (auto* rotate = std::get_if<Edit::Rotate>(&edit.value)) {
      const domain::Node* node = node_of(rotate->node);
      domain::Transform3 t = node->transform;
      // A quaternion holds the half angle, hence 360 and not 180 in the conversion to radians. For
      // 90 degrees, half is about 0.785, and z and w both come out near 0.707.
      const float half = rotate->degrees * 3.14159265F / 360.0F;
      t.rotation = {0, 0, std::sin(half), std::cos(half)};
      return TranslatedEdit{rotate->node, domain::command::SetTransform{scene, rotate->node, t}};
    }
    if (auto* visible = std::get_if<Edit::Visible>(&edit.value)) {
      return TranslatedEdit{visible->node, domain::command::SetVisible{scene, visible->node, visible->visible}};
    }
    if (auto* renamed = std::get_if<Edit::Rename>(&edit.value)) {
      // An empty name is how the tests make a chosen member refuse in the middle of a batch.
      if (renamed->name.empty()) return protocol::Reply::refused("a node name may not be empty");
      return TranslatedEdit{renamed->node, domain::command::SetName{scene, renamed->node, renamed->name}};
    }
    return protocol::Reply::refused("unexpected edit");
  }
};

// Five frames, so the tests may use nodes[0] to nodes[4]. The batch goes directly to
// apply_batch_edit with the small translator above in place of the real one.
struct BatchPage : FramePage {
  BatchPage() : FramePage(5) {}

  protocol::Reply batch(std::vector<Edit> edits) {
    // The lambda forwards to the member translator through this. Handing over the translator
    // itself would count the calls on a copy and leave the page's counter at 0.
    return rig.edits.verbs.apply_batch_edit(std::move(edits), [this](Edit e) { return translator(std::move(e)); });
  }

  // Holds the address of this very page, so a copied page would still read the nodes of the one it
  // was copied from.
  Translator translator{this};
};

// What a refused batch must leave alone.
struct Untouched {
  // The values are taken at construction, so an Untouched has to be made before the batch it
  // guards; check() then reads the live page through the reference and compares.
  explicit Untouched(const BatchPage& w)
      : w(w),
        text(w.text()),
        revision(w.rig.session().revision()),
        undo(w.rig.session().history().undo_entries().size()) {}
  void check() const {
    EXPECT_EQ(w.text(), text);
    EXPECT_EQ(w.rig.session().revision(), revision);
    EXPECT_EQ(w.rig.session().history().undo_entries().size(), undo);
    // Expected to be false outright, not compared with a stored value, so this check suits a page
    // that has had no edit applied yet.
    EXPECT_FALSE(w.rig.session().dirty());
  }
  const BatchPage& w;
  std::string text;
  std::uint64_t revision;
  std::size_t undo;
};

// A reply of another kind gives a fixed text, so a failed expectation prints something readable
// and no null pointer is followed.
std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : std::string("(not refused)");
}

TEST(BatchEdit, RefusesMoreThan256EditsAndVerbsThatTravelAloneBeforeTranslating) {
  BatchPage w;
  const Untouched untouched(w);
  // 257 is one past the limit. The edits are otherwise plain and name one node, so the count alone
  // can cause the refusal.
  std::vector<Edit> many(257, Edit{Edit::Visible{w.nodes[0], false}});
  EXPECT_EQ(refusal_of(w.batch(many)), "a batch may carry at most 256 edits");

  struct Case {
    const char* name;
    Edit solitary;
    const char* text;
  };
  const std::vector<Case> cases{
      {"copy", Edit{Edit::Copy{w.nodes[1]}}, "copy cannot travel inside a batch; send it on its own"},
      {"erase", Edit{Edit::Erase{w.nodes[1]}}, "erase cannot travel inside a batch; send it on its own"},
      {"undo", Edit{Edit::Undo{}}, "undo cannot travel inside a batch; send it on its own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The solitary verb comes second, after a harmless edit, so the check has to look past the
    // first member to find it.
    EXPECT_EQ(refusal_of(w.batch({Edit{Edit::Visible{w.nodes[0], false}}, c.solitary})), c.text);
  }
  EXPECT_EQ(w.translator.calls, 0) << "nothing is translated before the checks pass";
  // Must run before the full batch below, which is accepted and does change the document.
  untouched.check();

  // Dropping one edit gives exactly 256, which is still allowed. The reply lists a subject for
  // each member, so the same node appears 256 times, while the history gains a single entry.
  many.pop_back();
  const protocol::Reply full = w.batch(many);
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Batched>(full.value)) << refusal_of(full);
  EXPECT_EQ(std::get<protocol::Reply::Batched>(full.value).nodes.size(), 256U);
  EXPECT_EQ(w.rig.session().history().undo_entries().size(), 1U);
}

// The third of five members is refused. The first two had been applied by then and must be taken
// back, and the last two must not reach the translator, hence three calls.
TEST(BatchEdit, ARefusedMemberIsAnsweredAndNoneIsApplied) {
  BatchPage w;
  const Untouched untouched(w);
  const std::vector<Edit> edits{
      Edit{Edit::Rename{w.nodes[0], "One"}}, Edit{Edit::Visible{w.nodes[1], false}},
      Edit{Edit::Rename{w.nodes[2], ""}},    Edit{Edit::Rename{w.nodes[3], "Four"}},
      Edit{Edit::Visible{w.nodes[4], false}},
  };
  EXPECT_EQ(refusal_of(w.batch(edits)), "a node name may not be empty");
  EXPECT_EQ(w.translator.calls, 3) << "the batch ends at the refused member";
  untouched.check();
}

// Five changes pile up on one node, two of them moves, before a member on another node is refused.
// Taking them back has to end at the node's first state, not at one of the states in between.
TEST(BatchEdit, ARefusalAfterSeveralChangesOfOneNodePutsEveryOneBack) {
  BatchPage w;
  const Untouched untouched(w);
  const std::vector<Edit> edits{
      Edit{Edit::Move{w.nodes[0], 30, 40}},     Edit{Edit::Rotate{w.nodes[0], 90}},
      Edit{Edit::Visible{w.nodes[0], false}},   Edit{Edit::Move{w.nodes[0], -5, 5}},
      Edit{Edit::Rename{w.nodes[0], "Moved"}},  Edit{Edit::Rename{w.nodes[1], ""}},
  };
  EXPECT_EQ(refusal_of(w.batch(edits)), "a node name may not be empty");
  // Six calls for six members: the refused one is the last, and none was translated a second time.
  EXPECT_EQ(w.translator.calls, 6);
  untouched.check();
}

// The rotation is sent as a whole transform. Translated against the starting document it would
// carry the old position and wipe out the move to 30, 40. The expected subjects name nodes[0]
// twice because there is one per member, with repeats kept.
TEST(BatchEdit, EachMemberSeesTheEarlierOnesAndTheWholeIsOneUndoStep) {
  BatchPage w;
  EditVerbsRig& verbs = w.rig.edits;
  const std::string before = w.text();
  const protocol::Reply reply = w.batch({Edit{Edit::Move{w.nodes[0], 30, 40}}, Edit{Edit::Rotate{w.nodes[0], 90}},
                                         Edit{Edit::Rename{w.nodes[1], "Renamed"}}, Edit{Edit::Visible{w.nodes[2], false}}});
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Batched>(reply.value)) << refusal_of(reply);
  EXPECT_EQ(std::get<protocol::Reply::Batched>(reply.value).nodes,
            (std::vector<domain::NodeId>{w.nodes[0], w.nodes[0], w.nodes[1], w.nodes[2]}));
  const domain::Node& moved = w.node(w.nodes[0]);
  EXPECT_EQ(moved.transform.translation.x, 30.0F) << "the rotation kept the move before it";
  EXPECT_EQ(moved.transform.translation.y, 40.0F);
  // Turned by 90 degrees, z is about 0.707; any value other than zero is enough to show that the
  // rotation arrived.
  EXPECT_NE(moved.transform.rotation.z, 0.0F);
  EXPECT_EQ(verbs.session().history().undo_entries().size(), 1U);
  const std::string after = w.text();

  verbs.history.undo();
  // Comparing the saved text covers the whole document, so a leftover from any of the four members
  // would show, not just one in the fields read above.
  EXPECT_EQ(w.text(), before) << "one undo reverts all four";
  verbs.history.redo();
  EXPECT_EQ(w.text(), after);
}

// The empty batch succeeds before any member is opened or translated, so the node list is empty
// and the revision and undo count stay put.
TEST(BatchEdit, AnEmptyBatchAnswersBatchedWithoutAStep) {
  BatchPage w;
  const Untouched untouched(w);
  const protocol::Reply reply = w.batch({});
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Batched>(reply.value));
  EXPECT_TRUE(std::get<protocol::Reply::Batched>(reply.value).nodes.empty());
  untouched.check();
}

}  // namespace
}  // namespace FLORN_UNIT
