/*
 * Checks the catalogue of family names and the picker that filters and draws it. Most picker tests
 * go through `Harness`, which opens a picker over a given catalogue with an in-memory clipboard,
 * sends keys and pointer phases, then reads back the filtered indexes, the answered commands or
 * the drawn overlay. Points are built from the picker's own origin: the list starts 52 below it
 * and each row is 28 high. Expected quads and texts are found by index, so the order in which the
 * overlay draws its parts matters here.
 */
#include "renderer/canvas/widgets/font/font_picker.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "renderer/canvas/widgets/testing/palette.hpp"

#include "base/text/unicode.hpp"
#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace FLORN_UNIT {

using florn::renderer::widgets::testing::test_palette;

using namespace florn::renderer::widgets;
using namespace florn::renderer::widgets::font;
using florn::base::Vec2;
using florn::ui::KeyEvent;
using surface::PointerPhase;

// The names keep the order given, as `fill` does not sort them. The indexes a test expects in
// `filtered()` are therefore positions in its own list.
std::shared_ptr<FontCatalogue> filled(std::vector<std::string> names) {
  auto catalogue = std::make_shared<FontCatalogue>();
  catalogue->fill(std::move(names));
  return catalogue;
}

// Gives "Family A", "Family B" and so on, one letter per name, so a count above 26 would run past
// 'Z'.
std::vector<std::string> numbered(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back("Family " + std::string(1, static_cast<char>('A' + i)));
  return names;
}

// `clipboard` must stay declared before `picker`: members are initialised in declaration order,
// and the picker's initialiser passes the clipboard on.
struct Harness {
  std::shared_ptr<florn::renderer::widgets::testing::MemoryClipboard> clipboard =
      std::make_shared<florn::renderer::widgets::testing::MemoryClipboard>();
  FontPicker picker;

  explicit Harness(std::shared_ptr<const FontCatalogue> catalogue, std::string current = {})
      : picker(FontPicker::open(surface::Rect{{0.0F, 0.0F}, {0.0F, 0.0F}}, std::move(catalogue), std::move(current),
                                {1000.0F, 800.0F}, clipboard)) {}

  // The whole string arrives as one key event, so it is accepted or refused as a unit.
  void type(const char* text) { picker.edit_key(KeyEvent::typed(text)); }
  // The list row `row` (0 at the list's top) at its middle.
  Vec2 row(float index) const { return picker.surface().origin + Vec2{100.0F, 52.0F + 28.0F * index + 14.0F}; }
  // Takes the first run of each drawn text. The filter's text or its placeholder comes first, then
  // the status text or the visible families.
  std::vector<std::string> listed() const {
    std::vector<std::string> out;
    for (const auto& text : picker.overlay(test_palette).texts) out.push_back(text.layout->runs[0].text);
    return out;
  }
};

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

// Names of 256 characters stay and those of 257 go, as do names holding a control character such
// as tab or 0x7F. "Élan" sorts last because its first byte lies above all ASCII letters.
TEST(FontCatalogue, NamesAreSortedCaseInsensitivelyWithoutUnfitNames) {
  const std::string longest(256, 'x');
  const std::string too_long(257, 'y');
  const std::vector<std::string> names = catalogue_names({
      "serif", "Arial", "arial", "Arial", "ARIAL", too_long, longest, "Tab\tbed", "Del\x7F", "Élan", "Arial",
  });
  // Exact duplicates go only where they end up adjacent.
  const std::vector<std::string> expected{"Arial", "arial", "Arial", "ARIAL", "Arial", "serif", longest, "Élan"};
  EXPECT_EQ(names, expected);
  // Equal lower-cased names keep their input order, so the sort yields a, B, B, b, B. Only the
  // first two "B" touch and merge; the last one stays behind "b".
  EXPECT_EQ(catalogue_names({"B", "a", "B", "b", "B"}), (std::vector<std::string>{"a", "B", "b", "B"}));
}

// `names()` is null until the first fill, and a later fill answers false and changes nothing.
// `lower_names()` runs parallel to `names()`, so an index found in one is valid in the other.
TEST(FontCatalogue, FillsOnce) {
  FontCatalogue catalogue;
  EXPECT_FALSE(catalogue.loaded());
  EXPECT_EQ(catalogue.names(), nullptr);
  EXPECT_TRUE(catalogue.fill({"Inter", "DejaVu Sans"}));
  EXPECT_FALSE(catalogue.fill({"Other"}));
  ASSERT_NE(catalogue.names(), nullptr);
  EXPECT_EQ(*catalogue.names(), (std::vector<std::string>{"Inter", "DejaVu Sans"}));
  EXPECT_EQ(*catalogue.lower_names(), (std::vector<std::string>{"inter", "dejavu sans"}));
}

