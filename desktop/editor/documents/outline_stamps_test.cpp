// Outline keys: every command said to keep outlines leaves the layer rows
// and the mirrored comment replies as they were, and the keys stay across
// such steps (and a held document put back) but not across any other.

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/note.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/agent/comment_mirror.hpp"
#include "editor/documents/outline_stamps.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

namespace cmd = domain::command;

// One page holding the frame "Card" and a comment on it with one reply a
// control client wrote.
struct CommentedPage {
  // Builds the page in dependency order: the card first, because the comment's target needs its
  // id, then the comment, then the document that takes the finished scene.
  CommentedPage() {
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node frame =
        scene_draw::new_node_owned_name("Card", domain::NodeData{domain::Frame::with_size(100, 50)});
    // The id is copied out before the push, since the node is moved into the scene and can't be
    // read afterwards; the comment node's id and the page id are saved the same way.
    card = frame.id;
    EXPECT_TRUE(scene.push_root(std::move(frame)));
    domain::Note note;
    note.kind = domain::NoteKind::Comment;
    note.number = 2;
    note.target = domain::CommentTarget{card, {0, 0}};
    domain::CommentMessage ask;
    ask.author = "person";
    ask.text = "round it";
    domain::CommentMessage reply;
    reply.author = "helper";
    reply.text = "rounded";
    reply.turn = "mcp-comment-1";
    // The thread needs the reply that carries a turn as well as the question: the tests compare
    // mirrored replies and expect exactly one from this page.
    note.thread = {ask, reply};
    domain::Node comment = scene_draw::new_node_owned_name("Comment", domain::NodeData{std::move(note)});
    this->comment = comment.id;
    EXPECT_TRUE(scene.push_root(std::move(comment)));
    page = scene.id();
    document.add_scene(std::move(scene));
  }
  // Dereferences the lookup without a check, so it holds only while the document still has the
  // page. The reference should be fetched again after a step or a document assignment, as the
  // tests do.
  const domain::Scene& scene() const { return *document.scene(page); }

  domain::Document document = domain::Document::untitled();
  domain::SceneId page;
  domain::NodeId card;
  domain::NodeId comment;
};

// Ties the verdict of `keeps_outline` to what is really read from the outline: for each listed
// command it applies the command and compares rows and replies before and after. A command newly
// accepted by `keeps_outline` belongs in this list too, or nothing here checks its effect.
TEST(OutlineStamps, CommandsSaidToKeepOutlinesLeaveRowsAndRepliesAsTheyWere) {
  // The list is built from a given page because the commands carry that page's own scene and node
  // ids; commands made for one page can't be applied to another.
  const auto commands = [](const CommentedPage& p) {
    domain::Transform3 moved = p.scene().node(p.card)->transform;
    moved.translation.x += 30.0F;
    std::vector<cmd::Command> out;
    // Transform and opacity are tried on the comment as well as the card, since the comment is the
    // node the mirrored replies are read from.
    for (const domain::NodeId& node : {p.card, p.comment}) {
      out.emplace_back(cmd::SetTransform{p.page, node, moved});
      out.emplace_back(cmd::SetOpacity{p.page, node, 0.4F});
    }
    // The values have to differ from what the page starts with (here 80 by 20 against the card's
    // 100 by 50), because a command that changes nothing would fail the stamp check below.
    out.emplace_back(cmd::SetSize{p.page, p.card, 80.0F, 20.0F});
    out.emplace_back(cmd::SetBlendMode{p.page, p.card, domain::BlendMode::Multiply});
    out.emplace_back(cmd::SetEffects{
        p.page, p.card, {domain::Effect{domain::Effect::DropShadow{{2, 2}, 4.0F, 0.0F, {0, 0, 0, 1}, true}}}});
    out.emplace_back(cmd::SetFill{p.page, p.card, {domain::Paint{domain::Paint::Solid{{0, 0, 1, 1}, true}}}});
    out.emplace_back(cmd::SetFillColors{p.page, p.card, {domain::Rgba{1, 0, 0, 1}}});
    out.emplace_back(cmd::SetStrokes{p.page, p.card, {domain::Stroke::solid({0, 0, 0, 1}, 2.0F)}});
    out.emplace_back(cmd::SetCornerRadius{p.page, p.card, domain::CornerRadius{4, 4, 4, 4}});
    out.emplace_back(cmd::SetClipsContent{p.page, p.card, false});
    return out;
  };
  // Serves only to count the commands and to lend ids to commands that are classified but not
  // applied: two for each of two nodes plus eight for the card alone, so 12.
  const CommentedPage probe;
  const std::size_t count = commands(probe).size();
  for (std::size_t i = 0; i < count; ++i) {
    // A fresh page per command keeps the effects apart, so a failure points at one command, whose
    // index the trace prints.
    CommentedPage page;
    std::vector<cmd::Command> listed = commands(page);
    SCOPED_TRACE(i);
    ASSERT_TRUE(keeps_outline(listed[i]));
    const auto rows = left_panel_model_of(page.document, page.page, {}).rows;
    const auto replies = mirrored_comments(page.document);
    // Without a reply to compare, the equality check after the command would pass on two empty
    // lists and prove nothing.
    ASSERT_EQ(replies.size(), 1U);
    const std::uint64_t stamp = page.scene().stamp();
    auto reversal = cmd::Command::apply(std::move(listed[i]), page.document);
    ASSERT_TRUE(reversal);
    // A changed stamp shows that the command took effect, so the unchanged rows and replies below
    // are not just the result of a step that did nothing.
    ASSERT_NE(page.scene().stamp(), stamp) << "the command changed the scene";
    EXPECT_EQ(left_panel_model_of(page.document, page.page, {}).rows, rows);
    EXPECT_EQ(mirrored_comments(page.document), replies);
  }
  // A batch of them keeps outlines; one other member is enough not to.
  std::vector<cmd::Command> kept = commands(probe);
  // A second list is needed because the first is moved into its batch. With the rename added it
  // holds 12 keeping commands and one other, and that one decides the answer.
  std::vector<cmd::Command> mixed = commands(probe);
  EXPECT_TRUE(keeps_outline(cmd::Batch(std::move(kept))));
  mixed.emplace_back(cmd::SetName{probe.page, probe.card, "Other"});
  EXPECT_FALSE(keeps_outline(cmd::Batch(std::move(mixed))));
  std::vector<cmd::Command> others;
  others.emplace_back(cmd::SetName{probe.page, probe.card, "Other"});
  others.emplace_back(cmd::SetVisible{probe.page, probe.card, false});
  others.emplace_back(cmd::SetLocked{probe.page, probe.card, true});
  others.emplace_back(cmd::SetMask{probe.page, probe.card, true});
  others.emplace_back(cmd::RemoveNode{probe.page, probe.card});
  others.emplace_back(cmd::SetNoteText{probe.page, probe.comment, "x"});
  for (const cmd::Command& other : others) EXPECT_FALSE(keeps_outline(other));
  // The same question goes through the history entry overload, with one reversing command of each
  // sort.
  EXPECT_TRUE(keeps_outline(cmd::HistoryEntry(cmd::Command(cmd::SetOpacity{probe.page, probe.card, 1.0F}))));
  EXPECT_FALSE(keeps_outline(cmd::HistoryEntry(cmd::Command(cmd::SetName{probe.page, probe.card, "A"}))));
}

