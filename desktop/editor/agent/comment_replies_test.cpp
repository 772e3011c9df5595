// Comment replies on the comment threads with a connected scripted port,
// without a window: what a reply sends and what it refuses, the reply field
// across reopening, and the pointer over the comments panel, the pins and
// the popover. The reply field's keys and text menu, which the window's
// input routes, are the window's (`window_agent_test.cpp`).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/scene/comment_edits.hpp"
#include "domain/scene/note.hpp"
#include "editor/agent/reply_caret.hpp"
#include "editor/agent/testing/agent_pump_fixture.hpp"
#include "editor/agent/testing/comment_notes.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

// A comment numbered `number` in the rig's page (see `testing::comment_at`).
domain::NodeId comment_at(AgentPumpRig& a, std::uint32_t number, base::Vec2 point,
                          std::optional<domain::NodeId> node = std::nullopt, bool resolved = false) {
  return testing::comment_at(a.staged_page(), number, point, node, resolved);
}

const domain::Note& note_of(AgentPumpRig& a, const domain::NodeId& id) {
  return *a.node(id).data.get_if<domain::Note>();
}

// A 1280 × 800 window at scale 1 with the left panel shown, scene points on
// window pixels: the canvas area is x 280 to 1000, y 48 to 800, and the
// comments panel x 1000 to 1280 under the top bar.
void lay_out(AgentPumpRig& a) {
  a.window_size = shell::PhysicalSize{1280, 800};
  a.context().view.scale = 1.0;
  a.left_panel_shown = true;
  a.context().view.camera = camera::Camera2d{{640.0F, 400.0F}, {1280.0F, 800.0F}, 1.0F};
}

// The comment state set up for the document, as the window does before the
// first pointer event reaches the comments.
void sync(AgentPumpRig& a) { a.threads.reload_agent_threads(); }

bool press(AgentPumpRig& a, float x, float y) { return a.threads.agent_panel_pointer(1, {x, y}, 0.0F); }

// ------------------------------------------------------------ the reply

TEST(CommentReplies, AnOversizedReplyOrOneWhileAPromptWaitsStaysInTheField) {
  AgentPumpRig a;
  const domain::NodeId comment = comment_at(a, 1, {10, 10});
  sync(a);
  a.threads.open_comment(comment, false);
  const std::string oversized(4097, 'x');
  a.threads.write_reply(oversized);
  a.threads.send_comment_reply();
  EXPECT_EQ(a.threads.replies().field.text(), oversized);
  EXPECT_TRUE(a.desk.prompt_queue().empty());
  EXPECT_TRUE(note_of(a, comment).thread.empty());

  // 4096 bytes go; the next reply waits behind the queued run.
  a.threads.write_reply(std::string(4096, 'y'));
  a.threads.send_comment_reply();
  ASSERT_EQ(a.desk.prompt_queue().size(), 1U);
  a.threads.write_reply("again");
  a.threads.send_comment_reply();
  EXPECT_EQ(a.threads.replies().field.text(), "again");
  EXPECT_EQ(a.desk.prompt_queue().size(), 1U);
  // The agent's answer to the first reply may be there; "again" is not.
  EXPECT_EQ(std::ranges::count(note_of(a, comment).thread, std::string("person"), &domain::CommentMessage::author), 1);
}

