// The onboarding screen's window side: its rows with and without an agent
// port and a live back end, the endpoint's lease, keys for the in-process
// provider and for the back end, the key field's text menu and paste, its
// caret placed by a press, and leaving the screen. The back end is a
// loopback server thread recording requests; the window's clock is pinned.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "editor/control/testing/backend_server.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/widget_testing.hpp"
#include "editor/testing/window_testing.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace std::chrono_literals;
using protocol::Request;
using workers::testing::BackendServer;

const std::string kToken(64, 'b');
const std::string kOffline = "Agent backend unavailable. The editor works offline.";

// A connected in-process agent that records the keys it is given.
class KeyRecordingPort final : public AgentPort {
 public:
  std::string debug_description() const override { return "recording"; }
  void attach_control(protocol::InProcessControl) const override {}
  bool is_connected() const override { return true; }
  std::optional<std::string> unavailable_reason() const override { return std::nullopt; }
  void set_wake(protocol::AgentWake::Callback) const override {}
  const std::vector<NativeModel>& models() const override { return native_models(true); }
  std::expected<void, std::string> submit(NativeTurn) const override { return {}; }
  void cancel(std::string_view) const override {}
  void resolve_approval(std::string_view, bool, bool) const override {}
  void save_key(std::string key) const override {
    std::lock_guard lock(mutex_);
    keys_.push_back(std::move(key));
  }
  std::vector<AgentEvent> take_events() const override { return {}; }
  std::vector<std::string> keys() const {
    std::lock_guard lock(mutex_);
    return keys_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::string> keys_;
};

std::string state_with(const std::string& providers) {
  return R"({"providers":[)" + providers + R"(],"plan":{"label":"Team","terms":"Paid"}})";
}

std::string provider(int index, const std::string& name) {
  return R"({"index":)" + std::to_string(index) + R"(,"displayName":")" + name +
         R"(","connectable":true,"connected":false})";
}

struct Fixture {
  std::unique_ptr<EditorWindow> window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  std::shared_ptr<KeyRecordingPort> port;
  Instant now = std::chrono::steady_clock::now();
  explicit Fixture(std::shared_ptr<const AgentPort> agent = nullptr) {
    window->hold_clock_at(now);
    window->areas().agent_state.put_port(std::move(agent));
  }
  void advance(std::chrono::milliseconds by) {
    now += by;
    window->hold_clock_at(now);
  }
  void announce(std::uint16_t port_number, const std::string& token = kToken) {
    ASSERT_EQ(window->areas().request_dispatcher.control(Request{Request::OnboardingEndpoint{port_number, token}}).encode(), "ok");
  }
  // Pumps until the awaited setup job has answered.
  void settle() {
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (window->areas().agent_state.setup_request_in_flight() && std::chrono::steady_clock::now() < give_up) {
      window->areas().onboarding.pump();
      std::this_thread::sleep_for(2ms);
    }
    ASSERT_FALSE(window->areas().agent_state.setup_request_in_flight());
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& row : window->areas().agent_state.onboarding().model.providers) out.push_back(row.display_name);
    return out;
  }
};

TEST(OnboardingScreen, RowsWithoutAPortWithTheOfflinePortAndWithALivePort) {
  {
    Fixture f;
    f.window->areas().onboarding.open();
    ASSERT_TRUE(f.window->areas().agent_state.onboarding().band);
    EXPECT_TRUE(f.window->areas().agent_state.onboarding().model.providers.empty());
    EXPECT_FALSE(f.window->areas().agent_state.onboarding().model.rows_known);
    EXPECT_EQ(f.window->areas().agent_state.onboarding().model.plan.label, "Plan service unavailable");
  }
  {
    Fixture f(std::make_shared<UnavailableAgent>());
    f.window->areas().onboarding.open();
    const auto& rows = f.window->areas().agent_state.onboarding().model.providers;
    ASSERT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Codex"}));
    EXPECT_EQ(rows[0].index, 10000U);
    EXPECT_FALSE(rows[0].connectable);
    EXPECT_EQ(rows[0].reason, std::optional<std::string>("Native agent unavailable. The editor works offline."));
  }
  {
    Fixture f(std::make_shared<KeyRecordingPort>());
    f.window->areas().onboarding.open();
    const auto& model = f.window->areas().agent_state.onboarding().model;
    ASSERT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Codex"}));
    EXPECT_TRUE(model.providers[0].connectable);
    EXPECT_TRUE(model.providers[0].connected);
    EXPECT_FALSE(model.providers[1].connectable);
    EXPECT_EQ(model.providers[1].reason, std::optional<std::string>(kOffline));
    EXPECT_EQ(model.plan.label, "Local — no account");
    EXPECT_TRUE(model.rows_known);
  }
}