TEST(FontCatalogue, ListsTheFamiliesOfTheTestFonts) {
  const auto fonts = florn::renderer::text::shaper::font_system();
  const std::vector<std::string> names = family_names(fonts->database());
  for (const char* family : {"DejaVu Sans", "DejaVu Serif", "Inter", "JetBrains Mono"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), family), names.end()) << family;
  }
  // The order is checked on lower-cased names, the same key the catalogue sorts by; a plain
  // comparison would put every capital before the small letters.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return florn::base::to_lower(a) < florn::base::to_lower(b);
  }));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Expects to make the first request for the process's catalogue, since it counts one start over
// two calls. The start callback only launches the thread, so both calls return before the fill has
// to be done.
TEST(FontCatalogue, OneProcessCatalogueFilledByOneThread) {
  int starts = 0;
  std::thread loader;
  const auto start = [&](std::shared_ptr<FontCatalogue> catalogue) {
    ++starts;
    // The lambda copies the shared pointer, which keeps the catalogue alive for as long as the
    // thread fills it.
    loader = std::thread([catalogue] { fill_from_system(*catalogue); });
  };
  const std::shared_ptr<const FontCatalogue> first = process_catalogue(start);
  const std::shared_ptr<const FontCatalogue> second = process_catalogue(start);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(first, second);
  // Joining comes before any read of the names; without it `loaded()` could still be false.
  loader.join();
  ASSERT_TRUE(first->loaded());
  Harness h(first);
  // The trailing " m" rules out plain "DejaVu Sans", which does not contain it.
  h.type("dejavu sans m");
  ASSERT_EQ(h.picker.filtered().size(), 1U);
  EXPECT_EQ((*first->names())[h.picker.filtered()[0]], "DejaVu Sans Mono");
}

TEST(FontPicker, FiltersCaseInsensitivelyInCatalogueOrder) {
  Harness h(filled({"Open Sans", "Sansation", "Serif"}));
  EXPECT_EQ(h.picker.filtered(), (std::vector<std::size_t>{0, 1, 2}));
  // Matching is by substring at any position: "sans" lies at the end of "open sans" and at the
  // start of "sansation", but not in "serif".
  h.type("SANS");
  EXPECT_EQ(h.picker.filtered(), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(h.picker.last_filter(), "sans");
  // Typing adds to the filter, making "sansx", which no family contains.
  h.type("x");
  EXPECT_TRUE(h.picker.filtered().empty());
  const std::vector<std::string> listed = h.listed();
  EXPECT_NE(std::find(listed.begin(), listed.end(), "No fonts"), listed.end());
}

TEST(FontPicker, FilterKeepsOnlyAscii) {
  Harness h(filled({"Inter"}));
  h.type("ab");
  h.type("é");
  EXPECT_EQ(h.picker.filter().text(), "ab");
  h.clipboard->text = "naïve";
  // The paste goes into the field first and is then undone as a whole because of the "ï", so not
  // even "na" remains.
  h.picker.edit_key(KeyEvent::typed("v", {.command = true}));
  EXPECT_EQ(h.picker.filter().text(), "ab");
  // The line break itself never reaches the ASCII check: the paste stops before it, and "cd" joins
  // "ab".
  h.clipboard->text = "cd\nef";
  h.picker.edit_key(KeyEvent::typed("v", {.command = true}));
  EXPECT_EQ(h.picker.filter().text(), "abcd");
  h.picker.key(surface::WidgetKey::Home, false);
  h.picker.key(surface::WidgetKey::Delete, false);
  EXPECT_EQ(h.picker.filter().text(), "bcd");
  // Home left the anchor at 0 and Delete kept it there, so End with shift selects 0 to 3.
  h.picker.key(surface::WidgetKey::End, true);
  EXPECT_EQ(h.picker.filter().selection(), (std::pair<std::size_t, std::size_t>{0, 3}));
  // Keys are ignored while the list holds the focus.
  h.picker.key(surface::WidgetKey::Tab, false);
  EXPECT_EQ(h.picker.surface().focused, list_role);
  h.type("z");
  EXPECT_EQ(h.picker.filter().text(), "bcd");
  h.picker.key(surface::WidgetKey::Escape, false);
  EXPECT_TRUE(h.picker.closed());
}

TEST(FontPicker, ListScrollsAsFarAsItsRowsReach) {
  // The reach is count × 28 − 292, never below 0: 12 rows give 336 − 292 = 44, 11 give 16, and 10
  // rows (280) fit entirely.
  for (const auto& [count, offset] : {std::pair{12, 44.0F}, {11, 16.0F}, {10, 0.0F}, {0, 0.0F}}) {
    SCOPED_TRACE(count);
    Harness h(filled(numbered(count)));
    EXPECT_EQ(h.picker.list().max_offset.y, offset);
  }
}

TEST(FontPicker, ShowsLoadingUntilTheCatalogueFills) {
  auto catalogue = std::make_shared<FontCatalogue>();
  Harness h(catalogue);
  EXPECT_FALSE(h.picker.refreshed());
  EXPECT_EQ(h.listed(), (std::vector<std::string>{"Filter fonts", "Loading fonts"}));
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Press, h.row(0)).empty());
  catalogue->fill({"Inter", "JetBrains Mono"});
  // The picker is not told of the fill. It notices at the next event, and a mere move is enough to
  // refresh the list.
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Move, h.row(0)).empty());
  EXPECT_TRUE(h.picker.refreshed());
  EXPECT_EQ(h.listed(), (std::vector<std::string>{"Filter fonts", "Inter", "JetBrains Mono"}));
}

