// Comment replies in the window with a connected scripted port: what a
// reply sends and what it refuses, the reply field across reopening, and
// the pointer over the comments panel, the pins and the popover, with the
// reply field's keys.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/scene/comment_edits.hpp"
#include "domain/scene/note.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/agent/reply_caret.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/agent_window.hpp"
#include "editor/testing/window_testing.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using Testing = AgentTesting;
using testing::AgentWindow;

// A comment numbered `number` in the first page: on `node` at `point` in
// its space, or free at the scene point; its id.
domain::NodeId comment_at(AgentWindow& a, std::uint32_t number, base::Vec2 point,
                          std::optional<domain::NodeId> node = std::nullopt, bool resolved = false) {
  domain::Note note;
  note.kind = domain::NoteKind::Comment;
  note.number = number;
  note.target = domain::CommentTarget{node, point};
  note.state = resolved ? domain::CommentState::Resolved : domain::CommentState::Open;
  domain::Node made =
      scene_draw::new_node_owned_name(fmt::format("Comment #{}", number), domain::NodeData{std::move(note)});
  const domain::NodeId id = made.id;
  domain::Scene& scene = *staged_document(a.w().context().session).scene_mut(a.page.scenes.front());
  EXPECT_TRUE(scene.insert(scene.root(), std::move(made), std::numeric_limits<std::uint64_t>::max()));
  return id;
}

const domain::Note& note_of(AgentWindow& a, const domain::NodeId& id) {
  return *a.page.node(id).data.get_if<domain::Note>();
}

// A 1280 × 800 window at scale 1 with the left panel shown, scene points on
// window pixels: the canvas area is x 280 to 1000, y 48 to 800, and the
// comments panel x 1000 to 1280 under the top bar.
void lay_out(AgentWindow& a) {
  Testing::set_window(a.w(), 1280, 800, 1.0, true);
  a.w().context().view.camera = camera::Camera2d{{640.0F, 400.0F}, {1280.0F, 800.0F}, 1.0F};
}

// The comment state set up for the window's document, as the window does
// before the first pointer event reaches the comments.
void sync(AgentWindow& a) { a.w().areas().comment_threads.reload_agent_threads(); }

bool press(AgentWindow& a, float x, float y) { return a.w().areas().comment_threads.agent_panel_pointer(1, {x, y}, 0.0F); }

// ------------------------------------------------------------ the reply

