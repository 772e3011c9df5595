// The window's floating widgets in the real `Florn` under Xvfb, driven with
// the mouse and keys only: a rectangle selected, right-clicked and hidden
// from its context menu, then saved with Ctrl+S and read back from disk;
// the omnibar's prompt field clicked, typed into and submitted while no
// agent provider is configured, and its word copied and pasted through the
// right-click text menu; Ctrl+O's approved-root sheet centred over the
// editor, leaving nothing behind once closed, a
// project clicked in it and opened; and with a provider key in a private
// keyring, the omnibar's model button opening the model menu and a click on
// a row choosing that model; and in prototype mode the device picker of
// the inspector's Device row listing the device chosen last first.

#include <signal.h>

#include <cstdlib>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <thread>
#include <variant>

#include <gtest/gtest.h>

#include "app/agent/testing/private_keyring.hpp"
#include "app/testing/live_editor.hpp"
#include "app/testing/omnibar_point.hpp"
#include "app/testing/text_menu_point.hpp"
#include "base/text/format.hpp"
#include "editor/agent/agent_port.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/bands/project_paths.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/passes/text/measure.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/widgets/context_menu/context_menu.hpp"
#include "ui/bands/model_menu/model_menu.hpp"
#include "ui/roles.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/prototype_popup.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;
using protocol::ReadRequest;
using protocol::Reply;
using protocol::Request;
namespace menu = renderer::widgets::context_menu;

class WidgetsEndToEnd : public LiveEditor {
 protected:
  // The "Box" package of the fixture; the rectangle's id.
  domain::NodeId prepare(const std::string& name) {
    const domain::Document document = save_box_package(name);
    const domain::Scene& scene = document.scenes().front();
    return scene.node(scene.root())->children.front();
  }

  // A run `tag` with the "Box" package `name` open and no data folder, so
  // that the agent cannot start (the offline port is the one a prompt
  // meets): its window, and the omnibar's field and strip where the window
  // lays them out, the strip settled. Not `ready` when it never got so far
  // or the window has no room for them.
  struct PromptRun {
    std::unique_ptr<EditorProcess> editor;
    std::unique_ptr<Control> control;
    protocol::Status view;
    std::uint64_t window = 0;
    std::optional<renderer::window::OmnibarFieldGeometry> field;
    std::optional<renderer::canvas_chrome::ChromeRect> strip;

    [[nodiscard]] bool ready() const { return window != 0 && field && strip; }
  };
  PromptRun open_prompt(const std::string& name, const std::string& tag) {
    PromptRun run;
    (void)prepare(name);
    auto env = environment();
    std::erase_if(env, [](const std::string& e) { return e.starts_with("HOME=") || e.starts_with("XDG_DATA_HOME="); });
    run.editor = std::make_unique<EditorProcess>(folder_, env, tag);
    if (!run.editor->wait_for_log("control surface open")) return run;
    run.control = std::make_unique<Control>(port(), token());
    run.view = open_package(*run.control, *run.editor, name);
    if (!(run.view.viewport[0] > 720.0F)) return run;
    run.window = run.editor->window();
    if (run.window == 0) return run;
    run.field = omnibar_field(run.view);
    run.strip = renderer::canvas_chrome::prompt_strip(
        renderer::canvas_chrome::ChromeLayout{run.view.viewport[0], run.view.viewport[1], 1.0F, 280.0F, 280.0F});
    if (run.strip) settle(run.window, {run.strip->x, run.strip->y, run.strip->w, run.strip->h});
    return run;
  }
};

