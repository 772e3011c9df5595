// The window's floating widgets in the real `Florn` under Xvfb, driven with
// the mouse and keys only: a rectangle selected, right-clicked and hidden
// from its context menu, then saved with Ctrl+S and read back from disk;
// the omnibar's prompt field clicked, typed into and submitted while no
// agent provider is configured; and with a provider key in a private
// keyring, the omnibar's model button opening the model menu and a click on
// a row choosing that model.

#include <signal.h>

#include <cstdlib>

#include <chrono>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <thread>
#include <variant>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/agent/testing/private_keyring.hpp"
#include "app/testing/live_editor.hpp"
#include "editor/agent/agent_port.hpp"
#include "editor/bands/bands_host.hpp"
#include "editor/input/omnibar_field.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/passes/text/measure.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/widgets/context_menu/context_menu.hpp"
#include "ui/bands/model_menu/model_menu.hpp"
#include "ui/roles.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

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
  // A package "name" in the approved root with one scene holding the
  // 200 × 200 rectangle "Box" centred on the origin; its id.
  domain::NodeId prepare(const std::string& name) {
    domain::Document document = domain::Document::untitled();
    domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Frame rectangle = domain::Frame::with_size(200, 200);
    rectangle.fill = domain::Paint::one({0.2F, 0.4F, 0.9F, 1.0F});
    domain::Node box = renderer::scene_draw::new_node_owned_name("Box", domain::NodeData{rectangle});
    box.transform.translation = {-100.0F, -100.0F, 0.0F};
    const domain::NodeId id = box.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(box), 0).has_value());
    document.add_scene(std::move(scene));
    EXPECT_TRUE(store()->save(at(name), document, nullptr));
    return id;
  }

  // Opens the package over the control port and waits until the window has
  // grown into the editor; the view it shows.
  protocol::Status open(Control& control, EditorProcess& editor, const std::string& name) {
    const Request request{protocol::Project{protocol::Project::Open{false, at(name).root, name}}};
    const Reply opened = control.ask_until_served(request);
    EXPECT_TRUE(std::holds_alternative<Reply::Project>(opened.value)) << refusal_of(opened) << editor.output();
    EXPECT_TRUE(editor.wait_for_log("document opened locator=1/" + name)) << editor.output();
    const auto deadline = Clock::now() + kPatience;
    protocol::Status status;
    while (Clock::now() < deadline) {
      status = read_status(control);
      // The welcome window is 720 wide; the editor fills the screen.
      if (status.scene == 0 && status.viewport[0] > 720.0F && status.frames > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return status;
  }

  static protocol::Status read_status(Control& control) {
    const Reply reply = control.ask(Request{ReadRequest{ReadRequest::Status{}}}, false);
    if (const auto* state = std::get_if<Reply::State>(&reply.value)) {
      for (const protocol::Event& event : state->events) {
        if (const auto* changed = std::get_if<protocol::Event::StatusChanged>(&event.value)) return *changed->status;
      }
    }
    return protocol::Status{};
  }

  // Ctrl+S until the save is logged.
  static bool save(std::uint64_t window, EditorProcess& editor, const std::string& name) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      keys(window, {"ctrl+s"});
      if (editor.wait_for_log("document saved locator=1/" + name, std::chrono::seconds(10))) return true;
    }
    return false;
  }
};