TEST(CommentReplies, AnOversizedReplyOrOneWhileAPromptWaitsStaysInTheField) {
  AgentWindow a;
  const domain::NodeId comment = comment_at(a, 1, {10, 10});
  sync(a);
  a.w().areas().comment_threads.open_comment(comment, false);
  const std::string oversized(4097, 'x');
  a.w().areas().comment_threads.write_reply(oversized);
  a.w().areas().comment_threads.send_comment_reply();
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), oversized);
  EXPECT_TRUE(a.w().areas().agent_state.prompt_queue().empty());
  EXPECT_TRUE(note_of(a, comment).thread.empty());

  // 4096 bytes go; the next reply waits behind the queued run.
  a.w().areas().comment_threads.write_reply(std::string(4096, 'y'));
  a.w().areas().comment_threads.send_comment_reply();
  ASSERT_EQ(a.w().areas().agent_state.prompt_queue().size(), 1U);
  a.w().areas().comment_threads.write_reply("again");
  a.w().areas().comment_threads.send_comment_reply();
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "again");
  EXPECT_EQ(a.w().areas().agent_state.prompt_queue().size(), 1U);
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
    AgentWindow a;
    domain::Scene& scene = *staged_document(a.w().context().session).scene_mut(a.page.scenes.front());
    domain::Node hero = scene_draw::new_node_owned_name("Hero", domain::NodeData{domain::Frame::with_size(40, 40)});
    const domain::NodeId hero_id = hero.id;
    ASSERT_TRUE(scene.insert(scene.root(), std::move(hero), std::numeric_limits<std::uint64_t>::max()));
    const domain::NodeId comment =
        comment_at(a, 3, {5, 5}, c.attached ? std::optional(hero_id) : std::nullopt);
    sync(a);
    a.w().areas().agent_state.count_turn(6);
    a.w().areas().comment_threads.open_comment(comment, false);
    if (c.target_removed) {
      ASSERT_TRUE(scene.remove(hero_id));
    }
    a.w().areas().comment_threads.write_reply("  Make it bigger ");
    a.w().areas().comment_threads.send_comment_reply();

    const auto& thread = note_of(a, comment).thread;
    ASSERT_EQ(thread.size(), 1U);
    EXPECT_EQ(thread[0].author, "person");
    EXPECT_EQ(thread[0].turn, "native-7");
    EXPECT_TRUE(std::regex_match(thread[0].time, std::regex("([01][0-9]|2[0-3]):[0-5][0-9] UTC"))) << thread[0].time;
    EXPECT_TRUE(thread[0].activity.empty());
    ASSERT_EQ(a.w().areas().agent_state.prompt_queue().size(), 1U);
    const QueuedPrompt& queued = a.w().areas().agent_state.prompt_queue()[0];
    EXPECT_EQ(queued.turn, 7U);
    ASSERT_TRUE(queued.context);
    EXPECT_EQ(queued.context->scene, a.page.scenes.front());
    EXPECT_EQ(queued.context->nodes, c.nodes(hero_id));
    EXPECT_EQ(queued.thread_target, (std::pair{a.page.scenes.front(), comment}));
    EXPECT_TRUE(a.w().areas().agent_state.composer().thread_open);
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
    AgentWindow a;
    const domain::NodeId comment = comment_at(a, 1, {10, 10});
    sync(a);
    // The outside agent's model is the chosen one.
    AgentPanel panel = *a.w().areas().agent_state.take_panel();
    panel.selected_native.reset();
    a.w().areas().agent_state.put_panel(std::move(panel));
    auto models = Testing::ui(a.w()).models;
    models.push_back(protocol::AgentModel{"codex", "m", "M", "", true, true});
    a.w().areas().agent_pump.show_agent_models(std::move(models));
    EXPECT_FALSE(a.w().areas().agent_state.refresh_model_menu());
    a.w().areas().comment_threads.open_comment(comment, false);
    a.w().areas().comment_threads.write_reply("Make it bigger");
    a.w().areas().comment_threads.send_comment_reply();
    ASSERT_EQ(note_of(a, comment).thread.size(), 1U);
    ASSERT_TRUE(note_of(a, comment).thread[0].turn.has_value());
    const std::string provisional = *note_of(a, comment).thread[0].turn;

    AgentTurnRecord turn;
    turn.id = "turn-9";
    turn.title = c.title;
    turn.lines = {"Done"};
    turn.status = TurnStatus::done();
    a.w().areas().agent_pump.sync_agent_turns({&turn});
    a.w().areas().agent_pump.sync_agent_threads();

    const auto& thread = note_of(a, comment).thread;
    if (!c.taken) {
      ASSERT_EQ(thread.size(), 1U);
      EXPECT_EQ(thread[0].turn, provisional);
      EXPECT_TRUE(Testing::bindings(a.w()).contains(provisional));
      continue;
    }
    ASSERT_EQ(thread.size(), 2U);
    EXPECT_EQ(thread[0].author, "person");
    EXPECT_EQ(thread[0].turn, "turn-9");
    EXPECT_EQ(thread[1].turn, "turn-9");
    EXPECT_EQ(thread[1].text, "Done");
    EXPECT_FALSE(Testing::bindings(a.w()).contains(provisional));
  }
}

