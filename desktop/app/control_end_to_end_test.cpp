// The control port against the real `Florn` under Xvfb on lavapipe: the
// welcome gate, the project version, reads with their node lines, comments
// under the client's name and prototype playback under its token, each
// reply decoded from the line the editor wrote; and a client's quick edits,
// after which the editor still answers at once and shows what a fresh
// start draws.

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "base/text/format.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "domain/scene/note.hpp"
#include "protocol/codec/node_record.hpp"
#include "renderer/canvas/canvas_chrome/agent_pointer.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/interaction/hit/hit_index.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;
using protocol::ReadRequest;
using protocol::Reply;
using protocol::Request;

class ControlEndToEnd : public app::testing::LiveEditor {};

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
// What `refusal_of` gives for an answer that is no refusal.
const std::string kServed = "<not refused>";
// A name that needs every escape of a node line.
const std::string kAwkwardName = "a\x1f" "b\nc\\d";

struct Prepared {
  domain::Document document = domain::Document::untitled();
  domain::SceneId flow;
  domain::NodeId home, details, comment, awkward;
};

// "Many": 600 plain nodes below the root, the awkward name first; "Flow":
// the frames "Home" and "Details" and one open comment by "person".
Prepared prepared_document() {
  Prepared p;
  domain::Scene many = domain::Scene::new_with_root("Many", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  for (int i = 0; i < 600; ++i) {
    domain::Node node = renderer::scene_draw::new_node_owned_name(i == 0 ? kAwkwardName : fmt::format("n{}", i),
                                                                  domain::NodeData{});
    if (i == 0) p.awkward = node.id;
    EXPECT_TRUE(many.insert(many.root(), std::move(node), kEnd).has_value());
  }
  p.document.add_scene(std::move(many));
  domain::Scene flow = domain::Scene::new_with_root("Flow", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node home =
      renderer::scene_draw::new_node_owned_name("Home", domain::NodeData{domain::Frame::with_size(390, 844)});
  domain::Node details =
      renderer::scene_draw::new_node_owned_name("Details", domain::NodeData{domain::Frame::with_size(390, 844)});
  details.transform.translation = {500.0F, 0, 0};
  p.home = home.id;
  p.details = details.id;
  // A click on "Home" opens "Details".
  home.interactions.push_back(domain::Interaction{
      domain::Trigger{domain::Trigger::Click{}},
      domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Artboard{p.details}}}},
      domain::Transition{}});
  EXPECT_TRUE(flow.insert(flow.root(), std::move(home), kEnd).has_value());
  EXPECT_TRUE(flow.insert(flow.root(), std::move(details), kEnd).has_value());
  domain::Note note;
  note.number = 1;
  note.thread.push_back(domain::CommentMessage{"person", "09:00 UTC", "Bigger?", {}, std::nullopt});
  domain::Node comment = renderer::scene_draw::new_node_owned_name("Comment", domain::NodeData{std::move(note)});
  p.comment = comment.id;
  EXPECT_TRUE(flow.insert(flow.root(), std::move(comment), kEnd).has_value());
  p.flow = p.document.add_scene(std::move(flow));
  return p;
}

template <typename T>
const T* as(const Reply& reply) {
  return std::get_if<T>(&reply.value);
}

Request prototype(protocol::PrototypeRequest::Variant value) {
  return Request{protocol::PrototypeRequest{std::move(value)}};
}