TEST_F(WidgetsEndToEnd, ARectangleHiddenFromItsContextMenuIsSavedHidden) {
  const domain::NodeId box = prepare("box.florn");
  auto editor = launch("menu");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "box.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);

  // The rectangle's centre (the canvas origin) on screen, at scale 1.
  const float x = (0.0F - view.target[0]) * view.zoom + view.viewport[0] * 0.5F;
  const float y = (0.0F - view.target[1]) * view.zoom + view.viewport[1] * 0.5F;
  settle(window, {x - 16.0F, y - 8.0F, 32.0F, 16.0F});
  click(window, x, y);
  const auto selected_by = Clock::now() + kPatience;
  while (control.selected().empty() && Clock::now() < selected_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(control.selected().size(), 1u) << editor->output();

  // The menu for one frame at that pointer in that window: Copy, the
  // editing and arranging rows, Lock and Hide; no Paste, Group, Ungroup.
  click(window, x, y, 3);
  menu::Enabled enabled{};
  enabled.fill(true);
  enabled[1] = enabled[4] = enabled[5] = false;
  // The editor places the menu in the whole window and draws its rows as a
  // floating band at that place.
  const auto [width, height] = window_size(window);
  const menu::ContextMenu model =
      menu::ContextMenu::open(enabled, {x, y}, {static_cast<float>(width), static_cast<float>(height)});
  renderer::window::Bands bands;
  const auto& placed = model.surface;
  bands.open_floating_at(menu::menu_rows(enabled, {}),
                         ui::Rect{placed.origin.x, placed.origin.y, placed.size.x, placed.size.y});
  const auto hide = bands.floating().bounds(
      ui::role_id(fmt::format("menu/item/{}", static_cast<int>(menu::Action::Hide))));
  ASSERT_TRUE(hide.has_value());
  const float hide_x = placed.origin.x + hide->x + hide->width / 2;
  const float hide_y = placed.origin.y + hide->y + hide->height / 2;
  // Give the menu a moment to show before the pointer goes to its row. It
  // shows on its own panel, where the pointer put it (on whole pixels).
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  {
    const menu::ContextMenu drawn = menu::ContextMenu::open(
        enabled, {std::floor(x), std::floor(y)}, {static_cast<float>(width), static_cast<float>(height)});
    settle(window, {drawn.surface.origin.x, drawn.surface.origin.y, drawn.surface.size.x, drawn.surface.size.y});
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << "no screenshot";
    EXPECT_EQ(menu_panel_missing(*shot, {drawn.surface.origin.x, drawn.surface.origin.y, drawn.surface.size.x,
                                         drawn.surface.size.y}),
              "");
  }
  click(window, hide_x, hide_y);

  ASSERT_TRUE(save_with_keys(window, *editor, "box.florn")) << editor->output();
  auto reopened = store()->open(at("box.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  const domain::Scene& scene = reopened->document.scenes().front();
  ASSERT_NE(scene.node(box), nullptr);
  EXPECT_FALSE(scene.node(box)->visible) << "the saved rectangle is hidden";
  editor->kill(SIGTERM);
}

TEST_F(WidgetsEndToEnd, ThePromptTypedIntoTheOmnibarIsNotedWithoutAnAgentProvider) {
  PromptRun run = open_prompt("prompt.florn", "omnibar");
  ASSERT_TRUE(run.ready()) << "no editor window with room for the omnibar\n" << run.editor->output();
  auto& [editor, control, view, window, field, strip] = run;

  // The strip is drawn where it takes the click: its placeholder and
  // border stand out from the canvas just above it.
  const auto shot = screenshot(window);
  ASSERT_TRUE(shot.has_value()) << shot.error();
  const auto canvas = shot->at(static_cast<std::uint32_t>(strip->x + strip->w / 2), static_cast<std::uint32_t>(strip->y - 60));
  std::size_t drawn = 0;
  for (const auto& pixel : pixels_of(*shot, {strip->x, strip->y, strip->w, strip->h})) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(pixel[c]) - int(canvas[c])) > 40) {
        ++drawn;
        break;
      }
    }
  }
  EXPECT_GT(drawn, 200U) << "no prompt strip drawn at its place";
  click(window, field->x + 200.0F, field->top + 24.0F);
  type(window, "hello");
  keys(window, {"Return"});
  EXPECT_TRUE(editor->wait_for_log("omnibar submitted, but no agent provider is configured yet prompt=hello"))
      << editor->output();
  editor->kill(SIGTERM);
}