TEST(CommentReplies, ReopeningTheOpenCommentKeepsTheReplyAnotherStartsEmpty) {
  AgentWindow a;
  const domain::NodeId first = comment_at(a, 1, {10, 10});
  const domain::NodeId second = comment_at(a, 2, {50, 10});
  sync(a);
  a.w().areas().comment_threads.open_comment(first, false);
  a.w().areas().comment_threads.write_reply("half typed");
  a.w().areas().comment_threads.open_comment(first, false);
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "half typed");
  a.w().areas().comment_threads.open_comment(second, false);
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, second);
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "");
  // A node that is no comment opens nothing.
  a.w().areas().comment_threads.open_comment(a.page.nodes[0], false);
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, second);
}

TEST(CommentReplies, AnAttachedPinFollowsItsNodeAndAFreeOneStaysPut) {
  AgentWindow a;
  // Frame "B" lies at x 200.
  const domain::NodeId attached = comment_at(a, 1, {10, 5}, a.page.nodes[1]);
  const domain::NodeId free = comment_at(a, 2, {70, 80});
  const domain::NodeId lost = comment_at(a, 3, {1, 1}, domain::NodeId::fresh());
  EXPECT_EQ(a.w().areas().comment_threads.comment_anchor(attached), (base::Vec2{210.0F, 5.0F}));
  EXPECT_EQ(a.w().areas().comment_threads.comment_anchor(free), (base::Vec2{70.0F, 80.0F}));
  EXPECT_EQ(a.w().areas().comment_threads.comment_anchor(lost), std::nullopt);
  EXPECT_EQ(a.w().areas().comment_threads.comment_anchor(a.page.nodes[0]), std::nullopt);
}

// --------------------------------------------------------- the pointer

TEST(CommentPanel, RowsTabsAndTheGapsBetweenRowsUnderThePointer) {
  AgentWindow a;
  lay_out(a);
  const domain::NodeId one = comment_at(a, 1, {400, 200});
  const domain::NodeId two = comment_at(a, 2, {450, 200});
  const domain::NodeId done = comment_at(a, 4, {500, 200}, std::nullopt, true);
  a.w().areas().commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Comment}});
  a.w().areas().comment_threads.reload_agent_threads();
  ASSERT_TRUE(a.w().bands().agent_ui().comments_panel);

  // Rows start 92 below the panel's top (48): 64 high, 72 apart.
  const struct {
    float y;
    std::optional<domain::NodeId> opens;
  } rows[] = {{140, one}, {203.9F, one}, {204, std::nullopt}, {211.9F, std::nullopt}, {212, two}, {275, two},
              {284, std::nullopt}, {700, std::nullopt}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.y);
    a.w().areas().comment_threads.close_comment(false);
    EXPECT_TRUE(press(a, 1100, row.y)) << "a press over the panel is taken";
    EXPECT_EQ(a.w().areas().comment_threads.replies().target, row.opens);
  }

  // The Resolved tab lists the resolved comment alone.
  a.w().areas().comment_threads.close_comment(false);
  EXPECT_TRUE(press(a, 1000 + 150, 48 + 60));
  EXPECT_TRUE(press(a, 1100, 140));
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, done);
  EXPECT_TRUE(press(a, 1000 + 139, 48 + 60));
  EXPECT_TRUE(press(a, 1100, 212));
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, two);

  // Two rows fit: nothing to scroll, and a scroll there is still taken.
  EXPECT_TRUE(a.w().areas().comment_threads.agent_panel_pointer(3, {1100, 300}, 120.0F));
  ASSERT_TRUE(a.w().areas().comment_threads.replies().widget.last);
  EXPECT_EQ(a.w().areas().comment_threads.replies().widget.last->list_scroll, 0.0F);

  // Without the comment tool the panel is gone: the press is the canvas's.
  a.w().areas().commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Select}});
  EXPECT_FALSE(press(a, 1100, 140));
}

