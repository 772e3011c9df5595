// `AgentState` without a window: a small host records the desk's calls
// back, a real document holds the comment threads, and a loopback server
// stands in for the agent back end where a models job runs.

#include "editor/agent/agent_state.hpp"

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/uuid/uuid_generator.hpp"
#include "domain/scene/comment_edits.hpp"
#include "domain/scene/note.hpp"
#include "editor/control/testing/backend_server.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window {
namespace {

using namespace std::chrono_literals;

// The window as the desk sees it: a pinned clock, the agent bands' state and
// a count of every call back.
class Host final : public AgentStateHost {
 public:
  // Returns the public `now` field, so a deadline in the desk moves closer only when a test adds
  // to it. Real time spent waiting on a thread does not count.
  [[nodiscard]] Instant window_now() const override { return now; }
  [[nodiscard]] BackendRequestIds backend_request_ids() const override { return ids; }
  [[nodiscard]] std::string first_recent_project_path() const override { return {}; }
  // An empty callback: nothing wakes a loop here, so the tests call the desk's polls and pumps
  // themselves.
  [[nodiscard]] std::function<void()> loop_wake() const override { return {}; }
  [[nodiscard]] const AgentUi& panels_agent_ui() const override { return ui; }
  // What the desk would show lands in `ui`, which makes `host.ui` the place where tests read the
  // visible result.
  void show_agent_models(std::vector<protocol::AgentModel> models) override { ui.models = std::move(models); }
  void show_model_menu_rows(std::vector<ui::model_menu::ModelMenuRow> rows) override { ui.menu.rows = std::move(rows); }
  void sync_agent_turns(const std::vector<const AgentTurnRecord*>& turns) override { sync_turns(ui.turns, turns); }
  void show_agent_skills(std::vector<protocol::AgentSkill> skills) override { ui.skills = std::move(skills); }
  void sync_agent_threads() override { ++syncs; }
  // Only the session is compared. A prompt belongs to this window's project exactly when its
  // session equals `ids.other`, which the queue test below uses to build both cases.
  [[nodiscard]] bool same_project(const protocol::ProjectVersion& version) const override {
    return version.session == ids.other;
  }
  void request_redraw() override { ++redraws; }

  // Starts at a real steady-clock instant so sums with durations behave as usual, then stands
  // still until a test advances it.
  Instant now = std::chrono::steady_clock::now();
  BackendRequestIds ids{base::new_v7(), base::new_v7()};
  AgentUi ui;
  // Counts the desk's requests to sync the comment threads; one applied models result is expected
  // to cause exactly one.
  int syncs = 0;
  int redraws = 0;
};

// An in-process agent that is connected and keeps the keys handed to it.
class KeyPort final : public AgentPort {
 public:
  [[nodiscard]] std::string debug_description() const override { return "KeyPort"; }
  void attach_control(protocol::InProcessControl) const override {}
  [[nodiscard]] bool is_connected() const override { return true; }
  [[nodiscard]] std::optional<std::string> unavailable_reason() const override { return std::nullopt; }
  void set_wake(protocol::AgentWake::Callback) const override {}
  [[nodiscard]] const std::vector<NativeModel>& models() const override { return models_; }
  // Accepts a turn and drops it. As `take_events` stays empty too, nothing comes back from this
  // port unless a test reports it to the desk by hand.
  [[nodiscard]] std::expected<void, std::string> submit(NativeTurn) const override { return {}; }
  void cancel(std::string_view) const override {}
  void resolve_approval(std::string_view, bool, bool) const override {}
  void save_key(std::string key) const override { keys.push_back(std::move(key)); }
  [[nodiscard]] std::vector<AgentEvent> take_events() const override { return {}; }

  // Mutable because `save_key` is const in the port's interface, yet the test has to see which
  // keys arrived.
  mutable std::vector<std::string> keys;

