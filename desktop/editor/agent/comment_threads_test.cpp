// The comments without a window: a document session over one 2D scene,
// `AgentState`, the bands and a host that applies commands to the session and
// counts what else it is asked.

#include "editor/testing/session_testing.hpp"
#include "editor/agent/comment_threads.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/comment_edits.hpp"
#include "domain/scene/note.hpp"
#include "editor/agent/agent_state.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/playback_stubs.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "ui/palette.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

namespace fx = scene_draw::testing;
using protocol::Reply;

// Answers what `AgentState` asks of its host. The models, menu rows, turns and skills it is told
// to show land in `ui`, a store of its own that the fixture does not connect to `Bands`; the other
// answers are empty, apart from the real clock and the project check.
class DeskHost final : public AgentStateHost {
 public:
  [[nodiscard]] Instant window_now() const override { return std::chrono::steady_clock::now(); }
  [[nodiscard]] BackendRequestIds backend_request_ids() const override { return {}; }
  [[nodiscard]] std::string first_recent_project_path() const override { return {}; }
  [[nodiscard]] std::function<void()> loop_wake() const override { return {}; }
  [[nodiscard]] const AgentUi& panels_agent_ui() const override { return ui; }
  void show_agent_models(std::vector<protocol::AgentModel> models) override { ui.models = std::move(models); }
  void show_model_menu_rows(std::vector<ui::model_menu::ModelMenuRow> rows) override { ui.menu.rows = std::move(rows); }
  void sync_agent_turns(const std::vector<const AgentTurnRecord*>& turns) override { sync_turns(ui.turns, turns); }
  void show_agent_skills(std::vector<protocol::AgentSkill> skills) override { ui.skills = std::move(skills); }
  // Does nothing, so no widget rebuild is set off through this host; a test that needs fresh rows
  // calls `rebuild_comments_widget` itself.
  void sync_agent_threads() override {}
  // Each version counts as the current project, so no check made through this host can find a
  // project stale.
  [[nodiscard]] bool same_project(const protocol::ProjectVersion&) const override { return true; }
  void request_redraw() override {}

  AgentUi ui;
};

// Stands behind the `ControlConnection` that the constructor of `CommentThreads` requires. Each
// request is answered with Ok and leaves the document alone.
class Control final : public ControlHost {
 public:
  protocol::ProjectVersion control_version() const override { return {}; }
  bool save_commit_open() const override { return false; }
  bool gizmo_dragging() const override { return false; }
  Ran run_control(const protocol::Request&) override { return Ran{Reply{Reply::Ok{}}}; }
  void refresh_after_control() override {}
  void highlight_control_targets(FlashTarget) override {}
  ActivityCursor& client_pointer() override { return pointer; }
  // A member because `client_pointer` hands out a reference, which has to outlive the call.
  ActivityCursor pointer;
};

// The agent's pump, idle.
class Road final : public AgentPumpActions {
 public:
  void pump_agent() override {}
  void poll_agent(Instant) override {}
  void dispatch_agent_prompt() override {}
};

// The window as the comments see it: a 1280 × 800 window with the left
// panel, commands applied to the session as undo steps.
class Host final : public KeyboardFocus, public SelectionChangesStub, public DocumentEditsStub {
 public:
  explicit Host(DocumentSession& session) : session_(session) {}
  // Goes straight into the session, which is why a test can read the result back from
  // `session.selection()`.
  void set_selection(std::vector<domain::NodeId> nodes) override { session_.put_selection(std::move(nodes)); }
  // Passes the session's error on and drops its success value. `steps` goes up before the command
  // is applied, so a refused command counts as well: the number is commands asked for, not
  // commands that changed the document.
  [[nodiscard]] std::expected<void, MutationError> apply_command(domain::command::Command command) override {
    ++steps;
    auto applied = session_.apply_command(std::move(command), SessionLocks{});
    if (!applied) return std::unexpected(applied.error());
    return {};
  }
  void mark_dirty() override {}
  // The fixed refusal is a marker: a caller that gets "unbound" back knows the key travelled
  // through here and that its reply was returned unchanged.
  protocol::Reply unbound_key(const shell::LogicalKey&) override {
    ++unbound;
    return Reply::refused("unbound");
  }
  void focus_omnibar() override {}
  void restore_keyboard_focus() override {}