TEST(CommentPanel, ARowOpensItsCommentScrolledIntoTheVisibleCanvas) {
  AgentWindow a;
  lay_out(a);
  const domain::NodeId far = comment_at(a, 1, {5000, -3000});
  a.w().areas().commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Comment}});
  EXPECT_TRUE(press(a, 1100, 150));
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, far);
  // The pin now sits at the canvas area's centre (640, 424).
  const base::Vec2 pin = a.w().context().view.camera.scene_to_screen({5000, -3000});
  EXPECT_NEAR(pin.x, 640.0F, 0.01F);
  EXPECT_NEAR(pin.y, 424.0F, 0.01F);
}

TEST(CommentPins, APinOpensItsCommentThePopoverTakesItsButtonsAndEmptyCanvasCloses) {
  AgentWindow a;
  lay_out(a);
  const domain::NodeId comment = comment_at(a, 1, {400, 200});
  a.w().areas().comment_threads.reload_agent_threads();
  const camera::Camera2d before = a.w().context().view.camera;

  // The pin: 24 square at the anchor, edges included.
  EXPECT_TRUE(press(a, 424, 224));
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, comment);
  EXPECT_TRUE(a.w().areas().comment_threads.replies().focused);
  EXPECT_EQ(a.w().context().view.camera, before) << "a pin opens without scrolling";

  // The popover as the widget placed it, in canvas-area points.
  const ui::Comments& widget = a.w().areas().comment_threads.replies().widget;
  const float left = 280.0F + widget.popover_origin.x;
  const float top = 48.0F + widget.popover_origin.y;
  const float bottom = top + widget.popover_size.y;
  ASSERT_GT(widget.popover_size.y, 0.0F);

  // The footer places the caret by the reply's drawn width, 12 in.
  a.w().areas().comment_threads.write_reply("abcd");
  const float between = (canvas_chrome::measure_text("a", "Inter", 13.0F) +
                         canvas_chrome::measure_text("ab", "Inter", 13.0F)) / 2.0F;
  EXPECT_TRUE(press(a, left + 12.0F + between, bottom - 20.0F));
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.caret(), 2U);
  EXPECT_TRUE(press(a, left + 5.0F, bottom - 20.0F));
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.caret(), 0U);
  EXPECT_TRUE(press(a, left + 250.0F, bottom - 20.0F));
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.caret(), 4U);

  // Resolve, then reopen, from the header.
  EXPECT_TRUE(press(a, left + 260.0F, top + 10.0F));
  EXPECT_EQ(note_of(a, comment).state, domain::CommentState::Resolved);
  EXPECT_TRUE(press(a, left + 260.0F, top + 10.0F));
  EXPECT_EQ(note_of(a, comment).state, domain::CommentState::Open);
  // A press inside the popover between header and footer does nothing.
  EXPECT_TRUE(press(a, left + 100.0F, top + 50.0F));
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, comment);

  // The close button closes without dropping the empty comment.
  a.w().areas().comment_threads.write_reply("");
  EXPECT_TRUE(press(a, left + 300.0F, top + 10.0F));
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, std::nullopt);
  EXPECT_NE(a.w().context().session.document().scene(a.page.scenes.front())->node(comment), nullptr);

  // Empty canvas closes the open comment and leaves the press to the canvas.
  EXPECT_TRUE(press(a, 410, 210));
  a.w().areas().comment_threads.write_reply("draft");
  EXPECT_FALSE(press(a, 800, 600));
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, std::nullopt);
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "");
  EXPECT_FALSE(a.w().areas().comment_threads.agent_panel_pointer(3, {800, 600}, 40.0F))
      << "a scroll over the canvas is the canvas's";
}