 private:
  std::vector<NativeModel> models_;
};

// The prompt is fixed, so a title differs only by its agent: "Make it blue" without one, "codex ·
// Make it blue" with one. Fields not set here keep their defaults.
protocol::AgentHistoryTurn history_turn(std::string id, std::string outcome) {
  protocol::AgentHistoryTurn turn;
  turn.id = std::move(id);
  turn.prompt = "Make it blue";
  turn.outcome = std::move(outcome);
  return turn;
}

// ------------------------------------------------------------ the records

TEST(AgentStateRecords, BackEndTurnsReadAsTheBandShowsThem) {
  // One row follows a turn through both conversions: `turn` is the input, `listed` the record made
  // from it, and `shown` the status of the band's record made from `listed`.
  struct Case {
    std::string name;
    protocol::AgentHistoryTurn turn;
    BackendTurnRecord listed;
    TurnStatus shown;
  };
  // Fills in every optional part at once: the agent becomes the title's prefix, the result "r" is
  // appended after the line "a", and of the context only the node name "Hero" is kept.
  protocol::AgentHistoryTurn named = history_turn("7", "done");
  named.agent = "codex";
  named.lines = {"a"};
  named.result = "r";
  named.context = protocol::AgentHistoryContext{base::new_v7(), {{base::new_v7(), "Hero"}}};
  // Has no failure text, so the record must supply "Agent turn failed"; the next turn shows that a
  // given text wins over that fallback.
  protocol::AgentHistoryTurn failed = history_turn("8", "failed");
  protocol::AgentHistoryTurn failed_with_text = history_turn("9", "failed");
  failed_with_text.failure = "quota";
  // "thinking" is not an outcome the conversion knows, and such a turn counts as running rather
  // than as ended.
  protocol::AgentHistoryTurn asking = history_turn("10", "thinking");
  // One approval for each state word plus an unknown one. The words become 0, 1, 3, 4 and 2 in
  // this order, so an unknown word ends up as a denial and not as an approval.
  asking.approvals = {{"a1", "write_file", "writes", "pending"},  {"a2", "t", "r", "allow"},
                      {"a3", "t", "r", "always"},                 {"a4", "t", "r", "timed_out"},
                      {"a5", "t", "r", "no such word"}};
  // In each expected record the first braces hold the approvals; after them come id, title,
  // context names, lines, state and failure text.
  const std::vector<Case> cases = {
      {"named agent, result after the lines", named,
       BackendTurnRecord{{}, "7", "codex · Make it blue", {"Hero"}, {"a", "r"}, AgentTurnState::Done, ""},
       TurnStatus::done()},
      {"failed without a text", failed,
       BackendTurnRecord{{}, "8", "Make it blue", {}, {}, AgentTurnState::Failed, "Agent turn failed"},
       TurnStatus::failed("Agent turn failed")},
      {"failed with its text", failed_with_text,
       BackendTurnRecord{{}, "9", "Make it blue", {}, {}, AgentTurnState::Failed, "quota"}, TurnStatus::failed("quota")},
      {"stopped", history_turn("11", "stopped"),
       BackendTurnRecord{{}, "11", "Make it blue", {}, {}, AgentTurnState::Stopped, ""}, TurnStatus::stopped()},
      {"an unknown outcome runs, approvals by state", asking,
       BackendTurnRecord{{{"a1", "write_file", "writes", 0},
                          {"a2", "t", "r", 1},
                          {"a3", "t", "r", 3},
                          {"a4", "t", "r", 4},
                          {"a5", "t", "r", 2}},
                         "10",
                         "Make it blue",
                         {},
                         {},
                         AgentTurnState::Running,
                         ""},
       TurnStatus::running()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BackendTurnRecord listed = backend_turn_record(c.turn);
    EXPECT_EQ(listed, c.listed);
    // Built from the first conversion's output, not from the expected record, so the two steps are
    // checked as the chain they form.
    const AgentTurnRecord shown = band_turn_record(listed);
    EXPECT_EQ(shown.id, listed.id);
    EXPECT_EQ(shown.title, listed.title);
    EXPECT_EQ(shown.context, listed.context);
    EXPECT_EQ(shown.lines, listed.lines);
    EXPECT_EQ(shown.status, c.shown);
    // The band reads each approval's state as the back end words it.
    ASSERT_EQ(shown.approvals.size(), c.turn.approvals.size());
    // The sizes are asserted first because the loop indexes both lists with the same `i`. For
    // example "timed_out" is stored as 4 and must read "timed_out" again, while "no such word" is
    // stored as 2 and reads "deny".
    for (std::size_t i = 0; i < shown.approvals.size(); ++i) {
      const std::string& word = c.turn.approvals[i].state;
      EXPECT_EQ(shown.approvals[i].state, word == "no such word" ? "deny" : word);
    }
  }
}

// ------------------------------------------------------------- the back end

TEST(AgentState, TheComposerLabelFollowsTheBackEndsTurns) {
  // `before` matters as much as the turns do: the label after a result depends on what it showed
  // until then.
  struct Case {
    std::string name;
    std::optional<std::string> provider;
    std::vector<std::string> outcomes;  // oldest first
    std::string before;
    std::string after;
  };
  // The newest turn decides, so {"done", "running"} shows Running. Done replaces the label only if
  // it showed Running before, which keeps an old finished turn from overwriting "Codex · Offline".
  // Without an active provider the name falls back to "Agent".
  const std::vector<Case> cases = {
      {"a running turn", "codex", {"done", "running"}, "Codex · Offline", "Codex · Running"},
      {"done after running", "codex", {"done"}, "Codex · Running", "Codex · Done"},
      {"failed after running", std::nullopt, {"failed"}, "Agent · Running", "Agent · Failed"},
      {"done, not running before", "codex", {"done"}, "Codex · Offline", "Codex · Offline"},
      {"stopped shows the name", "anthropic", {"stopped"}, "Codex · Done", "Opus 5.5"},
      {"no turns leave the label", "codex", {}, "Codex · Offline", "Codex · Offline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    AgentState desk(host);
    // Must come before the result is applied, since the desk compares the new turns with the label
    // it finds.
    desk.set_composer_status(c.before);
    workers::ModelsResult result;
    result.registry.active_provider_id = c.provider;
    for (std::size_t i = 0; i < c.outcomes.size(); ++i) {
      // Ids are the indices "0", "1" and so on, which keeps the turns of one case distinct.
      result.registry.history.turns.push_back(history_turn(std::to_string(i), c.outcomes[i]));
    }
    desk.apply_models_result(std::move(result));
    EXPECT_EQ(desk.composer().status, c.after);
    // Counted against the case, as `result` has been moved from. The desk's own list and the
    // band's must both hold every turn.
    EXPECT_EQ(desk.backend_turns().size(), c.outcomes.size());
    EXPECT_EQ(host.ui.turns.size(), c.outcomes.size());
    EXPECT_EQ(host.syncs, 1);
  }
}

TEST(AgentState, AFailedModelsJobLeavesTheBackEndsModelsNotConnectedAndSendsTheParkedChoice) {
  // Every request is answered 404: each models job fails.
  workers::testing::BackendServer server({});
  Host host;
  AgentState desk(host);
  // Seeds an accepted registry with one available model, so that the later failure has something
  // to mark as unavailable.
  workers::ModelsResult known;
  known.registry.effort = "medium";
  known.registry.request_key = "medium";
  known.registry.models = {{"codex", "gpt", "GPT", "", true, true}};
  desk.apply_models_result(std::move(known));
  ASSERT_EQ(host.ui.models.size(), 1U);
  ASSERT_TRUE(host.ui.models[0].available);

  // No endpoint: nothing is sent.
  desk.send_model_settings(std::nullopt);
  EXPECT_FALSE(desk.model_request_in_flight());

  desk.set_onboarding_endpoint(server.port(), std::string(64, 'a'));
  EXPECT_TRUE(desk.backend_reachable());
  // The desk's "high" differs from the accepted "medium", but an outcome
  // holds the next request back for a quarter second.
  desk.poll_backend();
  EXPECT_FALSE(desk.model_request_in_flight());
  // Exactly the quarter second: the hold is over at its end instant, not one tick later.
  host.now += 250ms;
  desk.poll_backend();
  ASSERT_TRUE(desk.model_request_in_flight());
  // A choice made while the job is awaited waits for its outcome.
  desk.send_model_settings(workers::ModelChoice{"codex", "other"});

  // Polls until the failure is taken (only the job's own thread is waited for).
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  // The flag was asserted true above and turns false when a poll applies the failed outcome, so it
  // marks that moment. `at(0)` throws if the list has become empty.
  while (host.ui.models.at(0).available && std::chrono::steady_clock::now() < give_up) {
    desk.poll_backend();
    std::this_thread::sleep_for(2ms);
  }
  // The failure took the model offline, and the parked choice went out.
  ASSERT_EQ(host.ui.models.size(), 1U);
  EXPECT_FALSE(host.ui.models[0].available);
  EXPECT_FALSE(desk.accepted_registry().models.at(0).available);
  // The window clock has not moved since the first request, so the hold that follows an outcome is
  // still running. A request in flight now shows that the parked choice does not wait for it.
  EXPECT_TRUE(desk.model_request_in_flight());

  // The lease ends three seconds after the announcement.
  host.now += 2750ms;
  EXPECT_FALSE(desk.backend_reachable());
}

// ---------------------------------------------------------------- threads

domain::CommentMessage message(std::string author, std::string text, std::optional<std::string> turn) {
  // The time is fixed and the activity list left empty; `turn` is the key that ties a message to
  // an agent's turn.
  return domain::CommentMessage{std::move(author), "10:00 UTC", std::move(text), {}, std::move(turn)};
}

TEST(AgentState, AReplyToTheOutsideAgentIsReKeyedToItsTurnAndMirroredOnce) {
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene_id =
      document.add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  domain::Note note;
  note.kind = domain::NoteKind::Comment;
  note.number = 1;
  domain::Node node = scene_draw::new_node_owned_name("Comment", domain::NodeData{std::move(note)});
  // Copied before the node is moved into the scene, as the rest of the test finds the note by this
  // id.
  const domain::NodeId comment = node.id;
  domain::Scene& scene = *document.scene_mut(scene_id);
  ASSERT_TRUE(scene.insert(scene.root(), std::move(node), std::numeric_limits<std::uint64_t>::max()));
  ASSERT_TRUE(domain::set_comment_thread(scene, comment, {message("person", "Make it blue", "reply-1")}));

  Host host;
  AgentState desk(host);
  // "reply-1" is a provisional key, used until the back end lists a turn for the reply. The
  // pending part keeps what is needed to recognise that turn: its prompt and the ids already
  // listed at sending.
  desk.bind_reply_thread("reply-1", AgentThreadBinding{"Codex", scene_id, comment, "10:01 UTC"},
                         PendingThreadBinding{"Make it blue", {"4"}});
  // Turn "4" was listed when the reply went out; "5" answers it.
  AgentTurnRecord old_turn;
  old_turn.id = "4";
  old_turn.title = "codex · Make it blue";
  AgentTurnRecord answer;
  answer.id = "5";
  // Same title as turn "4", so the prompt alone cannot tell them apart; only the list of known ids
  // rules the older one out.
  answer.title = "codex · Make it blue";
  answer.lines = {"Agent did: set_fill", "Done"};
  answer.status = TurnStatus::failed("quota");
  host.ui.turns = {old_turn, answer};

  // The threads as the session writes them, outside the undo history.
  int changed = 0;
  // Looks the scene up by id on each call and returns false, without counting, if it is gone or
  // the thread is not accepted. `changed` therefore counts successful writes only.
  const auto write = [&](CommentThreadWrite thread) {
    domain::Scene* held = document.scene_mut(thread.scene);
    if (held == nullptr || !domain::set_comment_thread(*held, thread.note, std::move(thread.thread))) return false;
    ++changed;
    return true;
  };
  desk.take_thread_list(document, write);
  // Writes made while re-keying are left out, so the count below belongs to the mirroring alone.
  changed = 0;
  EXPECT_TRUE(desk.pending_thread_bindings().empty());
  EXPECT_FALSE(desk.thread_bindings().contains("reply-1"));
  ASSERT_TRUE(desk.thread_bindings().contains("5"));

  desk.mirror_turns_to_comments(document, write);
  EXPECT_EQ(changed, 1);
  const auto* written = document.scene_mut(scene_id)->node(comment)->data.get_if<domain::Note>();
  ASSERT_NE(written, nullptr);
  ASSERT_EQ(written->thread.size(), 2U);
  // The person's message now carries the turn's id in place of "reply-1", so question and answer
  // share one key.
  EXPECT_EQ(written->thread[0].turn, "5");
  // The "Agent did:" line goes to the activity list, and the remaining line and the failure form
  // the text. Author and time come from the binding, not from the clock.
  const domain::CommentMessage expected{"Codex", "10:01 UTC", "Done\nFailed: quota", {"Agent did: set_fill"}, "5"};
  EXPECT_EQ(written->thread[1], expected);
  // The document's conversations read the mirrored reply back.
  const std::vector<AgentTurnRecord> listed = list_agent_threads(document);
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0].status, TurnStatus::failed("quota"));
  EXPECT_EQ(listed[0].lines, (std::vector<std::string>{"Agent did: set_fill", "Done\nFailed: quota"}));

  // Unchanged turns write nothing.
  desk.mirror_turns_to_comments(document, write);
  EXPECT_EQ(changed, 1);
}

// ------------------------------------------------------------- onboarding

TEST(AgentState, OnboardingRowsTheInProcessKeyAndTheLeasesEnd) {
  workers::testing::BackendServer server({});
  Host host;
  AgentState desk(host);
  // Shared with the desk, so the test can still read the recorded keys after handing the port
  // over.
  auto port = std::make_shared<KeyPort>();
  desk.put_port(port);
  desk.show_onboarding_band();
  desk.install_default_onboarding_model();

  // Without a live endpoint: the in-process provider first, the back end's
  // provider offline after it.
  desk.refresh_onboarding_providers();
  const ui::onboarding::OnboardingModel& model = desk.onboarding().model;
  ASSERT_EQ(model.providers.size(), 2U);
  // The id 10000 marks the in-process provider's row, while the back end's row has 0. The row
  // reads as connected because the port says it is.
  EXPECT_EQ(model.providers[0], (ui::onboarding::Provider{10000, "Anthropic", true, true, std::nullopt}));
  EXPECT_EQ(model.providers[1],
            (ui::onboarding::Provider{0, "Codex", false, false, std::string(ui::onboarding::kOffline)}));
  EXPECT_EQ(model.plan.label, "Local — no account");

  // A key for the in-process provider goes to the port, never to a job.
  desk.start_agent_setup(workers::SetupRequest::ProviderKey{"sk-typed", 10000});
  EXPECT_EQ(port->keys, (std::vector<std::string>{"sk-typed"}));
  EXPECT_TRUE(desk.onboarding().model.busy);
  EXPECT_FALSE(desk.setup_request_in_flight());
  // The port reports no events, so the test delivers the outcome itself. A text means the key was
  // refused: it ends the busy state and becomes the status line.
  EXPECT_TRUE(desk.agent_key_saved(std::string("refused")));
  EXPECT_FALSE(desk.onboarding().model.busy);
  EXPECT_EQ(desk.onboarding().model.status, "refused");

  // An announced endpoint starts the setup job; the loop is to wake when
  // its lease ends.
  desk.set_onboarding_endpoint(server.port(), std::string(64, 'a'));
  EXPECT_TRUE(desk.setup_request_in_flight());
  desk.pump_onboarding();
  // Exact equality works because the clock has not moved since the announcement; the deadline is
  // the lease's end.
  EXPECT_EQ(desk.composer().onboarding_poll_deadline, host.now + 3s);

  // The lease ends: the endpoint, the job and the rows go.
  host.now += 3s;
  // Taken right before the pump, so only the redraw caused by the lease's end is measured.
  const int redraws = host.redraws;
  desk.pump_onboarding();
  EXPECT_FALSE(desk.backend_reachable());
  EXPECT_FALSE(desk.setup_request_in_flight());
  EXPECT_EQ(host.redraws, redraws + 1);
  EXPECT_EQ(desk.composer().onboarding_poll_deadline, std::nullopt);
  // The in-process provider does not depend on the endpoint and keeps its place at the front; only
  // the back end's row falls back to offline.
  EXPECT_EQ(desk.onboarding().model.providers.front().display_name, "Anthropic");
  EXPECT_EQ(desk.onboarding().model.providers.back().reason, std::string(ui::onboarding::kOffline));
}

// ---------------------------------------------------------------- composer

TEST(AgentState, AnExpiredOutsideAgentOrAForeignRunEmptiesTheQueue) {
  // `emptied` stands for the whole outcome: queue cleared, connection dropped, label offline and
  // one redraw, or none of these.
  struct Case {
    std::string name;
    std::chrono::milliseconds liveness_left;
    bool foreign;
    bool emptied;
  };
  // With 0ms left the deadline equals the current time, and that already counts as expired. The
  // third row has time left, so the foreign project alone must empty the queue.
  const std::vector<Case> cases = {
      {"live, same project", 100ms, false, false},
      {"liveness ran out", 0ms, false, true},
      {"a run of another project", 100ms, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    AgentState desk(host);
    desk.set_composer_connected(true);
    desk.set_composer_status("Codex");
    desk.set_composer_liveness(host.now + c.liveness_left);
    QueuedPrompt queued;
    queued.prompt = "p";
    // A fresh id cannot equal `ids.other`, so the host's `same_project` answers false for it.
    queued.project.session = c.foreign ? base::new_v7() : host.ids.other;
    desk.queue_prompt(queued);
    desk.expire_deadlines(host.now);
    EXPECT_EQ(desk.prompt_queue().empty(), c.emptied);
    EXPECT_EQ(desk.composer().connected, !c.emptied);
    EXPECT_EQ(desk.composer().status, c.emptied ? "Codex · Offline" : "Codex");
    EXPECT_EQ(host.redraws, c.emptied ? 1 : 0);
  }
}

}  // namespace
}  // namespace florn::renderer::window