TEST_F(ControlEndToEnd, GateVersionsReadsCommentsAndPlaybackOverThePort) {
  const Prepared p = prepared_document();
  ASSERT_TRUE(store()->save(at("flow.florn"), p.document, nullptr));
  auto editor = launch("control");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());

  // Before a project: the capability report is served, the libraries not.
  const Reply capabilities = control.ask(Request{ReadRequest{ReadRequest::Capabilities{}}}, false);
  ASSERT_NE(as<Reply::Capabilities>(capabilities), nullptr) << refusal_of(capabilities);
  EXPECT_EQ(control.ask(Request{ReadRequest{ReadRequest::Libraries{}}}, false).encode(),
            "no\x1f" "Choose a project in Welcome before controlling the editor");

  const Request open{protocol::Project{protocol::Project::Open{false, at("flow.florn").root, "flow.florn"}}};
  const Reply opened = control.ask_until_served(open);
  ASSERT_NE(as<Reply::Project>(opened), nullptr) << refusal_of(opened) << editor->output();
  // Served once the window has grown into the editor.
  const Reply begun = control.ask_until_served(Request{protocol::Command{protocol::Command::BeginGesture{}}});
  ASSERT_EQ(refusal_of(begun), kServed) << editor->output();

  // With a gesture open a read is served; another project id is stale.
  const Reply listed = control.ask(Request{ReadRequest{ReadRequest::Scenes{}}}, false);
  ASSERT_NE(as<Reply::SceneList>(listed), nullptr) << refusal_of(listed);
  EXPECT_EQ(as<Reply::SceneList>(listed)->rows.size(), 2U);
  auto other = *control.version();
  other.session = base::new_v7();
  EXPECT_EQ(refusal_of(control.ask_with(Request{protocol::Command{protocol::Command::AbortGesture{}}}, other)),
            "stale project version");
  ASSERT_EQ(refusal_of(control.ask(Request{protocol::Command{protocol::Command::AbortGesture{}}}, true)), kServed);

  // 600 nodes: 500 rows and 100 left out; the awkward name comes back.
  const Reply nodes = control.ask(Request{ReadRequest{ReadRequest::Nodes{}}}, false);
  ASSERT_NE(as<Reply::State>(nodes), nullptr) << refusal_of(nodes);
  const auto& listing = std::get<protocol::Event::Nodes>(as<Reply::State>(nodes)->events.at(0).value);
  EXPECT_EQ(listing.rows.size(), 500U);
  EXPECT_EQ(listing.hidden, 100U);
  EXPECT_EQ(listing.rows.at(0).name, kAwkwardName);
  EXPECT_EQ(listing.rows.at(0).handle, p.awkward);
  EXPECT_EQ(protocol::decode_node_view(protocol::encode_node_view(listing.rows.at(0))), listing.rows.at(0));
  EXPECT_EQ(refusal_of(control.ask(Request{ReadRequest{ReadRequest::InstanceNodes{{p.home, p.home, p.home}}}}, false)),
            "an instance path may name at most 2 instances, and 3 were given; the renderer composites 2 levels of "
            "nesting, so a deeper listing would report nodes that are on no canvas");

  // A reply signed by the client is one change: the revision moves by one.
  const Request reply_blank{Request::CommentReply{p.comment.uuid(), "   ", {}}};
  const Request reply_text{Request::CommentReply{p.comment.uuid(), "On it", {}}};
  ASSERT_EQ(refusal_of(control.ask(Request{Request::Client{"person"}}, false)), kServed);
  EXPECT_EQ(refusal_of(control.ask(reply_text, true)),
            "Identify the calling agent with a non-empty clientInfo.name before replying.");
  ASSERT_EQ(refusal_of(control.ask(Request{Request::Client{"Person"}}, false)), kServed);
  EXPECT_EQ(refusal_of(control.ask(reply_blank, true)), "Reply text is empty; provide non-empty text.");
  const std::uint64_t before = control.version()->revision;
  ASSERT_EQ(refusal_of(control.ask(reply_text, true)), kServed);
  EXPECT_EQ(control.version()->revision, before + 1);
  const Reply comments = control.ask(Request{ReadRequest{ReadRequest::Comments{"all", std::nullopt}}}, false);
  ASSERT_NE(as<Reply::Comments>(comments), nullptr) << refusal_of(comments);
  const auto& thread = as<Reply::Comments>(comments)->threads.at(0).messages;
  ASSERT_EQ(thread.size(), 2U);
  EXPECT_EQ(thread[1].author, "Person");
  EXPECT_TRUE(std::regex_match(thread[1].time, std::regex("[0-2][0-9]:[0-5][0-9] UTC"))) << thread[1].time;
  EXPECT_TRUE(std::regex_match(thread[1].turn.value_or(""),
                               std::regex("mcp-comment-" + p.comment.to_string() + "-[0-9a-f-]{36}")));

  // The reply left unsaved changes behind.
  EXPECT_EQ(refusal_of(control.ask(open, true)),
            "the open document has unsaved changes; save it first, or pass discard to throw them away");

  // Playback: revision 1, a new session per start, the document untouched.
  const std::uint64_t document_revision = control.version()->revision;
  const Request start = prototype(protocol::PrototypeRequest::Start{
      protocol::PrototypeScreen{protocol::PrototypeScreen::Artboard{p.flow, p.home}}});
  const Reply first = control.ask(start, true);
  ASSERT_NE(as<Reply::Prototype>(first), nullptr) << refusal_of(first);
  const base::Uuid old_session = as<Reply::Prototype>(first)->snapshot->session;
  EXPECT_EQ(as<Reply::Prototype>(first)->snapshot->revision, 1U);
  // Project requests during playback: "save" and "recovery" are served.
  EXPECT_EQ(refusal_of(control.ask(open, true)), "opening a project is disabled during prototype playback");
  EXPECT_EQ(refusal_of(control.ask(Request{protocol::Project{protocol::Project::New{false, "B"}}}, true)),
            "creating a project is disabled during prototype playback");
  // The reply's journal write may still be running: the editor says so
  // first, and a client tries again.
  EXPECT_EQ(refusal_of(control.ask_while_busy(Request{protocol::Project{protocol::Project::AdoptRecovery{
                false, false, protocol::Project::RecoveryId(base::new_v7())}}})),
            "recovery is disabled during prototype playback");
  EXPECT_NE(refusal_of(control.ask(Request{ReadRequest{ReadRequest::Recovery{}}}, false)),
            "recovery is disabled during prototype playback");
  // Saving leaves playback alone: it is served and the document is clean.
  const Reply saved = control.ask(
      Request{protocol::Project{protocol::Project::Save{true, at("flow.florn").root, "flow.florn"}}}, true);
  EXPECT_NE(as<Reply::Project>(saved), nullptr) << refusal_of(saved);
  ASSERT_EQ(refusal_of(control.ask(prototype(protocol::PrototypeRequest::Stop{old_session, 1}), false)), kServed);
  const Reply second = control.ask(start, true);
  ASSERT_NE(as<Reply::Prototype>(second), nullptr) << refusal_of(second);
  const base::Uuid session = as<Reply::Prototype>(second)->snapshot->session;
  EXPECT_NE(session, old_session);
  EXPECT_EQ(refusal_of(control.ask(prototype(protocol::PrototypeRequest::Back{old_session, 1}), false)),
            fmt::format("prototype session mismatch: expected {}, found {}", session.to_string(),
                        old_session.to_string()));
  EXPECT_EQ(refusal_of(control.ask(prototype(protocol::PrototypeRequest::Back{session, 0}), false)),
            "stale prototype revision: expected 1, found 0");
  EXPECT_EQ(refusal_of(control.ask(prototype(protocol::PrototypeRequest::Trigger{
                                       session, 1, domain::TriggerKind::Click, domain::PointerPhase::End,
                                       protocol::TriggerTarget{protocol::TriggerTarget::Node{p.home}}}),
                                   false)),
            "a click trigger has no end phase; it happens once");
  ASSERT_EQ(refusal_of(control.ask(prototype(protocol::PrototypeRequest::Stop{session, 1}), false)), kServed);
  // Playback left the document alone: only the save's commit moved the revision.
  EXPECT_EQ(control.version()->revision, document_revision + 1);
}