TEST(OnboardingScreen, BackEndRowsFollowTheNativeRowWhileTheEndpointIsRenewed) {
  Fixture f(std::make_shared<KeyRecordingPort>());
  BackendServer server({{"GET /v1/onboarding/state",
                         state_with(provider(1, "Claude") + "," + provider(2, "Anthropic") + "," + provider(3, "Other"))}});
  f.window->areas().onboarding.open();
  f.announce(server.port());
  ASSERT_TRUE(f.window->areas().agent_state.setup_request_in_flight());
  f.settle();
  EXPECT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Other"}));
  EXPECT_EQ(f.window->areas().agent_state.onboarding().model.providers[0].index, 10000U);
  EXPECT_EQ(f.window->areas().agent_state.onboarding().model.plan.label, "Team");

  // Renewed every second, nothing is fetched again and the rows stay.
  for (int i = 0; i < 3; ++i) {
    f.advance(1000ms);
    f.announce(server.port());
    f.window->areas().onboarding.pump();
    EXPECT_FALSE(f.window->areas().agent_state.setup_request_in_flight());
  }
  EXPECT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Other"}));
  EXPECT_EQ(server.requests().size(), 1U);

  // A new token refetches at once.
  f.announce(server.port(), std::string(64, 'c'));
  EXPECT_TRUE(f.window->areas().agent_state.setup_request_in_flight());
  f.settle();
  EXPECT_EQ(server.requests().size(), 2U);

  // Three seconds of silence: the offline rows again.
  f.advance(3000ms);
  f.window->areas().onboarding.pump();
  EXPECT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Codex"}));
  EXPECT_EQ(f.window->areas().agent_state.onboarding().model.plan.label, "Local — no account");
}

TEST(OnboardingScreen, KeysGoToThePortOrTheBackEndAndARefusedOneKeepsTheRows) {
  auto port = std::make_shared<KeyRecordingPort>();
  Fixture f(port);
  // No key route is open to the back end: "/key" answers 404.
  BackendServer server({{"GET /v1/onboarding/state", state_with(provider(3, "Other"))}});
  f.window->areas().onboarding.open();
  f.announce(server.port());
  f.settle();

  // The native row's key reaches the port alone.
  f.window->areas().onboarding.apply_intents(
      {ui::Intent{ui::Intent::SaveProviderKey{10000, "sk-native"}}});
  EXPECT_TRUE(f.window->areas().agent_state.onboarding().model.busy);
  EXPECT_EQ(port->keys(), (std::vector<std::string>{"sk-native"}));
  EXPECT_FALSE(f.window->areas().agent_state.setup_request_in_flight());
  EXPECT_EQ(server.requests().size(), 1U);

  // A back-end row's key goes out exactly; the refusal keeps the rows.
  f.window->areas().onboarding.apply_intents({ui::Intent{ui::Intent::SaveProviderKey{3, "sk-1"}}});
  ASSERT_TRUE(f.window->areas().agent_state.setup_request_in_flight());
  f.settle();
  ASSERT_EQ(server.requests().size(), 2U);
  EXPECT_EQ(server.requests()[1], "POST /v1/onboarding/providers/3/key sk-1");
  const auto& model = f.window->areas().agent_state.onboarding().model;
  EXPECT_EQ(model.status, "AgentApiKeyRefused: the key could not be saved. " + kOffline);
  EXPECT_EQ(f.names(), (std::vector<std::string>{"Anthropic", "Other"}));
  EXPECT_FALSE(model.busy);
}