// A person clicks into the prompt and waits: the caret blinks, and the
// window draws a frame each time it turns on or off, not frames without end
// while nothing else changes.
TEST_F(WidgetsEndToEnd, AFocusedPromptsCaretBlinksWithAFrameAtEachTurnOnly) {
  PromptRun run = open_prompt("caret.florn", "caret");
  ASSERT_TRUE(run.ready()) << "no editor window with room for the omnibar\n" << run.editor->output();
  auto& [editor, control, view, window, field, strip] = run;

  // The empty field's caret stands at the start of its text.
  const ui::Rect caret{field->text_left - 4.0F, strip->y + 4.0F, 10.0F, strip->h - 8.0F};
  const auto unfocused = look(window, caret);
  click(window, field->x + 200.0F, field->top + 24.0F);
  ASSERT_TRUE(changes(window, caret, unfocused)) << "no caret shows in the clicked prompt\n" << editor->output();
  const auto shown = look(window, caret);
  ASSERT_TRUE(changes(window, caret, shown)) << "the caret does not blink\n" << editor->output();
  const auto hidden = look(window, caret);
  ASSERT_TRUE(changes(window, caret, hidden)) << "the caret does not come back\n" << editor->output();

  // Five turns of 530 ms: a frame at each, and little more.
  const std::uint64_t before = status_of(*control).frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(5 * 530));
  const std::uint64_t drawn = status_of(*control).frames - before;
  EXPECT_GE(drawn, 2U) << editor->output();
  EXPECT_LE(drawn, 15U) << "the window drew frames while only the caret blinked\n" << editor->output();
  editor->kill(SIGTERM);
}

TEST_F(WidgetsEndToEnd, TheOmnibarsTextMenuCopiesAndPastesThroughTheClipboard) {
  // No agent provider: Enter only notes the prompt, which shows the text.
  PromptRun run = open_prompt("clipboard.florn", "clipboard");
  ASSERT_TRUE(run.ready()) << "no editor window with room for the omnibar\n" << run.editor->output();
  auto& [editor, control, view, window, field, strip] = run;

  const float y = field->top + 24.0F;
  click(window, field->x + 200.0F, y);
  type(window, "hello");
  // A double click on the word selects it.
  const float on_word = field->text_left + 8.0F;
  double_click(window, on_word, y);

  // The menu at the right-click, its rows where the window puts them.
  const auto [width, height] = window_size(window);
  const auto row_centre = [&](std::size_t row, float x) {
    return text_menu_row(row, x, y, static_cast<float>(width), static_cast<float>(height));
  };
  click(window, on_word, y, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto [copy_x, copy_y] = row_centre(1, on_word);
  click(window, copy_x, copy_y);

  // Paste at the end of the text.
  keys(window, {"End"});
  const float at_end = field->x + 200.0F;
  click(window, at_end, y, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto [paste_x, paste_y] = row_centre(2, at_end);
  click(window, paste_x, paste_y);
  keys(window, {"Return"});
  EXPECT_TRUE(editor->wait_for_log("omnibar submitted, but no agent provider is configured yet prompt=hellohello"))
      << editor->output();
  editor->kill(SIGTERM);
}

TEST_F(WidgetsEndToEnd, CtrlOShowsTheApprovedRootSheetOverTheEditorAndAClickedProjectOpens) {
  (void)prepare("first.florn");
  (void)prepare("second.florn");
  auto editor = launch("sheet");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "first.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);

  // The sheet as the editor shows it over the approved root, laid out with
  // the window's fonts: the row that lists "second.florn".
  auto chooser = platform::RootChooser::open(
      {root().string()},
      platform::ChooserOptions{platform::ChooserOptions::Pick::Files, {"florn", "zqv"}, "Open project", true},
      [](std::optional<std::string>) {});
  ASSERT_TRUE(chooser.has_value());
  platform::ChooserSheet sheet(std::move(*chooser), false);
  // Centred over the editor's window.
  const auto [width, height] = window_size(window);
  sheet.set_area(static_cast<float>(width), static_cast<float>(height));
  std::optional<std::size_t> row;
  for (std::size_t i = 0; i < sheet.chooser().entries().size(); ++i) {
    if (sheet.chooser().entries()[i].name == "second.florn") row = i;
  }
  ASSERT_TRUE(row.has_value()) << "the sheet does not list the project";
  const ui::Rect box = role_box(sheet.surface(), fmt::format("chooser/row{}", *row));
  const ui::Rect panel = role_box(sheet.surface(), "chooser");
  // The sheet lies in the middle of the window, not at its top left.
  EXPECT_NEAR(mid_x(panel), static_cast<float>(width) / 2.0F, 1.0F);
  EXPECT_NEAR(mid_y(panel), static_cast<float>(height) / 2.0F, 1.0F);

  // Opened and closed again, it leaves the screen as it was; the strip
  // across the window's middle row shows what lay under it.
  const ui::Rect across{0.0F, mid_y(panel), static_cast<float>(width), 2.0F};
  settle(window, across);
  const auto before = look(window, across);
  keys(window, {"ctrl+o"});
  ASSERT_TRUE(changes(window, across, before)) << "no sheet drawn across the middle";
  {
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << shot.error();
    // Its first row's name in the middle, over the canvas.
    std::size_t ink = 0;
    const ui::Rect first = role_box(sheet.surface(), "chooser/row0");
    const auto paper = shot->at(static_cast<std::uint32_t>(first.x + 2), static_cast<std::uint32_t>(first.y + 2));
    for (const auto& pixel : pixels_of(*shot, first)) {
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(pixel[c]) - int(paper[c])) > 40) {
          ++ink;
          break;
        }
      }
    }
    EXPECT_GT(ink, 20U) << "the sheet's first row shows no text where it lies";
  }
  keys(window, {"Escape"});
  const auto restored_by = Clock::now() + std::chrono::seconds(30);
  while (look(window, across) != before && Clock::now() < restored_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(look(window, across), before) << "the closed sheet left something on the screen";

  // The sheet's first row is clicked once it shows its project.
  keys(window, {"ctrl+o"});
  ASSERT_TRUE(shows_ink(window, box)) << "no sheet" << editor->output();
  click(window, mid_x(box), mid_y(box));
  const bool opened = editor->wait_for_log("document opened locator=1/second.florn");
  EXPECT_TRUE(opened) << editor->output();
  editor->kill(SIGTERM);
}

