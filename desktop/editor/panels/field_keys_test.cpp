// Window keys as text fields and screen bands take them.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/panels/field_keys.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

// Runs field_key over a table of keys. The two rows for Space differ only in the SpaceKey role, so
// they pin down that the role alone decides between a named key and a typed space.
TEST(FieldKeys, NamedKeysShortcutsAndTypedTextInBothSpaceRoles) {
  const ui::Modifiers none{};
  const ui::Modifiers command = ui_modifiers(shell::Modifier::command);
  const ui::Modifiers shift = ui_modifiers(shell::Modifier::shift);
  struct Case {
    const char* name;
    shell::LogicalKey key;
    std::optional<std::string> typed;
    ui::Modifiers modifiers;
    SpaceKey space;
    // Empty means that field_key must return no event.
    std::optional<ui::KeyEvent> expected;
  };
  // Key and text differ in the "é" row, so a result built from the key instead of the text would
  // fail there.
  const std::vector<Case> cases{
      {"space presses a button", shell::NamedKey::space, " ", none, SpaceKey::Named, ui::KeyEvent::named(ui::KeyName::Space)},
      {"space types in a field", shell::NamedKey::space, " ", none, SpaceKey::Typed, ui::KeyEvent::typed(" ")},
      {"enter", shell::NamedKey::enter, std::nullopt, shift, SpaceKey::Typed, ui::KeyEvent::named(ui::KeyName::Enter, shift)},
      {"a function key edits nothing", shell::NamedKey::f5, std::nullopt, none, SpaceKey::Named, std::nullopt},
      {"command A selects all", std::string("A"), "A", command, SpaceKey::Typed, ui::KeyEvent::named(ui::KeyName::SelectAll, command)},
      {"a shortcut is its key's character", std::string("c"), std::nullopt, command, SpaceKey::Typed, ui::KeyEvent::typed("c", command)},
      {"a plain key types its text", std::string("e"), "é", none, SpaceKey::Named, ui::KeyEvent::typed("é")},
      {"typed control characters give the key's own", std::string("i"), "a\tb", none, SpaceKey::Typed, ui::KeyEvent::typed("i")},
      {"a bell typed by x gives x", std::string("x"), "\u0007", none, SpaceKey::Named, ui::KeyEvent::typed("x")},
      {"a C1 control gives the key's own", std::string("q"), "\u0085", shift, SpaceKey::Typed, ui::KeyEvent::typed("q", shift)},
      {"a plain key that typed nothing", std::string("e"), std::nullopt, none, SpaceKey::Named, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ui::KeyEvent> got = field_key(c.key, c.typed, c.modifiers, c.space);
    // A mismatch ends the whole test here, because the lines below dereference both optionals.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    // Both sides being empty is a pass with nothing left to compare.
    if (!got) continue;
    EXPECT_EQ(got->key, c.expected->key);
    EXPECT_EQ(got->text, c.expected->text);
    EXPECT_EQ(got->modifiers, c.expected->modifiers);
  }
}

// Each of the five letters appears once, in one of its two cases. The refused inputs include empty
// text and "ac", whose letters would each be kept alone, so the length check is covered as well as
// the letter check.
TEST(FieldKeys, AFieldKeepsOnlyItsEditingLettersUnderTheCommandKey) {
  const struct {
    const char* characters;
    bool kept;
  } cases[] = {{"a", true}, {"C", true}, {"v", true}, {"X", true}, {"z", true}, {"s", false},
               {"q", false}, {"1", false}, {"", false},  {"ac", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.characters);
    EXPECT_EQ(field_takes_command_letter(c.characters), c.kept);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