TEST(OnboardingScreen, AFailedStateFetchShowsTheOfflineStatus) {
  Fixture f(std::make_shared<KeyRecordingPort>());
  BackendServer server({});
  f.window->areas().onboarding.open();
  f.announce(server.port());
  f.settle();
  EXPECT_EQ(f.window->areas().agent_state.onboarding().model.status, kOffline);
  EXPECT_EQ(f.window->areas().agent_state.onboarding().model.plan.label, "Plan service unavailable");
}

TEST(OnboardingScreen, SkipFromTheWelcomeScreenOpensAnUntitledDocumentWithOneScene) {
  Fixture f;
  f.window->areas().screens.put_welcome(WelcomeScreen{base::channel<WelcomeJob>().first});
  ASSERT_TRUE(f.window->context().session.document().scenes().empty());
  f.window->areas().onboarding.open();
  f.window->areas().onboarding.apply_intents({ui::Intent{ui::Intent::FinishOnboarding{}}});
  EXPECT_FALSE(f.window->areas().agent_state.onboarding().band);
  ASSERT_EQ(f.window->context().session.document().scenes().size(), 1U);
  EXPECT_EQ(f.window->context().session.document().scenes().front().name(), "Scene 1");

  // With a document open, leaving keeps it.
  f.window->areas().onboarding.open();
  f.window->areas().onboarding.finish();
  EXPECT_FALSE(f.window->areas().agent_state.onboarding().band);
  EXPECT_EQ(f.window->context().session.document().scenes().size(), 1U);
}

// Opening the screen takes the keyboard from the omnibar and closes what
// floats over the canvas (the colour picker, the font picker, the context
// menu), whichever road opened it; none of them is back after leaving.
TEST(OnboardingScreen, OpeningTakesTheOmnibarsKeyboardAndClosesThePickersAndTheContextMenu) {
  namespace fx = scene_draw::testing;
  namespace ev = shell::events;
  using Testing = WidgetTesting;
  enum class Floats { Nothing, ColourPicker, FontPicker, ContextMenu };
  for (const Floats floats : {Floats::Nothing, Floats::ColourPicker, Floats::FontPicker, Floats::ContextMenu}) {
    SCOPED_TRACE(static_cast<int>(floats));
    domain::Document document = domain::Document::untitled();
    fx::SceneFixture fixture;
    const domain::NodeId frame = fixture.add(fx::at(fx::frame(100, 100), 300, 300));
    const domain::NodeId text = fixture.add(fx::at(fx::text("Hello", 16), 600, 300));
    document.add_scene(fixture.scene);
    auto window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::set_size(*window, {1280, 800});
    window->areas().panel_controller.sync();
    EditorWindow::Areas& areas = window->areas();
    areas.selection_operations.set_selection({floats == Floats::FontPicker ? text : frame});
    areas.commands.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Agent}});
    ASSERT_TRUE(areas.agent_state.composer().omnibar_focus);
    switch (floats) {
      case Floats::Nothing:
        break;
      case Floats::ColourPicker:
        areas.pickers.open_colour_picker({0, -1, 100.0F});
        ASSERT_TRUE(areas.pickers.colour_picker().has_value());
        break;
      case Floats::FontPicker:
        areas.pickers.open_font_picker(120.0F);
        ASSERT_TRUE(areas.pickers.font_picker().has_value());
        break;
      case Floats::ContextMenu:
        Testing::input(*window, ev::CursorMoved{350, 350});
        Testing::input(*window, ev::MouseInput{true, shell::MouseButton::right});
        Testing::input(*window, ev::MouseInput{false, shell::MouseButton::right});
        ASSERT_TRUE(areas.context_menu.session().has_value());
        break;
    }
    const auto nothing_left = [&](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_FALSE(areas.agent_state.composer().omnibar_focus);
      EXPECT_FALSE(areas.pickers.colour_picker().has_value());
      EXPECT_FALSE(areas.pickers.font_picker().has_value());
      EXPECT_FALSE(areas.context_menu.session().has_value());
      EXPECT_FALSE(window->bands().floating_open());
    };
    // Each by another road: the control command, "Add providers", the
    // welcome screen's own call.
    switch (floats) {
      case Floats::Nothing:
      case Floats::ColourPicker:
        areas.commands.execute_command(protocol::Command{protocol::Command::Onboarding{}});
        break;
      case Floats::FontPicker:
        areas.panel_controller.apply_intents({ui::Intent{ui::Intent::AddProviders{}}});
        break;
      case Floats::ContextMenu:
        areas.onboarding.open();
        break;
    }
    ASSERT_TRUE(areas.agent_state.onboarding().band);
    nothing_left("while the screen is shown");
    areas.onboarding.finish();
    ASSERT_FALSE(areas.agent_state.onboarding().band);
    nothing_left("after leaving");
  }
}