// A client names itself and fills the page's box: its pointer glides to
// the box and comes to rest on it, the client's name on a label box
// beside its tip; once the client takes its name back, both go.
TEST_F(ControlEndToEnd, ANamedClientsEditShowsItsPointerAndNameOnTheEditedNode) {
  const domain::Document document = save_box_package("box.florn");
  const domain::Scene& page = document.scenes().front();
  const domain::NodeId box = page.nodes().get(page.root())->children.front();
  auto editor = launch("pointer");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "box.florn");
  ASSERT_GT(view.frames, 0U) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0U);

  ASSERT_EQ(refusal_of(control.ask(Request{Request::Client{"Pointer client"}}, false)), kServed);
  const Reply filled =
      control.ask(Request{protocol::Edit{protocol::Edit::Fill{box, {domain::Rgba{0.1F, 0.7F, 0.2F, 1}}}}}, true);
  ASSERT_EQ(refusal_of(filled), kServed) << editor->output();

  // Where the pointer comes to rest: the box's own spot, in window points.
  const auto hit = renderer::hit::hit_for(page, box);
  ASSERT_TRUE(hit.has_value());
  const base::Vec2 spot = renderer::canvas_chrome::pointer_click_point(
      {hit->bounds.x, hit->bounds.y}, {hit->bounds.width, hit->bounds.height}, hit->transform, box);
  const float tip_x = (spot.x - view.target[0]) * view.zoom + view.viewport[0] / 2;
  const float tip_y = (spot.y - view.target[1]) * view.zoom + view.viewport[1] / 2;
  const auto near = [](std::array<std::uint8_t, 3> pixel, std::array<int, 3> colour, int tolerance) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int{pixel[c]} - colour[c]) > tolerance) return false;
    }
    return true;
  };
  // The label box's left margin (the text starts 4 points in), top to
  // bottom, in the primary colour of the dark canvas.
  const auto label_shows = [&](const shell::testing::Screenshot& shot) {
    for (float y = tip_y + 14; y < tip_y + 33; y += 2) {
      if (!near(shot.at(static_cast<std::uint32_t>(tip_x + 19.5F), static_cast<std::uint32_t>(y)), {229, 229, 229}, 2)) {
        return false;
      }
    }
    return true;
  };
  // The pointer icon, its thin outline drawn in the selection colour (partly
  // over the fill) from its tip down and to the right.
  const auto icon_pixels = [&](const shell::testing::Screenshot& shot) {
    int count = 0;
    for (float y = tip_y - 1; y < tip_y + 14; ++y) {
      for (float x = tip_x - 1; x < tip_x + 14; ++x) {
        if (near(shot.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), {13, 153, 255}, 60)) ++count;
      }
    }
    return count;
  };
  const auto watch = [&](const std::function<bool(const shell::testing::Screenshot&)>& wanted) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      auto shot = screenshot(window);
      if (shot && wanted(*shot)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  EXPECT_TRUE(watch([&](const auto& shot) { return label_shows(shot) && icon_pixels(shot) >= 4; }))
      << "no pointer with its label at (" << tip_x << ", " << tip_y << "); " << editor->output();
  // The label is wide enough for the name: its bottom rows, below the
  // text, still show 60 points on.
  auto shown = screenshot(window);
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(near(shown->at(static_cast<std::uint32_t>(tip_x + 18 + 60), static_cast<std::uint32_t>(tip_y + 33.5F)),
                   {229, 229, 229}, 2));

  // The client takes its name back: the pointer and its label go.
  ASSERT_EQ(refusal_of(control.ask(Request{Request::Client{""}}, false)), kServed);
  EXPECT_TRUE(watch([&](const auto& shot) { return !label_shows(shot) && icon_pixels(shot) == 0; }))
      << editor->output();
}

