// The menus and pickers over the canvas in an in-process window fed with
// window events, where what a test holds is the way across the window's
// areas: a font pick run by the command runner as one undo step, and the
// text menu's paste into the font picker's filter.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/editor_areas.hpp"
#include "editor/picker/font_picker_session.hpp"
#include "editor/testing/page_window.hpp"
#include "editor/testing/picker_testing.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/testing/window_testing.hpp"
#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using Picker = PickerTesting;
using widgets::font::FontCatalogue;
using widgets::font::FontPicker;

// ------------------------------------------------------------ the font picker

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
constexpr float kRowY = 120.0F;

domain::Text text_in(std::string family) {
  domain::TextSpan span;
  span.text = "Hello";
  span.style.family = std::move(family);
  span.style.size = 16;
  span.style.color = {0, 0, 0, 1};
  return domain::Text::styled(std::move(span));
}

// A page with frame "A" and two texts, the window 900 × 700 points.
struct FontPage : testing::PageWindow {
  FontPage() : PageWindow(1) {
    domain::Scene& scene = *staged_document(window->context().session).scene_mut(scenes.front());
    first = add(scene, text_in("Inter"));
    second = add(scene, text_in("Inter"));
    Picker::set_size(*window, {900, 700}, 1.0);
    window->areas().widgets.set_clipboard(clipboard);
  }
  domain::NodeId add(domain::Scene& scene, domain::Text text) {
    domain::Node node = scene_draw::new_node_owned_name("T", domain::NodeData{std::move(text)});
    const domain::NodeId id = node.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(node), kEnd));
    return id;
  }
  [[nodiscard]] std::string family(const domain::NodeId& id) const {
    return node(id).data.get_if<domain::Text>()->spans.front().style.family;
  }
  // The open picker over a catalogue of known families instead of the
  // machine's.
  const FontPicker& known_families() {
    auto catalogue = std::make_shared<FontCatalogue>();
    EXPECT_TRUE(catalogue->fill({"DejaVu Sans", "Inter", "Noto Serif"}));
    const std::optional<FontPickerSession>& session = window->areas().pickers.font_picker();
    FontPickerSession opened{FontPicker::open(widgets::surface::Rect{{620, kRowY}, {28, 28}}, catalogue,
                                              session->picker.current_family(), {900, 700}, clipboard),
                             session->context, session->open_scene, session->selected, session->anchor_y};
    window->areas().pickers.put_font_picker(std::move(opened));
    return session->picker;
  }
  void type(std::string_view text) {
    for (const char c : text) {
      Picker::input(*window, shell::events::KeyboardInput{std::string(1, c), std::string(1, c), true, false, 0});
    }
  }
  void click(base::Vec2 point) {
    Picker::input(*window, shell::events::CursorMoved{point.x, point.y});
    Picker::input(*window, shell::events::MouseInput{true, shell::MouseButton::left});
    Picker::input(*window, shell::events::MouseInput{false, shell::MouseButton::left});
  }

  std::shared_ptr<widgets::testing::MemoryClipboard> clipboard = std::make_shared<widgets::testing::MemoryClipboard>();
  domain::NodeId first, second;
};

TEST(FontPicker, AFilteredPickEditsEveryTextAsOneUndoStep) {
  FontPage page;
  EditorWindow& w = *page.window;
  w.areas().selection_operations.set_selection({page.first, page.second});
  w.areas().pickers.open_font_picker(kRowY);
  ASSERT_TRUE(w.areas().pickers.font_picker().has_value());
  const FontPicker& picker = page.known_families();
  page.type("noto");
  ASSERT_TRUE(w.areas().pickers.font_picker().has_value());
  EXPECT_EQ(w.areas().pickers.font_picker()->picker.filter().text(), "noto");
  EXPECT_EQ(w.areas().pickers.font_picker()->picker.filtered(), (std::vector<std::size_t>{2}));

  const std::string before = page.text();
  const std::size_t entries = w.context().session.history().undo_entries().size();
  const base::Vec2 origin = w.areas().pickers.font_picker()->picker.surface().origin;
  (void)picker;
  page.click(origin + base::Vec2{40, 52 + 10});
  EXPECT_FALSE(w.areas().pickers.font_picker().has_value());
  EXPECT_EQ(page.family(page.first), "Noto Serif");
  EXPECT_EQ(page.family(page.second), "Noto Serif");
  EXPECT_EQ(w.context().session.history().undo_entries().size(), entries + 1);
  w.areas().history_steps.undo();
  EXPECT_EQ(page.text(), before);
}

TEST(FontPicker, TheTextMenuPastesIntoTheFilter) {
  FontPage page;
  EditorWindow& w = *page.window;
  w.areas().selection_operations.set_selection({page.first});
  w.areas().pickers.open_font_picker(kRowY);
  (void)page.known_families();
  page.clipboard->text = "Deja";
  const base::Vec2 origin = w.areas().pickers.font_picker()->picker.surface().origin;
  Picker::input(w, shell::events::CursorMoved{origin.x + 40, origin.y + 24});
  ASSERT_TRUE(w.areas().widgets.panel_context_menu());
  EXPECT_EQ(w.areas().widgets.text_focus(), TextFocus::FontFilter);
  w.areas().panel_controller.apply_intents({ui::Intent{ui::Intent::MenuKey{ui::KeyName::Typed, "v"}}});
  ASSERT_TRUE(w.areas().pickers.font_picker().has_value());
  EXPECT_EQ(w.areas().pickers.font_picker()->picker.filter().text(), "Deja");
  EXPECT_EQ(w.areas().pickers.font_picker()->picker.filtered(), (std::vector<std::size_t>{0}));
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
