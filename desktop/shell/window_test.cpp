// The shell on a real X server (Xvfb started here) with lavapipe drawing
// into the window. The process may create one event loop only, so one test
// walks through the window's life in phases.

#include <algorithm>
#include <SDL2/SDL.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <numeric>
#include <thread>

#include "gpu/testing/gpu_test_env.hpp"
#include "shell/shell.hpp"
#include "shell/testing/xvfb.hpp"

namespace florn::shell {
namespace FLORN_UNIT {

using namespace std::chrono_literals;
namespace gpu = florn::gpu;

std::uint8_t srgb_byte(double linear) {
  const double s = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(s * 255.0));
}

struct Scenario : ApplicationHandler<int> {
  std::string display;
  gpu::testing::GpuMessages messages;
  std::shared_ptr<Window> window;
  std::shared_ptr<Window> second;
  std::optional<gpu::Instance> instance;
  std::optional<gpu::Surface> surface;
  std::optional<gpu::Device> device;
  EventLoopProxy<int>* proxy = nullptr;
  std::thread sender;

  enum class Phase { first_frame, resizing, text, typing, clicking, user_events, short_watches, watching, done } phase =
      Phase::first_frame;
  // The longest turn while short watches and sleeps took turns.
  std::chrono::steady_clock::time_point last_turn;
  std::chrono::steady_clock::duration longest_turn{};
  std::chrono::steady_clock::time_point watching_since;
  int watched_turns = 0;
  std::chrono::steady_clock::duration watched_for{};
  // The press of the click sent while the loop was held up: when it
  // happened and when it came.
  std::optional<std::chrono::steady_clock::time_point> press_at;
  std::chrono::steady_clock::time_point press_delivered;
  bool pressed = false;
  std::chrono::steady_clock::time_point give_up = std::chrono::steady_clock::now() + 60s;
  std::vector<std::string> failures;
  std::vector<int> user_events;
  std::vector<std::string> text_log;
  // For each key press heard, whether it carried its own time.
  std::vector<bool> press_timed;
  bool saw_resize = false;
  bool saw_outdated = false;
  int redraws = 0;
  std::optional<std::array<std::uint8_t, 3>> first_colour;
  std::optional<std::array<std::uint8_t, 3>> resized_colour;
  PhysicalSize size_after_resize;

  void fail(std::string what) { failures.push_back(std::move(what)); }

  void configure(std::uint32_t width, std::uint32_t height) {
    gpu::SurfaceConfiguration config;
    config.format = gpu::TextureFormat::bgra8unorm_srgb;
    config.width = width;
    config.height = height;
    config.present_mode = gpu::PresentMode::fifo;
    if (auto r = surface->configure(*device, config); !r) fail("configure: " + r.error().message());
  }

  // Clears the window's next surface texture and presents it.
  std::expected<void, gpu::SurfaceError> draw(const gpu::Color& colour) {
    auto frame = surface->get_current_texture();
    if (!frame) return std::unexpected(frame.error());
    gpu::CommandEncoder encoder = device->create_command_encoder("frame");
    {
      gpu::RenderPassDescriptor d;
      d.label = "clear";
      d.color_attachments.push_back({*frame->texture.create_view(), std::nullopt, gpu::LoadOp::clear,
                                     gpu::StoreOp::store, colour});
      encoder.begin_render_pass(d).end();
    }
    device->queue().submit({encoder.finish()});
    frame->present();
    (void)device->poll(gpu::Maintain::wait());
    return {};
  }

  // Draws `colour` until the X server shows `want` at the window's centre
  // (a frame presented before the window is mapped is lost); gives the
  // last centre pixel seen.
  std::optional<std::array<std::uint8_t, 3>> capture_until(const gpu::Color& colour, std::array<std::uint8_t, 3> want) {
    std::optional<std::array<std::uint8_t, 3>> seen;
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (auto r = draw(colour); !r) {
        fail("frame: " + r.error().message());
        return seen;
      }
      auto shot = testing::capture_window(display, window->x11_window());
      if (shot) {
        seen = shot->at(shot->width / 2, shot->height / 2);
        bool close = true;
        for (int c = 0; c < 3; ++c) close = close && std::abs(int((*seen)[c]) - int(want[c])) <= 2;
        if (close) return seen;
      } else if (attempt == 99) {
        fail("screenshot: " + shot.error());
      }
      std::this_thread::sleep_for(20ms);
    }
    return seen;
  }