TEST_F(WidgetsEndToEnd, TheModelButtonOpensTheModelMenuAndARowChoosesThatModel) {
  // A provider key in a private keyring connects the in-process agent, so
  // its models are listed.
  florn::app::agent::testing::PrivateKeyring keyring;
  if (!keyring.skip().empty()) GTEST_SKIP() << keyring.skip();
  // The editor's items carry its schema's name, as its own store writes them.
  (void)capture("printf %s sk-florn-test | secret-tool store --label=Florn xdg:schema app.florn.provider-keys "
                "service app.florn.provider-keys account anthropic");
  ASSERT_EQ(keyring.lookup("app.florn.provider-keys", "anthropic"), "sk-florn-test");
  (void)prepare("models.florn");
  std::vector<std::string> env = environment();
  for (std::string& e : env) {
    // The editor reaches the private keyring's bus.
    if (e.starts_with("DBUS_SESSION_BUS_ADDRESS=")) {
      e = std::string("DBUS_SESSION_BUS_ADDRESS=") + std::getenv("DBUS_SESSION_BUS_ADDRESS");
    }
  }
  auto editor = std::make_unique<EditorProcess>(folder_, env, "models");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "models.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);

  EXPECT_TRUE(choose_native_model(*editor, window, view, 2, "claude-sonnet-5-5")) << editor->output();
  editor->kill(SIGTERM);
}


// A red "Go" button covering the "Home" screen goes to the blue "Details"
// screen when it is clicked.
domain::Document flow_document() {
  domain::Scene scene = domain::Scene::new_with_root("Flow", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const auto frame = [](const char* name, float x, domain::Rgba colour) {
    domain::Frame data = domain::Frame::with_size(390, 844);
    data.fill = domain::Paint::one(colour);
    domain::Node node = renderer::scene_draw::new_node_owned_name(name, domain::NodeData{data});
    node.transform.translation = {x, 0.0F, 0.0F};
    return node;
  };
  domain::Node home = frame("Home", 0, {1, 1, 1, 1});
  domain::Node details = frame("Details", 500, {0, 0, 1, 1});
  domain::Node go = frame("Go", 0, {1, 0, 0, 1});
  go.interactions.push_back(domain::Interaction{
      domain::Trigger{domain::Trigger::Click{}},
      domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Artboard{details.id}}}},
      domain::Transition{0, domain::Easing::Linear, domain::TransitionKind::Instant, domain::TransitionDirection::Left}});
  const domain::NodeId home_id = home.id;
  EXPECT_TRUE(scene.insert(scene.root(), std::move(home), 0).has_value());
  EXPECT_TRUE(scene.insert(scene.root(), std::move(details), 1).has_value());
  EXPECT_TRUE(scene.insert(home_id, std::move(go), 0).has_value());
  domain::Document document = domain::Document::untitled();
  document.add_scene(std::move(scene));
  return document;
}

