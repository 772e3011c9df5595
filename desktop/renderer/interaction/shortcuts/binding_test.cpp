/*
 * Pins down the shortcut table and the functions that read it. One test fixes the legends and
 * actions of chosen rows by position, another feeds key events with modifier sets to bindings
 * looked up by label, and the last spells out chords for events that need not belong to a binding.
 * The rows come from `bindings()` itself, so reordering the table or renaming a label breaks these
 * checks.
 */
#include "renderer/interaction/shortcuts/binding.hpp"

#include <gtest/gtest.h>

namespace florn::renderer::shortcuts {
namespace FLORN_UNIT {

namespace M = shell::Modifier;

// Returns the first row carrying the label, as a reference into the span `bindings()` gives. A
// label absent from the table throws, so a renamed binding fails the test instead of passing
// unnoticed.
const Binding& by_label(std::string_view label) {
  for (const auto& b : bindings()) {
    if (b.label == label) return b;
  }
  throw std::logic_error("no binding");
}

shell::LogicalKey ch(std::string text) { return shell::LogicalKey{std::move(text)}; }
shell::LogicalKey named(shell::NamedKey key) { return shell::LogicalKey{key}; }

TEST(Binding, TableHoldsSixtyFourRowsWithTheirLegends) {
  const auto table = bindings();
  // An assertion that stops the test, since the lookups below index up to row 63 without a bounds
  // check.
  ASSERT_EQ(table.size(), 64U);
  const std::vector<std::pair<std::size_t, std::string>> legends{
      {0, "⌘'"},  {1, "⇧⌘'"},      {2, "⌃⌘M"},         {3, "X"},           {8, "⇧⌘S"},  {9, "⌘\\"},
      {23, "⇧⌘G"}, {24, "⌘⌥G"},    {26, "⇧⌥A"},         {33, "⇧ArrowLeft"}, {44, "⇧Enter"}, {48, "⌘,"},
      {56, "⌘+"},  {57, "⌘−"},     {58, "⇧1"},          {61, "Esc"},        {62, "Enter"}, {63, "Space + drag"},
  };
  for (const auto& [index, legend] : legends) EXPECT_EQ(table[index].legend(), legend) << index;
  EXPECT_EQ(table[29].action.nudge, (base::Vec2{-1, 0}));
  EXPECT_EQ(table[36].action.nudge, (base::Vec2{0, 10}));
  EXPECT_EQ(table[16].action.feature, "Hand tool");
  EXPECT_EQ(table[55].action.arrange, Arrange::SendToBack);
}

TEST(Binding, MatchesKeysAndModifiers) {
  struct Case {
    std::string_view label;
    shell::LogicalKey key;
    shell::Modifiers modifiers;
    bool matches;
  };
  // Shift is judged from the modifiers alone: "S" with only command still saves, while "s" with
  // command and shift does not. Zooming out accepts both "-" and the shifted "_", and panning
  // ignores modifiers altogether.
  const Case cases[] = {
      {"Save", ch("s"), M::command, true},
      {"Save", ch("S"), M::command, true},
      {"Save", ch("s"), M::command | M::shift, false},
      {"Save", ch("s"), M::command | M::alt, false},
      {"Save", ch("s"), 0, false},
      {"Save as…", ch("S"), M::command | M::shift, true},
      {"Zoom out (2D)", ch("-"), M::command, true},
      {"Zoom out (2D)", ch("_"), M::command | M::shift, true},
      {"Zoom in (2D)", ch("="), M::command, true},
      {"Pan canvas", named(shell::NamedKey::space), M::command | M::shift | M::alt | M::control, true},
      {"Clear / cancel / leave container", named(shell::NamedKey::escape), M::shift, true},
      {"Remove selected points", named(shell::NamedKey::backspace), 0, true},
      {"Remove selected points", named(shell::NamedKey::delete_key), 0, true},
      {"Remove selected points", ch("x"), 0, true},
      {"Nudge left 10", named(shell::NamedKey::arrow_left), M::shift, true},
      {"Nudge left", named(shell::NamedKey::arrow_left), M::shift, false},
      {"Toggle mask", ch("m"), M::command | M::control, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(by_label(c.label).matches(c.key, c.modifiers), c.matches);
  }
  // Named keys outside the nine never match anything.
  for (const auto& b : bindings()) {
    EXPECT_FALSE(b.matches(named(shell::NamedKey::tab), 0)) << b.label;
    EXPECT_FALSE(b.matches(named(shell::NamedKey::f5), M::command)) << b.label;
  }
}

TEST(Binding, ChordsNameAnyKey) {
  EXPECT_EQ(chord(ch("a"), M::alt | M::shift), "⇧⌥A");
  // A chord puts ⌘ before ⌃, whereas a legend such as "⌃⌘M" puts ⌃ first, so the two strings
  // cannot be compared directly.
  EXPECT_EQ(chord(ch("z"), M::command | M::control), "⌘⌃Z");
  EXPECT_EQ(chord(named(shell::NamedKey::enter), 0), "Enter");
  EXPECT_EQ(chord(named(shell::NamedKey::f5), M::shift), "⇧F5");
  // Uppercasing works on Unicode text and may lengthen it: one "ß" becomes two letters.
  EXPECT_EQ(chord(ch("ß"), 0), "SS");
  EXPECT_EQ(chord(ch("é"), M::command), "⌘É");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::shortcuts