  void resumed(ActiveEventLoop& loop) override {
    auto made = loop.create_window({"Florn window test", 800, 600, true, true, false, PhysicalSize{320, 240}});
    if (!made) return fail("window: " + made.error().message()), loop.exit();
    window = *made;
    auto second_made = loop.create_window({"second", 200, 100, false, true, true, std::nullopt});
    if (!second_made) return fail("second window: " + second_made.error().message()), loop.exit();
    second = *second_made;
    // Out of the way: a screenshot shows whatever covers the first window.
    second->set_position(0, 0);
    second->set_borderless(false);
    second->set_resizable(true);
    if (second->id() == window->id()) fail("two windows share an id");
    const Rect bounds = window->display_bounds();
    if (bounds.width != 1280 || bounds.height != 1024) fail(fmt::format("display bounds {}x{}", bounds.width, bounds.height));
    if (window->display_work_area().width <= 0) fail("empty work area");
    if (window->scale_factor() != 1.0) fail(fmt::format("scale factor {}", window->scale_factor()));
    set_clipboard_text("copied \xe2\x9c\x93");
    if (clipboard_text() != "copied \xe2\x9c\x93") fail("clipboard gave back \"" + clipboard_text() + "\"");
    std::vector<std::uint8_t> rgba(24 * 24 * 4, 255);
    auto cursor = Cursor::from_rgba({24, 24, rgba, 12, 12});
    if (!cursor) fail("cursor: " + cursor.error().message());
    else window->set_cursor(*cursor);

    auto created = gpu::Instance::create({true, [this](std::string_view m) { messages.add(std::string(m)); }});
    if (!created) return fail("instance: " + created.error().message()), loop.exit();
    instance = *created;
    auto made_surface = instance->create_surface([w = window.get()](void* vk) { return w->create_vulkan_surface(vk); });
    if (!made_surface) return fail("surface: " + made_surface.error().message()), loop.exit();
    surface = *made_surface;
    auto adapter = instance->request_adapter({gpu::PowerPreference::high_performance, false, &*surface});
    if (!adapter) return fail("adapter: " + adapter.error().message()), loop.exit();
    const auto caps = surface->capabilities(*adapter);
    if (std::ranges::find(caps.formats, gpu::TextureFormat::bgra8unorm_srgb) == caps.formats.end()) {
      fail("surface lacks bgra8unorm-srgb");
    }
    auto made_device = adapter->request_device({"window device"});
    if (!made_device) return fail("device: " + made_device.error().message()), loop.exit();
    device = *made_device;
    device->set_uncaptured_error_handler([this](const gpu::GpuError& e) { messages.add(e.message()); });
    const PhysicalSize size = window->inner_size();
    if (size != PhysicalSize{800, 600}) fail(fmt::format("inner size {}x{}", size.width, size.height));
    configure(size.width, size.height);
    window->request_redraw();
  }

  void user_event(ActiveEventLoop&, int event) override { user_events.push_back(event); }

  void window_event(ActiveEventLoop&, WindowId id, const WindowEvent& event) override {
    if (id != window->id()) return;
    if (const auto* resized = std::get_if<events::Resized>(&event)) {
      if (phase == Phase::resizing && resized->size == PhysicalSize{640, 480}) saw_resize = true;
    } else if (std::holds_alternative<events::RedrawRequested>(event)) {
      ++redraws;
    } else if (const auto* button = std::get_if<events::MouseInput>(&event)) {
      if (phase == Phase::clicking && button->pressed && !pressed) {
        pressed = true;
        press_at = button->at;
        press_delivered = std::chrono::steady_clock::now();
      }
    } else if (const auto* preedit = std::get_if<events::ImePreedit>(&event)) {
      text_log.push_back("preedit " + preedit->text);
    } else if (const auto* commit = std::get_if<events::ImeCommit>(&event)) {
      text_log.push_back("commit " + commit->text);
    } else if (const auto* key = std::get_if<events::KeyboardInput>(&event)) {
      const auto* name = std::get_if<std::string>(&key->key);
      if (key->pressed) press_timed.push_back(key->at.has_value());
      text_log.push_back(fmt::format("key {} {} text {} mods {:#x}", name ? *name : "named", key->pressed ? "down" : "up",
                                     key->text.value_or("-"), key->modifiers));
    }
  }