TEST(FontPicker, PickAnswersOneTextFamilyCommandAndCloses) {
  Harness h(filled({"Open Sans", "Sansation", "Serif"}));
  h.type("SANS");
  // A press only records where the gesture began. The row counts within the filtered list, so row
  // 1 is "Sansation", and the command carries the name in its original case.
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Press, h.row(1)).empty());
  const std::vector<florn::protocol::Command> picked = h.picker.pointer(PointerPhase::Release, h.row(1));
  ASSERT_EQ(picked.size(), 1U);
  const florn::protocol::Command expected{florn::protocol::Command::SetProperty{
      florn::protocol::Property{florn::protocol::Property::TextFamily{"Sansation"}}}};
  EXPECT_EQ(picked[0], expected);
  EXPECT_TRUE(h.picker.closed());
  // Once closed, the picker answers nothing, so repeating the release cannot send a second
  // command.
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Release, h.row(1)).empty());
}

TEST(FontPicker, ReleaseOnAPartRowOrElsewherePicksNothing) {
  Harness h(filled(numbered(20)));
  surface::Surface& s = h.picker.surface();
  // Scrolled by 14, row 0 spans −14 to 14 and row 10 spans 266 to 294 in a list 292 high, so
  // neither is wholly visible.
  ASSERT_TRUE(s.scroll(h.row(0), 0.0F, 14.0F));
  // Row 0 is half hidden above, row 10 half hidden below.
  for (const float y : {52.0F + 2.0F, 52.0F + 290.0F}) {
    SCOPED_TRACE(y);
    const Vec2 at = s.origin + Vec2{100.0F, y};
    EXPECT_TRUE(h.picker.pointer(PointerPhase::Press, at).empty());
    EXPECT_TRUE(h.picker.pointer(PointerPhase::Release, at).empty());
    EXPECT_FALSE(h.picker.closed());
  }
  // A press in the list released over the filter.
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Press, h.row(3)).empty());
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Release, s.origin + Vec2{30.0F, 30.0F}).empty());
  EXPECT_FALSE(h.picker.closed());
  // A whole row after scrolling: row 1 lies at 52 + 28 − 14.
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Press, s.origin + Vec2{100.0F, 52.0F + 20.0F}).empty());
  // The point lies 20 below the list's top; (20 + 14) / 28 is 1.2, hence row 1, "Family B".
  const auto picked = h.picker.pointer(PointerPhase::Release, s.origin + Vec2{100.0F, 52.0F + 20.0F});
  ASSERT_EQ(picked.size(), 1U);
  EXPECT_EQ(std::get<florn::protocol::Command::SetProperty>(picked[0].value).property,
            florn::protocol::Property{florn::protocol::Property::TextFamily{"Family B"}});
}

TEST(FontPicker, PressOutsideClosesAndNonFinitePointsAreIgnored) {
  Harness h(filled({"Inter"}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with NaN are false, so a bare inside test would take this point for a press
  // outside and close the picker.
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Press, {nan, 10.0F}).empty());
  EXPECT_FALSE(h.picker.closed());
  // The picker is 320 wide and its right edge does not belong to it, so x = 320 already counts as
  // outside.
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Press, h.picker.surface().origin + Vec2{320.0F, 10.0F}).empty());
  EXPECT_TRUE(h.picker.closed());
  EXPECT_TRUE(h.picker.overlay(test_palette).empty());
}