// Fifty edits of one node sent back to back by a named client (its pointer
// and flash follow each one) leave the editor quick to answer once they
// have settled, and the window shows what a fresh start drawing the saved
// result shows.
// Fresh editors opened from the welcome screen, over the control port and
// through `Florn mcp` with the SDK client: the request sent the moment the
// open is answered finds the document open, though the window may still be
// growing out of the welcome screen when it comes.
TEST_F(ControlEndToEnd, TheRequestRightAfterAnOpenFromTheWelcomeScreenFindsTheDocumentOpen) {
  (void)save_box_package("box.florn");
  const Request open{protocol::Project{protocol::Project::Open{false, at("box.florn").root, "box.florn"}}};
  const auto close = [&](EditorProcess& editor) {
    request_close(editor.window());
    EXPECT_EQ(editor.wait_exit(kPatience), 0) << editor.output();
  };
  constexpr int kStarts = 20;
  for (int start = 0; start < kStarts; ++start) {
    SCOPED_TRACE(fmt::format("control port, start {}", start));
    auto editor = launch(fmt::format("port-{}", start));
    ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
    Control control(port(), token());
    const Reply opened = control.ask_until_served(open);
    ASSERT_NE(std::get_if<Reply::Project>(&opened.value), nullptr) << refusal_of(opened);
    const Reply listed = control.ask(Request{ReadRequest{ReadRequest::Scenes{}}}, false);
    const auto* scenes = std::get_if<Reply::SceneList>(&listed.value);
    EXPECT_NE(scenes, nullptr) << refusal_of(listed);
    if (scenes != nullptr) {
      EXPECT_EQ(scenes->rows.size(), 1U);
    }
    close(*editor);
  }
  for (int start = 0; start < kStarts; ++start) {
    SCOPED_TRACE(fmt::format("MCP client, start {}", start));
    auto editor = launch(fmt::format("client-{}", start));
    ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
    const ScriptRun client = run_client_script(
        "tool_calls.mjs", {R"([{"tool":"open_project","args":{"root":"1","path":"box.florn"},"retry":"try again"},)"
                           R"({"tool":"list_scenes"}])"});
    FLORN_SKIP_WITHOUT_SDK_CLIENT(client);
    ASSERT_EQ(client.status, 0) << client.out << client.err;
    EXPECT_NE(client.out.find(R"({"tool":"open_project","isError":false)"), std::string::npos) << client.out;
    EXPECT_NE(client.out.find(R"({"tool":"list_scenes","isError":false)"), std::string::npos) << client.out;
    close(*editor);
  }
}