bool near(std::array<std::uint8_t, 3> seen, std::array<int, 3> want) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::abs(int(seen[i]) - want[i]) > 2) return false;
  }
  return true;
}

// A person plays the prototype: the top bar's Present button shows it in a
// "Present" window, a click on its button there shows the next screen, and
// Escape closes the window and ends the playback.
TEST_F(WidgetsEndToEnd, PresentPlaysThePrototypeAndClickingAButtonShowsItsScreen) {
  const domain::Document document = flow_document();
  ASSERT_TRUE(store()->save(at("flow.florn"), document, nullptr));
  auto editor = launch("present");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "flow.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);

  // The top bar's Present button where the window lays it out.
  const renderer::window::BandsSource source = window_bands_source(document, window);
  renderer::window::Bands bands;
  bands.sync(source);
  const auto button = bands.top_bar().bounds(ui::role_id("top-bar/present"));
  ASSERT_TRUE(button.has_value());
  settle(window, *button);
  click(window, mid_x(*button), mid_y(*button));
  const std::uint64_t present = editor->window_named("Present");
  ASSERT_NE(present, 0u) << editor->output();

  // The red button fills the playing screen in the middle of the window.
  const auto [present_width, present_height] = window_size(present);
  const auto middle = [&](std::array<int, 3> colour) {
    const auto shot = screenshot(present);
    return shot.has_value() && near(shot->at(present_width / 2, present_height / 2), colour);
  };
  const auto shown = [&](std::array<int, 3> colour) {
    const auto until = Clock::now() + kPatience;
    while (Clock::now() < until) {
      if (middle(colour)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return false;
  };
  ASSERT_TRUE(shown({255, 0, 0})) << editor->output();
  click(present, static_cast<float>(present_width) / 2, static_cast<float>(present_height) / 2);
  EXPECT_TRUE(shown({0, 0, 255})) << "the click went on to Details" << editor->output();

  // Escape closes Present, and the playback it started ends with it.
  const auto present_open = [&] { return editor->window_named("Present", std::chrono::milliseconds(300)) != 0; };
  keys(present, {"Escape"});
  const auto closing = Clock::now() + kPatience;
  while (present_open() && Clock::now() < closing) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_FALSE(present_open()) << editor->output();
  const protocol::Reply playback =
      control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::PrototypeGet{}}}, false);
  const auto* state = std::get_if<protocol::Reply::Prototype>(&playback.value);
  ASSERT_NE(state, nullptr) << refusal_of(playback);
  EXPECT_FALSE(state->snapshot->running.has_value()) << "the playback outlived Present";
  editor->kill(SIGTERM);
}