TEST_F(WidgetsEndToEnd, ARectangleHiddenFromItsContextMenuIsSavedHidden) {
  const domain::NodeId box = prepare("box.florn");
  auto editor = launch("menu");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open(control, *editor, "box.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);

  // The rectangle's centre (the canvas origin) on screen, at scale 1.
  const float x = (0.0F - view.target[0]) * view.zoom + view.viewport[0] * 0.5F;
  const float y = (0.0F - view.target[1]) * view.zoom + view.viewport[1] * 0.5F;
  const auto selected_by = Clock::now() + kPatience;
  while (control.selected().empty() && Clock::now() < selected_by) {
    click(window, x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
  // Give the menu a moment to show before the pointer goes to its row.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  click(window, hide_x, hide_y);

  ASSERT_TRUE(save(window, *editor, "box.florn")) << editor->output();
  auto reopened = store()->open(at("box.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  const domain::Scene& scene = reopened->document.scenes().front();
  ASSERT_NE(scene.node(box), nullptr);
  EXPECT_FALSE(scene.node(box)->visible) << "the saved rectangle is hidden";
  editor->kill(SIGTERM);
}

TEST_F(WidgetsEndToEnd, ThePromptTypedIntoTheOmnibarIsNotedWithoutAnAgentProvider) {
  (void)prepare("prompt.florn");
  // Without a data folder the agent cannot start: the offline port is the
  // one a prompt meets.
  auto env = environment();
  std::erase_if(env, [](const std::string& e) { return e.starts_with("HOME=") || e.starts_with("XDG_DATA_HOME="); });
  auto editor = std::make_unique<EditorProcess>(folder_, env, "omnibar");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open(control, *editor, "prompt.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);

  // The field where the window lays it out, clear of its buttons.
  const float label = renderer::canvas_chrome::measure_text("Agent", "Inter", 12.0F);
  const auto field =
      renderer::window::omnibar_field_geometry(view.viewport[0], view.viewport[1], 1.0F, 280.0F, label);
  ASSERT_TRUE(field.has_value()) << "the window is too narrow for the omnibar";
  click(window, field->x + 200.0F, field->top + 24.0F);
  type(window, "hello");
  keys(window, {"Return"});
  EXPECT_TRUE(editor->wait_for_log("omnibar submitted, but no agent provider is configured yet prompt=hello"))
      << editor->output();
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
  const protocol::Status view = open(control, *editor, "models.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);

  // The model button where the window lays out the omnibar strip, at
  // scale 1 with both panels shown.
  const float width = view.viewport[0];
  const float height = view.viewport[1];
  const renderer::canvas_chrome::ChromeLayout chrome{width, height, 1.0F, 280.0F, 280.0F};
  const auto strip = renderer::canvas_chrome::prompt_strip(chrome);
  ASSERT_TRUE(strip.has_value()) << "the window is too narrow for the omnibar";
  const float label = renderer::canvas_chrome::measure_text("Agent", "Inter", 12.0F);
  const auto chip = renderer::canvas_chrome::model_chip(*strip, 1.0F, label);

  // The menu as the editor builds it for the agent's four models, laid out
  // with the same fonts, above the button.
  ui::model_menu::ModelMenuModel model;
  for (const renderer::window::NativeModel& native : renderer::window::native_models(true)) {
    ui::model_menu::ModelMenuRow row;
    row.label = native.display_name;
    row.group = "ANTHROPIC";
    row.levels = {ui::model_menu::Effort::Low, ui::model_menu::Effort::Medium, ui::model_menu::Effort::High,
                  ui::model_menu::Effort::XHigh, ui::model_menu::Effort::Max};
    row.available = true;
    model.rows.push_back(std::move(row));
  }
  ui::model_menu::ModelMenu menu;
  const ui::model_menu::MenuPoint anchor{chip.x + chip.w, strip->y};
  (void)menu.placement(width, height, anchor);
  ASSERT_TRUE(menu.rebuild(model, false, ui::testing::SquareIcons{}));
  const ui::model_menu::MenuPoint corner = menu.placement(width, height, anchor);
  renderer::layout::Shaper shaper;
  menu.surface.layout(shaper);
  const std::optional<ui::Rect> sonnet = menu.surface.bounds_of(ui::role_id("model-menu/model/2"));
  ASSERT_TRUE(sonnet.has_value());
  ASSERT_EQ(model.rows[2].label, "Claude Sonnet 5.5");

  // The agent connects on its own thread; until then the menu lists no
  // model and the click on the row's place chooses nothing.
  const auto deadline = Clock::now() + kPatience;
  bool chosen = false;
  while (!chosen && Clock::now() < deadline) {
    click(window, chip.x + chip.w / 2.0F, chip.y + chip.h / 2.0F);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    click(window, corner.x + sonnet->x + 40.0F, corner.y + sonnet->y + sonnet->height / 2.0F);
    chosen = editor->wait_for_log("agent model chosen provider=anthropic model=claude-sonnet-5-5",
                                  std::chrono::seconds(5));
    if (!chosen) keys(window, {"Escape"});
  }
  EXPECT_TRUE(chosen) << editor->output();
  editor->kill(SIGTERM);
}

}  // namespace
}  // namespace FLORN_UNIT