TEST(FontPicker, PressInTheFilterPlacesTheCaret) {
  Harness h(filled({"Inter"}));
  h.type("abcdef");
  const Vec2 o = h.picker.surface().origin;
  // (20 + 2.6 × 7.2 − 20) / 7.2 rounds to 3; halves go up.
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Press, o + Vec2{20.0F + 2.6F * 7.2F, 30.0F}).empty());
  EXPECT_EQ(h.picker.filter().caret(), 3U);
  // Left of the text's start at 20 the position would be negative and is held at 0. The next
  // press, at 300, would give about 39 and is held at the text's length, 6.
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Press, o + Vec2{17.0F, 30.0F}).empty());
  EXPECT_EQ(h.picker.filter().caret(), 0U);
  EXPECT_TRUE(h.picker.pointer(PointerPhase::Press, o + Vec2{300.0F, 30.0F}).empty());
  EXPECT_EQ(h.picker.filter().caret(), 6U);
}

TEST(FontPicker, LongFilterShowsAWindowEndingAtTheCaret) {
  Harness h(filled({"Inter"}));
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40
  h.type(typed.c_str());
  const florn::renderer::selection::Overlay drawn = h.picker.overlay(test_palette);
  // With the caret at 40 the first character shown is 40 − 35 = 5. Of the 36 places, 35 hold text
  // and the last is left for the caret.
  EXPECT_EQ(drawn.texts[0].layout->runs[0].text, typed.substr(5, 35));
  EXPECT_EQ(drawn.texts[0].layout->runs[0].family, "JetBrains Mono");
  // Frame (3 quads), the field, then the caret at the window's end.
  ASSERT_EQ(drawn.quads.size(), 5U);
  const Vec2 o = h.picker.surface().origin;
  EXPECT_FLOAT_EQ(drawn.quads[4].place[0], o.x + 20.0F + 35.0F * 7.2F);
  EXPECT_EQ(drawn.quads[4].place[2], 1.0F);
}

TEST(FontPicker, OverlayMarksTheCurrentFamilyAndSelection) {
  Harness h(filled({"DejaVu Sans", "Inter", "Noto Sans"}), "Inter");
  // All three families contain an "n", so the list stays whole and "Inter" keeps row 1.
  h.type("n");
  h.picker.key(surface::WidgetKey::SelectAll, false);
  const florn::renderer::selection::Overlay drawn = h.picker.overlay(test_palette);
  const Vec2 o = h.picker.surface().origin;
  // Frame, field, selection, caret, highlight of row 1 ("Inter").
  ASSERT_EQ(drawn.quads.size(), 7U);
  // The selection covers one character, so it is one advance of 7.2 wide and starts where the text
  // does, 20 from the left.
  EXPECT_EQ(drawn.quads[4].place, (std::array<float, 4>{o.x + 20.0F, o.y + 20.0F, 7.2F, 20.0F}));
  EXPECT_EQ(drawn.quads[4].color[3], 0.2F);
  EXPECT_EQ(drawn.quads[6].place, (std::array<float, 4>{o.x + 16.0F, o.y + 52.0F + 28.0F, 288.0F, 28.0F}));
  EXPECT_EQ(drawn.quads[6].color, test_palette[5]);
  // The filter text comes first and the families follow, which puts "Inter" at index 2.
  ASSERT_EQ(drawn.texts.size(), 4U);
  EXPECT_EQ(drawn.texts[2].layout->runs[0].text, "Inter");
  EXPECT_EQ(drawn.texts[2].position, (o + Vec2{20.0F, 52.0F + 28.0F + 6.0F}));
  EXPECT_EQ(drawn.texts[2].layout->max_width, 280.0F);
}

TEST(FontPicker, TextContextFocusesTheFilter) {
  Harness h(filled({"Inter"}));
  const Vec2 field = h.picker.surface().origin + Vec2{40.0F, 30.0F};
  EXPECT_EQ(h.picker.text_context(h.row(0)), TextContext::NotOverField);
  // Moves the focus to the list, so that the check below shows `text_context` bringing it back to
  // the filter.
  h.picker.key(surface::WidgetKey::Tab, false);
  EXPECT_EQ(h.picker.text_context(field), TextContext::NothingToCopy);
  EXPECT_EQ(h.picker.surface().focused, filter_role);
  h.type("ab");
  // Shift with Left selects the "b", which gives copy something to take.
  h.picker.key(surface::WidgetKey::Left, true);
  EXPECT_EQ(h.picker.text_context(field), TextContext::CanCopy);
}

}  // namespace