TEST_F(ControlEndToEnd, FiftyQuickEditsOfOneNodeLeaveTheEditorQuickAndDrawnAsAFreshStartDrawsThem) {
  domain::Document document = domain::Document::untitled();
  domain::Scene page = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::NodeId target;
  for (int i = 0; i < 120; ++i) {
    domain::Frame frame = domain::Frame::with_size(40, 40);
    frame.fill = domain::Paint::one({0.2F, 0.4F, 0.9F, 1.0F});
    domain::Node node = renderer::scene_draw::new_node_owned_name(fmt::format("F{}", i), domain::NodeData{frame});
    node.transform.translation = {static_cast<float>(i % 12) * 50.0F - 300.0F, static_cast<float>(i / 12) * 50.0F - 250.0F, 0};
    if (i == 54) target = node.id;
    ASSERT_TRUE(page.insert(page.root(), std::move(node), kEnd).has_value());
  }
  document.add_scene(std::move(page));
  ASSERT_TRUE(store()->save(at("quick.florn"), document, nullptr));

  std::vector<std::array<std::uint8_t, 3>> edited;
  ui::Rect canvas;
  {
    auto editor = launch("quick");
    ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
    Control control(port(), token());
    const protocol::Status opened = open_package(control, *editor, "quick.florn");
    ASSERT_GT(opened.frames, 0U) << editor->output();
    const std::uint64_t window = editor->window();
    ASSERT_NE(window, 0U);
    // The canvas between the panels, in window points (scale 1).
    canvas = ui::Rect{300.0F, 60.0F, opened.viewport[0] - 600.0F, opened.viewport[1] - 120.0F};
    ASSERT_EQ(refusal_of(control.ask(Request{Request::Client{"quick client"}}, false)), kServed);

    for (int k = 0; k < 50; ++k) {
      const float level = static_cast<float>(k) / 49.0F;
      const Reply filled = control.ask(
          Request{protocol::Edit{protocol::Edit::Fill{target, {domain::Rgba{level, 0.8F * (1 - level), 0.1F, 1}}}}},
          true);
      ASSERT_EQ(refusal_of(filled), kServed) << "edit " << k;
    }
    // Settled: the pointer and the flash have come to rest.
    settle(window, canvas);
    // Asked five times, the middle answer counts: an editor still busy with
    // the edits (drawing, writing) answers most of them late, while one
    // late answer alone is the machine's scheduling (two busy cores can hold
    // a thread back for tens of milliseconds).
    std::vector<Clock::duration> round_trips;
    std::string times;
    for (int ask = 0; ask < 5; ++ask) {
      const auto asked = Clock::now();
      const protocol::Status status = status_of(control);
      round_trips.push_back(Clock::now() - asked);
      EXPECT_GT(status.frames, opened.frames);
      times += fmt::format(" {} ms", std::chrono::duration_cast<std::chrono::milliseconds>(round_trips.back()).count());
    }
    std::ranges::sort(round_trips);
    EXPECT_LT(round_trips[round_trips.size() / 2], std::chrono::milliseconds(50)) << "status answered in" << times;

    // The client leaves its name (its pointer goes), the result is saved.
    ASSERT_EQ(refusal_of(control.ask(Request{Request::Client{""}}, false)), kServed);
    const Reply saved =
        control.ask(Request{protocol::Project{protocol::Project::Save{true, at("quick.florn").root, "quick.florn"}}}, true);
    ASSERT_NE(as<Reply::Project>(saved), nullptr) << refusal_of(saved);
    settle(window, canvas);
    edited = look(window, canvas);
    ASSERT_FALSE(edited.empty());
    editor->kill(SIGTERM);
  }

  // A fresh start draws the saved package from nothing.
  std::filesystem::remove(folder_ / "control.token");
  auto fresh = launch("fresh");
  ASSERT_TRUE(fresh->wait_for_log("control surface open") && wait_for_token()) << fresh->output();
  Control control(port(), token());
  ASSERT_GT(open_package(control, *fresh, "quick.florn").frames, 0U) << fresh->output();
  const std::uint64_t window = fresh->window();
  settle(window, canvas);
  const auto drawn = look(window, canvas);
  ASSERT_EQ(drawn.size(), edited.size());
  std::size_t off = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    for (int c = 0; c < 3; ++c) off += std::abs(int(drawn[i][c]) - int(edited[i][c])) > 2 ? 1 : 0;
  }
  EXPECT_EQ(off, 0U) << "channels more than two levels apart";
  // The edited node shows its last fill, red, where the others are blue.
  EXPECT_TRUE(std::ranges::any_of(edited, [](const auto& rgb) { return rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 140; }));
}

