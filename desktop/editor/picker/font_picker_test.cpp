// The font picker over a real document session, without a window: where it
// opens, when it does not, closing that changes nothing, and closing when
// the selection or the document moves on. A filtered pick as one undo step
// and the text menu's paste into its filter go through the window's roads
// (window_menus_test.cpp).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/picker/font_picker_session.hpp"
#include "editor/picker/testing/pickers_fixture.hpp"
#include "editor/testing/scene_documents.hpp"
#include "editor/testing/session_testing.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using widgets::font::FontPicker;

constexpr float kRowY = 120.0F;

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

// What the page is made of, filled before the pickers are built over it.
struct FontPageNodes {
  domain::SceneId scene;
  std::vector<domain::NodeId> nodes;
  domain::NodeId first, second;
};

// A page with frame "A" and two texts, the window 900 × 700 points.
struct FontPage : FontPageNodes, PickersFixture {
  FontPage() : PickersFixture(page_of_frames(1, scene, nodes)) {
    domain::Scene& page = *staged_document(session).scene_mut(scene);
    first = add_text_in(page, "Inter");
    second = add_text_in(page, "Inter");
  }
  [[nodiscard]] std::string family(const domain::NodeId& id) const {
    return session.document().scene(scene)->node(id)->data.get_if<domain::Text>()->spans.front().style.family;
  }
  // The open picker over a catalogue of known families instead of the
  // machine's.
  const FontPicker& known_families() {
    return put_known_families(pickers, {"DejaVu Sans", "Inter", "Noto Serif"}, {900, 700}, host.clipboard);
  }
  // A click as the window's input hands it on: the move, the press and the
  // release at the pointer.
  void click(base::Vec2 point) {
    host.cursor = {point.x, point.y};
    (void)pickers.font_picker_pointer(0);
    (void)pickers.font_picker_pointer(1);
    (void)pickers.font_picker_pointer(2);
  }
  // The families the commands run since `from` set.
  [[nodiscard]] std::vector<std::string> picked(std::size_t from = 0) const {
    std::vector<std::string> families;
    for (std::size_t i = from; i < host.executed.size(); ++i) {
      const auto* set = std::get_if<protocol::Command::SetProperty>(&host.executed[i].value);
      if (set == nullptr) continue;
      if (const auto* family = std::get_if<protocol::Property::TextFamily>(&set->property.value)) {
        families.push_back(family->family);
      }
    }
    return families;
  }
};

TEST(FontPicker, OpensForTextsWithTheSharedFamilyAndOnlyThen) {
  FontPage page;
  Pickers& p = page.pickers;
  (void)page.session.set_selection({page.nodes[0]});
  p.open_font_picker(kRowY);
  EXPECT_FALSE(p.font_picker().has_value()) << "a frame has no family";

  (void)page.session.set_selection({page.first, page.second});
  p.open_font_picker(kRowY);
  ASSERT_TRUE(p.font_picker().has_value());
  EXPECT_EQ(p.font_picker()->picker.current_family(), "Inter");
  EXPECT_EQ(p.font_picker()->selected, (std::vector{page.first, page.second}));
  EXPECT_EQ(p.font_picker()->picker.surface().origin, (base::Vec2{580, kRowY + 28}));

  // Mixed families open with no current family.
  (void)staged_document(page.session).scene_mut(page.scene)->edit_node(page.second, [](domain::Node& n) {
    n.data.get_if<domain::Text>()->spans.front().style.family = "Noto Serif";
  });
  p.open_font_picker(kRowY);
  ASSERT_TRUE(p.font_picker().has_value());
  EXPECT_EQ(p.font_picker()->picker.current_family(), "");
}

TEST(FontPicker, DoesNotOpenWhileAGestureIsOpen) {
  FontPage page;
  (void)page.session.set_selection({page.first});
  ASSERT_TRUE(page.session.begin_gesture(SessionLocks{}).has_value());
  page.pickers.open_font_picker(kRowY);
  EXPECT_FALSE(page.pickers.font_picker().has_value());
}

TEST(FontPicker, EscapeOrAPressOutsideClosesItChangingNothing) {
  FontPage page;
  Pickers& p = page.pickers;
  (void)page.session.set_selection({page.first});
  const std::uint64_t revision = page.session.revision();

  p.open_font_picker(kRowY);
  (void)page.known_families();
  EXPECT_TRUE(p.font_picker_key(shell::events::KeyboardInput{shell::NamedKey::escape, std::nullopt, true, false, 0}));
  EXPECT_FALSE(p.font_picker().has_value());

  p.open_font_picker(kRowY);
  (void)page.known_families();
  page.click({10, 600});
  EXPECT_FALSE(p.font_picker().has_value());
  EXPECT_TRUE(page.picked().empty()) << "no pick was run";
  EXPECT_EQ(page.session.revision(), revision);
  EXPECT_TRUE(page.session.history().undo_entries().empty());
}

// The change's road asks the pickers' follow-up (`PickerSync`) after every
// change of the selection or the document.
TEST(FontPicker, ClosesWhenTheSelectionOrTheDocumentMovesOn) {
  FontPage page;
  Pickers& p = page.pickers;
  PickerSync& sync = p;
  (void)page.session.set_selection({page.first});
  p.open_font_picker(kRowY);
  ASSERT_TRUE(p.font_picker().has_value());
  (void)page.session.set_selection({page.second});
  sync.sync_colour_picker();
  EXPECT_FALSE(p.font_picker().has_value());

  p.open_font_picker(kRowY);
  ASSERT_TRUE(p.font_picker().has_value());
  sync.sync_colour_picker();
  ASSERT_TRUE(p.font_picker().has_value()) << "nothing moved on";
  ASSERT_TRUE(
      page.session.apply_command(domain::command::SetOpacity{page.scene, page.second, 0.5F}, SessionLocks{}).has_value());
  sync.sync_colour_picker();
  EXPECT_FALSE(p.font_picker().has_value());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
