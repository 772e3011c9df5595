// The real `Florn` under Xvfb: with a data folder the design agent's host
// starts on its own thread; with neither HOME nor XDG_DATA_HOME the editor
// logs why and runs with the offline port. A prompt typed into the omnibar
// goes to an outside agent polling as "codex", with the selection as its
// context, and opens the conversation band, whose Allow answers the agent
// back end's pending approval. A comment made with the comment tool shows
// its pin and popover; a reply typed there goes to the polling agent and
// is saved with the package, and the agent's answer, once the back end
// lists its turn, joins the same thread; the reply field copies, pastes and
// cuts through the clipboard; resting on its check button shows "Resolve".
// A prompt note's "Run" hands the note to the agent.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include <fmt/ranges.h>

#include "app/testing/live_editor.hpp"
#include "app/testing/omnibar_point.hpp"
#include "app/testing/text_menu_point.hpp"
#include "base/text/format.hpp"
#include "domain/scene/note.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/control/testing/backend_server.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/bands/omnibar/skill_menu.hpp"
#include "ui/bands/thread/thread.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/tooltip.hpp"
#include "ui/widgets/comments.hpp"

namespace florn::app::testing {
namespace FLORN_UNIT {

namespace fs = std::filesystem;

// The names of the process's threads.
std::set<std::string> thread_names(pid_t pid) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ignored)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  return names;
}

using protocol::ReadRequest;
using protocol::Reply;
using protocol::Request;
using renderer::workers::testing::BackendServer;

const std::string kBackendToken(64, 'b');
const std::string kApproval = "0191e5d2-7a4b-7c3d-8e9f-0123456789ab";