TEST(CommentPins, TheSendButtonSendsTheReplyOrStopsTheRunningTurn) {
  const auto send_button = [](AgentWindow& a) {
    const ui::Comments& widget = a.w().areas().comment_threads.replies().widget;
    return base::Vec2{280.0F + widget.popover_origin.x + 290.0F,
                      48.0F + widget.popover_origin.y + widget.popover_size.y - 20.0F};
  };
  {
    AgentWindow a;
    lay_out(a);
    const domain::NodeId comment = comment_at(a, 1, {400, 200});
    EXPECT_TRUE(press(a, 410, 210));
    a.w().areas().comment_threads.write_reply("Tighten the spacing");
    EXPECT_TRUE(press(a, send_button(a).x, send_button(a).y));
    ASSERT_EQ(a.w().areas().agent_state.prompt_queue().size(), 1U);
    EXPECT_EQ(note_of(a, comment).thread.at(0).text, "Tighten the spacing");
  }
  // While a prompt's turn runs the same button stops it and sends nothing.
  AgentWindow a;
  lay_out(a);
  const domain::NodeId comment = comment_at(a, 1, {400, 200});
  a.send("p");
  EXPECT_TRUE(press(a, 410, 210));
  a.w().areas().comment_threads.write_reply("Wait");
  EXPECT_TRUE(press(a, send_button(a).x, send_button(a).y));
  EXPECT_EQ(a.port->cancelled(), (std::vector<std::string>{"native-1"}));
  EXPECT_TRUE(note_of(a, comment).thread.empty());
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "Wait");
}

TEST(CommentPins, ReturnSendsEscapeDropsAnEmptyNewCommentAndTypingEditsTheReply) {
  namespace ev = shell::events;
  const auto key = [](AgentWindow& a, shell::LogicalKey k, std::optional<std::string> text = std::nullopt) {
    a.w().route_window_input(shell::WindowEvent{ev::KeyboardInput{k, text, true, false, 0}});
    a.w().route_window_input(shell::WindowEvent{ev::KeyboardInput{k, std::nullopt, false, false, 0}});
  };
  AgentWindow a;
  lay_out(a);
  const domain::NodeId comment = comment_at(a, 1, {400, 200});
  sync(a);
  a.w().areas().comment_threads.open_comment(comment, false);
  // Letters type rather than choose tools ("r" is the rectangle's key).
  key(a, std::string("r"), "r");
  key(a, std::string("e"), "e");
  key(a, shell::NamedKey::space);
  key(a, std::string("d"), "d");
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "re d");
  key(a, shell::NamedKey::backspace);
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "re ");
  key(a, shell::NamedKey::enter);
  ASSERT_EQ(a.w().areas().agent_state.prompt_queue().size(), 1U);
  EXPECT_EQ(a.w().areas().agent_state.prompt_queue()[0].prompt, "re");

  // Escape closes; an empty comment nobody wrote in goes with it.
  const domain::NodeId fresh = comment_at(a, 2, {600, 200});
  a.w().areas().comment_threads.open_comment(fresh, false);
  key(a, shell::NamedKey::escape);
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, std::nullopt);
  EXPECT_EQ(a.w().context().session.document().scene(a.page.scenes.front())->node(fresh), nullptr);
  // One with a thread stays.
  a.w().areas().comment_threads.open_comment(comment, false);
  key(a, shell::NamedKey::escape);
  EXPECT_NE(a.w().context().session.document().scene(a.page.scenes.front())->node(comment), nullptr);
}