  // SDL's events as the input method and the keyboard send them.
  static void push_preedit(WindowId id, const char* text, int start) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    e.edit.windowID = id;
    std::strcpy(e.edit.text, text);
    e.edit.start = start;
    SDL_PushEvent(&e);
  }
  static void push_text(WindowId id, const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    std::strcpy(e.text.text, text);
    SDL_PushEvent(&e);
  }
  static void push_key(WindowId id, SDL_Keycode key, Uint16 modifiers) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = modifiers;
    SDL_PushEvent(&e);
  }

  static void push_text_events(WindowId id) {
    push_preedit(id, "ni", 2);
    push_text(id, "\xe4\xbd\xa0");
    push_key(id, SDLK_a, KMOD_LCTRL);
    push_text(id, "a");
  }

  // With composition not allowed: the input method's preedit and commit
  // are not heard, a typed key still carries its text.
  static void push_unheard_composition(WindowId id) {
    push_preedit(id, "x", 0);
    push_text(id, "y");
    push_key(id, SDLK_b, KMOD_NONE);
    push_text(id, "b");
  }

  // The presses logged after the first three text events.
  std::vector<std::string> presses() const {
    std::vector<std::string> out;
    for (std::size_t i = 3; i < text_log.size(); ++i) {
      if (text_log[i].find(" down ") != std::string::npos) out.push_back(text_log[i]);
    }
    return out;
  }

  void about_to_wait(ActiveEventLoop& loop) override {
    loop.set_control_flow_wait_until(std::chrono::steady_clock::now() + 10ms);
    if (std::chrono::steady_clock::now() > give_up) {
      fail(fmt::format("gave up in phase {}", static_cast<int>(phase)));
      return loop.exit();
    }
    switch (phase) {
      case Phase::first_frame: {
        if (redraws == 0) return;
        first_colour = capture_until({0.0, 0.5, 1.0, 1.0}, {0, srgb_byte(0.5), 255});
        window->request_inner_size({640, 480});
        phase = Phase::resizing;
        return;
      }
      case Phase::resizing: {
        if (!saw_resize) return;
        auto outdated = surface->get_current_texture();
        saw_outdated = !outdated && outdated.error().is<gpu::SurfaceErrorCases::Outdated>();
        outdated = {};
        size_after_resize = window->inner_size();
        configure(size_after_resize.width, size_after_resize.height);
        resized_colour = capture_until({1.0, 0.0, 0.0, 1.0}, {255, 0, 0});
        phase = Phase::text;
        window->set_ime_allowed(true);
        push_text_events(window->id());
        return;
      }
      case Phase::text: {
        if (text_log.size() < 3) return;
        window->set_ime_allowed(false);
        push_unheard_composition(window->id());
        // Real keys from the X server, as a person types them.
        const std::string id = fmt::format("{}", window->x11_window());
        const std::string command = fmt::format(
            "xdotool windowfocus --sync {} && xdotool type --delay 30 'aB3 ' && xdotool key --delay 30 BackSpace ctrl+v",
            id);
        if (std::system(command.c_str()) != 0) fail("xdotool failed");
        phase = Phase::typing;
        return;
      }
      case Phase::typing: {
        if (presses().empty() || presses().back().find("key v down") == std::string::npos) return;
        // A click while the loop is held up (as by a long frame): its
        // press carries when it happened, not when it was read.
        const std::string click = fmt::format("xdotool mousemove --window {} 20 20 click 1", window->x11_window());
        if (std::system(click.c_str()) != 0) fail("xdotool failed");
        std::this_thread::sleep_for(1500ms);
        phase = Phase::clicking;
        return;
      }
      case Phase::clicking:
        if (!pressed) return;
        phase = Phase::user_events;
        sender = std::thread([proxy = *proxy] {
          for (int i = 0; i < 200; ++i) {
            if (!proxy.send_event(i)) return;
            if (i % 50 == 0) std::this_thread::sleep_for(2ms);
          }
        });
        // With nothing else due, only the proxy's wake-ups end the wait;
        // they end a watch (a wait that does not sleep) just the same.
        loop.set_control_flow_wait();
        loop.watch_until(std::chrono::steady_clock::now() + 1h);
        return;
      case Phase::user_events:
        loop.set_control_flow_wait();
        loop.watch_until(std::chrono::steady_clock::now() + 1h);
        if (user_events.size() < 200) return;
        sender.join();
        // Events sent as the loop goes from a short watch to a sleep and
        // back: each wakes it, watching or asleep, so no turn lasts until
        // its deadline.
        sender = std::thread([proxy = *proxy] {
          for (int i = 1000; i < 1400; ++i) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(i % 7 * 10);
            while (std::chrono::steady_clock::now() < until) {
            }
            if (!proxy.send_event(i)) return;
            if (i % 20 == 0) std::this_thread::sleep_for(1ms);
          }
        });
        phase = Phase::short_watches;
        last_turn = std::chrono::steady_clock::now();
        loop.set_control_flow_wait_until(last_turn + 15s);
        loop.watch_until(last_turn + 15us);
        return;
      case Phase::short_watches: {
        const auto now = std::chrono::steady_clock::now();
        longest_turn = std::max(longest_turn, now - last_turn);
        last_turn = now;
        loop.set_control_flow_wait_until(now + 15s);
        loop.watch_until(now + 15us);
        if (user_events.size() < 600) return;
        phase = Phase::watching;
        watching_since = std::chrono::steady_clock::now();
        loop.set_control_flow_wait_until(watching_since + 20ms);
        return;
      }
      case Phase::watching:
        // Nothing comes: the wait's deadline ends a longer watch.
        loop.set_control_flow_wait_until(std::chrono::steady_clock::now() + 20ms);
        loop.watch_until(std::chrono::steady_clock::now() + 1h);
        if (++watched_turns < 5) return;
        watched_for = std::chrono::steady_clock::now() - watching_since;
        loop.watch_until({});
        phase = Phase::done;
        return loop.exit();
      case Phase::done: return;
    }
  }
};