class AgentEndToEnd : public LiveEditor {
 protected:
  // A package `name` in the approved root whose one scene holds the
  // rectangle "Box"; its id.
  domain::NodeId prepare(const std::string& name) {
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node box = renderer::scene_draw::new_node_owned_name("Box", domain::NodeData{domain::Frame::with_size(80, 80)});
    const domain::NodeId id = box.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(box), 0).has_value());
    document.add_scene(std::move(scene));
    EXPECT_TRUE(store()->save(at(name), document, nullptr));
    return id;
  }

  // An editor on the offline port (no data folder: no built-in agent takes
  // the prompt), its control connections and the package open.
  void start(const std::string& name) {
    auto env = environment();
    std::erase_if(env, [](const std::string& e) { return e.starts_with("HOME=") || e.starts_with("XDG_DATA_HOME="); });
    editor = std::make_unique<EditorProcess>(folder_, env, name);
    ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
    control = std::make_unique<Control>(port(), token());
    omnibar = std::make_unique<Control>(port(), token(), true);
    view = open_package(*control, *editor, name + ".florn");
    ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
    window = editor->window();
    ASSERT_NE(window, 0U);
  }

  void announce(std::uint16_t backend) {
    EXPECT_EQ(omnibar->ask(Request{Request::OnboardingEndpoint{backend, kBackendToken}}, false).encode(), "ok");
  }
  // Announces `backend` and polls as "codex" until the window has sent it a
  // request starting with `prefix`, or `deadline` passes.
  void announce_until_asked(BackendServer& backend, std::string_view prefix, Clock::time_point deadline) {
    while (Clock::now() < deadline && !std::ranges::any_of(backend.requests(), [&](const std::string& r) {
             return r.starts_with(prefix);
           })) {
      announce(backend.port());
      (void)poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  // The next run an agent polling as "codex" is handed; number 0 for none.
  Reply::AgentPrompt poll() {
    const Reply reply = omnibar->ask(Request{Request::AgentPoll{"codex", true}}, false);
    const auto* prompt = std::get_if<Reply::AgentPrompt>(&reply.value);
    EXPECT_NE(prompt, nullptr) << refusal_of(reply);
    return prompt != nullptr ? *prompt : Reply::AgentPrompt{};
  }
  // Polls until a run comes (re-announcing `backend` when given, so its
  // lease holds); number 0 when none came.
  Reply::AgentPrompt wait_for_run(std::optional<std::uint16_t> backend = std::nullopt) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (backend) announce(*backend);
      const Reply::AgentPrompt prompt = poll();
      if (prompt.number != 0) return prompt;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {};
  }
  // Clicks the omnibar's prompt field, types `text` and presses Return,
  // polling right before so the outside agent is live for the send. With
  // the conversation band open the first click only closes it.
  void type_prompt(const std::string& text, bool band_open = false) {
    const auto field = omnibar_field(view);
    ASSERT_TRUE(field.has_value()) << "the window is too narrow for the omnibar";
    if (band_open) {
      click(window, field->x + 200.0F, field->top + 24.0F);
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    click(window, field->x + 200.0F, field->top + 24.0F);
    type(window, text);
    EXPECT_EQ(poll().number, 0U);
    keys(window, {"Return"});
  }

  // The canvas area between the panels, in window points.
  ui::Rect canvas_area() const {
    return ui::Rect{280.0F, 48.0F, view.viewport[0] - 560.0F, view.viewport[1] - 48.0F};
  }
  // The popover of a new comment made by a click at (x, y) with the comment
  // tool, as the widget lays it out beside the pin whose corner is at the
  // click: in window points, 8 points in from its edges, and its reply
  // field's box (236 × 36 points, 12 in and 40 above its bottom).
  struct Popover {
    ui::Rect inside;
    ui::Rect reply;
    ui::Rect check;  // the Resolve button
  };
  Popover popover_of_new_comment(float x, float y) const {
    const ui::Rect area = canvas_area();
    ui::Comments laid_out;
    ui::CommentsInputs inputs;
    ui::CommentThreadItem item;
    item.number = 1;
    item.pin = base::Vec2{x - area.x, y - area.y};
    inputs.threads = {item};
    inputs.open_thread = item.id;
    inputs.viewport_width = area.width;
    inputs.viewport_height = area.height;
    renderer::layout::Shaper measure;
    renderer::window::BandIcons icons;
    laid_out.rebuild(inputs, measure, icons);
    const float left = area.x + laid_out.popover_origin.x;
    const float top = area.y + laid_out.popover_origin.y;
    const ui::Rect check = laid_out.thread.bounds_of(ui::role_id("comment/resolve")).value_or(ui::Rect{});
    return Popover{ui::Rect{left + 8.0F, top + 8.0F, laid_out.popover_size.x - 16.0F, laid_out.popover_size.y - 16.0F},
                   ui::Rect{left + 12.0F, top + laid_out.popover_size.y - 40.0F, 236.0F, 36.0F},
                   ui::Rect{left + check.x, top + check.y, check.width, check.height}};
  }

  std::unique_ptr<EditorProcess> editor;
  std::unique_ptr<Control> control;
  std::unique_ptr<Control> omnibar;
  protocol::Status view;
  std::uint64_t window = 0;
};

TEST_F(AgentEndToEnd, WithADataFolderTheHostRunsOnItsThread) {
  auto editor = launch("agent");
  ASSERT_NE(editor->window(), 0U) << editor->output();
  EXPECT_TRUE(thread_names(editor->pid()).contains("florn-agent")) << editor->output();
  EXPECT_EQ(editor->output().find("native agent unavailable"), std::string::npos) << editor->output();
  editor->kill(SIGTERM);
}

TEST_F(AgentEndToEnd, WithoutAnyDataFolderTheOfflinePortIsInstalled) {
  auto env = environment();
  std::erase_if(env, [](const std::string& e) { return e.starts_with("HOME=") || e.starts_with("XDG_DATA_HOME="); });
  EditorProcess editor(folder_, env, "offline");
  ASSERT_NE(editor.window(), 0U) << editor.output();
  EXPECT_TRUE(editor.wait_for_log(
      "ERROR florn: native agent unavailable reason=Could not find the local agent thread directory"))
      << editor.output();
  EXPECT_FALSE(thread_names(editor.pid()).contains("florn-agent"));
  editor.kill(SIGTERM);
}

TEST_F(AgentEndToEnd, APromptTypedIntoTheOmnibarGoesToThePollingAgentWithTheSelection) {
  const domain::NodeId box = prepare("poll.florn");
  ASSERT_NO_FATAL_FAILURE(start("poll"));
  BackendServer backend({}, {{"GET /v1/agent/", "{}"}});
  announce(backend.port());
  ASSERT_FALSE(std::holds_alternative<Reply::Refused>(
      control->ask_until_served(Request{protocol::Command{protocol::Command::Select{{box}}}}).value));
  EXPECT_EQ(poll().number, 0U) << "nothing queued yet";

  ASSERT_NO_FATAL_FAILURE(type_prompt("make it blue"));
  const Reply::AgentPrompt run = wait_for_run();
  ASSERT_NE(run.number, 0U) << editor->output();
  EXPECT_EQ(run.prompt, "make it blue");
  ASSERT_TRUE(run.selection.has_value());
  EXPECT_EQ(run.selection->nodes, (std::vector<std::pair<domain::NodeId, std::string>>{{box, "Box"}}));
  EXPECT_EQ(poll().number, 0U) << "each run is handed out once";

  // A successful finish empties the omnibar: what is typed next is sent
  // alone.
  const Reply finished = omnibar->ask(Request{Request::AgentFinish{run.number, true}}, false);
  EXPECT_FALSE(std::holds_alternative<Reply::Refused>(finished.value)) << refusal_of(finished);
  ASSERT_NO_FATAL_FAILURE(type_prompt("again", true));
  const Reply::AgentPrompt next = wait_for_run();
  EXPECT_EQ(next.prompt, "again") << editor->output();
  editor->kill(SIGTERM);
}

// A client's click on the omnibar's send button sends the prompt while a
// prototype plays in the window, where the playing screen takes every other
// press: the client focuses the prompt field, types into it, starts the
// playback and clicks the button, and the polling agent is handed the run.
TEST_F(AgentEndToEnd, AClientsClickOnTheSendButtonSendsThePromptDuringPlayback) {
  const domain::NodeId box = prepare("send.florn");
  ASSERT_NO_FATAL_FAILURE(start("send"));
  BackendServer backend({}, {{"GET /v1/agent/", "{}"}});
  announce(backend.port());
  auto saved = store()->open(at("send.florn"));
  ASSERT_TRUE(saved) << saved.error().message();
  const std::string scene = saved->document.scenes().front().id().to_string();
  const auto field = omnibar_field(view);
  ASSERT_TRUE(field.has_value()) << "the window is too narrow for the omnibar";
  const auto strip = renderer::canvas_chrome::prompt_strip({view.viewport[0], view.viewport[1], 1.0F, 280.0F, 280.0F});
  ASSERT_TRUE(strip.has_value());
  const renderer::canvas_chrome::ChromeRect send = renderer::canvas_chrome::send_button(*strip, 1.0F);

  // The outside agent polls throughout, as a live one does, and keeps the
  // run it is handed.
  std::atomic<bool> stop{false};
  Reply::AgentPrompt handed;
  std::thread agent([&] {
    const auto deadline = Clock::now() + kPatience;
    while (!stop && Clock::now() < deadline) {
      if (const Reply::AgentPrompt prompt = poll(); prompt.number != 0) {
        handed = prompt;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  // The raw connection leaves so that the SDK client's server takes the
  // controller's place.
  control.reset();
  const std::string calls =
      fmt::format(R"([{{"tool":"click","arguments":{{"x":{},"y":{}}}}},)"
                  R"({{"tool":"type_text","arguments":{{"text":"make it blue"}}}},)"
                  R"({{"tool":"start_prototype","arguments":{{"screen":{{"type":"artboard","scene":"{}","node":"{}"}}}}}},)"
                  R"({{"tool":"click","arguments":{{"x":{},"y":{}}}}}])",
                  field->x + 200.0F, field->top + 24.0F, scene, box.to_string(), send.x + send.w / 2.0F,
                  send.y + send.h / 2.0F);
  const ScriptRun run = run_client_script("call_tools.mjs", {calls});
  if (run.client_missing || run.status != 0) stop = true;
  agent.join();
  FLORN_SKIP_WITHOUT_SDK_CLIENT(run);
  ASSERT_EQ(run.status, 0) << run.out << run.err << editor->output();
  EXPECT_EQ(run.out.find(R"("isError":true)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("running"), std::string::npos) << "the playback did not start\n" << run.out;
  EXPECT_NE(handed.number, 0U) << "no run was sent\n" << run.out << editor->output();
  EXPECT_EQ(handed.prompt, "make it blue") << editor->output();
  editor->kill(SIGTERM);
}

TEST_F(AgentEndToEnd, APromptOpensTheConversationBandAndItsAllowAnswersTheBackEnd) {
  (void)prepare("band.florn");
  ASSERT_NO_FATAL_FAILURE(start("band"));
  // The back end's history: turn "12" runs, waiting on one approval.
  const std::string history =
      R"({"turns":[{"id":"12","prompt":"q","lines":[],"outcome":"running","approvals":[{"id":")" + kApproval +
      R"(","tool":"write_file","reason":"writes","state":"pending"}]}]})";
  const std::string registry =
      R"({"effort":"high","models":[{"providerId":"codex","modelId":"m","name":"M","descriptor":"","available":true,"selected":true}]})";
  BackendServer backend({{"GET /v1/agent/models", registry}, {"PUT /v1/agent/approvals/" + kApproval, "{}"}},
                        {{"GET /v1/agent/threads/", history},
                         {"GET /v1/agent/skills", R"({"skills":[]})"},
                         {"PUT /v1/agent/effort", "{}"},
                         {"PUT /v1/agent/models/selected", registry}});
  const auto seen = [&](const std::string& request) {
    const std::vector<std::string> requests = backend.requests();
    return std::ranges::find(requests, request) != requests.end();
  };
  const auto deadline = Clock::now() + kPatience;
  announce_until_asked(backend, "GET /v1/agent/threads/", deadline);
  announce(backend.port());
  ASSERT_NO_FATAL_FAILURE(type_prompt("hello"));

  // The window reports the band among its surfaces once it shows.
  std::optional<protocol::CapturedSurface> band;
  while (Clock::now() < deadline && !band) {
    announce(backend.port());
    band = surface_of(*control, protocol::SurfaceKind::ThreadPanel);
    if (!band) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(band.has_value()) << editor->output();

  // The band as the window lays it out: the one back-end turn, with Allow
  // on its waiting approval.
  ui::thread::Thread thread;
  thread.set_width(band->rect[2]);
  thread.set_window_height(view.viewport[1]);
  ui::thread::ThreadTurn turn;
  turn.id = "12";
  turn.title = "q";
  turn.approvals = {{kApproval, "write_file", "writes", ui::thread::ApprovalState::Waiting}};
  (void)thread.rebuild(std::vector{turn}, true, false);
  renderer::layout::Shaper measure;
  thread.layout(measure);
  EXPECT_FLOAT_EQ(thread.viewport_height(), band->rect[3]);
  const auto* allow = thread.surface.roles.get(ui::role_id("thread/turn/0/approval/0/allow"));
  ASSERT_NE(allow, nullptr);
  EXPECT_EQ(allow->name, "Allow");
  const std::optional<ui::Rect> button = thread.surface.bounds_of(ui::role_id("thread/turn/0/approval/0/allow"));
  ASSERT_TRUE(button.has_value());

  const std::string answer = "PUT /v1/agent/approvals/" + kApproval + R"( {"answer":"allow"})";
  announce(backend.port());
  click(window, band->rect[0] + button->x + button->width / 2, band->rect[1] + button->y + button->height / 2);
  while (Clock::now() < deadline && !seen(answer)) {
    announce(backend.port());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(seen(answer)) << fmt::format("{}", fmt::join(backend.requests(), "\n")) << editor->output();
  editor->kill(SIGTERM);
}


// A skill chosen from the slash menu goes to the polling agent with the
// prompt typed after it.
TEST_F(AgentEndToEnd, ASkillChosenFromTheSlashMenuGoesToThePollingAgentWithThePrompt) {
  (void)prepare("skill.florn");
  // The skills are asked for the first recent project's folder: the
  // package opens from the welcome screen's recent list.
  set_recent_projects({"skill.florn"});
  auto [run_editor, run_window] = open_from_recents("skill", "skill.florn");
  ASSERT_NE(run_window, 0U) << (run_editor ? run_editor->output() : "");
  editor = std::move(run_editor);
  window = run_window;
  control = std::make_unique<Control>(port(), token());
  omnibar = std::make_unique<Control>(port(), token(), true);
  view = status_of(*control);
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::vector<ui::omnibar::MenuSkill> skills = {
      {"tidy-up", "Tidy up", "Aligns what is loose", true},
      {"locked", "Locked", "", false},
      {"make-icons", "Make icons", "Draws icons\nin the house style", true},
  };
  const std::string listed =
      R"({"skills":[{"id":"tidy-up","name":"Tidy up","description":"Aligns what is loose","readable":true},)"
      R"({"id":"locked","name":"Locked","description":"","readable":false},)"
      R"({"id":"make-icons","name":"Make icons","description":"Draws icons\nin the house style","readable":true}]})";
  BackendServer backend({{"GET /v1/agent/models", "{}"}},
                        {{"GET /v1/agent/skills", listed}, {"GET /v1/agent/threads/", R"({"turns":[]})"}});
  const auto deadline = Clock::now() + kPatience;
  announce_until_asked(backend, "GET /v1/agent/skills", deadline);

  // A "/" as the prompt's first character opens the menu of the back
  // end's skills above the omnibar (once the window has taken them in).
  const auto field = omnibar_field(view);
  ASSERT_TRUE(field.has_value()) << "the window is too narrow for the omnibar";
  ASSERT_TRUE(editor->wait_for_log("agent back end taken in models=")) << editor->output();
  click(window, field->x + 200.0F, field->top + 24.0F);
  type(window, "/");
  std::optional<protocol::CapturedSurface> menu;
  while (Clock::now() < deadline && !menu) {
    menu = surface_of(*control, protocol::SurfaceKind::FloatingMenu);
    if (!menu) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(menu.has_value()) << fmt::format("{}", fmt::join(backend.requests(), "\n")) << editor->output();
  EXPECT_EQ(menu->rect[2], ui::omnibar::SkillMenu::kWidth);
  EXPECT_EQ(menu->rect[3], 3 * ui::omnibar::SkillMenu::kRowHeight);
  EXPECT_LT(menu->rect[1] + menu->rect[3], field->top) << "the menu hangs above the omnibar";

  // The third row as the menu lays itself out, clicked.
  ui::omnibar::SkillMenu band;
  (void)band.rebuild(skills, false);
  renderer::layout::Shaper measure;
  band.surface.layout(measure);
  const std::optional<ui::Rect> row = band.surface.bounds_of(ui::role_id("skills/row/2"));
  ASSERT_TRUE(row.has_value());
  click(window, menu->rect[0] + row->x + row->width / 2, menu->rect[1] + row->y + row->height / 2);
  while (Clock::now() < deadline && surface_of(*control, protocol::SurfaceKind::FloatingMenu)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(surface_of(*control, protocol::SurfaceKind::FloatingMenu).has_value()) << "a choice closes the menu";

  // The prompt kept its focus and lost the slash; the next run carries
  // the chosen skill.
  type(window, "make it blue");
  announce(backend.port());
  EXPECT_EQ(poll().number, 0U);
  keys(window, {"Return"});
  const Reply::AgentPrompt run = wait_for_run();
  ASSERT_NE(run.number, 0U) << editor->output();
  EXPECT_EQ(run.prompt, "make it blue");
  EXPECT_EQ(run.skill, "make-icons");
  editor->kill(SIGTERM);
}

TEST_F(AgentEndToEnd, ACommentMadeWithTheCommentToolTakesAReplyThatGoesToThePollingAgentAndIsSaved) {
  (void)prepare("comment.florn");
  ASSERT_NO_FATAL_FAILURE(start("comment"));
  const std::string registry =
      R"({"effort":"high","models":[{"providerId":"codex","modelId":"m","name":"M","descriptor":"","available":true,"selected":true}]})";
  BackendServer backend({{"GET /v1/agent/models", registry}},
                        {{"GET /v1/agent/threads/", R"({"turns":[]})"},
                         {"GET /v1/agent/skills", R"({"skills":[]})"},
                         {"PUT /v1/agent/effort", "{}"},
                         {"PUT /v1/agent/models/selected", registry}});
  // The back end's model list reaches the window (its last request is the
  // thread history): its chosen model is the one a reply goes to.
  const auto deadline = Clock::now() + kPatience;
  announce_until_asked(backend, "GET /v1/agent/threads/", deadline);
  announce(backend.port());

  // The comment tool, then a click on empty canvas left of the middle.
  const ui::Rect area = canvas_area();
  const float x = std::round(area.x + area.width * 0.2F);
  const float y = std::round(area.y + area.height * 0.55F);
  keys(window, {"c"});
  ASSERT_TRUE(editor->wait_for_log("tool changed tool=comment")) << editor->output();

  // Where the pin and its popover show.
  const ui::Rect popover = popover_of_new_comment(x, y).inside;
  const ui::Rect pin{x + 4.0F, y + 4.0F, 16.0F, 16.0F};
  const auto pin_before = look(window, pin);
  const auto popover_before = look(window, popover);
  ASSERT_FALSE(pin_before.empty());
  click(window, x, y);
  EXPECT_TRUE(changes(window, pin, pin_before)) << "no pin shows at the click";
  EXPECT_TRUE(changes(window, popover, popover_before)) << "no popover shows beside the pin";

  // The new comment's reply field has the keyboard: a reply typed there
  // and sent with Return is the next run the polling agent is handed. A
  // Return that came before the window took the back end's models in, or
  // while the outside agent counts as gone (no poll for a few seconds),
  // would leave the reply in its field, so it comes once they are in and
  // right after a poll.
  const std::string reply = "make the box blue";
  type(window, reply);
  ASSERT_TRUE(editor->wait_for_log("agent back end taken in models=")) << editor->output();
  announce(backend.port());
  EXPECT_EQ(poll().number, 0U) << "nothing queued yet";
  keys(window, {"Return"});
  Reply::AgentPrompt run;
  while (Clock::now() < deadline) {
    announce(backend.port());
    run = poll();
    if (run.number != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_NE(run.number, 0U) << fmt::format("{}", fmt::join(backend.requests(), "\n")) << editor->output();
  EXPECT_EQ(run.prompt, reply);
  EXPECT_FALSE(run.selection.has_value()) << "a comment on empty canvas names no node";
  EXPECT_EQ(poll().number, 0U) << "each run is handed out once";

  // Ctrl+S writes the package with the person's message in the thread.
  const std::string saved = "document saved locator=1/comment.florn";
  keys(window, {"ctrl+s"});
  ASSERT_TRUE(editor->wait_for_log(saved)) << editor->output();
  auto opened = store()->open(at("comment.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  std::vector<domain::CommentMessage> thread;
  for (const auto& entry : opened->document.scenes().front().nodes()) {
    const auto* note = entry.node->data.get_if<domain::Note>();
    if (note != nullptr && note->kind == domain::NoteKind::Comment) thread = note->thread;
  }
  ASSERT_EQ(thread.size(), 1U) << editor->output();
  EXPECT_EQ(thread[0].author, "person");
  EXPECT_EQ(thread[0].text, reply);
  EXPECT_EQ(thread[0].turn, fmt::format("native-{}", run.number));

  // The back end lists the agent's turn under its own id, titled with the
  // agent's name before the prompt: the reply's thread takes that turn, and
  // its answer is written under the person's message.
  backend.answer_prefix(
      "GET /v1/agent/threads/",
      R"({"turns":[{"id":"codex-turn-1","agent":"codex","prompt":"make the box blue","lines":["The box is blue"],"outcome":"done"}]})");
  const auto listed = [&] {
    return std::ranges::count_if(backend.requests(),
                                 [](const std::string& r) { return r.starts_with("GET /v1/agent/threads/"); });
  };
  // The window reads the back end's history again once a model is chosen.
  const auto asked_before = listed();
  ui::model_menu::ModelMenuRow codex;
  codex.label = "M";
  codex.group = "OPENAI";
  codex.levels = {ui::model_menu::Effort::Low, ui::model_menu::Effort::Medium, ui::model_menu::Effort::High};
  codex.available = true;
  codex.selected = true;
  announce(backend.port());
  ASSERT_TRUE(choose_model(*editor, window, view, {codex}, 0, "codex", "m")) << editor->output();
  while (Clock::now() < deadline && listed() == asked_before) {
    announce(backend.port());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_GT(listed(), asked_before) << fmt::format("{}", fmt::join(backend.requests(), "\n"));
  // The answer is taken in on the window's next frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  keys(window, {"ctrl+s"});
  ASSERT_TRUE(editor->wait_for_log_count(saved, 2)) << editor->output();
  opened = store()->open(at("comment.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  for (const auto& entry : opened->document.scenes().front().nodes()) {
    const auto* note = entry.node->data.get_if<domain::Note>();
    if (note != nullptr && note->kind == domain::NoteKind::Comment) thread = note->thread;
  }
  ASSERT_EQ(thread.size(), 2U) << editor->output();
  EXPECT_EQ(thread[0].author, "person");
  EXPECT_EQ(thread[0].turn, "codex-turn-1");
  EXPECT_EQ(thread[1].author, "M");
  EXPECT_EQ(thread[1].text, "The box is blue");
  EXPECT_EQ(thread[1].turn, "codex-turn-1");
  editor->kill(SIGTERM);
}

// A new comment's reply field and the clipboard, by keys and from the text
// menu of a secondary click on the field: "hello" typed, Ctrl+A and Ctrl+C
// copy it, End and Ctrl+V paste it after itself, and with all of it
// selected the menu's Cut takes it onto the clipboard; Ctrl+V in the
// omnibar then submits "hellohello", which only that whole road gives.
TEST_F(AgentEndToEnd, TheReplyFieldCopiesAndPastesWithKeysAndCutsFromItsTextMenu) {
  (void)prepare("replyclip.florn");
  ASSERT_NO_FATAL_FAILURE(start("replyclip"));
  const ui::Rect area = canvas_area();
  const float x = std::round(area.x + area.width * 0.2F);
  const float y = std::round(area.y + area.height * 0.3F);
  keys(window, {"c"});
  ASSERT_TRUE(editor->wait_for_log("tool changed tool=comment")) << editor->output();
  const Popover popover = popover_of_new_comment(x, y);
  ASSERT_TRUE(click_changes(window, x, y, popover.inside)) << "no popover shows beside the pin";
  settle(window, popover.inside);

  // The new comment's reply field has the keyboard.
  type(window, "hello");
  keys(window, {"ctrl+a", "ctrl+c", "End", "ctrl+v", "ctrl+a"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto [width, height] = window_size(window);
  const float on_field = mid_x(popover.reply);
  const float field_y = mid_y(popover.reply);
  click(window, on_field, field_y, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto [cut_x, cut_y] =
      text_menu_row(0, on_field, field_y, static_cast<float>(width), static_cast<float>(height));
  click(window, cut_x, cut_y);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // Escape drops the emptied comment; `v` takes the move tool back.
  keys(window, {"Escape", "v"});
  ASSERT_TRUE(editor->wait_for_log("tool changed tool=select")) << editor->output();
  const auto field = omnibar_field(view);
  ASSERT_TRUE(field.has_value()) << "the window is too narrow for the omnibar";
  click(window, field->x + 200.0F, field->top + 24.0F);
  keys(window, {"ctrl+v", "Return"});
  EXPECT_TRUE(editor->wait_for_log("omnibar submitted, but no agent provider is configured yet prompt=hellohello"))
      << editor->output();
  editor->kill(SIGTERM);
}

// Resting the pointer on a new comment's check button shows "Resolve" in a
// tooltip where the tooltip's own layout puts it; moving back onto the
// popover's messages takes it away.
TEST_F(AgentEndToEnd, RestingOnTheCommentPopoversCheckButtonShowsResolve) {
  (void)prepare("resolvetip.florn");
  ASSERT_NO_FATAL_FAILURE(start("resolvetip"));
  const ui::Rect area = canvas_area();
  const float x = std::round(area.x + area.width * 0.2F);
  const float y = std::round(area.y + area.height * 0.3F);
  keys(window, {"c"});
  ASSERT_TRUE(editor->wait_for_log("tool changed tool=comment")) << editor->output();
  const Popover popover = popover_of_new_comment(x, y);
  ASSERT_GT(popover.check.width, 0.0F);
  ASSERT_TRUE(click_changes(window, x, y, popover.inside)) << "no popover shows beside the pin";

  const auto [width, height] = window_size(window);
  renderer::layout::Shaper measure;
  const ui::Tooltip laid = ui::Tooltip::layout("Resolve", std::nullopt, popover.check, static_cast<float>(width),
                                               static_cast<float>(height), measure);
  const ui::Rect inside{std::round(laid.x + 3.0F), std::round(laid.y + 3.0F), 6.0F, 4.0F};
  // The pointer rests on the popover's empty messages first, then on the
  // check button.
  const float away_x = mid_x(popover.inside);
  const float away_y = mid_y(popover.inside);
  move(window, away_x, away_y);
  settle(window, inside);
  const auto before = look(window, inside);
  ASSERT_FALSE(before.empty());
  move(window, mid_x(popover.check), mid_y(popover.check));
  ASSERT_TRUE(changes(window, inside, before)) << "the tooltip shows" << editor->output();
  settle(window, inside);
  const auto shown = look(window, inside);
  move(window, away_x, away_y);
  EXPECT_TRUE(changes(window, inside, shown)) << "the tooltip goes";
  editor->kill(SIGTERM);
}

// A prompt note beside the frame: a click on its "Run" button hands its
// text to the agent polling as "codex", with the frame as its context.
TEST_F(AgentEndToEnd, ARunClickOnAPromptNoteGoesToThePollingAgentWithItsFrame) {
  const domain::NodeId box = prepare("run.florn");
  {
    auto package = store()->open(at("run.florn"));
    ASSERT_TRUE(package) << package.error().message();
    domain::Document document = std::move(package->document);
    domain::Scene& scene = *document.scene_mut(document.scenes().front().id());
    domain::Note note;
    note.kind = domain::NoteKind::Prompt;
    note.text = "make the header blue";
    domain::Node card = renderer::scene_draw::new_node_owned_name("Ask", domain::NodeData{std::move(note)});
    card.transform.translation = {0, 120, 0};
    ASSERT_TRUE(scene.insert(scene.root(), std::move(card), 1).has_value());
    ASSERT_TRUE(store()->save(at("run.florn"), document, nullptr));
  }
  ASSERT_NO_FATAL_FAILURE(start("run"));
  BackendServer backend({}, {{"GET /v1/agent/", "{}"}});
  announce(backend.port());

  // Where the button lies: the card's bottom right corner less (40, 26),
  // through the camera the window shows now.
  auto package = store()->open(at("run.florn"));
  ASSERT_TRUE(package);
  const domain::Scene& scene = package->document.scenes().front();
  const domain::NodeId card = scene.node(scene.root())->children.at(1);
  const auto laid_out = renderer::layout::of(scene)->get(card);
  ASSERT_TRUE(laid_out.has_value());
  const protocol::Status now = status_of(*control);
  const float x = std::round((laid_out->width - 40.0F - now.target[0]) * now.zoom + now.viewport[0] / 2.0F);
  const float y = std::round((120.0F + laid_out->height - 26.0F - now.target[1]) * now.zoom + now.viewport[1] / 2.0F);
  ASSERT_GT(x, 280.0F);
  ASSERT_LT(x, now.viewport[0] - 280.0F);
  ASSERT_GT(y, 48.0F);

  // A poll right before, so the outside agent is live for the click.
  EXPECT_EQ(poll().number, 0U) << "nothing queued yet";
  click(window, x, y);
  const Reply::AgentPrompt run = wait_for_run();
  ASSERT_NE(run.number, 0U) << editor->output();
  EXPECT_EQ(run.prompt, "make the header blue");
  ASSERT_TRUE(run.selection.has_value());
  EXPECT_EQ(run.selection->nodes, (std::vector<std::pair<domain::NodeId, std::string>>{{box, "Box"}}));
  EXPECT_TRUE(control->selected().empty()) << "the click selects nothing";
  editor->kill(SIGTERM);
}

}  // namespace FLORN_UNIT
}  // namespace florn::app::testing