// The key field's text menu: the field is masked, so Cut and Copy are off
// and its key never reaches the clipboard, by the menu or by the keyboard;
// Paste puts the clipboard's first line in, trimmed, and Return saves it.
TEST(OnboardingScreen, TheKeyFieldsTextMenuOnlyPastesAndThePastedKeyIsSaved) {
  namespace ev = shell::events;
  using WidgetTesting = WidgetTesting;
  auto port = std::make_shared<KeyRecordingPort>();
  Fixture f(port);
  WidgetTesting::set_size(*f.window, {720, 480});
  auto clipboard = std::make_shared<widgets::testing::MemoryClipboard>();
  f.window->areas().widgets.set_clipboard(clipboard);
  f.window->areas().onboarding.open();
  const auto send = [&](const shell::WindowEvent& event) { WidgetTesting::input(*f.window, event); };
  const auto press = [&](ui::Rect box, shell::MouseButton button) {
    send(ev::CursorMoved{box.x + box.width / 2, box.y + box.height / 2});
    send(ev::MouseInput{true, button});
    send(ev::MouseInput{false, button});
  };
  const auto key = [&](shell::LogicalKey name, std::optional<std::string> text, shell::Modifiers modifiers = 0) {
    send(ev::KeyboardInput{name, text, true, false, modifiers});
    send(ev::KeyboardInput{name, text, false, false, modifiers});
  };
  const auto box = [&](std::string_view role) {
    return f.window->areas().agent_state.onboarding().band->surface.bounds_of(ui::role_id(role)).value_or(ui::Rect{});
  };
  const auto row = [&](std::size_t index) {
    const std::optional<ui::Rect> menu = f.window->bands().floating_rect();
    const ui::Rect item =
        f.window->bands().floating().bounds(ui::role_id(fmt::format("menu/item/{}", index))).value_or(ui::Rect{});
    return menu ? ui::Rect{menu->x + item.x, menu->y + item.y, item.width, item.height} : ui::Rect{};
  };
  const auto live = [&](std::size_t index) {
    const ui::RoleEntry* entry =
        f.window->bands().floating().roles.get(ui::role_id(fmt::format("menu/item/{}", index)));
    return entry != nullptr && !entry->disabled;
  };

  press(box("onboarding/provider/10000/connect"), shell::MouseButton::left);
  ASSERT_EQ(f.window->areas().agent_state.onboarding().band->editing, std::optional<std::uint64_t>(10000));
  const ui::Rect field = box("onboarding/key");
  ASSERT_GT(field.width, 0.0F) << "no key field";
  for (const char* letter : {"s", "k", "-", "t"}) key(std::string(letter), std::string(letter));
  key(std::string("a"), std::nullopt, shell::Modifier::command);
  clipboard->text = "  sk-pasted  \nsecond line";

  // The whole key selected, and still nothing to cut or copy.
  press(field, shell::MouseButton::right);
  ASSERT_TRUE(f.window->bands().floating_open());
  EXPECT_EQ(f.window->areas().widgets.text_focus(), TextFocus::Onboarding);
  EXPECT_FALSE(live(0));
  EXPECT_FALSE(live(1));
  EXPECT_TRUE(live(2));
  press(row(1), shell::MouseButton::left);
  EXPECT_EQ(clipboard->text, "  sk-pasted  \nsecond line");
  key(shell::NamedKey::escape, std::nullopt);
  ASSERT_FALSE(f.window->bands().floating_open());
  key(std::string("c"), std::nullopt, shell::Modifier::command);
  key(std::string("x"), std::nullopt, shell::Modifier::command);
  EXPECT_EQ(clipboard->text, "  sk-pasted  \nsecond line");
  EXPECT_EQ(f.window->areas().agent_state.onboarding().band->session.text(), "sk-t");

  // Paste replaces the selection with the trimmed first line.
  press(field, shell::MouseButton::right);
  press(row(2), shell::MouseButton::left);
  EXPECT_FALSE(f.window->bands().floating_open());
  EXPECT_EQ(f.window->areas().agent_state.onboarding().band->session.text(), "sk-pasted");

  // Ctrl+V pastes too; a key that would grow past the limit is refused
  // and says so.
  clipboard->text = std::string(4096, 'k');
  key(std::string("v"), std::nullopt, shell::Modifier::command);
  EXPECT_EQ(f.window->areas().agent_state.onboarding().band->session.text(), "sk-pasted");
  EXPECT_EQ(f.window->areas().agent_state.onboarding().band->error, std::string(ui::kApiKeyTooLong));

  key(shell::NamedKey::enter, std::nullopt);
  EXPECT_EQ(port->keys(), (std::vector<std::string>{"sk-pasted"}));
}

