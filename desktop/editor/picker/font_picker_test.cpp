// The editor window's font picker over a real document and history,
// without native window or GPU: where it opens, when it does not, a
// filtered pick that edits every selected text as one undo step, closing
// that changes nothing, closing when the selection moves on, and the text
// menu's paste into its filter.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/testing/session_testing.hpp"
#include "editor/picker/font_picker_session.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/page_window.hpp"
#include "editor/testing/picker_testing.hpp"
#include "editor/testing/window_testing.hpp"
#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using Picker = PickerTesting;
using widgets::font::FontCatalogue;
using widgets::font::FontPicker;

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

TEST(FontPickerPlacement, OpensUnderItsRowAndStaysInsideTheWindow) {
  struct Case {
    const char* name;
    float anchor, width, height;
    widgets::surface::Rect rect;
  };
  const Case cases[] = {
      {"below the row, kept inside on the right", 120, 1200, 800, {{880, 148}, {320, 360}}},
      {"near the bottom of a short window: above the row", 500, 1200, 600, {{880, 140}, {320, 360}}},
      {"a window smaller than the picker", 50, 200, 100, {{0, 0}, {200, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const widgets::surface::Rect rect = font_picker_rect(c.anchor, c.width, c.height);
    EXPECT_EQ(rect.origin, c.rect.origin);
    EXPECT_EQ(rect.size, c.rect.size);
  }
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

TEST(FontPicker, OpensForTextsWithTheSharedFamilyAndOnlyThen) {
  FontPage page;
  EditorWindow& w = *page.window;
  w.areas().selection_operations.set_selection({page.nodes[0]});
  w.areas().pickers.open_font_picker(kRowY);
  EXPECT_FALSE(w.areas().pickers.font_picker().has_value()) << "a frame has no family";

  w.areas().selection_operations.set_selection({page.first, page.second});
  w.areas().pickers.open_font_picker(kRowY);
  ASSERT_TRUE(w.areas().pickers.font_picker().has_value());
  EXPECT_EQ(w.areas().pickers.font_picker()->picker.current_family(), "Inter");
  EXPECT_EQ(w.areas().pickers.font_picker()->selected, (std::vector{page.first, page.second}));
  EXPECT_EQ(w.areas().pickers.font_picker()->picker.surface().origin, (base::Vec2{580, kRowY + 28}));

  // Mixed families open with no current family.
  (void)staged_document(w.context().session).scene_mut(page.scenes.front())->edit_node(page.second, [](domain::Node& n) {
    n.data.get_if<domain::Text>()->spans.front().style.family = "Noto Serif";
  });
  w.areas().pickers.open_font_picker(kRowY);
  ASSERT_TRUE(w.areas().pickers.font_picker().has_value());
  EXPECT_EQ(w.areas().pickers.font_picker()->picker.current_family(), "");
}

TEST(FontPicker, DoesNotOpenWhileAGestureIsOpen) {
  FontPage page;
  EditorWindow& w = *page.window;
  w.areas().selection_operations.set_selection({page.first});
  ASSERT_TRUE(w.areas().document_changes.begin_gesture().has_value());
  w.areas().pickers.open_font_picker(kRowY);
  EXPECT_FALSE(w.areas().pickers.font_picker().has_value());
}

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

TEST(FontPicker, EscapeOrAPressOutsideClosesItChangingNothing) {
  FontPage page;
  EditorWindow& w = *page.window;
  w.areas().selection_operations.set_selection({page.first});
  const std::string before = page.text();
  const std::size_t entries = w.context().session.history().undo_entries().size();

  w.areas().pickers.open_font_picker(kRowY);
  (void)page.known_families();
  Picker::input(w, shell::events::KeyboardInput{shell::NamedKey::escape, std::nullopt, true, false, 0});
  EXPECT_FALSE(w.areas().pickers.font_picker().has_value());

  w.areas().pickers.open_font_picker(kRowY);
  (void)page.known_families();
  page.click({10, 600});
  EXPECT_FALSE(w.areas().pickers.font_picker().has_value());
  EXPECT_EQ(page.text(), before);
  EXPECT_EQ(w.context().session.history().undo_entries().size(), entries);
}

TEST(FontPicker, ClosesWhenTheSelectionOrTheDocumentMovesOn) {
  FontPage page;
  EditorWindow& w = *page.window;
  w.areas().selection_operations.set_selection({page.first});
  w.areas().pickers.open_font_picker(kRowY);
  ASSERT_TRUE(w.areas().pickers.font_picker().has_value());
  w.areas().selection_operations.set_selection({page.second});
  EXPECT_FALSE(w.areas().pickers.font_picker().has_value());

  w.areas().pickers.open_font_picker(kRowY);
  ASSERT_TRUE(w.areas().pickers.font_picker().has_value());
  ASSERT_FALSE(
      std::holds_alternative<protocol::Reply::Refused>(w.areas().inspector_edits.apply_inspector_edit(protocol::Property{
          protocol::Property::Opacity{0.5F}}).value));
  EXPECT_FALSE(w.areas().pickers.font_picker().has_value());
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