// A desktop screen, 1440 × 1024 with a coloured square in each corner.
domain::Document desktop_screen_document() {
  domain::Scene scene = domain::Scene::new_with_root("Desk", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Frame data = domain::Frame::with_size(1440, 1024);
  data.fill = domain::Paint::one(domain::Rgba{0.02F, 0.02F, 0.02F, 1.0F});
  domain::Node screen = renderer::scene_draw::new_node_owned_name("Overview", domain::NodeData{data});
  const domain::NodeId screen_id = screen.id;
  EXPECT_TRUE(scene.insert(scene.root(), std::move(screen), 0).has_value());
  const std::array<std::pair<base::Vec2, domain::Rgba>, 4> corners{{
      {{0, 0}, {1, 0, 0, 1}},
      {{1340, 0}, {0, 1, 0, 1}},
      {{0, 924}, {0, 0, 1, 1}},
      {{1340, 924}, {1, 1, 0, 1}},
  }};
  std::uint64_t at = 0;
  for (const auto& [place, colour] : corners) {
    domain::Frame square = domain::Frame::with_size(100, 100);
    square.fill = domain::Paint::one(colour);
    domain::Node node = renderer::scene_draw::new_node_owned_name("Corner", domain::NodeData{square});
    node.transform.translation = {place.x, place.y, 0.0F};
    EXPECT_TRUE(scene.insert(screen_id, std::move(node), at++).has_value());
  }
  domain::Document document = domain::Document::untitled();
  document.add_scene(std::move(scene));
  return document;
}

// A screen tall enough for the whole Present window (1200 × 1000).
class TallScreenEndToEnd : public WidgetsEndToEnd {
 protected:
  TallScreenEndToEnd() { use_screen("1600x1200x24"); }
};

// Present shows a desktop screen wider than its window at 100 %, as the
// window opens; one press of the bar's fit button shows the whole screen:
// the squares in its four corners all lie inside the window.
TEST_F(TallScreenEndToEnd, PresentOfADesktopScreenShowsItsFourCornersOnceFitIsPressed) {
  const domain::Document document = desktop_screen_document();
  ASSERT_TRUE(store()->save(at("desk.florn"), document, nullptr));
  auto editor = launch("present-fit");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "desk.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);

  const renderer::window::BandsSource source = window_bands_source(document, window);
  renderer::window::Bands bands;
  bands.sync(source);
  const auto button = bands.top_bar().bounds(ui::role_id("top-bar/present"));
  ASSERT_TRUE(button.has_value());
  settle(window, *button);
  click(window, mid_x(*button), mid_y(*button));
  const std::uint64_t present = editor->window_named("Present");
  ASSERT_NE(present, 0u) << editor->output();
  const auto [present_width, present_height] = window_size(present);
  ASSERT_LT(present_width, 1440u) << "the window holds the screen at 100 % already";

  // How many pixels of each corner's colour the window shows.
  const std::array<std::array<int, 3>, 4> colours{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}}};
  const auto corners_seen = [&] {
    std::array<std::size_t, 4> seen{};
    const auto shot = screenshot(present);
    if (!shot) return seen;
    EXPECT_EQ(shot->width, present_width) << "the screen cuts the window";
    EXPECT_EQ(shot->height, present_height) << "the screen cuts the window";
    for (std::uint32_t y = 0; y < shot->height; ++y) {
      for (std::uint32_t x = 0; x < shot->width; ++x) {
        const auto pixel = shot->at(x, y);
        for (std::size_t i = 0; i < colours.size(); ++i) {
          if (near(pixel, colours[i])) ++seen[i];
        }
      }
    }
    return seen;
  };
  const auto dark = [&] {
    const auto shot = screenshot(present);
    if (!shot) return false;
    const auto middle = shot->at(shot->width / 2, shot->height / 2);
    return middle[0] <= 20 && middle[1] <= 20 && middle[2] <= 20;
  };
  const auto opened_by = Clock::now() + kPatience;
  while (!dark() && Clock::now() < opened_by) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(dark()) << "Present does not show the screen" << editor->output();
  settle(present, ui::Rect{0, 48, static_cast<float>(present_width), static_cast<float>(present_height) - 48});
  const std::array<std::size_t, 4> actual = corners_seen();
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i], 0u) << "corner " << i << " shows at 100 % in a window " << present_width << " wide";
  }

  // The fit button, fourth of the bar's controls: x W − 76 to W − 44, y 8 to 40.
  click(present, static_cast<float>(present_width) - 60.0F, 24.0F);
  const auto all_seen = [&] {
    const std::array<std::size_t, 4> seen = corners_seen();
    return std::ranges::all_of(seen, [](std::size_t n) { return n >= 3000; });
  };
  const auto fitted_by = Clock::now() + kPatience;
  while (!all_seen() && Clock::now() < fitted_by) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::array<std::size_t, 4> fitted = corners_seen();
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    // A 100-unit square at the fitted zoom (about 0.81) covers some 6500 pixels.
    EXPECT_GE(fitted[i], 3000u) << "corner " << i << " is not inside the fitted window" << editor->output();
  }
  keys(present, {"Escape"});
  editor->kill(SIGTERM);
}