// Follows one page through a chain of steps and checks after each stage whether the key is
// inherited or is the scene's own stamp.
TEST(OutlineStamps, KeysStayAcrossKeepingStepsAndAHeldDocumentPutBackOnly) {
  CommentedPage page;
  OutlineStamps stamps;
  // Nothing is remembered yet, so the key is the scene's current stamp; the later checks measure
  // against this value.
  const std::uint64_t first = stamps.of(page.scene());
  EXPECT_EQ(first, page.scene().stamp());
  // Runs a command in the order the keys need: `before` reads the key while the old stamp still
  // stands, the command renews the stamp, and `after` links the new stamp to the noted key. The
  // verdict is also taken before the command is moved away.
  const auto step = [&](cmd::Command command) {
    const OutlineStamps::Step noted = stamps.before(page.document, page.page, keeps_outline(command));
    ASSERT_TRUE(cmd::Command::apply(std::move(command), page.document));
    stamps.after(page.document, noted);
  };
  step(cmd::SetOpacity{page.page, page.card, 0.5F});
  EXPECT_EQ(stamps.of(page.scene()), first);
  // A gesture's document is held, previewed on and put back.
  stamps.hold(page.scene());
  // The copy shares the stamp that was just held, which is what lets the key be found again once
  // the copy is put back.
  const domain::Document held = page.document;
  step(cmd::SetOpacity{page.page, page.card, 0.6F});
  // By now the latest step remembered is this second preview, no longer the state that was held.
  step(cmd::SetOpacity{page.page, page.card, 0.7F});
  EXPECT_EQ(stamps.of(page.scene()), first);
  page.document = held;
  // With stamps s0 at the start, s1 when held, and s2 and s3 for the previews, the document is
  // back at s1. The latest step speaks for s3, so the answer s0 comes from the held record.
  EXPECT_EQ(stamps.of(page.scene()), first);
  // A rename gets a key of its own, and so does every later state.
  step(cmd::SetName{page.page, page.card, "Renamed"});
  // The rename was noted as not keeping the outline, so nothing links its stamp to the first key.
  const std::uint64_t renamed = stamps.of(page.scene());
  EXPECT_NE(renamed, first);
  EXPECT_EQ(renamed, page.scene().stamp());
  step(cmd::SetOpacity{page.page, page.card, 0.2F});
  // A keeping step after the rename carries on the rename's key, not the first one: inheritance
  // reaches back only to the last outline change.
  EXPECT_EQ(stamps.of(page.scene()), renamed);
  // A change made outside the steps is never taken for a kept one.
  ASSERT_TRUE(page.document.scene_mut(page.page)->edit_node(page.card, [](domain::Node& n) { n.opacity = 0.1F; }));
  EXPECT_EQ(stamps.of(page.scene()), page.scene().stamp());
  // Another scene's key is its own stamp.
  const domain::Scene other =
      domain::Scene::new_with_root("Other", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  // This scene was never stepped or held, so what is remembered for the page must not answer for
  // it.
  EXPECT_EQ(stamps.of(other), other.stamp());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