TEST(CommentReplies, AReplyIsSignedByThePersonAndCarriesTheCommentsNodeAsContext) {
  struct Case {
    const char* name;
    bool attached;
    bool target_removed;
    std::vector<std::pair<domain::NodeId, std::string>> (*nodes)(const domain::NodeId& hero);
  };
  const Case cases[] = {
      {"on Hero", true, false, [](const domain::NodeId& hero) { return std::vector{std::pair{hero, std::string("Hero")}}; }},
      {"free", false, false, [](const domain::NodeId&) { return std::vector<std::pair<domain::NodeId, std::string>>{}; }},
      {"on a removed node", true, true,
       [](const domain::NodeId&) { return std::vector<std::pair<domain::NodeId, std::string>>{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AgentPumpRig a;
    domain::Scene& scene = a.staged_page();
    domain::Node hero = scene_draw::new_node_owned_name("Hero", domain::NodeData{domain::Frame::with_size(40, 40)});
    const domain::NodeId hero_id = hero.id;
    ASSERT_TRUE(scene.insert(scene.root(), std::move(hero), std::numeric_limits<std::uint64_t>::max()));
    const domain::NodeId comment =
        comment_at(a, 3, {5, 5}, c.attached ? std::optional(hero_id) : std::nullopt);
    sync(a);
    a.desk.count_turn(6);
    a.threads.open_comment(comment, false);
    if (c.target_removed) {
      ASSERT_TRUE(scene.remove(hero_id));
    }
    a.threads.write_reply("  Make it bigger ");
    a.threads.send_comment_reply();

    const auto& thread = note_of(a, comment).thread;
    ASSERT_EQ(thread.size(), 1U);
    EXPECT_EQ(thread[0].author, "person");
    EXPECT_EQ(thread[0].turn, "native-7");
    EXPECT_TRUE(std::regex_match(thread[0].time, std::regex("([01][0-9]|2[0-3]):[0-5][0-9] UTC"))) << thread[0].time;
    EXPECT_TRUE(thread[0].activity.empty());
    ASSERT_EQ(a.desk.prompt_queue().size(), 1U);
    const QueuedPrompt& queued = a.desk.prompt_queue()[0];
    EXPECT_EQ(queued.turn, 7U);
    ASSERT_TRUE(queued.context);
    EXPECT_EQ(queued.context->scene, a.page);
    EXPECT_EQ(queued.context->nodes, c.nodes(hero_id));
    EXPECT_EQ(queued.thread_target, (std::pair{a.page, comment}));
    EXPECT_TRUE(a.desk.composer().thread_open);
  }
}

// A reply sent while an outside agent is chosen waits for that agent's
// turn: it is the first new turn whose title is the prompt, alone or after
// the agent's name, and from then the reply and the answer carry its id.
TEST(CommentReplies, AnOutsideAgentsTurnTakesTheReplyWhenItsTitleIsThePromptAloneOrAfterTheAgent) {
  struct Case {
    const char* title;
    bool taken;
  };
  const Case cases[] = {
      {"Make it bigger", true},
      {"codex · Make it bigger", true},
      {" · Make it bigger", true},
      {"codex · Make it big", false},
      {"Make it bigger · codex", false},
      {"codex: Make it bigger", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    AgentPumpRig a;
    const domain::NodeId comment = comment_at(a, 1, {10, 10});
    sync(a);
    // The outside agent's model is the chosen one.
    AgentPanel panel = *a.desk.take_panel();
    panel.selected_native.reset();
    a.desk.put_panel(std::move(panel));
    auto models = a.bands.agent_ui().models;
    models.push_back(protocol::AgentModel{"codex", "m", "M", "", true, true});
    a.pump.show_agent_models(std::move(models));
    EXPECT_FALSE(a.desk.refresh_model_menu());
    a.threads.open_comment(comment, false);
    a.threads.write_reply("Make it bigger");
    a.threads.send_comment_reply();
    ASSERT_EQ(note_of(a, comment).thread.size(), 1U);
    ASSERT_TRUE(note_of(a, comment).thread[0].turn.has_value());
    const std::string provisional = *note_of(a, comment).thread[0].turn;

    AgentTurnRecord turn;
    turn.id = "turn-9";
    turn.title = c.title;
    turn.lines = {"Done"};
    turn.status = TurnStatus::done();
    a.pump.sync_agent_turns({&turn});
    a.pump.sync_agent_threads();

    const auto& thread = note_of(a, comment).thread;
    if (!c.taken) {
      ASSERT_EQ(thread.size(), 1U);
      EXPECT_EQ(thread[0].turn, provisional);
      EXPECT_TRUE(a.desk.thread_bindings().contains(provisional));
      continue;
    }
    ASSERT_EQ(thread.size(), 2U);
    EXPECT_EQ(thread[0].author, "person");
    EXPECT_EQ(thread[0].turn, "turn-9");
    EXPECT_EQ(thread[1].turn, "turn-9");
    EXPECT_EQ(thread[1].text, "Done");
    EXPECT_FALSE(a.desk.thread_bindings().contains(provisional));
  }
}

TEST(CommentReplies, ReopeningTheOpenCommentKeepsTheReplyAnotherStartsEmpty) {
  AgentPumpRig a;
  const domain::NodeId first = comment_at(a, 1, {10, 10});
  const domain::NodeId second = comment_at(a, 2, {50, 10});
  sync(a);
  a.threads.open_comment(first, false);
  a.threads.write_reply("half typed");
  a.threads.open_comment(first, false);
  EXPECT_EQ(a.threads.replies().field.text(), "half typed");
  a.threads.open_comment(second, false);
  EXPECT_EQ(a.threads.replies().target, second);
  EXPECT_EQ(a.threads.replies().field.text(), "");
  // A node that is no comment opens nothing.
  a.threads.open_comment(a.nodes[0], false);
  EXPECT_EQ(a.threads.replies().target, second);
}

TEST(CommentReplies, AnAttachedPinFollowsItsNodeAndAFreeOneStaysPut) {
  AgentPumpRig a;
  // Frame "B" lies at x 200.
  const domain::NodeId attached = comment_at(a, 1, {10, 5}, a.nodes[1]);
  const domain::NodeId free = comment_at(a, 2, {70, 80});
  const domain::NodeId lost = comment_at(a, 3, {1, 1}, domain::NodeId::fresh());
  EXPECT_EQ(a.threads.comment_anchor(attached), (base::Vec2{210.0F, 5.0F}));
  EXPECT_EQ(a.threads.comment_anchor(free), (base::Vec2{70.0F, 80.0F}));
  EXPECT_EQ(a.threads.comment_anchor(lost), std::nullopt);
  EXPECT_EQ(a.threads.comment_anchor(a.nodes[0]), std::nullopt);
}

// --------------------------------------------------------- the pointer

TEST(CommentPanel, RowsTabsAndTheGapsBetweenRowsUnderThePointer) {
  AgentPumpRig a;
  lay_out(a);
  const domain::NodeId one = comment_at(a, 1, {400, 200});
  const domain::NodeId two = comment_at(a, 2, {450, 200});
  const domain::NodeId done = comment_at(a, 4, {500, 200}, std::nullopt, true);
  a.tool = protocol::Tool::Comment;
  a.threads.reload_agent_threads();
  ASSERT_TRUE(a.bands.agent_ui().comments_panel);

  // Rows start 92 below the panel's top (48): 64 high, 72 apart.
  const struct {
    float y;
    std::optional<domain::NodeId> opens;
  } rows[] = {{140, one}, {203.9F, one}, {204, std::nullopt}, {211.9F, std::nullopt}, {212, two}, {275, two},
              {284, std::nullopt}, {700, std::nullopt}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.y);
    a.threads.close_comment(false);
    EXPECT_TRUE(press(a, 1100, row.y)) << "a press over the panel is taken";
    EXPECT_EQ(a.threads.replies().target, row.opens);
  }

  // The Resolved tab lists the resolved comment alone.
  a.threads.close_comment(false);
  EXPECT_TRUE(press(a, 1000 + 150, 48 + 60));
  EXPECT_TRUE(press(a, 1100, 140));
  EXPECT_EQ(a.threads.replies().target, done);
  EXPECT_TRUE(press(a, 1000 + 139, 48 + 60));
  EXPECT_TRUE(press(a, 1100, 212));
  EXPECT_EQ(a.threads.replies().target, two);

  // Two rows fit: nothing to scroll, and a scroll there is still taken.
  EXPECT_TRUE(a.threads.agent_panel_pointer(3, {1100, 300}, 120.0F));
  ASSERT_TRUE(a.threads.replies().widget.last);
  EXPECT_EQ(a.threads.replies().widget.last->list_scroll, 0.0F);

  // Without the comment tool the panel is gone: the press is the canvas's.
  a.tool = protocol::Tool::Select;
  EXPECT_FALSE(press(a, 1100, 140));
}

TEST(CommentPanel, ARowOpensItsCommentScrolledIntoTheVisibleCanvas) {
  AgentPumpRig a;
  lay_out(a);
  const domain::NodeId far = comment_at(a, 1, {5000, -3000});
  a.tool = protocol::Tool::Comment;
  EXPECT_TRUE(press(a, 1100, 150));
  EXPECT_EQ(a.threads.replies().target, far);
  // The pin now sits at the canvas area's centre (640, 424).
  const base::Vec2 pin = a.context().view.camera.scene_to_screen({5000, -3000});
  EXPECT_NEAR(pin.x, 640.0F, 0.01F);
  EXPECT_NEAR(pin.y, 424.0F, 0.01F);
}

TEST(CommentPins, APinOpensItsCommentThePopoverTakesItsButtonsAndEmptyCanvasCloses) {
  AgentPumpRig a;
  lay_out(a);
  const domain::NodeId comment = comment_at(a, 1, {400, 200});
  a.threads.reload_agent_threads();
  const camera::Camera2d before = a.context().view.camera;

  // The pin: 24 square at the anchor, edges included.
  EXPECT_TRUE(press(a, 424, 224));
  EXPECT_EQ(a.threads.replies().target, comment);
  EXPECT_TRUE(a.threads.replies().focused);
  EXPECT_EQ(a.context().view.camera, before) << "a pin opens without scrolling";

  // The popover as the widget placed it, in canvas-area points.
  const ui::Comments& widget = a.threads.replies().widget;
  const float left = 280.0F + widget.popover_origin.x;
  const float top = 48.0F + widget.popover_origin.y;
  const float bottom = top + widget.popover_size.y;
  ASSERT_GT(widget.popover_size.y, 0.0F);

  // The footer places the caret by the reply's drawn width, 12 in.
  a.threads.write_reply("abcd");
  const float between = (canvas_chrome::measure_text("a", "Inter", 13.0F) +
                         canvas_chrome::measure_text("ab", "Inter", 13.0F)) / 2.0F;
  EXPECT_TRUE(press(a, left + 12.0F + between, bottom - 20.0F));
  EXPECT_EQ(a.threads.replies().field.caret(), 2U);
  EXPECT_TRUE(press(a, left + 5.0F, bottom - 20.0F));
  EXPECT_EQ(a.threads.replies().field.caret(), 0U);
  EXPECT_TRUE(press(a, left + 250.0F, bottom - 20.0F));
  EXPECT_EQ(a.threads.replies().field.caret(), 4U);

  // Resolve, then reopen, from the header.
  EXPECT_TRUE(press(a, left + 260.0F, top + 10.0F));
  EXPECT_EQ(note_of(a, comment).state, domain::CommentState::Resolved);
  EXPECT_TRUE(press(a, left + 260.0F, top + 10.0F));
  EXPECT_EQ(note_of(a, comment).state, domain::CommentState::Open);
  // A press inside the popover between header and footer does nothing.
  EXPECT_TRUE(press(a, left + 100.0F, top + 50.0F));
  EXPECT_EQ(a.threads.replies().target, comment);

  // The close button closes without dropping the empty comment.
  a.threads.write_reply("");
  EXPECT_TRUE(press(a, left + 300.0F, top + 10.0F));
  EXPECT_EQ(a.threads.replies().target, std::nullopt);
  EXPECT_NE(a.session().document().scene(a.page)->node(comment), nullptr);

  // Empty canvas closes the open comment and leaves the press to the canvas.
  EXPECT_TRUE(press(a, 410, 210));
  a.threads.write_reply("draft");
  EXPECT_FALSE(press(a, 800, 600));
  EXPECT_EQ(a.threads.replies().target, std::nullopt);
  EXPECT_EQ(a.threads.replies().field.text(), "");
  EXPECT_FALSE(a.threads.agent_panel_pointer(3, {800, 600}, 40.0F))
      << "a scroll over the canvas is the canvas's";
}

TEST(CommentPins, TheSendButtonSendsTheReplyOrStopsTheRunningTurn) {
  const auto send_button = [](AgentPumpRig& a) {
    const ui::Comments& widget = a.threads.replies().widget;
    return base::Vec2{280.0F + widget.popover_origin.x + 290.0F,
                      48.0F + widget.popover_origin.y + widget.popover_size.y - 20.0F};
  };
  {
    AgentPumpRig a;
    lay_out(a);
    const domain::NodeId comment = comment_at(a, 1, {400, 200});
    EXPECT_TRUE(press(a, 410, 210));
    a.threads.write_reply("Tighten the spacing");
    EXPECT_TRUE(press(a, send_button(a).x, send_button(a).y));
    ASSERT_EQ(a.desk.prompt_queue().size(), 1U);
    EXPECT_EQ(note_of(a, comment).thread.at(0).text, "Tighten the spacing");
  }
  // While a prompt's turn runs the same button stops it and sends nothing.
  AgentPumpRig a;
  lay_out(a);
  const domain::NodeId comment = comment_at(a, 1, {400, 200});
  a.send("p");
  EXPECT_TRUE(press(a, 410, 210));
  a.threads.write_reply("Wait");
  EXPECT_TRUE(press(a, send_button(a).x, send_button(a).y));
  EXPECT_EQ(a.port->cancelled(), (std::vector<std::string>{"native-1"}));
  EXPECT_TRUE(note_of(a, comment).thread.empty());
  EXPECT_EQ(a.threads.replies().field.text(), "Wait");
}

TEST(ReplyCaret, TheFirstBoundaryWhosePrefixReachesThePress) {
  const float a = canvas_chrome::measure_text("a", "Inter", 13.0F);
  const float ae = canvas_chrome::measure_text("a\u00e9", "Inter", 13.0F);
  const struct {
    const char* name;
    std::string text;
    float x;
    std::size_t caret;
  } cases[] = {
      {"empty text", "", 30.0F, 0},
      {"left of the text", "a\u00e9b", -4.0F, 0},
      {"at the start", "a\u00e9b", 0.0F, 0},
      {"just past a", "a\u00e9b", a + 0.01F, 3},
      {"exactly a", "a\u00e9b", a, 1},
      {"into the accent", "a\u00e9b", (a + ae) / 2.0F, 3},
      {"past the end", "a\u00e9b", 500.0F, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reply_caret_index(c.text, c.x), c.caret);
  }
  EXPECT_TRUE(reply_caret_reached("ab", 1, a));
  EXPECT_FALSE(reply_caret_reached("ab", 1, a + 0.5F));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