// Prototype mode from the top bar's switch, nothing selected: the
// inspector's Device row opens the device picker, where the third phone is
// chosen; "Screen only" then clears it, and the picker opened once more
// lists that phone first, under "RECENT": a click on its first device row
// chooses it again, which Ctrl+S saves with the scene.
TEST_F(WidgetsEndToEnd, TheDevicePickerListsTheDeviceChosenLastFirst) {
  (void)prepare("devices.florn");
  auto opened = store()->open(at("devices.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  const domain::Document document = opened->document;
  auto editor = launch("devices");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "devices.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);

  // The panels as the window lays them out in prototype mode: the mode
  // switch, and the Device row's field the picker opens below.
  renderer::window::BandsSource source = window_bands_source(document, window);
  source.project_name = renderer::window::bands::band_title(store()->roots().front().display_name, "devices.florn");
  renderer::window::Bands bands;
  bands.sync(source);
  const auto prototype = bands.top_bar().bounds(ui::role_id("top-bar/mode-prototype"));
  ASSERT_TRUE(prototype.has_value());
  source.prototype_mode = true;
  bands.sync(source);
  const ui::NodeId model_field = ui::role_id("inspector/prototype/device/model");
  const auto model_box = bands.inspector().bounds(model_field);
  ASSERT_TRUE(model_box.has_value()) << "no Device row with nothing selected in prototype mode";
  const ui::Rect column = bands.inspector_rect();
  const ui::Rect anchor{model_box->x + column.x, model_box->y + column.y, model_box->width, model_box->height};
  // The picker for `recents` and `chosen`, where the window places it; a
  // row's middle in window points.
  const auto picker = [&](std::vector<std::string> recents, std::optional<std::string> chosen) {
    return bands.open_prototype_popup(
        ui::PrototypePopup{ui::PrototypePopup::Devices{std::move(recents), "", std::move(chosen), 0.0F}}, anchor);
  };
  const auto row_middle = [&](const ui::Rect& placed, const std::string& role) -> std::optional<std::pair<float, float>> {
    const auto box = bands.floating().bounds(ui::role_id(role));
    if (!box) return std::nullopt;
    return std::pair{placed.x + mid_x(*box), placed.y + mid_y(*box)};
  };
  const std::vector<ui::DeviceRow> first_rows = ui::PrototypePopup::device_rows("", {}, "");
  ASSERT_GE(first_rows.size(), 4U);
  ASSERT_EQ(first_rows[0].header, "PHONE");
  ASSERT_FALSE(first_rows[3].is_header());
  const std::string phone(first_rows[3].device->id);
  ASSERT_NE(first_rows[1].device->id, phone) << "the first row alone would not tell the lists apart";

  // Prototype mode: the inspector shows its prototype section.
  ASSERT_TRUE(click_changes(window, mid_x(*prototype), mid_y(*prototype), column)) << editor->output();
  settle(window, column);
  // Opens the picker from the Device row and clicks `role` in it, each
  // click once, waiting for the screen to show it.
  const auto choose = [&](const ui::Rect& placed, const std::string& role) {
    const auto at = row_middle(placed, role);
    ASSERT_TRUE(at.has_value()) << role;
    ASSERT_TRUE(click_changes(window, mid_x(anchor), mid_y(anchor), placed)) << editor->output();
    settle(window, placed);
    ASSERT_TRUE(click_changes(window, at->first, at->second, placed)) << role << editor->output();
    settle(window, placed);
  };
  ASSERT_NO_FATAL_FAILURE(choose(picker({}, std::nullopt), "prototype-popup/list/row/3"));
  ASSERT_NO_FATAL_FAILURE(choose(picker({phone}, phone), "prototype-popup/screen-only"));
  const ui::Rect last = picker({phone}, std::nullopt);
  const std::vector<ui::DeviceRow> rows = ui::PrototypePopup::device_rows("", {phone}, "");
  ASSERT_EQ(rows[0].header, "RECENT");
  ASSERT_NO_FATAL_FAILURE(choose(last, "prototype-popup/list/row/1"));

  ASSERT_TRUE(save_with_keys(window, *editor, "devices.florn")) << editor->output();
  auto saved = store()->open(at("devices.florn"));
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(saved->document.scenes().front().prototype_device().model, std::optional(phone)) << editor->output();
  editor->kill(SIGTERM);
}

}  // namespace
}  // namespace FLORN_UNIT