TEST(Window, DrawsPresentsResizesAndDeliversEventsUnderXvfb) {
  bool missing = false;
  auto server = testing::Xvfb::start(missing);
  if (missing) GTEST_SKIP() << "Xvfb is not installed, so no window can be opened: " << server.error();
  ASSERT_TRUE(server.has_value()) << server.error();
  gpu::testing::use_lavapipe();

  auto loop = EventLoop<int>::create();
  ASSERT_TRUE(loop.has_value()) << loop.error().message();
  auto again = EventLoop<int>::create();
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message(), "an event loop was already created in this process");

  Scenario scenario;
  scenario.display = (*server)->display();
  EventLoopProxy<int> proxy = loop->create_proxy();
  scenario.proxy = &proxy;
  ASSERT_TRUE(loop->run_app(scenario).has_value());
  if (scenario.sender.joinable()) scenario.sender.join();

  for (const std::string& f : scenario.failures) ADD_FAILURE() << f;
  for (const std::string& m : scenario.messages.take()) ADD_FAILURE() << "GPU reported: " << m;
  ASSERT_TRUE(scenario.first_colour.has_value());
  EXPECT_NEAR((*scenario.first_colour)[0], 0, 2);
  EXPECT_NEAR((*scenario.first_colour)[1], srgb_byte(0.5), 2);
  EXPECT_NEAR((*scenario.first_colour)[2], 255, 2);
  EXPECT_TRUE(scenario.saw_outdated) << "a resized window's surface reports outdated";
  EXPECT_EQ(scenario.size_after_resize, (PhysicalSize{640, 480}));
  ASSERT_TRUE(scenario.resized_colour.has_value());
  EXPECT_NEAR((*scenario.resized_colour)[0], 255, 2);
  EXPECT_NEAR((*scenario.resized_colour)[1], 0, 2);
  // Under Ctrl a key is a shortcut: it keeps its logical key and types nothing.
  const std::vector<std::string> text = {"preedit ni", "commit \xe4\xbd\xa0", "key a down text - mods 0x800"};
  EXPECT_EQ(std::vector(scenario.text_log.begin(), scenario.text_log.begin() + std::min<std::size_t>(3, scenario.text_log.size())), text);
  // The composition pushed while it was not allowed is not heard; the key
  // pushed with it keeps its text. Then xdotool's "aB3 ", BackSpace and
  // Ctrl+V: Shift gives the capital its text, space types itself, BackSpace
  // and Ctrl+V type nothing.
  const std::vector<std::string> typed = {
      "key b down text b mods 0x0",     "key a down text a mods 0x0",   "key named down text - mods 0x4",
      "key b down text B mods 0x4",     "key 3 down text 3 mods 0x0",   "key named down text   mods 0x0",
      "key named down text - mods 0x0", "key named down text - mods 0x800", "key v down text - mods 0x800",
  };
  EXPECT_EQ(scenario.presses(), typed);
  // Keys from the X server carry its time of them; keys pushed into SDL's
  // queue do not say.
  const std::vector<bool> timed = {false, false, true, true, true, true, true, true, true, true};
  EXPECT_EQ(scenario.press_timed, timed);
  // The click's press is placed before the loop read it, 1.5 s late, by
  // the X server's time (the keys read on time before it set the clocks).
  ASSERT_TRUE(scenario.press_at.has_value());
  EXPECT_GE(scenario.press_delivered - *scenario.press_at, 1000ms);
  std::vector<int> in_order(600);
  std::iota(in_order.begin(), in_order.begin() + 200, 0);
  std::iota(in_order.begin() + 200, in_order.end(), 1000);
  EXPECT_EQ(scenario.user_events, in_order);
  // A wake-up lost between a watch and a sleep would have held a turn until
  // its 15 s deadline.
  EXPECT_LT(scenario.longest_turn, 7500ms);
  // Five 20 ms waits under an hour's watch took about 100 ms, not the watch.
  EXPECT_EQ(scenario.watched_turns, 5);
  EXPECT_LT(scenario.watched_for, 10s);

  // After the loop, a send gives the event back.
  auto refused = proxy.send_event(7);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), 7);

  // Release GPU objects before the window they draw into.
  scenario.device.reset();
  scenario.surface.reset();
  scenario.instance.reset();
  scenario.second.reset();
  scenario.window.reset();
}

}  // namespace
}  // namespace florn::shell