  // This field and the two below are handed over by reference in `CommentWindowState`, so a test
  // may change them after the fixture is built and the comments see the new value.
  protocol::Tool tool_in_use = protocol::Tool::Comment;
  shell::PhysicalSize window_size{1280, 800};
  bool left_panel_shown = true;
  int steps = 0;
  int unbound = 0;

 private:
  DocumentSession& session_;
};

// Gives back the frame's id through `frame` and the document as the result. The tests count on a
// press at (120, 130) hitting this frame and one at (600, 500) missing it.
domain::Document one_scene(domain::NodeId& frame) {
  domain::Document document = domain::Document::untitled();
  fx::SceneFixture fixture;
  frame = fixture.add(fx::at(fx::frame(100, 100), 100, 100));
  document.add_scene(fixture.scene);
  return document;
}

// The canvas pan's key, held in `held`.
struct PanKeyFlag final : PanKey {
  // Keeps a reference to the caller's flag, so the flag must outlive this object.
  explicit PanKeyFlag(bool& held) : held(held) {}
  void hold_pan_key() override { held = true; }
  void release_pan_key() override { held = false; }
  bool& held;
};

struct Comments {
  Comments() : parts(one_scene(frame)) {
    // `scene()` dereferences the open scene, so one has to be open before any test body runs; a
    // scene the session already opened is kept.
    if (!parts.session.open_scene()) parts.session.put_open_scene(parts.session.document().scenes().front().id());
  }
  // Looked up afresh on each call, so a check made after an edit reads the session's present
  // document.
  [[nodiscard]] const domain::Scene& scene() const {
    return *parts.session.document().scene(*parts.session.open_scene());
  }

  // Must stay declared before `parts`: members are built in declaration order, and building
  // `parts` calls `one_scene`, which writes this id.
  domain::NodeId frame;
  ContextFixture parts;
  DeskHost desk_host;
  AgentState desk{desk_host};
  Bands bands;
  Playback playback;
  Control control_host;
  ControlConnection control{control_host};
  // Starts held, so that a release shows as a change.
  bool space_held = true;
  PanKeyFlag pan_key{space_held};
  Road road;
  Host host{parts.session};
  ui::Palette palette = ui::Palette::light();
  // Stays last, since it keeps references to the members above and has to be destroyed before
  // them. `host` is passed three times, as the selection, the keyboard focus and the document
  // edits.
  CommentThreads threads{parts.context, desk, bands, host, playback, control, pan_key, road, host, host,
                         CommentWindowState{host.tool_in_use, host.window_size, host.left_panel_shown}, palette};
};

TEST(CommentThreads, TheCommentToolPressAddsOneCommentWhoseReplyOpensOnlyWithTheToolOnA2DScene) {
  struct Case {
    const char* name;
    protocol::Tool tool;
    bool playing;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"the comment tool", protocol::Tool::Comment, false, true},
      {"another tool", protocol::Tool::Select, false, false},
      {"while a prototype plays", protocol::Tool::Comment, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Comments f;
    f.host.tool_in_use = c.tool;
    PlayerStub player(f.playback, f.parts.context);
    if (c.playing) {
      ASSERT_TRUE(player.start(*f.parts.session.open_scene(), f.frame));
    }
    // A comment is itself a node of the scene, so a press that is taken raises this count by
    // exactly one.
    const std::size_t before = f.scene().nodes().size();
    EXPECT_EQ(f.threads.press_comment_tool({120, 130}), c.taken);
    // Adding the comment and opening its reply together cost one command, hence one undo step.
    EXPECT_EQ(f.host.steps, c.taken ? 1 : 0);
    EXPECT_EQ(f.scene().nodes().size(), before + (c.taken ? 1 : 0));
    EXPECT_EQ(f.threads.replies().target.has_value(), c.taken);
    // A refused press leaves no target, and the lookup below would dereference an empty optional.
    if (!c.taken) continue;
    const domain::Node* comment = f.scene().node(*f.threads.replies().target);
    ASSERT_NE(comment, nullptr);
    const auto* note = comment->data.get_if<domain::Note>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->target->node, f.frame);
    EXPECT_TRUE(f.threads.replies().focused);
    EXPECT_EQ(f.parts.session.selection(), std::vector{f.frame}) << "opening selects the commented node";
  }
}