// Where the toast shows in a window of `viewport` device pixels at scale 1:
// centred over the prompt strip, 12 above it, 327 × 32.
ui::Rect toast_box(const std::array<float, 2>& viewport) {
  const renderer::canvas_chrome::ChromeLayout layout{viewport[0], viewport[1], 1.0F, 0.0F, 0.0F};
  const auto strip = renderer::canvas_chrome::prompt_strip(layout);
  const float baseline = strip ? strip->y : viewport[1] - 72.0F;
  return ui::Rect{(viewport[0] - 327.0F) / 2.0F, baseline - 44.0F, 327.0F, 32.0F};
}

// Pixels of the toast's panel, near black on the window (the canvas
// around it is a lighter grey).
std::size_t panel_pixels(const std::vector<std::array<std::uint8_t, 3>>& pixels) {
  return static_cast<std::size_t>(std::ranges::count_if(pixels, [](const std::array<std::uint8_t, 3>& p) {
    return std::ranges::all_of(p, [](std::uint8_t c) { return c <= 8; });
  }));
}

// A run whose journal cannot open keeps saying so once a document is
// open: a warning that stays in the editing view past a timed toast's five
// seconds, and the same words in the status a client reads.
TEST_F(ControlEndToEnd, ACrashRecoveryThatIsOffIsSaidInTheEditingViewAndToTheClient) {
  (void)save_box_package("unjournalled.florn");
  const std::filesystem::path not_a_folder = home() / "recovery-file";
  std::ofstream(not_a_folder) << "x";
  auto editor = launch("unjournalled", {"FLORN_RECOVERY_DIR=" + not_a_folder.string()});
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status opened = open_package(control, *editor, "unjournalled.florn");
  ASSERT_GT(opened.frames, 0U) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0U);
  EXPECT_EQ(opened.journal_warning, "Crash recovery is off: unsaved work will not survive a crash.");
  const ui::Rect toast = toast_box(opened.viewport);
  const std::size_t area = static_cast<std::size_t>(toast.width * toast.height);
  std::this_thread::sleep_for(std::chrono::seconds(7));
  settle(window, toast);
  EXPECT_GT(panel_pixels(look(window, toast)), area / 3) << "no warning where the toast goes";
  EXPECT_EQ(status_of(control).journal_warning, opened.journal_warning);
  editor->kill(SIGTERM);
}