// The onboarding screen's masked key field takes its caret from a press the
// same way; a double press selects the key.
TEST(OnboardingScreen, APressOnTheKeyFieldPlacesTheCaretAndADoublePressSelectsTheKey) {
  namespace ev = shell::events;
  using WidgetTesting = WidgetTesting;
  Fixture f(std::make_shared<KeyRecordingPort>());
  const std::unique_ptr<EditorWindow>& window = f.window;
  WidgetTesting::set_size(*window, {720, 480});
  window->areas().onboarding.open();
  const auto send = [&](const shell::WindowEvent& event) { WidgetTesting::input(*window, event); };
  const auto press = [&](float x, float y) {
    send(ev::CursorMoved{x, y});
    send(ev::MouseInput{true, shell::MouseButton::left});
    send(ev::MouseInput{false, shell::MouseButton::left});
  };
  const auto type = [&](const std::string& text) {
    for (const char c : text) {
      const std::string letter(1, c);
      send(ev::KeyboardInput{letter, letter, true, false, 0});
      send(ev::KeyboardInput{letter, letter, false, false, 0});
    }
  };
  const auto box = [&](std::string_view role) {
    return window->areas().agent_state.onboarding().band->surface.bounds_of(ui::role_id(role)).value_or(ui::Rect{});
  };
  const ui::Rect connect = box("onboarding/provider/10000/connect");
  press(connect.x + connect.width / 2, connect.y + connect.height / 2);
  ASSERT_TRUE(window->areas().agent_state.onboarding().band->editing.has_value());
  const ui::Rect field = box("onboarding/key");
  const ui::Rect value = box("onboarding/key/value");
  ASSERT_GT(field.width, 0.0F);
  const float y = field.y + field.height / 2;
  press(field.x + field.width / 2, y);
  type("sktest");
  ASSERT_EQ(window->areas().agent_state.onboarding().band->session.text(), "sktest");

  // At the left edge of the first bullet: before it.
  press(value.x + 1, y);
  type("q");
  EXPECT_EQ(window->areas().agent_state.onboarding().band->session.text(), "qsktest");
  EXPECT_TRUE(window->areas().agent_state.onboarding().band->key_focused);
  // Two presses on it select the key.
  press(field.x + field.width / 2, y);
  press(field.x + field.width / 2, y);
  type("K");
  EXPECT_EQ(window->areas().agent_state.onboarding().band->session.text(), "K");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