TEST(CommentThreads, TypingAReplyReleasesTheCanvasPanAndCommandKeysItDoesNotEditGoUnbound) {
  Comments f;
  ASSERT_TRUE(f.threads.press_comment_tool({120, 130}));
  // Null will do here, as none of the keys pressed below is a cut, copy or paste.
  const application::clipboard::Clipboard* clipboard = nullptr;

  // Set again after the press, so the check below depends on the typed key alone.
  f.space_held = true;
  (void)f.threads.comment_reply_key(shell::LogicalKey{std::string("a")}, std::string("a"), 0, clipboard);
  EXPECT_FALSE(f.space_held);
  EXPECT_EQ(f.threads.replies().field.text(), "a");
  EXPECT_EQ(f.host.unbound, 0);

  // With the command key down and no text, "b" must not reach the field; the refusal from
  // `unbound_key` comes back as the reply.
  EXPECT_EQ(f.threads.comment_reply_key(shell::LogicalKey{std::string("b")}, std::nullopt, shell::Modifier::command,
                                        clipboard),
            Reply::refused("unbound"));
  EXPECT_EQ(f.host.unbound, 1);
  EXPECT_EQ(f.threads.replies().field.text(), "a");

  // Escape drops the new comment nobody wrote in: one more undo step.
  f.threads.write_reply("");
  (void)f.threads.comment_reply_key(shell::LogicalKey{shell::NamedKey::escape}, std::nullopt, 0, clipboard);
  EXPECT_FALSE(f.threads.replies().target.has_value());
  // One step for adding the comment and one for removing it; typing "a" added none.
  EXPECT_EQ(f.host.steps, 2);
  for (const auto& entry : f.scene().nodes()) EXPECT_EQ(entry.node->data.get_if<domain::Note>(), nullptr);
}

TEST(CommentThreads, ACommentRowIsTitledByItsNodeOrTheCanvasAndShowsTheCardsStatus) {
  Comments f;
  ASSERT_TRUE(f.threads.press_comment_tool({120, 130}));
  // This point misses the frame, so the comment belongs to the canvas. The first comment has no
  // message yet and must still survive the second press, as the count below checks.
  ASSERT_TRUE(f.threads.press_comment_tool({600, 500}));
  std::vector<domain::NodeId> comments;
  for (const auto& entry : f.scene().nodes()) {
    if (entry.node->data.get_if<domain::Note>() != nullptr) comments.push_back(entry.node->id);
  }
  ASSERT_EQ(comments.size(), 2U);
  // The person asks on the frame's comment and the agent answers twice.
  using M = domain::CommentMessage;
  // Edits the session's document directly, not through `apply_command`, so the thread is put in
  // place without a command of the comments' own.
  domain::Scene* scene = staged_document(f.parts.session).scene_mut(*f.parts.session.open_scene());
  for (const domain::NodeId& id : comments) {
    const auto* note = scene->node(id)->data.get_if<domain::Note>();
    // Leaves the canvas comment's thread empty, which gives the second row its different status.
    if (note->target->node != f.frame) continue;
    ASSERT_TRUE(domain::set_comment_thread(*scene, id,
                                           {M{"person", "", "a", {}, {}}, M{"codex", "", "b", {}, {}},
                                            M{"codex", "", "c", {}, {}}}));
  }
  // The direct edit above told the widget nothing, so its rows are rebuilt by hand.
  f.threads.rebuild_comments_widget();
  ASSERT_TRUE(f.threads.replies().widget.last.has_value());
  const auto& rows = f.threads.replies().widget.last->threads;
  ASSERT_EQ(rows.size(), 2U);
  struct Row {
    std::string subject;
    std::string state;
  };
  // Three messages in the thread, the first by the person and two by the agent, give "2 replies".
  // The frame's comment, placed first, is also the first row.
  const std::vector<Row> expected = {{f.scene().node(f.frame)->name, "Done \u00b7 2 replies"},
                                     {"Canvas", "Waiting for you"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].subject, expected[i].subject);
    EXPECT_EQ(rows[i].state, expected[i].state);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