// The reply field cuts, copies and pastes through the window's clipboard:
// with the command key, and from the text menu a secondary press on the
// field opens (its box 236 × 36 points, 12 in and 40 above the popover's
// bottom); a press just outside that box is no field's.
TEST(CommentPins, TheReplyFieldCutsCopiesAndPastesWithKeysAndFromItsTextMenu) {
  namespace ev = shell::events;
  const auto route = [](AgentWindow& a, const shell::WindowEvent& event) { a.w().route_window_input(event); };
  const auto key = [&](AgentWindow& a, shell::LogicalKey k, shell::Modifiers modifiers = 0) {
    route(a, ev::KeyboardInput{k, std::nullopt, true, false, modifiers});
    route(a, ev::KeyboardInput{k, std::nullopt, false, false, modifiers});
  };
  const auto click = [&](AgentWindow& a, base::Vec2 at, shell::MouseButton button) {
    route(a, ev::CursorMoved{at.x, at.y});
    route(a, ev::MouseInput{true, button});
    route(a, ev::MouseInput{false, button});
  };
  AgentWindow a;
  lay_out(a);
  a.w().areas().panel_controller.sync();
  auto clipboard = std::make_shared<widgets::testing::MemoryClipboard>();
  a.w().areas().widgets.set_clipboard(clipboard);
  const domain::NodeId comment = comment_at(a, 1, {400, 200});
  sync(a);
  a.w().areas().comment_threads.open_comment(comment, false);
  a.w().areas().comment_threads.write_reply("");
  for (const char* letter : {"a", "b"}) {
    route(a, ev::KeyboardInput{std::string(letter), std::string(letter), true, false, 0});
  }
  ASSERT_EQ(a.w().areas().comment_threads.replies().field.text(), "ab");

  // Ctrl+A, Ctrl+C, End, Ctrl+V; then Ctrl+A, Ctrl+X.
  key(a, std::string("a"), shell::Modifier::command);
  key(a, std::string("c"), shell::Modifier::command);
  EXPECT_EQ(clipboard->text, "ab");
  key(a, shell::NamedKey::end);
  key(a, std::string("v"), shell::Modifier::command);
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "abab");
  key(a, std::string("a"), shell::Modifier::command);
  key(a, std::string("x"), shell::Modifier::command);
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "");
  EXPECT_EQ(clipboard->text, "abab");
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, comment) << "the keys never reach the canvas";

  // The field's box in window points.
  const ui::Comments& widget = a.w().areas().comment_threads.replies().widget;
  ASSERT_GT(widget.popover_size.y, 0.0F);
  const float left = 280.0F + widget.popover_origin.x + 12.0F;
  const float top = 48.0F + widget.popover_origin.y + widget.popover_size.y - 40.0F;
  const struct {
    const char* name;
    base::Vec2 at;
    bool field;
  } presses[] = {
      {"inside", {left + 100.0F, top + 18.0F}, true},
      {"top-left corner", {left, top}, true},
      {"bottom-right corner", {left + 236.0F, top + 36.0F}, true},
      {"left of it", {left - 1.0F, top + 18.0F}, false},
      {"above it", {left + 100.0F, top - 1.0F}, false},
      {"right of it, on the send button", {left + 237.0F, top + 18.0F}, false},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(press.name);
    route(a, ev::CursorMoved{press.at.x, press.at.y});
    EXPECT_EQ(a.w().areas().widgets.panel_context_menu(), press.field);
    EXPECT_EQ(a.w().bands().floating_open(), press.field);
    EXPECT_EQ(a.w().areas().widgets.text_focus() == TextFocus::AgentThread, press.field);
    a.w().areas().panel_controller.close_floating();
  }

  // Paste from the menu, then the whole text copied and cut from it.
  const auto choose = [&](std::size_t row) {
    click(a, {left + 100.0F, top + 18.0F}, shell::MouseButton::right);
    ASSERT_EQ(a.w().areas().widgets.text_focus(), TextFocus::AgentThread);
    const std::optional<ui::Rect> menu = a.w().bands().floating_rect();
    ASSERT_TRUE(menu.has_value());
    const auto bounds = a.w().bands().floating().bounds(ui::role_id(fmt::format("menu/item/{}", row)));
    ASSERT_TRUE(bounds.has_value());
    click(a, {menu->x + bounds->x + bounds->width / 2, menu->y + bounds->y + bounds->height / 2},
          shell::MouseButton::left);
    EXPECT_FALSE(a.w().bands().floating_open());
  };
  clipboard->text = "cd";
  choose(2);
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "cd");
  EXPECT_TRUE(a.w().areas().comment_threads.replies().focused);
  key(a, std::string("a"), shell::Modifier::command);
  clipboard->text.reset();
  choose(1);
  EXPECT_EQ(clipboard->text, "cd");
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "cd");
  choose(0);
  EXPECT_EQ(a.w().areas().comment_threads.replies().field.text(), "");
  EXPECT_EQ(a.w().areas().comment_threads.replies().target, comment);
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