TEST_F(ControlEndToEnd, AJournalThatCannotWriteAndAPackageGoneAreToldToTheWindowAndTheClient) {
  const domain::Document saved = save_box_package("trouble.florn");
  std::optional<domain::NodeId> box;
  const domain::Scene& page = saved.scenes().front();
  for (const auto& id : page.subtree(page.root())) {
    if (page.node(id)->name == "Box") box = id;
  }
  ASSERT_TRUE(box);
  auto editor = launch("trouble");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status opened = open_package(control, *editor, "trouble.florn");
  ASSERT_GT(opened.frames, 0U) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0U);
  const ui::Rect toast = toast_box(opened.viewport);
  const std::size_t area = static_cast<std::size_t>(toast.width * toast.height);
  const std::size_t before = panel_pixels(look(window, toast));
  const auto fill = [&](float red) {
    return refusal_of(control.ask(
        Request{protocol::Edit{protocol::Edit::Fill{*box, {domain::Rgba{red, 0.2F, 0.2F, 1}}}}}, true));
  };

  // The first edit is journalled; then its state file's name is taken by a
  // folder, which no write can replace, root or not.
  ASSERT_EQ(fill(0.9F), kServed);
  std::filesystem::path state;
  const auto journalled_by = Clock::now() + kPatience;
  while (state.empty() && Clock::now() < journalled_by) {
    std::error_code absent;
    for (const auto& entry : std::filesystem::directory_iterator(recovery(), absent)) {
      if (entry.path().string().ends_with(".recovery.json")) state = entry.path();
    }
    if (state.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(state.empty()) << "the first edit was never journalled" << editor->output();
  std::filesystem::remove(state);
  std::filesystem::create_directory(state);
  std::ofstream(state / "kept") << "x";

  // The next edit cannot be journalled: the client reads the warning in the
  // status, and the window shows it past a timed toast's five seconds.
  ASSERT_EQ(fill(0.5F), kServed);
  ASSERT_TRUE(editor->wait_for_log("the recovery journal could not be written")) << editor->output();
  std::optional<std::string> warning;
  const auto warned_by = Clock::now() + kPatience;
  while (!warning && Clock::now() < warned_by) {
    warning = status_of(control).journal_warning;
    if (!warning) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(warning) << editor->output();
  EXPECT_TRUE(warning->starts_with("Unsaved work at risk: ")) << *warning;
  std::this_thread::sleep_for(std::chrono::seconds(7));
  EXPECT_EQ(status_of(control).journal_warning, warning);
  EXPECT_GT(panel_pixels(look(window, toast)), before + area / 3) << "the warning is no longer shown";

  // Once the journal writes again the warning goes, from the status and
  // from the window.
  std::filesystem::remove_all(state);
  ASSERT_EQ(fill(0.1F), kServed);
  const auto cleared_by = Clock::now() + kPatience;
  while (status_of(control).journal_warning && Clock::now() < cleared_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(status_of(control).journal_warning) << editor->output();
  EXPECT_TRUE(std::filesystem::is_regular_file(state));
  settle(window, toast);
  EXPECT_LT(panel_pixels(look(window, toast)), before + area / 10) << "the warning still shows";

  // The package deleted while open: the save is refused, saying it is gone
  // and where the way on is; another path takes the document.
  std::filesystem::remove_all(root() / "trouble.florn");
  const Reply refused = control.ask(
      Request{protocol::Project{protocol::Project::Save{false, at("trouble.florn").root, "trouble.florn"}}}, true);
  EXPECT_EQ(refusal_of(refused),
            "the document at \"" + (root() / "trouble.florn").string() +
                "\" could not be written: SaveConflict: this document changed in another window; reopen it or save "
                "to another path; no window changed it: the package was deleted or moved since it was opened, so "
                "save to another path");
  EXPECT_FALSE(std::filesystem::exists(root() / "trouble.florn"));
  const Reply elsewhere = control.ask(
      Request{protocol::Project{protocol::Project::Save{false, at("kept.florn").root, "kept.florn"}}}, true);
  ASSERT_NE(as<Reply::Project>(elsewhere), nullptr) << refusal_of(elsewhere);
  auto reopened = store()->open(at("kept.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_TRUE(has_node_named(reopened->document, "Box"));
}

}  // namespace
}  // namespace FLORN_UNIT
